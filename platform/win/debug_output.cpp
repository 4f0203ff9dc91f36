/*
 * Passes each debug text to the process-wide sink, or to standard error when no sink is set. The
 * fallback reads its environment switch on every call, so a change takes effect without a restart.
 */
#include "platform/win/debug_output.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "replaceable.h"

namespace valdo::win {

namespace {

Replaceable<DebugOutputSink> g_sink;

void WriteToStandardError(std::string_view text) {
  const char* flag = std::getenv("VALDO_DEBUG_OUTPUT");
  if (!flag || !*flag || std::string_view(flag) == "0") return;
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  size_t done = 0;
  // Resumes after a short write; an error or a zero return drops the rest of the line.
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void OutputDebugString(std::string_view text) {
  std::shared_ptr<const DebugOutputSink> sink = g_sink.Get();
  try {
    if (sink)
      (*sink)(text);
    else
      WriteToStandardError(text);
  } catch (...) {
    // Logging must never break the caller; a failing sink loses this one line.
  }
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) { return g_sink.Set(std::move(sink)); }

}  // namespace valdo::win
