// CMainFrame's project life cycle: open, close, reload and a new requirement.
#include <QApplication>
#include <QCursor>
#include <filesystem>

#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "platform/text/connectionstring.h"
#include "platform/text/utf.h"
#include "platform/win/process.h"
#include "platform/win/window_state.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/messagebox.h"
#include "shell/pages/sheetproperty.h"
#include "shell/project/projecttext.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace {

constexpr uint32_t kCmdProjectTree = 32898;
constexpr uint32_t kCmdMemberTree = 32899;
constexpr uint32_t kMsgErrorOccurred = 287;  // "Error occurred.(%s)"

// The busy flag and the wait cursor for one open or close.
class BusyScope {
 public:
  // A count rather than a flag, so overlapping scopes keep the frame busy until the last one ends.
  // Qt stacks override cursors in the same way, which is why each scope restores exactly the one
  // it set.
  explicit BusyScope(int& busy) : busy_(busy) {
    ++busy_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyScope() {
    QApplication::restoreOverrideCursor();
    --busy_;
  }

 private:
  int& busy_;
};

// The dialog watcher while a project opens: started hidden when present in the program
// folder, ended when the open returns.
class DialogWatcher {
 public:
  // The folder and the name are joined without a separator, so programFolder must already end in
  // one.
  explicit DialogWatcher(const std::string& programFolder) {
    std::string path = programFolder + "Tidewatch";
    if (!std::filesystem::exists(path)) return;
    try {
      process_ = valdo::win::Process::Start({path});
    } catch (const std::exception&) {
      // A watcher that cannot start is simply not used.
    }
  }
  ~DialogWatcher() {
    // process_ stays null when the program is absent or failed to start. The wait after Terminate
    // is bounded, so a process that does not end holds up the open for five seconds at most.
    if (process_) {
      process_->Terminate();
      process_->Wait(std::chrono::seconds(5));
    }
  }

 private:
  std::unique_ptr<valdo::win::Process> process_;
};

}  // namespace

// The trace gets what(), while the user sees Text() put into the %s of string 287.
void CMainFrame::ReportDataCallError(const char* where, const DataCallError& error) {
  TraceLog("%s catch [%s]", where, error.what());
  ShowMessageBox(FormatText(ResourceString(kMsgErrorOccurred).c_str(), error.Text().c_str()));
}

// Keeps a DataCallError from getting out, so it can be called from a catch block. It stops at the
// first close that succeeds and gives up after the second failure, leaving only the trace.
void CMainFrame::CloseInLibraryAfterError() {
  // A close that fails half-way has given up the data object's project: the second attempt
  // is the library's close alone.
  for (int attempt = 0; attempt < 2 && close_; ++attempt) {
    try {
      close_();
      return;
    } catch (const DataCallError& e) {
      TraceLog("CMainFrame::CloseProject catch [%s]", e.what());
    }
  }
}

// Turns a DataCallError from OpenProjectSteps into a message and false. By the time the catch
// runs, unwinding has ended the steps' BusyScope, so the message box appears under the normal
// cursor.
bool CMainFrame::OpenProject(const std::string& requested, bool newProject) {
  try {
    return OpenProjectSteps(requested, newProject);
  } catch (const DataCallError& e) {
    ReportDataCallError("CMainFrame::OpenProject", e);
    // The stored path tells how far things got: with one, views may already show the project and
    // need CloseProject's broadcast; without one, only the library has something to undo.
    if (!m_strCurrentFilePath.empty())
      CloseProject(true);
    else
      CloseInLibraryAfterError();
    // The steps may have thrown with the setting still on. A second error here is only traced,
    // since the user has already been told of the first.
    try {
      if (data_) data_->SetNoReduce(false);
    } catch (const DataCallError& again) {
      TraceLog("CMainFrame::OpenProject catch [%s]", again.what());
    }
    UpdateCommandStates();
    return false;
  }
}

bool CMainFrame::OpenProjectSteps(const std::string& requested, bool newProject) {
  TraceLog("CMainFrame::OpenProject start (newFlag = %d)", newProject ? 1 : 0);
  if (!data_ || !open_) return false;
  // Held in an optional so that it can be ended by hand before the function does; early returns
  // and exceptions end it as well.
  std::optional<BusyScope> busy(std::in_place, busy_);
  std::string text = CleanProjectText(requested, programFolder_);
  // Must be switched off again on each way out: the returns below do it themselves, and
  // OpenProject's catch does it after an exception.
  data_->SetNoReduce(true);
  bool opened;
  {
    // The block limits the watcher to the open_ call, so it has ended before the message boxes
    // further down can appear.
    DialogWatcher watcher(programFolder_);
    opened = open_(text, newProject);
  }
  if (!opened) {
    if (close_) close_();
    data_->SetNoReduce(false);
    return false;
  }
  StatusOptions status{session_->Option("InitialStatus"), session_->Option("FinishStatus"),
                       session_->Option("ApproveStatus"), session_->Option("InitialType")};
  StatusCheck check = CheckStatusOptions(status, data_->m_aStatusNames, data_->m_aTypeNames);
  // The permission is asked for only when the check is not Consistent; a consistent project passes
  // as if it were granted.
  StatusOutcome outcome = StatusOutcomeFor(check, check == StatusCheck::Consistent || data_->HasOptionPermission());
  // The library has the project open by now, but its path is not stored yet, so CloseProject would
  // return at once; close_ is called directly instead.
  if (outcome == StatusOutcome::Refuse) {
    TraceLog("CMainFrame::OpenProject ERROR Can't open project which user does not have permission to edit options.");
    ShowMessageBox(ResourceString(228));
    if (close_) close_();
    data_->SetNoReduce(false);
    return false;
  }
  // From here on the project counts as open, and an exception in the steps below leads to a full
  // CloseProject.
  m_strCurrentFilePath = text;
  TraceLog("Store file path\n");
  m_bReloadRequired = false;

  TraceLog("View Project Tree\n");
  registry_->commands.Run(kCmdProjectTree, *this);
  TraceLog("View Member Tree\n");
  registry_->commands.Run(kCmdMemberTree, *this);
  leftView_->SelectTab(0);
  // Only the text "false", in any letter case, keeps the list closed; any other value, the empty
  // one included, opens it.
  if (!valdo::text::EqualsNoCase(session_->Option("ListOpenAtProjectOpen"), "false") &&
      registry_->pages.requirementList) {
    if (std::unique_ptr<SheetProperty> page = registry_->pages.requirementList(*this)) {
      ShowListPage(std::move(page));
      TraceLog("View Requirement List\n");
    }
  }
  {
    CDorvaneHint hint;
    hint.SetValue(hint::kProjectOpened);
    UpdateAllViews(hint::kFrameCommand, &hint);
  }
  TraceLog("Do UpdateAllViews ID_FILE_OPEN\n");
  data_->SetNoReduce(false);
  if (m_pBaselineWindow) QMetaObject::invokeMethod(m_pBaselineWindow, "RefreshList", Qt::DirectConnection);
  // Ended here so that the command states, the projectOpened receivers and the message box below
  // run without this scope's busy count and wait cursor.
  busy.reset();
  UpdateCommandStates();
  emit projectOpened();
  // The project stays open and the result is still true; the user is only led to the project
  // options.
  if (outcome == StatusOutcome::AskToConfigure) {
    ShowMessageBox(ResourceString(271));
    if (registry_->pages.projectOptions) registry_->pages.projectOptions(*this, 2);
  }
  TraceLog("Setting Check\n");
  return true;
}

// An empty path is the mark of no open project, which makes a repeated close do nothing.
void CMainFrame::CloseProject(bool closeBaselineWindow) {
  if (m_strCurrentFilePath.empty()) {
    TraceLog("CMainFrame::CloseProject m_strCurrentFilePath is empty");
    return;
  }
  {
    BusyScope busy(busy_);
    RecordEnabled(false);
    TraceLog("CMainFrame::CloseProject start = %s", valdo::text::MaskPassword(m_strCurrentFilePath).c_str());
    try {
      {
        CDorvaneHint hint;
        hint.SetValue(hint::kProjectClosed);
        // Sent before close_, while the library still has the project, so that views can let go of
        // its data first.
        UpdateAllViews(hint::kFrameCommand, &hint);
      }
      // When false, the window outlives the close and is told to RefreshList at the end of the
      // next successful open.
      if (closeBaselineWindow && m_pBaselineWindow) {
        delete m_pBaselineWindow.data();
        m_pBaselineWindow = nullptr;
      }
      emit projectClosing();
      // The glossary window and the item caches belong to their parts; they listen to the
      // close broadcast above.
      if (close_) close_();
    } catch (const DataCallError& e) {
      ReportDataCallError("CMainFrame::CloseProject", e);
      CloseInLibraryAfterError();
    }
    m_strCurrentFilePath.clear();
    m_strDragMemberName.clear();
    m_nClipboardElement = 0;
    m_nClipboardMode = 0;
    factsValid_ = false;
    setWindowTitle(QString::fromStdString(ResourceString(131)));
    SetBaselinePaneText("");
    SetStatusText("");
    RecordEnabled(true);
  }
  // Called after the block so that this close no longer counts as busy when the states are worked
  // out.
  UpdateCommandStates();
  emit projectClosed();
}

void CMainFrame::ReloadProject(bool closeBaselineWindow) {
  if (m_strCurrentFilePath.empty()) return;
  // Copied because CloseProject clears the member. If the open then fails, no project is left
  // open.
  std::string text = m_strCurrentFilePath;
  CloseProject(closeBaselineWindow);
  OpenProject(text, false);
}

void CMainFrame::ShowListPage(std::unique_ptr<SheetProperty> page) { mainView_->OpenSheet(std::move(page), true); }

void CMainFrame::NewRequirement(int32_t parent, int category) {
  // A negative category means that the left view derives one from the parent; if that is negative
  // too, 0 is used.
  if (category < 0) {
    category = leftView_->GetNewRequirementCategory(parent);
    if (category < 0) category = 0;
  }
  // In this mode the hint carries the category alone and the parent is not passed on; the separate
  // window below gets both.
  if (threePane_) {
    CDorvaneHint hint;
    hint.SetValue(hint::kNewRequirement);
    hint.SetParam(category);
    UpdateAllViews(hint::kFrameCommand, &hint);
    return;
  }
  if (registry_->pages.newRequirementWindow) registry_->pages.newRequirementWindow(*this, parent, category);
}

}  // namespace dorvane
