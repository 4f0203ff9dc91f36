// Special packages over real projects, on a file and on a server: the information package made
// when missing, the work and trash packages found or made on "0", the use-case package's
// refusals, the Package objects of the getters, the package listing and creation.
#include <gtest/gtest.h>

#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "options/tests/managerproject.h"
#include "package/package.h"
#include "package/tests/treebackends.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// Each test below runs once per backend, so its SQL has to be valid on both.
class SpecialPackages : public OnBackends<ManagerProject> {};

TEST_P(SpecialPackages, FindInfoPackageMakesTheModelAndThePackageWhenMissing) {
  Open(false);
  // Positions count from 0, so a model appended after the existing ones gets their number as its
  // TPos: with 1 model before, the new one is at 1.
  int modelsBefore = std::stoi(Value("select count(*) from t_package where Parent_ID = 0"));
  manager_->FindInfoPackage();
  EXPECT_TRUE(manager_->HasInfoPackage());
  EXPECT_EQ(Value("select TPos from t_package where Name = 'Dorvane' and Parent_ID = 0"), std::to_string(modelsBefore));
  // The join on Parent_ID also proves that the information package lies directly under the new
  // model.
  EXPECT_EQ(Value("select p.Notes from t_package p join t_package m on m.Package_ID = p.Parent_ID "
                  "where p.Name = '##DorvaneInfo##' and m.Name = 'Dorvane'"),
            "Please don't delete or modify this package.");
  EXPECT_TRUE(InfoElementLocked());

  // A second search finds the same package and makes nothing.
  Reopen();
  manager_->FindInfoPackage();
  // One model and one package; making either again would raise the count above 2.
  EXPECT_EQ(Value("select count(*) from t_package where Name in ('Dorvane', '##DorvaneInfo##')"), "2");
}

TEST_P(SpecialPackages, WorkAndTrashOnZeroAreFoundOrMadeUnderTheInformationPackage) {
  // Pairs each setter with the global handle it must fill, so both packages go through the same
  // checks.
  struct Case {
    const char* name;
    bool (TLManager::*set)(const std::string&);
    TLAID GlobalVariables::*handle;
  };
  const Case cases[] = {{"Work", &TLManager::SetWorkPackage, &GlobalVariables::WorkPackageTLAID},
                        {"Trash", &TLManager::SetTrashPackage, &GlobalVariables::TrashPackageTLAID}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedDebugOutput log;
    // "0" stands for the default package, which is searched by name below the information package
    // and made when missing.
    ASSERT_TRUE((manager_.Get()->*c.set)("0")) << manager_->GetLastError();
    std::string sql = std::string(
                          "select p.Package_ID from t_package p join t_package i on i.Package_ID = p.Parent_ID "
                          "where i.Name = '##DorvaneInfo##' and p.Name = '") +
                      c.name + "'";
    std::string id = Value(sql);
    ASSERT_FALSE(id.empty());
    // The handle must be the TLAID built from the package type and the row's ID, not just any
    // value that is set.
    EXPECT_EQ(Globals().*c.handle, IDFuctory::NewTLAID(TypePackage, std::stoi(id)));
    // The package's element is the t_object row whose PDATA1 holds the package ID; its style
    // carries the lock.
    EXPECT_NE(Value("select Style from t_object where Object_Type = 'Package' and PDATA1 = '" + id + "'")
                  .find("Locked=true;"),
              std::string::npos);
    // Found, not made again.
    ASSERT_TRUE((manager_.Get()->*c.set)("0"));
    // The same query must still give one row after the second call, where a duplicate would give
    // two.
    EXPECT_EQ(Rows(sql).size(), 1u);
  }
  // Adding children below the information package must not leave its element unlocked.
  EXPECT_TRUE(InfoElementLocked());
}

// Whatever fails after the information element was unlocked, it is locked again.
TEST_P(SpecialPackages, FailuresAfterUnlockingLockTheInformationElementAgain) {
  // The element has to exist and be locked before the failure, or the check after it would prove
  // nothing about locking again.
  manager_->FindInfoPackage();
  ASSERT_TRUE(InfoElementLocked());
  Globals().ToolLibraryVersion = 1628;  // the add below the information package unlocks it
  // The trash package cannot be made: the tool refuses a package without a name.
  std::string trashName = Globals().LocalizedTextTable[15];
  // Entry 15 supplies the trash package's name. It is put back right after the call, so the empty
  // name does not reach the steps that follow.
  Globals().LocalizedTextTable[15] = "";
  EXPECT_FALSE(manager_->SetTrashPackage("0"));
  Globals().LocalizedTextTable[15] = trashName;
  EXPECT_TRUE(InfoElementLocked()) << "SetTrashPackage";

  // The settings cannot be saved: the stored work package option names no package here.
  ASSERT_TRUE(manager_->SetOption("WorkPackageID", "{00000000-0000-0000-0000-000000000000}"));
  // Checked again because SetOption has run since; the last check then speaks for SaveSetting
  // alone.
  ASSERT_TRUE(InfoElementLocked());
  // Clears the package object held in the globals, so that the save has to face the stored option.
  Globals().WorkPackage = nullptr;
  EXPECT_FALSE(manager_->SaveSetting());
  EXPECT_TRUE(InfoElementLocked()) << "SaveSetting";
}

// A failed change must not cost the user the current trash package: handle and object both stay as
// the first call set them.
TEST_P(SpecialPackages, AGuidThatNamesNoPackageFailsAndKeepsTheTrash) {
  ASSERT_TRUE(manager_->SetTrashPackage("0"));
  TLAID trash = Globals().TrashPackageTLAID;
  CapturedDebugOutput log;
  EXPECT_FALSE(manager_->SetTrashPackage("{00000000-0000-0000-0000-000000000000}"));
  EXPECT_NE(manager_->GetLastError(), "");
  // The log line shows that the failure went through the method's error handler and was not just a
  // quiet false.
  EXPECT_TRUE(Logged(log, "TLManager::SetTrashPackage ErrHandler ["));
  EXPECT_EQ(Globals().TrashPackageTLAID, trash);
  EXPECT_TRUE(Globals().TrashPackage);
}

TEST_P(SpecialPackages, ReadSpecialPackageIDsFallsBackToTheDefaultPackages) {
  manager_->FindInfoPackage();
  // A stored trash GUID that names no package is not fatal: the read still returns 0 and ends up
  // with the default package, "Trash".
  ASSERT_TRUE(manager_->SetOption("TrashPackageID", "{00000000-0000-0000-0000-000000000000}"));
  EXPECT_EQ(manager_->ReadSpecialPackageIDs(), 0);
  EXPECT_TRUE(Globals().RootPackageTLAID);
  EXPECT_TRUE(Globals().WorkPackage);
  ASSERT_TRUE(Globals().TrashPackage);
  EXPECT_EQ(Globals().TrashPackage->get_Name(), "Trash");

  manager_->DelOption("RootPackageID");
  Reopen();
  manager_->FindInfoPackage();
  // The root package has no such default: without its option the result is 1.
  EXPECT_EQ(manager_->ReadSpecialPackageIDs(), 1);
}

TEST_P(SpecialPackages, TheUseCasePackageMayNeitherLieUnderTheRootNorAboveIt) {
  // The refusals are judged relative to the root package, so it has to be set first.
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
  auto guidOfId = [&](int64_t id) {
    return Value("select tl_guid from t_package where Package_ID = " + std::to_string(id));
  };
  // Here r is the root package and p its parent, which gives a package directly above the root.
  std::string modelGuid = Value(
      "select p.tl_guid from t_package p join t_package r on r.Parent_ID = p.Package_ID "
      "where r.tl_guid = '" +
      fixture_.rootPackageGuid + "'");
  struct Case {
    const char* name;
    std::string guid;
    bool ok;
    const char* reason;
  };
  // The two refusals have different codes, 403 for below and 477 for above. The accepted case
  // stands last, so no package set earlier can be what the getter returns after a refusal.
  const Case cases[] = {{"under the root", guidOfId(fixture_.packageIds[0]), false, "ERR:403"},
                        {"above the root", modelGuid, false, "ERR:477"},
                        {"the root itself", fixture_.rootPackageGuid, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manager_->SetUsecasePackage(c.guid), c.ok);
    EXPECT_EQ(manager_->GetLastError(), c.reason);
    EXPECT_EQ(static_cast<bool>(manager_->GetUsecasePackage()), c.ok);
  }
}

TEST_P(SpecialPackages, TheUseCasePackageByNameOrNotAtAll) {
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
  // With no use-case package in the project, "0" gives false but no error text, as its absence is
  // a normal state.
  EXPECT_FALSE(manager_->SetUsecasePackage("0"));
  EXPECT_EQ(manager_->GetLastError(), "");
  EXPECT_FALSE(manager_->GetUsecasePackage());

  auto model = Repository().get_Models()->GetAt(0).As<tool::IPackage>();
  // "Use Cases" is the name that "0" finds, here directly under the first model.
  auto useCases = model->get_Packages()->AddNew("Use Cases", "Package").As<tool::IPackage>();
  ASSERT_TRUE(useCases->Update());
  EXPECT_TRUE(manager_->SetUsecasePackage("0")) << manager_->GetLastError();
  auto object = manager_->GetUsecasePackage();
  ASSERT_TRUE(object);
  EXPECT_EQ(object->get_Name(), "Use Cases");
  // The cast reaches the class behind the interface to ask for its top-package flag.
  EXPECT_TRUE(dynamic_cast<Package*>(object.Get())->GetIsTopPackage());
}

TEST_P(SpecialPackages, GettersAnswerOneObjectPerPackage) {
  // Before a package is set its getter gives null, and the last line of the test shows that this
  // leaves no error text either.
  EXPECT_FALSE(manager_->GetTrashPackage());
  EXPECT_FALSE(manager_->GetWorkPackage());
  ASSERT_TRUE(manager_->SetTrashPackage("0"));
  ASSERT_TRUE(manager_->SetWorkPackage("0"));
  auto first = manager_->GetTrashPackage();
  auto second = manager_->GetTrashPackage();
  ASSERT_TRUE(first);
  // Compares addresses: repeated calls must share one object, not return equal copies.
  EXPECT_EQ(first.Get(), second.Get());
  // The parent is 0 although the package lies below the information package in the project: the
  // getter presents it as a top package.
  EXPECT_EQ(second->get_ParentTLAID(), 0);
  EXPECT_TRUE(dynamic_cast<Package*>(second.Get())->GetIsTopPackage());
  EXPECT_EQ(first->get_TLAID(), Globals().TrashPackageTLAID);
  auto work = manager_->GetWorkPackage();
  ASSERT_TRUE(work);
  EXPECT_EQ(work->get_Name(), "Work");
  EXPECT_EQ(work->get_ParentTLAID(), 0);
  EXPECT_EQ(manager_->GetLastError(), "");
}

TEST_P(SpecialPackages, PackageListsLeaveOutTheDorvaneModel) {
  // -1 asks for the models; another number asks for the children of the package with that ID.
  std::string models = manager_->GetPackageList(-1);
  EXPECT_EQ(models.find("Dorvane\t"), std::string::npos);
  std::string modelId = Value("select Package_ID from t_package where Parent_ID = 0 and Name <> 'Dorvane'");
  // The tabs around the ID make it match as a whole field, so that 12 is not found inside 112.
  EXPECT_NE(models.find("\t" + modelId + "\t"), std::string::npos);

  std::string children = manager_->GetPackageList(static_cast<int32_t>(fixture_.rootPackageId));
  std::string expected;
  // Builds the whole expected text, so order counts too: each child adds its name, its ID and "0",
  // every field followed by a tab.
  for (int64_t id : fixture_.packageIds)
    expected += Value("select Name from t_package where Package_ID = " + std::to_string(id)) + "\t" +
                std::to_string(id) + "\t0\t";
  EXPECT_EQ(children, expected);
  EXPECT_EQ(manager_->GetLastError(), "");
}

TEST_P(SpecialPackages, CreatePackageAppendsAChildAndFailsWithMinusOne) {
  int32_t id = manager_->CreatePackage(static_cast<int32_t>(fixture_.rootPackageId), "New");
  ASSERT_GT(id, 0) << manager_->GetLastError();
  // The new package comes after the existing children: with 3 of them at 0 to 2, its TPos is 3.
  EXPECT_EQ(
      Value("select Name || ':' || Parent_ID || ':' || TPos from t_package where Package_ID = " + std::to_string(id)),
      "New:" + std::to_string(fixture_.rootPackageId) + ":" + std::to_string(fixture_.packageIds.size()));
  // No package has this ID, so the call gives -1 and leaves an error text.
  EXPECT_EQ(manager_->CreatePackage(999999, "Lost"), -1);
  EXPECT_NE(manager_->GetLastError(), "");
}

TEST_P(SpecialPackages, CreatePackageUnderOneFallsBackToTheDataModel) {
  Open(false);
  // Moves package 1 to ID 77, so that ID 1 names nothing when the next call asks for it as the
  // parent.
  Repository().Execute("update t_package set Package_ID = 77 where Package_ID = 1");
  int32_t id = manager_->CreatePackage(1, "Rescued");
  ASSERT_GT(id, 0) << manager_->GetLastError();
  // The parent is checked by name, since the fallback must place the package under the
  // "DorvaneData" model and not fail like the unknown ID 999999.
  EXPECT_EQ(
      Value("select m.Name from t_package p join t_package m on m.Package_ID = p.Parent_ID where p.Package_ID = " +
            std::to_string(id)),
      "DorvaneData");
}

// Supplies the backends for the parameterized tests; a TEST_P runs only for the parameters it is
// instantiated with.
VALDO_ON_BOTH_BACKENDS(SpecialPackages);

}  // namespace
}  // namespace tessaly::testing
