/*
 * Shows a project's baselines in a list and carries out the commands on them, with a second dialog
 * that asks for name, version and note. List rows hold raw pointers to the records that m_records
 * owns, and button states follow the selection. Commands reach the project through CDorvaneData
 * and, where m_pAccesser could be set up, through that direct connection, which moves baseline
 * archives as documents. Restore and export unpack such an archive into temporary files; import
 * packs one.
 */
#include "baselines/baselinedialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "baselines/accesser2.h"
#include "baselines/baselinefiles.h"
#include "baselines/baselineresult.h"
#include "baselines/ziplibrary.h"
#include "baselines/xmioperate.h"
#include "controls/progresswindow.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "controls/xfiledialog.h"
#include "data/dorvanedata.h"
#include "data/projectstring.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tempfiles.h"
#include "shell/tracelog.h"
#include "tessaly/package.h"
#include "resources/qtext.h"

namespace dorvane {

namespace {

namespace win = valdo::win;

// String table ids. A text with %s is filled through FormatText, Formatted or SaveFailedText with
// one value, so an id may only be swapped for a text with the same placeholder.
constexpr uint32_t kColName = 190, kColVersion = 217, kColNote = 568;
constexpr uint32_t kMsgNoPermission = 584;  // "An error occurred. Confirm that you have ..."
constexpr uint32_t kMsgReadFailed = 580;    // "Failed to read baseline."
constexpr uint32_t kMsgSaveFailed = 570;    // "Failed to save baseline.\n[%s]"
constexpr uint32_t kMsgDeleteItem = 163;    // "Are you sure you want to delete the item?"
constexpr uint32_t kMsgShowFailed = 583;    // "Failed to get baseline comparison data."
constexpr uint32_t kMsgBaselineTime = 575;  // "Baseline time: %s"
constexpr uint32_t kMsgCancelNew = 587;     // "Are you sure you want to cancel creating a new baseline?"
constexpr uint32_t kMsgCancelChange = 323;  // "Are you sure you wanto to cancel the change?"
constexpr uint32_t kTurnoutName = 577;       // "TurnoutInfo"
constexpr uint32_t kMsgTurnoutLeft = 301;    // "Turnout information ... has remained.\nDiscard it?"
constexpr uint32_t kMsgReadBaseline = 578;   // "Read Baseline information?"
constexpr uint32_t kMsgTurnoutFailed = 579;  // "Failed to save new turnout information. Cancel?"
constexpr uint32_t kMsgReadFailedWhy = 572;  // "Failed to read baseline.\n[%s]"
constexpr uint32_t kMsgReloading = 573;      // "Reading succeeded.\nNow reloading the project."
constexpr uint32_t kMsgNoTurnout = 569;      // "No turnout information ... has remained."
constexpr uint32_t kMsgReturnTurnout = 574;  // "Current information is discarded. Return to turnout information?"
constexpr uint32_t kMsgOtherProject = 576;   // "The specified file is not a baseline file of current project. ..."
constexpr uint32_t kMsgExportDone = 581;     // "Export complete successfully"
constexpr uint32_t kMsgCreateFailed = 561;   // "Failed to create file (%s)."
constexpr uint32_t kTitleOpenFile = 682, kTitleSaveFile = 683, kFilterXml = 734;
// The progress windows' captions: the commands' own words.
constexpr const char* kNewCaption = "New Baseline";
constexpr const char* kDiffCaption = "Show Differences";
constexpr const char* kRestoreCaption = "Restore to Baseline";
constexpr const char* kRestoreTurnoutCaption = "Restore to Turnout info";

// The user's locale decides the form, so the result is meant for reading in a turnout note, unlike
// the fixed form of DocumentDateText, which sorts.
std::string NowText() { return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString(); }

// The value goes in as an argument, not as part of the format, so a percent sign in a path or an
// error text stays as it is.
std::string Formatted(uint32_t id, const std::string& value) {
  return FormatText(ResourceString(id).c_str(), value.c_str());
}


// The wait cursor over a data-layer call, ended on every way out.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
  ~BusyCursor() { End(); }
  // Qt stacks override cursors, so each one set needs one restore. active_ makes a second End do
  // nothing: a caller may end early, before a message box, and the destructor then leaves an outer
  // cursor alone.
  void End() {
    if (active_) QApplication::restoreOverrideCursor();
    active_ = false;
  }

 private:
  bool active_ = true;
};

// The reason comes from GetLastError, so this belongs right after the failed call, before anything
// else is asked of the data layer.
std::string SaveFailedText(CDorvaneData& data) {
  return FormatText(ResourceString(kMsgSaveFailed).c_str(), data.GetLastError().c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CBaseLineNew

CBaseLineNew::CBaseLineNew(CDorvaneData& data, DorvaneSession& session, QWidget* parent)
    : QDialog(parent), m_data(data) {
  setWindowTitle(QString::fromLatin1(kCaption));
  m_editName = new CXEdit(this);
  m_editName->setObjectName(QStringLiteral("1068"));
  m_editVersion = new CXEdit(this);
  m_editVersion->setObjectName(QStringLiteral("1064"));
  m_boxNote = new CXEditBox(session, this);
  m_boxNote->setObjectName(QStringLiteral("1075"));
  m_boxNote->SetNotifyID(1075);
  m_btnOk = new QPushButton(QStringLiteral("OK"), this);
  m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(Q(ResourceString(kColName)) + ':', this), 0, 0);
  grid->addWidget(m_editName, 0, 1);
  grid->addWidget(new QLabel(Q(ResourceString(kColVersion)) + ':', this), 1, 0);
  grid->addWidget(m_editVersion, 1, 1);
  grid->addWidget(new QLabel(Q(ResourceString(kColNote)) + ':', this), 2, 0, Qt::AlignTop);
  grid->addWidget(m_boxNote, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_btnOk);
  buttons->addWidget(m_btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setTabOrder(m_editName, m_editVersion);
  setTabOrder(m_editVersion, m_boxNote);

  connect(m_btnOk, &QPushButton::clicked, this, &CBaseLineNew::accept);
  connect(m_btnCancel, &QPushButton::clicked, this, &CBaseLineNew::reject);
  // Only edits made after Initialize count, since filling the line edits from code raises
  // textChanged too. reject reads the flag to decide whether to ask.
  auto changed = [this] {
    if (m_bInitialized) m_bChanged = true;
  };
  connect(m_editName, &QLineEdit::textChanged, this, changed);
  connect(m_editVersion, &QLineEdit::textChanged, this, changed);
  connect(m_boxNote, &CXEditBox::editChanged, this, changed);
}

// Prepares the dialog for one run from the mode and the stored texts, so SetMode and the text
// setters must come before it. exec calls it; a caller that does not use exec must call it itself,
// as RunNameDialog does for its hook.
void CBaseLineNew::Initialize() {
  m_bInitialized = false;
  m_bChanged = false;
  // Mode 2 makes Cancel (id 2) the default button.
  m_btnOk->setDefault(m_nMode == 0);
  m_btnCancel->setDefault(m_nMode == 2);
  // An empty name marks a baseline without texts yet: it takes the root package's name, an empty
  // version and a note with the current time, and a version or note set beforehand is overwritten.
  // Without a root package the name stays empty.
  if (m_strName.empty()) {
    valdo::com::ComPtr<tessaly::_Package> root = m_data.GetRootPackage();
    if (root) m_strName = root->get_Name();
    m_strVersion.clear();
    QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    m_strNote = FormatText(ResourceString(kMsgBaselineTime).c_str(), S(now).c_str());
  }
  m_editName->SetText(Q(m_strName));
  m_editVersion->SetText(Q(m_strVersion));
  m_boxNote->SetText(Q(m_strNote));
  m_editName->setFocus();
  // Must come after the SetText calls; set earlier, Cancel could ask about a change the user did
  // not make.
  m_bInitialized = true;
}

int CBaseLineNew::exec() {
  Initialize();
  return QDialog::exec();
}

void CBaseLineNew::accept() {
  std::string name = S(m_editName->GetText());
  std::string version = S(m_editVersion->GetText());
  // GetNote later gives callers the text as StoredBaselineNote returns it, not the raw text of the
  // box.
  std::string note = StoredBaselineNote(S(m_boxNote->GetText()));
  // CheckBaselineFields gives 0 for fields it accepts and otherwise the string id of the message
  // to show. On refusal the dialog stays open and the stored texts keep their old values.
  if (uint32_t refusal = CheckBaselineFields(name, version)) {
    ShowMessageBox(ResourceString(refusal));
    return;
  }
  m_strName = name;
  m_strVersion = version;
  m_strNote = note;
  QDialog::accept();
}

// Escape and the title bar's close button come here too, since QDialog routes both to reject. Mode
// 0 asks in every case, other modes only after an edit; returning without QDialog::reject keeps
// the dialog open. The second button, Cancel, is the default, so a stray Enter discards nothing.
void CBaseLineNew::reject() {
  if (m_nMode == 0) {
    if (ShowMessageBox(ResourceString(kMsgCancelNew), win::MB_OKCANCEL | win::MB_DEFBUTTON2) != win::IDOK) return;
  } else if (m_bChanged) {
    if (ShowMessageBox(ResourceString(kMsgCancelChange), win::MB_OKCANCEL | win::MB_DEFBUTTON2) != win::IDOK)
      return;
  }
  QDialog::reject();
}

// ---------------------------------------------------------------------------------------------
// CBaseline

CBaseline::CBaseline(BaselineDialogContext context, QWidget* parent) : QDialog(parent), m_context(std::move(context)) {
  setWindowTitle(QString::fromLatin1(kCaption));
  // The id becomes the object name by which Button finds the widget. Auto-default is off because a
  // focused auto-default button would react to Enter, which keyPressEvent is there to ignore.
  auto makeButton = [this](int id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
  };
  m_btnEdit = makeButton(kIdEdit, "Edit Properties");
  m_btnExport = makeButton(kIdExport, "Export File");
  m_btnRestoreTurnout = makeButton(kIdRestoreTurnout, "Restore to Turnout info");
  m_btnRestore = makeButton(kIdRestore, "Restore to Baseline");
  m_btnImport = makeButton(kIdImport, "Import File");
  m_btnOptions = makeButton(kIdOptions, "Options");
  // Stays hidden, and ApplyButtons keeps it disabled whatever states it is given.
  m_btnOptions->hide();
  m_btnNew = makeButton(kIdNew, "New Baseline");
  m_btnDiff = makeButton(kIdDiff, "Show Differences");
  m_btnDelete = makeButton(kIdDelete, "Delete Baseline");
  m_btnClose = makeButton(kIdClose, "Close");

  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("1002"));
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setHeaderLabels({Q(ResourceString(kColName)), Q(ResourceString(kColVersion)), Q(ResourceString(kColNote))});
  // Without clickable sections the header sends no sectionClicked and OnColumnClick would not run.
  // Qt's own sorting is not turned on, as the order comes from CompareBaselineRows.
  m_list->header()->setSectionsClickable(true);
  m_list->header()->setSortIndicatorShown(false);
  m_list->setMinimumSize(480, 240);

  auto* side = new QVBoxLayout;
  for (QPushButton* b : {m_btnNew, m_btnEdit, m_btnDelete, m_btnDiff, m_btnRestore, m_btnRestoreTurnout, m_btnImport,
                         m_btnExport, m_btnOptions})
    side->addWidget(b);
  side->addStretch();
  side->addWidget(m_btnClose);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(side);

  connect(m_btnNew, &QPushButton::clicked, this, &CBaseline::OnNew);
  connect(m_btnEdit, &QPushButton::clicked, this, &CBaseline::OnProperty);
  connect(m_btnDelete, &QPushButton::clicked, this, &CBaseline::OnDel);
  connect(m_btnDiff, &QPushButton::clicked, this, &CBaseline::OnDiff);
  connect(m_btnRestore, &QPushButton::clicked, this, &CBaseline::OnRestore);
  connect(m_btnRestoreTurnout, &QPushButton::clicked, this, &CBaseline::OnRestoreNew);
  connect(m_btnImport, &QPushButton::clicked, this, &CBaseline::OnRead);
  connect(m_btnExport, &QPushButton::clicked, this, &CBaseline::OnWrite);
  connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_list->header(), &QHeaderView::sectionClicked, this, &CBaseline::OnColumnClick);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CBaseline::OnSelectionChanged);

  // Runs last because it sizes the list, sets the buttons and adds rows, so the widgets must
  // exist.
  OnInitDialog();
}

// The list and the buttons are child widgets that the QWidget base destroys after this body, so
// ClearList can still use them here.
CBaseline::~CBaseline() {
  ClearList();
  m_pAccesser.reset();
}

// Finds out what the project allows and fills the list. The two package GUIDs are kept for later
// commands: the root's goes into documents as their package and tells whether an import belongs to
// this project; the trash's is used to find the trash document on a restore.
void CBaseline::OnInitDialog() {
  // The list has its first width only once laid out; its minimum stands in for it here.
  int w = std::max(m_list->width(), m_list->minimumWidth()) - 2;
  // Integer arithmetic: for a list 480 wide, w is 478, and the columns get 478 * 20 / 80 = 119 and
  // 478 * 10 / 80 = 59 pixels.
  m_list->setColumnWidth(0, w * 20 / 80);
  m_list->setColumnWidth(1, w * 10 / 80);
  ApplyButtons({});
  m_list->setEnabled(false);

  CDorvaneData& data = *m_context.data;
  if (auto root = data.GetRootPackage()) m_strRootPackageGuid = root->get_GUID();
  if (auto trash = data.GetTrashPackage()) m_strTrashPackageGuid = trash->get_GUID();

  bool turnout = false;
  // A read-only project gets no direct connection and no turnout check, so m_pAccesser stays null
  // for it.
  if (!data.m_bReadOnly) {
    // The library keeps its direct connection from project files, but the baseline rows of a
    // file are reached on the file itself, as the tool's own storage reaches them.
    bool file = !IsConnectionString(m_context.projectString);
    if (file || data.GetCanUseDirectConnection()) {
      m_pAccesser = std::make_unique<CAccesser2>();
      std::string target = file ? ProjectFilePath(m_context.projectString) : m_context.projectString;
      // A connection that cannot be set up is dropped at once, so a non-null m_pAccesser means
      // that SetRepositoryString succeeded. Later code relies on this and tests the pointer alone.
      if (!m_pAccesser->SetRepositoryString(target)) m_pAccesser.reset();
    }
    if (!data.GetTurnoutInfoGUID().empty()) {
      TraceLog("CBaseline::OnInitDialog found turnout baseline data\n");
      turnout = true;
    }
  }
  // The buttons get their real starting state only here, once the connection and the turnout are
  // known.
  ApplyButtons(InitialBaselineButtons(data.m_bReadOnly, m_pAccesser != nullptr, turnout));
  m_list->setEnabled(true);
  FillList();
}

// Null when no button has the id as its object name.
QPushButton* CBaseline::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

// The widgets' enabled flags serve as the store of the states. ClearList and OnSelectionChanged
// read them, change some and apply the result, so buttons they leave alone keep their state.
BaselineButtonStates CBaseline::ButtonStates() const {
  BaselineButtonStates b;
  b.diff = m_btnDiff->isEnabled();
  b.exportFile = m_btnExport->isEnabled();
  b.restore = m_btnRestore->isEnabled();
  b.remove = m_btnDelete->isEnabled();
  b.edit = m_btnEdit->isEnabled();
  b.newBaseline = m_btnNew->isEnabled();
  b.import = m_btnImport->isEnabled();
  b.restoreTurnout = m_btnRestoreTurnout->isEnabled();
  return b;
}

void CBaseline::ApplyButtons(const BaselineButtonStates& b) {
  m_btnDiff->setEnabled(b.diff);
  m_btnExport->setEnabled(b.exportFile);
  m_btnRestore->setEnabled(b.restore);
  m_btnDelete->setEnabled(b.remove);
  m_btnEdit->setEnabled(b.edit);
  m_btnNew->setEnabled(b.newBaseline);
  m_btnImport->setEnabled(b.import);
  m_btnRestoreTurnout->setEnabled(b.restoreTurnout);
  m_btnOptions->setEnabled(false);
}

void CBaseline::RefreshList() {
  ClearList();
  FillList();
}

// Destroys the records, so a pointer from SelectedRecord or RecordOf dangles afterwards. The rows
// go first because they point at the records. Signals are blocked, so OnSelectionChanged does not
// run; the selection flag and the buttons that need a row are therefore reset by hand.
void CBaseline::ClearList() {
  const QSignalBlocker block(m_list);
  m_list->clear();
  m_records.clear();
  m_bHadSelection = false;
  BaselineButtonStates b = ButtonStates();
  b.diff = b.restore = b.remove = b.exportFile = b.edit = false;
  ApplyButtons(b);
}

// Appends to what the list holds, so existing rows must be cleared first, as RefreshList does, or
// they show twice.
void CBaseline::FillList() {
  std::vector<std::unique_ptr<CBaselineData>> records;
  CXMIOperate::ReadBaselineList(m_context.data->GetBaselineList(), records);
  for (auto& r : records) AddRow(std::move(r));
}

void CBaseline::AddRow(std::unique_ptr<CBaselineData> record) {
  auto* item = new QTreeWidgetItem({Q(record->GetName()), Q(record->GetVersion()), Q(record->GetNote())});
  // The row keeps the record's address as an integer, taken before the move empties the parameter.
  // It stays valid while m_records holds the record: growing the vector moves the unique_ptr, not
  // the object.
  item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(record.get())));
  m_records.push_back(std::move(record));
  m_list->addTopLevelItem(item);
}

// Null for a null item and also for a row without a stored address, since an empty variant
// converts to 0.
const CBaselineData* CBaseline::RecordOf(const QTreeWidgetItem* item) const {
  return item ? reinterpret_cast<const CBaselineData*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Matches by address, not by GUID, so the argument must be the very object a row was made from; a
// copy with the same GUID gives false.
bool CBaseline::UpdateRow(const CBaselineData* record) {
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = m_list->topLevelItem(i);
    if (RecordOf(item) != record) continue;
    item->setText(0, Q(record->GetName()));
    item->setText(1, Q(record->GetVersion()));
    item->setText(2, Q(record->GetNote()));
    return true;
  }
  return false;
}

// Tells two cases apart: rowSelected false means that nothing is selected, while true with a null
// result means a row without a record. The cast only undoes the const that RecordOf adds;
// m_records holds non-const objects.
CBaselineData* CBaseline::SelectedRecord(bool& rowSelected) const {
  QList<QTreeWidgetItem*> selected = m_list->selectedItems();
  rowSelected = !selected.isEmpty();
  return rowSelected ? const_cast<CBaselineData*>(RecordOf(selected.front())) : nullptr;
}

// Hands ApplyBaselineItemState the step from the earlier selection state to the present one.
// m_bHadSelection is updated last because the call needs its old value.
void CBaseline::OnSelectionChanged() {
  bool now = !m_list->selectedItems().isEmpty();
  BaselineButtonStates b = ButtonStates();
  ApplyBaselineItemState(b, m_bHadSelection ? 2u : 0u, now ? 2u : 0u, m_context.data->m_bReadOnly,
                         m_pAccesser != nullptr);
  ApplyButtons(b);
  m_bHadSelection = now;
}

// Sorts by taking the rows out, ordering the items and putting them back. Signals are blocked, so
// emptying the list does not reach OnSelectionChanged; the current row and its selection are
// restored before the block ends, so m_bHadSelection still matches the list.
void CBaseline::OnColumnClick(int column) {
  int flag = BaselineSortFlags::TakeForClick(column);
  if (column < 0 || column >= BaselineSortFlags::kColumns) return;
  const QSignalBlocker block(m_list);
  QTreeWidgetItem* current = m_list->currentItem();
  bool wasSelected = current && current->isSelected();
  std::vector<QTreeWidgetItem*> items;
  while (m_list->topLevelItemCount() > 0) items.push_back(m_list->takeTopLevelItem(0));
  // Stable, so rows for which CompareBaselineRows gives 0 keep the order they had before the
  // click.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return CompareBaselineRows(*RecordOf(a), *RecordOf(b), column, flag) < 0;
  });
  for (QTreeWidgetItem* item : items) m_list->addTopLevelItem(item);
  if (current) {
    m_list->setCurrentItem(current);
    // setCurrentItem selects the row as well, so a row that was current but not selected must be
    // deselected again.
    current->setSelected(wasSelected);
  }
}

// Gives the refusal message itself, so callers just return.
bool CBaseline::CheckPermission() {
  if (m_context.data->HasBaselinePermission()) return true;
  Tell(ResourceString(kMsgNoPermission));
  return false;
}

// Does nothing while a window is already up, so the first caption stays until EndProgress or Tell.
void CBaseline::StartProgress(const char* caption) {
  if (!m_pProgress) m_pProgress = std::make_unique<CProgressWindow>(this, QString::fromLatin1(caption), 0);
}

void CBaseline::EndProgress() { m_pProgress.reset(); }

// Ends the progress window first, so that it does not stand beside the message. Code that goes on
// working afterwards must call StartProgress again, as OnRestore does after its turnout question.
int CBaseline::Tell(std::string_view text, unsigned type) {
  EndProgress();
  return ShowMessageBox(text, type);
}

// A hook in m_onNameDialog takes the place of the modal loop. exec would have called Initialize,
// so it is called here for the hook, which has to finish through accept or reject: result() is
// Rejected until an accept goes through.
int CBaseline::RunNameDialog(CBaseLineNew& dialog) {
  if (m_onNameDialog) {
    dialog.Initialize();
    m_onNameDialog(dialog);
    return dialog.result();
  }
  return dialog.exec();
}

void CBaseline::OnNew() {
  if (m_context.threePaneReset) m_context.threePaneReset();
  if (!CheckPermission()) return;
  CBaseLineNew dialog(*m_context.data, *m_context.session, this);
  dialog.SetMode(0);
  if (RunNameDialog(dialog) != QDialog::Accepted) return;

  BusyCursor wait;
  StartProgress(kNewCaption);
  std::string guid =
      CreateBaselineUnderOwnLabel(*m_context.data, dialog.GetName(), dialog.GetVersion(), dialog.GetNote());
  EndProgress();
  // Only a non-empty GUID gets a row. It is built from the dialog's texts and goes to the end of
  // the list, without reading the list from the project again.
  if (!guid.empty()) {
    auto record = std::make_unique<CBaselineData>(guid);
    record->SetName(dialog.GetName());
    record->SetVersion(dialog.GetVersion());
    record->SetNote(dialog.GetNote());
    AddRow(std::move(record));
  }
}

void CBaseline::OnProperty() {
  if (!CheckPermission()) return;
  bool rowSelected = false;
  CBaselineData* record = SelectedRecord(rowSelected);
  if (!rowSelected) {
    TraceLog("CBaseline::OnProperty ERROR no select\n");
    return;
  }
  if (!record) {
    TraceLog("CBaseline::OnProperty ERROR read baseline data NG\n");
    Tell(ResourceString(kMsgReadFailed));
    return;
  }
  CBaseLineNew dialog(*m_context.data, *m_context.session, this);
  dialog.SetName(record->GetName());
  dialog.SetVersion(record->GetVersion());
  dialog.SetNote(record->GetNote());
  dialog.SetMode(2);
  if (RunNameDialog(dialog) == QDialog::Accepted) {
    // The record changes only after the project has taken the new texts, so on failure the record
    // and its row keep the old ones.
    if (!m_context.data->UpdateBaselineInfo(record->GetGuid(), dialog.GetName(), dialog.GetVersion(),
                                            dialog.GetNote())) {
      TraceLog("CBaseline::OnProperty Data Update Error\n");
      Tell(SaveFailedText(*m_context.data));
      return;
    }
    record->SetName(dialog.GetName());
    record->SetVersion(dialog.GetVersion());
    record->SetNote(dialog.GetNote());
  }
  // Runs after a cancelled dialog too; the record is unchanged then and the row gets the same
  // texts again.
  if (!UpdateRow(record)) TraceLog("CBaseline::OnProperty List Update Error\n");
}

void CBaseline::OnDel() {
  if (!CheckPermission()) return;
  bool rowSelected = false;
  CBaselineData* record = SelectedRecord(rowSelected);
  if (!rowSelected) {
    TraceLog("CBaseline::OnDel ERROR no select\n");
    return;
  }
  BusyCursor wait;
  if (!record) {
    TraceLog("CBaseline::OnDel ERROR read baseline data NG\n");
    Tell(ResourceString(kMsgReadFailed));
    return;
  }
  if (Tell(ResourceString(kMsgDeleteItem), win::MB_YESNO) != win::IDYES) return;
  if (m_context.data->DeleteBaseline(record->GetGuid())) {
    QTreeWidgetItem* item = m_list->selectedItems().front();
    // The row goes before the record because it holds the record's address, and deleting it can
    // run OnSelectionChanged. The item's destructor takes it out of the tree.
    delete item;
    std::erase_if(m_records, [record](const auto& r) { return r.get() == record; });
    // Covers a delete that sent no selection signal: m_bHadSelection would still be true with
    // nothing selected, leaving the row commands enabled. If the handler already ran, the flag is
    // false and this does nothing.
    if (m_list->selectedItems().isEmpty() && m_bHadSelection) OnSelectionChanged();
  } else {
    Tell(SaveFailedText(*m_context.data));
  }
}

void CBaseline::OnDiff() {
  if (!CheckPermission()) return;
  if (m_context.threePaneReset) m_context.threePaneReset();
  bool rowSelected = false;
  CBaselineData* record = SelectedRecord(rowSelected);
  if (!rowSelected) {
    TraceLog("CBaseline::OnDiff ERROR no select\n");
    return;
  }
  BusyCursor wait;
  if (!record) {
    TraceLog("CBaseline::OnDiff ERROR get baseline data NG\n");
    Tell(ResourceString(kMsgReadFailed));
    return;
  }
  StartProgress(kDiffCaption);
  // The comparison result travels from CompareBaseLine to ShowResult through this file.
  std::string path = MakeTempFileName() + ".xml";
  TraceLog("CBaseline::OnDiff Compare Start [%s]\n", path.c_str());
  bool ok = m_context.data->CompareBaseLine(record->GetGuid(), path);
  TraceLog("CBaseline::OnDiff Compare End [%d]\n", ok ? 1 : 0);
  if (!ok) {
    std::string error = m_context.data->GetLastError();
    TraceLog("CBaseline::OnDiff ERROR diff baseline data NG [%s]\n", error.c_str());
    // Ended by hand because the message box would otherwise show the wait cursor for as long as it
    // is open.
    wait.End();
    Tell(CompareFailedText(error));
    return;
  }
  // The dialog is the parent, so the window goes with the dialog at the latest; WA_DeleteOnClose
  // frees it earlier when the user closes it.
  auto* window = new CBaselineResult(ComparisonContextOf(*m_context.data), this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // The callback stays with the frame after the progress window has ended, so m_pProgress is
  // tested on each call.
  window->Frame()->SetWhileLoading([this] {
    if (m_pProgress) m_pProgress->Pump();
  });
  if (window->ShowResult(path, record->GetName() + " " + record->GetVersion())) {
    EndProgress();
    wait.End();
    window->show();
    return;
  }
  EndProgress();
  wait.End();
  // The window was not shown, so no closing by the user would free it; it is deleted by hand.
  delete window;
  TraceLog("CBaseline::OnDiff ERROR display baseline data NG\n");
  Tell(ResourceString(kMsgShowFailed));
}

// An unnamed project gives the "nothing" text instead of an empty string, so OnRestoreNew compares
// the same form before and after.
std::string CBaseline::CurrentBaselineNameOrNothing() {
  std::string name;
  m_context.data->GetBaselineName(name);
  return name.empty() ? ResourceString(kStringNothing) : name;
}

// An empty result means that the user cancelled. When saving, the dialog itself asks before an
// existing file is replaced, which is why OnWrite can copy with overwrite_existing. m_chooseFile,
// when set, answers instead of the dialog.
std::string CBaseline::ChooseFile(bool save, const std::string& proposed) {
  if (m_chooseFile) return m_chooseFile(save, proposed);
  uint32_t flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  CXFileDialog dialog(!save, QStringLiteral("xml"), Q(proposed), flags, Q(ResourceString(kFilterXml)), this);
  dialog.SetTitle(save ? kTitleSaveFile : kTitleOpenFile);
  if (dialog.DoModal() != win::IDOK) return {};
  return S(dialog.GetPathName());
}

// Saves the present state as a turnout baseline before the project's contents are replaced, which
// is what OnRestoreNew later goes back to. The project is then reloaded and the restored
// baseline's label is set and shown.
void CBaseline::OnRestore() {
  if (!CheckPermission()) return;
  bool rowSelected = false;
  CBaselineData* record = SelectedRecord(rowSelected);
  if (!rowSelected) {
    TraceLog("CBaseline::OnRestore ERROR no select\n");
    return;
  }
  BusyCursor wait;
  CDorvaneData& data = *m_context.data;
  // Kept from before CreateBaseline, so that the delete below names the older turnout baseline and
  // not the one just made.
  std::string previousTurnout = data.GetTurnoutInfoGUID();
  if (!previousTurnout.empty() &&
      Tell(ResourceString(kMsgTurnoutLeft), win::MB_YESNO) != win::IDYES)
    return;
  if (Tell(ResourceString(kMsgReadBaseline), win::MB_YESNO) != win::IDYES) return;

  StartProgress(kRestoreCaption);
  std::string current;
  data.GetBaselineName(current);
  // The current baseline name goes into the note, from which OnRestoreNew takes it back with
  // NameFromTurnoutNote.
  std::string newTurnout = data.CreateBaseline(ResourceString(kTurnoutName), "", TurnoutNote(current, NowText()));
  if (newTurnout.empty()) {
    TraceLog("CBaseline::OnRestore ERROR save baseline data NG\n");
    // The text asks whether to cancel, so Yes is the answer that stops here, and No goes on
    // without a new turnout baseline.
    if (Tell(ResourceString(kMsgTurnoutFailed), win::MB_YESNO) == win::IDYES) return;
    StartProgress(kRestoreCaption);
  }
  if (!previousTurnout.empty()) data.DeleteBaseline(previousTurnout);
  m_btnRestoreTurnout->setEnabled(true);

  if (!record) {
    TraceLog("CBaseline::OnRestore ERROR read baseline data NG\n");
    Tell(ResourceString(kMsgReadFailed));
    return;
  }
  // The record may go with the list when the project reloads.
  std::string label = record->GetName() + " " + record->GetVersion();
  if (!RestoreFrom(record->GetGuid())) return;
  EndProgress();
  wait.End();
  Tell(ResourceString(kMsgReloading));
  if (m_context.reloadProject) m_context.reloadProject();
  // Set after the reload, so this label stands whatever name the reload brought; name Main and
  // version 1.2 give "Main 1.2".
  data.SetBaselineName(label);
  if (m_context.setBaselinePaneText) m_context.setBaselinePaneText(label);
}

void CBaseline::OnRestoreNew() {
  BusyCursor wait;
  if (!CheckPermission()) return;
  CDorvaneData& data = *m_context.data;
  std::string turnout = data.GetTurnoutInfoGUID();
  if (turnout.empty()) {
    TraceLog("CBaseline::OnRestoreNew ERROR no baseline data NG\n");
    Tell(ResourceString(kMsgNoTurnout));
    return;
  }
  if (Tell(ResourceString(kMsgReturnTurnout), win::MB_YESNO) != win::IDYES) return;
  // Taken before the restore and compared after the reload. A changed name means that the restored
  // state brought its own, and nothing more is set; an unchanged one is replaced by the name in
  // the turnout note, if the note gives one.
  std::string before = CurrentBaselineNameOrNothing();
  StartProgress(kRestoreTurnoutCaption);
  if (!RestoreFrom(turnout)) return;
  EndProgress();
  wait.End();
  Tell(ResourceString(kMsgReloading));
  if (m_context.reloadProject) m_context.reloadProject();
  std::string after = CurrentBaselineNameOrNothing();
  if (after != before) return;
  std::string name = NameFromTurnoutNote(data.GetBaselineNoteByGUID(turnout));
  if (name.empty()) return;
  data.SetBaselineName(name);
  if (m_context.setBaselinePaneText) m_context.setBaselinePaneText(name);
}

// With a direct connection the archive is fetched and unpacked in this class; otherwise the data
// layer reads the baseline itself. Both routes tell the user about a failure, so callers only
// return.
bool CBaseline::RestoreFrom(const std::string& baselineGuid) {
  CDorvaneData& data = *m_context.data;
  if (m_pAccesser) {
    CDocumentData document(baselineGuid);
    document.SetElementGuid(m_strRootPackageGuid);
    return ReadBaseline(document);
  }
  if (data.ReadBaseline(baselineGuid)) return true;
  TraceLog("CBaseline::OnRestore ERROR read baseline data NG\n");
  Tell(Formatted(kMsgReadFailedWhy, data.GetLastError()));
  return false;
}

// The caller sets the baseline and package GUIDs, and GetDocument supplies the bytes. They go to
// t.zip, are unpacked with the prefix t_, and the resulting t_str.dat is what OpenBaseLine gets.
bool CBaseline::ReadBaseline(CDocumentData& record) {
  CDorvaneData& data = *m_context.data;
  if (!m_pAccesser || !m_pAccesser->GetDocument(record)) {
    TraceLog("CBaseline::ReadBaseline ERROR read baseline data NG\n");
    Tell(ResourceString(kMsgReadFailed));
    return false;
  }
  std::string t = MakeTempFileName();
  record.WriteToFile(t + ".zip");
  auto pump = [this] {
    if (m_pProgress) m_pProgress->Pump();
  };
  CZipLibrary::Decompress(t + ".zip", t + "_", pump);
  // The trash document is optional: without one, or when it cannot be fetched, the restore goes on
  // with the main document alone.
  std::string trashDoc = m_pAccesser->TrashInfoGUID(m_strTrashPackageGuid, record.GetGuid());
  if (!trashDoc.empty()) {
    CDocumentData trash(trashDoc);
    trash.SetElementGuid(m_strTrashPackageGuid);
    if (m_pAccesser->GetDocument(trash)) {
      std::string u = MakeTempFileName();
      trash.WriteToFile(u + ".zip");
      CZipLibrary::Decompress(u + ".zip", u + "_", pump);
      std::error_code ec;
      // The trash contents are placed beside the main file under its name plus .#trash#: with t =
      // /tmp/a and u = /tmp/b, /tmp/b_str.dat becomes /tmp/a_str.dat.#trash#. The error_code form
      // keeps a failed rename from throwing.
      std::filesystem::rename(u + "_str.dat", t + "_str.dat.#trash#", ec);
    }
  }
  if (!data.OpenBaseLine(t + "_str.dat")) {
    TraceLog("CBaseline::ReadBaseline ERROR open baseline data NG\n");
    Tell(Formatted(kMsgReadFailedWhy, data.GetLastError()));
    // What the windows show is read again, whatever the failure left.
    if (m_context.reloadProject) m_context.reloadProject();
    return false;
  }
  return true;
}

// Turns an XML file into a new baseline document: the model GUID is checked, the user names the
// baseline, and a UTF-16 copy is zipped and added to the repository. The chosen file is not
// changed, since rewriting and re-encoding go to temporary copies.
void CBaseline::OnRead() {
  if (!CheckPermission()) return;
  std::string path = ChooseFile(false, "");
  if (path.empty()) return;
  BusyCursor wait;
  std::string modelGuid;
  if (!CXMIOperate::ReadModelGuid(path, modelGuid)) {
    TraceLog("CBaseline::OnRead ERROR read baseline data NG\n");
    Tell(Formatted(kMsgReadFailedWhy, path));
    return;
  }
  std::string t = MakeTempFileName();
  // A file whose model GUID is not this project's root package is imported only after a
  // confirmation, whose default answer is No.
  if (modelGuid != m_strRootPackageGuid) {
    TraceLog("CBaseline::OnRead ERROR baseline data GUID NG\n");
    if (Tell(Formatted(kMsgOtherProject, path), win::MB_YESNO | win::MB_DEFBUTTON2 | win::MB_ICONQUESTION) !=
        win::IDYES) {
      TraceLog("CBaseline::OnRead ERROR baseline data GUID NG stop\n");
      return;
    }
    TraceLog("CBaseline::OnRead ERROR baseline data GUID NG yes\n");
    // The rewrite works on UTF-16 text: a file in any other encoding is re-encoded first, and
    // the result must name this project's model.
    CXMIOperate::SaveWithEncoding(path, t + "_utf16.xml", "UTF-16");
    std::string rewritten;
    // The rewritten file is read again and must give the root GUID, so a replacement that reported
    // success but left another GUID in place is refused.
    if (!ReplaceModelId(t + "_utf16.xml", t + ".xml", modelGuid, m_strRootPackageGuid) ||
        !CXMIOperate::ReadModelGuid(t + ".xml", rewritten) || rewritten != m_strRootPackageGuid) {
      TraceLog("CBaseline::OnRead ERROR read baseline data NG\n");
      Tell(Formatted(kMsgReadFailedWhy, path));
      return;
    }
    // From here on the rewritten copy stands in for the chosen file.
    path = t + ".xml";
  }
  // The name dialog waits for the user, so the wait cursor ends before it. End works once per
  // object, hence the second BusyCursor below.
  wait.End();
  CBaseLineNew dialog(*m_context.data, *m_context.session, this);
  if (RunNameDialog(dialog) != QDialog::Accepted) return;

  BusyCursor busy;
  // The default constructor gives the document a new GUID, so importing the same file twice makes
  // two baselines.
  auto record = std::make_unique<CDocumentData>();
  record->SetElementGuid(m_strRootPackageGuid);
  record->SetName(dialog.GetName());
  record->SetVersion(dialog.GetVersion());
  record->SetNote(dialog.GetNote());
  std::string u = MakeTempFileName();
  CXMIOperate::SaveWithEncoding(path, u + ".xml", "UTF-16");
  // The entry name matters: unpacking with the prefix t_ has to yield t_str.dat, the name that
  // ReadBaseline and OnWrite use.
  if (!CZipLibrary::Compress(u + ".zip", u + ".xml", "str.dat")) {
    busy.End();
    Tell("Compress ERROR");
    return;
  }
  record->ReadFromFile(u + ".zip");
  if (m_pAccesser->AddDocument(*record)) {
    // The row appears only once the repository has the document. The list can own a CDocumentData
    // through a CBaselineData pointer because the base destructor is virtual.
    AddRow(std::move(record));
  } else {
    busy.End();
    Tell(m_pAccesser->GetErrorText());
  }
}

void CBaseline::OnWrite() {
  if (!CheckPermission()) return;
  bool rowSelected = false;
  CBaselineData* record = SelectedRecord(rowSelected);
  if (!rowSelected) {
    TraceLog("CBaseline::OnWrite ERROR no select\n");
    return;
  }
  if (!record || !m_pAccesser) {
    TraceLog("CBaseline::OnRead ERROR read baseline data NG\n");
    Tell(ResourceString(kMsgReadFailed));
    return;
  }
  std::string target = ChooseFile(true, ProposedBaselineFileName(record->GetName(), record->GetVersion()));
  if (target.empty()) return;
  BusyCursor wait;
  std::string t = MakeTempFileName();
  {
    // This constructor copies the GUID and the texts but no bytes, which GetDocument then fetches.
    // The block ends once the archive has been written out, so the bytes are freed before
    // unpacking starts.
    CDocumentData document(*record);
    document.SetElementGuid(m_strRootPackageGuid);
    if (!m_pAccesser->GetDocument(document)) {
      TraceLog("CBaseline::OnRead ERROR get baseline data NG\n");
      wait.End();
      Tell(ResourceString(kMsgReadFailed));
      return;
    }
    document.WriteToFile(t + ".zip");
  }
  if (!CZipLibrary::Decompress(t + ".zip", t + "_")) {
    wait.End();
    Tell("Decompress ERROR");
    return;
  }
  if (!WriteBaselineFile(t + "_str.dat", t + "_str2.dat")) {
    TraceLog("CBaseline::OnRead ERROR read baseline file NG\n");
    wait.End();
    Tell(ResourceString(kMsgReadFailed));
    return;
  }
  std::error_code ec;
  // The target is touched only here, after the export file has been built under a temporary name,
  // so a failure in an earlier step leaves an existing file as it was.
  std::filesystem::copy_file(t + "_str2.dat", target, std::filesystem::copy_options::overwrite_existing, ec);
  wait.End();
  if (!ec) {
    Tell(ResourceString(kMsgExportDone));
  } else {
    TraceLog("CBaseline::OnRead ERROR file copy NG [%d]\n", ec.value());
    Tell(Formatted(kMsgCreateFailed, target));
  }
}

void CBaseline::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing; Escape hides the window like Close.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

// Refusing the event keeps Qt from closing the widget; hiding it instead keeps the list, the
// records and the connection for the next time it is shown.
void CBaseline::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

}  // namespace dorvane

#include "moc_baselinedialog.cpp"
