/*
 * Connects command numbers to handlers for the status reports, the duplicate-ID check, the file
 * collection, the login change and the use-case tools. RegisterReports fills the command table; a
 * handler then receives the main frame, returns silently when the frame has no data object, and
 * leaves the real work to a dialog or helper. Wait cursors are scoped to the slow part, so they
 * are gone before a message box or modal dialog waits for the user.
 */
#include "shell/reports/reportcommands.h"

#include <QApplication>
#include <QFileDialog>

#include "controls/statussummary.h"
#include "controls/xfiledialog.h"
#include "data/dorvanedata.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/dialogs/changelogin.h"
#include "shell/dialogs/usecasetools.h"
#include "shell/dorvanehint.h"
#include "shell/toolinstallation.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"
#include "shell/reports/collectfiles.h"
#include "shell/reports/duplicateids.h"
#include "shell/reports/statusreport.h"
#include "shell/waitcursor.h"
#include "tessaly/package.h"

namespace dorvane {

namespace {

constexpr uint32_t kSaveAsTitle = 685;
constexpr uint32_t kCsvUtf8Filter = 660;
constexpr uint32_t kCsvFilter = 194;

void DisplayStatusReport(CMainFrame& f) {
  if (!f.Data()) return;
  // Declared outside the block so that the dialog outlives the wait cursor, which covers only its
  // construction.
  std::unique_ptr<CShowProjectStatusCount> dialog;
  {
    WaitCursor wait;
    dialog = std::make_unique<CShowProjectStatusCount>(*f.Data(), &f);
  }
  dialog->DoModal();
}

void ExportStatusReportCommand(CMainFrame& f) {
  if (!f.Data()) return;
  // The UTF-8 filter stands first, so filter index 1 below means UTF-8 and the other choice the
  // ANSI code page; swapping the two strings would swap the encodings.
  const QString filter = QString::fromStdString(ResourceString(kCsvUtf8Filter) + ResourceString(kCsvFilter) + "|");
  CXFileDialog dialog(false, QStringLiteral("csv"), QString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, &f);
  dialog.SetTitle(kSaveAsTitle);
  if (dialog.DoModal() != valdo::win::IDOK) return;
  std::string message;
  {
    WaitCursor wait;
    CDorvaneData* data = f.Data();
    ExportStatusReport([data](bool first) { return data->GetState(first); }, dialog.GetPathName().toStdString(),
                       dialog.GetFilterIndex() == 1, message);
  }
  ShowMessageBox(message);
}

void DuplicateIdCheck(CMainFrame& f) {
  if (!f.Data()) return;
  RequirementIdCounts counts;
  {
    WaitCursor wait;
    // Held only inside this block, so the root is released before the message box opens; the
    // counts no longer need it.
    auto root = f.Data()->GetRootPackage();
    CountRequirementIDs(root.Get(), counts);
  }
  ShowMessageBox(DuplicateIdMessage(counts));
}

void CollectRelatedFiles(CMainFrame& f) {
  if (!f.Data()) return;
  CCollectFiles collect;
  // Stays empty until the callback has a folder, so the folder chooser runs under the normal
  // cursor and a cancelled choice never shows the wait cursor.
  std::unique_ptr<WaitCursor> wait;
  auto root = f.Data()->GetRootPackage();
  const uint32_t message = collect.Run(
      [&] {
        std::string folder = QFileDialog::getExistingDirectory(&f, QString()).toStdString();
        if (!folder.empty()) wait = std::make_unique<WaitCursor>();
        return folder;
      },
      root.Get());
  wait.reset();
  // Zero means there is nothing to tell the user.
  if (message) ShowMessageBox(ResourceString(message));
}

// Lets ChangeLoginUser work without knowing the frame. The methods use Data() unchecked, so the
// creator must have tested it, and the frame must outlive this object.
class FrameLogin : public LoginServices {
 public:
  explicit FrameLogin(CMainFrame& f) : f_(f) {}
  int32_t LibraryVersion() override { return f_.Data()->GetLibraryVersion(); }
  std::optional<Credentials> AskLogin() override {
    CLoginDialog dialog(ToolInstallation::Instance().ToolOptionsKey(), &f_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Credentials{dialog.UserName(), dialog.Password()};
  }
  bool ChangeLoginUserEx(const std::string& user, const std::string& password) override {
    return f_.Data()->ChangeLoginUserEx(user, password);
  }
  bool ChangeLoginUser() override { return f_.Data()->ChangeLoginUser(); }
  std::string LastError() override { return f_.Data()->GetLastError(); }
  void Message(const std::string& text) override { ShowMessageBox(text); }
  void AnnounceLoginChange() override {
    CDorvaneHint hint;
    // The same number under which ChangeLoginUserCommand is registered below.
    hint.SetValue(32788);
    f_.UpdateAllViews(256, &hint);
  }

 private:
  CMainFrame& f_;
};

void ChangeLoginUserCommand(CMainFrame& f) {
  if (!f.Data()) return;
  FrameLogin login(f);
  ChangeLoginUser(login);
}

template <typename Dialog>
void OpenUseCaseTool(CMainFrame& f) {
  if (!f.Data()) return;
  // Declared before the dialog and so destroyed after it, because the dialog is given a reference
  // to these services.
  std::unique_ptr<UseCaseServices> services = FrameUseCaseServices(f);
  Dialog dialog(*services, &f);
  dialog.exec();
}

}  // namespace

void RegisterReports(ProgramRegistry& registry) {
  CommandTable& t = registry.commands;
  t.SetHandler(32879, DisplayStatusReport);
  t.SetHandler(32880, ExportStatusReportCommand);
  t.SetHandler(32881, DuplicateIdCheck);
  t.SetHandler(32858, CollectRelatedFiles);
  t.SetHandler(32788, ChangeLoginUserCommand);
  t.SetHandler(32811, OpenUseCaseTool<CToolExportUsecase>);
  t.SetHandler(32812, OpenUseCaseTool<CToolImportUsecase>);
  t.SetHandler(32875, OpenUseCaseTool<CToolImportInnerRequirement>);
}

}  // namespace dorvane
