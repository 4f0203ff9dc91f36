/*
 * Keeps the foreground window, the stacking order and the hidden, disabled and minimized windows
 * in one state file that the session's programs share. Setters go through Edit, which rewrites the
 * file, and then Tell posts the matching message to the owner when that is another process;
 * ReadWindowNotice turns such a message into a notice on the receiving side. Queries read the file
 * anew on each call, with no copy kept in the process. A live window found in no list counts as
 * visible, enabled and not minimized.
 */
#include "platform/win/window_state.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/win/window_endpoint.h"
#include "platform/win/window_messages.h"
#include "state_file.h"
#include "window_directory.h"

namespace valdo::win {

namespace {

// File format of the session's window state, read and written by every program of the
// session; do not change. A header line, then one line per field, handles as decimals:
//   foreground <handle>
//   order <handle>...        brought to the top, most recent first
//   hidden <handle>...
//   disabled <handle>...
//   minimized <handle>...
constexpr std::string_view kStateHeader = "valdo-window-state 1\n";
constexpr const char* kStateFileName = "window-state";

struct State {
  HWND foreground = 0;
  std::vector<HWND> order, hidden, disabled, minimized;
};

bool Has(const std::vector<HWND>& list, HWND w) { return std::find(list.begin(), list.end(), w) != list.end(); }
void Drop(std::vector<HWND>& list, HWND w) { list.erase(std::remove(list.begin(), list.end(), w), list.end()); }
void Add(std::vector<HWND>& list, HWND w) {
  if (!Has(list, w)) list.push_back(w);
}

State Decode(const std::string& text) {
  State s;
  // Any other header, or an empty file, gives the empty state, and the next Edit then writes a
  // fresh file over it.
  if (text.compare(0, kStateHeader.size(), kStateHeader) != 0) return s;
  std::istringstream in(text.substr(kStateHeader.size()));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    std::vector<HWND> handles;
    // Stops at the first field that is no number: "order 12 x 7" yields only 12.
    for (HWND h; fields >> h;) handles.push_back(h);
    if (key == "foreground" && handles.size() == 1) s.foreground = handles[0];
    else if (key == "order") s.order = std::move(handles);
    else if (key == "hidden") s.hidden = std::move(handles);
    else if (key == "disabled") s.disabled = std::move(handles);
    else if (key == "minimized") s.minimized = std::move(handles);
  }
  return s;
}

std::string Encode(const State& s) {
  std::string text(kStateHeader);
  text += "foreground " + std::to_string(s.foreground) + "\n";
  for (auto [key, list] : {std::pair{"order", &s.order}, {"hidden", &s.hidden}, {"disabled", &s.disabled},
                           {"minimized", &s.minimized}}) {
    text += key;
    for (HWND h : *list) text += " " + std::to_string(h);
    text += "\n";
  }
  return text;
}

State Read() {
  try {
    return Decode(runtime::ReadStateFile(kStateFileName));
  } catch (const std::system_error&) {
    return {};  // an unreadable state reads as nobody recorded
  }
}

// Changes the state of a live window under the lock, dropping windows that have gone.
template <typename Change>
bool Edit(HWND window, Change change) {
  if (!IsWindow(window)) return false;
  runtime::EditStateFile(kStateFileName, "window state", [&](const std::string& old) {
    State s = Decode(old);
    // Applied before the clean-up, so the window itself is dropped again if it closed after the
    // check above. With 7 in front, order 7 3 9 and only 3 and 9 alive, the result is foreground 0
    // and order 3 9; no successor is picked.
    change(s);
    std::vector<HWND> live;
    for (const windows::Listed& l : windows::List()) live.push_back(l.window);
    const auto gone = [&](HWND h) { return !Has(live, h); };
    if (gone(s.foreground)) s.foreground = 0;
    for (std::vector<HWND>* list : {&s.order, &s.hidden, &s.disabled, &s.minimized})
      list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    return Encode(s);
  });
  return true;
}

void ToTop(State& s, HWND window) {
  // Removing first keeps one entry per window: raising 7 in 3 7 9 gives 7 3 9.
  Drop(s.order, window);
  s.order.insert(s.order.begin(), window);
}

// The owner of another process's window does to its real window what the call did.
void Tell(HWND window, UINT message, WPARAM wParam) {
  // A window of this process gets no message; its real window is left to the caller. The post's
  // result is ignored, so the recorded state stands even if the owner was not reached.
  if (windows::PidOf(window) != ::getpid()) PostMessage(window, message, wParam, 0);
}

}  // namespace

bool SetForegroundWindow(HWND window) {
  if (!Edit(window, [&](State& s) {
        s.foreground = window;
        ToTop(s, window);
      }))
    return false;
  Tell(window, WM_ACTIVATE, WA_ACTIVE);
  return true;
}

HWND GetForegroundWindow() {
  HWND w = Read().foreground;
  // Only Edit drops closed windows from the file, so the recorded one may have gone since.
  return w && IsWindow(w) ? w : 0;
}

bool BringWindowToTop(HWND window) {
  // The recorded foreground stays as it was, though the owner gets the same message as from
  // SetForegroundWindow.
  if (!Edit(window, [&](State& s) { ToTop(s, window); })) return false;
  Tell(window, WM_ACTIVATE, WA_ACTIVE);
  return true;
}

bool ShowWindow(HWND window, int command) {
  // Read before the edit, since the result is the earlier visibility, not success.
  bool wasVisible = IsWindowVisible(window);
  UINT message = 0;
  WPARAM wParam = 0;
  bool changed = Edit(window, [&](State& s) {
    switch (command) {
      case SW_HIDE:
        // The minimized entry stays, so a minimized window that is hidden and shown again is still
        // minimized.
        Add(s.hidden, window);
        message = WM_SHOWWINDOW, wParam = 0;
        break;
      case SW_SHOW:
        Drop(s.hidden, window);
        message = WM_SHOWWINDOW, wParam = 1;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        Drop(s.hidden, window);
        Drop(s.minimized, window);
        message = WM_SYSCOMMAND, wParam = SC_RESTORE;
        break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
        // A minimized window counts as visible, so minimizing a hidden one also unhides it.
        Drop(s.hidden, window);
        Add(s.minimized, window);
        message = WM_SYSCOMMAND, wParam = SC_MINIMIZE;
        break;
    }
  });
  // A command without a case above leaves message at 0, and nothing is posted.
  if (changed && message) Tell(window, message, wParam);
  return wasVisible;
}

bool EnableWindow(HWND window, bool enable) {
  // IsWindowEnabled is false for a closed window too, so without the IsWindow test such a window
  // would be reported as having been disabled.
  bool wasDisabled = IsWindow(window) && !IsWindowEnabled(window);
  if (Edit(window, [&](State& s) { enable ? Drop(s.disabled, window) : Add(s.disabled, window); }))
    Tell(window, WM_ENABLE, enable ? 1 : 0);
  return wasDisabled;
}

bool IsWindowVisible(HWND window) { return IsWindow(window) && !Has(Read().hidden, window); }
bool IsWindowEnabled(HWND window) { return IsWindow(window) && !Has(Read().disabled, window); }
bool IsIconic(HWND window) { return IsWindow(window) && Has(Read().minimized, window); }

std::vector<WindowInfo> EnumWindows() {
  std::vector<windows::Listed> listed = windows::List();
  State s = Read();
  const auto rank = [&](HWND h) {
    auto it = std::find(s.order.begin(), s.order.end(), h);
    // Windows never raised share the rank past the end and follow the raised ones; the stable sort
    // keeps them in directory order. With order 7 3, the listing 3 5 7 9 becomes 7 3 5 9.
    return it == s.order.end() ? s.order.size() : static_cast<size_t>(it - s.order.begin());
  };
  std::stable_sort(listed.begin(), listed.end(),
                   [&](const windows::Listed& a, const windows::Listed& b) { return rank(a.window) < rank(b.window); });
  std::vector<WindowInfo> out;
  for (windows::Listed& l : listed) out.push_back({l.window, std::move(l.className), std::move(l.title), l.pid});
  return out;
}

std::vector<WindowInfo> ProcessWindows(int processId) {
  std::vector<WindowInfo> all = EnumWindows();
  std::erase_if(all, [&](const WindowInfo& w) { return w.processId != processId; });
  return all;
}

int GetWindowProcessId(HWND window) { return IsWindow(window) ? windows::PidOf(window) : 0; }

WindowNotice ReadWindowNotice(const WindowMessage& m) {
  switch (m.message) {
    // Any other wParam, deactivation included, gives no notice.
    case WM_ACTIVATE: return m.wParam == WA_ACTIVE ? WindowNotice::Activate : WindowNotice::None;
    case WM_SHOWWINDOW: return m.wParam ? WindowNotice::Show : WindowNotice::Hide;
    case WM_ENABLE: return m.wParam ? WindowNotice::Enable : WindowNotice::Disable;
    case WM_SYSCOMMAND:
      if (m.wParam == SC_RESTORE) return WindowNotice::Restore;
      if (m.wParam == SC_MINIMIZE) return WindowNotice::Minimize;
      return WindowNotice::None;
  }
  return WindowNotice::None;
}

}  // namespace valdo::win
