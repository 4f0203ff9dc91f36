// User locks between two users of one project file, and the version-control flags.
#include <gtest/gtest.h>

#include <functional>

#include "modeltool/diagram.h"
#include "modeltool/ids.h"
#include "security_fixture.h"

namespace valdo::modeltool::testing {
namespace {

// Stores the element through the session the package came from. The Update matters: an element
// without a stored row can't be locked.
ComPtr<IElement> AddElementTo(const ComPtr<IPackage>& package, const std::string& name) {
  auto e = package->get_Elements()->AddNew(name, "Requirement").As<IElement>();
  e->Update();
  return e;
}

TEST_P(SecureProjectTest, SaveRefusedUnderAnotherUsersLockAndAllowedAfterRelease) {
  auto mine = AddElementTo(ModelOf(alice_), "R1");
  ASSERT_TRUE(mine->ApplyUserLock()) << mine->GetLastError();
  // The lock row refers to the element by its GUID, not by its numeric ID, and to the holder by
  // user ID.
  EXPECT_EQ(Body(alice_->SQLQuery("select UserID, EntityType, EntityID from t_seclocks")),
            "<Result><Data><Row><UserID>" + aliceId_ + "</UserID><EntityType>Element</EntityType><EntityID>" +
                mine->get_ElementGUID() + "</EntityID></Row></Data></Result>");

  // Bob works on his own object for the same row. Setting the name is accepted in memory; the lock
  // is checked when Update tries to store it.
  auto theirs = bob_->GetElementByID(mine->get_ElementID());
  theirs->put_Name("changed by bob");
  try {
    theirs->Update();
    FAIL() << "the save went through";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Code(), kToolError);
    EXPECT_NE(e.Description().find("locked by Alice Archer"), std::string::npos) << e.Description();
  }
  // A refused lock or release returns false and leaves the reason in GetLastError, while a refused
  // save throws com::Error. A user who doesn't hold the lock can't release it either.
  EXPECT_FALSE(theirs->ApplyUserLock());
  EXPECT_NE(theirs->GetLastError().find("Alice Archer"), std::string::npos);
  EXPECT_FALSE(theirs->ReleaseUserLock());
  // The name is still R1, so the refused Update stored nothing.
  EXPECT_EQ(alice_->GetElementByID(mine->get_ElementID())->get_Name(), "R1");

  mine->put_Name("changed by alice");
  EXPECT_TRUE(mine->Update());  // the holder may save
  ASSERT_TRUE(mine->ReleaseUserLock()) << mine->GetLastError();
  // The same object that was refused before is used again: a failed Update must not leave it
  // unusable once the lock is gone.
  theirs->put_Name("changed by bob");
  EXPECT_TRUE(theirs->Update());
  EXPECT_EQ(alice_->GetElementByID(mine->get_ElementID())->get_Name(), "changed by bob");
  // The row is removed on release, not marked as free.
  EXPECT_EQ(Body(alice_->SQLQuery("select count(*) as n from t_seclocks")),
            "<Result><Data><Row><n>0</n></Row></Data></Result>");
}

// Writes of bob's that alice's lock on the element, its package or its diagram refuses.
TEST_P(SecureProjectTest, EveryWriteBelowALockedItemIsRefused) {
  auto pkgA = ModelOf(alice_)->get_Packages()->AddNew("P", "Package").As<IPackage>();
  pkgA->Update();
  auto elA = AddElementTo(pkgA, "E");
  auto diaA = pkgA->get_Diagrams()->AddNew("D", "Custom").As<IDiagram>();
  diaA->Update();
  // Bob's writes get IDs rather than alice's objects, so that each one looks the item up in his
  // own session.
  int32_t pkgId = pkgA->get_PackageID(), elId = elA->get_ElementID(), diaId = diaA->get_DiagramID();

  // One lock and one write that it must refuse. The lock reports success as a bool and the write
  // reports refusal by throwing com::Error.
  struct Case {
    const char* name;
    std::function<bool()> lock;  // alice's lock
    std::function<void()> write;  // bob's write
  };
  // The lock is not always on the item written to. A lock on the element also covers its tags, its
  // constraints and the deletion of the package around it; a lock on the package covers the tags
  // of the package's own element. The calls to put_Locked and SetTXName must throw by themselves,
  // with no Update after them. DeleteAt(0) hits E or P because each is the only item in its
  // collection.
  const Case cases[] = {
      {"element_update", [&] { return elA->ApplyUserLock(); },
       [&] { bob_->GetElementByID(elId)->Update(); }},
      {"element_locked_flag", [&] { return elA->ApplyUserLock(); },
       [&] { bob_->GetElementByID(elId)->put_Locked(true); }},
      {"element_translation", [&] { return elA->ApplyUserLock(); },
       [&] { bob_->GetElementByID(elId)->SetTXName("de", "x"); }},
      {"tagged_value", [&] { return elA->ApplyUserLock(); },
       [&] {
         auto t = bob_->GetElementByID(elId)->get_TaggedValues()->AddNew("T", "TaggedValue").As<ITaggedValue>();
         t->Update();
       }},
      {"constraint", [&] { return elA->ApplyUserLock(); },
       [&] {
         bob_->GetElementByID(elId)->get_Constraints()->AddNew("C", "Constraint").As<IConstraint>()->Update();
       }},
      {"element_delete", [&] { return elA->ApplyUserLock(); },
       [&] { bob_->GetPackageByID(pkgId)->get_Elements()->DeleteAt(0, true); }},
      {"package_update", [&] { return pkgA->ApplyUserLock(); },
       [&] { bob_->GetPackageByID(pkgId)->Update(); }},
      {"package_element_tag", [&] { return pkgA->ApplyUserLock(); },
       [&] {
         auto t = bob_->GetPackageByID(pkgId)->get_Element()->get_TaggedValues()->AddNew("T", "TaggedValue");
         t.As<ITaggedValue>()->Update();
       }},
      {"package_delete_with_a_locked_element", [&] { return elA->ApplyUserLock(); },
       [&] { ModelOf(bob_)->get_Packages()->DeleteAt(0, true); }},
      {"diagram_update", [&] { return diaA->ApplyUserLock(); },
       [&] { bob_->GetDiagramByID(diaId)->Update(); }},
      {"diagram_object", [&] { return diaA->ApplyUserLock(); },
       [&] {
         auto o = bob_->GetDiagramByID(diaId)->get_DiagramObjects()->AddNew("l=0;r=10;t=0;b=-10;", "").As<IDiagramObject>();
         o->put_ElementID(elId);
         o->Update();
       }},
  };
  // All three items are released after each case, whichever was locked, since releasing an item
  // nobody holds succeeds. That way the next write is refused by its own lock and not by one left
  // over. The release goes through newly fetched objects, which works because the lock belongs to
  // the user and not to the object that applied it.
  for (const auto& c : cases) {
    ASSERT_TRUE(c.lock()) << c.name;
    EXPECT_THROW(c.write(), com::Error) << c.name;
    ASSERT_TRUE(alice_->GetElementByID(elId)->ReleaseUserLock()) << c.name;
    ASSERT_TRUE(alice_->GetPackageByID(pkgId)->ReleaseUserLock()) << c.name;
    ASSERT_TRUE(alice_->GetDiagramByID(diaId)->ReleaseUserLock()) << c.name;
  }
  // Nothing was lost on the way.
  EXPECT_EQ(Body(alice_->SQLQuery("select (select count(*) from t_object where Object_ID = " + std::to_string(elId) +
                                  ") + (select count(*) from t_package where Package_ID = " +
                                  std::to_string(pkgId) + ") as n, (select count(*) from t_objectproperties) as t")),
            "<Result><Data><Row><n>2</n><t>0</t></Row></Data></Result>");
  // Once released, the same writes go through.
  bob_->GetElementByID(elId)->put_Locked(true);
  // P takes its element with it. The Locked flag set just before is separate from user locks and
  // doesn't stop the deletion.
  ModelOf(bob_)->get_Packages()->DeleteAt(0, true);
  EXPECT_EQ(Body(alice_->SQLQuery("select count(*) as n from t_object where Object_ID = " + std::to_string(elId))),
            "<Result><Data><Row><n>0</n></Row></Data></Result>");
}

// Locks an element and its package, both as alice, then deletes the package without releasing
// anything first.
TEST_P(SecureProjectTest, LockCallsAreRepeatableAndDeletesTakeTheirLocksAlong) {
  auto pkg = ModelOf(alice_)->get_Packages()->AddNew("P", "Package").As<IPackage>();
  pkg->Update();
  auto e = AddElementTo(pkg, "E");
  EXPECT_TRUE(e->ReleaseUserLock());  // nobody holds it
  EXPECT_TRUE(e->ApplyUserLock());
  // Applying a lock one already holds succeeds and adds no second row: the query below finds one
  // Element row and one Package row.
  EXPECT_TRUE(e->ApplyUserLock());
  EXPECT_TRUE(pkg->ApplyUserLock());
  EXPECT_EQ(Body(alice_->SQLQuery("select EntityType from t_seclocks order by EntityType")),
            "<Result><Data><Row><EntityType>Element</EntityType></Row><Row><EntityType>Package</EntityType>"
            "</Row></Data></Result>");
  // The holder's own locks don't block the delete. Both lock rows must go with the items, or they
  // would refer to GUIDs that no longer exist.
  ModelOf(alice_)->get_Packages()->DeleteAt(0, true);
  EXPECT_EQ(Body(alice_->SQLQuery("select count(*) as n from t_seclocks")),
            "<Result><Data><Row><n>0</n></Row></Data></Result>");
}

// This fixture's project has no user security, so a lock on a stored element fails with that
// reason. For an element never saved, the missing row is reported instead.
TEST_P(RepositoryTest, LocksNeedUserSecurity) {
  auto e = AddElement(Model(), "E");
  EXPECT_FALSE(e->ApplyUserLock());
  EXPECT_NE(e->GetLastError().find("not enabled"), std::string::npos) << e->GetLastError();
  auto fresh = Model()->get_Elements()->AddNew("unsaved", "Requirement").As<IElement>();
  EXPECT_FALSE(fresh->ApplyUserLock());
  EXPECT_NE(fresh->GetLastError().find("not stored yet"), std::string::npos);
}

TEST_P(RepositoryTest, VersionControlFlagAndStatusAreStoredAtUpdate) {
  auto p = AddPackage(Model(), "Controlled");
  // A second package with the flag left alone shows that the query below picks out just the
  // controlled one.
  AddPackage(Model(), "Free");
  p->put_IsControlled(true);
  p->put_VersionControlStatus(4);
  // The setters change only the object. The table shows no controlled package until Update runs.
  EXPECT_EQ(Body(Query("select Package_ID from t_package where not (IsControlled = 0)")), "<Result/>");
  p->Update();
  EXPECT_EQ(Body(Query("select Package_ID from t_package where not (IsControlled = 0)")),
            "<Result><Data><Row><Package_ID>" + std::to_string(p->get_PackageID()) +
                "</Package_ID></Row></Data></Result>");
  // Fetched again by ID, so the values come from the project and not from the object that set
  // them.
  auto again = repo_->GetPackageByID(p->get_PackageID());
  EXPECT_TRUE(again->get_IsControlled());
  EXPECT_EQ(again->get_VersionControlStatus(), 4);
}

// The part of the stereotype before "::" has to match the whole technology name. With
// SysML1.4::requirement stored, SysML1.4 is in use, but its beginning SysML1 is not, and neither
// is an empty name.
TEST_P(RepositoryTest, ATechnologyIsInUseWhenAStereotypeOfItsProfileIs) {
  EXPECT_FALSE(repo_->IsTechnologyInUse("SysML1.4"));
  auto e = AddElement(Model(), "R");
  e->put_StereotypeEx("SysML1.4::requirement");
  e->Update();
  EXPECT_TRUE(repo_->IsTechnologyInUse("SysML1.4"));
  EXPECT_FALSE(repo_->IsTechnologyInUse("SysML1.3"));
  EXPECT_FALSE(repo_->IsTechnologyInUse("SysML1"));
  EXPECT_FALSE(repo_->IsTechnologyInUse(""));
}

}  // namespace
}  // namespace valdo::modeltool::testing
