// The tool's package. Creating a package below another one also creates its package element
// (Object_Type 'Package', the same GUID, the package ID in pdata1); a model (a package at the
// top, ParentID 0) has none. Update stores the package and keeps its element in step
// (name, notes, alias, parent, tree position). Deleting a package (DeleteAt of the collection
// that holds it) removes everything below it. Snapshot, error and user-lock rules as for
// IElement; a package's lock is also its package element's (they share the GUID).
// Version control: IsControlled and VersionControlStatus are the package's flag and status
// code as the tool's version control would report them; here they are plain values, stored at
// Update (status codes 2 and 6 mean the package may be changed).
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct ICollection;
struct IElement;

struct IPackage : com::IDispatch {
  static constexpr com::IID kIID{0xAE9A330E, 0xDAED, 0x4C9D, {0x94, 0xFF, 0x8C, 0x36, 0xE2, 0x53, 0x08, 0x16}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID {
    idName = 1, idPackages = 2, idNotes = 3, idPackageID = 4, idPackageGUID = 5, idParentID = 6,
    idTreePos = 7, idAlias = 8, idVersion = 9, idObjectType = 10, idElements = 11,
    idDiagrams = 12, idUpdate = 13, idRefresh = 14, idGetLastError = 15, idCreated = 16,
    idModified = 17, idApplyUserLock = 18, idReleaseUserLock = 19, idIsControlled = 20,
    idVersionControlStatus = 21, idElement = 26,
  };

  virtual int32_t get_PackageID() = 0;
  virtual std::string get_PackageGUID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual std::string get_Alias() = 0;
  virtual void put_Alias(const std::string& v) = 0;
  virtual std::string get_Version() = 0;
  virtual void put_Version(const std::string& v) = 0;
  virtual int32_t get_ParentID() = 0;  // 0 for a model
  virtual void put_ParentID(int32_t v) = 0;
  virtual int32_t get_TreePos() = 0;
  virtual void put_TreePos(int32_t v) = 0;
  virtual com::Variant get_Created() = 0;
  virtual com::Variant get_Modified() = 0;
  virtual int32_t get_ObjectType() = 0;
  // The package element; none for a model and for a package not yet stored.
  virtual com::ComPtr<IElement> get_Element() = 0;
  virtual com::ComPtr<ICollection> get_Packages() = 0;
  virtual com::ComPtr<ICollection> get_Elements() = 0;
  virtual com::ComPtr<ICollection> get_Diagrams() = 0;
  virtual bool get_IsControlled() = 0;
  virtual void put_IsControlled(bool v) = 0;
  virtual int32_t get_VersionControlStatus() = 0;
  virtual void put_VersionControlStatus(int32_t v) = 0;
  virtual bool Update() = 0;
  virtual void Refresh() = 0;
  virtual std::string GetLastError() = 0;
  virtual bool ApplyUserLock() = 0;
  virtual bool ReleaseUserLock() = 0;

 protected:
  ~IPackage() = default;
};

}  // namespace valdo::modeltool
