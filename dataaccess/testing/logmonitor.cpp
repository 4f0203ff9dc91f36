/*
 * Receives log records on a window served by its own thread and lets a test read them or wait for
 * them. The endpoint's thread appends each record under the mutex and wakes waiting callers, while
 * readers work on copies taken under the same mutex. The destructor stops the endpoint before
 * joining, since the join waits for Run to return.
 */
#include "logmonitor.h"

#include "platform/text/utf.h"

namespace tessaly::testing {

std::string LogRecord::Text() const {
  // Drops the two terminator bytes: "OK" arrives as six bytes and four are converted. Anything
  // shorter than two bytes gives an empty text.
  std::string units = bytes.size() >= 2 ? bytes.substr(0, bytes.size() - 2) : std::string();
  return valdo::text::Utf16LeBytesToUtf8(units);
}

LogMonitor::LogMonitor()
    : endpoint_("LumilogWindow", "Lumilog", [this](const valdo::win::WindowMessage& m) { return Receive(m); }),
      thread_([this] { endpoint_.Run(); }) {}

LogMonitor::~LogMonitor() {
  endpoint_.Stop();
  thread_.join();
}

valdo::win::LRESULT LogMonitor::Receive(const valdo::win::WindowMessage& m) {
  if (m.message != valdo::win::WM_COPYDATA) return 0;
  std::lock_guard lock(mutex_);
  records_.push_back(
      {m.wParam, m.copyData->dwData, std::string(static_cast<const char*>(m.copyData->lpData), m.copyData->cbData)});
  arrived_.notify_all();
  return 1;
}

std::vector<LogRecord> LogMonitor::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> LogMonitor::Lines() const {
  std::vector<std::string> lines;
  for (const LogRecord& r : Records()) lines.push_back(r.Text());
  return lines;
}

bool LogMonitor::WaitForLine(const std::string& text, bool prefix, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [&] {
    // Reads records_ directly, because Records() would lock the mutex this thread already holds.
    // Lines that arrived before the call count too.
    for (const LogRecord& r : records_) {
      std::string line = r.Text();
      if (prefix ? line.rfind(text, 0) == 0 : line == text) return true;
    }
    return false;
  });
}

std::vector<std::string> LogMonitor::LinesContaining(const std::string& text) const {
  std::vector<std::string> out;
  for (const std::string& line : Lines())
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

void LogMonitor::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

}  // namespace tessaly::testing
