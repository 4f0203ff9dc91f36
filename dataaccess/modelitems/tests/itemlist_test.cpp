// Model items and item lists over a project made by the stand-in.
#include <gtest/gtest.h>

#include "manager/tlmanager.h"
#include "modelitems/item.h"
#include "modelitems/itemlist.h"
#include "modeltool/diagram.h"
#include "modeltool/feature.h"
#include "package/tests/treebackends.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;
using valdo::com::GetProperty;

namespace {

// The tests share one layout and address items by index, so a change here shifts them. The package
// lists its diagram at 0, Sub at 1, the fixture's two requirements at 2 and 3, and Pump at 4. Pump
// lists its diagram, Nested, pressure and start, at 0 to 3.
class ItemLists : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    // The cache is shared by the whole process and would otherwise still answer with lists from
    // the previous test's project.
    ItemListCache::Reset();
    package_ = fixture_.packageIds[0];
    owner_ = AddToolElement(package_, "Pump", "Class", 0, 9);
    ownerId_ = owner_->get_ElementID();
    // Added to the same package but owned by Pump, so it has to appear in Pump's list and not in
    // the package's.
    AddToolElement(package_, "Nested", "Class", ownerId_, 1);
    auto attribute = owner_->get_Attributes()->AddNew("pressure", "int").As<tool::IAttribute>();
    attribute->Update();
    auto method = owner_->get_Methods()->AddNew("start", "void").As<tool::IMethod>();
    method->Update();
    auto ownDiagram = owner_->get_Diagrams()->AddNew("Pump internals", "Logical").As<tool::IDiagram>();
    ownDiagram->Update();
    auto packageDiagram =
        Repository().GetPackageByID(package_)->get_Diagrams()->AddNew("Overview", "Custom").As<tool::IDiagram>();
    // The marker and the closing semicolon are both needed for the item to be shown as
    // "Requirements Diagram" instead of "Custom Diagram".
    packageDiagram->put_StyleEx("KDGDgm=Extended::Requirements;");
    packageDiagram->Update();
    AddToolPackage(package_, "Sub");
  }

  // Gives one "ElementType:Name" text per item. The properties are read by name, so the dispatch
  // table of Item is exercised as well as the makers.
  static std::vector<std::string> Describe(ItemList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
      // The pointer outlives the temporary that GetAt returns because the list itself holds a
      // reference to the item.
      auto* item = list.GetAt(i).Get();
      out.push_back(GetProperty(item, "ElementType").ToString() + ":" + GetProperty(item, "Name").ToString());
    }
    return out;
  }

  // The fixture's ids are 64 bits wide while a handle is made from a 32-bit id, hence the
  // narrowing.
  int32_t ItemHandle(int32_t type, int64_t id) { return IDFuctory::NewTLAID(type, static_cast<int32_t>(id)); }

  int64_t package_ = 0;
  ComPtr<tool::IElement> owner_;
  int32_t ownerId_ = 0;
};

// Compares whole lists, so a wrong order, a missing item and an extra one all fail. Nested shows
// the ownership filter from both sides: absent from the package's row, present in the element's.
TEST_P(ItemLists, EachParentListsItsChildrenInTheOrderOfKinds) {
  struct Case {
    const char* name;
    std::function<int32_t()> parent;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"root models without the system's own", [] { return -1; }, {"Package:Model"}},
      {"a package: diagrams, packages, top elements",
       [&] { return ItemHandle(TypeItemPackage, package_); },
       {"Requirements Diagram:Overview", "Package:Sub", "Requirement:REQ00001 - Requirement 1", "Requirement:REQ00002 - Requirement 2",
        "Class:Pump"}},
      {"an element: diagrams, elements, attributes, operations",
       [&] { return ItemHandle(TypeItemElement, ownerId_); },
       {"Logical Diagram:Pump internals", "Class:Nested", "Attribute:pressure", "Operation:start"}},
  };
  for (const Case& c : cases) {
    // A new list per case keeps one parent's items and errors out of the next.
    auto list = valdo::com::MakeCom<ItemList>();
    ASSERT_TRUE(list->Initialize(c.parent())) << c.name << ": " << list->GetLastError();
    EXPECT_EQ(Describe(*list), c.expected) << c.name;
  }
}

// Picks items by their place in the order of kinds: in Pump's list 0 is the diagram and 2 the
// attribute, with Nested between them.
TEST_P(ItemLists, FieldsOfEachKind) {
  auto list = valdo::com::MakeCom<ItemList>();
  ASSERT_TRUE(list->Initialize(ItemHandle(TypeItemElement, ownerId_)));
  auto diagram = list->GetAt(0).As<_Item>();
  EXPECT_EQ(diagram->get_DiagramOriginalType(), "Logical Diagram");
  EXPECT_EQ(diagram->get_ParentTLAID(), ItemHandle(TypeItemElement, ownerId_));
  EXPECT_EQ(diagram->get_TLAID() & kObjectTypeMask, TypeItemDiagram);
  EXPECT_EQ(diagram->get_ObjectType(), tool::otDiagram);
  auto attribute = list->GetAt(2).As<_Item>();
  EXPECT_EQ(attribute->get_TLAID() & kObjectTypeMask, TypeItemAttribute);
  EXPECT_EQ(attribute->get_ObjectType(), tool::otAttribute);
  EXPECT_FALSE(attribute->GetIsRoot());

  auto packages = valdo::com::MakeCom<ItemList>();
  ASSERT_TRUE(packages->Initialize(ItemHandle(TypeItemPackage, package_)));
  auto overview = packages->GetAt(0).As<_Item>();
  // The style extension changes ElementType only; the type the tool gave the diagram is kept here.
  EXPECT_EQ(overview->get_DiagramOriginalType(), "Custom Diagram");
  auto sub = packages->GetAt(1).As<_Item>();
  // Sub lies in another package, so its parent id is not 0; the model checked at the end is the
  // contrasting case.
  EXPECT_FALSE(sub->GetIsRoot());
  auto pump = packages->GetAt(4).As<_Item>();
  // One child element, one diagram, one attribute, one operation.
  EXPECT_EQ(pump->get_ChildCount(), 4);
  EXPECT_EQ(pump->get_GUID(), owner_->get_ElementGUID());

  auto models = valdo::com::MakeCom<ItemList>();
  ASSERT_TRUE(models->Initialize(-1));
  EXPECT_TRUE(models->GetAt(0).As<_Item>()->GetIsRoot());
}

// Covers both outcomes of the classifier lookup. The two objects are expected at the end of the
// package's list, the classified one before the other.
TEST_P(ItemLists, AnUnnamedObjectTakesItsClassifiersName) {
  auto object = AddToolElement(package_, "", "Object", 0, 19);
  object->put_ClassifierID(ownerId_);
  object->Update();
  auto lonely = AddToolElement(package_, "", "Object", 0, 29);
  auto list = valdo::com::MakeCom<ItemList>();
  ASSERT_TRUE(list->Initialize(ItemHandle(TypeItemPackage, package_)));
  std::vector<std::string> described = Describe(*list);
  // The first colon is the separator of Describe, the second belongs to the derived name ":Pump".
  EXPECT_EQ(described[described.size() - 2], "Object::Pump");
  EXPECT_EQ(described.back(), "Object:");
  // The failed classifier lookup must not stop the filling: the GUID is read after it and still
  // has to arrive.
  EXPECT_EQ(list->GetAt(list->Count() - 1).As<_Item>()->get_GUID(), lonely->get_ElementGUID());
}

// Separates the ways to fail: a list never initialized, a handle of the wrong kind, a handle of
// the right kind with an unusable key, and an index out of range.
TEST_P(ItemLists, RefusedParentsAndIndexes) {
  auto list = valdo::com::MakeCom<ItemList>();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->GetLastError().empty());

  CapturedDebugOutput log;
  // The type alone decides the refusal, so it does not matter whether an attribute with id 1
  // exists.
  int32_t attribute = ItemHandle(TypeItemAttribute, 1);
  int32_t requirement = ItemHandle(TypeRequirement, fixture_.requirementIds[0]);
  for (int32_t parent : {attribute, requirement}) {
    EXPECT_FALSE(list->Initialize(parent));
  }
  EXPECT_TRUE(AnyLineContains(log.lines, "ItemList::Initialize No Package, No Element"));

  // The type bits say element, but the key is text and gives no tool id. This ends in the error
  // handler and sets the last error, unlike the refusals above, which only write a trace line.
  int32_t textKey = IDFuctory::NewTLAID(TypeItemElement, std::string("file##x"));
  EXPECT_FALSE(list->Initialize(textKey));
  EXPECT_TRUE(AnyLineContains(log.lines, "ItemList::Initialize ErrHandler ["));
  EXPECT_FALSE(list->GetLastError().empty());

  ASSERT_TRUE(list->Initialize(ItemHandle(TypeItemElement, ownerId_)));
  // The index equal to the count is the permitted end mark, so no error may remain; -1 is a real
  // subscript error.
  EXPECT_FALSE(list->GetAt(list->Count()));
  EXPECT_EQ(list->GetLastError(), "");
  EXPECT_FALSE(list->GetAt(-1));
  EXPECT_TRUE(AnyLineContains(log.lines, "ItemList::GetAt ErrHandler ["));
}

// Both lists take Pump from the identity map under the same handle. Making the second list
// therefore refills the object that the first one holds, and the old pointer shows the new name.
TEST_P(ItemLists, TheSameHandleGivesTheSameItemRefreshed) {
  auto first = valdo::com::MakeCom<ItemList>();
  ASSERT_TRUE(first->Initialize(ItemHandle(TypeItemPackage, package_)));
  auto pump = first->GetAt(4);
  owner_->put_Name("Big pump");
  owner_->Update();
  auto second = valdo::com::MakeCom<ItemList>();
  ASSERT_TRUE(second->Initialize(ItemHandle(TypeItemPackage, package_)));
  EXPECT_EQ(second->GetAt(4).Get(), pump.Get());
  EXPECT_EQ(GetProperty(pump.Get(), "Name").ToString(), "Big pump");
}

TEST_P(ItemLists, TheCacheKeepsSnapshotsUntilReset) {
  // This reference is held across the Reset below, so the old snapshot can still be counted and
  // compared with the new list, which has Valve as its one extra item.
  ComPtr<ItemList> before = ItemListCache::GetItemList(ItemHandle(TypeItemPackage, package_));
  ASSERT_TRUE(before);
  EXPECT_EQ(ItemListCache::GetItemList(ItemHandle(TypeItemPackage, package_)).Get(), before.Get());
  AddToolElement(package_, "Valve", "Class", 0, 20);
  EXPECT_EQ(ItemListCache::GetItemList(ItemHandle(TypeItemPackage, package_))->Count(), before->Count());
  ItemListCache::Reset();
  EXPECT_EQ(ItemListCache::GetItemList(ItemHandle(TypeItemPackage, package_))->Count(), before->Count() + 1);

  // No element is expected under this id, so the list cannot be made, and the reason has to be
  // readable from the cache itself.
  EXPECT_FALSE(ItemListCache::GetItemList(ItemHandle(TypeItemElement, 999999)));
  EXPECT_FALSE(ItemListCache::GetLastError().empty());
}

// The moment each element is added tells the cases apart: Late comes after the fill and must be
// missing from the package's cached list, while Part comes before Pump's list is first asked for
// and must be in it.
TEST_P(ItemLists, FillingTheCacheListsEveryPackageButNoElement) {
  ItemListCache::CacheAllItemList();
  ComPtr<ItemList> root = ItemListCache::GetItemList(-1);
  ASSERT_TRUE(root);
  // Lists made now would be new objects; cached ones answer at once even after the model
  // changed, which shows they were cached by the fill.
  AddToolElement(package_, "Late", "Class", 0, 30);
  ComPtr<ItemList> filled = ItemListCache::GetItemList(ItemHandle(TypeItemPackage, package_));
  for (int32_t i = 0; i < filled->Count(); ++i)
    EXPECT_NE(GetProperty(filled->GetAt(i).Get(), "Name").ToString(), "Late");
  auto sub = Repository().GetPackageByID(package_)->get_Packages()->GetByName("Sub").As<tool::IPackage>();
  EXPECT_TRUE(ItemListCache::GetItemList(ItemHandle(TypeItemPackage, sub->get_PackageID())));
  // The element's list is made on demand, from the current model.
  AddToolElement(package_, "Part", "Class", ownerId_, 31);
  ComPtr<ItemList> elementList = ItemListCache::GetItemList(ItemHandle(TypeItemElement, ownerId_));
  EXPECT_TRUE(AnyLineContains(Describe(*elementList), "Class:Part"));
}

}  // namespace

namespace {

// The manager adds no caching of its own: equal pointers show that the cached list is passed on,
// and the reason for a failure is copied to the manager's last error.
TEST_P(ItemLists, TheManagerHandsOutCachedListsAndTakesTheCachesReason) {
  auto manager = valdo::com::MakeCom<TLManager>();
  ComPtr<_ItemList> first = manager->GetItemList(ItemHandle(TypeItemPackage, package_));
  ASSERT_TRUE(first);
  EXPECT_EQ(manager->GetItemList(ItemHandle(TypeItemPackage, package_)).Get(), first.Get());
  EXPECT_FALSE(manager->GetItemList(ItemHandle(TypeItemElement, 999999)));
  EXPECT_FALSE(manager->GetLastError().empty());
  EXPECT_TRUE(manager->ClearItemList(false));
  // Because first still holds the old list, its address cannot be reused, so a different pointer
  // proves that a new list was made.
  EXPECT_NE(manager->GetItemList(ItemHandle(TypeItemPackage, package_)).Get(), first.Get());
  EXPECT_TRUE(manager->ClearItemList(true));
  EXPECT_TRUE(ItemListCache::GetItemList(-1));
}


// A TEST_P body runs only for the parameters its suite is instantiated with, so the tests above
// depend on this line.
VALDO_ON_BOTH_BACKENDS(ItemLists);

}  // namespace
