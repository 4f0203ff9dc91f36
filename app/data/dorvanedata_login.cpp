// CDorvaneData: the data layer's open with the login watcher and the password retry.
#include <chrono>

#include "data/dorvanedata.h"
#include "data/managercall.h"
#include "data/projectstring.h"
#include "platform/win/window_messages.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace win = valdo::win;
using tessaly::_TLManager;

namespace {

// The tool's login dialog: the standard dialog class and its titles in the tool's two
// user-interface languages, the first preferred.
constexpr const char* kDialogClass = "#32770";
constexpr const char* kLoginTitles[] = {"ログイン", "Login to TL Repository"};
constexpr auto kWatchPause = std::chrono::milliseconds(500);
// The pause is slept in slices, so that a cleared flag ends the watcher soon.
constexpr auto kWatchSlice = std::chrono::milliseconds(25);

// How a refused database password comes back from the tool (compared with case).
constexpr const char* kWrongPassword = "WrongPassword";
constexpr int kMaxPasswordRetries = 3;

constexpr uint32_t kMsgUnableToOpen = 261;
constexpr uint32_t kMsgUserCanceled = 488;
constexpr uint32_t kMsgThirdWrongPassword = 489;

// The platform's restore-and-activate, as messages to the window.
constexpr win::UINT WM_ACTIVATE = 0x0006;
constexpr win::UINT WM_SYSCOMMAND = 0x0112;
constexpr win::WPARAM SC_RESTORE = 0xF120;
constexpr win::WPARAM WA_ACTIVE = 1;

void RestoreAndActivate(win::HWND window) {
  win::PostMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  win::PostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
}

win::HWND FindLoginDialog() {
  for (const char* title : kLoginTitles)
    if (win::HWND w = win::FindWindow(kDialogClass, title)) return w;
  return 0;
}

// The message of a failed open: a message key's text, else string 261 with the reason below
// it. A key without a known number is shown like any other reason.
std::string OpenFailureMessage(const std::string& error) {
  if (error.rfind("MSG:", 0) == 0) {
    std::string text = ResolveMessageKey(error);
    if (!text.empty()) return text;
  }
  std::string message = ResourceString(kMsgUnableToOpen);
  if (!error.empty()) message = FormatText("%s\n(%s)", message.c_str(), error.c_str());
  return message;
}

}  // namespace

uint32_t CDorvaneData::ThreadFunc(CDorvaneData* data) {
  TraceLog("CDorvaneData::ThreadFunc START");
  while (data->m_bWatchLogin.load() != 0) {
    if (win::HWND dialog = FindLoginDialog()) {
      TraceLog("CDorvaneData::ThreadFunc Found");
      RestoreAndActivate(dialog);
      break;
    }
    for (auto slept = std::chrono::milliseconds(0); slept < kWatchPause && data->m_bWatchLogin.load() != 0;
         slept += kWatchSlice)
      std::this_thread::sleep_for(kWatchSlice);
  }
  TraceLog("CDorvaneData::ThreadFunc END");
  return 0;
}

void CDorvaneData::StartLoginWatcher() {
  // A former watcher has seen the flag clear and ends within one slice of its pause.
  StopLoginWatcher();
  m_bWatchLogin = 1;
  m_loginWatcher = std::thread([this] { ThreadFunc(this); });
}

void CDorvaneData::StopLoginWatcher() {
  m_bWatchLogin = 0;
  if (m_loginWatcher.joinable()) m_loginWatcher.join();
}

bool CDorvaneData::OpenProjectWithLoginWatch(std::string& effective, int64_t mainWindowHandle) {
  StartLoginWatcher();
  struct ClearWatchFlag {
    std::atomic<int32_t>& flag;
    ~ClearWatchFlag() { flag = 0; }
  } clearOnEveryPath{m_bWatchLogin};

  TraceLog("OpenProjectWithDialog Start\n");
  Call([&](_TLManager& m) { m.SetMainHWND(mainWindowHandle); });
  std::string error;
  // The password field the last answer went into. Emptied fields (a project from the
  // recent-file list keeps none of its passwords) are asked for in turn.
  size_t field = 0;
  for (int refused = 0;;) {
    if (Call([&](_TLManager& m) { return m.OpenProjectWithDialog(effective); })) return true;
    error = GetLastError();
    if (error != kWrongPassword) break;
    if (++refused > kMaxPasswordRetries) {
      error = ResourceString(kMsgThirdWrongPassword);
      break;
    }
    std::optional<std::string> password = m_dialogs.askPassword ? m_dialogs.askPassword() : std::nullopt;
    if (!password) {
      error = ResourceString(kMsgUserCanceled);
      break;
    }
    if (std::optional<size_t> empty = FirstEmptyPasswordField(effective)) field = *empty;
    effective = SubstitutePassword(effective, *password, field);
  }
  m_bWatchLogin = 0;
  std::string message = OpenFailureMessage(error);
  TraceLog("CDorvaneData::Open ERROR END [%s]", message.c_str());
  ShowMessageBox(message);
  return false;
}

}  // namespace dorvane
