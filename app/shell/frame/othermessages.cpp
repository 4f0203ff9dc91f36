// CMainFrame's answers to other programs: the window messages they send and the pipe that
// the receiver serves.
#include "shell/frame/othermessages.h"

#include <QCoreApplication>
#include <QEvent>

#include <unistd.h>

#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/com/error.h"
#include "platform/text/utf.h"
#include "platform/win/window_state.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/executecommand.h"
#include "shell/frame/panes.h"
#include "shell/messagebox.h"
#include "shell/pages/requirementwindows.h"
#include "shell/tracelog.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

namespace win = valdo::win;
namespace com = valdo::com;

namespace {

// The update kinds another process may broadcast: they select or refresh one element, or
// reload the browser items. The others carry data or close pages and are the program's own.
bool IsOutsideUpdateKind(int kind) {
  // Decides for OnUpdateViewsMessage, which asks only when the sender is another process; a kind
  // added here becomes open to other programs.
  return kind == hint::kRefreshElement || kind == hint::kSelectFromOutside || kind == hint::kBrowserItemsReloaded;
}

// The record's bytes up to its first terminator: the length is cbData, the terminator
// optional.
std::string CopyDataBytes(const win::COPYDATASTRUCT& record, size_t unit) {
  // The terminator is looked for in whole units: in UTF-16 the bytes 41 00 42 00 00 00 end at
  // offset 4, not at the zero byte inside the first character. Without a terminator, an incomplete
  // last unit is dropped, so 5 bytes with unit 2 give 4.
  std::string bytes(static_cast<const char*>(record.lpData), record.cbData);
  for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
    bool zero = true;
    for (size_t k = 0; k < unit; ++k) zero = zero && bytes[i + k] == '\0';
    if (zero) return bytes.substr(0, i);
  }
  return bytes.substr(0, bytes.size() - bytes.size() % unit);
}

// Word's text for a new requirement: the name before the first CR, the rest as the detail
// without table-cell marks (code 7) and with CR LF line ends.
void SplitWordText(const std::string& text, std::string& name, std::optional<std::string>& detail) {
  // "Title\rOne\rTwo\a" gives the name "Title" and the detail "One\r\nTwo". Text without a CR
  // leaves the detail unset, which the caller tells apart from an empty detail.
  size_t cr = text.find('\r');
  if (cr == std::string::npos) {
    name = text;
    detail.reset();
    return;
  }
  name = text.substr(0, cr);
  std::string rest;
  for (char c : text.substr(cr + 1)) {
    if (c == '\a') continue;
    if (c == '\r')
      rest += "\r\n";
    else
      rest += c;
  }
  detail = std::move(rest);
}

}  // namespace

// --- The window messages.

void CMainFrame::AttachOtherProgramHandlers() {
  // Each handler unpacks its message and passes it to a member function, whose result is the
  // answer the sender gets.
  SetWindowMessageHandler(win::WM_COPYDATA, [this](const win::WindowMessage& m) { return OnCopyData(m); });
  SetWindowMessageHandler(UM_IS_PROJECT_OPEN, [this](const win::WindowMessage&) { return OnIsProjectOpen(); });
  SetWindowMessageHandler(UM_REGIST_FROM_WORD_ADDIN, [this](const win::WindowMessage&) {
    return OnUserRegistFromWordAddin();
  });
  SetWindowMessageHandler(UM_UPDATE_ALL_VIEWS, [this](const win::WindowMessage& m) {
    return OnUpdateViewsMessage(static_cast<int>(m.wParam), static_cast<int32_t>(m.lParam), m.senderProcessId != getpid());
  });
  SetWindowMessageHandler(UM_SELECT_REQUIREMENT, [this](const win::WindowMessage& m) {
    // A negative page stays negative through the casts; OnSelectRequirementMessage takes it as a
    // request to close the requirement windows and open none.
    return OnSelectRequirementMessage(static_cast<int>(static_cast<int64_t>(m.wParam)), static_cast<int32_t>(m.lParam));
  });
}

// Only stores the text; a later message or command uses it. Word's text comes as UTF-16, the path
// in the ANSI code page, and both are kept as UTF-8. Word's text is answered with 1, a path or an
// unknown dwData with 0.
win::LRESULT CMainFrame::OnCopyData(const win::WindowMessage& m) {
  if (!m.copyData) return 0;
  const win::COPYDATASTRUCT& record = *m.copyData;
  TraceLog("CMainFrame::OnCopyData %lx\n", static_cast<unsigned long>(record.dwData));
  if (record.dwData == kCopyDataWordText) {
    m_strPendingWordText = valdo::text::Utf16LeBytesToUtf8(CopyDataBytes(record, 2));
    TraceLog("CMainFrame::OnCopyData lpData %s\n", m_strPendingWordText.c_str());
    return 1;
  }
  if (record.dwData == kCopyDataOpenPath) {
    m_strPendingOpenPath = valdo::text::CodePageToUtf8(CopyDataBytes(record, 1), valdo::text::AnsiCodePage());
    TraceLog("CMainFrame::OnCopyData lpData %s\n", m_strPendingOpenPath.c_str());
  }
  return 0;
}

win::LRESULT CMainFrame::OnIsProjectOpen() { return m_strCurrentFilePath.empty() ? 0 : 1; }

// Turns the text stored by OnCopyData into a new requirement below the root package, so
// WM_COPYDATA has to come first. Without an open project, a stored text or a data object it
// answers 0 and shows no message.
win::LRESULT CMainFrame::OnUserRegistFromWordAddin() {
  TraceLog("CMainFrame::OnUserRegistFromWordAddin start");
  if (m_strCurrentFilePath.empty() || m_strPendingWordText.empty() || !data_) return 0;
  try {
    com::ComPtr<tessaly::_Package> root = data_->m_pRootPackage;
    com::ComPtr<tessaly::_Package> package;
    if (root) package = data_->GetElementByTLAID(root->get_TLAID()).As<tessaly::_Package>();
    if (!package) {
      TraceLog("CMainFrame::OnUserRegistFromWordAddin ERROR 1");
      ShowMessageBox(ResourceString(377));
      return 0;
    }
    com::ComPtr<tessaly::_ElementList> children = package->GetChildList();
    com::ComPtr<tessaly::_Requirement> requirement;
    if (children) requirement = children->AddNew(tessaly::TypeRequirement).As<tessaly::_Requirement>();
    if (!requirement) {
      TraceLog("CMainFrame::OnUserRegistFromWordAddin NG1");
      ShowMessageBox(ResourceString(453));
      return 0;
    }
    std::string name;
    std::optional<std::string> detail;
    SplitWordText(m_strPendingWordText, name, detail);
    requirement->put_Name(name);
    if (detail) requirement->put_DetailText(*detail);
    size_t pos = 0;
    // NextCodePoint moves pos forward, which is what ends this loop; it only traces the text, one
    // code point at a time.
    for (int index = 0; pos < m_strPendingWordText.size(); ++index)
      TraceLog("%d %x", index, static_cast<unsigned>(valdo::text::NextCodePoint(m_strPendingWordText, pos)));
    requirement->put_RequirementCategoryName("");
    requirement->put_RequirementID("");
    // The fields are set before this call, and the views and the command hear of the requirement
    // only after it has succeeded.
    if (!requirement->UpdateWithRelation(false)) {
      TraceLog("CMainFrame::OnUserRegistFromWordAddin NG3");
      ShowMessageBox(ResourceString(453));
      return 0;
    }
    int32_t handle = requirement->get_TLAID();
    UpdateAllViews(hint::kElementChanged, handle);
    CExecuteCommand command(*data_, *session_);
    // The command's outcome does not change the answer.
    if (command.Make(handle, CExecuteCommand::kAdd, CExecuteCommand::kRequirement)) command.Execute();
  } catch (const std::exception& e) {
    TraceLog("CMainFrame::OnUserRegistFromWordAddin ERROR [%s]", e.what());
    ShowMessageBox(ResourceString(453));
    return 0;
  }
  TraceLog("CMainFrame::OnUserRegistFromWordAddin end %d\n", 1);
  return 1;
}

// A refused kind is answered with 1 just like a broadcast one, so the sender learns of a refusal
// only from the trace log. The integer value selects the UpdateAllViews overload that takes a hint
// value, not a hint object.
win::LRESULT CMainFrame::OnUpdateViewsMessage(int kind, int32_t value, bool fromOtherProcess) {
  if (fromOtherProcess && !IsOutsideUpdateKind(kind)) {
    TraceLog("CMainFrame::OnUpdateViewsMessage refused kind %d from another process", kind);
    return 1;
  }
  UpdateAllViews(kind, value);
  return 1;
}

// The tree's selection decides what is opened; element only confirms it. With nothing selected,
// the open requirement windows stay as they are. Otherwise they are closed first, even when the
// page is negative or the selection differs and nothing opens afterwards.
win::LRESULT CMainFrame::OnSelectRequirementMessage(int page, int32_t element) {
  int32_t selected = GetCurrentTreeItem();
  if (selected == 0) return 1;
  CloseRequirementWindows();
  if (page < 0) return 1;
  // The selection meant for this request did not land (another tab, a filtered node): open
  // nothing rather than whatever the tree shows.
  if (element != 0 && element != selected) {
    TraceLog("CMainFrame::OnSelectRequirementMessage selection differs [%x][%x]", static_cast<unsigned>(element),
             static_cast<unsigned>(selected));
    return 1;
  }
  if (threePane_) {
    // The hint lives on this stack frame, so views must not keep a pointer to it after the
    // broadcast.
    CDorvaneHint hint;
    hint.SetValue(selected);
    hint.SetParam(page);
    UpdateAllViews(hint::kShowInEditorPane, &hint);
  } else if (registry_->factories.requirementDialog) {
    std::unique_ptr<RequirementDialog> window = registry_->factories.requirementDialog(*this, kRequirementDialogNormal);
    if (window && window->SetRequirement(selected)) {
      window->SetActivePage(page);
      // The sender's answer waits until Exec returns.
      window->Exec();
    }
  }
  return 1;
}

void CMainFrame::BringToForeground() {
  // A minimized window has to be restored first, because show() alone leaves it minimized.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  if (Handle()) win::SetForegroundWindow(Handle());
}

// --- The pipe.

void CMainFrame::StartPipeReceiver() {
  // Each object is built on the one before it: the window holds a reference to the calls and the
  // receiver one to the window. Without a data object there is no stream to hand over, and no pipe
  // is started.
  if (!data_) return;
  guiCalls_ = std::make_unique<GuiThreadCalls>(this);
  pipeWindow_ = std::make_unique<PipeWindow>(*this, *guiCalls_);
  pipeReceiver_ = std::make_unique<CPipeReceiver>(*pipeWindow_);
  pipeReceiver_->SetInterfaceStream(data_->GetNewStream());
}

void CMainFrame::StopAnsweringOtherPrograms() {
  // Makes a second call harmless, since both closing and destruction come through here.
  if (!pipeReceiver_) return;
  guiCalls_->Stop();
  // A pipe thread inside a call to the manager waits for this thread's event loop.
  pipeReceiver_->Stop([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); });
  // Released in the reverse order of creation, so nothing outlives what it refers to.
  pipeReceiver_.reset();
  pipeWindow_.reset();
  guiCalls_.reset();
}

// No value means that the call could not be delivered; an empty string means that it ran but the
// frame has no data object or the GUID is empty. The lambda writes to a local variable, so this
// relies on Send returning only when the call is over.
std::optional<std::string> CMainFrame::PipeWindow::ProjectGUID() {
  std::string guid;
  if (!calls_.Send([&] { guid = frame_.data_ ? frame_.data_->GetProjectGUID() : std::string(); })) return std::nullopt;
  return guid;
}

bool CMainFrame::PipeWindow::SendUpdateAllViews(int kind, int32_t value) {
  return calls_.Send([&] { frame_.OnUpdateViewsMessage(kind, value, false); });
}

void CMainFrame::PipeWindow::PostSelectRequirement(int page, int32_t element) {
  // The arguments are captured by value because the posted call may run after this function has
  // returned.
  calls_.Post([this, page, element] { frame_.OnSelectRequirementMessage(page, element); });
}

void CMainFrame::PipeWindow::SetForeground() {
  calls_.Send([this] { frame_.BringToForeground(); });
}

}  // namespace dorvane
