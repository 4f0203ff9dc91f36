// The package of the Tessaly type library: class Package, interface _Package.
//
// A Package stands for one package of the requirements tree: the root package, a package below
// it, a package that hangs under a requirement (its tagged value PRGUID names that
// requirement), the use-case and the trash package. It keeps a copy of the package's fields
// and of the tagged values of its package element (AutoIDEnable and AutoIDCounter excepted),
// hands them out, and writes them back with Update; property puts change memory only.
// The identity map holds one Package per handle while a project is open.
//
// Members with failure handling never raise: they log "Package::<Member> ErrHandler [n][d]",
// keep the reason for GetLastError where the member says so and answer false, "" or no
// object. Members without (the tag members, RenumberChildTpos, GetHierarchyNumber and the
// node paths) let errors reach the caller. Booleans cross IDispatch as -1/0.
// Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

struct _ElementList;
struct _UseCaseList;

inline constexpr com::CLSID CLSID_Package{
    0xD617D2A8, 0x42EE, 0x4908, {0x92, 0x15, 0xAC, 0x19, 0x59, 0xBF, 0x82, 0x12}};
inline constexpr const char* kProgIdPackage = "Tessaly.Package";

// DISPIDs of _Package: its members numbered in type-library order. Part of the type library.
enum class PackageDispId : int32_t {
  m_ChildPack = 1,
  IsRootPackage = 2,
  ID = 3,
  Note = 4,
  TLAID = 5,
  ObjStatus = 6,
  ParentTLAID = 7,
  Name = 8,
  Tpos = 9,
  GUID = 10,
  IsLocked = 11,
  Move = 12,
  Delete = 13,
  UpdateTpos = 14,
  Update = 15,
  GetLastError = 16,
  GetChildList = 17,
  GetUseCaseList = 18,
  GenerateDocument = 19,
  GetTagValue = 20,
  SetTagValue = 21,
  DelTagValue = 22,
  GetExtendedAttribute = 23,
  SetExtendedAttribute = 24,
  IsSelfOrParentTLAID = 25,
  IsInTrash = 26,
  GetHierarchyNumber = 27,
  RenumberChildTpos = 28,
  GetPackageTLID = 29,
  GetParentPackageTLID = 30,
  GetParentPackageTLAID = 31,
  GetPackageAutoIDEnable = 32,
  GetPackageAutoIDCounter = 33,
  UpdatePackageAutoIDEnabled = 34,
  UpdatePackageAutoIDCounter = 35,
  ReAssignID = 36,
  GetTLNodePath = 37,
  GetNodePath = 38,
  Refresh = 39,
  GetIsLockByVersionControl = 40,
  GetSpecifyRequirementCategoryName = 41,
  SetExclusiveLock = 42,
  GetSecurityLockStatus = 43,
  GetSecurityLockedUser = 44,
  ChangeSecurityLock = 45,
  IsCanAddDelChildBySecurity = 46,
  GetParentRequirementTlaid = 47,
};

struct _Package : com::IDispatch {
  static constexpr com::IID kIID{0x9B082CC8, 0xA1E9, 0x4E16, {0x9E, 0x72, 0x30, 0xA3, 0x89, 0xD6, 0x45, 0xBE}};
  using Base = com::IDispatch;

  // Empty, or the pre-read Package_IDs of the child packages (an array from index 0).
  virtual com::Variant get_m_ChildPack() = 0;
  virtual void put_m_ChildPack(com::Variant value) = 0;
  virtual bool get_IsRootPackage() = 0;
  virtual std::string get_ID() = 0;
  virtual void put_ID(const std::string& value) = 0;
  virtual std::string get_Note() = 0;
  virtual void put_Note(const std::string& value) = 0;
  virtual int32_t get_TLAID() = 0;
  virtual int32_t get_ObjStatus() = 0;
  virtual void put_ObjStatus(int32_t value) = 0;
  // 0 for a top package whatever is stored.
  virtual int32_t get_ParentTLAID() = 0;
  virtual void put_ParentTLAID(int32_t value) = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual int32_t get_Tpos() = 0;
  virtual void put_Tpos(int32_t value) = 0;
  virtual std::string get_GUID() = 0;
  // Whether the package element is locked; true also when it cannot be saved.
  virtual bool IsLocked() = 0;
  // Under the package toTLAID (a package hanging under a requirement, or a top package, only
  // into the trash); false with the reason ("MSG:710", "Can't Move Thing", "MSG:621", "MSG:676").
  virtual bool Move(int32_t toTLAID) = 0;
  // Into the trash (useTrash), else out of the repository; false with the reason.
  virtual bool Delete(bool useTrash) = 0;
  virtual bool UpdateTpos() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;
  // The cached child list: child packages first, then the requirements without a parent
  // requirement; no object on failure.
  virtual com::ComPtr<_ElementList> GetChildList() = 0;
  virtual com::ComPtr<_UseCaseList> GetUseCaseList(bool bNoUseCache) = 0;
  virtual std::string GetTagValue(const std::string& tagName) = 0;
  virtual void SetTagValue(const std::string& tagName, const std::string& tagValue) = 0;
  virtual bool DelTagValue(const std::string& tagName) = 0;
  virtual std::string GetExtendedAttribute(const std::string& name) = 0;
  virtual bool SetExtendedAttribute(const std::string& name, const std::string& value) = 0;
  // 0 stands for the root package.
  virtual bool IsSelfOrParentTLAID(int32_t tlaid) = 0;
  virtual bool IsInTrash() = 0;
  virtual std::string GetHierarchyNumber() = 0;
  virtual bool RenumberChildTpos() = 0;
  virtual int32_t GetPackageTLID() = 0;
  virtual int32_t GetParentPackageTLID() = 0;
  virtual int32_t GetParentPackageTLAID() = 0;
  virtual std::string GetTLNodePath() = 0;
  virtual std::string GetNodePath() = 0;
  virtual bool Refresh() = 0;
  virtual std::string GetSpecifyRequirementCategoryName() = 0;
  virtual int16_t GetSecurityLockStatus() = 0;
  virtual int32_t GetParentRequirementTlaid() = 0;
  // The package's own requirement-ID counter: on (the root package always), the next counter
  // text ("001" when it has none); the updates write the tags. False, "" on failure.
  virtual bool GetPackageAutoIDEnable() = 0;
  virtual std::string GetPackageAutoIDCounter() = 0;
  virtual bool UpdatePackageAutoIDEnabled(bool bAutoIDEnable) = 0;
  virtual bool UpdatePackageAutoIDCounter(const std::string& sAutoIDCounter) = 0;
  // Renumbers the requirement IDs of the subtree in the order of their current IDs; refused
  // (false, nothing changed) while automatic IDs are off.
  virtual bool ReAssignID() = 0;
  // True: the package lies in a version-controlled package that may not be changed now (also
  // when the check failed).
  virtual bool GetIsLockByVersionControl() = 0;
  virtual bool SetExclusiveLock(bool Value) = 0;
  virtual std::string GetSecurityLockedUser() = 0;
  // 0 done, 1 another user holds the package's lock, 2 some children failed, 3 refused.
  virtual int16_t ChangeSecurityLock(bool bLock, bool bIncludeChildPackage) = 0;
  virtual bool IsCanAddDelChildBySecurity() = 0;
  // The subtree as a document: documentType 0 RTF by the modelling tool (optionStr: its
  // template), 1 HTML (optionType bits: 16 section numbers, 32 raw HTML, 64 package-ID prefix);
  // any other type writes nothing. False with the reason in GetLastError.
  virtual bool GenerateDocument(int32_t documentType, const std::string& filePath, int32_t optionType,
                                const std::string& optionStr) = 0;

 protected:
  ~_Package() = default;
};

}  // namespace tessaly
