/*
 * Holds the handlers for project, print, sample and tab commands, and AttachProjectCommands, which
 * binds them to command ids. Most ways of opening a project meet in CloseAndOpen, after a dialog,
 * a stored path or the recent list has supplied the text to open. The handlers keep no state of
 * their own; they work on the frame they are given, and the library version read from it decides
 * which filters and base files are used.
 */
#include "shell/frame/projectcommands.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <cstdlib>
#include <filesystem>

#include "controls/xfiledialog.h"
#include "data/dorvanedata.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/commands/commandtable.h"
#include "shell/frame/dialogs.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/frame/recentfilelist.h"
#include "shell/messagebox.h"
#include "shell/project/projecttext.h"
#include "shell/toolinstallation.h"
#include "shell/tracelog.h"
#include "resources/qtext.h"

namespace dorvane {

namespace fs = std::filesystem;

namespace {


// Gives 0 both without a data object and when the query throws. NewProject and FileOpen then treat
// the library as older than 1600, whereas OpenSampleProject takes 0 as 1600.
int LibraryVersion(CMainFrame& f) {
  try {
    return f.Data() ? f.Data()->GetLibraryVersion() : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// The text is a file path or a connection string. It is held by reference across the close, so it
// must not refer to anything that closing the project may change.
void CloseAndOpen(CMainFrame& f, const std::string& text, bool newProject) {
  f.CloseProject(true);
  f.OpenProject(text, newProject);
}

void NewProject(CMainFrame& f) {
  int version = LibraryVersion(f);
  bool old = version < 1600;
  // A library before 1600 makes no SQLite project, so its filter is offered as it stands.
  const std::string filter = old ? ResourceString(729) : ProjectKindsMadeHere(ResourceString(730));
  CXFileDialog dialog(false, QString(), QString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, Q(filter), &f);
  dialog.SetTitle(686);
  if (dialog.DoModal() != valdo::win::IDOK) return;
  QString path = dialog.GetPathName();
  // The entry chosen, not its place: the filter offered holds fewer entries than the table's.
  const bool sysML = IsSysMLFilterEntry(filter, dialog.GetFilterIndex());
  // Added only when the name has no suffix: "Plan" becomes "Plan.dve" with an old library and
  // "Plan.qtlx" otherwise, while "Plan.v2" stays as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += old ? QStringLiteral(".dve") : QStringLiteral(".qtlx");
  std::string newPath = path.toStdString();
  if (!old && RefuseKindNotMadeHere(newPath)) return;
  std::string base = f.ProgramFolder() + NewProjectBaseFile(version, newPath, sysML);
  // The open project is closed only once the new file exists, so a refusal or a failed creation
  // leaves it open.
  if (CreateNewProject(newPath, base)) CloseAndOpen(f, newPath, true);
}

void CopyBaseProject(CMainFrame& f) {
  CNewProjectDialog dialog(f.ProgramFolder(), LibraryVersion(f), &f);
  if (dialog.exec() != QDialog::Accepted) return;
  if (CreateNewProject(dialog.NewFilePath(), dialog.BaseFilePath())) CloseAndOpen(f, dialog.NewFilePath(), true);
}

// A pending path is opened without asking; otherwise the user chooses a file.
void FileOpen(CMainFrame& f) {
  if (!f.m_strPendingOpenPath.empty()) {
    std::string path = f.m_strPendingOpenPath;
    // Copied and cleared before opening, so the path is used once and the next call shows the
    // dialog.
    f.m_strPendingOpenPath.clear();
    CloseAndOpen(f, path, false);
    return;
  }
  bool old = LibraryVersion(f) < 1600;
  CXFileDialog dialog(true, QString(), QString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                      Q(ResourceString(old ? 622 : 727)), &f);
  const bool chosen = dialog.DoModal() == valdo::win::IDOK;
  // A path stored while the dialog was running is dropped, whether or not a file was chosen.
  f.m_strPendingOpenPath.clear();
  if (chosen) CloseAndOpen(f, dialog.GetPathName().toStdString(), false);
}

void Connect(CMainFrame& f) {
  CConnectRepository dialog(ToolRecentConnections(), &f);
  if (dialog.exec() != QDialog::Accepted) return;
  CloseAndOpen(f, dialog.ConnectionString(), false);
}

void Print(CMainFrame& f) {
  // Tested before the dialog appears, so the user is not asked for a printer when there is no list
  // to print.
  if (!f.GetMainView()->CanPrint()) return;
  QPrinter printer;
  QPrintDialog dialog(&printer, &f);
  if (dialog.exec() == QDialog::Accepted) f.GetMainView()->PrintCurrentList(printer);
}

void PrintSetup(CMainFrame& f) {
  QPrinter printer;
  QPageSetupDialog dialog(&printer, &f);
  dialog.exec();
}

void About(CMainFrame& f) {
  bool is64 = ToolInstallation::Instance().Is64BitTL();
  CAboutDlg dialog(LibraryVersion(f), is64, &f);
  dialog.exec();
}

// Null when neither pane is active; the tab commands then do nothing.
TabPane* ActiveTabPane(CMainFrame& f) {
  switch (f.GetActivePaneKind()) {
    case kTreePane: return f.GetLeftView();
    case kMainViewPane: return f.GetMainView();
    default: return nullptr;
  }
}

}  // namespace

std::string SampleProjectFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME counts as unset. With HOME as "/home/u" the result is
  // "/home/u/.local/share/valdo-systems"; without HOME the path starts at the current folder.
  std::string base = data && *data ? data : std::string(std::getenv("HOME") ? std::getenv("HOME") : ".") + "/.local/share";
  return base + "/valdo-systems";
}

bool OpenSampleProject(CMainFrame& f) {
  // Closing comes before the folder and file checks, so a failure below is reported after the
  // close.
  f.CloseProject(true);
  std::string folder = SampleProjectFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The folder itself is tested, not the result of create_directories, which is false for a folder
  // that already exists.
  if (!fs::is_directory(folder)) {
    TraceLog("CMainFrame::OnOpenSampleProject Not Fount Directory [%s]", folder.c_str());
    ShowMessageBox(ResourceString(445));
    return false;
  }
  std::string name = SampleProjectFile(LibraryVersion(f) ? LibraryVersion(f) : 1600);
  std::string sample = folder + "/" + name;
  // An existing sample is opened as it is, so changes made to it earlier are kept.
  if (!fs::exists(sample)) {
    TraceLog("CMainFrame::OnOpenSampleProject Not Fount File [%s]", sample.c_str());
    std::string source = f.ProgramFolder() + name;
    bool copied = fs::copy_file(source, sample, fs::copy_options::skip_existing, ec) && !ec;
    // The copy can inherit read-only permissions from the installed file, so the owner's read and
    // write rights are added. A failure here does not stop the opening.
    if (copied) fs::permissions(sample, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (!copied) {
      TraceLog("CMainFrame::OnOpenSampleProject Copy NG [%s]", source.c_str());
      ShowMessageBox(FormatText(ResourceString(506).c_str(), ResourceString(640).c_str()));
      return false;
    }
  }
  return f.OpenProject(sample, false);
}

void OpenRecentFile(CMainFrame& f, int index) {
  CDorvaneRecentFileList* list = f.RecentFiles();
  if (!list || index < 0 || index >= list->Size() || (*list)[index].empty()) return;
  // Copied because CloseAndOpen keeps a reference while projects close and open, and the list
  // entry might change meanwhile.
  std::string text = (*list)[index];
  CloseAndOpen(f, text, false);
}

// Binds each command id to its handler. Where a third argument is given, it computes the command's
// state; for printing and preview this follows CanPrint.
void AttachProjectCommands(CommandTable& t) {
  t.SetHandler(32904, NewProject);
  t.SetHandler(32953, CopyBaseProject);
  t.SetHandler(57601, FileOpen);
  t.SetHandler(32825, Connect);
  t.SetHandler(32820, [](CMainFrame& f) { f.CloseProject(true); });
  t.SetHandler(32771, [](CMainFrame& f) { f.ReloadProject(false); });
  t.SetHandler(57607, Print, [](CMainFrame& f) { return CommandState{f.GetMainView()->CanPrint(), false}; });
  t.SetHandler(57609, [](CMainFrame& f) { f.GetMainView()->PreviewCurrentList(); },
               [](CMainFrame& f) { return CommandState{f.GetMainView()->CanPrint(), false}; });
  t.SetHandler(57606, PrintSetup);
  t.SetHandler(57665, [](CMainFrame& f) {
    TraceLog("CMainFrame::OnAppExit");
    // Queued, so the window closes from the event loop after this handler has returned, not in the
    // middle of the command. With the frame as context, Qt drops the call if the frame is
    // destroyed first.
    QMetaObject::invokeMethod(&f, [&f] { f.close(); }, Qt::QueuedConnection);
  });
  t.SetHandler(57664, About);
  t.SetHandler(32967, [](CMainFrame& f) { OpenSampleProject(f); });
  // Four consecutive ids map to list entries 0 to 3. The index is captured by value, since the
  // loop variable is gone when a handler runs; OpenRecentFile ignores entries that do not exist.
  for (int i = 0; i < 4; ++i)
    t.SetHandler(kFirstRecentFileCommand + static_cast<uint32_t>(i), [i](CMainFrame& f) { OpenRecentFile(f, i); });
  t.SetHandler(32936, [](CMainFrame& f) {
    if (TabPane* pane = ActiveTabPane(f)) pane->NextTab(false);
  });
  t.SetHandler(32937, [](CMainFrame& f) {
    if (TabPane* pane = ActiveTabPane(f)) pane->NextTab(true);
  });
  t.SetHandler(32845, [](CMainFrame& f) {
    // The current sheet is read when the command runs, so it is the active pane's tab at that
    // moment that closes.
    if (TabPane* pane = ActiveTabPane(f)) pane->CloseSheet(pane->Sheets().Current());
  });
  t.SetHandler(32853, [](CMainFrame& f) {
    if (TabPane* pane = ActiveTabPane(f)) pane->CloseAllSheets();
  });
}

}  // namespace dorvane
