/*
 * Builds three of the main window's dialogs in code and reads the connection strings that the tool
 * remembers in the registry. The about box only displays what it is given. The new-project dialog
 * gathers two paths and closes with success only through TryAccept, which checks them and keeps
 * the full new path for the caller. The repository dialog offers a list of connection strings in
 * an editable box and returns the text as it stands. Object names are set on the controls so that
 * they can be found by name.
 */
#include "shell/frame/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/xfiledialog.h"
#include "platform/win/message_box.h"
#include "platform/win/registry.h"
#include "resources/commandimages.h"
#include "resources/images.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "shell/project/projecttext.h"
#include "shell/toolinstallation.h"
#include "shell/version.h"
#include "shell/versioninfo.h"
#include "resources/qtext.h"

namespace dorvane {

CAboutDlg::CAboutDlg(int libraryVersion, bool is64Bit, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(tr("About Dorvane"));
  auto* layout = new QVBoxLayout(this);
  // Control 1480: the program's picture, on white.
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("1480"));
  picture->setPixmap(QPixmap::fromImage(LoadResourceBitmap(kBitmapAbout)));
  picture->setAlignment(Qt::AlignCenter);
  // A label does not paint its own background by default; without this the white palette below
  // would not show.
  picture->setAutoFillBackground(true);
  QPalette white = picture->palette();
  white.setColor(QPalette::Window, Qt::white);
  picture->setPalette(white);
  auto* version = new QLabel(Q(AboutVersionLine(ProgramVersion())), this);
  version->setObjectName(QStringLiteral("aboutVersion"));
  auto* copyright = new QLabel(QString::fromUtf8(kCopyright), this);
  copyright->setObjectName(QStringLiteral("aboutCopyright"));
  auto* library = new QLabel(QStringLiteral("%1 (%2)").arg(libraryVersion).arg(is64Bit ? "x64" : "x86"), this);
  library->setObjectName(QStringLiteral("aboutLibrary"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role in Qt, so the box emits rejected for it and not accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(picture);
  layout->addWidget(version);
  layout->addWidget(copyright);
  layout->addWidget(library);
  layout->addWidget(buttons);
  buttons->button(QDialogButtonBox::Close)->setFocus();
}

CNewProjectDialog::CNewProjectDialog(const std::string& programFolder, int libraryVersion, QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), libraryVersion_(libraryVersion) {
  setObjectName(QStringLiteral("341"));
  setWindowTitle(tr("Create New Project"));
  newFile_ = new QLineEdit(this);
  newFile_->setObjectName(QStringLiteral("1003"));
  baseFile_ = new QLineEdit(this);
  baseFile_->setObjectName(QStringLiteral("1007"));
  // Offers the base file remembered by the last TryAccept. The fallback joins folder and file name
  // as they stand, so the separator has to be part of one of them.
  baseFile_->setText(Q(GetProfileString(kSettingsSection, "BaseFilePath", programFolder + DefaultBaseFile(libraryVersion))));
  auto* browseNew = new QPushButton(tr("Browse"), this);
  browseNew->setObjectName(QStringLiteral("1041"));
  auto* browseBase = new QPushButton(tr("Browse"), this);
  browseBase->setObjectName(QStringLiteral("1048"));
  auto* form = new QFormLayout;
  auto* newRow = new QHBoxLayout;
  newRow->addWidget(newFile_, 1);
  newRow->addWidget(browseNew);
  auto* baseRow = new QHBoxLayout;
  baseRow->addWidget(baseFile_, 1);
  baseRow->addWidget(browseBase);
  form->addRow(tr("New project file:"), newRow);
  form->addRow(tr("Base project file:"), baseRow);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* create = buttons->addButton(tr("Create Project"), QDialogButtonBox::AcceptRole);
  create->setObjectName(QStringLiteral("1"));
  buttons->addButton(QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(browseNew, &QPushButton::clicked, this, &CNewProjectDialog::BrowseNew);
  connect(browseBase, &QPushButton::clicked, this, &CNewProjectDialog::BrowseBase);
  // Goes through TryAccept instead of QDialog::accept, so a refused path leaves the dialog open
  // with its fields intact.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryAccept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Comes after the layout is filled, because the size hint is worked out from it.
  resize(520, sizeHint().height());
}

std::string CNewProjectDialog::BaseFilePath() const { return baseFile_->text().toStdString(); }

// Refusals are string numbers: 608 and 355 are shown as they are, 506 is filled with the base path
// and 561 with the new one. Any other result accepts. The base path is saved between these checks,
// so it is remembered even when 561 then refuses the new file, but not after the first three.
// Libraries from 1600 on have the kind of the new file checked before all this.
bool CNewProjectDialog::TryAccept() {
  std::string full;
  std::string base = BaseFilePath();
  if (libraryVersion_ >= 1600 && RefuseKindNotMadeHere(newFile_->text().toStdString())) return false;
  uint32_t refusal = CheckCopyBaseProject(newFile_->text().toStdString(), base, full);
  if (refusal == 608 || refusal == 355) {
    ShowMessageBox(ResourceString(refusal));
    return false;
  }
  if (refusal == 506) {
    ShowMessageBox(FormatText(ResourceString(506).c_str(), base.c_str()));
    return false;
  }
  WriteProfileString(kSettingsSection, "BaseFilePath", base);
  if (refusal == 561) {
    // Falls back to the typed text when no full path was worked out. The temporary byte array
    // lives until the end of the statement, so its pointer holds during the call.
    ShowMessageBox(FormatText(ResourceString(561).c_str(), full.empty() ? newFile_->text().toUtf8().constData() : full.c_str()));
    return false;
  }
  // Set before accept, which emits its signals at once, so that a connected slot already reads the
  // new path.
  newFullPath_ = full;
  accept();
  return true;
}

// Uses the same 1600 boundary as TryAccept, so the kinds offered and the kinds checked change
// together.
std::string CNewProjectDialog::FileFilter() const {
  return libraryVersion_ < 1600 ? ResourceString(150) : ProjectKindsMadeHere(ResourceString(726));
}

void CNewProjectDialog::BrowseNew() {
  // The overwrite question belongs to this dialog only; a path typed into the field has just the
  // checks of TryAccept. Cancelling keeps the field's text.
  CXFileDialog dialog(false, QString(), newFile_->text(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      Q(FileFilter()), this);
  dialog.SetTitle(686);
  if (dialog.DoModal() == valdo::win::IDOK) newFile_->setText(dialog.GetPathName());
}

void CNewProjectDialog::BrowseBase() {
  // Unlike the new file, the base must already exist to be picked here.
  CXFileDialog dialog(true, QString(), baseFile_->text(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                      Q(FileFilter()), this);
  dialog.SetTitle(687);
  if (dialog.DoModal() == valdo::win::IDOK) baseFile_->setText(dialog.GetPathName());
}

CConnectRepository::CConnectRepository(const std::vector<std::string>& connections, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("140"));
  setWindowTitle(tr("Connect to Server Repository"));
  auto* label = new QLabel(tr("Select or enter connection string."), this);
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("1005"));
  combo_->setEditable(true);
  combo_->setMinimumContentsLength(50);
  for (const std::string& c : connections) combo_->addItem(Q(c));
  // Qt selects the first item as soon as it is added. Undoing that starts the box empty, which
  // matches the disabled OK button; the signals are connected only afterwards.
  combo_->setCurrentIndex(-1);
  combo_->clearEditText();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(combo_);
  layout->addWidget(buttons);
  connect(combo_, &QComboBox::editTextChanged, this, [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
  // Only ever enables the button, since an index of -1 also occurs while text is being typed;
  // disabling is left to the text handler above.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { if (index >= 0) ok_->setEnabled(true); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  combo_->setFocus();
}

std::string CConnectRepository::ConnectionString() const { return combo_->currentText().toStdString(); }

// Looks in two places, and the first one decides: if the "RecentFiles" key exists, its
// "ModelHistory" value is the whole answer, and a missing or non-binary value gives an empty list.
// Otherwise File1, File2 and so on are read up to the first gap, so with File1, File2 and File4
// the last is not seen. Only entries holding the connection separator are kept. A registry error
// ends the search and returns what was gathered so far.
std::vector<std::string> ToolRecentConnections() {
  namespace registry = valdo::win::registry;
  using valdo::win::Hive;
  ToolInstallation& tool = ToolInstallation::Instance();
  std::vector<std::string> out;
  try {
    std::string recent = tool.GetTLRegistryPath("RecentFiles");
    if (registry::KeyExists(Hive::CurrentUser, recent)) {
      if (auto value = registry::GetValue(Hive::CurrentUser, recent, "ModelHistory"))
        if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&value->data))
          out = ReadModelHistory(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      return out;
    }
    std::string list = tool.GetTLRegistryPath("Recent File List");
    for (int i = 1;; ++i) {
      auto text = registry::GetString(Hive::CurrentUser, list, "File" + std::to_string(i));
      if (!text) break;
      if (text->find(kNamedConnectionSeparator) != std::string::npos) out.push_back(*text);
    }
  } catch (const valdo::win::RegistryError&) {
  }
  return out;
}

}  // namespace dorvane

#include "moc_dialogs.cpp"
