// User-defined attributes stored in a project through the real data-access module.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "apptesting.h"
#include "data/columns/attributeitem.h"
#include "data/columns/userattributes.h"
#include "data/dorvanedata.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
namespace com = valdo::com;

namespace {

// Opens a newly built project for each test. Members are destroyed in reverse order, so
// attributes_ goes before data_, and data_ before the session it was built with.
class UserAttributesInAProject : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "project.qtl").string();
    const std::string& path = path_;
    // Two requirements are enough: the tests need one to carry a value, and relations and history
    // are left out.
    valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 1,
                                                   .relations = 0, .historyPerRequirement = 0});
    data_ = std::make_unique<CDorvaneData>(session_);
    ASSERT_TRUE(data_->m_pManager->OpenProjectWithDialog(path)) << data_->GetLastError();
    attributes_.Attach(data_->m_pManager);
  }
  void TearDown() override {
    // The attributes let go of the manager before the project is closed and before data_ destroys
    // it. The check on data_ covers a SetUp that stopped before creating it, since TearDown runs
    // even then.
    attributes_.Attach(nullptr);
    if (data_) data_->m_pManager->CloseProject(false);
  }
  tessaly::_TLManager& Manager() { return *data_->m_pManager; }
  // One query of the project file by the sqlite3 shell; its output.
  std::string Stored(const std::string& sql) const {
    // The query runs in a process of its own, so it sees what has reached the project file and not
    // what the application merely holds in memory.
    const std::filesystem::path out = valdo::testsupport::NewFolder("sqlite") / "out.txt";
    valdo::win::ProcessOptions options;
    options.outputFile = out.string();
    valdo::win::RunResult r = valdo::win::RunProcess({"sqlite3", path_, sql}, std::chrono::seconds(30), options);
    EXPECT_EQ(r.exitCode, 0);
    return valdo::testsupport::ReadFile(out);
  }

  std::string path_;

  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  std::unique_ptr<CDorvaneData> data_;
  CUserAttributes attributes_;
};

// Saves one enumeration, one calculation and one plain definition, then checks the collection that
// saving leaves behind, without a separate Load.
TEST_F(UserAttributesInAProject, SavedDefinitionsLoadBackAsFreshOnes) {
  CUserAttribute cost(60001), level(60002), score(60003);
  cost.SetName("Cost");
  cost.SetKind(2);
  level.SetName("Level");
  level.SetKind(4);
  // The comma at the end counts here: "A,B," gives three values, the last one empty, and the empty
  // one survives the way through the store.
  level.SplitValues("A,B,");
  score.SetName("Score");
  score.SetKind(512);
  score.SplitValues("$Cost*2");
  attributes_.SaveDefinitions({&cost, &level, &score});
  EXPECT_EQ(Manager().GetOptionByName("ExAttributes"), "60001,60002,60003,");
  ASSERT_EQ(attributes_.GetCount(), 3);
  CUserAttribute* found = attributes_.Find(60002);
  ASSERT_NE(found, nullptr);
  // The collection holds objects of its own. The definitions passed in live on the test's stack,
  // so keeping their addresses would leave dangling pointers after the test.
  EXPECT_NE(found, &level);
  EXPECT_EQ(found->GetName(), "Level");
  EXPECT_EQ(found->GetKind(), 4);
  EXPECT_EQ(found->GetValues(), (std::vector<std::string>{"A", "B", ""}));
  auto item = attributes_.Find(60003)->CreateAttributeItem();
  // The formula saved as "$Cost*2" is evaluated with Cost at 21 and gives the text "42".
  EXPECT_EQ(item->GetCalculatedText({{"Cost", 21}}), "42");
  EXPECT_TRUE(CUserAttribute::IsUserAttributeItem(*item));

  // The options are taken out of the map, so they are not written back as project options.
  std::map<std::string, std::string> options{{"ExAttributes", "x"}, {"60001", "Cost"}, {"Other", "kept"}};
  attributes_.Attach(data_->m_pManager);
  // The list of ids and the entry named by an id are both removed; an entry that is no part of a
  // definition stays.
  ASSERT_EQ(attributes_.Load(&options), 1);
  EXPECT_EQ(options, (std::map<std::string, std::string>{{"Other", "kept"}}));
}

// Writes options and type texts directly, in forms that SaveDefinitions would not leave, and
// checks what loading makes of them.
TEST_F(UserAttributesInAProject, StoredFormsLoadAsTheyStand) {
  ASSERT_TRUE(Manager().SetOption("ExAttributes", "60001,60002,60003"));  // the last lacks its comma
  ASSERT_TRUE(Manager().SetOption("60001", "Calc"));
  ASSERT_TRUE(Manager().SetOption("60002", "Empty"));
  // "calculation" in lower case is not recognised and falls back to kind 1, whereas "Enum" is
  // matched and gives kind 4.
  ASSERT_TRUE(Manager().SetTagAttribute("Calc", "calculation", "Type="));
  ASSERT_TRUE(Manager().SetTagAttribute("Empty", "Enum", "Type="));
  ASSERT_TRUE(Manager().SetOption("60003", "Dropped"));
  // The result 1 means that the load succeeded; it is not a count, since two definitions are
  // loaded here.
  ASSERT_EQ(attributes_.Load(), 1);
  ASSERT_EQ(attributes_.GetCount(), 2);
  EXPECT_EQ(attributes_.Find(60001)->GetKind(), 1) << "the type text compares with case";
  EXPECT_EQ(attributes_.Find(60002)->GetKind(), 4);
  // An enumeration stored without values has one empty value, not an empty list.
  EXPECT_EQ(attributes_.Find(60002)->GetValues(), (std::vector<std::string>{""}));
  EXPECT_EQ(attributes_.Find(60003), nullptr);
  // With two definitions the valid positions are 0 and 1, so 2 is the first that throws.
  EXPECT_THROW(attributes_.GetAt(2), std::invalid_argument);
}

// The first requirement below the package, depth first.
com::ComPtr<tessaly::_Requirement> FirstRequirement(tessaly::_ElementList& list) {
  for (int32_t i = 0, n = list.Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> item = list.GetAt(i);
    // The cast tells requirements from packages: it gives an empty pointer for an item of another
    // type, and the search goes on.
    if (auto requirement = item.As<tessaly::_Requirement>()) return requirement;
    // A package without any requirement below it does not end the search; the loop moves on to its
    // next sibling.
    if (auto package = item.As<tessaly::_Package>())
      if (auto children = package->GetChildList())
        if (auto found = FirstRequirement(*children)) return found;
  }
  return {};
}

// Follows one value through a rename: it is stored under A, the definition with the same id gets
// the name B, and the value must then be found under B both in the file and through the
// requirement.
TEST_F(UserAttributesInAProject, RenameTakesTheNewNameFromTheDefinitionsThenTheStoreFollows) {
  CUserAttribute a(60001);
  a.SetName("A");
  a.SetKind(1);
  attributes_.SaveDefinitions({&a});
  auto top = Manager().GetRootPackage()->GetChildList();
  ASSERT_TRUE(top);
  com::ComPtr<tessaly::_Requirement> requirement = FirstRequirement(*top);
  ASSERT_TRUE(requirement);
  ASSERT_TRUE(requirement->SetExtendedAttribute("A", "valued"));
  // Writes the value to the project, so that the rename has a stored row to move.
  ASSERT_TRUE(requirement->UpdateWithRelation(false));
  ASSERT_EQ(Manager().GetTagAttribute("A", {std::string("Type=")}), "String");
  CUserAttribute b(60001);
  b.SetName("B");
  b.SetKind(1);
  // The map gives the old name for each id, and the new name is taken from the definition with the
  // same id, so 60001 goes from A to B.
  attributes_.Rename({{60001, "A"}}, {&b}, {});
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_EQ(Manager().GetOptionByName("60001"), "B");
  attributes_.SaveDefinitions({&b});
  EXPECT_EQ(Manager().GetTagAttribute("B", {std::string("Type=")}), "String");
  EXPECT_EQ(Stored("select Property from t_propertytypes where Property in ('A', 'B')"), "B\n")
      << "the type A is gone";
  EXPECT_EQ(Stored("select Property, Value from t_objectproperties where Property in ('A', 'B')"), "B|valued\n")
      << "the requirement's value moved to the new name";
  // The requirement object was loaded before the rename and must read its attributes again to know
  // the new name.
  ASSERT_TRUE(requirement->Refresh());
  EXPECT_EQ(requirement->GetExtendedAttribute("B"), "valued");
  // Old and new name are equal now, so this must change nothing and show no message.
  attributes_.Rename({{60001, "B"}}, {&b}, {});
  EXPECT_EQ(Manager().GetOptionByName("60001"), "B");
  EXPECT_TRUE(boxes_.Texts().empty());

  // The name is returned because the option that held it is emptied by the same call.
  EXPECT_EQ(attributes_.Delete({60001}), std::vector<std::string>{"B"}) << "the name it held";
  EXPECT_EQ(Manager().GetOptionByName("60001"), "");
  EXPECT_EQ(attributes_.GetCount(), 1) << "Delete leaves the collection alone";
}

// Each call has to cope with a collection that was never attached: loading answers 0, deleting
// returns no names and renaming does nothing.
TEST(UserAttributes, WithoutAManagerNothingLoads) {
  CUserAttributes attributes;
  EXPECT_EQ(attributes.Load(), 0);
  EXPECT_TRUE(attributes.Delete({60001}).empty());
  attributes.Rename({{60001, "A"}}, {}, {});
  EXPECT_EQ(attributes.GetCount(), 0);
  CUserAttribute values(60001);
  values.SplitValues("");
  EXPECT_EQ(values.GetValues(), (std::vector<std::string>{""}));
}

}  // namespace
