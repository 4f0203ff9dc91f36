// BenchApplication: what every benchmark of the main program runs in. Before the application
// exists, the process keeps its heap as the program does, and gets its own sandbox folders and
// the offscreen platform (unless QT_QPA_PLATFORM names another); message boxes are printed to
// stderr and answered OK, so that no question stops a measurement and none goes unseen. OpenBenchProject opens a benchmark's
// fixture the way the program does at start.
#pragma once

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "data/dorvanedata.h"
#include "data/processheap.h"
#include "platform/win/message_box.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

namespace detail {
// A base, so that it is done before QApplication's constructor reads the platform; the heap is
// kept as the program's main keeps it.
struct BenchProcess {
  BenchProcess() {
    KeepLargeBlocksInTheHeap();
    valdo::testsupport::InitSandbox();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
};
}  // namespace detail

class BenchApplication : private detail::BenchProcess, public QApplication {
 public:
  BenchApplication(int& argc, char** argv) : QApplication(argc, argv) {
    valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest& r) {
      std::fprintf(stderr, "message: %s\n", r.text.c_str());
      return valdo::win::IDOK;
    });
  }
};

// The application settings loaded, then the project; false after printing the library's error.
inline bool OpenBenchProject(CDorvaneData& data, const std::string& path) {
  data.LoadAppSettings();
  if (data.Open(path, false)) return true;
  std::fprintf(stderr, "open failed: %s\n", data.GetLastError().c_str());
  return false;
}

// Opens the project, times the work on it and closes it again; 0 when it did not open.
inline double TimedOnProject(CDorvaneData& data, const std::string& path, const std::function<void()>& work) {
  if (!data.Open(path, false)) {
    std::fprintf(stderr, "the project did not open: %s\n", data.GetLastError().c_str());
    return 0;
  }
  const auto start = std::chrono::steady_clock::now();
  work();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  data.CloseProject();
  return seconds;
}

}  // namespace dorvane::testing
