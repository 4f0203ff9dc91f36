// TraceLog without a log monitor beside the bare debugger output: 10,000 lines of each, in a
// runtime folder of their own (so no monitor of the user's answers), debugger output off.
// Prints both times and their ratio; the log writer should stay within 1.5 times the bare output.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win/debug_output.h"
#include "shell/tracelog.h"

namespace {

constexpr int kLines = 10000;

template <class F>
double Seconds(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  std::string root = (std::filesystem::temp_directory_path() / ("tracelog-bench-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(root + "/run");
  ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
  ::unsetenv("VALDO_DEBUG_OUTPUT");
  // Warm both paths once.
  valdo::win::OutputDebugString("warm");
  dorvane::TraceLog("warm %d", 0);
  // The best of several runs: the machine is shared, the fastest run is the code's own cost.
  constexpr int kRuns = 9;
  double bare = 1e9, traced = 1e9;
  for (int round = 0; round < kRuns; ++round) {
    bare = std::min(bare, Seconds([] {
      for (int i = 0; i < kLines; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "CMainFrame::OpenProject start (newFlag = %d)", i & 1);
        valdo::win::OutputDebugString(line);
      }
    }));
    traced = std::min(traced, Seconds([] {
      for (int i = 0; i < kLines; ++i) dorvane::TraceLog("CMainFrame::OpenProject start (newFlag = %d)", i & 1);
    }));
  }
  std::filesystem::remove_all(root);
  std::printf("lines per run          %d (best of %d runs)\n", kLines, kRuns);
  std::printf("OutputDebugString      %.3f ms\n", bare * 1000);
  std::printf("TraceLog, no monitor   %.3f ms\n", traced * 1000);
  std::printf("ratio                  %.2f (at most 1.50)\n", bare > 0 ? traced / bare : 0.0);
  return 0;
}
