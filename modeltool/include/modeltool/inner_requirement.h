// An inner requirement: a requirement kept inside an element (a t_objectrequires row) rather
// than as an element of its own. The element hands them out as its collection "Requirements"
// (by name, DISPID kElementRequirementsDispId); like every entry of an element, an object is a
// snapshot of its row stored by Update, which raises on failure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

// The element's property that answers the collection of its inner requirements.
inline constexpr com::DISPID kElementRequirementsDispId = 111;
inline constexpr int32_t otRequirement = 9;

struct IInnerRequirement : com::IDispatch {
  static constexpr com::IID kIID{0x6B1E29C4, 0x3F0D, 0x4E62, {0x9A, 0x57, 0x1C, 0x84, 0xD2, 0x3E, 0x70, 0xB5}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idRequirementID = 1, idParentID = 2, idName = 3, idType = 4, idStatus = 5,
                              idNotes = 6, idStability = 7, idDifficulty = 8, idPriority = 9,
                              idLastUpdate = 10, idObjectType = 11, idUpdate = 12, idGetLastError = 13 };

  virtual int32_t get_RequirementID() = 0;
  virtual int32_t get_ParentID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Type() = 0;  // the kind: "Functional", ...
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Status() = 0;
  virtual void put_Status(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual std::string get_Stability() = 0;
  virtual void put_Stability(const std::string& v) = 0;
  virtual std::string get_Difficulty() = 0;
  virtual void put_Difficulty(const std::string& v) = 0;
  virtual std::string get_Priority() = 0;
  virtual void put_Priority(const std::string& v) = 0;
  virtual com::Variant get_LastUpdate() = 0;  // a date
  virtual void put_LastUpdate(const com::Variant& v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IInnerRequirement() = default;
};

}  // namespace valdo::modeltool
