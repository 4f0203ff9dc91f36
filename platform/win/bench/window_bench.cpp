// Figures of window messages: FindWindow when nobody listens (every log line pays it) and one
// WM_COPYDATA round trip to another process. Runs in a runtime folder of its own.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/text/utf.h"
#include "platform/win/window_endpoint.h"
#include "platform/win/window_messages.h"

using namespace valdo::win;

namespace {

// Set once in main, before the first call of SetRuntimeFolder; the runtime folders used here lie
// below it.
std::string g_root;

void SetRuntimeFolder(const std::string& sub) {
  std::string dir = g_root + "/" + sub;
  std::filesystem::create_directories(dir);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

// Switches to a folder in which no window is opened and back to "run" afterwards, because the
// benchmarks that follow need the folder the receiver was started in. Both switches stand outside
// the timed loop.
void BM_FindWindowNoFolder(benchmark::State& state) {
  SetRuntimeFolder("empty");
  for (auto _ : state) benchmark::DoNotOptimize(FindWindow("LumilogWindow"));
  SetRuntimeFolder("run");
}

void BM_FindWindowNoListener(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindWindow("LumilogWindow"));
}

void BM_FindWindowFound(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindWindow("BenchReceiver"));
}

void BM_CopyDataRoundTrip(benchmark::State& state) {
  HWND w = FindWindow("BenchReceiver");
  // The two zero bytes are the UTF-16 terminator, which the conversion does not add.
  std::string line = valdo::text::Utf8ToUtf16LeBytes("TLManager::Init [benchmark line ü]") + std::string(2, '\0');
  for (auto _ : state) {
    SendResult r = SendCopyData(w, 0, 1, line, std::chrono::seconds(5));
    if (!r.Ok()) state.SkipWithError("send failed");
  }
}

BENCHMARK(BM_FindWindowNoFolder);
BENCHMARK(BM_FindWindowNoListener);
BENCHMARK(BM_FindWindowFound);
BENCHMARK(BM_CopyDataRoundTrip);

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp replaces the X's in place, so tmpl holds the real path afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "valdo-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  g_root = tmpl;
  std::filesystem::permissions(g_root, std::filesystem::perms::owner_all);
  // Must come before the fork, so that the child inherits the same runtime folder.
  SetRuntimeFolder("run");
  pid_t child = ::fork();
  // The child plays the other process: it answers each WM_COPYDATA with its byte count until the
  // parent kills it. Should Run return, _exit keeps it from running on into the benchmarks.
  if (child == 0) {
    WindowEndpoint receiver("BenchReceiver", "", [](const WindowMessage& m) -> LRESULT {
      return m.copyData ? m.copyData->cbData : 0;
    });
    receiver.Run();
    ::_exit(0);
  }
  // Waits for the child's window to appear, at most 1000 times 5 ms, about five seconds.
  for (int i = 0; i < 1000 && !FindWindow("BenchReceiver"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // let the folder's times settle
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Only after the child has been killed and waited for, so that it no longer uses the folder.
  std::filesystem::remove_all(g_root);
  return 0;
}
