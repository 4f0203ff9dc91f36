// A child process for the tests of platform/win: each command plays one peer.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/clipboard.h"
#include "platform/win/debug_output.h"
#include "platform/win/named_pipe.h"
#include "platform/win/registry.h"
#include "platform/win/window_endpoint.h"
#include "platform/win/window_state.h"

using namespace valdo::win;

namespace {

// Values of one consistent state; a reader checks they all carry the same counter.
void WriteChurnState(uint32_t i) {
  // A single Edit carries all four values, so they are replaced together and a reader should never
  // meet two counters in one state.
  registry::Edit(Hive::CurrentUser, [i](registry::HiveEdit& e) {
    std::string n = std::to_string(i);
    e.Set("Software\\Churn", "Counter", RegistryValue::Dword(i));
    e.Set("Software\\Churn", "Text", RegistryValue::String(std::string(64 * 1024, 'x') + n));
    // The cast keeps the low byte of the counter, so a reader has to compare modulo 256: counter
    // 258 fills the blob with 2.
    e.Set("Software\\Churn", "Blob", RegistryValue::Binary(std::vector<uint8_t>(16 * 1024, static_cast<uint8_t>(i))));
    e.Set("Software\\Churn\\Last", "", RegistryValue::String(n));
  });
}

// Serves one window until WM_CLOSE arrives. What the handler returns is the result the sender
// gets, and that is how a test looks into this process.
int Endpoint(const std::string& cls, const std::string& title, const std::string& mode) {
  int postsInOrder = 0;
  bool ordered = true;
  // The handler captures this pointer by reference and calls Handle and Stop through it, so it is
  // declared first and is set before Run starts serving.
  std::unique_ptr<WindowEndpoint> window;
  window = std::make_unique<WindowEndpoint>(cls, title, [&](const WindowMessage& m) -> LRESULT {
    switch (m.message) {
      case WM_COPYDATA: {
        // Echo the block to the sender's window, whose handle came in wParam.
        std::string bytes(static_cast<const char*>(m.copyData->lpData), m.copyData->cbData);
        // The sender is still waiting for this handler's result when the echo goes out, so its
        // window must be served by another thread. With 0 in wParam there is no window to answer.
        if (m.wParam) SendCopyData(m.wParam, window->Handle(), m.copyData->dwData, bytes, std::chrono::seconds(5));
        return static_cast<LRESULT>(m.copyData->cbData);
      }
      case WM_USER + 1: return static_cast<LRESULT>(m.wParam) + m.lParam;
      case WM_USER + 2:
        // A post must not be marked as sent and must carry the next number, counting from 0. Once
        // ordered is false it stays false, and WM_USER + 3 then answers -1 in place of the count.
        ordered = ordered && !m.sent && m.wParam == static_cast<WPARAM>(postsInOrder);
        ++postsInOrder;
        return 0;
      case WM_USER + 3: return ordered ? postsInOrder : -1;
      case WM_CLOSE: window->Stop(); return 1;
    }
    return 0;
  });
  // The window exists and can be found, but nothing serves it. pause returns after a handled
  // signal, hence the loop.
  if (mode == "hung") {
    for (;;) ::pause();
  }
  window->Run();
  return 0;
}

// A window that writes each notice of the window state it receives as one line into a file.
int NoticeWindow(const std::string& cls, const std::string& title, const std::string& file) {
  // Indexed by the numeric value of WindowNotice, so the names must stay in the order of that
  // enum.
  static constexpr const char* kNames[] = {"None", "Activate", "Restore", "Minimize", "Show", "Hide", "Enable", "Disable"};
  WindowEndpoint window(cls, title, [&](const WindowMessage& m) -> LRESULT {
    WindowNotice n = ReadWindowNotice(m);
    if (n != WindowNotice::None) {
      // Opened anew for each notice, so the line has reached the file when the block ends and
      // another process can read it.
      std::ofstream out(file, std::ios::app);
      out << kNames[static_cast<int>(n)] << "\n";
    }
    return 0;
  });
  window.Run();
  return 0;
}

int PipeServer(const std::string& name) {
  PipeListener listener(name);
  std::vector<std::thread> clients;
  while (auto connection = listener.Accept()) {
    // The thread shares in the ownership of its connection but only borrows the listener, which is
    // why the threads are joined before this function returns.
    clients.emplace_back([c = std::shared_ptr<PipeConnection>(std::move(connection)), &listener] {
      std::string buffer;
      while (c->Read(buffer) == PipeStatus::Ok) {
        // One read may bring several lines or a part of one: from "a\rb\rc" this answers a and b
        // and leaves c in the buffer.
        for (size_t cr; (cr = buffer.find('\r')) != std::string::npos; buffer.erase(0, cr + 1)) {
          std::string line = buffer.substr(0, cr);
          c->Write("OK," + line + "\r");
          // Ends the wait in Accept, which then returns null; clients already connected are still
          // served until their reads fail.
          if (line == "quit") listener.Stop();
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  // A known command with a wrong number of arguments also ends in 100, so a mistake in a test does
  // not look like success.
  if (a.empty()) return 100;
  const std::string& cmd = a[0];
  if (cmd == "exit" && a.size() == 2) return std::atoi(a[1].c_str());
  if (cmd == "sleep" && a.size() == 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(a[1].c_str())));
    return 0;
  }
  if (cmd == "argv" && a.size() >= 2) {
    std::ofstream out(a[1], std::ios::binary);
    // A NUL is the one byte an argument cannot contain, so empty arguments and those with spaces
    // or line breaks stay distinct.
    for (size_t i = 2; i < a.size(); ++i) out << a[i] << '\0';
    return out ? 0 : 101;
  }
  if (cmd == "print-cwd") {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return 102;
    std::printf("%s", buf);
    // stdout is buffered when it is not a terminal; the flush puts the folder ahead of the mark on
    // stderr if both go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "!");
    return 0;
  }
  if (cmd == "clipboard-put" && a.size() == 3) {
    ReplaceClipboard({{static_cast<uint32_t>(std::stoul(a[1])), a[2]}});
    return 0;
  }
  if (cmd == "clipboard-print" && a.size() == 2) {
    std::optional<std::string> bytes = GetClipboardData(static_cast<uint32_t>(std::stoul(a[1])));
    // Sets a missing format apart from an empty one, which prints nothing and returns 0.
    if (!bytes) return 3;
    std::fwrite(bytes->data(), 1, bytes->size(), stdout);
    return 0;
  }
  if (cmd == "debug-output" && a.size() == 2) {
    OutputDebugString(a[1]);
    return 0;
  }
  if (cmd == "registry-writer" && a.size() == 3) {
    int count = std::atoi(a[2].c_str());
    // Each value is a write of its own. Writers running at once with different prefixes use
    // different names, so an update lost between them shows as a missing value.
    for (int i = 0; i < count; ++i)
      registry::SetDword(Hive::CurrentUser, "Software\\Race", a[1] + std::to_string(i), static_cast<uint32_t>(i));
    return 0;
  }
  if (cmd == "registry-churn") {
    // Never returns: the parent has to kill this process, which may happen in the middle of a
    // write.
    for (uint32_t i = 1;; ++i) WriteChurnState(i);
  }
  if (cmd == "endpoint" && a.size() == 4) return Endpoint(a[1], a[2], a[3]);
  if (cmd == "notice-window" && a.size() == 4) return NoticeWindow(a[1], a[2], a[3]);
  if (cmd == "foreground") {
    std::printf("%llu", static_cast<unsigned long long>(GetForegroundWindow()));
    return 0;
  }
  if (cmd == "pipe-server" && a.size() == 2) return PipeServer(a[1]);
  return 100;
}
