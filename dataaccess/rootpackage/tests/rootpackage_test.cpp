// The manager's root package and its name-path lookups over a real project file.
#include "rootpackage/rootpackage.h"

#include <gtest/gtest.h>

#include "manager/tlmanager.h"
#include "package/tests/treebackends.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Gives each test a fresh manager on each backend; last_ serves the lookups that are called
// directly, without the manager.
class RootPackageProject : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    // Entry 49 is the name SetRootPackage("0") searches for, so it must equal the name of the root
    // package in the fixture project. The table is global, which is why TearDown empties the entry
    // again.
    Globals().LocalizedTextTable[49] = "Requirements";
    manager_ = valdo::com::MakeCom<TLManager>();
  }
  void TearDown() override {
    Globals().LocalizedTextTable[49].clear();
    OnBackends::TearDown();
  }
  ComPtr<TLManager> manager_;
  LastError last_;
};

}  // namespace

TEST_P(RootPackageProject, ByGuidTwiceGivesTheSameHandleAndObject) {
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid)) << manager_->GetLastError();
  int32_t handle = Globals().RootPackageTLAID;
  // The handle is derived from type and package ID, so setting the same package again must give
  // the same number.
  EXPECT_EQ(handle, IDFuctory::NewTLAID(TypePackage, static_cast<int32_t>(fixture_.rootPackageId)));
  ComPtr<_Package> root = manager_->GetRootPackage();
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->get_IsRootPackage());
  EXPECT_EQ(root->get_ParentTLAID(), 0);
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
  EXPECT_EQ(Globals().RootPackageTLAID, handle);
  // The first object is still held in root, so equal pointers prove that the registered Package
  // was reused and not built a second time.
  EXPECT_EQ(manager_->GetRootPackage().Get(), root.Get());
  EXPECT_EQ(manager_->GetLastError(), "");
}

TEST_P(RootPackageProject, ZeroTakesThePackageOfTheDefaultNameUnderTheFirstModel) {
  // The manager has no root yet, so success can only come from the search by name.
  ASSERT_TRUE(manager_->SetRootPackage("0"));
  EXPECT_EQ(Globals().RootPackageTLAID, IDFuctory::NewTLAID(TypePackage, static_cast<int32_t>(fixture_.rootPackageId)));
}

TEST_P(RootPackageProject, ZeroWithoutThatPackageKeepsARootAlreadySet) {
  // A name no package has makes the search fail. With no earlier root the result is false and
  // handle 0; once a root has been set by GUID, the same failing search returns true and the
  // handle is that of the kept package.
  Globals().LocalizedTextTable[49] = "No such package";
  EXPECT_FALSE(manager_->SetRootPackage("0"));
  EXPECT_EQ(Globals().RootPackageTLAID, 0);
  EXPECT_FALSE(manager_->GetRootPackage());
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
  EXPECT_TRUE(manager_->SetRootPackage("0"));
  EXPECT_EQ(Globals().RootPackageTLAID, IDFuctory::NewTLAID(TypePackage, static_cast<int32_t>(fixture_.rootPackageId)));
}

TEST_P(RootPackageProject, AModelIsRefusedAndAnUnknownGuidFails) {
  // The model is a package with a valid GUID, so the lookup succeeds and it is the parent ID of 0
  // that causes the refusal.
  std::string modelGuid = Repository().GetPackageByID(static_cast<int32_t>(fixture_.dorvaneModelId))->get_PackageGUID();
  EXPECT_FALSE(manager_->SetRootPackage(modelGuid));
  EXPECT_EQ(Globals().RootPackageTLAID, 0);
  EXPECT_FALSE(manager_->GetRootPackage());

  CapturedDebugOutput debug;
  // Unlike the refused model, an unknown GUID fails in the lookup itself, so an error text and a
  // log line are expected. Only the start of the line is compared, leaving the error number open.
  EXPECT_FALSE(manager_->SetRootPackage("{00000000-0000-0000-0000-000000000000}"));
  EXPECT_FALSE(manager_->GetLastError().empty());
  EXPECT_TRUE(AnyLineContains(debug.lines, "TLManager::SetRootPackage ErrHandler ["));
}

// Needs no project, since the function works on the text alone. The value is taken as it stands: a
// dotted path is not split here, and a string without the item gives "".
TEST(DorvaneRootItem, TheValueRunsToTheNextSemicolonOrTheEnd) {
  using RootPackageLookup::GetDorvaneRootFromPath;
  EXPECT_EQ(GetDorvaneRootFromPath("a.qtl;DorvaneRoot={G}"), "{G}");
  EXPECT_EQ(GetDorvaneRootFromPath("a.qtl;DorvaneRoot={G};User=x"), "{G}");
  EXPECT_EQ(GetDorvaneRootFromPath("a.qtl;DorvaneRoot=Model.Requirements"), "Model.Requirements");
  EXPECT_EQ(GetDorvaneRootFromPath("a.qtl;User=x"), "");
}

TEST_P(RootPackageProject, NamePathsFindPackagesAlsoWithAnApostropheInAName) {
  // The apostrophe would end the SQL literal early if it were not escaped, while the tool's
  // objects take the name as it is. Both lookups must therefore arrive at the same new package,
  // four levels deep.
  auto quoted = AddToolPackage(fixture_.packageIds[0], "Owner's view");
  const std::string path = std::string("Model.Requirements.Package 1.Owner's view");

  EXPECT_EQ(RootPackageLookup::GetPackageGUIDFromNameString(path, last_), quoted->get_PackageGUID());
  EXPECT_EQ(RootPackageLookup::GetPackageIDFromNameStringUseXML(path, last_), std::to_string(quoted->get_PackageID()));
  EXPECT_EQ(last_.Text(), "");

  // A one-part path: the model itself by SQL, nothing by the tool's objects.
  int32_t model = Repository().get_Models()->GetAt(0).As<tool::IPackage>()->get_PackageID();
  // The two lookups differ on purpose in what is compared here: the query for "Model" with parent
  // 0 finds a row, but the walk through the objects stops before a path of one part.
  EXPECT_EQ(RootPackageLookup::GetPackageIDFromNameStringUseXML("Model", last_), std::to_string(model));
  EXPECT_EQ(RootPackageLookup::GetPackageGUIDFromNameString("Model", last_), "");
  // A GUID passes unchanged, or names its package's ID.
  EXPECT_EQ(RootPackageLookup::GetPackageGUIDFromNameString(fixture_.rootPackageGuid, last_), fixture_.rootPackageGuid);
  EXPECT_EQ(RootPackageLookup::GetPackageIDFromNameStringUseXML(fixture_.rootPackageGuid, last_),
            std::to_string(fixture_.rootPackageId));
  // The opening brace sends this text down the GUID route. Escaped, it is one literal that equals
  // no GUID; if its apostrophes ended the literal, the condition would hold for every row and an
  // ID would come back.
  EXPECT_EQ(RootPackageLookup::GetPackageIDFromNameStringUseXML("{x' or '1'='1}", last_), "");
}

TEST_P(RootPackageProject, APathPartThatNamesNoPackageFails) {
  CapturedDebugOutput debug;
  EXPECT_EQ(RootPackageLookup::GetPackageIDFromNameStringUseXML("Model.Nothing", last_), "");
  EXPECT_FALSE(last_.Text().empty());
  // The 1 is the error number given to Raise for a part without a row.
  EXPECT_TRUE(AnyLineContains(debug.lines, "TLManager::GetPackageIDFromNameStringUseXML ErrHandler [1]["));
  // Cleared so that the text checked below must come from the second lookup. "Nothing" is the
  // second part of the path, where a missing package raises; as the first part it would give ""
  // without an error.
  last_.Clear();
  EXPECT_EQ(RootPackageLookup::GetPackageGUIDFromNameString("Model.Nothing", last_), "");
  EXPECT_FALSE(last_.Text().empty());
}

VALDO_ON_BOTH_BACKENDS(RootPackageProject);
