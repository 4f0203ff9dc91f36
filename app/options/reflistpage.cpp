/*
 * Drives an editable list of entries held in a model, with fields for one entry at a time.
 * OnInitPage loads the model and fills the list; choosing a row runs OnRowSelected, which copies
 * that row into the fields, and OnSave writes the fields back and rebuilds the list. Two pieces of
 * state tie these together: selected_ holds the edited row plus one, and the enabled state of the
 * Save button doubles as the mark for unsaved field text. While filling_ is set, changes made by
 * the code are not taken for the user's.
 */
#include "options/reflistpage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optiontexts.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace win = valdo::win;

// logName is kept as a pointer, so its text must outlive the page, as a string literal does.
RefListPage::RefListPage(QString caption, const OptionContext& context, int tab, const char* logName,
                         QString nameLabel, QWidget* parent)
    : OptionPage(std::move(caption), parent),
      context_(context),
      tab_(tab),
      logName_(logName),
      nameLabel_(std::move(nameLabel)) {}

QIcon RefListPage::RowIcon(int) const { return {}; }
void RefListPage::MakeFields(QGridLayout*, int&) {}
void RefListPage::MakeExtras(QVBoxLayout*) {}

void RefListPage::MakeWidgets() {
  auto* grid = new QGridLayout;
  name_ = new QLineEdit(this);
  name_->setObjectName("1068");
  description_ = new QLineEdit(this);
  description_->setObjectName("1087");
  grid->addWidget(new QLabel(nameLabel_, this), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(new QLabel(tr("Description:"), this), 1, 0);
  grid->addWidget(description_, 1, 1);
  // Rows 0 and 1 hold the name and description, so a page's own fields start at 2 and advance
  // gridRow by reference. The buttons and the list do not exist yet, so an override of MakeFields
  // must not use them.
  int gridRow = 2;
  MakeFields(grid, gridRow);

  new_ = new QPushButton(tr("&New"), this);
  save_ = new QPushButton(tr("&Save"), this);
  delete_ = new QPushButton(tr("&Delete"), this);
  up_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), tr("Up"), this);
  down_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), tr("Down"), this);
  new_->setObjectName("1200");
  save_->setObjectName("1031");
  delete_->setObjectName("1243");
  up_->setObjectName("1442");
  down_->setObjectName("1443");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {new_, save_, delete_, up_, down_}) buttons->addWidget(b);
  buttons->addStretch();

  list_ = new QTreeWidget(this);
  list_->setObjectName("1002");
  QStringList headers = Headers();
  list_->setColumnCount(static_cast<int>(headers.size()));
  list_->setHeaderLabels(headers);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->header()->resizeSection(0, 140);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  layout->addWidget(list_, 1);
  MakeExtras(layout);

  connect(new_, &QPushButton::clicked, this, &RefListPage::OnNew);
  connect(save_, &QPushButton::clicked, this, &RefListPage::OnSave);
  connect(delete_, &QPushButton::clicked, this, &RefListPage::OnDelete);
  connect(up_, &QPushButton::clicked, this, [this] { OnMove(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMove(+1); });
  // textEdited fires for typing but not for setText, so loading a row into these edits does not
  // turn Save on.
  connect(name_, &QLineEdit::textEdited, this, &RefListPage::OnFieldChanged);
  connect(description_, &QLineEdit::textEdited, this, &RefListPage::OnFieldChanged);
  // FillRows and OnNew change the selection under filling_, so this handler answers the user's own
  // choice. An empty selection turns off the buttons that need a row but leaves selected_ as it
  // was.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    int row = SelectedRow();
    if (row >= 0) {
      OnRowSelected(row);
    } else {
      up_->setEnabled(false);
      down_->setEnabled(false);
      delete_->setEnabled(false);
    }
  });
}

void RefListPage::OnInitPage() {
  if (context_.projectOpen && context_.data) {
    LoadList();
  } else {
    SetReadOnly();
    for (QPushButton* b : {delete_, up_, down_, save_}) b->setEnabled(false);
  }
}

void RefListPage::LoadList() {
  LoadModel();
  // Save must be off before OnRowSelected(0) below, or CheckUnsaved would ask about text typed
  // before this load.
  save_->setEnabled(false);
  selected_ = 0;
  FillRows(Rows().Count() > 0 ? 0 : -1);
  AfterLoad();
  if (Rows().Count() > 0) {
    OnRowSelected(0);
  } else {
    for (QPushButton* b : {delete_, up_, down_}) b->setEnabled(false);
  }
}

void RefListPage::FillRows(int select) {
  // clear() and the reselection can emit itemSelectionChanged; without the flag the handler would
  // run OnRowSelected on a half-built list.
  filling_ = true;
  list_->clear();
  for (int i = 0; i < Rows().Count(); ++i) {
    auto* item = new QTreeWidgetItem(RowTexts(i));
    item->setIcon(0, RowIcon(i));
    list_->addTopLevelItem(item);
  }
  if (select >= 0 && select < Rows().Count()) {
    list_->setCurrentItem(list_->topLevelItem(select));
    list_->topLevelItem(select)->setSelected(true);
  }
  filling_ = false;
}

int RefListPage::SelectedRow() const {
  QList<QTreeWidgetItem*> items = list_->selectedItems();
  return items.isEmpty() ? -1 : list_->indexOfTopLevelItem(items.front());
}

void RefListPage::SetMoveButtons(int row) {
  if (IsReadOnly()) return;
  // With three rows, row 0 can only go down, row 2 only up and row 1 both ways; a single row, or
  // -1, gets neither.
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row < Rows().Count() - 1);
}

// Runs after the highlight has already moved. If the user answers No, the list is refilled with
// the row still in the fields marked again; during a new entry selected_ is 0, so FillRows gets -1
// and marks nothing.
void RefListPage::OnRowSelected(int row) {
  if (!CheckUnsaved()) {
    FillRows(selected_ - 1);
    return;
  }
  selected_ = row + 1;
  if (!IsReadOnly()) {
    SetMoveButtons(row);
    delete_->setEnabled(true);
    // Clears the unsaved mark, as the fields are about to show the stored row; otherwise the next
    // change of row would ask again.
    save_->setEnabled(false);
  }
  name_->setReadOnly(true);
  SetNewEntryFieldsEnabled(false);
  filling_ = true;
  name_->setText(QString::fromStdString(Rows().Name(row)));
  ShowFields(row);
  filling_ = false;
}

void RefListPage::OnNew() {
  filling_ = true;
  name_->clear();
  description_->clear();
  ClearFields();
  list_->clearSelection();
  filling_ = false;
  name_->setReadOnly(false);
  SetNewEntryFieldsEnabled(true);
  for (QPushButton* b : {delete_, up_, down_, save_}) b->setEnabled(false);
  // From here OnSave adds an entry instead of changing one. Save stays off until OnFieldChanged
  // sees a name that is not empty.
  selected_ = 0;
  name_->setFocus();
}

void RefListPage::OnFieldChanged() {
  if (IsReadOnly() || filling_) return;
  if (!name_->text().isEmpty()) save_->setEnabled(true);
}

void RefListPage::OnSave() {
  save_->setEnabled(false);
  name_->setReadOnly(true);
  SetNewEntryFieldsEnabled(false);
  // Has to be read before selected_ changes below. A new entry passes -1 to SaveFields, while row
  // 2 is held as 3 and passed as 2.
  const bool fresh = selected_ == 0;
  NameCheck check = NameCheck::Ok;
  int row = SaveFields(selected_ - 1, check);
  if (row < 0) {
    ShowMessageBox(OptionText(NameCheckMessage(check)), win::MB_OK | win::MB_ICONEXCLAMATION);
    // A refusal keeps the typed text and counts it as unsaved again. The name is unlocked for a
    // new entry alone, since the name of an existing one stays fixed.
    save_->setEnabled(true);
    if (fresh) {
      name_->setReadOnly(false);
      SetNewEntryFieldsEnabled(true);
    }
    return;
  }
  // A new entry now has a row, so a second Save changes that row instead of adding another.
  selected_ = row + 1;
  FillRows(row);
  SetMoveButtons(row);
  if (!IsReadOnly()) delete_->setEnabled(true);
  SetModified();
}

void RefListPage::OnDelete() {
  int row = selected_ - 1;
  if (row < 0) return;
  const std::string name = Rows().Name(row);
  // A query code of 0 skips the siblings; otherwise a non-zero answer refuses the delete before
  // the model is touched.
  if (int code = DeleteQueryCode(); code != 0 && QuerySiblings(code, name) != 0) {
    ShowMessageBox(OptionText(462), win::MB_OK | win::MB_ICONEXCLAMATION);
    return;
  }
  std::string reason;
  if (!Rows().Delete(row, reason)) {
    ShowMessageBox(reason.empty() ? OptionText(462) : reason, win::MB_OK | win::MB_ICONEXCLAMATION);
    return;
  }
  // The entry that moves up into the gap is chosen, or the new last one: deleting row 2 of 3 gives
  // min(2, 1) = 1. Deleting the sole row gives -1, so selected_ becomes 0 and OnNew follows.
  int next = std::min(row, Rows().Count() - 1);
  selected_ = next + 1;
  FillRows(next);
  if (next >= 0) {
    OnRowSelected(next);
  } else {
    OnNew();
  }
  SetModified();
}

void RefListPage::OnMove(int delta) {
  int row = selected_ - 1;
  if (!Rows().Move(row, delta)) return;
  row += delta;
  selected_ = row + 1;
  // The fields are not reloaded, because the same entry is still being edited, just at another
  // row.
  FillRows(row);
  SetMoveButtons(row);
  SetModified();
}

// True means the caller may go on and give up the typed text. No is the default button, so a stray
// Enter keeps the edits.
bool RefListPage::CheckUnsaved() {
  if (!save_->isEnabled()) return true;
  return ShowMessageBox(OptionText(667), win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) == win::IDYES;
}

bool RefListPage::OnKillActive() { return CheckUnsaved(); }

bool RefListPage::OnApply() {
  if (!Rows().Changed()) {
    ApplyUnchanged();
    return true;
  }
  std::string renumberError = Rows().Renumber();
  // A renumbering error is logged and shown but does not stop the commit; a failed commit does,
  // and then AfterCommit is not run.
  if (!renumberError.empty()) {
    TraceLog("%s::TposRenumbering() ERROR [%s]\n", logName_, renumberError.c_str());
    ShowMessageBox(OptionText(502), win::MB_OK | win::MB_ICONERROR);
  }
  std::string error;
  if (!Rows().Commit(error)) {
    TraceLog("%s::OnApply() ERROR2 [%s]\n", logName_, error.c_str());
    ShowMessageBox(OptionText(502), win::MB_OK | win::MB_ICONERROR);
    return false;
  }
  AfterCommit();
  return true;
}

// Needs context_.data to be set, and the three name lists reloaded first, since the defaults are
// taken from them. Without a session the user name is passed empty.
void RefListPage::ApplyRequirementDefaults() {
  CDorvaneData& data = *context_.data;
  if (data.m_pRequirementAttributeFactory)
    data.m_pRequirementAttributeFactory->ApplyProjectDefaults(
        {context_.session ? context_.session->m_strLoginUserName : std::string(), data.m_aPriorityNames,
         data.m_aStatusNames, data.m_aTypeNames});
}

void RefListPage::OnCancel() {
  if (!Rows().Cancel()) TraceLog("%s::OnCancel ERROR\n", logName_);
}

bool RefListPage::OnQueryCancel() { return QuerySiblings(sibling::kMayCancel) == 0; }

// Answers 0 for other codes or an unchanged list, 2 for Yes and 1 for No. The page comes forward
// first so that the user sees the list the question is about.
intptr_t RefListPage::OnQuerySiblings(int code, const std::string&) {
  if (code != sibling::kUnsavedLists || !Rows().Changed()) return 0;
  if (Sheet()) Sheet()->BringForward(tab_);
  return ShowMessageBox(OptionText(733), win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) == win::IDYES ? 2
                                                                                                               : 1;
}

void RefListPage::ApplyReadOnly() {
  // Without the list_ test, a call made before MakeWidgets would go through null widget pointers.
  if (!IsReadOnly() || !list_) return;
  name_->setReadOnly(true);
  description_->setReadOnly(true);
  for (QPushButton* b : {up_, down_, new_, save_, delete_}) b->setEnabled(false);
  ApplyOwnReadOnly();
}

}  // namespace dorvane

#include "moc_reflistpage.cpp"
