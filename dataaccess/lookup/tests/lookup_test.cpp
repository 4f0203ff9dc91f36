// Element lookups, ID conversions and project queries over a real project, on a file and on a
// server.
#include <gtest/gtest.h>

#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "options/tests/managerproject.h"
#include "package/package.h"
#include "package/tests/treebackends.h"
#include "platform/win/message_box.h"
#include "tessaly/item.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;
namespace win = valdo::win;

// Records the message boxes shown while it lives, answering OK.
class ShownBoxes {
 public:
  // Installs its own handler and keeps the one it replaces. The handler holds this object's
  // address, so the object must stay in place until its destructor puts the previous handler back.
  // texts is declared before previous_ and therefore exists before a box can be recorded.
  ShownBoxes()
      : previous_(win::SetMessageBoxHandler([this](const win::MessageBoxRequest& r) {
          texts.push_back(r.text);
          return win::IDOK;
        })) {}
  ~ShownBoxes() { win::SetMessageBoxHandler(previous_); }
  std::vector<std::string> texts;

 private:
  win::MessageBoxHandler previous_;
};

class Lookups : public OnBackends<ManagerProject> {};

// The cases share one project fixture and reach the library through manager_. This one goes round
// the conversions: tool ID to handle and back, handle to GUID, name to handle.
TEST_P(Lookups, PackageHandlesToolIDsAndGUIDsConvertBothWays) {
  int32_t id = static_cast<int32_t>(fixture_.packageIds[1]);
  int32_t handle = manager_->packageTLIDtoTLAID(id);
  // Bits 24 to 30 of a handle carry its kind, which the mask 0x7F000000 cuts out.
  EXPECT_EQ(handle & 0x7F000000, TypePackage);
  EXPECT_EQ(manager_->packageTLIDtoTLAID(id), handle);
  EXPECT_EQ(manager_->GetElementTLIDByTLAID(handle), id);
  EXPECT_EQ(manager_->GetElementTLAIDByTLID(TypePackage, id), handle);
  auto object = manager_->GetPackageByTLID(id);
  ASSERT_TRUE(object);
  // Compares the object pointers: the lookup by tool ID and the lookup by handle must give the
  // same object, not two equal ones.
  EXPECT_EQ(object.Get(), manager_->GetElementByTLAID(handle).Get());
  std::string guid = Value("select tl_guid from t_package where Package_ID = " + std::to_string(id));
  EXPECT_EQ(manager_->packageTLIDtoGUID(id), guid);
  EXPECT_EQ(manager_->GetElementGUIDByTLAID(handle), guid);
  std::string name = Value("select Name from t_package where Package_ID = " + std::to_string(id));
  EXPECT_EQ(manager_->GetPackageTLAIDByName(name), handle);
  EXPECT_EQ(manager_->GetPackageTLAIDByName("no such package"), 0);
}

// Each query has its own answer for "not found": "-1", "non", 0 or, for GetPackageByTLID, an
// exception. Callers test for these values, so they must not be made alike.
TEST_P(Lookups, UnknownValuesGiveTheirEmptyAnswers) {
  EXPECT_EQ(manager_->packageTLIDtoGUID(999999), "-1");
  EXPECT_NE(manager_->GetLastError(), "");
  EXPECT_EQ(manager_->GetElementTLAIDByTLID(TypeRequirement, 999999), 0);
  // Checked after the failed lookup above, which must not have registered the unknown ID.
  EXPECT_FALSE(IDFuctory::ExistsTLID(TypeRequirement, 999999));
  EXPECT_EQ(manager_->GetElementTLAIDByGUID("{00000000-0000-0000-0000-000000000000}"), 0);
  // Kind bits joined with 4711 make a well-formed handle that was not given out.
  EXPECT_EQ(manager_->GetElementGUIDByTLAID(TypeRequirement | 4711), "non");
  EXPECT_EQ(manager_->GetElementTLIDByTLAID(TypePackage | 4711), 0);
  EXPECT_THROW(manager_->GetPackageByTLID(999999), valdo::com::Error);
  EXPECT_TRUE(manager_->RefreshIDCache());
}

// A requirement handle only for a requirement: none is made for another element, so that no
// later lookup by the element's tool ID takes it for one.
TEST_P(Lookups, AnElementGUIDGivesARequirementHandleOnlyForARequirement) {
  auto package = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]));
  auto useCase = package->get_Elements()->AddNew("Sign in", "UseCase").As<tool::IElement>();
  ASSERT_TRUE(useCase->Update());
  EXPECT_EQ(manager_->GetElementTLAIDByGUID(useCase->get_ElementGUID()), 0);
  // Asks again by tool ID, because a handle wrongly made by the GUID lookup before it would show
  // up here.
  EXPECT_EQ(manager_->GetElementTLAIDByTLID(TypeRequirement, useCase->get_ElementID()), 0);
  const int32_t packageElement = package->get_Element()->get_ElementID();
  EXPECT_EQ(manager_->GetElementTLAIDByGUID(package->get_PackageGUID()), 0);
  EXPECT_EQ(manager_->GetElementTLAIDByTLID(TypeRequirement, packageElement), 0);
  // The counterpart: a real requirement does get a handle, and it leads back to the same
  // Object_ID.
  int32_t requirement = manager_->GetElementTLAIDByGUID(
      Value("select tl_guid from t_object where Object_ID = " + std::to_string(fixture_.requirementIds[0])));
  EXPECT_EQ(manager_->GetElementTLIDByTLAID(requirement), fixture_.requirementIds[0]);
}

TEST_P(Lookups, ReferenceCodesSelectTheHandleType) {
  struct Case {
    int32_t code;
    int32_t type;
  };
  const Case cases[] = {
      {4, TypeItemElement}, {5, TypeItemPackage}, {8, TypeItemDiagram}, {23, TypeItemAttribute}, {24, TypeItemMethod}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // 42 need not exist in the project, since the code alone selects the kind. The second call
    // must find the handle already made instead of making another.
    int32_t handle = manager_->GetReferenceItemTLAID(c.code, 42);
    EXPECT_EQ(handle & 0x7F000000, c.type);
    EXPECT_EQ(manager_->GetReferenceItemTLAID(c.code, 42), handle);
  }
  // Code 0 hands the second argument back unchanged as the handle; a code without a kind, such as
  // 7, gives 0.
  EXPECT_EQ(manager_->GetReferenceItemTLAID(0, 12345), 12345);
  EXPECT_EQ(manager_->GetReferenceItemTLAID(7, 42), 0);
}

TEST_P(Lookups, ElementItemsAreBuiltOnceAndMissingObjectsShowTheBox) {
  int32_t elementId = static_cast<int32_t>(fixture_.requirementIds[0]);
  int32_t handle = manager_->GetReferenceItemTLAID(4, elementId);
  ShownBoxes boxes;
  auto item = manager_->GetElementByTLAID(handle);
  ASSERT_TRUE(item);
  EXPECT_EQ(item.As<_Item>()->get_Name(),
            Value("select Name from t_object where Object_ID = " + std::to_string(elementId)));
  // The second lookup must answer with the item built by the first, hence the comparison of
  // pointers.
  EXPECT_EQ(manager_->GetElementByTLAID(handle).Get(), item.Get());

  int32_t unregistered = TypeRequirement | 4711;
  EXPECT_FALSE(manager_->GetElementByTLAID(unregistered));

  auto gone = Repository()
                  .GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]))
                  ->get_Elements()
                  ->AddNew("Gone", "Class")
                  .As<tool::IElement>();
  ASSERT_TRUE(gone->Update());
  int32_t goneHandle = manager_->GetReferenceItemTLAID(4, gone->get_ElementID());
  // The row goes after the handle is made but before its item is first asked for. The handle is
  // therefore known, yet there is no built item to answer with, and loading one fails.
  Repository().Execute("delete from t_object where Object_ID = " + std::to_string(gone->get_ElementID()));
  CapturedDebugOutput log;
  EXPECT_FALSE(manager_->GetElementByTLAID(goneHandle));
  EXPECT_TRUE(Logged(log, "TLManager::GetElementByTLAID ErrHandler ["));
  EXPECT_TRUE(Logged(log, "TLManager::GetElementByTLAID Not Found Object"));
  // The box names the handle, not the tool ID. Both failures show one box each, in the order of
  // the calls.
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Not Found Object (" + std::to_string(unregistered) + ")",
                                                   "Not Found Object (" + std::to_string(goneHandle) + ")"}));
}

TEST_P(Lookups, TheVersionControlCountIsAskedAtMostEveryTenSeconds) {
  // The tick source reads this variable by reference, so the case moves time by assigning to it
  // and does not wait.
  uint32_t now = 5000;
  manager_->SetTickSource([&] { return now; });
  // Clears the flag everywhere and then sets it on the first packages by ID, so the number of
  // controlled packages is exactly count as long as the project has that many.
  auto control = [&](int count) {
    Repository().Execute("update t_package set IsControlled = 0");
    Repository().Execute(
        "update t_package set IsControlled = 1 where Package_ID in (select Package_ID from t_package "
        "order by Package_ID limit " +
        std::to_string(count) + ")");
  };
  control(3);
  manager_->StoreVersionControlCountAtOpen();  // the first question always asks
  EXPECT_TRUE(manager_->GetIsEnableVersionControl());
  control(0);
  now += 9999;
  // The last query was at 5000. At 14999 its age is 9999 ms and the old answer stands, although
  // the project already has 0 controlled packages; at 15000 the age is 10000 ms, and the new query
  // finds 0 against 3 at open.
  EXPECT_FALSE(manager_->IsVersionControlCountChanged());  // answered without a query
  now += 1;
  EXPECT_TRUE(manager_->IsVersionControlCountChanged());

  // Across the tick count's wrap the interval still counts.
  now = 0xFFFFFF00u;
  // The last query is far more than 10 s old at this tick, so this one asks, finds 0 and starts a
  // new interval just below the wrap.
  EXPECT_EQ(manager_->GetEnableVersionControlPackageCount(), 0);
  control(2);
  now = 0x00000100u;
  // The unsigned difference 0x00000100 - 0xFFFFFF00 is 0x200, or 512 ms, so no query runs. The
  // answer is the 3 stored at open, neither the 0 found last nor the 2 now in the project.
  EXPECT_EQ(manager_->GetEnableVersionControlPackageCount(), 3);  // within 10 s: the count at open
  now = 0x00002800u;
  // 0x00002800 - 0xFFFFFF00 is 0x2900, or 10496 ms, so the count is asked again and gives 2.
  EXPECT_EQ(manager_->GetEnableVersionControlPackageCount(), 2);
}

TEST_P(Lookups, ModelItemKindsListExtendedDiagramTypesOnce) {
  int64_t package = fixture_.packageIds[0];
  auto diagram = [&](const char* type, const char* style) {
    Repository().Execute("insert into t_diagram (Package_ID, Name, Diagram_Type, StyleEx) values (" +
                         std::to_string(package) + ", 'd', '" + type + "', '" + style + "')");
  };
  // The same extended type stands first in one StyleEx and behind another entry in the next; both
  // must be recognised and give a single kind. The third diagram is of type Logical and its entry
  // has no closing semicolon: it counts as a "Logical Diagram" and adds no "Broken Diagram".
  diagram("Custom", "KDGDgm=Extended::Requirements;X=1;");
  diagram("Custom", "A=1;KDGDgm=Extended::Requirements;");
  diagram("Logical", "KDGDgm=Extended::Broken");
  auto kinds = manager_->GetUMLItemsTypeList();
  std::vector<std::string> listed;
  for (int32_t i = 0; i < kinds->Count(); ++i) listed.push_back(kinds->GetAt(i));
  // Stops the case before the fixed positions are read, since listed[0], listed[1] and back() need
  // a filled list.
  ASSERT_GE(listed.size(), 4u);
  EXPECT_EQ(listed[0], "Attribute");
  EXPECT_EQ(listed[1], "Operation");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Requirements Diagram"), 1);
  EXPECT_EQ(listed.back(), "Requirements Diagram");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Logical Diagram"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Requirement"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Broken Diagram"), 0);
}

TEST_P(Lookups, ProjectQueriesAnswerTheOpenProject) {
  EXPECT_EQ(manager_->GetProjectGUID(), Value("select Value from usys_system where Property = 'ProjectGUID'"));
  Globals().FileReadOnly = true;
  EXPECT_TRUE(manager_->GetIsReadOnly());
  // Besides testing the other answer, this puts the global flag back, so that later cases do not
  // run against a project marked read-only.
  Globals().FileReadOnly = false;
  EXPECT_FALSE(manager_->GetIsReadOnly());
}

VALDO_ON_BOTH_BACKENDS(Lookups);

}  // namespace
}  // namespace tessaly::testing
