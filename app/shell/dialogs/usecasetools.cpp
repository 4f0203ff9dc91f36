/*
 * Runs the three use-case tools in three layers. UseCaseTool keeps the choices, the package path,
 * the status text and the run state; the dialog copies its controls into it with Read and takes
 * the results back with Show; FrameServices passes the tool's requests on to the main window and
 * its data object. A click on Browse or Run goes through Read, the tool and Show in that order.
 * The tool refreshes the package before and after each run, because a run can reload the project
 * under the open dialog.
 */
#include "shell/dialogs/usecasetools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <optional>

#include "controls/progresswindow.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"
#include "tessaly/package.h"
#include "resources/qtext.h"

namespace dorvane {

namespace {

constexpr uint32_t kReloadNeeded = 216;
constexpr uint32_t kSpecifyPackage = 417;
constexpr uint32_t kImported = 498;


}  // namespace

// Loads the fields that belong to this kind and leaves the others at their defaults. The closing
// RefreshPackage gives the dialog a valid path, status and run state for its first Show.
UseCaseTool::UseCaseTool(Kind kind, UseCaseServices& services) : kind_(kind), s_(services) {
  if (kind_ == Kind::ExportUsecase) {
    types = s_.TypeNames();
    const std::string wanted = s_.Option("StatusToUsecase");
    // The test for an empty option keeps it from matching a type whose name is empty. The
    // comparison ignores case, so a stored "feature" finds a type "Feature".
    auto it = std::find_if(types.begin(), types.end(),
                           [&](const std::string& t) { return !wanted.empty() && valdo::text::EqualsNoCase(t, wanted); });
    if (it != types.end()) {
      typeIndex = static_cast<int>(it - types.begin());
      useType = true;
    } else if (!types.empty()) {
      // Without a match the first type is preselected but useType stays false, so a run stores an
      // empty option unless the user checks the box.
      typeIndex = 0;
    }
  } else if (kind_ == Kind::ImportInnerRequirement) {
    // An option that was never set reads as empty and must not count as false: both fields then
    // keep their default of true.
    if (const std::string v = s_.Option("ExternizeImportedRequirements"); !v.empty()) externize = COptionBoolStr::IsTrue(v);
    if (const std::string v = s_.Option("ImportOnlyUsecaseInternalRequirements"); !v.empty())
      onlyUseCase = COptionBoolStr::IsTrue(v);
  }
  RefreshPackage();
}

// Sets path, status and run state together so they cannot disagree. ProjectOpen has to be asked
// first, since FrameServices::UseCasePackagePath uses the data object without testing it.
void UseCaseTool::RefreshPackage() {
  std::optional<std::string> path = s_.ProjectOpen() ? s_.UseCasePackagePath() : std::nullopt;
  if (path) {
    packagePath_ = *path;
    status_.clear();
    runEnabled_ = true;
  } else {
    packagePath_.clear();
    status_ = ResourceString(kSpecifyPackage);
    runEnabled_ = false;
  }
}

void UseCaseTool::Browse() {
  if (s_.ProjectOpen()) s_.SelectUseCasePackage();
  RefreshPackage();
}

void UseCaseTool::Run() {
  // The project may have gone since the dialog was last refreshed (a reload that failed).
  RefreshPackage();
  if (!runEnabled_) return;
  runEnabled_ = false;
  std::string result;
  bool reload = false;
  switch (kind_) {
    case Kind::ExportUsecase:
      // The type travels through the option, as SynchronizeUsecase has no argument for it, so it
      // is stored before the call. With three types, indexes 0 to 2 store a name; -1, the value
      // for no selection, stores an empty string.
      s_.SetOption("StatusToUsecase", useType && typeIndex >= 0 && typeIndex < static_cast<int>(types.size())
                                          ? types[static_cast<size_t>(typeIndex)]
                                          : std::string());
      s_.SynchronizeUsecase(0, noSynchronize);
      result = s_.ResultText();
      break;
    case Kind::ImportUsecase:
      // The local reload flag stays false here, otherwise the project would be loaded twice.
      s_.SynchronizeUsecase(1, false);  // reloads the project itself
      result = s_.ResultText();
      break;
    case Kind::ImportInnerRequirement: {
      s_.SetOption("ExternizeImportedRequirements", externize ? "true" : "false");
      s_.SetOption("ImportOnlyUsecaseInternalRequirements", onlyUseCase ? "true" : "false");
      const int32_t count = s_.ImportInnerRequirements();
      // A negative count means failure and shows the last error. Zero is a success that reports 0
      // and needs no reload; a count of 5 reports 5 and reloads.
      if (count < 0) {
        result = ResolveMessageKey(s_.LastError());
      } else {
        result = FormatText(ResourceString(kImported).c_str(), static_cast<long>(count));
        reload = count > 0;
      }
      break;
    }
  }
  if (reload) {
    // Tells the user first, since the reload starts as soon as the message returns.
    s_.Message(ResourceString(kReloadNeeded));
    s_.ReloadProject();
  }
  // RefreshPackage writes status_ too, so the result is assigned after it. If the reload left no
  // project open, the result text still shows while the run state stays off.
  RefreshPackage();
  status_ = result;
}

// --- The dialogs.

CUseCaseToolDialog::CUseCaseToolDialog(UseCaseTool::Kind kind, UseCaseServices& services, QWidget* parent)
    : QDialog(parent), tool_(kind, services) {
  // Indexed by the numeric value of Kind, so the rows must keep the order of the enum:
  // ImportInnerRequirement is 2 and gets dialog 269.
  static const struct {
    const char* id;
    const char* title;
    const char* label;
  } kDialogs[] = {{"267", "Generate Use Cases from Requirements", "Use Cases Package:"},
                  {"268", "Generate Requirements from Use Cases", "Use Cases Package:"},
                  {"269", "Import Internal Requirements", "Target Package:"}};
  const auto& d = kDialogs[static_cast<int>(kind)];
  setObjectName(QString::fromLatin1(d.id));
  setWindowTitle(QString::fromLatin1(d.title));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QString::fromLatin1(d.label), this), 0, 0);
  package_ = new QLabel(this);
  package_->setObjectName(QStringLiteral("1263"));
  grid->addWidget(package_, 0, 1);
  auto* browse = new QPushButton(QStringLiteral("Browse"), this);
  browse->setObjectName(QStringLiteral("1041"));
  grid->addWidget(browse, 0, 2);
  int row = 1;
  // Puts a check box on a grid row of its own and moves row on, so the order of the calls is the
  // order on screen.
  auto check = [&](const char* id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    box->setObjectName(QString::fromLatin1(id));
    grid->addWidget(box, row++, 0, 1, 3);
    return box;
  };
  // Only the controls of the chosen kind are created. The other pointers stay null, and that is
  // how Read and the code below tell the kinds apart.
  if (kind == UseCaseTool::Kind::ExportUsecase) {
    useType_ = check("1055", "Requirement type for generated Use Cases");
    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("1010"));
    for (const std::string& t : tool_.types) types_->addItem(Q(t));
    grid->addWidget(types_, row++, 0, 1, 3);
    noSync_ = check("1351", "Don't synchronize with generated Use Cases");
    connect(useType_, &QCheckBox::toggled, types_, &QWidget::setEnabled);
  } else if (kind == UseCaseTool::Kind::ImportInnerRequirement) {
    externize_ = check("1178", "Change Internal requirements to external");
    onlyUseCase_ = check("1302", "Requirements within Use Cases only");
  }
  // row is not advanced here because the status text shares this line; the next addWidget moves it
  // on.
  grid->addWidget(new QLabel(QStringLiteral("Status:"), this), row, 0);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("1067"));
  grid->addWidget(status_, row++, 1, 1, 2);
  auto* buttons = new QDialogButtonBox(this);
  // ActionRole emits neither accepted nor rejected, so the dialog stays open after a run and can
  // run again.
  run_ = buttons->addButton(QStringLiteral("&Run"), QDialogButtonBox::ActionRole);
  run_->setObjectName(QStringLiteral("IDOK"));
  run_->setDefault(true);
  QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("IDCANCEL"));
  grid->addWidget(buttons, row, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, [this] {
    Read();
    tool_.Browse();
    Show();
  });
  connect(run_, &QPushButton::clicked, this, [this] {
    Read();
    // Off for the length of the run; Show turns it on again only if the tool still allows it.
    run_->setEnabled(false);
    tool_.Run();
    Show();
  });
  if (useType_) {
    useType_->setChecked(tool_.useType);
    types_->setCurrentIndex(tool_.typeIndex);
    // Needed beside the toggled connection: setting an unchecked box to unchecked emits no signal,
    // and the list would stay enabled.
    types_->setEnabled(tool_.useType);
    noSync_->setChecked(tool_.noSynchronize);
  }
  if (externize_) {
    externize_->setChecked(tool_.externize);
    onlyUseCase_->setChecked(tool_.onlyUseCase);
  }
  Show();
  run_->setFocus();
}

// Must run before the tool acts, as the tool sees only its own fields and no control writes to
// them directly.
void CUseCaseToolDialog::Read() {
  if (useType_) {
    tool_.useType = useType_->isChecked();
    tool_.typeIndex = types_->currentIndex();
    tool_.noSynchronize = noSync_->isChecked();
  }
  if (externize_) {
    tool_.externize = externize_->isChecked();
    tool_.onlyUseCase = onlyUseCase_->isChecked();
  }
}

// Leaves the option controls alone, because Browse and Run do not change the fields behind them.
void CUseCaseToolDialog::Show() {
  package_->setText(Q(tool_.PackagePath()));
  status_->setText(Q(tool_.Status()));
  run_->setEnabled(tool_.RunEnabled());
}

// --- The services of the main window.

namespace {

// Holds only a reference, so the frame must outlive it. The data object is fetched from the frame
// on each call and not kept, so a reload leaves no old pointer here.
class FrameServices : public UseCaseServices {
 public:
  explicit FrameServices(CMainFrame& f) : f_(f) {}
  // Needs both a data object and a project path; the calls below that use Data() untested rely on
  // this check.
  bool ProjectOpen() override { return f_.Data() && !f_.CurrentProject().empty(); }
  std::optional<std::string> UseCasePackagePath() override {
    auto package = f_.Data()->GetUsecasePackage();
    return package ? std::optional<std::string>(package->GetTLNodePath()) : std::nullopt;
  }
  void SelectUseCasePackage() override { f_.Data()->SelectUsecasePackage(); }
  // Tests for the data object itself, because the UseCaseTool constructor asks for the types
  // before it checks for an open project.
  std::vector<std::string> TypeNames() override { return f_.Data() ? f_.Data()->m_aTypeNames : std::vector<std::string>{}; }
  std::string Option(const std::string& key) override { return f_.Session().Option(key); }
  void SetOption(const std::string& key, const std::string& value) override { f_.Session().OptionMap[key] = value; }
  bool SynchronizeUsecase(int direction, bool noSynchronize) override {
    CMainFrame* frame = &f_;
    // Generating use cases counts its elements on a window of its own and repaints between them;
    // the other direction ends in a reload of the project, which has its own.
    std::optional<CProgressWindow> progress;
    // The parent is the active modal widget, normally the tool's dialog, so the window appears
    // above it; without one the main window serves. The optional destroys the window on return.
    if (direction == 0) progress.emplace(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : frame,
                                         QStringLiteral("Generate Use Cases"), 0);
    return f_.Data()->SynchronizeUsecase(direction, noSynchronize, [frame] { frame->ReloadProject(false); });
  }
  std::string ResultText() override { return f_.Data()->m_strResultMessage; }
  int32_t ImportInnerRequirements() override { return f_.Data()->ImportInnerRequirements(); }
  std::string LastError() override { return f_.Data()->GetLastError(); }
  void Message(const std::string& text) override { ShowMessageBox(text); }
  void ReloadProject() override { f_.ReloadProject(false); }

 private:
  CMainFrame& f_;
};

}  // namespace

// The caller owns the result and must keep it alive as long as the dialog, whose tool holds a
// reference to it.
std::unique_ptr<UseCaseServices> FrameUseCaseServices(CMainFrame& frame) { return std::make_unique<FrameServices>(frame); }

}  // namespace dorvane

#include "moc_usecasetools.cpp"
