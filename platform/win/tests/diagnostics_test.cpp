// Debugger output and the tick count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/win/debug_output.h"
#include "platform/win/log_monitor.h"
#include "platform/win/process.h"
#include "platform/win/tick_count.h"
#include "support.h"
#include "testsupport/sandbox.h"

using namespace valdo::win;
using namespace valdo::win::test;
using namespace std::chrono_literals;

namespace {

// The empty text must arrive as an entry of its own, not be dropped.
TEST(DebugOutput, AReplacedSinkReceivesEveryText) {
  std::vector<std::string> got;
  // The sink holds a reference to the local vector, so it has to be taken out before the test
  // returns.
  DebugOutputSink previous = SetDebugOutputSink([&](std::string_view t) { got.emplace_back(t); });
  EXPECT_FALSE(previous);
  OutputDebugString("CPipeBase::ReadLine [GetOpenedProjectGUID]");
  OutputDebugString("");
  // The setter hands back the sink it replaces; a non-empty one shows that ours was still in
  // place.
  EXPECT_TRUE(SetDebugOutputSink({}));
  OutputDebugString("not captured");
  EXPECT_EQ(got, (std::vector<std::string>{"CPipeBase::ReadLine [GetOpenedProjectGUID]", ""}));
}

// The exception must end inside OutputDebugString, so that a failing sink cannot break code that
// merely logs.
TEST(DebugOutput, AThrowingSinkDoesNotReachTheCaller) {
  SetDebugOutputSink([](std::string_view) { throw std::runtime_error("full"); });
  EXPECT_NO_THROW(OutputDebugString("x"));
  SetDebugOutputSink({});
}

// One run of the helper: flag goes into its environment, text is what it sends to the debugger,
// and expected is what its output file must hold.
struct StderrCase {
  const char* name;
  const char* flag;  // nullptr: unset
  std::string text;
  std::string expected;
};
void PrintTo(const StderrCase& c, std::ostream* os) { *os << c.name; }

class DebugOutputToStderr : public testing::TestWithParam<StderrCase> {};

// The helper inherits this process's environment, so the flag has to be set or cleared before the
// start.
TEST_P(DebugOutputToStderr, FollowsTheEnvironment) {
  const StderrCase& c = GetParam();
  if (c.flag)
    ::setenv("VALDO_DEBUG_OUTPUT", c.flag, 1);
  else
    ::unsetenv("VALDO_DEBUG_OUTPUT");
  ProcessOptions options;
  options.outputFile = (valdo::testsupport::NewFolder("stderr") / "out").string();
  ASSERT_EQ(RunProcess({HelperPath(), "debug-output", c.text}, 30s, options).exitCode, 0);
  ::unsetenv("VALDO_DEBUG_OUTPUT");
  EXPECT_EQ(valdo::testsupport::ReadFile(options.outputFile), c.expected);
}

// Both "1" and "yes" switch the output on, while "0" counts as unset. A line end is added only
// when the text has none, so "line\n" stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Flags, DebugOutputToStderr,
    testing::Values(StderrCase{"set", "1", "TLManager::Init start", "TLManager::Init start\n"},
                    StderrCase{"line_end_kept", "yes", "line\n", "line\n"},
                    StderrCase{"unset", nullptr, "TLManager::Init start", ""},
                    StderrCase{"zero", "0", "TLManager::Init start", ""}),
    [](const testing::TestParamInfo<StderrCase>& info) { return std::string(info.param.name); });

TEST(TickCount, CountsMillisecondsAndTheShortFormIsTheLowHalf) {
  uint64_t before = GetTickCount64();
  std::this_thread::sleep_for(30ms);
  uint64_t after = GetTickCount64();
  // sleep_for lasts at least the 30 ms asked for. Ticks in microseconds would differ by 30000 or
  // more and fail the upper bound.
  EXPECT_GE(after - before, 30u);
  EXPECT_LT(after - before, 30000u);  // milliseconds, not a finer unit
  DWORD shortForm = GetTickCount();
  // The unsigned difference stays right when the low half wraps: from FFFFFFFF to 5 it gives 6.
  EXPECT_LE(static_cast<DWORD>(shortForm - static_cast<DWORD>(after)), 1000u);
}

}  // namespace

TEST(LogMonitorRecord, TheAnsiFormIsTheCodePagesBytesAndOneZero) {
  ::setenv("VALDO_ANSI_CODEPAGE", "1252", 1);
  EXPECT_EQ(LogMonitorAnsiRecord(""), std::string(1, '\0'));
  // In code page 1252 the two UTF-8 bytes C3 A9 become E9 and the three bytes E2 82 AC become 80,
  // which leaves six bytes before the zero.
  EXPECT_EQ(LogMonitorAnsiRecord("caf\xC3\xA9 \xE2\x82\xAC"), std::string("caf\xE9 \x80", 6) + '\0');
  // Nothing after an embedded zero reaches the monitor.
  EXPECT_EQ(LogMonitorAnsiRecord(std::string("ab\0cd", 5)), std::string("ab\0", 3));
  // The plain record is two bytes per character, low byte first: 61 00 for the letter, then a
  // two-byte zero.
  EXPECT_EQ(LogMonitorRecord("a"), std::string("a\0\0\0", 4));
}
