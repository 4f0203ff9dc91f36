/*
 * Tests the script host at two levels: through Run with the output captured in a stream, and as a
 * separate process whose exit code and printed text are compared. Many of the scripts create
 * Valdo.TestCalculator by name, so that object must be available where the tests run. The process
 * tests write their scripts to a folder and merge standard error into standard output.
 */
#include "platform/script/script.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "testsupport/sandbox.h"

using valdo::script::Run;

namespace {

struct Outcome {
  int exitCode;
  std::string out;
  std::string message;
};

Outcome RunText(const std::string& script, std::vector<std::string> args = {}) {
  std::ostringstream out;
  auto r = Run(script, args, out);
  return {r.exitCode, out.str(), r.message};
}

}  // namespace

TEST(Script, DrivesAServerByName) {
  // In a raw string the \" and \t of the last statement reach the script as written, so the
  // script's own lexer resolves them.
  Outcome o = RunText(R"(# a comment
let calc = CreateObject("Valdo.TestCalculator")
calc.Name = "first " & arg(1)
print calc.Name, calc.Add(2, 3), calc.Flag
calc.Flag = true
ok = calc.SumInto(30000, 30000, out sum)
print ok, sum
child = calc.CreateChild("kid")
print child.Name, calc.CreateChild("x").Name
assert calc.Scale(3) == 30
assert calc.Name != "other"
assert calc.Flag
print calc.Concat("a\"b", "\tc")
)",
                      {"arg"});
  EXPECT_EQ(o.exitCode, 0) << o.message;
  // sum is not assigned before SumInto: out creates it, and 60000 comes back through the reference
  // while the call itself returns False.
  EXPECT_EQ(o.out, "first arg 5 False\nFalse 60000\nkid x\na\"b\tc\n");
}

TEST(Script, AFailedCallStopsWithItsNumberAndDescription) {
  Outcome o = RunText(
      "let calc = CreateObject(\"Valdo.TestCalculator\")\n"
      "print \"before\"\n"
      "calc.Fail(-2147221000, \"out of cheese\")\n"
      "print \"after\"\n");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "before\n");
  // The number is the same 32 bits read as unsigned: 4294967296 - 2147221000 = 2147746296, which
  // is 0x800401F8.
  EXPECT_EQ(o.message, "line 3: error 0x800401F8: out of cheese");
}

TEST(Script, ReportsEachKindOfMistake) {
  struct Case { const char* name; const char* script; int code; const char* message; };
  // Code 2 marks a mistake in the script's text and code 1 a failure while running. The negative
  // literal stands in parentheses because a minus directly after print is not read as part of a
  // number.
  const Case cases[] = {
      {"unknown_member", "c = CreateObject(\"Valdo.TestCalculator\")\nc.Nope", 1, "line 2: error 0x80020006: Unknown name: Nope"},
      {"wrong_argument_count", "c = CreateObject(\"Valdo.TestCalculator\")\nc.Add(1)", 1, "line 2: error 0x8002000E: Wrong number of arguments"},
      {"type_mismatch", "c = CreateObject(\"Valdo.TestCalculator\")\nc.Add(\"x\", 1)", 1, "line 2: error 0x80020005: Type mismatch."},
      {"unknown_progid", "c = CreateObject(\"No.Such\")", 1, "line 1: error 0x800401F3: The ProgID No.Such is not registered"},
      {"undefined_variable", "print x", 2, "line 1: syntax error: undefined variable x"},
      {"unterminated_string", "print \"abc", 2, "line 1: syntax error: unterminated string"},
      {"trailing_tokens", "print 1 2", 2, "line 1: syntax error: unexpected '2'"},
      {"failed_assertion", "assert 1 == 2", 1, "line 1: assertion failed: 1 == 2"},
      {"member_of_non_object", "x = 5\nprint x.Name", 1, "line 2: error 0x80020005: Type mismatch."},
      {"missing_argument", "print arg(1)", 1, "line 1: error 0x8002000B: no script argument 1"},
      {"integer_above_int64", "print 9223372036854775808", 2, "line 1: syntax error: integer 9223372036854775808 is out of range"},
      {"integer_below_int64", "print (-9223372036854775809)", 2, "line 1: syntax error: integer -9223372036854775809 is out of range"},
  };
  for (const Case& c : cases) {
    Outcome o = RunText(c.script);
    // The case name is added to the failure output to show which row went wrong.
    EXPECT_EQ(o.exitCode, c.code) << c.name;
    EXPECT_EQ(o.message, c.message) << c.name;
  }
}

// Covers the largest and smallest int64_t, and 2147483648, the first value above int32_t. The
// negative one needs no parentheses, as it follows a comma.
TEST(Script, IntegerLiteralsReachTheEndsOfTheirRange) {
  Outcome o = RunText("print 9223372036854775807, -9223372036854775808, 2147483648");
  EXPECT_EQ(o.exitCode, 0) << o.message;
  EXPECT_EQ(o.out, "9223372036854775807 -9223372036854775808 2147483648\n");
}

// A hostile script nests far deeper than any real one: the program must refuse it, not crash.
TEST(Script, DeepNestingIsASyntaxErrorOfTheProgram) {
  auto dir = valdo::testsupport::NewFolder("script");
  struct Case {
    const char* name;
    std::string open, close;
  } cases[] = {{"parentheses", "(", ")"}, {"calls", "env(", ")"}};
  // Both openings lead back into Expr, the parenthesis through Primary and env( through Args, so
  // both must meet the same limit.
  for (const Case& c : cases) {
    std::string deep = "print ";
    for (int i = 0; i < 10000; ++i) deep += c.open;
    deep += "\"x\"";
    for (int i = 0; i < 10000; ++i) deep += c.close;
    valdo::testsupport::WriteFile(dir / "deep.txt", deep + "\n");
    // A separate process is used so that a stack overflow would end the child by a signal and fail
    // WIFEXITED, without taking the test program down.
    std::string cmd = "'" SCRIPTHOST_PATH "' '" + (dir / "deep.txt").string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose waits for the child, so the pipe is drained first; otherwise a child with much output
    // could block on a full pipe.
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.name;
    EXPECT_EQ(out, "scripthost: line 1: syntax error: expression nested deeper than 256 levels\n") << c.name;
  }
  // Modest nesting must still pass, so the limit refuses depth and not parentheses as such.
  Outcome shallow = RunText("print ((((((((((1))))))))))");
  EXPECT_EQ(shallow.exitCode, 0) << shallow.message;
}

TEST(Script, TheProgramExitsNonZeroOnABadCall) {
  auto dir = valdo::testsupport::NewFolder("script");
  valdo::testsupport::WriteFile(dir / "good.txt", "c = CreateObject(\"Valdo.TestCalculator\")\nprint c.Add(arg(1), 1)\n");
  valdo::testsupport::WriteFile(dir / "bad.txt", "c = CreateObject(\"Valdo.TestCalculator\")\nc.Fail(-2147467259, \"boom\")\n");
  // arg enters the command unquoted: an empty one adds no argument, and one with spaces would
  // become several.
  auto run = [&](const std::string& file, const std::string& arg, std::string& out) {
    std::string cmd = "'" SCRIPTHOST_PATH "' '" + (dir / file).string() + "' " + arg + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[256];
    out.clear();
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    return WEXITSTATUS(pclose(p));
  };
  std::string out;
  EXPECT_EQ(run("good.txt", "41", out), 0);
  EXPECT_EQ(out, "42\n");
  EXPECT_EQ(run("bad.txt", "", out), 1);
  // The exit code is just 1; the error number shows only in the message, where -2147467259 appears
  // as 0x80004005.
  EXPECT_EQ(out, "scripthost: line 2: error 0x80004005: boom\n");
}
