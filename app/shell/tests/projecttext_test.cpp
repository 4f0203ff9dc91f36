/*
 * Checks the rules for project texts and project files on their own, without a main window. Tables
 * of cases drive the functions that only compute: cleaning a connection text, judging status
 * options, choosing a base file and filtering the dialogs' kinds. The functions that touch the
 * disk run in a new folder for each test, where a refusal is checked together with what it leaves
 * behind. The last test feeds hand-built bytes to the history reader to show where an entry ends.
 */
#include "resources/stringtable.h"
#include "shell/project/projecttext.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apptesting.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;

struct CleanCase {
  const char* name;
  const char* text;
  const char* expected;
};
class CleanProjectTextTest : public ::testing::TestWithParam<CleanCase> {};

// The program folder is passed with its closing slash, so removing it as a prefix leaves a name
// without a leading slash.
TEST_P(CleanProjectTextTest, Cleans) {
  EXPECT_EQ(CleanProjectText(GetParam().text, "/opt/dorvane/"), GetParam().expected);
}

// The folder prefix goes only when " --- " marks a named connection. Type 8 yields its Data
// Source, types 9 and 11 their SRC, but SRC only if a semicolon ends it: "SRC=/srv/p.qtl;" gives
// "/srv/p.qtl", while without the semicolon the whole text comes back. Other types pass unchanged.
const CleanCase kCleanCases[] = {
    {"FileUnchanged", "/home/u/p.qtlx", "/home/u/p.qtlx"},
    {"NamedConnectionLosesProgramFolder", "/opt/dorvane/Server --- DBType=1;Connect=Cloud=a",
     "Server --- DBType=1;Connect=Cloud=a"},
    {"FolderKeptWithoutSeparator", "/opt/dorvane/p.qtlx", "/opt/dorvane/p.qtlx"},
    {"Type8DataSource", "DBType=8;Connect=x;Data Source=/srv/p.qtlx;More=1", "/srv/p.qtlx"},
    {"Type9Src", "DBType=9;Connect=x;SRC=/srv/p.qtl;", "/srv/p.qtl"},
    {"Type11Src", "N --- DBType=11;SRC=/srv/q.qtl;X=1", "/srv/q.qtl"},
    {"Type9WithoutSemicolonAfterSrc", "DBType=9;Connect=x;SRC=/srv/p.qtl", "DBType=9;Connect=x;SRC=/srv/p.qtl"},
    {"Type8WithoutKey", "DBType=8;Connect=x", "DBType=8;Connect=x"},
    {"NoSemicolonAfterType", "DBType=8", "DBType=8"},
    {"OtherType", "DBType=3;Connect=Provider=x;Data Source=y;", "DBType=3;Connect=Provider=x;Data Source=y;"},
};
// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, CleanProjectTextTest, ::testing::ValuesIn(kCleanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusOptionsTest, ChecksAndOutcomes) {
  std::vector<std::string> statuses = {"Proposed", "Approved", "Implemented"};
  std::vector<std::string> types = {"Functional"};
  StatusOptions good{"Proposed", "Implemented", "Approved", "Functional"};
  EXPECT_EQ(CheckStatusOptions(good, statuses, types), StatusCheck::Consistent);
  // Each variant below starts from the consistent options and changes one field, so the result can
  // be put down to that field.
  StatusOptions noType = good;
  noType.initialType.clear();
  EXPECT_EQ(CheckStatusOptions(noType, statuses, types), StatusCheck::Inconsistent);
  // The same inconsistency has two outcomes: with true the user is asked to configure, with false
  // the project is refused.
  EXPECT_EQ(StatusOutcomeFor(CheckStatusOptions(noType, statuses, types), true), StatusOutcome::AskToConfigure);
  EXPECT_EQ(StatusOutcomeFor(CheckStatusOptions(noType, statuses, types), false), StatusOutcome::Refuse);
  StatusOptions same = good;
  // Every name here is known, but the approve status now equals the initial one, and the two must
  // differ.
  same.approveStatus = "Proposed";
  EXPECT_EQ(CheckStatusOptions(same, statuses, types), StatusCheck::Inconsistent);
  StatusOptions unknown = good;
  unknown.finishStatus = "implemented";  // names compare exactly
  EXPECT_EQ(CheckStatusOptions(unknown, statuses, types), StatusCheck::Inconsistent);
  // Consistent options are kept even with false, so the flag matters only once the check has
  // failed.
  EXPECT_EQ(StatusOutcomeFor(StatusCheck::Consistent, false), StatusOutcome::Keep);
}

struct BaseCase {
  int version;
  const char* chosen;
  bool sysML;
  const char* base;
};
class BaseFileTest : public ::testing::TestWithParam<BaseCase> {};
TEST_P(BaseFileTest, Chooses) {
  EXPECT_EQ(NewProjectBaseFile(GetParam().version, GetParam().chosen, GetParam().sysML), GetParam().base);
}
// An ending of .tlp, .tlpx or .qtlx decides the base's ending, even at version 1600. For .dve the
// version decides: 1399 gives .tlp, 1400 .tlpx and 1600 .qtlx. The SysML flag changes the name but
// not the ending.
const BaseCase kBaseCases[] = {
    {1399, "/p/a.dve", false, "DorvaneBase.tlp"},   {1400, "/p/a.dve", false, "DorvaneBase.tlpx"},
    {1399, "/p/a.tlp", false, "DorvaneBase.tlp"},   {1599, "/p/a.tlp", true, "DorvaneBaseSysML.tlp"},
    {1599, "/p/a.tlpx", false, "DorvaneBase.tlpx"}, {1600, "/p/a.tlpx", false, "DorvaneBase.tlpx"},
    {1600, "/p/a.qtlx", false, "DorvaneBase.qtlx"}, {1600, "/p/a.dve", true, "DorvaneBaseSysML.qtlx"},
};
INSTANTIATE_TEST_SUITE_P(Versions, BaseFileTest, ::testing::ValuesIn(kBaseCases));

// Tries both sides of the limits: 1399 and 1400, then 1599 and 1600. The parameterised tests are
// registered under the prefix "Versions/", so sharing the name BaseFileTest causes no clash.
TEST(BaseFileTest, DefaultsAndSample) {
  EXPECT_EQ(DefaultBaseFile(1399), "DorvaneBase.tlp");
  EXPECT_EQ(DefaultBaseFile(1400), "DorvaneBase.tlpx");
  EXPECT_EQ(DefaultBaseFile(1599), "DorvaneBase.tlpx");
  EXPECT_EQ(DefaultBaseFile(1600), "DorvaneBase.qtlx");
  EXPECT_EQ(SampleProjectFile(1399), "DorvaneSample.tlp");
  EXPECT_EQ(SampleProjectFile(1599), "DorvaneSample.tlpx");
  EXPECT_EQ(SampleProjectFile(1621), "DorvaneSample.qtlx");
  // A dot in a folder's name does not start an extension. The extension comes back without its dot
  // and with its case unchanged.
  EXPECT_EQ(FileExtension("/a.b/c"), "");
  EXPECT_EQ(FileExtension("/a/c.QTLX"), "QTLX");
}

struct CopyBaseFixture : ::testing::Test {
  fs::path dir = valdo::testsupport::NewFolder("copybase");
  // Writes the text to a file in the test's folder, replacing one of the same name, and returns
  // its full path.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string()) << text;
    return (dir / name).string();
  }
};

TEST_F(CopyBaseFixture, CopyBaseChecks) {
  std::string baseTlp = Write("base.tlp", "base");
  std::string full;
  // Zero means accepted; any other number tells the reason for the refusal. The accepted path is
  // handed back in the last argument.
  EXPECT_EQ(CheckCopyBaseProject((dir / "other name.tlp").string(), baseTlp, full), 0u);
  EXPECT_EQ(full, (dir / "other name.tlp").string());
  // Endings are compared without regard to case, so .TLP fits a .tlp base, while .tlpx on the next
  // line is another kind and is refused.
  EXPECT_EQ(CheckCopyBaseProject((dir / "new.TLP").string(), baseTlp, full), 0u);
  EXPECT_EQ(CheckCopyBaseProject((dir / "new.tlpx").string(), baseTlp, full), 355u);
  EXPECT_EQ(CheckCopyBaseProject("", baseTlp, full), 608u);
  EXPECT_EQ(CheckCopyBaseProject((dir / "n.tlp").string(), (dir / "missing.tlp").string(), full), 506u);
  std::string existing = Write("existing.tlp", "keep me");
  EXPECT_EQ(CheckCopyBaseProject(existing, baseTlp, full), 561u);
}

TEST_F(CopyBaseFixture, CreateNewProjectNeverOverwritesAndMakesTheCopyWritable) {
  dorvane::testing::MessageBoxes boxes;
  // The base is made read-only on the next line, because a copy that took over its permissions
  // would be a project that cannot be written.
  std::string base = Write("base.qtlx", "base content");
  ::chmod(base.c_str(), 0444);
  std::string target = (dir / "made.qtlx").string();
  ASSERT_TRUE(CreateNewProject(target, base));
  EXPECT_EQ(valdo::testsupport::ReadFile(target), "base content");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::owner_write);

  std::string existing = Write("existing.qtlx", "keep me");
  EXPECT_FALSE(CreateNewProject(existing, base));
  EXPECT_EQ(valdo::testsupport::ReadFile(existing), "keep me");
  ASSERT_FALSE(boxes.Shown().empty());
  EXPECT_EQ(boxes.Shown().back().text, "Failed to create file (" + existing + ").");

  // With no base to copy, the message names the base and not the target.
  EXPECT_FALSE(CreateNewProject((dir / "x.qtlx").string(), (dir / "none.qtlx").string()));
  EXPECT_EQ(boxes.Shown().back().text, "File Not Found. (" + (dir / "none.qtlx").string() + ")");
  EXPECT_FALSE(CreateNewProject("", base));
  EXPECT_EQ(boxes.Shown().back().text, "The file is not correctly specified.");
}

TEST_F(CopyBaseFixture, WriteAccessIsTriedNotAsked) {
  EXPECT_TRUE(GetACLAccess(dir.string()));
  EXPECT_FALSE(GetACLAccess((dir / "no such folder").string()));
  fs::path locked = dir / "locked";
  fs::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  // Root may write anyway, and the answer then says so.
  bool root = ::geteuid() == 0;
  EXPECT_EQ(GetACLAccess(locked.string()), root);
  ::chmod(locked.c_str(), 0755);
  // Trying to write must leave nothing behind in the folder.
  EXPECT_TRUE(fs::is_empty(locked));
}

// Lays the text out as UTF-16 with the low byte first, so u"A" becomes the bytes 0x41 0x00. No
// terminator is added; the tests append their own.
std::string Utf16(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// The file dialogs' filters keep the kinds of project file made here, and the SysML entry is
// found by what it says, not by where the table had it.
TEST(ProjectKindsTest, TheFiltersOfferTheKindsMadeHere) {
  struct Case {
    uint32_t string;
    const char* offered;
  } cases[] = {
      {730, "Project File (*.qtlx)|*.qtlx|SysML Project File (*.qtlx)|*.qtlx||"},
      {726, "Project File (*.qtlx)|*.qtlx||"},
      {150, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProjectKindsMadeHere(ResourceString(c.string)), c.offered) << c.string;
  const std::string offered = ProjectKindsMadeHere(ResourceString(730));
  // Entries count from 1, as the two offered here show: only 2 is the SysML one, and 0 and 3 lie
  // outside the list and give false.
  EXPECT_FALSE(IsSysMLFilterEntry(offered, 1));
  EXPECT_TRUE(IsSysMLFilterEntry(offered, 2)) << "the table's fourth entry, second of those offered";
  EXPECT_FALSE(IsSysMLFilterEntry(offered, 0));
  EXPECT_FALSE(IsSysMLFilterEntry(offered, 3));
  EXPECT_TRUE(IsSysMLFilterEntry(ResourceString(729), 5));
  // The ending of the file name decides, whatever its case; the .tlpx in the folder name of
  // "/a.tlpx/b" does not count.
  for (const char* path : {"/a/b.tlpx", "/a/b.TLP", "b.tlp"}) EXPECT_TRUE(IsKindNotMadeHere(path)) << path;
  for (const char* path : {"/a/b.qtlx", "/a.tlpx/b", "/a/b.QTL"}) EXPECT_FALSE(IsKindNotMadeHere(path)) << path;
}

TEST(ModelHistoryTest, EntriesAreBoundedByTheValue) {
  const std::string marker("\xFF\xFE\xFF", 3);
  // The byte after the marker does not limit an entry: it is 7 here, yet all 24 characters up to
  // the two zero bytes are expected. The stray "junk" is skipped, and the entry without " --- " is
  // left out of the result.
  std::string value = marker + '\x07' + Utf16(u"A --- DBType=1;Connect=x") + std::string(2, '\0') + "junk" + marker +
                      '\x03' + Utf16(u"/home/file.qtlx") + std::string(2, '\0') + marker + '\x09' +
                      Utf16(u"B --- DBType=2;");  // cut: no terminator before the end
  std::vector<std::string> entries = ReadModelHistory(value);
  EXPECT_EQ(entries, (std::vector<std::string>{"A --- DBType=1;Connect=x", "B --- DBType=2;"}));
  // A marker with a single byte behind it holds no entry, and neither does an empty value.
  EXPECT_TRUE(ReadModelHistory(marker + "\x01").empty());
  EXPECT_TRUE(ReadModelHistory("").empty());
  // An odd last byte is not read past the end.
  EXPECT_EQ(ReadModelHistory(marker + '\x02' + Utf16(u"C --- D") + "X"), (std::vector<std::string>{"C --- D"}));
}

}  // namespace
}  // namespace dorvane
