// Moves, copies and deletes of requirements and packages, the trash, and the project-wide
// requirement operations, over projects made by the stand-in.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <utility>
#include <vector>

#include "elementlist/elementlist.h"
#include "manager/tlmanager.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "moves/moveobjects.h"
#include "package/tests/treebackends.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"
#include "refdata/projectreference.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// The project's ID counters as a move reads them: no scheme, so no ID changes with the place.
struct _MoveCounters : valdo::com::IDispatch {
  static constexpr valdo::com::IID kIID{0x6A1F0C3B, 0x21D4, 0x4F6E, {0x8B, 0x10, 0x3C, 0x77, 0x52, 0x0E, 0x91, 0xA4}};
  using Base = valdo::com::IDispatch;
};
// Answers by name, because a move reaches its counter through IDispatch: the names in the table
// must match the strings the moves call. CountUP is left out, as MoveWithRelation asks for it only
// when categories change, and that option is off here.
class MoveCounters final : public valdo::com::DispatchObject<MoveCounters, _MoveCounters> {
 public:
  std::string GetSuffix() { return " - "; }
  std::string HierarchySeparator() { return "."; }
  int32_t AutoIDType() { return 0; }
  bool Enabled() { return false; }
  // The empty answer makes a move keep the requirement's ID, which also skips the renumbering of
  // its children.
  std::string GetRenumberedID(int32_t, int32_t) { return {}; }
  static const valdo::com::DispatchTable<MoveCounters>& Table() {
    using M = MoveCounters;
    // The ID type is listed twice, since the moves ask for it as "m_iAutoIDType".
    static const valdo::com::DispatchTable<MoveCounters> table{
        valdo::com::Method("GetSuffix", 1, &M::GetSuffix),
        valdo::com::Property("HierarchySeparator", 2, &M::HierarchySeparator),
        valdo::com::Property("AutoIDType", 3, &M::AutoIDType),
        valdo::com::Property("m_iAutoIDType", 4, &M::AutoIDType),
        valdo::com::Property("Enabled", 5, &M::Enabled),
        valdo::com::Method("GetRenumberedID", 6, &M::GetRenumberedID),
    };
    return table;
  }
};

// Each test gets a project with a locked trash, a root package and one object for each package and
// requirement of the fixture. Much of that state lives in Globals(), so what SetUp places there
// must be cleared again before the next test.
class Moves : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    counters_ = valdo::com::MakeCom<MoveCounters>();
    // A requirement's move raises when there is no current counter, so one is needed even though
    // it changes nothing.
    Globals().CurrentAutoIDCounter = counters_.As<valdo::com::IDispatch>();
    Globals().RequirementIDCounter = counters_.As<valdo::com::IDispatch>();
    manager_ = valdo::com::MakeCom<TLManager>();
    manager_->FindInfoPackage();
    Globals().ActiveManager = manager_.Get();
    // The relation options off: a move neither adds nor deletes relations here.
    manager_->SetOption("AutoAddRealize", "false");
    // The text has to be exactly "false": an option with no value would count as set.
    manager_->SetOption("AutoMoveChangeRequirementCategory", "false");

    // The trash is an ordinary package, saved first so that it has an ID to look its object up by.
    auto trash = Repository().GetPackageByID(static_cast<int32_t>(fixture_.dorvaneModelId))->get_Packages()->AddNew(
        "Trash", "Package").As<tool::IPackage>();
    trash->Update();
    // Locked from the start, as the moves leave it. The tests check again and again that it is
    // locked once a move is over, whether it worked or not.
    trash->get_Element()->put_Locked(true);
    Globals().TrashPackage = trash;
    trash_ = PackageOf(trash->get_PackageID());
    trash_->SetIsTopPackage(true);
    Globals().TrashPackageTLAID = trash_->get_TLAID();

    root_ = PackageOf(fixture_.rootPackageId);
    root_->SetIsRootPackage(true);
    Globals().RootPackageTLAID = root_->get_TLAID();
    // The objects stand in the fixture's order, so packages_[i] belongs to packageIds[i] and
    // requirements_[i] to requirementIds[i]. The tests rely on this when they mix objects and
    // stored rows.
    for (int64_t id : fixture_.packageIds) packages_.push_back(PackageOf(id));
    for (int64_t id : fixture_.requirementIds) requirements_.push_back(RequirementOf(id));
  }
  void TearDown() override {
    // The global pointer is cleared before the manager is released, so that it is not left
    // pointing at a freed object.
    Globals().ActiveManager = nullptr;
    // The switches are global and would otherwise carry over into the next test.
    Globals().UserSecurityEnabled = Globals().RequireLockFlag = false;
    manager_.Reset();
    OnBackends::TearDown();
  }

  static bool TrashLocked() { return Globals().TrashPackage->get_Element()->get_Locked(); }
  // Reads the stored row and not the object, so a move that changed only its cached fields would
  // show. Rows puts "|" after a column and ";" after a row: parent 12 reads "12|;".
  static std::string ParentOf(const ComPtr<Package>& p) {
    return Rows("select Parent_ID from t_package where Package_ID = " + std::to_string(ToolKeyOf(p->get_TLAID())));
  }
  static std::string PackageOfElement(int64_t id) {
    return Rows("select Package_ID from t_object where Object_ID = " + std::to_string(id));
  }
  static bool ElementLocked(int64_t id) { return Repository().GetElementByID(static_cast<int32_t>(id))->get_Locked(); }
  // Compares by TLAID through IDispatch, since a child list can hold packages and requirements
  // side by side.
  static bool Lists(ComPtr<_ElementList> list, int32_t tlaid) {
    for (int32_t i = 0; i < list->Count(); ++i)
      if (valdo::com::GetProperty(list->GetAt(i).Get(), "TLAID").ToInt32() == tlaid) return true;
    return false;
  }

  ComPtr<MoveCounters> counters_;
  ComPtr<TLManager> manager_;
  ComPtr<Package> trash_, root_;
  std::vector<ComPtr<Package>> packages_;
  std::vector<ComPtr<Requirement>> requirements_;
};

// Checks three refusals of Package::Move by their exact reason. Each must leave the stored parent
// as it was and the trash locked.
TEST_P(Moves, PackageRefusalsComeInTheirOrderAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<ComPtr<Package>()> moved;
    std::function<int32_t()> destination;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a top package goes only into the trash", [] {}, [&] { return root_; },
       [&] { return packages_[0]->get_TLAID(); }, "Can't Move Thing"},
      {"require-lock before everything else",
       [] { Globals().UserSecurityEnabled = Globals().RequireLockFlag = true; }, [&] { return root_; },
       [&] { return packages_[0]->get_TLAID(); }, "MSG:710"},
      {"a locked parent element under user security",
       [&] {
         // Only user security is on and no lock is required, so the first check lets the package
         // pass and the flag of its parent's element decides.
         Globals().UserSecurityEnabled = true;
         Repository().GetPackageByID(static_cast<int32_t>(fixture_.rootPackageId))->get_Element()->put_Locked(true);
       },
       [&] { return packages_[0]; }, [&] { return packages_[1]->get_TLAID(); }, "MSG:676"},
  };
  for (const Case& c : cases) {
    // Both switches go back to off before each case, or one case's settings would decide the next.
    Globals().UserSecurityEnabled = Globals().RequireLockFlag = false;
    c.arrange();
    ComPtr<Package> moved = c.moved();
    std::string before = ParentOf(moved);
    EXPECT_FALSE(moved->Move(c.destination())) << c.name;
    EXPECT_EQ(moved->GetLastError(), c.reason) << c.name;
    EXPECT_EQ(ParentOf(moved), before) << c.name;
    EXPECT_TRUE(TrashLocked()) << c.name;
  }
}

// Every package's parent and every element's package and parent as stored: on a file read by
// SQLite itself, past the library and the stand-in.
std::string StoredTree(const std::string& location, bool onServer) {
  // One line for each package and each element, such as "p5<2" for package 5 in package 2 and
  // "e7<5/0" for element 7 in package 5 with no parent element. The sorting makes two readings
  // comparable as plain text.
  const std::string sql =
      "select 'p' || Package_ID || '<' || Parent_ID from t_package union all "
      "select 'e' || Object_ID || '<' || Package_ID || '/' || ParentID from t_object order by 1";
  if (onServer) return Rows(sql);
  sqlite3* db = nullptr;
  std::string out;
  // If the file cannot be opened or read the result stays empty, and the test below rejects an
  // empty first reading.
  if (sqlite3_open_v2(location.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ";";
    sqlite3_finalize(st);
  }
  // SQLite may hand out a handle even when opening fails, so it is closed on both ways; closing a
  // null handle does nothing.
  sqlite3_close(db);
  return out;
}

// A move into the moved item itself or anywhere below it is refused before anything is written.
TEST_P(Moves, IntoItselfOrItsOwnSubtreeIsRefusedAndWritesNothing) {
  ComPtr<Package> outer = packages_[0];
  // Builds two chains three deep: outer, Inner, Innermost as packages and parent, child,
  // grandchild as requirements. Each chain gives a move onto itself, one level down and two levels
  // down.
  auto innerTool = AddToolPackage(fixture_.packageIds[0], "Inner");
  ComPtr<Package> inner = PackageOf(innerTool->get_PackageID());
  ComPtr<Package> innermost = PackageOf(AddToolPackage(innerTool->get_PackageID(), "Innermost")->get_PackageID());
  ComPtr<Requirement> parent = requirements_[0], child = requirements_[1], grandchild = requirements_[2];
  // The requirement chain is built with Move itself. Should that fail the test stops here, because
  // the cases below would prove nothing.
  ASSERT_TRUE(child->Move(parent->get_TLAID())) << child->GetLastError();
  ASSERT_TRUE(grandchild->Move(child->get_TLAID())) << grandchild->GetLastError();
  struct Case {
    const char* name;
    std::function<bool()> move;
    std::function<std::string()> reason;
  };
  // The lambdas capture by value, so each case holds its own references to the objects it moves.
  auto package = [](const char* name, ComPtr<Package> moved, ComPtr<Package> to) {
    return Case{name, [=] { return moved->Move(to->get_TLAID()); }, [=] { return moved->GetLastError(); }};
  };
  auto requirement = [](const char* name, ComPtr<Requirement> moved, ComPtr<Requirement> to) {
    return Case{name, [=] { return moved->Move(to->get_TLAID()); }, [=] { return moved->GetLastError(); }};
  };
  const std::vector<Case> cases = {
      package("package onto itself", outer, outer),
      package("package into its sub-package", outer, inner),
      package("package two levels down", outer, innermost),
      package("sub-package into its own", inner, innermost),
      requirement("requirement onto itself", parent, parent),
      requirement("requirement under its child", parent, child),
      requirement("requirement under its grandchild", parent, grandchild),
      requirement("child under its own child", child, grandchild),
  };
  // Taken once before the loop and compared after every case, so a write by one case also shows in
  // those after it.
  const std::string before = StoredTree(path_, OnServer());
  ASSERT_NE(before, "");
  for (const Case& c : cases) {
    EXPECT_FALSE(c.move()) << c.name;
    EXPECT_EQ(c.reason(), "Can't Move Thing") << c.name;
    EXPECT_EQ(StoredTree(path_, OnServer()), before) << c.name;
    EXPECT_TRUE(TrashLocked()) << c.name;
  }
  // The cached side must be unchanged as well: parent fields and child lists still agree with the
  // stored tree.
  EXPECT_EQ(inner->get_ParentTLAID(), outer->get_TLAID());
  EXPECT_TRUE(Lists(outer->GetChildList(), inner->get_TLAID()));
  EXPECT_EQ(child->get_ParentTLAID(), parent->get_TLAID());
  EXPECT_TRUE(Lists(parent->GetChildList(), child->get_TLAID()));
  // A move that keeps the tree a tree still goes: the sub-package out to the top.
  ASSERT_TRUE(inner->Move(packages_[1]->get_TLAID())) << inner->GetLastError();
  // Allowed now, since inner has left outer and took innermost with it. The chain ends as
  // packages_[1], inner, innermost, outer.
  ASSERT_TRUE(outer->Move(innermost->get_TLAID())) << outer->GetLastError();
}

// Follows one package into the trash and out again, with a requirement inside that is never moved
// itself and changes its state only through its package.
TEST_P(Moves, APackageGoesIntoTheTrashLockedAndComesBackOut) {
  ComPtr<Package> p = packages_[0];
  ComPtr<Requirement> inside = requirements_[0];
  ASSERT_EQ(inside->GetParentPackageToolID(), fixture_.packageIds[0]);
  ASSERT_TRUE(p->Delete(true)) << p->GetLastError();
  // The stored parent is the trash package. The cached lists are checked next, as the move updates
  // them in separate steps.
  EXPECT_EQ(ParentOf(p), std::to_string(ToolKeyOf(trash_->get_TLAID())) + "|;");
  EXPECT_TRUE(Lists(trash_->GetChildList(), p->get_TLAID()));
  EXPECT_FALSE(Lists(root_->GetChildList(), p->get_TLAID()));
  EXPECT_TRUE(inside->IsInTrash());
  EXPECT_TRUE(ElementLocked(fixture_.requirementIds[0]));
  EXPECT_TRUE(p->IsLocked());
  EXPECT_TRUE(TrashLocked());

  // Out of the trash by an ordinary move. User security is off, so no user lock is taken on the
  // way.
  ASSERT_TRUE(p->Move(packages_[1]->get_TLAID())) << p->GetLastError();
  EXPECT_FALSE(inside->IsInTrash());
  EXPECT_FALSE(Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]))->get_Element()->get_Locked());
  // The requirements keep the lock they got in the trash; only packages are unlocked.
  EXPECT_TRUE(ElementLocked(fixture_.requirementIds[0]));
  EXPECT_TRUE(TrashLocked());
  // The moved package joins the end of its new parent's list.
  ComPtr<_ElementList> target = packages_[1]->GetChildList();
  // The list's maximum was raised to the package's own position, so the two are equal.
  EXPECT_EQ(p->get_Tpos(), target->get_MaxTpos());
}

// Three moves into the trash that break off at two different points. Each must answer false with a
// reason, leave the trash locked and write a line to the debug output.
TEST_P(Moves, AFailureMidwayAnswersFalseWithAReasonAndLocksTheTrashAgain) {
  // Objects whose old parent has no object: the step that takes them out of its list fails
  // after the trash was opened.
  auto orphanParent = AddToolPackage(fixture_.rootPackageId, "Unregistered");
  auto orphanPackage = AddToolPackage(orphanParent->get_PackageID(), "Orphan");
  auto orphanElement = AddToolElement(orphanParent->get_PackageID(), "Orphan requirement");
  struct Case {
    const char* name;
    std::function<bool()> move;
    std::function<std::string()> reason;
  };
  ComPtr<Package> package = PackageOf(orphanPackage->get_PackageID());
  ComPtr<Requirement> requirement = RequirementOf(orphanElement->get_ElementID());
  // A requirement missing from its parent's cached list.
  ComPtr<Requirement> stale = requirements_[1];
  bool removed = false;
  // Takes the requirement out of the cached list while the stored element stays in its package.
  // This move fails later than the other two: the element has already been updated when the list
  // turns out not to hold it.
  dynamic_cast<ElementList*>(packages_[0]->GetChildList().Get())->RemoveByTLAID(stale->get_TLAID(), removed);
  ASSERT_TRUE(removed);
  const std::vector<Case> cases = {
      {"package", [&] { return package->Move(trash_->get_TLAID()); }, [&] { return package->GetLastError(); }},
      {"requirement", [&] { return requirement->Delete(true); }, [&] { return requirement->GetLastError(); }},
      {"requirement not in its list", [&] { return stale->Delete(true); }, [&] { return stale->GetLastError(); }},
  };
  for (const Case& c : cases) {
    CapturedDebugOutput log;
    EXPECT_FALSE(c.move()) << c.name;
    EXPECT_FALSE(c.reason().empty()) << c.name;
    // Reached through the failure handler, which closes the trash that the move had opened.
    EXPECT_TRUE(TrashLocked()) << c.name;
    EXPECT_TRUE(AnyLineContains(log.lines, "ErrHandler [")) << c.name;
  }
}

// Checks a move between packages in stored rows, cached lists, position and history, and then
// sends the same requirement into the trash and back to its first package.
TEST_P(Moves, ARequirementMovesWithPositionAndHistoryAndThroughTheTrash) {
  ComPtr<Requirement> r = requirements_[0];
  // Counted before the move, because each move adds one history entry to the element's
  // constraints.
  int32_t historyBefore = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]))
                              ->get_Constraints()->get_Count();
  ComPtr<_ElementList> target = packages_[1]->GetChildList();
  // Read before the move, which raises it: the requirement must land exactly one past this value.
  int32_t maxBefore = target->get_MaxTpos();
  CapturedDebugOutput log;
  ASSERT_TRUE(r->Move(packages_[1]->get_TLAID())) << r->GetLastError() << (log.lines.empty() ? "" : log.lines.back());
  EXPECT_EQ(PackageOfElement(fixture_.requirementIds[0]), std::to_string(fixture_.packageIds[1]) + "|;");
  EXPECT_EQ(r->get_Tpos(), maxBefore + 1);
  EXPECT_TRUE(Lists(target, r->get_TLAID()));
  EXPECT_FALSE(Lists(packages_[0]->GetChildList(), r->get_TLAID()));
  EXPECT_EQ(r->get_ParentTLAID(), packages_[1]->get_TLAID());
  EXPECT_EQ(Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]))->get_Constraints()->get_Count(),
            historyBefore + 1);

  // Delete(true) is a move into the trash, so afterwards the object can still be moved back with
  // Move.
  ASSERT_TRUE(r->Delete(true)) << r->GetLastError();
  EXPECT_TRUE(r->IsInTrash());
  EXPECT_TRUE(ElementLocked(fixture_.requirementIds[0]));
  EXPECT_TRUE(TrashLocked());
  ASSERT_TRUE(r->Move(packages_[0]->get_TLAID())) << r->GetLastError();
  EXPECT_FALSE(r->IsInTrash());
  EXPECT_TRUE(TrashLocked());
}

// The new parent lies in another package, so both stored places must change: ParentID to the
// requirement, and PackageID to the package that holds it.
TEST_P(Moves, UnderAnotherRequirementTheElementGetsItsParent) {
  ComPtr<Requirement> child = requirements_[0], parent = requirements_[2];
  ASSERT_TRUE(child->Move(parent->get_TLAID())) << child->GetLastError();
  auto element = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
  EXPECT_EQ(element->get_ParentID(), static_cast<int32_t>(fixture_.requirementIds[2]));
  EXPECT_EQ(element->get_PackageID(), static_cast<int32_t>(fixture_.packageIds[1]));
  EXPECT_TRUE(Lists(parent->GetChildList(), child->get_TLAID()));
}

// Four deletes without the trash: a stored requirement, the same one again, an object that was
// never saved, and a package with its contents.
TEST_P(Moves, PermanentDeletes) {
  ComPtr<Requirement> r = requirements_[3];
  ASSERT_TRUE(r->Delete(false)) << r->GetLastError();
  EXPECT_EQ(r->get_ObjStatus() & StatusDelete, StatusDelete);
  EXPECT_EQ(Rows("select count(*) from t_object where Object_ID = " + std::to_string(fixture_.requirementIds[3])), "0|;");
  // The delete replaced the status. StatusNoNew is put back so that the second call goes on to the
  // search and does not take the short way for unsaved objects.
  r->put_ObjStatus(StatusNoNew);
  EXPECT_FALSE(r->Delete(false));
  EXPECT_EQ(r->GetLastError(), "Delete Item Not Found");

  // A bare object without element or parent: the delete may touch neither, and only sets the
  // status.
  ComPtr<Requirement> unsaved = valdo::com::MakeCom<Requirement>();
  EXPECT_TRUE(unsaved->Delete(false));
  EXPECT_EQ(unsaved->get_ObjStatus(), StatusDelete);

  ComPtr<Package> p = packages_[0];
  auto rootElement = Repository().GetPackageByID(static_cast<int32_t>(fixture_.rootPackageId))->get_Element();
  // Locked on purpose: whether or not the delete has to unlock the parent, the flag must be set
  // again at the end.
  rootElement->put_Locked(true);
  ASSERT_TRUE(p->Delete(false)) << p->GetLastError();
  EXPECT_EQ(p->get_ObjStatus(), StatusDelete);
  EXPECT_EQ(Rows("select count(*) from t_package where Package_ID = " + std::to_string(fixture_.packageIds[0])), "0|;");
  // The requirement in the package goes with it, although only the package was deleted.
  EXPECT_EQ(Rows("select count(*) from t_object where Object_ID = " + std::to_string(fixture_.requirementIds[0])), "0|;");
  EXPECT_TRUE(Repository().GetPackageByID(static_cast<int32_t>(fixture_.rootPackageId))->get_Element()->get_Locked());
}

// A delete finds its own item's position from both ends of its list, for lists of an even and
// an odd length, and none for an item the list does not hold.
TEST_P(Moves, APositionIsFoundWhereverTheItemStands) {
  auto model = Repository().GetPackageByID(static_cast<int32_t>(fixture_.dorvaneModelId));
  // Lengths 0 to 5 cover the empty list, a single item, and lists with and without a middle item.
  for (int count = 0; count <= 5; ++count) {
    auto package = model->get_Packages()->AddNew("List of " + std::to_string(count), "Package").As<tool::IPackage>();
    package->Update();
    std::vector<int32_t> ids;
    for (int i = 0; i < count; ++i) {
      auto element = package->get_Elements()->AddNew("Item " + std::to_string(i), "Requirement").As<tool::IElement>();
      // The position fixes the order in the collection, so item i is expected at index i.
      element->put_TreePos(i);
      element->Update();
      ids.push_back(element->get_ElementID());
    }
    // The package is fetched again, so that its elements come from a new object and not from the
    // one they were added through.
    auto items = Repository().GetPackageByID(package->get_PackageID())->get_Elements();
    auto positionOf = [&](int32_t id) {
      return PositionIn(*items, [&](const ComPtr<valdo::com::IDispatch>& item) {
        auto element = item.As<tool::IElement>();
        return element && element->get_ElementID() == id;
      });
    };
    for (int i = 0; i < count; ++i) EXPECT_EQ(positionOf(ids[i]), i) << count << " items";
    // An ID from outside the package: the answer is -1 at every length, the empty list included.
    EXPECT_EQ(positionOf(static_cast<int32_t>(fixture_.requirementIds[0])), -1) << count << " items";
  }
}

TEST_P(Moves, AFailedPackageDeleteGivesItsParentTheLockedFlagBack) {
  ComPtr<Package> p = packages_[1];
  // The object names a parent that does not hold it: the delete fails after unlocking it.
  p->SetParentPackageTLID(static_cast<int32_t>(fixture_.packageIds[0]));
  auto wrongParent = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]))->get_Element();
  // The flag is set before the delete, so that finding it set afterwards shows a restore and not
  // merely the default.
  wrongParent->put_Locked(true);
  EXPECT_FALSE(p->Delete(false));
  EXPECT_FALSE(p->GetLastError().empty());
  EXPECT_TRUE(Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]))->get_Element()->get_Locked());
  // The package is still stored: nothing was deleted under the wrong parent.
  EXPECT_EQ(Rows("select count(*) from t_package where Package_ID = " + std::to_string(fixture_.packageIds[1])), "1|;");
}

// Index -1 and index count are the nearest values outside on either side. Both must be refused
// with the list's own reason.
TEST_P(Moves, ElementListDeleteRefusesIndexesOutsideTheList) {
  ComPtr<_ElementList> list = packages_[0]->GetChildList();
  int32_t count = list->Count();
  for (int32_t index : {-1, count}) {
    EXPECT_FALSE(list->Delete(index));
    EXPECT_EQ(list->GetLastError(), "Index is out of bound");
  }
  // Index 0 is the first requirement of the package. It leaves the list but lands in the trash,
  // since the list deletes only that way.
  ASSERT_TRUE(list->Delete(0)) << list->GetLastError();
  EXPECT_EQ(list->Count(), count - 1);
  EXPECT_TRUE(requirements_[0]->IsInTrash());
}

// Sets the attributes that can be set, copies the requirement into another package, and compares
// source and copy number by number. What must not be taken over is checked after that.
TEST_P(Moves, ACopyTakesTheAttributesButNotTheID) {
  ComPtr<Requirement> source = requirements_[0];
  // The twenty attributes a copy takes, by number, with a value to set where one can be set.
  const std::vector<std::pair<int32_t, std::string>> copied{
      {178, ""},         {717, "Other name"}, {652, ""},    {179, "High"}, {180, ""},
      {217, "2.1"},      {218, ""},           {223, "Low"}, {181, "12"},   {184, "2026/03/01 10:00:00"},
      {221, ""},         {224, "High"},       {225, "Low"}, {364, ""},     {365, ""},
      {371, ""},         {379, "Beta"},       {183, ""},    {222, ""},     {220, ""}};
  // An empty value means that the attribute is not set here and is only compared later.
  for (const auto& [number, value] : copied)
    if (!value.empty()) {
      ASSERT_TRUE(source->SetTargetValue(number, value)) << number << source->GetLastError();
    }
  // The keywords are not among the copied numbers, so the copy must come out without them. The
  // update that follows saves the source before it is copied.
  source->put_KeyWords("not copied");
  ASSERT_TRUE(source->UpdateWithRelation(false)) << source->GetLastError();
  ComPtr<_Requirement> made = source->CopyWithRelation(packages_[1]->get_TLAID(), false, "");
  ASSERT_TRUE(made) << source->GetLastError();
  auto* copy = dynamic_cast<Requirement*>(made.Get());
  ASSERT_NE(copy, nullptr);
  for (const auto& [number, value] : copied) {
    // The copy's own save stamps "Last Updated" anew.
    if (number == 183) continue;
    EXPECT_EQ(copy->GetTargetValue(number, false), source->GetTargetValue(number, false)) << "attribute " << number;
    if (!value.empty()) {
      // Two empty values would also be equal, so an attribute that was given a value must arrive
      // with one.
      EXPECT_NE(copy->GetTargetValue(number, false), "") << "attribute " << number;
    }
  }
  EXPECT_EQ(copy->get_Name(), source->get_Name());
  EXPECT_EQ(copy->get_KeyWords(), "");
  EXPECT_NE(copy->GetInnerRequirementID(), source->GetInnerRequirementID());
  EXPECT_NE(copy->get_GUID(), source->get_GUID());
  // Exactly one stored row in the target package ends in the source's name; the pattern allows for
  // text in front of it.
  EXPECT_EQ(Rows("select count(*) from t_object where Package_ID = " + std::to_string(fixture_.packageIds[1]) +
                 " and Name like '%" + source->get_Name() + "'"),
            "1|;");
}


// A TEST_P body runs only when its suite is instantiated, so none of the tests above would run
// without this.
VALDO_ON_BOTH_BACKENDS(Moves);

}  // namespace
