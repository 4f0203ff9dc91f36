// Deleting tagged-value definitions and renaming a user-defined attribute on every requirement,
// by the one statement (project string with its root) and by the walk.
#include <gtest/gtest.h>

#include "modeltool/collection.h"
#include "package/tests/treebackends.h"
#include "projectservices/tests/servicesfixture.h"
#include "refdata/tagattribute.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// The head is the text in front of the wanted value in a definition's notes:
// "DorvaneUserDefinedAttribute=" picks "True" out of "DorvaneUserDefinedAttribute=True;".
valdo::com::Optional<std::string> Head(const char* head) { return {std::string(head)}; }

// The bool parameter chooses the route: true opens the project with its root in the project
// string, false opens the plain path.
class TagRenamesTest : public CasesOnBackends<bool, ServicesFixture> {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // NewProject is used instead of OpenProject, so that the options, tags and definition are in
    // place before the manager opens the project.
    path_ = NewProject({.packages = 2, .requirements = 4, .tagsPerRequirement = 1, .relations = 0,
                        .historyPerRequirement = 0});
    // One option lists the attribute keys, and the option named by a key holds that attribute's
    // name.
    SetStoredOption(path_, "ExAttributes", "60001,");
    SetStoredOption(path_, "60001", "Colour");
    for (int64_t id : fixture_.requirementIds)
      Exec("insert into t_objectproperties(Object_ID, Property, \"Value\") values(" + std::to_string(id) +
           ", 'Colour', 'red')");
    // A fifth Colour tag sits on an element that is no requirement; a rename that ignored the
    // element type would move five tags, not four.
    Exec("insert into t_objectproperties(Object_ID, Property, \"Value\") values(" +
         std::to_string(fixture_.infoElementId) + ", 'Colour', 'not a requirement')");
    Exec("insert into t_propertytypes(Property, Description, Notes) values('Colour', 'PropertyType', "
         "'Type=String;\r\nDorvaneUserDefinedAttribute=True;')");
    std::string projectString =
        Param() ? valdo::modeltool::testing::WithProjectItems(path_, ";DorvaneRoot=" + fixture_.rootPackageGuid) : path_;
    ASSERT_TRUE(Open(projectString)) << manager_->GetLastError();
  }
};

TEST_P(TagRenamesTest, AnAttributeIsRenamedOnEveryRequirement) {
  ASSERT_EQ(manager_->GetTagAttribute("Colour", Head("DorvaneUserDefinedAttribute=")), "True");
  // The new name is stored under the key first, because the rename is given only the key and the
  // old name.
  ASSERT_TRUE(manager_->SetOption("60001", "Hue"));
  ASSERT_TRUE(manager_->RenameExtendedAttribute("60001", "Colour")) << manager_->GetLastError();
  EXPECT_EQ(Value("select count(*) from t_objectproperties where Property = 'Hue'"), "4");
  EXPECT_EQ(Value("select count(*) from t_objectproperties where Property = 'Colour'"), "1")
      << "only requirements are renamed";
  EXPECT_EQ(Value("select count(*) from t_propertytypes where Property = 'Colour'"), "0");
  EXPECT_EQ(manager_->GetTagAttribute("Hue", Head("DorvaneUserDefinedAttribute=")), "True")
      << "the cached definition moved with the name";
  EXPECT_EQ(manager_->GetOptionByName("60001"), "Hue");
}

TEST_P(TagRenamesTest, NothingToRenameAndNothingToDelete) {
  // The option still says Colour, so old and new name are equal: the call succeeds and all 4 + 1
  // tags keep their name.
  EXPECT_TRUE(manager_->RenameExtendedAttribute("60001", "Colour")) << "the name it already has";
  EXPECT_EQ(Value("select count(*) from t_objectproperties where Property = 'Colour'"), "5");
  EXPECT_FALSE(manager_->RenameExtendedAttribute("60002", "Colour")) << "the key names no attribute";
  // Deleting an unknown name counts as success and must leave the Colour definition alone.
  EXPECT_TRUE(manager_->DeleteTagAttribute("Nobody"));
  EXPECT_EQ(Value("select count(*) from t_propertytypes where Property = 'Colour'"), "1");
  EXPECT_TRUE(manager_->DeleteTagAttribute("Colour"));
  EXPECT_EQ(Value("select count(*) from t_propertytypes where Property = 'Colour'"), "0");
  EXPECT_EQ(manager_->GetTagAttribute("Colour", Head("Type=")), "String") << "gone from the cache";
}

INSTANTIATE_TEST_SUITE_P(ByProjectString, TagRenamesTest,
                         ::testing::Combine(::testing::Bool(), valdo::modeltool::testing::BothBackends()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, Backend>>& info) {
                           // Gives names such as "OneStatement_File" and "Walk_Server", one for
                           // each of the 2 x 2 combinations.
                           return std::string(std::get<0>(info.param) ? "OneStatement" : "Walk") +
                                  (std::get<1>(info.param) == Backend::File ? "_File" : "_Server");
                         });

}  // namespace
}  // namespace tessaly::testing
