// The tool's diagram and its diagram objects (placed elements). Layout and image export
// belong to the project interface, not here. Snapshot, error and user-lock rules as for
// IElement; a diagram's lock also guards the saves of its diagram objects.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct ICollection;
struct IDiagramObject;

struct IDiagram : com::IDispatch {
  static constexpr com::IID kIID{0x5CE73484, 0x1A00, 0x4FE5, {0xBC, 0xC4, 0xE0, 0xD9, 0x64, 0xD1, 0xF4, 0x40}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID {
    idDiagramID = 1, idDiagramGUID = 2, idName = 3, idPackageID = 4, idParentID = 5,
    idVersion = 6, idAuthor = 7, idStereotype = 8, idNotes = 9, idMetaType = 10,
    idShowDetails = 11, idShowPackageName = 12, idObjectType = 13, idGetLastError = 14,
    idCreated = 15, idModified = 16, idExtendedStyle = 22, idDiagramObjects = 26, idStyleEx = 28,
    idUpdate = 29, idApplyUserLock = 30, idReleaseUserLock = 31, idType = 36,
    idGetDiagramObjectByID = 45,
  };

  virtual int32_t get_DiagramID() = 0;
  virtual std::string get_DiagramGUID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual std::string get_Type() = 0;  // "Custom", "Logical", "SysML..."
  virtual void put_Type(const std::string& v) = 0;
  virtual int32_t get_PackageID() = 0;
  virtual void put_PackageID(int32_t v) = 0;
  virtual int32_t get_ParentID() = 0;  // the owning element, 0 for a package diagram
  virtual void put_ParentID(int32_t v) = 0;
  virtual std::string get_Version() = 0;
  virtual void put_Version(const std::string& v) = 0;
  virtual std::string get_Author() = 0;
  virtual void put_Author(const std::string& v) = 0;
  virtual std::string get_Stereotype() = 0;
  virtual void put_Stereotype(const std::string& v) = 0;
  // The marker text ("SysML Tag Only"), the display style ("ShowTags=1;") and the style
  // extension ("KDGDgm=...;SUPTAG=...;").
  virtual std::string get_MetaType() = 0;
  virtual void put_MetaType(const std::string& v) = 0;
  virtual std::string get_ExtendedStyle() = 0;
  virtual void put_ExtendedStyle(const std::string& v) = 0;
  virtual std::string get_StyleEx() = 0;
  virtual void put_StyleEx(const std::string& v) = 0;
  virtual int32_t get_ShowDetails() = 0;
  virtual void put_ShowDetails(int32_t v) = 0;
  virtual bool get_ShowPackageName() = 0;
  virtual void put_ShowPackageName(bool v) = 0;
  virtual com::Variant get_Created() = 0;
  virtual com::Variant get_Modified() = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual com::ComPtr<ICollection> get_DiagramObjects() = 0;
  // The object that shows the element on this diagram; none when the element is not on it.
  virtual com::ComPtr<IDiagramObject> GetDiagramObjectByID(int32_t elementId,
                                                           const std::string& instance) = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;
  virtual bool ApplyUserLock() = 0;
  virtual bool ReleaseUserLock() = 0;

 protected:
  ~IDiagram() = default;
};

// Coordinates are the tool's: y decreases downwards (top > bottom).
struct IDiagramObject : com::IDispatch {
  static constexpr com::IID kIID{0x35683EF6, 0xD56A, 0x484C, {0xA8, 0x9C, 0xF2, 0xBD, 0x62, 0x46, 0x7E, 0x67}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idInstanceID = 1, idElementID = 2, idLeft = 3, idRight = 4,
                              idTop = 5, idBottom = 6, idDiagramID = 7, idStyle = 8,
                              idSequence = 9, idUpdate = 10, idObjectType = 11,
                              idGetLastError = 12, idSetStyleEx = 13 };

  virtual int32_t get_InstanceID() = 0;
  virtual int32_t get_ElementID() = 0;
  virtual void put_ElementID(int32_t v) = 0;
  virtual int32_t get_DiagramID() = 0;
  virtual int32_t get_Left() = 0;
  virtual void put_Left(int32_t v) = 0;
  virtual int32_t get_Right() = 0;
  virtual void put_Right(int32_t v) = 0;
  virtual int32_t get_Top() = 0;
  virtual void put_Top(int32_t v) = 0;
  virtual int32_t get_Bottom() = 0;
  virtual void put_Bottom(int32_t v) = 0;
  virtual int32_t get_Sequence() = 0;
  virtual void put_Sequence(int32_t v) = 0;
  virtual std::string get_Style() = 0;  // "BCol=-1;LWth=1;..."
  virtual void put_Style(const std::string& v) = 0;
  // Sets one "name=value;" item of the style, adding it when absent.
  virtual void SetStyleEx(const std::string& name, const std::string& value) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IDiagramObject() = default;
};

}  // namespace valdo::modeltool
