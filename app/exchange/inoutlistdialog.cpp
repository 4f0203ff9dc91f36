/*
 * Lets the user choose a list page, a direction, a format, a specification and a file, then
 * carries out the exchange through a CCsvListCtrl made for that run. The caller constructs the
 * dialog, sets the pages and hooks and then shows it; the first show fills the controls. The
 * handlers keep direction, format and key in members and switch controls on or off, after which
 * UpdateControlStates decides about Run and Open File. OnRun collects the settings, stores the
 * three flags in the session and reads the outcome back. While a run lasts, m_work paces the
 * repainting.
 */
#include "exchange/inoutlistdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>

#include "controls/namedcontrol.h"
#include "controls/progresswindow.h"
#include "controls/xfiledialog.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "exchange/inoutlistsettingdialog.h"
#include "lists/listrequirementdialog.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/pages/sheetpage.h"
#include "shell/pages/sheetproperty.h"
#include "shell/tracelog.h"
#include "tessaly/projectlists.h"
#include "resources/qtext.h"

namespace dorvane {

namespace com = valdo::com;

namespace {


constexpr uint32_t kCsvFilter = 194;
constexpr uint32_t kXlsFilter = 351;
constexpr uint32_t kXlsxFilter = 478;
constexpr uint32_t kStart = 440;
constexpr uint32_t kSuccess = 441;
constexpr uint32_t kFail = 442;
constexpr uint32_t kForExport = 443;
constexpr uint32_t kImportFinished = 210;
constexpr uint32_t kNoFileName = 608;
constexpr uint32_t kTargetFile = 716;
// Versions above this one write .xlsx workbooks.
constexpr int kLastXlsVersion = 11;
constexpr const char* kReplaceQuestion = "%s already exists.\nDo you want to replace it?";

// Option keys of the three flags; only the first is an application setting.
constexpr const char* kDateAndPersonKey = "ListOutDateAndPerson";
constexpr const char* kLogicalValueKey = "ListOutBOOLType";
constexpr const char* kUtf8Key = "ListOutUTF8";

// A radio button of an exclusive group unchecked.
void Uncheck(QRadioButton* radio) {
  // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
  // change and put back afterwards.
  QButtonGroup* group = radio->group();
  if (group) group->setExclusive(false);
  radio->setChecked(false);
  if (group) group->setExclusive(true);
}

bool OptionOn(const DorvaneSession& session, const char* key, bool missing) {
  auto it = session.OptionMap.find(key);
  // The fallback serves an absent key alone. A stored "TRUE" is on; a stored "1" or an empty value
  // is off, whatever the fallback.
  if (it == session.OptionMap.end()) return missing;
  return it->second.size() == 4 && QString::fromStdString(it->second).compare("true", Qt::CaseInsensitive) == 0;
}

// Column ids of a stored field list: each piece before a ";" in decimal.
std::vector<uint32_t> FieldIds(const std::string& fieldList) {
  std::vector<uint32_t> ids;
  size_t start = 0;
  // Text after the last ";" is left out: "12;7;30" gives 12 and 7. An empty piece reads as 0, so
  // "12;;7;" gives 12, 0 and 7.
  for (size_t at; (at = fieldList.find(';', start)) != std::string::npos; start = at + 1)
    ids.push_back(static_cast<uint32_t>(std::atoi(fieldList.substr(start, at - start).c_str())));
  return ids;
}

}  // namespace

// Builds and connects the controls but leaves them unfilled, since the pages and hooks arrive
// after construction.
CInoutListDialog::CInoutListDialog(int direction, int format, CDorvaneData& data, DorvaneSession& session,
                                   QWidget* parent)
    : QDialog(parent), m_data(data), m_session(session), m_nDirection(direction), m_nFormat(format) {
  setObjectName(QStringLiteral("276"));
  setWindowTitle(QStringLiteral("List Import/Export"));

  m_cmbTabName = Named(new QComboBox(this), 1277);
  m_cmbFormat = Named(new QComboBox(this), 1198);
  m_radioListItems = Named(new QRadioButton(QStringLiteral("List Items"), this), 1100);
  m_radioSpec = Named(new QRadioButton(QStringLiteral("Spec."), this), 1279);
  // Both pairs of radio buttons have the dialog as parent and would otherwise exclude one another;
  // separate groups keep columns and direction apart.
  auto* columnsGroup = new QButtonGroup(this);
  columnsGroup->addButton(m_radioListItems);
  columnsGroup->addButton(m_radioSpec);
  m_cmbSpec = Named(new QComboBox(this), 1068);
  m_btnEditNew = Named(new QPushButton(QStringLiteral("Edit/New.."), this), 1272);
  m_chkDateAndPerson = Named(new QCheckBox(QStringLiteral("Output DATE and PERSON on Header"), this), 1363);
  m_chkLogicalValue =
      Named(new QCheckBox(QStringLiteral("Output Logical Value * and \"\" instead of true/false"), this), 1411);
  m_chkUtf8 = Named(new QCheckBox(QStringLiteral("Output UTF-8 Codepage"), this), 1479);
  m_radioImport = Named(new QRadioButton(QStringLiteral("Import"), this), 1094);
  m_radioExport = Named(new QRadioButton(QStringLiteral("Export"), this), 1097);
  auto* directionGroup = new QButtonGroup(this);
  directionGroup->addButton(m_radioImport);
  directionGroup->addButton(m_radioExport);
  m_groupKey = Named(new QGroupBox(QStringLiteral("Update Identify Item"), this), 1290);
  auto* keyLayout = new QHBoxLayout(m_groupKey);
  auto* keyGroup = new QButtonGroup(this);
  // The place in this array is the key's value: 1 stands for GUID, and OnKey and the
  // specification's update item use the same numbers, so the order must stay.
  const char* keyTexts[] = {"None", "GUID", "ID String", "ID Value"};
  const int keyIds[] = {1287, 1288, 1289, 1426};
  for (int k = 0; k < 4; ++k) {
    m_radioKeys[k] = Named(new QRadioButton(QString::fromLatin1(keyTexts[k]), m_groupKey), keyIds[k]);
    keyGroup->addButton(m_radioKeys[k]);
    keyLayout->addWidget(m_radioKeys[k]);
  }
  m_editFileName = Named(new QLineEdit(this), 1278);
  m_btnBrowse = Named(new QPushButton(QStringLiteral("Browse"), this), 1274);
  m_listProgress = Named(new QListWidget(this), 1280);
  // One line's size serves for the others, which keeps the layout quick when an export adds a line
  // per row.
  m_listProgress->setUniformItemSizes(true);
  m_btnOpenFile = Named(new QPushButton(QStringLiteral("&Open File"), this), 1250);
  auto* print = Named(new QPushButton(QStringLiteral("Print Results"), this), 1271);
  print->setEnabled(false);
  print->hide();
  m_btnRun = Named(new QPushButton(QStringLiteral("&Run"), this), 1);
  m_btnRun->setDefault(true);
  m_btnClose = Named(new QPushButton(QStringLiteral("&Close"), this), 2);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Tab Name:"), this), 0, 0);
  grid->addWidget(m_cmbTabName, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Format:"), this), 1, 0);
  grid->addWidget(m_cmbFormat, 1, 1);
  grid->addWidget(m_radioImport, 1, 2);
  grid->addWidget(m_radioExport, 1, 3);
  grid->addWidget(m_radioListItems, 2, 0);
  grid->addWidget(m_radioSpec, 3, 0);
  grid->addWidget(m_cmbSpec, 3, 1, 1, 2);
  grid->addWidget(m_btnEditNew, 3, 3);
  grid->addWidget(m_chkDateAndPerson, 4, 0, 1, 4);
  grid->addWidget(m_chkLogicalValue, 5, 0, 1, 4);
  grid->addWidget(m_chkUtf8, 6, 0, 1, 4);
  grid->addWidget(m_groupKey, 7, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Filename:"), this), 8, 0);
  grid->addWidget(m_editFileName, 8, 1, 1, 2);
  grid->addWidget(m_btnBrowse, 8, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_btnOpenFile);
  buttons->addWidget(print);
  buttons->addStretch();
  buttons->addWidget(m_btnRun);
  buttons->addWidget(m_btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(QStringLiteral("Progress:"), this));
  layout->addWidget(m_listProgress, 1);
  layout->addLayout(buttons);
  resize(520, 560);

  // activated and clicked do not follow from setCurrentIndex or setChecked, so code can set these
  // controls without running the handlers. UpdateControlStates comes last because it reads which
  // controls the handler left enabled.
  connect(m_cmbTabName, &QComboBox::activated, this, [this] {
    OnTabName();
    UpdateControlStates();
  });
  connect(m_cmbFormat, &QComboBox::activated, this, [this] { OnFormat(); });
  connect(m_radioListItems, &QRadioButton::clicked, this, [this] {
    OnListItems();
    UpdateControlStates();
  });
  connect(m_radioSpec, &QRadioButton::clicked, this, [this] {
    OnSpec();
    UpdateControlStates();
  });
  connect(m_cmbSpec, &QComboBox::activated, this, [this] { OnSpecificationChosen(); });
  connect(m_btnEditNew, &QPushButton::clicked, this, [this] { OnEditSpecifications(); });
  connect(m_radioImport, &QRadioButton::clicked, this, [this] {
    OnImport();
    UpdateControlStates();
  });
  connect(m_radioExport, &QRadioButton::clicked, this, [this] {
    OnExport();
    UpdateControlStates();
  });
  for (int k = 0; k < 4; ++k)
    connect(m_radioKeys[k], &QRadioButton::clicked, this, [this, k] {
      OnKey(k);
      UpdateControlStates();
    });
  connect(m_editFileName, &QLineEdit::textChanged, this, [this] { UpdateControlStates(); });
  connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(m_btnOpenFile, &QPushButton::clicked, this, [this] { OnOpenFile(); });
  connect(m_btnRun, &QPushButton::clicked, this, [this] { OnRun(); });
  connect(m_btnClose, &QPushButton::clicked, this, [this] {
    if (!m_bRunning) reject();
  });
}

CInoutListDialog::~CInoutListDialog() = default;

void CInoutListDialog::SetListPages(const SheetList* pages, int current) {
  // The pages are not copied; they must stay alive as long as the dialog uses them.
  m_pPages = pages;
  m_nCurrentPage = current;
}

void CInoutListDialog::showEvent(QShowEvent* event) {
  // A window can be shown more than once; filling it again would throw away what the user has
  // entered.
  if (!m_bInitialized) {
    m_bInitialized = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CInoutListDialog::OnInitDialog() {
  FillSpecificationBox();
  m_cmbTabName->clear();
  // Each entry carries its page number as data, which SelectedPage reads back.
  for (int i = 0; m_pPages && i < m_pPages->Count(); ++i) m_cmbTabName->addItem(Q(m_pPages->At(i)->GetTitle()), i);
  if (m_cmbTabName->count() > 0) {
    // findData gives -1 when the current page is not in the box; the first page is then taken.
    m_cmbTabName->setCurrentIndex(std::max(0, m_cmbTabName->findData(m_nCurrentPage)));
    OnTabName();
  }
  m_cmbFormat->clear();
  m_cmbFormat->addItems({QStringLiteral("CSV"), QStringLiteral("Excel")});
  m_cmbFormat->setCurrentIndex(m_nFormat == kExchangeExcel ? 1 : 0);
  m_listProgress->clear();
  m_radioKeys[0]->setChecked(true);
  m_chkDateAndPerson->setChecked(OptionOn(m_session, kDateAndPersonKey, true));
  m_chkLogicalValue->setChecked(OptionOn(m_session, kLogicalValueKey, false));
  m_chkUtf8->setChecked(OptionOn(m_session, kUtf8Key, true));
  // List Items comes first because ApplyDirectionAndKey moves the choice on to the specification
  // for an import. In the opposite order an import would start with List Items checked and the
  // specification box off.
  m_radioListItems->setChecked(true);
  OnListItems();
  ApplyDirectionAndKey();
  UpdateControlStates();
  m_cmbTabName->setFocus();
}

void CInoutListDialog::FillSpecificationBox() {
  m_pSpecifications = m_data.GetTemplateItemList();
  QStringList names;
  for (int32_t i = 0; m_pSpecifications && i < m_pSpecifications->Count(); ++i)
    if (auto spec = m_pSpecifications->GetAt(i)) names << Q(spec->get_Name());
  // Sorting breaks the match between box and list positions, so the chosen specification is looked
  // up by name.
  names.sort();
  m_cmbSpec->clear();
  m_cmbSpec->addItems(names);
  // No specification is chosen at first, which holds Run back while the box is enabled.
  m_cmbSpec->setCurrentIndex(-1);
}

SheetProperty* CInoutListDialog::SelectedPage() const {
  if (!m_pPages || m_cmbTabName->currentIndex() < 0) return nullptr;
  return m_pPages->At(m_cmbTabName->currentData().toInt());
}

bool CInoutListDialog::IsListPage(const SheetProperty* page) const {
  return page && page->GetType() == kListPage && dynamic_cast<ListWindow*>(page->GetDialog());
}

// Three cases: a requirement list may use a specification, another list is held to List Items, and
// a page that is no list has the controls for source, format and file turned off.
void CInoutListDialog::OnTabName() {
  SheetProperty* page = SelectedPage();
  if (IsListPage(page)) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_radioListItems, m_btnBrowse, m_editFileName, m_cmbFormat, m_listProgress})
      w->setEnabled(true);
    if (dynamic_cast<ListWindow*>(page->GetDialog())->IsRequirementList()) {
      m_radioSpec->setEnabled(true);
    } else {
      m_radioListItems->setChecked(true);
      Uncheck(m_radioSpec);
      m_radioSpec->setEnabled(false);
      m_cmbSpec->setEnabled(false);
      m_btnEditNew->setEnabled(false);
    }
    return;
  }
  m_radioListItems->setChecked(true);
  m_radioListItems->setEnabled(false);
  Uncheck(m_radioSpec);
  m_radioSpec->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{m_btnBrowse, m_editFileName, m_btnEditNew, m_cmbSpec, m_listProgress, m_cmbFormat})
    w->setEnabled(false);
}

void CInoutListDialog::OnFormat() {
  const int format = m_cmbFormat->currentIndex() == 1 ? kExchangeExcel : kExchangeCsv;
  // The old name may carry the other format's extension, so it goes when the format changes;
  // choosing the same format again keeps it.
  if (format != m_nFormat) m_editFileName->clear();
  m_nFormat = format;
  UpdateControlStates();
}

void CInoutListDialog::OnListItems() {
  // The enabled state of this box doubles as a sign that a specification is in use:
  // UpdateControlStates and OnBrowse test it.
  m_cmbSpec->setEnabled(false);
  m_btnEditNew->setEnabled(false);
}

void CInoutListDialog::OnSpec() {
  m_cmbSpec->setEnabled(true);
  m_btnEditNew->setEnabled(!m_data.m_bReadOnly);
}

void CInoutListDialog::OnImport() {
  m_nDirection = kExchangeImport;
  // An import reads CSV and takes its columns from a specification, so format, page and List Items
  // are locked and the key buttons opened.
  m_nFormat = kExchangeCsv;
  m_cmbFormat->setCurrentIndex(0);
  m_cmbFormat->setEnabled(false);
  m_cmbTabName->setEnabled(false);
  Uncheck(m_radioListItems);
  m_radioListItems->setEnabled(false);
  for (QCheckBox* c : {m_chkDateAndPerson, m_chkLogicalValue, m_chkUtf8}) c->setEnabled(false);
  m_radioSpec->setEnabled(true);
  m_radioSpec->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand to open the specification
  // box.
  OnSpec();
  m_groupKey->setEnabled(true);
  for (QRadioButton* r : m_radioKeys) r->setEnabled(true);
}

void CInoutListDialog::OnExport() {
  m_nDirection = kExchangeExport;
  m_cmbTabName->setEnabled(true);
  m_cmbFormat->setEnabled(true);
  m_radioListItems->setEnabled(true);
  for (QCheckBox* c : {m_chkDateAndPerson, m_chkLogicalValue, m_chkUtf8}) c->setEnabled(true);
  // Must come after the lines that enable controls: OnTabName turns off again what the selected
  // page does not allow. Before them, its work would be undone.
  OnTabName();
  for (QRadioButton* r : m_radioKeys) r->setEnabled(false);
  m_groupKey->setEnabled(false);
}

void CInoutListDialog::OnKey(int key) { m_nUpdateIdentifyItem = key; }

void CInoutListDialog::ApplyDirectionAndKey() {
  if (m_nDirection == kExchangeExport) {
    m_radioExport->setChecked(true);
    OnExport();
  } else {
    m_radioImport->setChecked(true);
    OnImport();
  }
  // A key outside 1 to 3 falls back to None: 7 becomes 0, and OnKey stores the new value. Without
  // this the array could be read outside its bounds.
  const int key = m_nUpdateIdentifyItem >= 1 && m_nUpdateIdentifyItem <= 3 ? m_nUpdateIdentifyItem : 0;
  m_radioKeys[key]->setChecked(true);
  OnKey(key);
}

void CInoutListDialog::OnSpecificationChosen() {
  if (m_pSpecifications && m_cmbSpec->currentIndex() >= 0)
    if (com::ComPtr<tessaly::_TemplateItem> spec = m_pSpecifications->GetByName(S(m_cmbSpec->currentText()))) {
      m_nDirection = spec->get_Direction() == kExchangeExport ? kExchangeExport : kExchangeImport;
      // The style text serves as the file name; an empty one keeps the name already entered.
      if (!spec->get_Style().empty()) m_editFileName->setText(Q(spec->get_Style()));
      m_nUpdateIdentifyItem = spec->get_UpdateItem();
      ApplyDirectionAndKey();
    }
  UpdateControlStates();
}

void CInoutListDialog::OnEditSpecifications() {
  if (m_editSpecifications) {
    m_editSpecifications();
  } else {
    CInoutListSettingDialog editor(m_data, m_session, this);
    editor.DoModal();
  }
  // The editor may have changed the specifications, so the list is fetched anew; this also clears
  // the choice.
  FillSpecificationBox();
  UpdateControlStates();
}

void CInoutListDialog::UpdateControlStates() {
  const bool named = !m_editFileName->text().isEmpty();
  bool run = named;
  bool open = named;
  // An export needs a list page as its source; without one neither button is offered.
  if (named && m_nDirection == kExchangeExport && !IsListPage(SelectedPage())) run = open = false;
  // Open File stays available here, as it needs just a name: an import with a file named but no
  // specification chosen has Open File on and Run off.
  if (m_cmbSpec->isEnabled() && m_cmbSpec->currentIndex() < 0) run = false;
  // Imports change requirements, so read-only data rules them out; exports still run.
  if (m_nDirection == kExchangeImport && m_data.m_bReadOnly) run = false;
  m_btnRun->setEnabled(run && !m_bRunning);
  m_btnOpenFile->setEnabled(open);
}

void CInoutListDialog::OnBrowse() {
  std::string filter = ResourceString(kCsvFilter);
  std::string extension = "csv";
  if (m_nFormat == kExchangeExcel) {
    const int version = m_data.GetExcelVersion();
    if (version == 0) return;
    // Version 11 gives xls and 12 gives xlsx; 0 has already ended the browsing.
    const bool xlsx = version > kLastXlsVersion;
    filter = ResourceString(xlsx ? kXlsxFilter : kXlsFilter);
    extension = xlsx ? "xlsx" : "xls";
  }
  filter += "|";
  std::string proposed = S(m_editFileName->text());
  const bool save = m_nDirection == kExchangeExport;
  // For an export without a name one is made up from page and specification: page "Needs" with
  // specification "Weekly" gives "Needs(Weekly)".
  if (save && proposed.empty()) {
    if (SheetProperty* page = SelectedPage()) proposed = page->GetTitle();
    if (m_cmbSpec->isEnabled() && m_cmbSpec->currentIndex() >= 0) proposed += "(" + S(m_cmbSpec->currentText()) + ")";
  }
  std::string path;
  if (m_chooseFile) {
    path = m_chooseFile(save, filter, extension, proposed);
  } else {
    CXFileDialog dialog(!save, Q(extension), Q(proposed), save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST, Q(filter), this);
    if (dialog.DoModal() == valdo::win::IDOK) path = S(dialog.GetPathName());
  }
  // A cancelled dialog leaves the name and the confirmed path as they were.
  if (path.empty()) return;
  // The save dialog asked about replacing the file it chose.
  if (save) m_strConfirmedPath = path;
  m_editFileName->setText(Q(path));
  UpdateControlStates();
}

void CInoutListDialog::OnOpenFile() {
  const std::string path = S(m_editFileName->text());
  if (path.empty()) {
    ShowMessageBox(ResourceString(kNoFileName));
    return;
  }
  if (m_openFile) m_openFile(path);
}

bool CInoutListDialog::MayWrite(const std::string& path) const {
  std::error_code error;
  // A path confirmed in Browse is not asked about again, on later runs either; a typed path is
  // asked about while its file exists. When exists fails it yields false, and the write goes
  // ahead.
  if (path == m_strConfirmedPath || !std::filesystem::exists(path, error)) return true;
  return ShowMessageBox(FormatText(kReplaceQuestion, path.c_str()), valdo::win::MB_YESNO | valdo::win::MB_ICONQUESTION) ==
         valdo::win::IDYES;
}

void CInoutListDialog::AddProgressLine(const std::string& text) {
  // Made apart and then added: an item made on the list announces its text before it is in
  // the list, and the list looks for it through all its lines.
  auto* item = new QListWidgetItem(Q(text));
  m_listProgress->addItem(item);
  // Scrolling lays every line out again: during a run only when the window repaints (a line
  // per row would cost the rows times the rows), and once more at its end.
  if (!m_work || m_work->Due()) m_listProgress->scrollToItem(item);
  KeepAlive();
}

void CInoutListDialog::KeepAlive() {
  // Lines come at once; the window repaints with them now and then, input left waiting.
  if (m_work) m_work->Pump();
}

std::vector<std::string> CInoutListDialog::ProgressLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < m_listProgress->count(); ++i) lines.push_back(S(m_listProgress->item(i)->text()));
  return lines;
}

void CInoutListDialog::SetButtonsEnabledForRun(bool enabled) {
  // Set before UpdateControlStates, which keeps Run off while the flag is true.
  m_bRunning = !enabled;
  m_btnClose->setEnabled(enabled);
  if (enabled)
    UpdateControlStates();
  else
    m_btnRun->setEnabled(false);
}

void CInoutListDialog::OnRun() {
  SheetProperty* page = SelectedPage();
  // An import needs no page; with one selected it must be a list page all the same.
  if ((page || m_nDirection == kExchangeExport) && !IsListPage(page)) return;
  if (m_bRunning) return;
  const std::string fileName = S(m_editFileName->text());
  // Asked before anything is switched to running, so a refusal leaves the dialog as it was.
  if (m_nDirection == kExchangeExport && !MayWrite(fileName)) return;

  SetButtonsEnabledForRun(false);
  m_work = std::make_unique<LongWork>();
  AddProgressLine(ResourceString(kStart));
  const std::string target = FormatText(ResourceString(kTargetFile).c_str(), fileName.c_str());
  AddProgressLine(target);
  TraceLogText(target);

  CCsvListCtrl run(m_data, m_session);
  com::ComPtr<tessaly::_TemplateItem> spec;
  // Without a specification the run gets no column ids, so an export then uses the page's own
  // columns and the default comma.
  if (m_radioSpec->isChecked() && m_pSpecifications && m_cmbSpec->currentIndex() >= 0)
    spec = m_pSpecifications->GetByName(S(m_cmbSpec->currentText()));
  if (spec) {
    run.SetColumnIds(FieldIds(spec->get_Template()));
    run.SetSeparator(spec->get_Delimiter());
  }
  run.SetUpdateIdentifyItem(m_nUpdateIdentifyItem);
  run.SetOutputDateAndPerson(m_chkDateAndPerson->isChecked());
  run.SetOutputLogicalValue(m_chkLogicalValue->isChecked());
  run.SetUTF8(m_chkUtf8->isChecked());
  run.SetDialog(this);
  run.SetImportHooks(m_importHooks);
  // The flags are stored before the exchange starts, so they are kept even when it fails.
  m_session.OptionMap[kDateAndPersonKey] = m_chkDateAndPerson->isChecked() ? "true" : "false";
  m_session.OptionMap[kLogicalValueKey] = m_chkLogicalValue->isChecked() ? "true" : "false";
  m_session.OptionMap[kUtf8Key] = m_chkUtf8->isChecked() ? "true" : "false";
  m_data.SaveAppSettings();

  if (m_nDirection == kExchangeExport) {
    bool ok = false;
    // An exception must not leave OnRun: the lines at its end still have to release m_work and
    // enable the buttons again.
    try {
      // page is set here, as an export without a list page has returned above. A window of another
      // kind leaves ok false and is reported as a failure.
      if (auto* window = dynamic_cast<CListRequirementDialog*>(page->GetDialog())) {
        ListWindowRows rows(*window);
        ok = m_nFormat == kExchangeExcel ? run.OutputExcel(rows, fileName) : run.OutputFile(rows, fileName);
      }
    } catch (const std::exception& e) {
      ShowMessageBox(e.what());
    }
    AddProgressLine(FormatText(ResourceString(kForExport).c_str(), ResourceString(ok ? kSuccess : kFail).c_str()));
    if (!run.GetErrorText().empty()) {
      std::istringstream lines(ResolveMessageKey(run.GetErrorText()));
      for (std::string line; std::getline(lines, line);) AddProgressLine("(" + line + ")");
    }
  } else {
    try {
      run.InputFile(fileName);
    } catch (const std::exception& e) {
      ShowMessageBox(e.what());
    }
    AddProgressLine(ResourceString(kImportFinished));
  }
  m_work.reset();
  m_listProgress->scrollToBottom();
  m_listProgress->repaint();
  SetButtonsEnabledForRun(true);
}

}  // namespace dorvane

#include "moc_inoutlistdialog.cpp"
