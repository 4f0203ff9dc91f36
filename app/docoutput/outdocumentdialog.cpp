/*
 * Runs the export of one package subtree from a modal dialog. The constructor builds the controls
 * and connects their signals; the first show fills them from the project and the session, so a
 * package set before DoModal is kept. Changes of type, file name, template or browsed package lead
 * to UpdateRunButton, which asks CanRunExport whether Run may be pressed. Run stores the options
 * in the session, remembers the template and calls GenerateDocument, which has the library write
 * the file and then, for RTF, resolves the references in it. The outcome goes to the progress list
 * and the dialog stays open.
 */
#include "docoutput/outdocumentdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/dorvanecombobox.h"
#include "controls/progresswindow.h"
#include "controls/xfiledialog.h"
#include "data/dorvanedata.h"
#include "data/packagechooser.h"
#include "data/session.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/toolinstallation.h"
#include "tessaly/refinfo.h"
#include "resources/qtext.h"

namespace dorvane {

namespace {

namespace win = valdo::win;

constexpr uint32_t kMsgStart = 440;           // "Start"
constexpr uint32_t kMsgExported = 207;        // "Exported to %s document successfully"
constexpr uint32_t kMsgMakeTemplate = 479;    // "Please make Template by using ...'s Template Editor."
constexpr uint32_t kFilterRtf = 464, kFilterHtml = 208, kTitleSaveAs = 685;
constexpr int32_t kTemplateReferences = 4;   // the project's document templates
constexpr int32_t kNextReference = 0;


// Only the word "true", in any letter case, switches an option on; an empty or different text
// reads as off.
bool IsTrueOption(const std::string& value) { return QString::fromStdString(value).compare("true", Qt::CaseInsensitive) == 0; }
const char* BoolText(bool value) { return value ? "true" : "false"; }

}  // namespace

COutDocumentDialog::COutDocumentDialog(CDorvaneData& data, DorvaneSession& session, int type, QWidget* parent)
    : QDialog(parent), m_data(data), m_session(session), m_nType(type) {
  setObjectName(QStringLiteral("286"));
  setWindowTitle(QStringLiteral("Export Document"));
  // The control number becomes the object name. The helper returns a plain QWidget, so each call
  // casts back to the type it has just created.
  auto named = [](QWidget* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
  };
  m_staticPackage = static_cast<QLabel*>(named(new QLabel(this), 1263));
  auto* browsePackage = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Browse..."), this), 1041));
  m_comboType = static_cast<CDorvaneComboBox*>(named(new CDorvaneComboBox(this), 1198));
  m_comboTemplate = static_cast<CDorvaneComboBox*>(named(new CDorvaneComboBox(this), 1294));
  m_editFileName = static_cast<QLineEdit*>(named(new QLineEdit(this), 1278));
  auto* browseFile = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Browse..."), this), 1274));
  m_chkNumber = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("Add section numbers"), this), 1165));
  m_chkPackageID =
      static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("Add package ID to requirement ID"), this), 1141));
  m_chkHTMLTag = static_cast<QCheckBox*>(
      named(new QCheckBox(QStringLiteral("Allow HTML tags in requirement details"), this), 1166));
  m_listProgress = static_cast<QListWidget*>(named(new QListWidget(this), 1280));
  m_btnRun = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("&Run"), this), 1));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("2"));
  m_btnRun->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Package:"), this), 0, 0);
  grid->addWidget(m_staticPackage, 0, 1);
  grid->addWidget(browsePackage, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Type:"), this), 1, 0);
  grid->addWidget(m_comboType, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Template:"), this), 2, 0);
  grid->addWidget(m_comboTemplate, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Filename:"), this), 3, 0);
  grid->addWidget(m_editFileName, 3, 1);
  grid->addWidget(browseFile, 3, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_btnRun);
  buttons->addWidget(close);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addWidget(m_chkNumber);
  top->addWidget(m_chkPackageID);
  top->addWidget(m_chkHTMLTag);
  top->addWidget(m_listProgress, 1);
  top->addLayout(buttons);
  resize(480, 400);

  m_strToolOptionsKey = ToolInstallation::Instance().ToolOptionsKey();
  connect(m_btnRun, &QPushButton::clicked, this, &COutDocumentDialog::OnOK);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(browsePackage, &QPushButton::clicked, this, &COutDocumentDialog::OnBrowsePackage);
  connect(browseFile, &QPushButton::clicked, this, &COutDocumentDialog::OnBrowseFile);
  connect(m_editFileName, &QLineEdit::textChanged, this, &COutDocumentDialog::UpdateRunButton);
  connect(m_comboTemplate, &QComboBox::currentIndexChanged, this, &COutDocumentDialog::UpdateRunButton);
}

// Defined here, where PackageChooser is a complete type: the header only declares it, and the
// unique_ptr member must be able to delete it.
COutDocumentDialog::~COutDocumentDialog() = default;

// Dropping the cached interface makes Package() look up the new handle. The name label and the Run
// button are not refreshed here; callers do that once the dialog is up.
void COutDocumentDialog::SetPackage(int32_t packageHandle) {
  m_nPackageHandle = packageHandle;
  m_pPackage.Reset();
}

// Run does not accept the dialog, so leaving it through Close gives IDCANCEL even after a
// successful export.
int COutDocumentDialog::DoModal() { return exec() == QDialog::Accepted ? win::IDOK : win::IDCANCEL; }

void COutDocumentDialog::showEvent(QShowEvent* event) {
  // A window can be shown more than once; filling the lists again would double their entries and
  // reset the user's choices.
  if (!m_bInitialized) {
    m_bInitialized = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

// Looks the handle up on first use and keeps the result. A null result is not remembered as an
// answer, so the next call tries again; callers must test for null.
valdo::com::ComPtr<tessaly::_Package> COutDocumentDialog::Package() {
  if (!m_pPackage && m_nPackageHandle != 0)
    m_pPackage = m_data.GetElementByTLAID(m_nPackageHandle).As<tessaly::_Package>();
  return m_pPackage;
}

void COutDocumentDialog::ShowPackageName() {
  auto package = Package();
  m_staticPackage->setText(package ? Q(package->get_Name()) : QString());
}

void COutDocumentDialog::OnInitDialog() {
  m_comboType->addItem(QStringLiteral("RTF"));
  m_comboType->addItem(QStringLiteral("HTML"));
  // The type is used directly as the list index, so the order of the two items above must match
  // the type constants.
  m_comboType->setCurrentIndex(m_nType);

  if (auto refInfo = m_data.GetReferenceInfo().As<tessaly::_RefInfo>()) {
    // The first call names the list and returns its first entry, each later call steps on to the
    // next, and an empty name ends the list.
    for (std::string name = refInfo->GetReferenceInfo(kTemplateReferences); !name.empty();
         name = refInfo->GetReferenceInfo(kNextReference))
      m_comboTemplate->addItem(Q(name));
  }
  m_bHaveTemplates = m_comboTemplate->count() > 0;
  if (m_bHaveTemplates) m_comboTemplate->setCurrentIndex(0);

  m_chkNumber->setChecked(IsTrueOption(m_session.Option(kOptionAddNumber)));
  m_chkHTMLTag->setChecked(IsTrueOption(m_session.Option(kOptionEnableHtmlTag)));
  m_chkPackageID->setChecked(IsTrueOption(m_session.Option(kOptionAddPackageId)));

  // The root is only a default: a package set before the first show wins. Without a root the
  // handle stays 0 and Run stays disabled.
  if (m_nPackageHandle == 0) {
    if (auto root = m_data.GetRootPackage()) SetPackage(root->get_TLAID());
  }
  ShowPackageName();
  m_pSelectPackage.reset();
  OnTypeChanged();
  // Connected only after the lists are filled. A combo box makes its first item current when it is
  // added, so with type 1 (HTML) an earlier connection would run OnTypeChanged at index 0,
  // overwrite m_nType with 0 and open the dialog on RTF.
  connect(m_comboType, &QComboBox::currentIndexChanged, this, &COutDocumentDialog::OnTypeChanged);
}

void COutDocumentDialog::OnTypeChanged() {
  const int selected = m_comboType->currentIndex();
  // A name chosen for the other type carries the wrong extension, so it goes; the call from
  // OnInitDialog finds the type unchanged and keeps it. Clearing already triggers UpdateRunButton
  // with the old m_nType, which the call further down puts right.
  if (selected != m_nType) m_editFileName->clear();
  m_nType = selected;
  OutDocumentControlStates states = ControlStatesForType(m_nType, m_bHaveTemplates);
  m_comboTemplate->setEnabled(states.templateEnabled);
  m_chkHTMLTag->setEnabled(states.htmlTagEnabled);
  m_chkNumber->setEnabled(states.numberEnabled);
  m_chkPackageID->setEnabled(states.packageIdEnabled);
  UpdateRunButton();
  if (m_nType == kDocumentTypeRtf && !m_bHaveTemplates) AddProgress(kMsgMakeTemplate);
}

void COutDocumentDialog::UpdateRunButton() {
  // Tests the handle and not the package itself, which spares a lookup at every keystroke in the
  // file name.
  m_btnRun->setEnabled(CanRunExport(GetFileName(), m_nPackageHandle != 0, m_nType, GetTemplate()));
}

OutDocumentOptions COutDocumentDialog::GetOptions() const {
  // Filled by position, so the order must follow the fields of OutDocumentOptions.
  return {m_chkNumber->isChecked(), m_chkHTMLTag->isChecked(), m_chkPackageID->isChecked()};
}

std::string COutDocumentDialog::GetFileName() const { return S(m_editFileName->text()); }

std::string COutDocumentDialog::GetTemplate() const { return S(m_comboTemplate->currentText()); }

void COutDocumentDialog::OnBrowsePackage() {
  // The chooser is made on the first browse and reused, so its root and initial package are set
  // just once. Without an installed factory the button does nothing.
  if (!m_pSelectPackage) {
    if (!m_data.m_dialogs.createPackageChooser) return;
    m_pSelectPackage = m_data.m_dialogs.createPackageChooser(m_data);
    m_pSelectPackage->SetRootPackage(m_data.GetRootPackage());
    if (auto package = Package()) m_pSelectPackage->SetInitialPackage(package->get_TLAID());
  }
  // A selected ID of 0 means no package and leaves the current one. The chooser's ID is of another
  // kind than the element handle kept here, hence the conversion.
  if (m_pSelectPackage->DoModal() == win::IDOK && m_pSelectPackage->GetSelectedPackageID() != 0)
    SetPackage(m_data.packageTLIDtoTLAID(m_pSelectPackage->GetSelectedPackageID()));
  ShowPackageName();
  UpdateRunButton();
}

void COutDocumentDialog::OnBrowseFile() {
  const int type = m_comboType->currentIndex();
  if (type < 0) return;
  auto package = Package();
  std::string proposed = ProposedDocumentFileName(package ? package->get_Name() : std::string(), type,
                                                  m_comboTemplate->currentIndex() >= 0 ? GetTemplate() : std::string());
  std::string path;
  if (m_chooseFile) {
    path = m_chooseFile(DocumentExtension(type), proposed);
  } else {
    CXFileDialog dialog(false, QString::fromLatin1(DocumentExtension(type)), Q(proposed),
                        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                        Q(ResourceString(type == kDocumentTypeRtf ? kFilterRtf : kFilterHtml)), this);
    dialog.SetTitle(kTitleSaveAs);
    if (dialog.DoModal() == win::IDOK) path = S(dialog.GetPathName());
  }
  // An empty path is a cancel and keeps the name already entered.
  if (!path.empty()) m_editFileName->setText(Q(path));
  UpdateRunButton();
}

void COutDocumentDialog::OnOK() {
  // Run stays off until the export returns, so that it cannot be started a second time from within
  // itself.
  m_btnRun->setEnabled(false);
  OutDocumentOptions options = GetOptions();
  m_session.OptionMap[kOptionAddNumber] = BoolText(options.addNumber);
  m_session.OptionMap[kOptionEnableHtmlTag] = BoolText(options.enableHtmlTag);
  m_session.OptionMap[kOptionAddPackageId] = BoolText(options.addPackageId);
  AddProgress(kMsgStart);
  // Done before the export, and for either type, so the name is offered to the tool even if
  // generation then fails.
  RememberDocumentTemplate(m_strToolOptionsKey, m_data.GetLibraryVersion(), GetTemplate());
  GenerateDocument();
  m_btnRun->setEnabled(true);
}

void COutDocumentDialog::GenerateDocument() {
  OutDocumentOptions options = GetOptions();
  auto package = Package();
  if (!package) return;
  const std::string file = GetFileName();
  bool generated = false;
  {
    // The document is written on this thread: a window over the dialog counts its requirements
    // (the library's and the tool's steps reach it) and the program repaints meanwhile.
    CProgressWindow progress(this, windowTitle(), 0);
    generated = package->GenerateDocument(m_nType, file, DocumentOptionBits(options), GetTemplate());
    // References are resolved in the finished file, so this must follow a successful generation;
    // HTML has no such pass. It takes the same package ID choice as the document, and its callback
    // keeps the progress window repainting.
    if (generated && m_nType == kDocumentTypeRtf)
      m_data.ReplaceTermReferences(file, options.addPackageId, [&progress] { progress.Pump(); });
  }
  // The progress window was destroyed with the block above, so the result lines appear on an
  // uncovered dialog.
  if (generated) {
    AddProgress(FormatText(ResourceString(kMsgExported).c_str(), m_nType == kDocumentTypeRtf ? "RTF" : "HTML"));
  } else {
    for (const std::string& line : GenerationErrorLines(package->GetLastError())) AddProgress(line);
  }
}

void COutDocumentDialog::AddProgress(uint32_t stringId) { AddProgress(ResourceString(stringId)); }

void COutDocumentDialog::AddProgress(const std::string& text) {
  // Made apart and then added: an item made on the list announces its text before it is in
  // the list, and the list looks for it through all its lines.
  auto* item = new QListWidgetItem(Q(text));
  // From here the list owns the item and deletes it.
  m_listProgress->addItem(item);
  m_listProgress->scrollToItem(item, QAbstractItemView::PositionAtTop);
  // The export runs on this thread: paint now so that progress shows while it runs.
  m_listProgress->repaint();
}

}  // namespace dorvane

#include "moc_outdocumentdialog.cpp"
