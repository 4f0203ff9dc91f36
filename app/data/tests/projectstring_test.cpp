// Project strings: the log form, the password substitution, the caption, and shortcut files
// read from real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "apptesting.h"
#include "data/projectstring.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "platform/text/utf.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
namespace fs = std::filesystem;

namespace {

// Row shared by the tables of the log line and the caption: name labels a failure, in goes to the
// function, and out is compared as a whole string, so text around the changed part is checked too.
struct Case {
  const char* name;
  std::string in;
  std::string out;
};

// The key keeps its own spelling (password, PWD) and just the value becomes xxx, up to the next
// semicolon or the end of the string. Fields behind the password must survive, and a string
// without one comes back unchanged behind the "FilePath = " prefix.
TEST(ProjectString, TheLogLineShowsEveryPasswordAsXxx) {
  const Case cases[] = {
      {"middle", "Repo --- DBType=1;Connect=Provider=P;Password=s3;Data Source=db",
       "FilePath = Repo --- DBType=1;Connect=Provider=P;Password=xxx;Data Source=db"},
      {"last", "Repo --- DBType=1;Password=s3", "FilePath = Repo --- DBType=1;Password=xxx"},
      {"first", "Repo --- Password=s3;UID=me", "FilePath = Repo --- Password=xxx;UID=me"},
      {"lower_case", "Repo --- UID=me;password=s3;X=1", "FilePath = Repo --- UID=me;password=xxx;X=1"},
      {"pwd", "Repo --- UID=me;PWD=s3", "FilePath = Repo --- UID=me;PWD=xxx"},
      {"file_login", "/p/main.qtlx;User=alice;Password=a-pass", "FilePath = /p/main.qtlx;User=alice;Password=xxx"},
      {"absent", "Repo --- DBType=1;Data Source=db", "FilePath = Repo --- DBType=1;Data Source=db"},
      {"path", "/p/main.qtlx", "FilePath = /p/main.qtlx"},
  };
  // EXPECT, unlike ASSERT, goes on after a failure, so one run names all the failing rows.
  for (const Case& c : cases) EXPECT_EQ(MaskedProjectStringLine(c.in), c.out) << c.name;
}

// An existing Password or PWD field, in either case, takes the new value where it stands; without
// one, ";Password=" is added at the end. An empty password empties the value but keeps the key. A
// semicolon or a quote in the value puts it in double quotes, with inner quotes doubled: a"b
// becomes "a""b". Without the quotes, x;Server=evil would be read as a second field.
TEST(ProjectString, APasswordIsSubstitutedInPlaceOrAppendedAndQuotedWhenItCouldAddFields) {
  struct Sub {
    const char* name;
    std::string in, password, out;
  } cases[] = {
      {"replacing", "R --- A=1;Password=old;B=2", "new", "R --- A=1;Password=new;B=2"},
      {"replacing_last", "R --- A=1;Password=old", "new", "R --- A=1;Password=new"},
      {"replacing_lower_case", "R --- A=1;pwd=old;B=2", "new", "R --- A=1;pwd=new;B=2"},
      {"appending", "R --- A=1;B=2", "new", "R --- A=1;B=2;Password=new"},
      {"empty", "R --- A=1;Password=old;B=2", "", "R --- A=1;Password=;B=2"},
      {"semicolon_quoted", "R --- A=1;Password=old;B=2", "x;Server=evil", "R --- A=1;Password=\"x;Server=evil\";B=2"},
      {"quote_doubled", "R --- A=1", "a\"b", "R --- A=1;Password=\"a\"\"b\""},
      {"file_path", "/p/main.qtlx;User=alice;Password=wrong", "a-pass", "/p/main.qtlx;User=alice;Password=a-pass"},
  };
  for (const Sub& c : cases) EXPECT_EQ(SubstitutePassword(c.in, c.password), c.out) << c.name;
  // What was substituted is masked whole in the log.
  EXPECT_EQ(MaskedProjectStringLine(SubstitutePassword("R --- A=1;B=2", "x;C=3")), "FilePath = R --- A=1;B=2;Password=xxx");
}

// The name ends at the " --- " mark or at the login fields, and starts behind the last separator
// before that end: HOST\Repo --- DBType=1 gives HOST\Repo, then Repo. The end has to be settled
// first, since the last slash of /p/pw.qtlx;User=dave;Password=a/b lies in the password and would
// give b. A mark or separator at position 0 would leave an empty name, so the string stays whole,
// with its password masked. A semicolon alone ends nothing: a;b.qtlx is a file name.
TEST(ProjectString, TheCaptionIsTheFileNameOrTheRepositoryName) {
  const Case cases[] = {
      {"windows_path", "C:\\Projects\\Main.qtlx", "Main.qtlx"},
      {"slash_path", "/home/me/projects/Main.qtlx", "Main.qtlx"},
      {"connection_string", "Sales repo --- DBType=1;Connect=Provider=P;Password=s3", "Sales repo"},
      {"bare_name", "Main.qtlx", "Main.qtlx"},
      {"server_name_with_backslash", "HOST\\Repo --- DBType=1", "Repo"},
      {"mark_at_start", " --- DBType=1", " --- DBType=1"},
      {"separator_at_start", "\\Main.qtlx", "\\Main.qtlx"},
      {"login_fields", "/p/pw.qtlx;User=dave;Password=s3cret", "pw.qtlx"},
      {"slash_in_the_password", "/p/pw.qtlx;User=dave;Password=a/b", "pw.qtlx"},
      {"root_field", "C:\\p\\x.qtlx;DorvaneRoot={1-2}", "x.qtlx"},
      {"semicolon_in_the_file_name", "/p/a;b.qtlx;Password=s3", "a;b.qtlx"},
      {"password_behind_a_leading_mark", " --- DBType=1;Password=s3", " --- DBType=1;Password=xxx"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProjectDisplayName(c.in), c.out) << c.name;
}

TEST(ProjectString, EndingsCompareWithoutCaseOnTheWholeString) {
  EXPECT_TRUE(HasProjectEnding("/p/Main.QtLx", ".QTLX"));
  EXPECT_TRUE(HasProjectEnding("/p/main.dve", ".DVE"));
  EXPECT_FALSE(HasProjectEnding("/p/main.qtlx", ".QTL"));
  // The string is shorter than the ending, so a comparison counted back from the end must not
  // begin before its start.
  EXPECT_FALSE(HasProjectEnding("tl", ".QTL"));
  // The spaces belong to the mark; dashes without them may be part of a file name.
  EXPECT_TRUE(IsConnectionString("R --- A=1"));
  EXPECT_FALSE(IsConnectionString("R---A=1"));
}

// Shortcut files as the modelling tool writes them, and files that only look like one.
class Shortcut : public ::testing::Test {
 protected:
  // Writes the bytes as they are given, so each test decides on the encoding, the byte order mark
  // and the line end.
  std::string File(const std::string& name, const std::string& bytes) {
    fs::path p = folder_ / name;
    valdo::testsupport::WriteFile(p, bytes);
    return p.string();
  }
  // The result carries no byte order mark; the test that needs one puts FF FE in front by hand.
  static std::string Utf16(const std::string& text) { return valdo::text::Utf8ToUtf16LeBytes(text); }
  // Builds a real project database, whatever ending the name has; this lets a test make a database
  // that is called .DVE like a shortcut.
  std::string Project(const std::string& name) {
    std::string path = (folder_ / name).string();
    valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 1, .tagsPerRequirement = 0,
                                                   .relations = 0, .historyPerRequirement = 0});
    return path;
  }

  // GoogleTest makes a new fixture object for each test, so the recorded message boxes and log
  // lines start empty every time.
  fs::path folder_ = valdo::testsupport::NewFolder("shortcut");
  dorvane::testing::MessageBoxes boxes_;
  dorvane::testing::DebugLines log_;
};

// The target runs from behind "TLConnectString:" to the line end. A CR LF left on it, or text of
// the second line, would make a path that does not exist.
TEST_F(Shortcut, AStoredPathWithCrLfIsTheEffectiveStringWhenTheFileExists) {
  std::string project = Project("main.qtlx");
  std::string shortcut = File("main.lnk", Utf16("TLConnectString:" + project + "\r\nsecond line ignored\r\n"));
  std::string effective;
  EXPECT_TRUE(ResolveProjectShortcut(shortcut, effective));
  EXPECT_EQ(effective, project);
  EXPECT_TRUE(log_.Has("Shortcut FilePath = " + project));
  EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(Shortcut, AMissingTargetOrAMissingFileIsMessage506WithThatPath) {
  std::string missing = (folder_ / "gone.qtlx").string();
  std::string shortcut = File("gone.dve", Utf16("TLConnectString:" + missing + "\r\n"));
  // The first string is an existing shortcut to a missing file, the second names the missing file
  // itself with login fields. Both must report the same bare path, neither the shortcut's own nor
  // the fields.
  for (const std::string& given : {shortcut, missing + ";User=alice;Password=secret"}) {
    std::string effective;
    EXPECT_FALSE(ResolveProjectShortcut(given, effective)) << given;
  }
  std::string message = "File Not Found. (" + missing + ")";
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{message, message}));
  EXPECT_EQ(log_.Containing("CDorvaneData::Open File Not Found ERROR END [" + message + "]").size(), 2u);
  // The second string carried a password, so the whole log is searched for it, not just the line
  // of the message.
  for (const std::string& line : log_.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// Each of the first five files misses one mark of a shortcut: bytes before the key, one byte per
// character, a key in other case, or too few bytes to hold the key. The last two are databases.
// All come back under their own path, without a message or a shortcut log line.
TEST_F(Shortcut, FilesThatAreNotShortcutsAreProjectFiles) {
  std::string project = Project("main.qtlx");
  // The ending alone does not make a shortcut: this .DVE file is a database, so the contents
  // decide.
  std::string database = Project("old.DVE");
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"byte_order_mark", File("bom.lnk", "\xFF\xFE" + Utf16("TLConnectString:" + project))},
      {"utf8_text", File("utf8.lnk", "TLConnectString:" + project + "\r\n")},
      {"other_first_line", File("other.lnk", Utf16("TLConnectStrinG:" + project + "\r\n"))},
      {"short_file", File("short.lnk", "T")},
      {"empty_file", File("empty.lnk", "")},
      {"dve_database", database},
      {"project_file", project},
  };
  for (const auto& c : cases) {
    std::string effective;
    EXPECT_TRUE(ResolveProjectShortcut(c.path, effective)) << c.name;
    EXPECT_EQ(effective, c.path) << c.name;
  }
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_TRUE(log_.Containing("Shortcut FilePath").empty());
}

// Without a line end the target reaches to the end of the file. The effective string keeps the
// real password, since the connection needs it; the log line gets the masked form.
TEST_F(Shortcut, ADveShortcutAndAConnectionStringTargetAreFollowedAndLoggedMasked) {
  std::string target = "Repo --- DBType=1;Connect=Provider=P;Password=s3cret;Data Source=db";
  std::string shortcut = File("repo.DVE", Utf16("TLConnectString:" + target));  // no line end
  std::string effective;
  EXPECT_TRUE(ResolveProjectShortcut(shortcut, effective));
  EXPECT_EQ(effective, target);
  EXPECT_TRUE(log_.Has("Shortcut FilePath = Repo --- DBType=1;Connect=Provider=P;Password=xxx;Data Source=db"));
  // Given directly, a connection string is passed on as it is; it names no file that could be
  // looked for.
  std::string connection;
  EXPECT_TRUE(ResolveProjectShortcut(target, connection));
  EXPECT_EQ(connection, target);
}

// The file is looked up by the part before the login fields, yet the answer must still hold the
// fields, because the later login takes them from there.
TEST_F(Shortcut, AFileWithLoginFieldsIsOpenedByItsPathAndKeepsThem) {
  std::string project = Project("secure.qtlx");
  std::string given = project + ";User=alice;Password=a-pass";
  std::string effective;
  EXPECT_TRUE(ResolveProjectShortcut(given, effective));
  EXPECT_EQ(effective, given);
}

// The project is read here at each open, while this process may hold it open in SQLite (the
// baseline window keeps its own connection over the reload after a restore). The read must not
// give up the process's locks on the file: without them another program's sqlite3 takes the
// write-ahead journal for unused and removes it, and every later save of this process lands in
// a journal that no other program sees.
TEST_F(Shortcut, ReadingAProjectHeldOpenLeavesItsSavesSeenByOtherPrograms) {
  const std::string project = Project("held.qtlx");
  valdo::modeltool::storage::Database window(project, valdo::modeltool::storage::Database::OpenMode::Project);
  // SQLite opens a database file lazily, so a statement has to run before this connection really
  // holds the file and its locks.
  window.prepare("select count(*) from t_package").step();
  std::string effective;
  // POSIX record locks belong to the process: closing any descriptor of a file drops all the locks
  // the process has on it, those of SQLite included. A plain open, read and close here would
  // therefore unlock the window's connection.
  EXPECT_TRUE(ResolveProjectShortcut(project, effective));
  // This is the other program: when it closes as what seems the last user, SQLite clears away the
  // journal. The save below comes after that on purpose.
  EXPECT_EQ(dorvane::testing::RunSqlite(project, "select count(*) > 0 from t_package"), "1");
  window.prepare("update t_package set Notes = 'saved after the read' where Package_ID = (select min(Package_ID) "
                 "from t_package)")
      .run();
  EXPECT_EQ(dorvane::testing::RunSqlite(project, "select count(*) from t_package where Notes = 'saved after the read'"),
            "1");
}

// A pipe held the program for ever: its open waits for a writer that never comes.
TEST_F(Shortcut, APipeOrADeviceIsRefusedAsAMissingFileBeforeAnythingOpensIt) {
  const std::string fifo = (folder_ / "pipe.qtlx").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string shortcut = File("pipe.lnk", Utf16("TLConnectString:" + fifo + "\r\n"));
  // named is the path the message must show: login fields are cut off, and a shortcut is replaced
  // by its target. /dev/zero stands for a device whose reading would never reach an end.
  const struct {
    std::string given, named;
  } cases[] = {{fifo, fifo}, {fifo + ";User=alice", fifo}, {shortcut, fifo}, {"/dev/zero", "/dev/zero"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // The rows share one recorder, and each expects exactly one message.
    boxes_.Clear();
    // A blocked open cannot be cancelled from outside, so the call runs on its own thread and the
    // test can time its wait. The captured references stay valid, as get() below waits for the
    // thread before the row ends.
    auto answer = std::async(std::launch::async, [&] {
      std::string effective;
      return ResolveProjectShortcut(c.given, effective);
    });
    // Only a guard against a hang: a writer lets a reader that waits go on.
    if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the path was opened and waited on";
      // Opening the write end releases the reader's open, and closing it gives the reader an end
      // of file, so get() can return.
      int writer = ::open(fifo.c_str(), O_WRONLY);
      ::close(writer);
    }
    EXPECT_FALSE(answer.get());
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"File Not Found. (" + c.named + ")"});
  }
}

// A folder exists but cannot be read as a file. Unlike a missing file this is no refusal: the
// answer is true, the string is unchanged, and the cause is found in the log alone.
TEST_F(Shortcut, AReadErrorIsLoggedAndTheStringGoesOnUnchanged) {
  fs::path folder = folder_ / "Afolder";
  fs::create_directories(folder);
  std::string effective;
  EXPECT_TRUE(ResolveProjectShortcut(folder.string(), effective));
  EXPECT_EQ(effective, folder.string());
  EXPECT_TRUE(log_.Has("Is a directory"));
}

}  // namespace
