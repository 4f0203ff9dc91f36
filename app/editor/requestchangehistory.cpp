/*
 * Shows a requirement's log entries by revision and lets the user open one or roll back to it.
 * InitData only clears loaded_; the log is read in InitDataAtSelect, which fills the list in
 * ascending revisions. Selecting a row runs OnListItemChanged, which looks the entry up again by
 * the revision stored in the row and fills the labels and either the notice or the report. View
 * and Rollback then take their revision from the label text, so EnableRollback must keep them
 * disabled until an entry is shown.
 */
#include "editor/requestchangehistory.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/datetext.h"
#include "data/differencename.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/pagelist.h"
#include "editor/requestdialog.h"
#include "platform/com/variant.h"
#include "resources/stringtable.h"
#include "tessaly/requirementlog.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportrecorditems.h"

namespace dorvane {

namespace {

namespace com = valdo::com;

constexpr uint32_t kCreateNotice = 398;
constexpr int32_t kLastUpdated = 183;
constexpr int32_t kUpdatedBy = 222;
constexpr int kRevisionRole = Qt::UserRole;

// Null entries are skipped, the first match wins, and an empty pointer means none was found.
// Revisions are compared rather than used as an index, so gaps or another order in the log do not
// matter.
com::ComPtr<tessaly::_RequirementLog> EntryOfRevision(tessaly::_RequirementLogList& history, int32_t revision) {
  for (int32_t i = 0, n = history.Count(); i < n; ++i)
    if (com::ComPtr<tessaly::_RequirementLog> entry = history.GetAt(i); entry && entry->get_Revision() == revision)
      return entry;
  return {};
}

}  // namespace

CRequestChangeHistory::CRequestChangeHistory(int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "Update Log", editor, parent) {
  m_strPageName = "ChangeHistory";
  m_nSplitterMinTop = 120;
  m_nSplitterMinBottom = 100;
  auto* above = new QWidget(this);
  auto* below = new QWidget(this);
  auto* grid = new QGridLayout(above);
  grid->setContentsMargins(9, 9, 9, 3);
  revision_ = new QLabel(this);
  revision_->setObjectName("1257");
  updated_ = new QLabel(this);
  updated_->setObjectName("1084");
  updatedBy_ = new QLabel(this);
  updatedBy_->setObjectName("1253");
  grid->addWidget(new QLabel("Revision:", this), 0, 0);
  grid->addWidget(revision_, 0, 1);
  grid->addWidget(new QLabel("Updated:", this), 0, 2);
  grid->addWidget(updated_, 0, 3);
  grid->addWidget(new QLabel("Updated By:", this), 1, 0);
  grid->addWidget(updatedBy_, 1, 1, 1, 3);
  grid->addWidget(new QLabel("Update Log:", this), 2, 0, 1, 4);
  notice_ = new QPlainTextEdit(this);
  notice_->setObjectName("1017");
  notice_->setReadOnly(true);
  notice_->hide();
  report_ = new valdo::ui::ReportControl(this);
  report_->setObjectName("1182");
  struct Detail {
    uint32_t caption;
    int width;
  };
  int column = 0;
  for (const Detail& d : {Detail{434, 80}, Detail{646, 130}, Detail{647, 130}}) {
    // A stored width of 0 counts as none, so the default applies: the first column gets 80 when
    // nothing is saved, while a saved 95 wins over it.
    const int stored = LoadColumnWidth("UpdateHistoryDetail", column);
    report_->addColumn(std::make_unique<valdo::ui::ReportColumn>(
        column, QString::fromStdString(ResourceString(d.caption)), stored != 0 ? stored : d.width));
    ++column;
  }
  // Notice and report share one grid cell, so OnListItemChanged and ClearEntry show one and hide
  // the other.
  grid->addWidget(notice_, 3, 0, 1, 4);
  grid->addWidget(report_, 3, 0, 1, 4);
  grid->setRowStretch(3, 1);
  auto* lower = new QGridLayout(below);
  lower->setContentsMargins(9, 3, 9, 9);
  auto* buttons = new QHBoxLayout;
  view_ = MakePageButton(this, "1250", "&View");
  rollback_ = MakePageButton(this, "1251", "&Rollback");
  diff_ = MakePageButton(this, "1252", "&Diff");
  buttons->addStretch(1);
  buttons->addWidget(view_);
  buttons->addWidget(rollback_);
  buttons->addWidget(diff_);
  lower->addLayout(buttons, 0, 0, 1, 4);
  auto* listLabel = new QLabel("Update Log List:", this);
  listLabel->setObjectName("1225");
  lower->addWidget(listLabel, 1, 0, 1, 4);
  list_ = MakePageList(this, "1002", {374, 375, 376});
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  lower->addWidget(list_, 2, 0, 1, 4);
  lower->setRowStretch(2, 1);
  SplitInto(above, below, {480, 440}, 240);
  KeepColumnWidths(*this, *list_, "UpdateHistory", {60, 151, 166});

  diff_->setEnabled(false);
  view_->setEnabled(false);
  EnableRollback(0);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CRequestChangeHistory::OnListItemChanged);
  connect(view_, &QPushButton::clicked, this, &CRequestChangeHistory::OnButtonView);
  connect(rollback_, &QPushButton::clicked, this, &CRequestChangeHistory::OnButtonRollback);
}

CRequestChangeHistory::~CRequestChangeHistory() = default;

QString CRequestChangeHistory::RevisionText() const { return revision_->text(); }

void CRequestChangeHistory::SetLockReadOnly(bool readOnly) {
  lockReadOnly_ = readOnly;
  EnableRollback(2);
}

void CRequestChangeHistory::SetEntriesReadOnly(bool readOnly) {
  entriesReadOnly_ = readOnly;
  EnableRollback(2);
}

// States 0 and 1 record the selection, while 2 keeps it and only recomputes the buttons after a
// read-only flag has changed. Rollback needs a selected entry and both flags off; View needs just
// the entry. With an entry selected, SetLockReadOnly(true) therefore disables Rollback and leaves
// View enabled.
void CRequestChangeHistory::EnableRollback(int state) {
  if (state != 2) entrySelected_ = state == 1;
  rollback_->setEnabled(entrySelected_ && !entriesReadOnly_ && !lockReadOnly_);
  view_->setEnabled(entrySelected_);
}

void CRequestChangeHistory::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  list_->setFocus();
}

void CRequestChangeHistory::ClearEntry() {
  revision_->clear();
  updated_->clear();
  updatedBy_->clear();
  notice_->clear();
  notice_->hide();
  report_->removeAllRecords();
  report_->populate();
  report_->show();
}

// Reads the log at most once between two InitData calls. A new requirement leaves an empty but
// enabled list, whereas a missing log list disables it.
void CRequestChangeHistory::InitDataAtSelect() {
  if (loaded_) return;
  loaded_ = true;
  {
    const QSignalBlocker block(list_);
    list_->clear();
  }
  // The old revision must leave the label together with the rows, because View and Rollback read
  // it from there.
  ClearEntry();
  EnableRollback(0);
  list_->setEnabled(true);
  if (IsNewRequirement()) return;
  com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  com::ComPtr<tessaly::_RequirementLogList> history = r ? r->GetRequirementLogList() : nullptr;
  if (!history) {
    list_->setEnabled(false);
    return;
  }
  struct Row {
    int32_t revision;
    QStringList texts;
  };
  std::vector<Row> rows;
  for (int32_t i = 0, n = history->Count(); i < n; ++i) {
    com::ComPtr<tessaly::_RequirementLog> entry = history->GetAt(i);
    if (!entry) continue;
    const int32_t revision = entry->get_Revision();
    rows.push_back({revision, {QString::number(revision), QString::fromStdString(DateText(entry->get_ModifiedDate())),
                               QString::fromStdString(entry->get_ModifiedUser())}});
  }
  // The stable sort keeps entries of equal revision in log order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.revision < b.revision; });
  const QSignalBlocker block(list_);
  for (const Row& row : rows) {
    auto* item = new QTreeWidgetItem(list_, row.texts);
    // The revision, not a position: the list is read anew when an entry is shown.
    item->setData(0, kRevisionRole, row.revision);
  }
}

// An empty selection, or an entry that is no longer found, returns early and leaves the shown
// entry and the buttons as they were.
void CRequestChangeHistory::OnListItemChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  com::ComPtr<tessaly::_RequirementLogList> history = r ? r->GetRequirementLogList() : nullptr;
  com::ComPtr<tessaly::_RequirementLog> entry =
      history ? EntryOfRevision(*history, selected.front()->data(0, kRevisionRole).toInt()) : nullptr;
  if (!entry) return;
  const int32_t revision = entry->get_Revision();
  revision_->setText(QString::number(revision));
  updated_->setText(QString::fromStdString(DateText(entry->get_ModifiedDate())));
  updatedBy_->setText(QString::fromStdString(entry->get_ModifiedUser()));
  // Revision 1 gets the notice text instead of differences. The hidden report keeps its old
  // records until a later selection or ClearEntry removes them.
  if (revision == 1) {
    notice_->setPlainText(QString::fromStdString(ResourceString(kCreateNotice)));
    notice_->show();
    report_->hide();
  } else {
    report_->beginUpdate();
    report_->removeAllRecords();
    for (int16_t i = 0, n = entry->GetDifferenceCount(); i < n; ++i) {
      com::Variant term, before, after;
      if (!entry->GetDifference(i, term, before, after)) continue;
      const int32_t number = static_cast<int32_t>(std::strtol(term.ToString().c_str(), nullptr, 10));
      if (number == kLastUpdated || number == kUpdatedBy) continue;
      std::string name = DifferenceAttributeName(Session(), number);
      // Unnamed numbers in this range show as digits, so an unresolved 60012 reads "60012"; any
      // other unnamed number, such as 59000, leaves the first cell empty.
      if (name.empty() && number >= 60001 && number <= 60999) name = std::to_string(number);
      auto record = std::make_unique<valdo::ui::ReportRecord>();
      for (const std::string& text : {name, before.ToString(), after.ToString()})
        record->add<valdo::ui::ReportRecordItemText>(QString::fromStdString(text));
      report_->addRecord(std::move(record));
    }
    report_->endUpdate();
    report_->populate();
    notice_->hide();
    report_->show();
  }
  EnableRollback(1);
}

// Parses the revision back from the label, where OnListItemChanged wrote it with QString::number.
// Nothing opens when the requirement or that revision cannot be had.
void CRequestChangeHistory::OnButtonView() {
  com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  if (!r) return;
  com::ComPtr<tessaly::_Requirement> revision = r->GetRequirementByRevision(std::atoi(revision_->text().toUtf8().constData()));
  if (!revision) return;
  CRequestDialog window(0, Editor().Context(), this);
  window.SetRevision(revision);
  window.exec();
}

// Hands the shown revision to the editor, then records that no entry is selected, which disables
// View and Rollback until OnListItemChanged shows an entry again.
void CRequestChangeHistory::OnButtonRollback() {
  Editor().Rollback(std::atoi(revision_->text().toUtf8().constData()));
  EnableRollback(0);
}

}  // namespace dorvane

#include "moc_requestchangehistory.cpp"
