// Debugger output: the stand-in of the platform's OutputDebugString.
//
// A text goes to the process's sink. The default sink writes it to standard error as one line
// (a line end is added when the text has none) when the environment variable
// VALDO_DEBUG_OUTPUT is set to anything but "" or "0", and drops it otherwise. Tests and
// programs may replace the sink, for example to capture the lines.
// Thread-safe; a line is written with one write call, so lines of threads and processes do
// not interleave. Never throws towards the caller of OutputDebugString.
#pragma once

#include <functional>
#include <string_view>

namespace valdo::win {

using DebugOutputSink = std::function<void(std::string_view text)>;

void OutputDebugString(std::string_view text);

// Replaces the sink for the whole process and returns the previous one (empty when it was the
// default); an empty sink restores the default.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

}  // namespace valdo::win
