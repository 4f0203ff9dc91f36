/*
 * Tests the named pipes both between processes, with a helper as the server, and inside this one.
 * A PipeListener owns a name and hands out connections from Accept, ConnectPipe is the client's
 * side, and reads and writes report Ok, Timeout or Closed. The tests use different pipe names,
 * because a name with a live server cannot be taken again.
 */
#include "platform/win/named_pipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "support.h"

using namespace valdo::win;
using namespace valdo::win::test;
using namespace std::chrono_literals;

namespace {

// Reads up to the next carriage return, the separator of the pipes' line protocols.
std::string ReadLine(PipeConnection& c, std::string& buffer) {
  // One read may bring several lines or part of one. What follows the carriage return stays in
  // buffer for the next call, so each connection needs its own buffer. On a timeout or close the
  // partial text comes back in angle brackets, which fails the comparison and shows what had
  // arrived.
  size_t cr;
  while ((cr = buffer.find('\r')) == std::string::npos)
    if (c.Read(buffer, 10s) != PipeStatus::Ok) return "<" + buffer + ">";
  std::string line = buffer.substr(0, cr);
  buffer.erase(0, cr + 1);
  return line;
}

TEST(NamedPipe, ClientsAndAServerExchangeLinesAcrossProcesses) {
  auto server = StartHelper({"pipe-server", "\\\\.\\pipe\\NamedPipe\\dv4711"});
  // The helper may not be listening yet, so the timeout also has to cover its start.
  auto first = ConnectPipe("\\\\.\\pipe\\NamedPipe\\dv4711", 10s);
  auto second = ConnectPipe("\\\\.\\pipe\\NamedPipe\\dv4711", 10s);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->PeerProcessId(), server->Id());
  std::string b1, b2;
  // Two requests in one write, and one split over two writes.
  ASSERT_EQ(first->Write("GetOpenedProjectGUID\rSelectRequirement,REQ-1\r", 5s), PipeStatus::Ok);
  ASSERT_EQ(second->Write("Update", 5s), PipeStatus::Ok);
  ASSERT_EQ(second->Write("Requirement,ü\r", 5s), PipeStatus::Ok);
  // If both answers to the first client arrive together, b1 keeps "OK,SelectRequirement,REQ-1" and
  // its carriage return for the later ReadLine.
  EXPECT_EQ(ReadLine(*first, b1), "OK,GetOpenedProjectGUID");
  EXPECT_EQ(ReadLine(*second, b2), "OK,UpdateRequirement,ü");
  EXPECT_EQ(ReadLine(*first, b1), "OK,SelectRequirement,REQ-1");
  // Expects no other pipe beginning with dv to be listed at this moment.
  EXPECT_EQ(EnumeratePipes("\\\\.\\pipe\\NamedPipe\\dv"), std::vector<std::string>{"\\\\.\\pipe\\NamedPipe\\dv4711"});
  EXPECT_TRUE(EnumeratePipes("\\\\.\\pipe\\NamedPipe\\tl").empty());
  ASSERT_EQ(second->Write("quit\r", 5s), PipeStatus::Ok);
  EXPECT_EQ(ReadLine(*second, b2), "OK,quit");
  first.reset();
  second.reset();
  EXPECT_EQ(server->Wait(10s), 0);
  EXPECT_EQ(ConnectPipe("\\\\.\\pipe\\NamedPipe\\dv4711", 50ms), nullptr);
}

TEST(NamedPipe, NamesMapBelowTheRuntimeFolder) {
  std::string root = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/valdo-systems/pipes/";
  EXPECT_EQ(PipePath("\\\\.\\pipe\\NamedPipe\\dv1234"), root + "NamedPipe/dv1234");
  // The prefix is matched without regard to case, and the next line shows that it may be left out.
  EXPECT_EQ(PipePath("\\\\.\\PIPE\\NamedPipe\\tl99"), root + "NamedPipe/tl99");
  EXPECT_EQ(PipePath("NamedPipe\\dv1"), root + "NamedPipe/dv1");
}

TEST(NamedPipe, NamesThatCouldLeaveThePipesFolderAreRefused) {
  // Backslashes separate folders, so each part becomes a path component. Empty parts, "..", a
  // leading dot, a slash and a control character must all be refused before a path is built.
  for (const char* bad : {"", "\\\\.\\pipe\\", "\\\\.\\pipe\\..\\x", "\\\\.\\pipe\\NamedPipe\\..",
                          "\\\\.\\pipe\\a/b", "\\\\.\\pipe\\NamedPipe\\\\dv1", "\\\\.\\pipe\\.hidden",
                          "\\\\.\\pipe\\NamedPipe\\dv\n1"})
    EXPECT_THROW(PipePath(bad), std::invalid_argument) << bad;
}

TEST(NamedPipe, ReadsAndConnectsTimeOut) {
  EXPECT_EQ(ConnectPipe("\\\\.\\pipe\\NamedPipe\\nobody", 50ms), nullptr);
  PipeListener listener("\\\\.\\pipe\\NamedPipe\\dvlocal");
  // Connecting works before Accept is called, because the listening socket queues the connection;
  // one thread can therefore play both sides.
  auto client = ConnectPipe("\\\\.\\pipe\\NamedPipe\\dvlocal", 5s);
  auto served = listener.Accept(5s);
  ASSERT_TRUE(client && served);
  std::string got;
  EXPECT_EQ(client->Read(got, 50ms), PipeStatus::Timeout);
  ASSERT_EQ(served->Write("x\r", 1s), PipeStatus::Ok);
  EXPECT_EQ(client->Read(got, 5s), PipeStatus::Ok);
  EXPECT_EQ(got, "x\r");
  // Destroying the server's end must show up at the client as Closed, not as another timeout.
  served.reset();
  EXPECT_EQ(client->Read(got, 5s), PipeStatus::Closed);
  EXPECT_EQ(listener.Accept(20ms), nullptr);
}

TEST(NamedPipe, ALiveNameIsTakenAndADeadOneIsReplaced) {
  {
    PipeListener live("\\\\.\\pipe\\NamedPipe\\dvtaken");
    try {
      PipeListener second("\\\\.\\pipe\\NamedPipe\\dvtaken");
      // Reached only when the second constructor did not throw.
      ADD_FAILURE() << "a second server took a live name";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), EADDRINUSE);
    }
  }
  auto dead = StartHelper({"pipe-server", "\\\\.\\pipe\\NamedPipe\\dvdead"});
  // The connection proves that the helper is listening; killed any earlier, it might not have
  // created its socket yet.
  ASSERT_TRUE(ConnectPipe("\\\\.\\pipe\\NamedPipe\\dvdead", 10s));
  KillAndReap(*dead);
  EXPECT_EQ(EnumeratePipes("\\\\.\\pipe\\NamedPipe\\dvdead").size(), 1u);  // left behind
  EXPECT_EQ(ConnectPipe("\\\\.\\pipe\\NamedPipe\\dvdead", 50ms), nullptr);
  // The name still exists but nobody answers on it, so the listener has to replace it instead of
  // reporting it as taken.
  PipeListener replacement("\\\\.\\pipe\\NamedPipe\\dvdead");
  EXPECT_TRUE(ConnectPipe("\\\\.\\pipe\\NamedPipe\\dvdead", 5s));
}

TEST(NamedPipe, StopEndsAWaitingAccept) {
  PipeListener listener("\\\\.\\pipe\\NamedPipe\\dvstop");
  std::unique_ptr<PipeConnection> accepted;
  bool returned = false;
  std::thread waiter([&] {
    accepted = listener.Accept();
    returned = true;
  });
  // Stop may run before or after the thread has entered Accept; either order must end the wait.
  listener.Stop();
  waiter.join();
  // returned and accepted are plain variables, read only after join, which orders them after the
  // thread's writes.
  EXPECT_TRUE(returned);
  EXPECT_EQ(accepted, nullptr);
  EXPECT_EQ(listener.Accept(), nullptr);  // and every later wait too
}

}  // namespace
