/*
 * Checks messages between windows: finding a window by class and title, sending, posting, copying
 * blocks of data, and what is left of a window whose process has died. The peer is either the
 * helper process or a ServedWindow, which runs its endpoint on a thread of its own. A send blocks
 * until the receiver answers, so the receiving window has to be served by another thread or
 * process than the sender's. Two tests take the place of Run with their own loop, polling the
 * endpoint's descriptor and calling ProcessPending. The last part covers the lookup of the log
 * monitor's window and class names that are refused.
 */
#include "platform/win/window_messages.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "platform/text/utf.h"
#include "platform/win/log_monitor.h"
#include "platform/win/window_endpoint.h"
#include "support.h"
#include "testsupport/sandbox.h"

using namespace valdo::win;
using namespace valdo::win::test;
using namespace std::chrono_literals;

namespace {

// Must follow the folder layout the endpoints use. It reads the environment on each call, and
// XDG_RUNTIME_DIR has to be set, since a null pointer cannot become a path.
std::filesystem::path WindowsFolder() {
  return std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "valdo-systems" / "windows";
}

// A window of this process served by a thread of its own; keeps the WM_COPYDATA it receives.
class ServedWindow {
 public:
  explicit ServedWindow(const std::string& cls, const std::string& title = "")
      : endpoint_(cls, title, [this](const WindowMessage& m) { return Receive(m); }),
        thread_([this] { endpoint_.Run(); }) {}
  // Stop makes Run return, and the join waits for that. Destroying a thread object that is still
  // joinable would end the whole program.
  ~ServedWindow() {
    endpoint_.Stop();
    thread_.join();
  }
  HWND Handle() const { return endpoint_.Handle(); }
  WindowEndpoint& Endpoint() { return endpoint_; }

  struct Copy {
    WPARAM wParam;
    ULONG_PTR dwData;
    std::string bytes;
  };
  // Returns the latest block, or nullopt if none came in time. The block stays stored, so a later
  // call returns it at once.
  std::optional<Copy> WaitForCopy(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate also covers a block that arrived before the wait began, whose notification
    // nobody heard.
    cv_.wait_for(lock, timeout, [&] { return copy_.has_value(); });
    return copy_;
  }

 private:
  LRESULT Receive(const WindowMessage& m) {
    if (m.message != WM_COPYDATA) return 0;
    std::lock_guard lock(mutex_);
    // Takes the bytes into a string of its own, because the waiting thread reads them after this
    // handler has returned.
    copy_ = Copy{m.wParam, m.copyData->dwData,
                 std::string(static_cast<const char*>(m.copyData->lpData), m.copyData->cbData)};
    cv_.notify_all();
    return 1;
  }

  // Members are built in this order and destroyed in reverse. The thread comes last, because it
  // starts serving endpoint_ at once and the handler then uses mutex_, cv_ and copy_.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<Copy> copy_;
  WindowEndpoint endpoint_;
  std::thread thread_;
};

// The helper's echoing window, closed at the end.
class EchoPeer : public testing::Test {
 protected:
  void SetUp() override {
    peer_ = StartHelper({"endpoint", "EchoWindow", "Echo", "echo"});
    window_ = WaitForWindow("EchoWindow");
    // A fatal failure here skips the test body but not TearDown, so the helper is still ended.
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    // WM_CLOSE makes the helper's Run return and the process exit; if it has not gone after five
    // seconds it is killed.
    SendMessageTimeout(window_, WM_CLOSE, 0, 0, 5s);
    if (!peer_->Wait(5s)) KillAndReap(*peer_);
  }
  std::unique_ptr<Process> peer_;
  HWND window_ = 0;
};

struct CopyCase {
  const char* name;
  ULONG_PTR dwData;
  std::string bytes;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

// The terminator is built by count, because a literal of two NULs would be read as an empty string
// and add nothing.
std::string Utf16WithTerminator(const std::string& utf8) {
  return valdo::text::Utf8ToUtf16LeBytes(utf8) + std::string(2, '\0');
}

std::string AllByteValues() {
  std::string b;
  for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
  return b;
}

class CopyDataBetweenProcesses : public EchoPeer, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyDataBetweenProcesses, ArrivesUnchangedAndTheReceiverCanAnswerTheSender) {
  const CopyCase& c = GetParam();
  // The helper echoes from inside its handler, while this thread is still blocked in SendCopyData,
  // so the answer can only be taken by the thread that ServedWindow runs.
  ServedWindow self("CopyDataSender");
  SendResult r = SendCopyData(window_, self.Handle(), c.dwData, c.bytes, 10s);
  ASSERT_EQ(r.status, SendStatus::Ok);
  EXPECT_EQ(r.result, static_cast<LRESULT>(c.bytes.size()));
  // The helper sent the block back to the handle it found in wParam.
  auto echoed = self.WaitForCopy(10s);
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->bytes, c.bytes);
  EXPECT_EQ(echoed->dwData, c.dwData);
  // For the echo the helper names its own window as the sender.
  EXPECT_EQ(echoed->wParam, window_);
}

// The empty block must still arrive as a message, with zero bytes. The large one is 3 << 20 =
// 3145728 bytes, to go beyond what a single small transfer could carry.
INSTANTIATE_TEST_SUITE_P(
    Blocks, CopyDataBetweenProcesses,
    testing::Values(
        CopyCase{"utf16_log_line", 0x1234, Utf16WithTerminator("TLManager::Init [ok] Übersicht 要")},
        CopyCase{"word_text", 0x40C, Utf16WithTerminator("Requirement text\r\nsecond line é")},
        CopyCase{"all_byte_values", 0xE101, AllByteValues()},
        CopyCase{"empty", 7, std::string()},
        CopyCase{"large", 1, std::string(3 << 20, '\x5A')}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// The helper returns wParam + lParam: 40 + 2 = 42, and 5 - 7 = -2, which shows that the sign
// survives in both directions.
TEST_F(EchoPeer, SendMessageReturnsTheReceiversResult) {
  EXPECT_EQ(SendMessage(window_, WM_USER + 1, 40, 2), 42);
  SendResult r = SendMessageTimeout(window_, WM_USER + 1, 5, -7, 5s);
  EXPECT_EQ(r.status, SendStatus::Ok);
  EXPECT_EQ(r.result, -2);
}

TEST_F(EchoPeer, PostedMessagesAreHandledInTheirOrder) {
  for (WPARAM i = 0; i < 50; ++i) ASSERT_TRUE(PostMessage(window_, WM_USER + 2, i, 0));
  // The posts carry 0 to 49. The helper answers 50 only if all of them were handled in turn before
  // this query, and -1 if one came out of order.
  EXPECT_EQ(SendMessageTimeout(window_, WM_USER + 3, 0, 0, 10s).result, 50);
}

TEST(WindowMessages, HungReceiverTimesOutAndPostDoesNotWait) {
  auto peer = StartHelper({"endpoint", "HungWindow", "Hung", "hung"});
  HWND w = WaitForWindow("HungWindow");
  ASSERT_NE(w, 0u);
  // The helper sits in its pause loop and serves nothing, so both kinds of send have to give up
  // after their 300 ms.
  EXPECT_EQ(SendMessageTimeout(w, WM_USER + 1, 1, 1, 300ms).status, SendStatus::Timeout);
  EXPECT_EQ(SendCopyData(w, 0, 1, "x", 300ms).status, SendStatus::Timeout);
  EXPECT_TRUE(PostMessage(w, WM_USER + 2, 0, 0));  // a post waiting for handling would never return
  // A helper that serves no messages cannot be closed by WM_CLOSE.
  KillAndReap(*peer);
}

TEST(WindowMessages, StaleEndpointOfAKilledProcessIsNotFoundAndIsRemoved) {
  auto peer = StartHelper({"endpoint", "StaleWindow", "Stale", "echo"});
  HWND w = WaitForWindow("StaleWindow");
  ASSERT_NE(w, 0u);
  KillAndReap(*peer);
  // Counts the files of this class; the dot after the name keeps longer class names out.
  auto leftovers = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(WindowsFolder()))
      n += e.path().filename().string().starts_with("StaleWindow.");
    return n;
  };
  EXPECT_GT(leftovers(), 0);  // a killed process cleans nothing up itself
  // The lookup itself removes the dead window's file, so the count is taken once before it and
  // once after.
  EXPECT_EQ(FindWindow("StaleWindow"), 0u);
  EXPECT_EQ(leftovers(), 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(SendMessageTimeout(w, WM_USER + 1, 0, 0, 1s).status, SendStatus::NoWindow);
}

TEST(WindowMessages, FindWindowIgnoresCaseAndMatchesTheCurrentTitle) {
  EXPECT_EQ(FindWindow("DorvaneWindow"), 0u);
  // Kept beyond the inner scope, to check that the handle of a destroyed window is no longer
  // valid.
  HWND handle = 0;
  {
    ServedWindow main("DorvaneWindow", "No Project - Dorvane");
    handle = main.Handle();
    EXPECT_EQ(FindWindow("dorvanewindow"), handle);
    EXPECT_EQ(FindWindow("DorvaneWindow", "no project - DORVANE"), handle);
    EXPECT_EQ(FindWindow("DorvaneWindow", "Other"), 0u);
    main.Endpoint().SetTitle("sample.qtl - Dorvane");
    EXPECT_EQ(FindWindow("DorvaneWindow", "sample.qtl - Dorvane"), handle);
    EXPECT_EQ(FindWindow("LumilogWindow"), 0u);
    EXPECT_TRUE(IsWindow(handle));
  }
  EXPECT_EQ(FindWindow("DorvaneWindow"), 0u);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(SendMessageTimeout(handle, WM_USER, 0, 0, 1s).status, SendStatus::NoWindow);
}

TEST(WindowMessages, TheNewestWindowOfAClassIsFound) {
  ServedWindow first("DorvaneRequirementDialog");
  std::this_thread::sleep_for(20ms);  // file times of the two sockets must differ
  ServedWindow second("DorvaneRequirementDialog");
  EXPECT_EQ(FindWindow("DorvaneRequirementDialog"), second.Handle());
}

// The message carries a pointer into the sender's memory, which need no longer hold the data when
// a posted message is handled, so the post is refused.
TEST(WindowMessages, CopyDataCannotBePosted) {
  ServedWindow w("PostTarget");
  COPYDATASTRUCT cds{1, 1, "x"};
  EXPECT_FALSE(PostMessage(w.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
}

// Serves the window without Run: this thread polls the descriptor while another one sends, and the
// handler answers 14 * 3 = 42.
TEST(WindowMessages, AnEventLoopServesThroughThePollableFd) {
  WindowEndpoint endpoint("LoopWindow", "", [](const WindowMessage& m) -> LRESULT {
    return m.message == WM_USER ? static_cast<LRESULT>(m.wParam) * 3 : 0;
  });
  std::promise<SendResult> answer;
  std::future<SendResult> result = answer.get_future();
  std::thread sender([&] { answer.set_value(SendMessageTimeout(endpoint.Handle(), WM_USER, 14, 0, 10s)); });
  while (result.wait_for(0ms) != std::future_status::ready) {  // ends by the sender's timeout at worst
    pollfd p{endpoint.Fd(), POLLIN, 0};
    // The poll gives up after 100 ms, so the loop looks for the answer again even when no further
    // message comes.
    if (::poll(&p, 1, 100) > 0) endpoint.ProcessPending();
  }
  sender.join();
  SendResult r = result.get();
  EXPECT_EQ(r.status, SendStatus::Ok);
  EXPECT_EQ(r.result, 42);
}

// Points XDG_RUNTIME_DIR at a new folder for one test.
class OwnRuntimeFolder : public testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    saved_ = std::getenv("XDG_RUNTIME_DIR");
    folder_ = valdo::testsupport::NewFolder("run");
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  void TearDown() override { ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1); }
  std::filesystem::path Windows() const { return folder_ / "valdo-systems" / "windows"; }
  std::string saved_;
  std::filesystem::path folder_;
};

TEST_F(OwnRuntimeFolder, OurOwnLooseFolderIsClosedBeforeUse) {
  std::filesystem::create_directories(Windows());
  // Opens the folder to everybody. As it belongs to this user, the endpoint has to narrow it to
  // the owner alone and go on, not fail.
  std::filesystem::permissions(Windows(), std::filesystem::perms::all);
  WindowEndpoint endpoint("LooseWindow", "", nullptr);
  EXPECT_EQ(std::filesystem::status(Windows()).permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(FindWindow("LooseWindow"), endpoint.Handle());
}

TEST_F(OwnRuntimeFolder, AFolderOfAnotherUserIsNeitherUsedNorSearched) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a folder of another user";
  std::filesystem::create_directories(Windows());
  {
    // The window is made while the folder is still ours and stays alive after the chown.
    // FindWindow must therefore pass over a window that does exist, because of the folder's owner.
    WindowEndpoint planted("PlantedWindow", "", nullptr);
    ASSERT_EQ(::chown(Windows().c_str(), 65534, 65534), 0);
    EXPECT_EQ(FindWindow("PlantedWindow"), 0u);
    EXPECT_THROW(WindowEndpoint("AnotherWindow", "", nullptr), std::system_error);
  }
}

TEST_F(OwnRuntimeFolder, WindowsWorkWhenTheFolderPathIsLongerThanASocketAddress) {
  // The two names add more than 120 characters, past the 108 bytes that a Unix socket address has
  // for its path on Linux.
  std::filesystem::path deep = folder_ / std::string(60, 'd') / std::string(60, 'e');
  std::filesystem::create_directories(deep);
  ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  WindowEndpoint endpoint("LongPathWindow", "", [](const WindowMessage&) -> LRESULT { return 5; });
  std::thread server([&] { endpoint.Run(); });
  EXPECT_EQ(FindWindow("LongPathWindow"), endpoint.Handle());
  EXPECT_EQ(SendMessageTimeout(endpoint.Handle(), WM_USER, 0, 0, 10s).result, 5);
  endpoint.Stop();
  server.join();
}

// The handler for WM_USER does not return until WM_USER + 1 has been handled, and that happens
// inside its own loop. ProcessPending must therefore work when called from within a handler.
TEST(WindowMessages, AHandlerMayRunANestedLoopThatServesOtherMessages) {
  std::atomic<bool> outerEntered{false}, innerHandled{false};
  std::unique_ptr<WindowEndpoint> endpoint;
  endpoint = std::make_unique<WindowEndpoint>("ModalWindow", "", [&](const WindowMessage& m) -> LRESULT {
    if (m.message == WM_USER + 1) {
      innerHandled = true;
      return 2;
    }
    // As a modal dialog would: keep serving until the other message has come.
    outerEntered = true;
    // Shorter than the senders' 20 seconds, so if the other message never gets through, the loop
    // ends and the test fails without hanging.
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!innerHandled && std::chrono::steady_clock::now() < end) {
      pollfd p{endpoint->Fd(), POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) endpoint->ProcessPending();
    }
    return 1;
  });
  HWND w = endpoint->Handle();
  std::promise<SendResult> outerAnswer;
  auto outer = outerAnswer.get_future();
  std::thread outerSender([&] { outerAnswer.set_value(SendMessageTimeout(w, WM_USER, 0, 0, 20s)); });
  SendResult inner;
  // Waits until the outer handler is running. From then on this test's main thread is inside that
  // handler, so the second message can only be served by the nested loop.
  std::thread innerSender([&] {
    while (!outerEntered) std::this_thread::sleep_for(1ms);
    inner = SendMessageTimeout(w, WM_USER + 1, 0, 0, 20s);
  });
  while (outer.wait_for(0ms) != std::future_status::ready) {
    pollfd p{endpoint->Fd(), POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) endpoint->ProcessPending();
  }
  outerSender.join();
  innerSender.join();
  EXPECT_EQ(outer.get().result, 1);
  EXPECT_EQ(inner.result, 2);
}

// The first send finds no monitor, and this answer has to last until the outer hold ends, although
// a monitor window opens meanwhile and an inner hold comes and goes.
TEST(LogMonitorLookupHold, HeldLinesKeepTheLookupOfTheFirstUntilTheLastHoldEnds) {
  {
    LogMonitorLookupHold outer;
    EXPECT_FALSE(SendToLogMonitor("first", 1));  // none runs: the answer of the hold's lookup
    ServedWindow monitor(kLogMonitorClass);
    {
      LogMonitorLookupHold inner;
      EXPECT_FALSE(SendToLogMonitor("inner", 1));
    }
    EXPECT_FALSE(SendToLogMonitor("outer", 1)) << "one hold still lives";
    EXPECT_FALSE(monitor.WaitForCopy(0ms).has_value());
  }
  // The monitor window of the block above is gone, so this is a new one.
  ServedWindow monitor(kLogMonitorClass);
  EXPECT_TRUE(SendToLogMonitor("after", 1)) << "without a hold the window is looked up again";
  // A hold must work just as well when its lookup does find a window.
  LogMonitorLookupHold again;
  EXPECT_TRUE(SendToLogMonitor("held", 2));
  auto copy = monitor.WaitForCopy(1s);
  ASSERT_TRUE(copy.has_value());
  // ServedWindow keeps only the latest block, so this is the second record and not the one sent
  // before the hold.
  EXPECT_EQ(copy->bytes, LogMonitorRecord("held"));
}

TEST(WindowMessages, UnusableClassNamesAreRefused) {
  // The class name becomes the start of a file name, where a slash would lead into another folder
  // and a leading dot would hide the file. A name of 65 characters is already too long.
  for (std::string name : {std::string(), std::string("a/b"), std::string(".hidden"), std::string(65, 'x'),
                           std::string("line\nbreak")})
    EXPECT_THROW(WindowEndpoint(name, "", nullptr), std::invalid_argument) << name;
}

}  // namespace
