// Package: one package of the requirements tree (Tessaly.Package).
//
// This file holds the object's fields, properties, tag cache, Update and the two fills (from
// the tool's package and from the pre-read rows); childlist.cpp holds the child lists, tree
// positions, hierarchy numbers, node paths and Refresh.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "elementlist/listedstate.h"
#include "package/prereadrows.h"
#include "manager/errorhandler.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "package/readstate.h"
#include "package/tagcache.h"
#include "tessaly/package.h"

namespace pugi {
class xml_node;
}

namespace tessaly {

class ElementList;
class UseCaseList;

// One pre-read row set: rows of the selected columns in select order.
using PreReadRows = PreReadRowSet;

class Package final : public com::DispatchObject<Package, _Package> {
 public:
  Package();
  ~Package() override;

  com::Variant get_m_ChildPack() override { return m_ChildPack; }
  void put_m_ChildPack(com::Variant value) override { m_ChildPack = std::move(value); }
  bool get_IsRootPackage() override { return m_IsRootPackage; }
  std::string get_ID() override { return m_ID; }
  void put_ID(const std::string& value) override { m_ID = value; }
  std::string get_Note() override { return m_Note; }
  void put_Note(const std::string& value) override { m_Note = value; }
  int32_t get_TLAID() override { return m_TLAID; }
  int32_t get_ObjStatus() override { return m_ObjStatus; }
  void put_ObjStatus(int32_t value) override { m_ObjStatus = value; }
  int32_t get_ParentTLAID() override { return m_IsTopPackage ? 0 : m_ParentTLAID; }
  void put_ParentTLAID(int32_t value) override;
  std::string get_Name() override { return m_Name; }
  void put_Name(const std::string& value) override { m_Name = value; }
  int32_t get_Tpos() override { return m_Tpos; }
  void put_Tpos(int32_t value) override { m_Tpos = value; }
  std::string get_GUID() override { return m_GUID; }
  bool IsLocked() override;
  bool Move(int32_t toTLAID) override;
  bool Delete(bool useTrash) override;
  bool UpdateTpos() override;
  bool Update() override;
  std::string GetLastError() override { return m_LastError.Text(); }
  com::ComPtr<_ElementList> GetChildList() override;
  com::ComPtr<_UseCaseList> GetUseCaseList(bool bNoUseCache) override;
  std::string GetTagValue(const std::string& tagName) override;
  void SetTagValue(const std::string& tagName, const std::string& tagValue) override;
  bool DelTagValue(const std::string& tagName) override;
  std::string GetExtendedAttribute(const std::string& name) override;
  bool SetExtendedAttribute(const std::string& name, const std::string& value) override;
  bool IsSelfOrParentTLAID(int32_t tlaid) override;
  bool IsInTrash() override;
  std::string GetHierarchyNumber() override;
  bool RenumberChildTpos() override;
  int32_t GetPackageTLID() override;
  int32_t GetParentPackageTLID() override { return m_ParentPackageTLID; }
  int32_t GetParentPackageTLAID() override;
  std::string GetTLNodePath() override;
  std::string GetNodePath() override;
  bool Refresh() override;
  std::string GetSpecifyRequirementCategoryName() override;
  int16_t GetSecurityLockStatus() override;
  int32_t GetParentRequirementTlaid() override;
  bool GetPackageAutoIDEnable() override;
  std::string GetPackageAutoIDCounter() override;
  bool UpdatePackageAutoIDEnabled(bool bAutoIDEnable) override;
  bool UpdatePackageAutoIDCounter(const std::string& sAutoIDCounter) override;
  bool ReAssignID() override;
  bool GetIsLockByVersionControl() override;
  bool SetExclusiveLock(bool Value) override;
  std::string GetSecurityLockedUser() override;
  int16_t ChangeSecurityLock(bool bLock, bool bIncludeChildPackage) override;
  bool IsCanAddDelChildBySecurity() override;
  bool GenerateDocument(int32_t documentType, const std::string& filePath, int32_t optionType,
                        const std::string& optionStr) override;

  // Internal to the library.
  void SetIsRootPackage(bool flag) { m_IsRootPackage = m_IsTopPackage = flag; }
  bool GetIsTopPackage() const { return m_IsTopPackage; }
  void SetIsTopPackage(bool flag) { m_IsTopPackage = flag; }
  void SetParentPackageTLID(int32_t packageId) { m_ParentPackageTLID = packageId; }
  // Fills the object from the tool's package; handles its own failures.
  void SetAttributes(const com::ComPtr<valdo::modeltool::IPackage>& package);
  // Fills the object from one pre-read package row and the side rows of its Package_ID; the
  // cursors are shared by all packages, visited in ascending Package_ID order.
  bool SetAttributesFromXML(const PreReadRow& packageRow, const PreReadRows& tagRows, int32_t& tagCursor,
                            const PreReadRows& childPackageRows, int32_t& childPackageCursor,
                            const PreReadRows& requirementRows, int32_t& requirementCursor);
  void ReadTagValues();
  bool SaveTagValues();
  // Passes the in-trash state (1 in the trash, -1 not) to every requirement below.
  void SetInTrashRecursive(int16_t state);
  // The tool's locked flag on everything below (requirements only when not packagesOnly) and
  // on the package element.
  void SetLockedRecursive(bool locked, bool packagesOnly);
  // The tool's user lock taken or released on everything below and on the package.
  void SetUserLockRecursive(bool lock);
  // Drops the use-case list and the pre-read child packages (they are read from the tool next).
  void ClearChildCache();
  // The tool's package, fetched by the package ID when not held yet.
  valdo::modeltool::IPackage& ToolPackage();
  // The package counter (packageautoid.cpp): stores value to width digits (raising when the
  // store fails, so that no number is drawn twice); the text before counting up; every counter
  // of the subtree set back to 1.
  void SetAutoIDCounterPadded(int16_t width, int32_t value);
  std::string CountUpAutoIDCounter();
  void ResetAutoIDCounterRecursive();
  void ResetAutoIDCounterInList(_ElementList& list);
  // Tests replace the millisecond tick count that paces the version-control check.
  static void SetTickSourceForTests(uint32_t (*source)());

  static const com::DispatchTable<Package>& Table();

 private:
  void CopyAttributeToTLObj(const com::ComPtr<valdo::modeltool::IElement>& parentRequirement);
  TagCache& Tags();
  // What the package read (name, notes, position, ID and tags), and the merge of a save with
  // the package as stored: what another user changed since, and this object did not, is kept.
  std::vector<Fingerprint> FieldPrints() const;
  void KeepReadState();
  void MergeStored();
  // The cached child list; raises with its reason when it cannot be built.
  _ElementList& ChildListOrRaise();
  void AddChildRequirements(ElementList& target);
  // The GUIDs of the requirements in the package, at any depth.
  std::unordered_set<std::string> RequirementGuidsBelow();

  com::Variant m_ChildPack;
  int32_t m_TLAID = 0;
  bool m_IsRootPackage = false;
  bool m_IsTopPackage = false;
  ListedState m_ObjStatus = 0;
  int32_t m_ParentTLAID = 0;
  LastError m_LastError;
  std::string m_Name;
  std::string m_Note;
  ListedState m_Tpos = 0;
  std::string m_ID;
  std::string m_GUID;
  com::ComPtr<valdo::modeltool::IPackage> m_TLPackage;
  com::ComPtr<ElementList> m_ChildList;
  com::ComPtr<UseCaseList> m_UseCaseList;
  std::optional<TagCache> m_TagValues;
  com::Variant m_ChildReqIDs;
  com::Variant m_ChildReqGUIDs;
  int32_t m_ParentPackageTLID = 0;
  ReadState m_Read;
  // The version-control check (packagelocks.cpp): tick of the last check, its answer, and
  // whether a controlled package may lie above.
  uint32_t m_VCCheckTick = 0;
  bool m_VCLocked = false;
  bool m_VCControlled = true;
  bool m_VCChecked = false;
};

}  // namespace tessaly
