// Requirement: Move, CopyWithRelation, Delete and their helpers.
#include <array>

#include "elementlist/elementlist.h"
#include "history/requirementlog.h"
#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/savebatch.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "moves/moveobjects.h"
#include "moves/movesub.h"
#include "moves/trashaccess.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"
#include "requirement/requirement.h"
#include "tessaly/requirementlog.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The attributes a copy takes over (the requirement ID is not among them).
constexpr std::array<int32_t, 20> kCopiedAttributes = {178, 717, 652, 179, 180, 217, 218, 223, 181, 184,
                                                       221, 224, 225, 364, 365, 371, 379, 183, 222, 220};
// Attribute numbers of the history entry a move writes.
constexpr int32_t kAttrID = 177, kAttrParentID = 344, kAttrPackageName = 418, kAttrCategory = 652;

// An option counts as set unless its cached text is exactly "false".
bool OptionSet(const char* name) { return CurrentManager().GetOptionByNameFromCache(name) != "false"; }

// Asks the repository by package ID, since a move knows the destination package only by its
// number. A package without an element raises.
bool PackageElementLocked(int32_t packageId) {
  com::ComPtr<tool::IElement> element = Repository().GetPackageByID(packageId)->get_Element();
  if (!element) Raise(kErrObjectNotSet);
  return element->get_Locked();
}

// The user-defined attribute numbers of the option "ExAttributes" (each followed by ",").
std::vector<int32_t> ExAttributeNumbers() {
  // Only text that ends in a comma is read: "101,102," gives 101 and 102, "101,102" gives 101
  // alone, and an empty option gives no numbers.
  std::string option = CurrentManager().GetOptionByName("ExAttributes");
  std::vector<int32_t> numbers;
  size_t start = 0;
  for (size_t comma = option.find(','); comma != std::string::npos; comma = option.find(',', start)) {
    numbers.push_back(com::Variant(option.substr(start, comma - start)).ToInt32());
    start = comma + 1;
  }
  return numbers;
}

}  // namespace

// The old relation is deleted only where a new one is added: with "AutoAddRealize" at "false" both
// relation flags are false, whatever the other two options say. The category option stands on its
// own.
bool Requirement::Move(int32_t toTLAID) {
  bool addRelation = OptionSet("AutoAddRealize") && OptionSet("AutoMoveAddRealize");
  bool deleteOldRelation = addRelation && OptionSet("AutoMoveDelRealize");
  bool changeCategory = OptionSet("AutoMoveChangeRequirementCategory");
  return MoveWithRelation(toTLAID, addRelation, deleteOldRelation, changeCategory);
}

// Goes down through requirements and stops at the first package whose status is not 2. A package
// answers for itself and its contents are not entered; a requirement with no children answers
// true.
bool Requirement::AreChildPackagesUserLocked() {
  _ElementList& children = ChildListOrRaise();
  for (int32_t i = 0, n = children.Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> child = children.GetAt(i);
    if (auto* package = dynamic_cast<Package*>(child.Get())) {
      if (package->GetSecurityLockStatus() != 2) return false;
    } else if (auto* requirement = dynamic_cast<Requirement*>(child.Get())) {
      if (!requirement->AreChildPackagesUserLocked()) return false;
    }
  }
  return true;
}

// Refusals first, then the element is written in its new place, then come the lists, relations, ID
// and category, the history entry and the walks below. The order matters: the old values are read
// before the element moves, and the history compares them with the new ones. The trash stays open
// until the walks are done, and the failure handler closes it otherwise.
bool Requirement::MoveWithRelation(int32_t toTLAID, bool addRelation, bool deleteOldRelation, bool changeCategory) {
  TrashAccess trash;
  return Guard(
      Handler{"Requirement::MoveWithRelation", &LastError_}, false,
      InOneWrite([&] {
        GlobalVariables& g = Globals();
        const bool security = g.UserSecurityEnabled, requireLock = g.RequireLockFlag;
        const int32_t trashPackageId = TrashAccess::TrashPackageId();
        auto refuse = [&](std::string reason) {
          LastError_.Set(reason);
          return false;
        };
        if (security && requireLock && GetSecurityLockStatus() != 2) return refuse("MSG:710");
        if (GetIsLockByVersionControl()) return refuse(RefusalAfterLoss("MSG:621"));
        // Inside the trash the locks around the requirement are not asked for. Elsewhere the
        // package element must be unlocked and, where a lock is required, the requirement above
        // and the packages below must have status 2.
        if (security && ParentPackageToolID != trashPackageId) {
          if (PackageElementLocked(ParentPackageToolID)) return refuse("MSG:676");
          if (requireLock) {
            int32_t parentRequirement = GetParentRequirementTlaid();
            auto* above = parentRequirement ? dynamic_cast<Requirement*>(DataFactory::GetByTLAID(parentRequirement).Get())
                                            : nullptr;
            if (above && above->GetSecurityLockStatus() != 2) return refuse("MSG:676");
            if (!AreChildPackagesUserLocked()) return refuse("MSG:709");
          }
        }
        com::ComPtr<com::IDispatch> destination = RegisteredOrRaise(toTLAID);
        // Under itself or anything below it the requirement would be its own ancestor.
        if (IsSelfOrAncestor(toTLAID, com::GetProperty(destination.Get(), "ParentTLAID").ToInt32(), TLAID))
          return refuse("Can't Move Thing");
        if (com::CallMethod(destination.Get(), "GetIsLockByVersionControl").ToBool()) return refuse(RefusalAfterLoss("MSG:621"));
        auto* destinationRequirement = dynamic_cast<Requirement*>(destination.Get());
        // A package is its own destination package; for a requirement it is the package that holds
        // that requirement's element. Any other type raises before something is written.
        int32_t destinationPackageId = 0;
        if ((toTLAID & kObjectTypeMask) == TypePackage)
          destinationPackageId = ToolKeyOf(toTLAID);
        else if ((toTLAID & kObjectTypeMask) == TypeRequirement && destinationRequirement)
          destinationPackageId = Repository().GetElementByID(ToolKeyOf(toTLAID))->get_PackageID();
        else
          Raise(kErrInvalidArgument);
        if (security && destinationPackageId != trashPackageId) {
          if (PackageElementLocked(destinationPackageId)) return refuse("MSG:676");
          if (requireLock && destinationRequirement && destinationRequirement->GetSecurityLockStatus() != 2)
            return refuse("MSG:676");
        }
        // Empty means that the category stays: the option is off, the package names none, or it
        // says "#NonSpecify". A category that would really change is refused while the requirement
        // has children.
        std::string newCategory;
        if (changeCategory) {
          com::ComPtr<com::IDispatch> packageObject =
              DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, destinationPackageId));
          if (auto* package = dynamic_cast<Package*>(packageObject.Get())) newCategory = package->GetSpecifyRequirementCategoryName();
          if (newCategory == "#NonSpecify") newCategory.clear();
          if (!newCategory.empty() && newCategory != get_RequirementCategoryName() && ChildListOrRaise().Count() != 0)
            return refuse("MSG:620");
        }

        tool::IElement& element = ToolElement();
        // The second test matters where there is no trash and its package ID is 0: a requirement
        // with package ID 0 must not count as coming out of it.
        const bool fromTrash = ParentPackageToolID == trashPackageId && trashPackageId != 0;
        if (fromTrash || toTLAID == g.TrashPackageTLAID) {
          // The user lock on the element comes before the locked flags below are cleared, and the
          // user lock on everything below comes after. A requirement on its way in gets its state
          // at the end of the move.
          if (fromTrash) {
            if (security) element.ApplyUserLock();
            SetLockedRecursive(false, true);
            if (security) SetUserLockRecursive(true);
          }
          trash.Open();
        }
        // These five values are read now because the steps below overwrite them. The history entry
        // needs the names, IDs and category, the child packages need the package ID, and the
        // renumbering needs the parent.
        const int32_t oldPackageId = element.get_PackageID();
        const std::string oldPackageName = GetParentPackageName();
        const int32_t oldParent = ParentTLAID;
        std::string oldParentID;
        if ((oldParent & kObjectTypeMask) == TypeRequirement)
          if (auto* r = dynamic_cast<Requirement*>(DataFactory::GetByTLAID(oldParent).Get())) oldParentID = r->GetRequirementID();
        const std::string oldCategory = get_RequirementCategoryName();

        // The old parent's list is taken before the element moves, so that a list first built
        // now still holds the requirement.
        ElementList* oldList = oldParent != 0 ? &ChildListOf(*RegisteredOrRaise(oldParent)) : nullptr;
        // Saved with the new place by the one Update below. The tool's flag is set again from
        // IsLocked once the history entry is written.
        element.put_Locked(false);
        // Both fields place the element. Under a requirement it carries that requirement as
        // ParentID and the requirement's package as PackageID; directly in a package ParentID must
        // be 0, or it would still hang below its old requirement.
        element.put_PackageID(destinationPackageId);
        if (destinationRequirement)
          element.put_ParentID(ToolKeyOf(toTLAID));
        else if (element.get_ParentID() != 0)
          element.put_ParentID(0);
        ElementList& target = ChildListOf(*destination);
        // One past the last: a list whose maximum is 4 gives position 5 and then takes 5 as its
        // maximum.
        element.put_TreePos(target.get_MaxTpos() + 1);
        element.Update();
        Tpos = element.get_TreePos();
        target.put_MaxTpos(Tpos);
        com::ComPtr<com::IDispatch> self(static_cast<_Requirement*>(this));
        target.Add(self);

        if (oldList) {
          bool removed = false;
          oldList->RemoveByTLAID(TLAID, removed);
          // The element has moved already: a stale list is a failure with a reason, and the
          // trash is locked again on the way out.
          if (!removed) Raise(kErrObjectNotSet, "The requirement is not in the child list of its old parent.");
        }
        if (deleteOldRelation) {
          // Climbs from the old parent through packages to the first thing that is none. With the
          // old parent in package Q and Q below requirement R, it ends at R and the relation to R
          // is deleted; at 0 there is nothing to delete. The depth limit ends a climb through
          // parents that form a ring.
          int32_t above = oldParent;
          for (int depth = 0; (above & kObjectTypeMask) == TypePackage; ++depth) {
            if (depth > kMaxTreeDepth) Raise(kErrOverflow);
            above = com::GetProperty(RegisteredOrRaise(above).Get(), "ParentTLAID").ToInt32();
          }
          if (above != 0) DeleteRelation(above);
        }

        const std::string oldID = RequirementID;
        ParentTLAID = toTLAID;
        if (!g.CurrentAutoIDCounter) Raise(kErrObjectNotSet);
        // The counter gets both places. An empty answer leaves the ID as it is, and then the
        // children are not renumbered either.
        std::string renumbered = com::CallMethod(g.CurrentAutoIDCounter.Get(), "GetRenumberedID",
                                                 {com::Variant(oldParent), com::Variant(toTLAID)})
                                     .ToString();
        if (!renumbered.empty()) put_RequirementID(renumbered);
        // The category is set before the counter is asked, and with ID type 2 a changed category
        // takes a fresh ID from CountUP in place of the renumbered one.
        if (changeCategory && !newCategory.empty()) {
          put_RequirementCategoryName(newCategory);
          if (newCategory != oldCategory &&
              com::GetProperty(g.CurrentAutoIDCounter.Get(), "m_iAutoIDType").ToInt32() == 2)
            put_RequirementID(com::CallMethod(g.CurrentAutoIDCounter.Get(), "CountUP", {com::Variant(self)}).ToString());
        }
        LastModifiedUser = CurrentManager().GetLoginUserName();
        CopyAttributeToTLObj();

        com::ComPtr<_RequirementLog> entryInterface = GetRequirementLogList()->AddNew();
        auto* entry = dynamic_cast<RequirementLog*>(entryInterface.Get());
        if (!entry) Raise(kErrObjectNotSet);
        // The entry records only what differs, so a move that keeps the ID leaves no ID line in
        // it.
        if (RequirementID != oldID) entry->AddDifference(kAttrID, oldID, RequirementID);
        if (LastModifiedUser.empty()) LastModifiedUser = "Not Specified";
        entry->put_ModifiedUser(LastModifiedUser);
        entry->put_ModifiedDate(ModifiedDate);
        com::ComPtr<tool::ICollection> constraints = element.get_Constraints();
        constraints->Refresh();
        // The number follows from the constraints already on the element, refreshed first: none
        // gives revision 2 and the name "RequirementLog2", three give revision 5.
        const int32_t revision = constraints->get_Count() + 2;
        entry->put_Revision(revision);
        entry->put_Name("RequirementLog" + std::to_string(revision));
        // A package as parent counts as an empty ID, so a move from package to package writes no
        // parent difference.
        const std::string newParentID = destinationRequirement ? destinationRequirement->GetRequirementID() : "";
        if ((!oldParentID.empty() || !newParentID.empty()) && oldParentID != newParentID)
          entry->AddDifference(kAttrParentID, oldParentID, newParentID);
        if (GetParentPackageName() != oldPackageName)
          entry->AddDifference(kAttrPackageName, oldPackageName, GetParentPackageName());
        if (get_RequirementCategoryName() != oldCategory)
          entry->AddDifference(kAttrCategory, oldCategory, get_RequirementCategoryName());
        entry->Update();

        LastError_.Clear();
        Revision = GetRequirementCurrentRevision();
        element.put_Locked(IsLocked);
        // Runs after ParentTLAID and the element name the new place, so the relation is made from
        // there.
        if (addRelation) AddParentRelation();
        MoveSub::UnlockChildPackages(*this);
        MoveSub::RefreshChildParentPackageTLIDs(*this);
        const int32_t newPackageId = ToolElement().get_PackageID();
        // A package listed below a requirement has, in the tool, the package of that requirement
        // as its parent, so it has to follow when that package changes. The requirements need
        // nothing here, as the refresh above has dealt with them.
        if (newPackageId != oldPackageId) {
          ForEachChild(
              ChildListOrRaise(), [](Requirement&) {},
              [&](Package& p) {
                p.ToolPackage().put_ParentID(newPackageId);
                p.ToolPackage().Update();
                p.SetParentPackageTLID(newPackageId);
              });
        }
        // Only a changed ID here sets off the renumbering below. The old parent is handed over
        // because ParentTLAID has already changed.
        if (RequirementID != oldID) MoveSub::RenumberChildRequirementIDs(*this, oldParent);
        trash.Close();
        SetTrashStateAfterMove(*this, g.TrashPackageTLAID, security && requireLock);
        return true;
      }),
      [&](const Failure&) { trash.CloseQuietly(); });
}

// The held element is dropped first, so that the package ID comes from one fetched anew and not
// from the state before the move.
bool Requirement::RefreshParentPackageTLID() {
  return Guard(Handler{"Requirement::RefreshParentPackageTLID"}, false, [&] {
    Element.Reset();
    Element = Repository().GetElementByID(ToolKeyOf(TLAID));
    ParentPackageToolID = ToolElement().get_PackageID();
    return true;
  });
}

// The copy is made in the destination's list, filled, and saved by UpdateWithRelation at the end.
// Children are not copied. A failure gives a null pointer, with the reason in the source's
// LastError_ and not in the copy's.
com::ComPtr<_Requirement> Requirement::CopyWithRelation(int32_t toTLAID, bool createRelation,
                                                        const std::string& filename) {
  return Guard(Handler{"Requirement::CopyWithRelation", &LastError_}, com::ComPtr<_Requirement>(), [&] {
    com::ComPtr<com::IDispatch> destination = RegisteredOrRaise(toTLAID);
    com::ComPtr<com::IDispatch> made = ChildListOf(*destination).AddNew(TypeRequirement);
    auto* copy = dynamic_cast<Requirement*>(made.Get());
    if (!copy) Raise(kErrObjectNotSet, ChildListOf(*destination).GetLastError());
    for (int32_t number : kCopiedAttributes) copy->SetAttributeString(number, GetTargetValue(number, false), true);
    copy->DetailText = DetailText;
    if (UseLinkedDocument) {
      // The document travels through the file: the source writes it and the copy is told to load
      // it. Without a linked document the file name is not used.
      if (!ToolElement().SaveLinkedDocument(filename)) Raise(kErrFileNotFound, ToolElement().GetLastError());
      copy->SetLoadLinkedDocumentFilename(filename);
      copy->SetUseLinkedDocument(true);
    }
    for (int32_t number : ExAttributeNumbers()) copy->SetAttributeString(number, GetTargetValue(number, false), true);
    copy->UpdateWithRelation(createRelation);
    LastError_.Clear();
    return com::ComPtr<_Requirement>(static_cast<_Requirement*>(copy));
  });
}

// An object without StatusNoNew has nothing stored, so it is only marked and the answer is true.
// The way into the trash is a move with all three options off: no relation and no category
// changes.
bool Requirement::Delete(bool useTrash) {
  if (!(ObjStatus & StatusNoNew)) {
    ObjStatus = StatusDelete;
    LastError_.Clear();
    return true;
  }
  if (useTrash) return MoveWithRelation(Globals().TrashPackageTLAID, false, false, false);
  return Guard(Handler{"Requirement::Delete", &LastError_}, false, [&] {
    GlobalVariables& g = Globals();
    tool::IElement& element = ToolElement();
    if (g.UserSecurityEnabled && g.RequireLockFlag) {
      if (IsInTrash()) {
        element.ApplyUserLock();
      } else if (LockFunctions::GetSecurityLockStatus(element.get_ElementGUID()) != 2) {
        LastError_.Set("Locked Item");
        return false;
      }
    }
    // An element below a requirement is looked up in that requirement's element collection, one
    // directly in a package in the package's. The search finds only what the chosen collection
    // holds.
    com::ComPtr<tool::ICollection> holder;
    if ((ParentTLAID & kObjectTypeMask) == TypeRequirement)
      holder = Repository().GetElementByID(ToolKeyOf(ParentTLAID))->get_Elements();
    else
      holder = Repository().GetPackageByID(element.get_PackageID())->get_Elements();
    holder->Refresh();
    const int32_t ownId = ToolKeyOf(TLAID);
    const int32_t position = PositionIn(*holder, [&](const com::ComPtr<com::IDispatch>& item) {
      auto element = item.As<tool::IElement>();
      return element && element->get_ElementID() == ownId;
    });
    // Here a missing item is an answer of false with a trace line, while Package::Delete raises
    // for it.
    if (position < 0) {
      TraceLog("Requirement::Delete Error Delete Not Found");
      LastError_.Set("Delete Item Not Found");
      return false;
    }
    holder->DeleteAt(position, false);
    ObjStatus = StatusDelete;
    LastError_.Clear();
    return true;
  });
}

}  // namespace tessaly
