/*
 * Runs real child processes and checks what reaches them and what comes back. The helper reports
 * through its exit code or through a file, which the test reads after the child has ended.
 * RunProcess covers the whole run including the wait, while Process::Start gives an object that
 * the test waits on and terminates itself. The last test replaces the program behind ShellOpen
 * with a script named in the environment.
 */
#include "platform/win/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "support.h"
#include "testsupport/sandbox.h"

using namespace valdo::win;
using namespace valdo::win::test;
using namespace std::chrono_literals;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;
using valdo::testsupport::WriteFile;

namespace {

class ExitCode : public testing::TestWithParam<int> {};

TEST_P(ExitCode, ComesBackFromTheChild) {
  RunResult r = RunProcess({HelperPath(), "exit", std::to_string(GetParam())}, 30s);
  EXPECT_EQ(r.status, RunResult::Status::Exited);
  EXPECT_EQ(r.exitCode, GetParam());
}

// 255 is the largest value that an exit status carries, since only its low eight bits survive.
INSTANTIATE_TEST_SUITE_P(Codes, ExitCode, testing::Values(0, 1, 4, 255));

TEST(Process, ArgumentsArriveUnchangedWithoutAShell) {
  // A shell would split, expand or run most of these; the empty argument and the one that looks
  // like an option must arrive as well.
  std::vector<std::string> args{"with space",  "\"quoted\"", "semi;colon", "$(touch pwned)", "`id`",
                                "back\\slash", "'single'",   "",           "*",              "a|b&c>d",
                                "-rf",         "ü日本"};
  std::string out = (NewFolder("argv") / "args").string();
  std::vector<std::string> argv{HelperPath(), "argv", out};
  argv.insert(argv.end(), args.begin(), args.end());
  ASSERT_EQ(RunProcess(argv, 30s).exitCode, 0);
  std::string expected;
  // Each argument ends with a zero byte, which no argument can contain, so the empty one still
  // shows up as a lone zero.
  for (const std::string& a : args) expected += a + '\0';
  EXPECT_EQ(ReadFile(out), expected);
  // The file would exist in the current folder if a shell had run "$(touch pwned)".
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(Process, WorkingFolderAndOutputFileAreHonoured) {
  std::filesystem::path dir = NewFolder("work dir");
  std::string log = (NewFolder("log") / "out.log").string();
  ProcessOptions options;
  options.workingDirectory = dir.string();
  options.outputFile = log;
  ASSERT_EQ(RunProcess({HelperPath(), "print-cwd"}, 30s, options).exitCode, 0);
  // The child sees its folder with links resolved, hence canonical; the helper adds the "!".
  EXPECT_EQ(ReadFile(log), std::filesystem::canonical(dir).string() + "!");
}

TEST(Process, AMissingProgramDoesNotStart) {
  RunResult r = RunProcess({"/nonexistent/program"});
  EXPECT_EQ(r.status, RunResult::Status::NotStarted);
  // The failed start must be told apart from a program that ran and returned an error code.
  EXPECT_EQ(r.error, ENOENT);
  EXPECT_EQ(RunProcess({"no-such-program-in-path"}).status, RunResult::Status::NotStarted);
}

TEST(Process, AWaitTimesOutAndTheProcessCanBeTerminated) {
  auto p = Process::Start({HelperPath(), "sleep", "20000"});
  // No value means that the process is still running.
  EXPECT_EQ(p->Wait(50ms), std::nullopt);
  EXPECT_TRUE(p->Terminate());
  // Death by a signal is reported as 128 plus its number, here 9 for SIGKILL, so 137.
  EXPECT_EQ(p->Wait(10s), 128 + 9);
  // The child has been collected by now and its id may belong to another process, so nothing may
  // be signalled.
  EXPECT_FALSE(p->Terminate());
  EXPECT_EQ(RunProcess({HelperPath(), "sleep", "300"}, 50ms).status, RunResult::Status::TimedOut);
}

TEST(Process, ShellOpenHandsTheTargetOverAsOneArgument) {
  std::filesystem::path dir = NewFolder("opener");
  std::string recorded = (dir / "target").string();
  std::string opener = (dir / "opener").string();
  // The script stores its first argument without a line end and exits with OPENER_EXIT, or 0 when
  // that is unset.
  WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + recorded + "'\nexit ${OPENER_EXIT:-0}\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  ::setenv("VALDO_SHELL_OPEN", opener.c_str(), 1);
  EXPECT_TRUE(ShellOpen("/tmp/a file; rm -rf $(x).qtl"));
  EXPECT_EQ(ReadFile(recorded), "/tmp/a file; rm -rf $(x).qtl");
  EXPECT_TRUE(ShellOpen("-n.txt"));
  // The "./" in front keeps the opener from taking the name for an option.
  EXPECT_EQ(ReadFile(recorded), "./-n.txt");
  ::setenv("OPENER_EXIT", "3", 1);
  std::string error;
  EXPECT_FALSE(ShellOpen("https://example.invalid/", &error));
  EXPECT_NE(error.find("exit code 3"), std::string::npos) << error;
  ::unsetenv("OPENER_EXIT");
  ::setenv("VALDO_SHELL_OPEN", "/nonexistent/opener", 1);
  EXPECT_FALSE(ShellOpen("x", &error));
  ::unsetenv("VALDO_SHELL_OPEN");
}

}  // namespace
