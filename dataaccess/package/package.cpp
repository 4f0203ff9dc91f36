/*
 * Keeps a package's fields, tagged values and parent links in step with the tool's package, and
 * publishes the class for calls through IDispatch. The fields come either from a live tool package
 * (SetAttributes) or from pre-read query rows (SetAttributesFromXML); after the latter,
 * ToolPackage fetches the tool's object when it is first needed. Tag values go through a cache:
 * reading fills it, SetTagValue changes only the cache, and SaveTagValues writes it out. Update
 * creates or rewrites the tool's package and then takes over the id and GUID the tool gave it. The
 * bits under kObjectTypeMask in a parent's id tell whether that parent is a package or a
 * requirement.
 */
#include "package/package.h"

#include <charconv>
#include <pugixml.hpp>

#include "manager/savebatch.h"
#include "elementlist/elementlist.h"
#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "package/treeaccess.h"
#include "requirement/requirement.h"
#include "tessaly/locks.h"
#include "usecase/usecaselist.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

constexpr const char* kAutoIDCounterTag = "AutoIDCounter";
constexpr const char* kAutoIDEnableTag = "AutoIDEnable";

// Both ways of filling the tag cache leave these two tags out. SaveTagValues therefore doesn't
// write back an old counter that was read along with the other tags.
bool IsAutoIDTag(const std::string& name) { return name == kAutoIDCounterTag || name == kAutoIDEnableTag; }

}  // namespace

Package::Package() = default;
Package::~Package() = default;

// The containing package changes only when the new parent is itself a package. With a requirement
// as parent, or with 0, m_ParentPackageTLID keeps its value.
void Package::put_ParentTLAID(int32_t value) {
  m_ParentTLAID = value;
  if (value != 0 && (value & kObjectTypeMask) == TypePackage) m_ParentPackageTLID = ToolKeyOf(value);
}

// Creates the cache when it is first asked for. SaveTagValues takes a missing cache to mean that
// there is nothing to write.
TagCache& Package::Tags() {
  if (!m_TagValues) m_TagValues.emplace();
  return *m_TagValues;
}

// Fetches the tool's package once and keeps it. It raises rather than return null, so callers use
// the result unchecked; some call it only to have m_TLPackage filled.
tool::IPackage& Package::ToolPackage() {
  if (!m_TLPackage) m_TLPackage = Repository().GetPackageByID(ToolKeyOf(m_TLAID));
  if (!m_TLPackage) Raise(kErrObjectNotSet);
  return *m_TLPackage;
}

int32_t Package::GetPackageTLID() { return ToolKeyOf(m_TLAID); }

// Gives the containing package even when the package hangs under a requirement, and 0 for the top
// package.
int32_t Package::GetParentPackageTLAID() {
  return m_IsTopPackage ? 0 : IDFuctory::NewTLAID(TypePackage, m_ParentPackageTLID);
}

// Loads only when a tool package is held already and the cache is empty. It doesn't fetch the
// package itself, and a cache with entries is never read over, so unsaved changes survive.
void Package::ReadTagValues() {
  TagCache& tags = Tags();
  if (!m_TLPackage || !tags.Empty()) return;
  com::ComPtr<tool::IElement> element = m_TLPackage->get_Element();
  if (!element) return;
  com::ComPtr<tool::ICollection> values = element->get_TaggedValues();
  values->Refresh();
  for (int32_t i = 0, n = values->get_Count(); i < n; ++i) {
    auto tag = values->GetAt(i).As<tool::ITaggedValue>();
    std::string name = tag->get_Name();
    if (IsAutoIDTag(name)) continue;
    tags.Set(name, ReadToolTagText(*tag, false));
  }
}

// Writes the cached values to the tool. Without a cache nothing was read or set, and that counts
// as success.
bool Package::SaveTagValues() {
  if (!m_TagValues) return true;
  com::ComPtr<tool::IElement> element = ToolPackage().get_Element();
  if (!element) Raise(kErrObjectNotSet);
  com::ComPtr<tool::ICollection> values = element->get_TaggedValues();
  StoreToolTags(*values, m_TagValues->Entries(), [](const std::string&) { return false; });
  return true;
}

// A missing tag and an empty one both come back as empty text.
std::string Package::GetTagValue(const std::string& tagName) {
  ReadTagValues();
  const std::string* text = Tags().Find(tagName);
  return text ? *text : std::string();
}

// Changes the cache only; SaveTagValues has to follow for the tool to see it. An empty name is
// ignored.
void Package::SetTagValue(const std::string& tagName, const std::string& tagValue) {
  if (tagName.empty()) return;
  // The read must come first: a single value put into an empty cache would make it look loaded,
  // and the package's other tags would then not be read.
  ReadTagValues();
  Tags().Set(tagName, tagValue);
}

// Deletes from the tool at once, unlike SetTagValue, and removes every tag of that name. A package
// without an id has not been saved yet and answers false.
bool Package::DelTagValue(const std::string& tagName) {
  if (m_TLAID == 0) return false;
  com::ComPtr<tool::IElement> element = ToolPackage().get_Element();
  if (element) {
    com::ComPtr<tool::ICollection> values = element->get_TaggedValues();
    values->Refresh();
    // From the last index down, so that a collection renumbering after a delete skips nothing.
    for (int32_t i = values->get_Count() - 1; i >= 0; --i) {
      if (values->GetAt(i).As<tool::ITaggedValue>()->get_Name() == tagName) values->DeleteAt(i, false);
    }
    values->Refresh();
  }
  // Left in the cache, the tag would be written back by the next SaveTagValues.
  if (m_TagValues) m_TagValues->Remove(tagName);
  return true;
}

std::string Package::GetExtendedAttribute(const std::string& name) {
  return Guard(Handler{"Package::GetExtendedAttribute"}, std::string(), [&] {
    // ReadTagValues reads nothing while no tool package is held, as after SetAttributesFromXML, so
    // the package is fetched first.
    ToolPackage();
    return GetTagValue(name);
  });
}

bool Package::SetExtendedAttribute(const std::string& name, const std::string& value) {
  return Guard(Handler{"Package::SetExtendedAttribute"}, false, [&] {
    // Fetched for the same reason as in GetExtendedAttribute. The value itself goes no further
    // than the cache here.
    ToolPackage();
    SetTagValue(name, value);
    return true;
  });
}

// Adds the package to the tool when the StatusNoNew bit is clear and otherwise rewrites the
// existing one, all as one write. A locked element is refused with false and a message code in
// m_LastError, before any field is copied to it.
bool Package::Update() {
  return Guard(Handler{"Package::Update", &m_LastError}, false, InOneWrite([&] {
    com::ComPtr<tool::IElement> parentRequirement;
    if ((m_ObjStatus & StatusNoNew) == 0) {
      // A new package whose save rolls back stays new: it stands for no package of the tool.
      com::ComPtr<_Package> self(static_cast<_Package*>(this));
      // Set up before anything is created, so a failure at any later step is covered. The captured
      // pointer keeps this object alive until the callback has run or been dropped, and the status
      // is copied now because CopyAttributeToTLObj overwrites it.
      SaveBatch::OnRollback([self, status = m_ObjStatus] {
        auto* package = static_cast<Package*>(self.Get());
        package->m_ObjStatus = status;
        package->m_TLAID = 0;
        package->m_GUID.clear();
        package->m_TLPackage = nullptr;
      });
      com::ComPtr<tool::IPackage> parent;
      if ((m_ParentTLAID & kObjectTypeMask) == TypePackage) {
        parent = Repository().GetPackageByID(ToolKeyOf(m_ParentTLAID));
      } else {
        // A package under a requirement is created in the package that holds the requirement. The
        // requirement is kept for CopyAttributeToTLObj, which records the link as the PRGUID tag.
        parentRequirement = Repository().GetElementByID(ToolKeyOf(m_ParentTLAID));
        parent = Repository().GetPackageByID(parentRequirement->get_PackageID());
      }
      m_TLPackage = parent->get_Packages()->AddNew(m_Name, "Package").As<tool::IPackage>();
      // The package exists once it is saved; its lock count starts as the creator's own level.
      m_TLPackage->Update();
      LockFunctions::SetLockCount(m_TLPackage->get_PackageGUID(), 1);
    } else {
      ToolPackage();
    }
    com::ComPtr<tool::IElement> element = m_TLPackage->get_Element();
    if (element && element->get_Locked()) {
      m_LastError.Set("MSG:425");
      return false;
    }
    // This has to come before the registration, because it sets the TLAID under which a new
    // package is looked up later.
    CopyAttributeToTLObj(parentRequirement);
    DataFactory::RegisterObject(com::ComPtr<com::IDispatch>(static_cast<_Package*>(this)));
    m_LastError.Clear();
    return true;
  }));
}

// Writes the fields to the tool, then reads back the id, parent and GUID that the tool holds.
// Update passes a requirement only for a new package, so rewriting an existing one leaves its
// PRGUID as it is.
void Package::CopyAttributeToTLObj(const com::ComPtr<tool::IElement>& parentRequirement) {
  m_TLPackage->put_Name(m_Name);
  m_TLPackage->put_Notes(m_Note);
  m_TLPackage->put_TreePos(m_Tpos);
  m_TLPackage->Update();
  m_TLAID = IDFuctory::NewTLAID(TypePackage, m_TLPackage->get_PackageID());
  m_ParentPackageTLID = m_TLPackage->get_ParentID();
  m_GUID = m_TLPackage->get_PackageGUID();
  // Setting a tag loads the tool's existing tags into the cache first, if it is empty, and
  // SaveTagValues below then writes them all together.
  SetTagValue("ID", m_ID);
  if (parentRequirement) SetTagValue("PRGUID", parentRequirement->get_ElementGUID());
  SaveTagValues();
  m_ObjStatus = StatusNoNew;
}

// Writes the position alone, straight to the table, without the lock test and the other fields of
// Update. A new package has no row yet and answers false.
bool Package::UpdateTpos() {
  return Guard(Handler{"Package::UpdateTpos", &m_LastError}, false, [&] {
    if ((m_ObjStatus & StatusNoNew) == 0) return false;
    Repository().Execute("Update t_package set TPos=" + std::to_string(m_Tpos) +
                         " where Package_ID=" + std::to_string(ToolKeyOf(m_TLAID)));
    return true;
  });
}

// Fills the object from a live tool package. Tags already in the cache are kept rather than read
// again, which is why Refresh empties it beforehand.
void Package::SetAttributes(const com::ComPtr<tool::IPackage>& package) {
  bool filled = GuardStep(Handler{"Package::SetAttributes"}, [&] {
    TraceLog("Package::SetAttributes() start");
    m_TLPackage = package;
    if (!m_TLPackage) Raise(kErrObjectNotSet);
    m_TLAID = IDFuctory::NewTLAID(TypePackage, m_TLPackage->get_PackageID());
    m_Name = m_TLPackage->get_Name();
    m_Note = m_TLPackage->get_Notes();
    m_Tpos = m_TLPackage->get_TreePos();
    m_ParentPackageTLID = m_TLPackage->get_ParentID();
    m_GUID = m_TLPackage->get_PackageGUID();
    // Works only after m_TLPackage has been set above, since an empty cache is filled from it.
    m_ID = GetTagValue("ID");
    com::ComPtr<tool::IElement> parentRequirement;
    std::string prguid = GetTagValue("PRGUID");
    // A PRGUID naming no element any more leaves an ordinary package, not a failed fill.
    if (!prguid.empty()) parentRequirement = FindElementByGuid(prguid);
    // The top package has no parent. For the others, a requirement found through PRGUID goes
    // before the containing package.
    if (m_IsTopPackage)
      m_ParentTLAID = 0;
    else if (!parentRequirement)
      m_ParentTLAID = IDFuctory::NewTLAID(TypePackage, m_ParentPackageTLID);
    else
      m_ParentTLAID = IDFuctory::NewTLAID(TypeRequirement, parentRequirement->get_ElementID());
    m_ObjStatus = StatusNoNew;
    // With the pre-read ids gone, child lists built from now on ask the tool.
    m_ChildPack = com::Variant();
    m_ChildReqIDs = com::Variant();
  });
  // After a failed fill the object holds no tool package but still counts as existing, so a later
  // Update looks the package up by its id instead of adding another.
  if (!filled) {
    m_TLPackage.Reset();
    m_ObjStatus = StatusNoNew;
  }
}

// Takes this package's rows out of three lists shared by many packages. The cursors only move
// forward, so each list must be sorted by owner id and the packages filled in ascending order. For
// package 7 and tag owners 5, 7, 7, 9 the loop skips 5, takes both 7s and stops at 9, where the
// next package goes on.
bool Package::SetAttributesFromXML(const PreReadRow& packageRow, const PreReadRows& tagRows, int32_t& tagCursor,
                                   const PreReadRows& childPackageRows, int32_t& childPackageCursor,
                                   const PreReadRows& requirementRows, int32_t& requirementCursor) {
  return Guard(Handler{"Package::SetAttributesFromXML", &m_LastError}, false, [&] {
    // With no tool package held, the tag reads below answer from the pre-read rows alone and don't
    // go to the tool.
    m_TLPackage.Reset();
    const int32_t p = ColumnInt(packageRow, 0);
    m_TLAID = IDFuctory::NewTLAID(TypePackage, p);
    m_Name = ColumnText(packageRow, 1);
    m_Note = ColumnText(packageRow, 2);
    m_Tpos = ColumnInt(packageRow, 3);
    m_ParentPackageTLID = ColumnInt(packageRow, 4);
    m_GUID = ColumnText(packageRow, 5);

    m_TagValues.emplace();
    for (; tagCursor < static_cast<int32_t>(tagRows.size()); ++tagCursor) {
      const PreReadRow row = tagRows[tagCursor];
      int32_t owner = ColumnInt(row, 3);
      if (owner > p) break;
      if (owner < p) continue;
      std::string name = ColumnText(row, 0);
      if (IsAutoIDTag(name)) continue;
      std::string value = ColumnText(row, 1);
      // The marker in the value column says that the text itself is in the next column.
      m_TagValues->Set(name, value == kMemoMarker ? ColumnText(row, 2) : value);
    }

    m_ID = GetTagValue("ID");
    // The containing package is the parent unless PRGUID leads to an existing element. A GUID that
    // finds no row leaves this value standing.
    m_ParentTLAID = IDFuctory::NewTLAID(TypePackage, m_ParentPackageTLID);
    std::string prguid = GetTagValue("PRGUID");
    if (!prguid.empty()) {
      TraceLog("Package::SetAttributesFromXML req child pack [" + std::to_string(m_ParentTLAID) + "]");
      GlobalFunctions::QueryResult found = GlobalFunctions::QueryXML(
          "select Object_ID from t_object where tl_guid = '" + GlobalFunctions::EscapeSQLString(prguid) + "'");
      if (found && found.Data().first_child())
        m_ParentTLAID = IDFuctory::NewTLAID(TypeRequirement, ColumnInt(found.Data().first_child(), 0));
    }
    m_ObjStatus = StatusNoNew;

    com::VariantArray childPackages;
    // Rows of smaller parent ids belong to packages not being filled here and are passed over. The
    // first larger one ends the loop and stays for a later call.
    for (; childPackageCursor < static_cast<int32_t>(childPackageRows.size()); ++childPackageCursor) {
      const PreReadRow row = childPackageRows[childPackageCursor];
      int32_t parent = ColumnInt(row, 1);
      if (parent > p) break;
      if (parent == p) childPackages.emplace_back(ColumnInt(row, 0));
    }
    // Only ids are kept; the child objects are looked up or made when a list is built.
    m_ChildPack = com::Variant(std::move(childPackages));

    com::VariantArray requirementIds, requirementGuids;
    for (; requirementCursor < static_cast<int32_t>(requirementRows.size()); ++requirementCursor) {
      const PreReadRow row = requirementRows[requirementCursor];
      int32_t owner = ColumnInt(row, 3);
      if (owner > p) break;
      if (owner != p) continue;
      // Every requirement of the package gives its GUID, but only those without a parent element
      // give their id. With R1 at the top and R2 inside it, the ids hold R1 and the GUIDs hold
      // both, as RequirementGuidsBelow needs.
      requirementGuids.emplace_back(ColumnText(row, 2));
      if (ColumnInt(row, 1) == 0) requirementIds.emplace_back(ColumnInt(row, 0));
    }
    m_ChildReqIDs = com::Variant(std::move(requirementIds));
    m_ChildReqGUIDs = com::Variant(std::move(requirementGuids));
    return true;
  });
}

// An id of 0 stands for the root package.
bool Package::IsSelfOrParentTLAID(int32_t tlaid) {
  if (tlaid == 0) tlaid = Globals().RootPackageTLAID;
  return IsSelfOrAncestor(m_TLAID, m_ParentTLAID, tlaid);
}

// The trash package itself counts as being in the trash. If no trash package is set, the raise
// ends in the answer false.
bool Package::IsInTrash() {
  return Guard(Handler{"Package::IsInTrash"}, false, [&] {
    com::ComPtr<tool::IPackage> trash = Globals().TrashPackage;
    if (!trash) Raise(kErrObjectNotSet);
    return IsSelfOrParentTLAID(IDFuctory::NewTLAID(TypePackage, trash->get_PackageID()));
  });
}

// The nearest value wins: the package's own tag, then that of each parent going up. The search
// ends with an empty name at a parent that is not a package, such as a requirement, and simply
// stops after kMaxTreeDepth steps instead of raising.
std::string Package::GetSpecifyRequirementCategoryName() {
  std::string name = GetTagValue("RequirementCategory");
  int32_t parent = get_ParentTLAID();
  for (int depth = 0; name.empty() && parent != 0 && depth < kMaxTreeDepth; ++depth) {
    com::ComPtr<com::IDispatch> object = DataFactory::GetByTLAID(parent);
    auto package = object.As<_Package>();
    if (!package) return {};
    name = package->GetTagValue("RequirementCategory");
    parent = package->get_ParentTLAID();
  }
  return name;
}

// Gives 0 without asking for the lock when user security is off or locks aren't required. A
// failure gives 0 as well.
int16_t Package::GetSecurityLockStatus() {
  return Guard(Handler{"Package::GetSecurityLockStatus"}, int16_t{0}, [&] {
    if (!Globals().UserSecurityEnabled || !Globals().RequireLockFlag) return int16_t{0};
    int16_t status = LockFunctions::GetSecurityLockStatus(m_GUID);
    TraceLog("Package::GetSecurityLockStatus [" + std::to_string(status) + "]");
    return status;
  });
}

// Starts at the parent, which may itself be the requirement found.
int32_t Package::GetParentRequirementTlaid() { return NearestRequirementAbove(get_ParentTLAID()); }

// Built at the first call and shared by all packages after that. A property listed with a getter
// alone, such as TLAID or GUID, can't be set by callers. A new member needs both its PackageDispId
// value and an entry here to be reachable through the table.
const com::DispatchTable<Package>& Package::Table() {
  using Id = PackageDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  static const com::DispatchTable<Package> table{
      com::Property("m_ChildPack", id(Id::m_ChildPack), &Package::get_m_ChildPack, &Package::put_m_ChildPack),
      com::Property("IsRootPackage", id(Id::IsRootPackage), &Package::get_IsRootPackage),
      com::Property("ID", id(Id::ID), &Package::get_ID, &Package::put_ID),
      com::Property("Note", id(Id::Note), &Package::get_Note, &Package::put_Note),
      com::Property("TLAID", id(Id::TLAID), &Package::get_TLAID),
      com::Property("ObjStatus", id(Id::ObjStatus), &Package::get_ObjStatus, &Package::put_ObjStatus),
      com::Property("ParentTLAID", id(Id::ParentTLAID), &Package::get_ParentTLAID, &Package::put_ParentTLAID),
      com::Property("Name", id(Id::Name), &Package::get_Name, &Package::put_Name),
      com::Property("Tpos", id(Id::Tpos), &Package::get_Tpos, &Package::put_Tpos),
      com::Property("GUID", id(Id::GUID), &Package::get_GUID),
      com::Method("IsLocked", id(Id::IsLocked), &Package::IsLocked),
      com::Method("Move", id(Id::Move), &Package::Move),
      com::Method("Delete", id(Id::Delete), &Package::Delete),
      com::Method("UpdateTpos", id(Id::UpdateTpos), &Package::UpdateTpos),
      com::Method("Update", id(Id::Update), &Package::Update),
      com::Method("GetLastError", id(Id::GetLastError), &Package::GetLastError),
      com::Method("GetChildList", id(Id::GetChildList), &Package::GetChildList),
      com::Method("GetUseCaseList", id(Id::GetUseCaseList), &Package::GetUseCaseList),
      com::Method("GetTagValue", id(Id::GetTagValue), &Package::GetTagValue),
      com::Method("SetTagValue", id(Id::SetTagValue), &Package::SetTagValue),
      com::Method("DelTagValue", id(Id::DelTagValue), &Package::DelTagValue),
      com::Method("GetExtendedAttribute", id(Id::GetExtendedAttribute), &Package::GetExtendedAttribute),
      com::Method("SetExtendedAttribute", id(Id::SetExtendedAttribute), &Package::SetExtendedAttribute),
      com::Method("IsSelfOrParentTLAID", id(Id::IsSelfOrParentTLAID), &Package::IsSelfOrParentTLAID),
      com::Method("IsInTrash", id(Id::IsInTrash), &Package::IsInTrash),
      com::Method("GetHierarchyNumber", id(Id::GetHierarchyNumber), &Package::GetHierarchyNumber),
      com::Method("RenumberChildTpos", id(Id::RenumberChildTpos), &Package::RenumberChildTpos),
      com::Method("GetPackageTLID", id(Id::GetPackageTLID), &Package::GetPackageTLID),
      com::Method("GetParentPackageTLID", id(Id::GetParentPackageTLID), &Package::GetParentPackageTLID),
      com::Method("GetParentPackageTLAID", id(Id::GetParentPackageTLAID), &Package::GetParentPackageTLAID),
      com::Method("GetTLNodePath", id(Id::GetTLNodePath), &Package::GetTLNodePath),
      com::Method("GetNodePath", id(Id::GetNodePath), &Package::GetNodePath),
      com::Method("Refresh", id(Id::Refresh), &Package::Refresh),
      com::Method("GetSpecifyRequirementCategoryName", id(Id::GetSpecifyRequirementCategoryName),
                  &Package::GetSpecifyRequirementCategoryName),
      com::Method("GetSecurityLockStatus", id(Id::GetSecurityLockStatus), &Package::GetSecurityLockStatus),
      com::Method("GetParentRequirementTlaid", id(Id::GetParentRequirementTlaid),
                  &Package::GetParentRequirementTlaid),
      com::Method("GetPackageAutoIDEnable", id(Id::GetPackageAutoIDEnable), &Package::GetPackageAutoIDEnable),
      com::Method("GetPackageAutoIDCounter", id(Id::GetPackageAutoIDCounter), &Package::GetPackageAutoIDCounter),
      com::Method("UpdatePackageAutoIDEnabled", id(Id::UpdatePackageAutoIDEnabled),
                  &Package::UpdatePackageAutoIDEnabled),
      com::Method("UpdatePackageAutoIDCounter", id(Id::UpdatePackageAutoIDCounter),
                  &Package::UpdatePackageAutoIDCounter),
      com::Method("ReAssignID", id(Id::ReAssignID), &Package::ReAssignID),
      com::Method("GetIsLockByVersionControl", id(Id::GetIsLockByVersionControl), &Package::GetIsLockByVersionControl),
      com::Method("SetExclusiveLock", id(Id::SetExclusiveLock), &Package::SetExclusiveLock),
      com::Method("GetSecurityLockedUser", id(Id::GetSecurityLockedUser), &Package::GetSecurityLockedUser),
      com::Method("ChangeSecurityLock", id(Id::ChangeSecurityLock), &Package::ChangeSecurityLock),
      com::Method("IsCanAddDelChildBySecurity", id(Id::IsCanAddDelChildBySecurity),
                  &Package::IsCanAddDelChildBySecurity),
      com::Method("GenerateDocument", id(Id::GenerateDocument), &Package::GenerateDocument),
  };
  return table;
}

}  // namespace tessaly
