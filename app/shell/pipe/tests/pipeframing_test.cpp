// The pipe transport over real sockets: how bytes become requests, what a reply looks like on
// the wire, the handler's calls for each connection, and a stop with clients still connected.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/named_pipe.h"
#include "shell/pipe/pipeclient.h"
#include "testsupport/sandbox.h"
#include "shell/pipe/pipecommander.h"
#include "shell/pipe/pipelistener.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using namespace std::chrono_literals;

// Answers "<request>" and records every call in order.
class RecordingCommander : public IPipeCommander {
 public:
  void OnRecvData(const std::string& request, std::string& reply) override {
    reply = "<" + request + ">";
    Note("recv:" + request);
  }
  void PreWork1() override { Note("PreWork1"); }
  void ReleaseListenerInterface() override { Note("ReleaseListenerInterface"); }
  void PreWork2() override { Note("PreWork2"); }
  void PostWork2() override {
    // Recorded before the count rises, so a test woken by WaitForEnded finds the call in Calls().
    // Note takes the same non-recursive mutex and must run before the lock below.
    Note("PostWork2");
    std::lock_guard lock(m_);
    ++ended_;
    changed_.notify_all();
  }

  // The count covers the handler's whole life, not the time since the last wait; false after 10
  // seconds without reaching it.
  bool WaitForEnded(int count) {
    std::unique_lock lock(m_);
    return changed_.wait_for(lock, 10s, [&] { return ended_ >= count; });
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(m_);
    return calls_;
  }

 private:
  void Note(const std::string& call) {
    std::lock_guard lock(m_);
    calls_.push_back(call);
  }
  std::mutex m_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
  int ended_ = 0;
};

class PipeFraming : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from competing for one pipe
    // name.
    name_ = "dvtest" + std::to_string(getpid());
    listener_ = std::make_unique<CPipeListener>(name_, &commander_);
    ASSERT_TRUE(listener_->Start());
  }
  std::unique_ptr<win::PipeConnection> Connect() { return win::ConnectPipe(kPipeFolder + name_, 5s); }
  // Reads until the bytes are there or the server ends the connection.
  static std::string ReadBytes(win::PipeConnection& c, size_t count) {
    std::string got;
    // The 5 seconds apply to each read. A result shorter than count means a read failed or timed
    // out, and the caller's comparison then shows what had arrived.
    while (got.size() < count)
      if (c.Read(got, 5s) != win::PipeStatus::Ok) break;
    return got;
  }

  std::string name_;
  // Declared before listener_ and so destroyed after it: the listener's destructor stops the
  // threads that call this handler.
  RecordingCommander commander_;
  std::unique_ptr<CPipeListener> listener_;
};

struct FramingCase {
  const char* name;
  std::vector<std::string> pieces;    // written one after the other
  std::vector<std::string> requests;  // what the handler receives
  const char* replyBytes = nullptr;   // on the wire, when not the requests' echo
};

TEST_F(PipeFraming, BytesBecomeRequestsAndEachReplyEndsWithOneCarriageReturn) {
  using namespace std::string_literals;
  // In the zero byte case "ab\0cd\r" is cut to "ab" and loses its carriage return too, so the line
  // runs on into "ef\r" and arrives as "abef"; the s suffix keeps the literal's bytes behind the
  // zero. In the last case the single byte E9 becomes the two UTF-8 bytes C3 A9 for the handler
  // and goes back as E9.
  const FramingCase cases[] = {
      {"one request in three pieces", {"GetOpen", "edProject", "GUID\r"}, {"GetOpenedProjectGUID"}},
      {"two requests in one piece", {"SetForeground\rSelectRequirement,12\r"}, {"SetForeground", "SelectRequirement,12"}},
      {"CR LF, then a second request", {"A\r\n", "B\r"}, {"A", "B"}},
      {"CR LF in one piece with the next", {"A\r\nB\r"}, {"A", "B"}},
      {"a line feed elsewhere is text", {"A\nB\r"}, {"A\nB"}},
      {"a bare carriage return", {"\r"}, {""}},
      {"a zero byte cuts its piece", {"ab\0cd\r"s, "ef\r"}, {"abef"}},
      {"text in the ANSI code page both ways", {"Caf\xe9\r"}, {"Caf\xc3\xa9"}, "<Caf\xe9>\r"},
  };
  // The last case holds only where byte E9 stands for that letter, so the code page is fixed for
  // the test.
  const valdo::testsupport::ScopedEnvironment ansi("VALDO_ANSI_CODEPAGE", "1252");
  int ended = 0;
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One handler records all cases, so the number of calls made so far marks where this case's
    // own calls begin.
    std::vector<std::string> before = commander_.Calls();
    auto client = Connect();
    ASSERT_TRUE(client);
    for (const std::string& piece : c.pieces) {
      ASSERT_EQ(client->Write(piece), win::PipeStatus::Ok);
      std::this_thread::sleep_for(20ms);  // separate reads, as a slow client makes them
    }
    // Each request is echoed in angle brackets with one carriage return: "A" and "B" give
    // "<A>\r<B>\r". A case sets replyBytes where the wire bytes differ from that UTF-8 text.
    std::string expected;
    for (const std::string& r : c.requests) expected += "<" + r + ">\r";
    if (c.replyBytes) expected = c.replyBytes;
    EXPECT_EQ(ReadBytes(*client, expected.size()), expected);
    // Closing the client makes the server's ReadLine fail, which leads its thread to PostWork2.
    // Waiting for that call ensures that the list read next holds everything this connection
    // caused.
    client.reset();
    ASSERT_TRUE(commander_.WaitForEnded(++ended));
    std::vector<std::string> calls = commander_.Calls();
    std::vector<std::string> received;
    for (size_t i = before.size(); i < calls.size(); ++i)
      if (calls[i].rfind("recv:", 0) == 0) received.push_back(calls[i].substr(5));
    EXPECT_EQ(received, c.requests);
  }
}

TEST_F(PipeFraming, AClientThatOnlyConnectsRunsThePreparationsAndNoRequest) {
  auto client = Connect();
  ASSERT_TRUE(client);
  client.reset();
  ASSERT_TRUE(commander_.WaitForEnded(1));
  // The order is fixed although two threads record it: PreWork1 runs on the listener thread before
  // the connection's thread is started.
  EXPECT_EQ(commander_.Calls(), (std::vector<std::string>{"PreWork1", "PreWork2", "PostWork2"}));
  // Stop joins the listener thread, so its final call is on record by the time it returns.
  listener_->Stop();
  EXPECT_EQ(commander_.Calls().back(), "ReleaseListenerInterface");
}

TEST_F(PipeFraming, ALineOverTheCapEndsTheConnectionUnanswered) {
  auto client = Connect();
  ASSERT_TRUE(client);
  // 65537 bytes without a carriage return, one more than ReadLine lets pend.
  std::string flood(CPipeBase::kMaxLineBytes + 1, 'x');
  EXPECT_EQ(client->Write(flood, 5s), win::PipeStatus::Ok);
  std::string rest;
  win::PipeStatus status;
  // Reads up to the end of the connection, so that any reply, even an "NG", would show up in rest.
  while ((status = client->Read(rest, 5s)) == win::PipeStatus::Ok) {
  }
  EXPECT_EQ(status, win::PipeStatus::Closed);
  EXPECT_EQ(rest, "");
  ASSERT_TRUE(commander_.WaitForEnded(1));
  // The message is cut to 20 characters, as a recorded request could be over 64 KiB long.
  for (const std::string& call : commander_.Calls()) EXPECT_NE(call.rfind("recv:", 0), 0u) << call.substr(0, 20);

  // A line of the cap itself is taken.
  auto second = Connect();
  ASSERT_TRUE(second);
  std::string longest(CPipeBase::kMaxLineBytes, 'y');
  // The buffer may reach 65537 bytes here, over the cap, yet the line is taken because ReadLine
  // looks for the carriage return before it checks the size.
  ASSERT_EQ(second->Write(longest + "\r", 5s), win::PipeStatus::Ok);
  // The 3 extra bytes are the two brackets and the carriage return.
  EXPECT_EQ(ReadBytes(*second, longest.size() + 3), "<" + longest + ">\r");
}

TEST_F(PipeFraming, TwoClientsAtOnceGetTheirOwnAnswers) {
  auto first = Connect();
  auto second = Connect();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->Write("one-a\r"), win::PipeStatus::Ok);
  ASSERT_EQ(second->Write("two-a\r"), win::PipeStatus::Ok);
  ASSERT_EQ(first->Write("one-b\r"), win::PipeStatus::Ok);
  // The second client is read first, while the replies to the first wait in its own connection;
  // "<two-a>\r" is 8 bytes, and the first client's two replies make 16.
  EXPECT_EQ(ReadBytes(*second, 8), "<two-a>\r");
  EXPECT_EQ(ReadBytes(*first, 16), "<one-a>\r<one-b>\r");
}

TEST_F(PipeFraming, StopEndsOpenConnectionsAndTheNameIsFreeAgain) {
  auto idle = Connect();
  auto busy = Connect();
  ASSERT_TRUE(idle && busy);
  ASSERT_EQ(busy->Write("x\r"), win::PipeStatus::Ok);
  // Having the reply proves that this connection's thread runs before the connections are counted;
  // the idle one sends nothing, so Stop has to end a read that is still waiting.
  ASSERT_EQ(ReadBytes(*busy, 4), "<x>\r");
  EXPECT_EQ(listener_->OpenConnectionCount(), 2u);
  listener_->Stop();
  EXPECT_EQ(listener_->OpenConnectionCount(), 0u);
  std::string rest;
  EXPECT_EQ(idle->Read(rest, 5s), win::PipeStatus::Closed);
  std::vector<std::string> calls = commander_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "PostWork2"), 2) << "both connections ended before Stop returned";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReleaseListenerInterface"), 1);
  EXPECT_FALSE(win::ConnectPipe(kPipeFolder + name_, 0ms));

  // Declared before the two listeners that point to it, so it outlives their destructors, which
  // stop them.
  RecordingCommander other;
  CPipeListener again(name_, &other);
  EXPECT_TRUE(again.Start());
  // Refused by the listener's own started flag, whereas the rival below is a new object and fails
  // on making the pipe.
  EXPECT_FALSE(again.Start()) << "started once";
  CPipeListener rival(name_, &other);
  EXPECT_FALSE(rival.Start()) << "a live server holds the name";
}

TEST_F(PipeFraming, TheClientEndFindsAndTalksToTheServer) {
  // The listed name comes back without the pipe folder, just as Connect takes it.
  EXPECT_EQ(EnumeratePipes("dvtest"), std::vector<std::string>{name_});
  EXPECT_TRUE(EnumeratePipes("tl").empty());
  CPipeClient client;
  // Before Connect there is no pipe, so Write reports false and the text is not kept for later.
  EXPECT_FALSE(client.Write("lost"));
  ASSERT_TRUE(client.Connect(name_, 5s));
  ASSERT_TRUE(client.Write("GetOpenedProjectGUID"));
  std::string reply;
  ASSERT_TRUE(client.ReadLine(reply, 5s));
  EXPECT_EQ(reply, "<GetOpenedProjectGUID>");
  // Here the false comes from the timeout, with the connection still open.
  EXPECT_FALSE(client.ReadLine(reply, 50ms)) << "nothing more was asked";
  client.Close();
  EXPECT_FALSE(client.Connect("tl1", 0ms));
  EXPECT_FALSE(client.Connect("../x", 0ms));
}

}  // namespace
}  // namespace dorvane
