// The event properties the tool passes to an add-in's diagram events: named values such as
// "DiagramID", "ID", "Type", "PositionX" and "PositionY".
//
// Get takes a name (compared without ASCII letter case; none when absent) or a 0-based index
// (raises outside the range); Count is the number of values. Made by the tool for one event
// call; read-only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct IEventProperty : com::IDispatch {
  static constexpr com::IID kIID{0x0D2B7E19, 0x5F3A, 0x4C6B, {0xA1, 0x08, 0x6E, 0x44, 0x9C, 0x2F, 0x71, 0xB5}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idValue = 0, idName = 1, idObjectType = 2 };
  virtual com::Variant get_Value() = 0;
  virtual std::string get_Name() = 0;
  virtual int32_t get_ObjectType() = 0;

 protected:
  ~IEventProperty() = default;
};

struct IEventProperties : com::IDispatch {
  static constexpr com::IID kIID{0x9A41C6D3, 0x3E27, 0x4B1F, {0x86, 0x5C, 0x12, 0xF0, 0xAB, 0x3D, 0x58, 0xE9}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idGet = 0, idCount = 1, idObjectType = 2 };
  virtual com::ComPtr<IEventProperty> Get(const com::Variant& nameOrIndex) = 0;
  virtual int32_t get_Count() = 0;
  virtual int32_t get_ObjectType() = 0;

 protected:
  ~IEventProperties() = default;
};

using EventPropertyList = std::vector<std::pair<std::string, com::Variant>>;
com::ComPtr<IEventProperties> MakeEventProperties(EventPropertyList values);

}  // namespace valdo::modeltool
