// Child lists, positions, hierarchy numbers, node paths and element collections of packages,
// read from the tool.
#include <gtest/gtest.h>

#include "elementlist/elementlist.h"
#include "modeltool/storage/baseproject.h"
#include "package/packagecollection.h"
#include "package/tests/treebackends.h"
#include "refdata/tlacollection.h"
#include "tessaly/usecase.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Reads Name by property lookup, because the entries of one list can be packages or requirements.
std::vector<std::string> NamesOf(_ElementList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(valdo::com::GetProperty(list.GetAt(i).Get(), "Name").ToString());
  return names;
}

}  // namespace

class ChildLists : public OnBackends<> {};

// The two packages come in the order they were added, "Sub B" before "Sub A", so a sort by name
// would fail here. "Nested" has "Top" as its parent element and the note is of another type, which
// keeps both out of the list.
TEST_P(ChildLists, PackagesComeBeforeRootLevelRequirementsAndNestedOnesStayOut) {
  int64_t p1 = fixture_.packageIds[0];
  AddToolPackage(p1, "Sub B");
  AddToolPackage(p1, "Sub A");
  auto top = AddToolElement(p1, "Top", "Requirement", 0, 3);
  AddToolElement(p1, "Nested", "Requirement", top->get_ElementID(), 4);
  AddToolElement(p1, "A note", "Note", 0, 5);

  auto p = PackageOf(p1);
  ComPtr<_ElementList> list = p->GetChildList();
  ASSERT_TRUE(list) << p->GetLastError();
  EXPECT_EQ(NamesOf(*list), (std::vector<std::string>{"Sub B", "Sub A", "Requirement 1", "Requirement 2", "Top"}));
  EXPECT_TRUE(list->get_HasElement());
  // MaxTpos is the position of the last requirement added.
  EXPECT_EQ(list->get_MaxTpos(), top->get_TreePos());
}

// Compares addresses, not contents: GetChildList must hand out the kept list again, and a lookup
// by TLAID must find the very object the list holds.
TEST_P(ChildLists, TheSameHandleGivesTheSameObjectAndTheListIsKept) {
  auto p = PackageOf(fixture_.packageIds[0]);
  ComPtr<_ElementList> first = p->GetChildList();
  ComPtr<_ElementList> second = p->GetChildList();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());
  ComPtr<valdo::com::IDispatch> entry = first->GetAt(0);
  int32_t tlaid = valdo::com::GetProperty(entry.Get(), "TLAID").ToInt32();
  EXPECT_EQ(DataFactory::GetByTLAID(tlaid).Get(), entry.Get());

  // Another package's view of the same requirement is the same object.
  auto again = PackageOf(fixture_.packageIds[0]);
  ComPtr<_ElementList> other = again->GetChildList();
  EXPECT_EQ(other->GetAt(0).Get(), entry.Get());
}

// Rows ends each row with ";", so the expected text stands for exactly one tag row; a second write
// of the category as a new tag would show as a second row.
TEST_P(ChildLists, ListedRequirementsGetTheirCategoryTagWrittenOnce) {
  auto bare = AddToolElement(fixture_.packageIds[1], "No tags");
  auto p = PackageOf(fixture_.packageIds[1]);
  ASSERT_TRUE(p->GetChildList());
  EXPECT_EQ(Rows("select \"Value\" from t_objectproperties where Property = 'RequirementCategory' and Object_ID = " +
                 std::to_string(bare->get_ElementID())),
            Globals().LocalizedTextTable[62] + "|;");
}

TEST_P(ChildLists, DeletedEntriesLeaveTheCachedListUnlessReducingIsOff) {
  auto p = PackageOf(fixture_.packageIds[0]);
  ComPtr<_ElementList> list = p->GetChildList();
  ASSERT_EQ(list->Count(), 2);
  // The entry is marked deleted by its status alone; the test removes nothing from the project, so
  // the drop from 2 to 1 comes from GetChildList reducing the kept list.
  valdo::com::PutProperty(list->GetAt(0).Get(), "ObjStatus", valdo::com::Variant(int32_t{StatusDelete}));
  // With NoReduce on, the marked entry still counts. The flag is global and goes off again before
  // the last check.
  Globals().NoReduce = true;
  EXPECT_EQ(p->GetChildList()->Count(), 2);
  Globals().NoReduce = false;
  EXPECT_EQ(p->GetChildList()->Count(), 1);
}

// Both packages lie in package 1 while their PRGUID names a requirement of package 2, which makes
// the tag stray. GetChildList itself does the repair, so reading the list writes to the project
// here.
TEST_P(ChildLists, AStrayPrguidIsRepairedUnlessThePackageIsLocked) {
  int64_t p1 = fixture_.packageIds[0];
  auto elsewhere = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[3]));  // in package 2
  auto stray = AddToolPackage(p1, "Stray");
  auto locked = AddToolPackage(p1, "Locked stray");
  for (const auto& package : {stray, locked}) {
    auto t = package->get_Element()->get_TaggedValues()->AddNew("PRGUID", "TaggedValue").As<tool::ITaggedValue>();
    t->put_Value(elsewhere->get_ElementGUID());
    t->Update();
  }
  locked->get_Element()->put_Locked(true);

  auto p = PackageOf(p1);
  // Must be in place before GetChildList, which reports the locked package during that call.
  CapturedDebugOutput debug;
  ComPtr<_ElementList> list = p->GetChildList();
  ASSERT_TRUE(list);
  EXPECT_EQ(NamesOf(*list)[0], "Stray");
  EXPECT_EQ(NamesOf(*list)[1], "Locked stray");
  auto tagOf = [](const ComPtr<tool::IPackage>& package) {
    return Rows("select \"Value\" from t_objectproperties where Property = 'PRGUID' and Object_ID = " +
                std::to_string(package->get_Element()->get_ElementID()));
  };
  // One row with an empty column reads "|;": the tag stays and its text is emptied. A removed tag
  // would give an empty string.
  EXPECT_EQ(tagOf(stray), "|;");
  EXPECT_EQ(tagOf(locked), elsewhere->get_ElementGUID() + "|;");
  EXPECT_TRUE(AnyLineContains(debug.lines, "Package::GetChildList WARN target package locked. [" +
                                               std::to_string(locked->get_PackageID()) + "]"));
  EXPECT_EQ(valdo::com::GetProperty(list->GetAt(0).Get(), "ParentTLAID").ToInt32(), p->get_TLAID());
}

// Under carries the GUID of a requirement, so it is left out of the count: A gets 1, B gets 2 and
// Under gets 999. Deep is numbered afresh inside Under and gets 1.
TEST_P(ChildLists, RenumberingNumbersOrdinaryChildrenAndMarksThoseUnderRequirements) {
  int64_t p1 = fixture_.packageIds[0];
  auto a = AddToolPackage(p1, "A");
  auto under = AddToolPackage(p1, "Under");
  auto b = AddToolPackage(p1, "B");
  auto deep = AddToolPackage(under->get_PackageID(), "Deep");
  auto requirement = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
  auto t = under->get_Element()->get_TaggedValues()->AddNew("PRGUID", "TaggedValue").As<tool::ITaggedValue>();
  t->put_Value(requirement->get_ElementGUID());
  t->Update();

  auto root = PackageOf(fixture_.rootPackageId);
  root->SetIsRootPackage(true);
  auto p = PackageOf(p1);
  ASSERT_TRUE(root->RenumberChildTpos());
  auto tposOf = [](const ComPtr<tool::IPackage>& x) {
    return Rows("select TPos from t_package where Package_ID = " + std::to_string(x->get_PackageID()));
  };
  EXPECT_EQ(tposOf(a), "1|;");
  EXPECT_EQ(tposOf(under), "999|;");
  EXPECT_EQ(tposOf(b), "2|;");
  EXPECT_EQ(tposOf(deep), "1|;");

  auto object = [](const ComPtr<tool::IPackage>& x) {
    return dynamic_cast<Package*>(DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, x->get_PackageID())).Get());
  };
  EXPECT_EQ(root->GetHierarchyNumber(), "");
  EXPECT_EQ(p->GetHierarchyNumber(), "1");
  // Joins the parent's number and the own position: "1" and 2 give "1.2".
  EXPECT_EQ(object(b)->GetHierarchyNumber(), "1.2");
  // A package under a requirement shows a dash, and so does Deep below it, although its stored
  // position is 1.
  EXPECT_EQ(object(under)->GetHierarchyNumber(), "-");
  EXPECT_EQ(object(deep)->GetHierarchyNumber(), "-");
}

TEST_P(ChildLists, NodePathsRunFromTheTopDown) {
  auto sub = AddToolPackage(fixture_.packageIds[0], "Sub");
  auto root = PackageOf(fixture_.rootPackageId);
  root->SetIsRootPackage(true);
  PackageOf(fixture_.packageIds[0]);
  auto p = PackageOf(sub->get_PackageID());
  EXPECT_EQ(p->GetTLNodePath(), std::string(tool::storage::kBaseModelName) + ".Requirements.Package 1.Sub");
  EXPECT_EQ(p->GetNodePath(), "Requirements.Package 1.Sub");
}

// B and C hold positions 1 and 2 under A, which itself holds 3, yet they follow A and come before
// D. Sorting by position alone would break that order. Sub and what it contains do not appear.
TEST_P(ChildLists, ThePackageCollectionIsDepthFirst) {
  int64_t p1 = fixture_.packageIds[1];
  auto a = AddToolElement(p1, "A", "Class", 0, 3);
  AddToolElement(p1, "B", "Class", a->get_ElementID(), 1);
  AddToolElement(p1, "C", "Class", a->get_ElementID(), 2);
  AddToolElement(p1, "D", "Class", 0, 4);
  auto sub = AddToolPackage(p1, "Sub");
  AddToolElement(sub->get_PackageID(), "Not mine", "Class");
  auto collection = GetPackageCollectionModule::GetPackageCollection(*Repository().GetPackageByID(static_cast<int32_t>(p1)));
  std::vector<std::string> names;
  for (int32_t i = 0; i < collection->Count(); ++i)
    names.push_back(valdo::com::GetProperty(collection->GetAt(i).Get(), "Name").ToString());
  EXPECT_EQ(names, (std::vector<std::string>{"REQ00003 - Requirement 3", "REQ00004 - Requirement 4", "A", "B", "C", "D"}));
}

// The use case hangs below a class, not directly in the package, and is still listed; the class is
// not, which leaves a count of 2.
TEST_P(ChildLists, TheUseCaseListHoldsChildPackagesThenUseCases) {
  int64_t p1 = fixture_.packageIds[1];
  auto sub = AddToolPackage(p1, "Sub");
  auto parent = AddToolElement(p1, "Actor", "Class");
  auto uc = AddToolElement(p1, "Log in", "UseCase", parent->get_ElementID());
  auto p = PackageOf(p1);
  ComPtr<_UseCaseList> list = p->GetUseCaseList(false);
  ASSERT_TRUE(list) << p->GetLastError();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(valdo::com::GetProperty(list->GetAt(0).Get(), "Name").ToString(), "Sub");
  auto useCase = list->GetAt(1).As<_UseCase>();
  ASSERT_TRUE(useCase);
  EXPECT_EQ(useCase->get_Name(), "Log in");
  EXPECT_EQ(useCase->get_TLAID(), IDFuctory::NewTLAID(TypeUseCase, uc->get_ElementID()));
  // With false the kept list comes back, with true another one. The variable list still holds the
  // first, so a different address does mean a different object.
  EXPECT_EQ(p->GetUseCaseList(false).Get(), list.Get());
  EXPECT_NE(p->GetUseCaseList(true).Get(), list.Get());
}

TEST_P(ChildLists, IsLockedAnswersTheElementsFlag) {
  auto p = PackageOf(fixture_.packageIds[0]);
  EXPECT_FALSE(p->IsLocked());
  // Set on the tool's element after p was filled: the answer must follow without a Refresh.
  Repository().GetPackageByID(p->GetPackageTLID())->get_Element()->put_Locked(true);
  EXPECT_TRUE(p->IsLocked());
}

TEST_P(ChildLists, RefreshRereadsThePackage) {
  auto p = PackageOf(fixture_.packageIds[0]);
  ASSERT_TRUE(p->GetChildList());
  auto tool = Repository().GetPackageByID(p->GetPackageTLID());
  tool->put_Name("Changed in the tool");
  tool->Update();
  ASSERT_TRUE(p->Refresh());
  EXPECT_EQ(p->get_Name(), "Changed in the tool");
}

TEST_P(ChildLists, ATargetTypeWithAnApostropheIsMatchedInItsEscapedForm) {
  // The list is in SQL form, where a doubled apostrophe stands for one: 'Owner''s item' matches
  // the type Owner's item of the element below. It has to be set before the list is read.
  Globals().TargetObjectTypes = "'Requirement','Owner''s item'";
  AddToolElement(fixture_.packageIds[1], "Quoted kind", "Owner's item", 0, 9);
  auto p = PackageOf(fixture_.packageIds[1]);
  ComPtr<_ElementList> list = p->GetChildList();
  ASSERT_TRUE(list) << p->GetLastError();
  EXPECT_EQ(NamesOf(*list).back(), "Quoted kind");
}

TEST_P(ChildLists, TheLockedFlagReachesEverythingBelowOrOnlyThePackages) {
  int64_t p1 = fixture_.packageIds[0];
  auto sub = AddToolPackage(p1, "Sub");
  auto inSub = AddToolElement(sub->get_PackageID(), "In sub", "Requirement", 0, 1);
  auto p = PackageOf(p1);
  auto styleOf = [](int64_t object) {
    return Rows("select Style from t_object where Object_ID = " + std::to_string(object));
  };
  // The lock flag is read from the style of the package's element, which is found by Object_ID and
  // not by Package_ID, hence the way through the tool.
  auto packageStyle = [&](const ComPtr<tool::IPackage>& package) {
    return styleOf(Repository().GetPackageByID(package->get_PackageID())->get_Element()->get_ElementID());
  };
  auto p1Tool = Repository().GetPackageByID(static_cast<int32_t>(p1));

  p->SetLockedRecursive(true, false);
  // Calling rfind with position 0 tests for a prefix, so the flag must open the style text.
  for (int64_t id : {fixture_.requirementIds[0], fixture_.requirementIds[1], int64_t{inSub->get_ElementID()}})
    EXPECT_EQ(styleOf(id).rfind("Locked=true;", 0), 0u) << id;
  EXPECT_EQ(packageStyle(sub).rfind("Locked=true;", 0), 0u);
  EXPECT_EQ(packageStyle(p1Tool).rfind("Locked=true;", 0), 0u);

  // The second argument limits the call to packages. Both of them are unlocked, while the
  // requirement in Sub keeps the true written by the first call.
  p->SetLockedRecursive(false, true);
  EXPECT_EQ(packageStyle(sub).rfind("Locked=false;", 0), 0u);
  EXPECT_EQ(packageStyle(p1Tool).rfind("Locked=false;", 0), 0u);
  EXPECT_EQ(styleOf(inSub->get_ElementID()).rfind("Locked=true;", 0), 0u);
}

VALDO_ON_BOTH_BACKENDS(ChildLists);
