// The log writer against a real monitor window of class "LumilogWindow" in this process.
#include "manager/tracelog.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "debugcapture.h"
#include "logmonitor.h"
#include "platform/text/utf.h"
#include "platform/win/window_endpoint.h"
#include "relations/relationsnapshot.h"

using namespace tessaly;
using tessaly::testing::CapturedDebugOutput;
using tessaly::testing::LogMonitor;

namespace {

// Writes the low byte of each unit first, whatever the byte order of the machine: U+6F22 becomes
// 22 6F. It adds no terminator, so callers append two zero bytes.
std::string Utf16Le(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

}  // namespace

TEST(TraceLog, WithoutAMonitorOnlyTheDebugOutputGetsTheLine) {
  CapturedDebugOutput debug;
  TraceLog("TLManager::Init() Start");
  EXPECT_EQ(debug.lines, std::vector<std::string>{"TLManager::Init() Start"});
}

// A record is the UTF-16 text plus one two-byte terminator, so its size is 2 * units + 2. The
// empty text is still sent, as a record of just the terminator.
TEST(TraceLog, TheMonitorReceivesThreadIdUtf16TextAndTerminator) {
  LogMonitor monitor;
  CapturedDebugOutput debug;
  const std::string text = "TLManager::Init ErrHandler [5][\xE6\xBC\xA2\xE5\xAD\x97]";  // ends in two CJK characters
  TraceLog(text);
  TraceLog("");
  std::vector<tessaly::testing::LogRecord> records = monitor.Records();
  ASSERT_EQ(records.size(), 2u);
  std::u16string units = valdo::text::Utf8ToUtf16(text);
  EXPECT_EQ(records[0].bytes, Utf16Le(units) + std::string(2, '\0'));
  EXPECT_EQ(records[0].bytes.size(), 2 * units.size() + 2);
  // The test calls TraceLog on its own thread, so the record must carry this thread's kernel ID.
  EXPECT_EQ(records[0].threadId, static_cast<uint64_t>(::syscall(SYS_gettid)));
  EXPECT_EQ(records[0].wParam, 0u);
  EXPECT_EQ(records[1].bytes, std::string(2, '\0'));
  EXPECT_EQ(debug.lines, (std::vector<std::string>{text, ""}));
}

// Finding no monitor for "before" must not be remembered, otherwise "after" would be lost.
TEST(TraceLog, AMonitorStartedLaterIsPickedUpAtOnce) {
  TraceLog("before");
  LogMonitor monitor;
  TraceLog("after");
  EXPECT_EQ(monitor.Lines(), std::vector<std::string>{"after"});
}

// During a hold the lookup made for the first line also serves the following ones, even when it
// found nothing. That is why "still held" misses the monitor started in between, and "after"
// reaches it once the hold has ended.
TEST(TraceLog, AHeldRelationsReadLooksTheMonitorUpOnceForAllItsLines) {
  {
    LogMonitor running;
    RelationSnapshot::Hold(true);
    TraceLog("held 1");
    TraceLog("held 2");
    RelationSnapshot::Hold(false);
    EXPECT_EQ(running.Lines(), (std::vector<std::string>{"held 1", "held 2"}));
  }
  CapturedDebugOutput debug;
  RelationSnapshot::Hold(true);
  TraceLog("no monitor at the first line");
  LogMonitor later;
  TraceLog("still held");
  RelationSnapshot::Hold(false);
  TraceLog("after");
  EXPECT_EQ(later.Lines(), std::vector<std::string>{"after"});
  EXPECT_EQ(debug.lines, (std::vector<std::string>{"no monitor at the first line", "still held", "after"}));
}

TEST(TraceLog, LongTextsReachTheMonitorCutTheDebugOutputWhole) {
  LogMonitor monitor;
  CapturedDebugOutput debug;
  // The text fills the limit except for one unit, and the next character needs two. Sending half
  // of it would leave a lone surrogate, so the monitor gets kMaxMonitorUnits - 1 units.
  std::string text(kMaxMonitorUnits - 1, 'a');
  text += "\xF0\x9F\x98\x80";  // one character of two UTF-16 units, crossing the limit
  text += "tail";
  TraceLog(text);
  ASSERT_EQ(monitor.Records().size(), 1u);
  std::string expected = Utf16Le(std::u16string(kMaxMonitorUnits - 1, u'a')) + std::string(2, '\0');
  EXPECT_EQ(monitor.Records()[0].bytes, expected);
  EXPECT_EQ(debug.lines, std::vector<std::string>{text});
}

// The window's handler blocks until the test releases it. A received count of 1 shows that the
// second line was not sent to the hung window at all.
TEST(TraceLog, AHungMonitorDoesNotHoldTheCallerAndIsPassedOverForAWhile) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  int received = 0;
  valdo::win::WindowEndpoint hung("LumilogWindow", "Lumilog", [&](const valdo::win::WindowMessage&) {
    std::unique_lock lock(mutex);
    ++received;
    released.wait(lock, [&] { return release; });
    return valdo::win::LRESULT{1};
  });
  std::thread serving([&] { hung.Run(); });
  TraceLog("first");   // times out
  TraceLog("second");  // passed over
  {
    std::lock_guard lock(mutex);
    // The handler must be released before Stop and join, or the serving thread would stay inside
    // it. After the join, received can be read without the lock.
    release = true;
  }
  released.notify_all();
  hung.Stop();
  serving.join();
  EXPECT_EQ(received, 1);
}
