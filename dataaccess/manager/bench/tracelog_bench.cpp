// The cost of one log line: without a log monitor (the usual case during a large open) and with
// one that answers every record.
#include <chrono>
#include <cstdio>
#include <thread>

#include "manager/tracelog.h"
#include "platform/win/window_endpoint.h"

namespace {

double MicrosPerLine(int lines) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < lines; ++i)
    tessaly::TraceLog("Requirement::SetAttributesFromXML INFO [12345][REQ00001 - Summary]");
  std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / lines;
}

}  // namespace

int main() {
  std::printf("TraceLog without a monitor: %.2f us per line\n", MicrosPerLine(200000));
  valdo::win::WindowEndpoint monitor("LumilogWindow", "Lumilog", [](const valdo::win::WindowMessage&) { return 1; });
  std::thread serving([&] { monitor.Run(); });
  std::printf("TraceLog with a monitor:    %.2f us per line\n", MicrosPerLine(20000));
  monitor.Stop();
  serving.join();
}
