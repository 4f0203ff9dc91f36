// The project string's forms: which file an open tests, where a direct connection is allowed,
// where the journal check runs, the direct connection's string and the masked log form.
#include <gtest/gtest.h>

#include "open/projectstring.h"

namespace tessaly {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The last three fields are the expected answers of FilePath, CanUseDirectConnection
// and NeedsJournalCheck.
struct StringCase {
  const char* name;
  const char* projectString;
  const char* filePath;
  bool direct;
  bool journal;
};

// A semicolon before the extension belongs to the path: "/p/a;b.qtl;User=u;Password=p" is cut at
// the second one, giving "/p/a;b.qtl". Strings with " --- " come back whole, even when the part
// before it ends in ".qtl", and then need no journal check. The check is for ".qtl" in either
// case, not for ".qtlx".
const StringCase kCases[] = {
    {"jet_file", "/p/a.tlp", "/p/a.tlp", true, false},
    {"sqlite_file", "/p/a.qtl", "/p/a.qtl", false, true},
    {"sqlite_upper_case", "/p/A.QTL", "/p/A.QTL", false, true},
    {"sqlite_x_file", "/p/a.qtlx", "/p/a.qtlx", false, false},
    {"sqlite_x_mixed_case", "/p/a.QtLx", "/p/a.QtLx", false, false},
    {"firebird_file", "/p/a.FTLP", "/p/a.FTLP", false, false},
    {"root_item_on_a_file", "/p/a.qtl;DorvaneRoot=Model.Requirements", "/p/a.qtl", false, true},
    {"semicolon_in_the_path", "/p/a;b/c;d.qtl", "/p/a;b/c;d.qtl", false, true},
    {"semicolon_in_the_path_and_items", "/p/a;b.qtl;User=u;Password=p", "/p/a;b.qtl", false, true},
    {"semicolon_in_the_path_and_root", "/p/a;b.qtl;DorvaneRoot={G}", "/p/a;b.qtl", false, true},
    {"server", "db --- DBType=1;Connect=Provider=SQLOLEDB;Data Source=srv", "db --- DBType=1;Connect=Provider=SQLOLEDB;Data Source=srv", true, false},
    {"cloud", "c --- ;Connect=Cloud=protocol:http", "c --- ;Connect=Cloud=protocol:http", false, false},
    {"connect_ex", "c --- DBType=0;ConnectEx=x", "c --- DBType=0;ConnectEx=x", false, false},
    {"server_named_like_sqlite", "a.qtl --- DBType=1;Connect=x", "a.qtl --- DBType=1;Connect=x", true, false},
};

class ProjectStringCases : public ::testing::TestWithParam<StringCase> {};

TEST_P(ProjectStringCases, FileDirectConnectionAndJournal) {
  const StringCase& c = GetParam();
  EXPECT_EQ(ProjectString::FilePath(c.projectString), c.filePath);
  EXPECT_EQ(ProjectString::CanUseDirectConnection(c.projectString), c.direct);
  EXPECT_EQ(ProjectString::NeedsJournalCheck(c.projectString), c.journal);
}

INSTANTIATE_TEST_SUITE_P(Forms, ProjectStringCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectString, MakeConnectionString) {
  EXPECT_EQ(ProjectString::MakeConnectionString("/p/a.tlp"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/p/a.tlp");
  // The value of Connect runs to the end of the string, with its own semicolons and equals signs.
  EXPECT_EQ(ProjectString::MakeConnectionString("db --- DBType=1;Connect=Provider=SQLOLEDB;Password=x;Data Source=s"),
            "Provider=SQLOLEDB;Password=x;Data Source=s");
  // Without a Connect item there is nothing to connect with, and the result is empty.
  EXPECT_EQ(ProjectString::MakeConnectionString("db --- DBType=1;User=u"), "");
}

// A masked value ends at the next semicolon outside quotes, so "x;y" in quotes goes as a whole,
// and a doubled quote inside does not end it. Keys match in any case, also right after "Connect=".
// An empty password gets the four stars too, so the log does not tell that it was empty.
TEST(ProjectString, PasswordsNeverReachALogInTheClear) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/p/a.qtl", "/p/a.qtl"},
      {"/p/a.qtl;User=alice;Password=s3cr=t", "/p/a.qtl;User=alice;Password=****"},
      {"db --- DBType=1;Connect=Provider=SQLOLEDB;pwd=x;User ID=sa", "db --- DBType=1;Connect=Provider=SQLOLEDB;pwd=****;User ID=sa"},
      {"db --- DBType=1;Connect=Password=x", "db --- DBType=1;Connect=Password=****"},
      {"a;PASSWORD=;b", "a;PASSWORD=****;b"},
      {"/p/a.qtl;User=alice;Password=\"x;y\"", "/p/a.qtl;User=alice;Password=****"},
      {"db --- DBType=4;Connect=Password=\"a\"\";b\";Server=h", "db --- DBType=4;Connect=Password=****;Server=h"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProjectString::MaskPasswords(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tessaly
