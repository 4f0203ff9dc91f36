// Attributes and operations ("methods") of an element: model items the library lists and finds by
// ID and GUID. Both kinds offer the same members under their own interface.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct IFeature : com::IDispatch {
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idID = 1, idParentID = 2, idName = 3, idAlias = 4, idType = 5,
                              idStereotype = 6, idNotes = 7, idPos = 8, idGUID = 9,
                              idStyle = 10, idObjectType = 11, idUpdate = 12,
                              idGetLastError = 13, idVisibility = 14 };

  virtual int32_t get_ID() = 0;  // also by name as AttributeID / MethodID
  virtual int32_t get_ParentID() = 0;
  virtual std::string get_GUID() = 0;  // also by name as AttributeGUID / MethodGUID
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Alias() = 0;
  virtual void put_Alias(const std::string& v) = 0;
  virtual std::string get_Type() = 0;
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Stereotype() = 0;
  virtual void put_Stereotype(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual std::string get_Visibility() = 0;
  virtual void put_Visibility(const std::string& v) = 0;
  virtual std::string get_Style() = 0;
  virtual void put_Style(const std::string& v) = 0;
  virtual int32_t get_Pos() = 0;
  virtual void put_Pos(int32_t v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IFeature() = default;
};

struct IAttribute : IFeature {
  static constexpr com::IID kIID{0xAA223939, 0x9D24, 0x4039, {0x83, 0x28, 0x69, 0x42, 0x45, 0x5B, 0x63, 0xA4}};
  using Base = com::IDispatch;

 protected:
  ~IAttribute() = default;
};

struct IMethod : IFeature {
  static constexpr com::IID kIID{0xB4CC9A77, 0x240E, 0x4E38, {0x83, 0xBE, 0x3D, 0xFE, 0x6D, 0x8E, 0x62, 0x81}};
  using Base = com::IDispatch;

 protected:
  ~IMethod() = default;
};

}  // namespace valdo::modeltool
