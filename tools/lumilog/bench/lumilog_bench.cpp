// Log lines per second into the log monitor's window (every line looked up, encoded and sent as
// a writer sends it, and listed), beside WM_COPYDATA of the same record into a bare window
// that only answers. Runs offscreen in a sandbox of its own.
// Usage: lumilog_bench [lines per round (default 20000)]
#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "loglistmodel.h"
#include "lumilogview.h"
#include "mainframe.h"
#include "platform/win/log_monitor.h"
#include "platform/win/window_endpoint.h"
#include "platform/win/window_messages.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

using namespace valdo::win;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kLine = "CDorvaneData::GetNewStream [benchmark line \xC3\xBC][0]";

double LinesPerSecond(int lines, Clock::time_point start) {
  return lines / std::chrono::duration<double>(Clock::now() - start).count();
}

// The bare window: served on a thread, answers at once.
double IntoBareWindow(int lines) {
  WindowEndpoint bare("BenchBareWindow", "", [](const WindowMessage&) { return LRESULT{0}; });
  std::thread serving([&] { bare.Run(); });
  const std::string record = LogMonitorRecord(kLine);
  const auto start = Clock::now();
  for (int i = 0; i < lines; ++i) SendCopyData(bare.Handle(), 0, 1, record, std::chrono::seconds(5));
  const double rate = LinesPerSecond(lines, start);
  bare.Stop();
  serving.join();
  return rate;
}

// The monitor: a writer thread sends, the user-interface thread lists; done when all are listed.
double IntoLumilog(int lines) {
  lumilog::CMainFrame frame;
  frame.show();
  const int before = frame.View().Model().rowCount();
  std::atomic<int> taken{0};
  const auto start = Clock::now();
  std::thread writer([&] {
    for (int i = 0; i < lines; ++i) taken += SendToLogMonitor(kLine, 1) ? 1 : 0;
  });
  while (frame.View().Model().rowCount() - before < lines) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (taken < lines && frame.View().Model().rowCount() - before == taken) std::this_thread::yield();
  }
  const double rate = LinesPerSecond(lines, start);
  writer.join();
  if (taken != lines) std::fprintf(stderr, "lumilog_bench: %d of %d lines taken\n", taken.load(), lines);
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  valdo::testsupport::InitSandbox();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  // As time per line: the monitor may take at most twice the bare window's (a rate >= 0.5x).
  valdo::testsupport::Figure figure{"log line into the monitor, listed", "us/line", "2"};
  double best = 0, bestBare = 0;
  for (int round = 0; round < 3; ++round) {
    bestBare = std::max(bestBare, IntoBareWindow(lines));
    best = std::max(best, IntoLumilog(lines));
  }
  figure.ours = 1e6 / best;
  figure.reference = 1e6 / bestBare;
  valdo::testsupport::PrintFigure(figure);
  std::printf("lines per second: %.0f into the monitor, %.0f into a bare window (%.2fx)\n", best, bestBare,
              best / bestBare);
  valdo::testsupport::RemoveSandbox();
  return 0;
}
