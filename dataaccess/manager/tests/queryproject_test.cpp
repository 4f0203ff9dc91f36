// Queries through the modelling-tool stand-in over real projects on a file and on a server: the
// query result document, the subtree walk and the database type of the open repository.
#include <gtest/gtest.h>

#include "backends.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "modeltool/collection.h"
#include "modeltool/ids.h"
#include "modeltool/package.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "testsupport/sandbox.h"

using namespace tessaly;
using namespace tessaly::GlobalFunctions;
namespace tool = valdo::modeltool;

namespace {

using valdo::modeltool::testing::Backend;

// The functions under test take no repository argument, so SetUp puts an opened one in Globals()
// and TearDown takes it out again. Each test builds its own project, so packages added or damaged
// by one test do not reach the next.
class ProjectQuery : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    path_ = valdo::modeltool::testing::NewLocation(GetParam(), "project", "fixture.qtl");
    fixture_ = tool::storage::BuildFixture(
        path_, {.packages = 3, .requirements = 6, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    Globals().g_Repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(Repository().OpenFile(path_)) << Repository().GetLastError();
  }
  void TearDown() override {
    // The test framework calls TearDown even when SetUp failed, so the pointer may still be null
    // here.
    if (Globals().g_Repository) Globals().g_Repository->Exit();
    Globals().g_Repository.Reset();
  }

  // A new package below parent, stored; its ID.
  int32_t AddPackage(int64_t parent, const std::string& name) {
    valdo::com::ComPtr<tool::IPackage> owner = Repository().GetPackageByID(static_cast<int32_t>(parent));
    auto created = owner->get_Packages()->AddNew(name, "Package").As<tool::IPackage>();
    // An EXPECT rather than an ASSERT, because ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    EXPECT_TRUE(created->Update()) << created->GetLastError();
    return created->get_PackageID();
  }

  std::string path_;
  tool::storage::FixtureProject fixture_;
};

// Joins the numbers as the subtree walk writes them, with commas and no spaces: 4 and 5 give
// "4,5".
std::string Ids(std::initializer_list<int64_t> ids) {
  std::string out;
  for (int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

}  // namespace

TEST_P(ProjectQuery, NoRowsGiveNoDataElement) {
  // The condition 1 = 0 is valid SQL that no row meets, so the empty result is not caused by an
  // error.
  QueryResult r = QueryXML("select Object_ID from t_object where 1 = 0");
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.Data());
}

TEST_P(ProjectQuery, RowsHoldTheColumnsInSelectOrderAndNullAsAnEmptyElement) {
  QueryResult r = QueryXML("select Name, NULL as Missing, Package_ID as pid from t_package where Package_ID = " +
                           std::to_string(fixture_.rootPackageId));
  ASSERT_TRUE(r);
  pugi::xml_node row = r.Data().first_child();
  ASSERT_STREQ(row.name(), "Row");
  EXPECT_FALSE(row.next_sibling());
  pugi::xml_node name = row.first_child();
  EXPECT_STREQ(name.text().get(), "Requirements");
  // A NULL column still has its element, so the columns after it keep their positions; the element
  // simply has no child node.
  pugi::xml_node missing = name.next_sibling();
  EXPECT_TRUE(missing);
  EXPECT_STREQ(missing.text().get(), "");
  EXPECT_FALSE(missing.first_child());
  EXPECT_STREQ(missing.next_sibling().text().get(), std::to_string(fixture_.rootPackageId).c_str());
  // The column was selected as pid; looking it up as PID shows that the match ignores case.
  EXPECT_STREQ(FindChildElement(row, "PID").text().get(), std::to_string(fixture_.rootPackageId).c_str());
}

TEST_P(ProjectQuery, ABadStatementFailsAsTheToolsOwnError) {
  try {
    QueryXML("select nothing from nowhere");
    FAIL() << "no error";
  } catch (const valdo::com::Error& e) {
    EXPECT_EQ(e.Code(), tool::kToolError);
  }
}

TEST_P(ProjectQuery, TheRepositoryTypeSelectsSqliteOrPostgres) {
  // Starts from a code that neither backend expects, so the assertion can pass only if the call
  // really changes it.
  Globals().DatabaseType = DbMySql;
  SetDBTypeByRepositoryType();
  EXPECT_EQ(Globals().DatabaseType, GetParam() == Backend::File ? DbSqlite : DbPostgres);
}

TEST_P(ProjectQuery, SubtreeOfAPackageWithoutChildrenIsTheInputAfterOneQuery) {
  int64_t leaf = fixture_.packageIds.front();
  EXPECT_EQ(GetPackageSubtreeIDList(std::to_string(leaf), 0), std::to_string(leaf));
}

// The expected list is in breadth-first order: the start package, its three children, then the
// child added below the first of them, then the grandchild. The limit of 0 does not stop the walk.
TEST_P(ProjectQuery, SubtreeGrowsLevelByLevel) {
  int32_t child = AddPackage(fixture_.packageIds[0], "child");
  int32_t grandchild = AddPackage(child, "grandchild");
  std::string root = std::to_string(fixture_.rootPackageId);
  std::string expected = root + "," + Ids({fixture_.packageIds[0], fixture_.packageIds[1], fixture_.packageIds[2]}) +
                         "," + std::to_string(child) + "," + std::to_string(grandchild);
  EXPECT_EQ(GetPackageSubtreeIDList(root, 0), expected);
}

TEST_P(ProjectQuery, TheLimitStopsAfterThePassThatPassesItWithoutCutting) {
  int32_t child = AddPackage(fixture_.packageIds[0], "child");
  AddPackage(child, "grandchild");
  std::string root = std::to_string(fixture_.rootPackageId);
  std::string firstPass = root + "," + Ids({fixture_.packageIds[0], fixture_.packageIds[1], fixture_.packageIds[2]});
  // The limit is one more than the length of the start text, so the start alone does not pass it,
  // but the first pass with its three IDs does. With root 1 and children 2, 3 and 4 the limit is 2
  // and the answer is "1,2,3,4": the pass is kept whole, and the child and grandchild below it are
  // not reached.
  EXPECT_EQ(GetPackageSubtreeIDList(root, static_cast<int16_t>(root.size() + 1)), firstPass);
}

TEST_P(ProjectQuery, ACycleInADamagedTreeEndsTheWalk) {
  int64_t a = fixture_.packageIds[0];
  int32_t b = AddPackage(a, "b");
  // The package a becomes a child of b, which is already a child of a. The walk must notice that a
  // is listed already; each ID is expected once.
  Repository().Execute("update t_package set Parent_ID = " + std::to_string(b) +
                       " where Package_ID = " + std::to_string(a));
  EXPECT_EQ(GetPackageSubtreeIDList(std::to_string(a), 0), std::to_string(a) + "," + std::to_string(b));
}

TEST_P(ProjectQuery, ASubtreeListThatIsNotAListOfIdsIsRefused) {
  // The first text would close a bracketed ID list and add a condition of its own, so it has to
  // raise instead of reaching the database. The empty text raises as well.
  EXPECT_THROW(GetPackageSubtreeIDList("1) or (1=1", 0), valdo::com::Error);
  EXPECT_THROW(GetPackageSubtreeIDList("", 0), valdo::com::Error);
}

VALDO_ON_BOTH_BACKENDS(ProjectQuery);
