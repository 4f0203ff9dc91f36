// New GUIDs throughout a copy of a fixture project, as the program has the library renew them
// for New Project, checked with the sqlite3 shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "apptesting.h"
#include "data/guidfactory.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "platform/com/hresult.h"
#include "platform/win/process.h"
#include "tessaly/manager.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
namespace fs = std::filesystem;
namespace com = valdo::com;

namespace {

// Runs statements in the sqlite3 shell; answers its output lines.
std::vector<std::string> Shell(const std::string& path, const std::string& sql) {
  // The shell writes its output to a file, which is read back only after RunProcess has returned.
  fs::path out = valdo::testsupport::NewFolder("shell") / "out.txt";
  valdo::win::ProcessOptions options;
  options.outputFile = out.string();
  // The SQL travels as one argument and may hold several statements; -bail makes the shell stop at
  // the first one that fails. The run is limited to 60 seconds.
  valdo::win::RunResult r = valdo::win::RunProcess({"sqlite3", "-bail", path, sql}, std::chrono::seconds(60), options);
  std::string text = valdo::testsupport::ReadFile(out);
  // Expectations, not assertions, because gtest's ASSERT macros cannot be used in a function that
  // returns a value. After a failure the caller still gets whatever lines were written.
  EXPECT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  EXPECT_EQ(r.exitCode, 0) << sql << "\n" << text;
  std::vector<std::string> lines;
  std::istringstream in(text);
  // One entry per line without its newline. A query with no rows gives an empty vector, and the
  // columns of a row stay joined by the shell's default separator, as in "4|4".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The renewal the data object asks of the library when it opens a new project.
bool RenewProjectFileGuids(const std::string& path) {
  // A new manager for each call, with no project opened on it: the renewal works from the path
  // alone. If the manager cannot be created, the answer is false as well.
  auto manager = com::CreateInstance<tessaly::_TLManager>(tessaly::kProgIdTLManager);
  return manager && manager->RenewGUID(path);
}

// Every GUID of the tables the renewal covers, and the project GUID.
constexpr const char* kAllGuids =
    "select Value from usys_system where Property = 'ProjectGUID' union all "
    "select tl_guid from t_attribute union all select tl_guid from t_attributetag union all "
    "select tl_guid from t_connector union all select tl_guid from t_connectortag union all "
    "select tl_guid from t_diagram union all select tl_guid from t_object union all "
    "select tl_guid from t_objectproperties union all select tl_guid from t_objectscenarios union all "
    "select tl_guid from t_operation union all select tl_guid from t_operationparams union all "
    "select tl_guid from t_operationtag union all select tl_guid from t_package union all "
    "select tl_guid from t_stereotypes";

// Each test gets its own folder with a source project and an identical copy. Tests renew the copy
// only, so the source keeps the old GUIDs to compare against.
class Renewal : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = (folder_ / "base.qtlx").string();
    fixture_ = valdo::modeltool::storage::BuildFixture(
        source_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 1, .relations = 2, .historyPerRequirement = 0});
    // at() throws if the fixture has no requirement, so no row is inserted for an invented
    // element.
    int64_t element = fixture_.requirementIds.at(0);
    std::string e = std::to_string(element);
    // The short GUIDs are easy to tell from renewed ones: "{A1}" has 4 characters, a real one 38.
    // Both scenarios, both parameters and both stereotypes share one GUID on purpose, while the
    // two attributes differ but belong to one element. The last insert makes an info tag refer to
    // Package 1 by its GUID, so there is a reference to follow.
    Shell(source_,
          "insert into t_attribute (Object_ID, Name, tl_guid) values (" + e + ", 'a1', '{A1}'), (" + e + ", 'a2', '{A2}');"
          "insert into t_attributetag (ElementID, Property, tl_guid) values (1, 't', '{AT}');"
          "insert into t_connectortag (ElementID, Property, tl_guid) values (1, 't', '{CT}');"
          "insert into t_diagram (Package_ID, Name, tl_guid) values (4, 'd', '{D}');"
          "insert into t_objectscenarios (Object_ID, Scenario, tl_guid) values (" + e + ", 's1', '{S}'), (" + e + ", 's2', '{S}');"
          "insert into t_operation (Object_ID, Name, tl_guid) values (" + e + ", 'op', '{O}');"
          "insert into t_operationparams (OperationID, Name, tl_guid) values (1, 'p1', '{P}'), (1, 'p2', '{P}');"
          "insert into t_operationtag (ElementID, Property, tl_guid) values (1, 't', '{OT}');"
          "insert into t_stereotypes (Stereotype, AppliesTo, tl_guid) values ('st', 'Class', '{ST}'), ('su', 'Class', '{ST}');"
          "insert into t_objectproperties (Object_ID, Property, Value) select Object_ID, 'UsecasePackageID', "
          "(select tl_guid from t_package where Name = 'Package 1') from t_object where Name = '##DorvaneInfo##';");
    copy_ = (folder_ / "copy.qtlx").string();
    // Copied after the inserts, so both files start with the same rows and GUIDs.
    fs::copy_file(source_, copy_);
  }

  // Comparing raw bytes is stricter than comparing rows: it also shows changes that no query would
  // return.
  std::string Bytes(const std::string& path) { return valdo::testsupport::ReadFile(path); }

  // Initialised with the test object, before SetUp builds its paths from it.
  fs::path folder_ = valdo::testsupport::NewFolder("renewal");
  std::string source_, copy_;
  valdo::modeltool::storage::FixtureProject fixture_;
};

TEST_F(Renewal, NoGuidOfTheCopyIsLeftInTheSourceAndEveryRowHasOne) {
  ASSERT_TRUE(RenewProjectFileGuids(copy_));
  std::vector<std::string> before = Shell(source_, kAllGuids);
  std::vector<std::string> after = Shell(copy_, kAllGuids);
  // The query uses union all, which keeps duplicates, so equal sizes mean that no row was lost or
  // added.
  ASSERT_EQ(before.size(), after.size());
  std::set<std::string> old(before.begin(), before.end());
  for (const std::string& guid : after) {
    // Looked up among all old GUIDs, not just the row's own, so a value moved from another row
    // fails too.
    EXPECT_EQ(old.count(guid), 0u) << guid;
    // 32 hex digits, 4 hyphens and 2 braces make 38; a row left without a GUID comes back as an
    // empty line and fails here.
    EXPECT_EQ(guid.size(), 38u) << guid;
  }
  size_t packageElements = std::stoul(Shell(copy_, "select count(*) from t_object where Object_Type = 'Package'").at(0));
  // Each package GUID occurs twice, once in t_package and once in t_object. With 4 package
  // elements, N rows must therefore hold N - 4 distinct values.
  EXPECT_EQ(std::set<std::string>(after.begin(), after.end()).size() + packageElements, after.size())
      << "all distinct, but a package row and its element share one";
}

TEST_F(Renewal, PackagesShareTheirGuidWithTheirElementsAndTheInfoTagsFollow) {
  ASSERT_TRUE(RenewProjectFileGuids(copy_));
  // The comparison yields 1 or 0 per joined row, so the sum counts the pairs that agree: "4|4" is
  // four packages, all four matching.
  EXPECT_EQ(Shell(copy_, "select count(*), sum(o.tl_guid = p.tl_guid) from t_package p join t_object o "
                         "on o.pdata1 = p.Package_ID and o.Object_Type = 'Package'"),
            std::vector<std::string>{"4|4"});
  // The where clause keeps only tags whose value equals a current package GUID, so a tag left with
  // an old GUID shows up as a missing row.
  EXPECT_EQ(Shell(copy_, "select v.Property, v.Value = p.tl_guid, p.Name from t_objectproperties v, t_package p "
                         "where v.Property in ('RootPackageID', 'UsecasePackageID') and v.Value = p.tl_guid order by 1"),
            (std::vector<std::string>{"RootPackageID|1|Requirements", "UsecasePackageID|1|Package 1"}));
  EXPECT_EQ(Shell(copy_, "select Value from t_objectproperties where Property = 'AutoIDEnable'"),
            std::vector<std::string>{"True"}) << "values that are no package GUID stay";
}

TEST_F(Renewal, RowsOfOneElementOrOneOldGuidGetGuidsOfTheirOwn) {
  ASSERT_TRUE(RenewProjectFileGuids(copy_));
  for (const char* table : {"t_attribute", "t_objectscenarios", "t_operationparams", "t_stereotypes"}) {
    // Two rows and two distinct GUIDs. Replacing each old GUID by one new one would give "2|1" for
    // the tables whose rows shared a value.
    EXPECT_EQ(Shell(copy_, std::string("select count(*), count(distinct tl_guid) from ") + table),
              std::vector<std::string>{"2|2"})
        << table;
  }
}

TEST_F(Renewal, ASecondRunGivesEveryRowAnotherGuidAgain) {
  ASSERT_TRUE(RenewProjectFileGuids(copy_));
  std::vector<std::string> first = Shell(copy_, kAllGuids);
  ASSERT_TRUE(RenewProjectFileGuids(copy_));
  std::vector<std::string> second = Shell(copy_, kAllGuids);
  // Checked first, as the loop indexes both lists with the same i.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i], second[i]) << i;
}

// Without the information package its tags stay where they are: the values that are no GUID as
// they were, those that named a package naming its renewed row.
TEST_F(Renewal, AFileWithoutTheInfoPackageKeepsItsTagsAndTheirReferencesFollow) {
  Shell(copy_, "delete from t_object where Name = '##DorvaneInfo##'");
  const char* values = "select PropertyID, Value from t_objectproperties where Value not like '{%' order by 1";
  // Package names do not change in a renewal, so the same list before and after means that each
  // tag still leads to the same package through the new GUID.
  const char* packages = "select v.PropertyID, p.Name from t_objectproperties v join t_package p on p.tl_guid = "
                         "v.Value order by 1";
  const std::vector<std::string> before = Shell(copy_, values), named = Shell(copy_, packages);
  // Without this the last comparison could pass on two empty lists.
  ASSERT_FALSE(named.empty());
  ASSERT_TRUE(RenewProjectFileGuids(copy_));
  EXPECT_EQ(Shell(copy_, values), before);
  EXPECT_EQ(Shell(copy_, packages), named);
}

TEST_F(Renewal, AMissingPathOrAFileThatIsNoProjectAnswersFalseAndChangesNothing) {
  std::string missing = (folder_ / "missing.qtlx").string();
  EXPECT_FALSE(RenewProjectFileGuids(missing));
  EXPECT_FALSE(fs::exists(missing)) << "no database is created";

  std::string text = (folder_ / "notes.qtlx").string();
  // SQLite expects its own signature at the start of a file, and this text does not have it.
  valdo::testsupport::WriteFile(text, "not a database, only some text that is long enough to be read as a header....");
  std::string bytes = Bytes(text);
  EXPECT_FALSE(RenewProjectFileGuids(text));
  EXPECT_EQ(Bytes(text), bytes);
}

TEST_F(Renewal, AFailureMidWayLeavesTheFileByteIdentical) {
  // A statement refused by the database half-way through.
  Shell(copy_, "create trigger refuse before update on t_operation begin select raise(abort, 'refused'); end;");
  // Read after the trigger is created, since that changes the file too. Raise(abort) undoes only
  // the statement it stops, so identical bytes mean that updates made before it were taken back as
  // well.
  const std::string bytes = Bytes(copy_);
  EXPECT_FALSE(RenewProjectFileGuids(copy_));
  EXPECT_EQ(Bytes(copy_), bytes);
}

TEST(GuidFactory, TextsAreNewBracedUpperCaseAndKeptOnFailure) {
  // Shared by all rounds, so a repeat anywhere among the 1000 texts is found.
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string guid;
    ASSERT_EQ(CGUIDFactory::NewGuidString(guid), com::S_OK);
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid.front(), '{');
    EXPECT_EQ(guid.back(), '}');
    // The brace is at 0 and the groups have 8, 4, 4, 4 and 12 digits, which puts the hyphens at 1
    // + 8 = 9, then 14, 19 and 24.
    for (size_t p : {9u, 14u, 19u, 24u}) EXPECT_EQ(guid[p], '-') << guid;
    EXPECT_EQ(guid.find_first_of("abcdef"), std::string::npos) << guid;
    EXPECT_TRUE(seen.insert(guid).second) << guid;
  }
  std::u16string wide;
  ASSERT_EQ(CGUIDFactory::NewGuidStringW(wide), com::S_OK);
  EXPECT_EQ(wide.size(), 38u);
  EXPECT_EQ(wide.front(), u'{');

  // Installed after the successful calls, because from here on the generator reports an error
  // instead of filling in the GUID.
  CGUIDFactory::ScopedGenerator failing([](QUuid&) { return com::E_OUTOFMEMORY; });
  std::string kept = "previous";
  std::u16string keptWide = u"previous";
  EXPECT_EQ(CGUIDFactory::NewGuidString(kept), com::E_OUTOFMEMORY);
  EXPECT_EQ(CGUIDFactory::NewGuidStringW(keptWide), com::E_OUTOFMEMORY);
  // The output argument is written on success only, so a caller keeps its earlier text when
  // generation fails.
  EXPECT_EQ(kept, "previous");
  EXPECT_EQ(keptWide, u"previous");
}

}  // namespace
