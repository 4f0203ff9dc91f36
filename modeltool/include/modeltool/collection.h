// The tool's collection: an ordered snapshot of the objects of one kind below an owner.
//
// Positions are a snapshot taken when the collection is made and at Refresh: DeleteAt removes
// the object from the project at once but keeps its slot (GetAt still answers the deleted
// object, detached) until Refresh, so callers may delete by index while walking forward.
// AddNew answers a new object that is stored at its Update; it joins the positions at the next
// Refresh. GetByName looks in the project (exact comparison, letter case counts) and answers
// none when there is no such object; the rows a collection of tagged values read when made and
// at Refresh answer it (each row once) while this connection wrote nothing since, as they (and
// those of a collection of constraints) answer GetAt. Items are IDispatch; ask them for their interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct ICollection : com::IDispatch {
  static constexpr com::IID kIID{0xE837AD3A, 0xA1D7, 0x432B, {0xB1, 0xB7, 0xCE, 0x9B, 0x81, 0xBA, 0x3A, 0x73}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idGetAt = 0, idCount = 1, idGetByName = 5, idRefresh = 6,
                              idAddNew = 7, idDeleteAt = 8, idObjectType = 9 };

  // 0-based; raises for a position outside 0 .. Count - 1.
  virtual com::ComPtr<com::IDispatch> GetAt(int32_t index) = 0;
  virtual int32_t get_Count() = 0;
  virtual com::ComPtr<com::IDispatch> GetByName(const std::string& name) = 0;
  virtual void Refresh() = 0;
  // type: "Package", "TaggedValue", an element type ("Requirement") ... as the kind needs.
  virtual com::ComPtr<com::IDispatch> AddNew(const std::string& name, const std::string& type) = 0;
  virtual void DeleteAt(int32_t index, bool refresh) = 0;
  virtual int32_t get_ObjectType() = 0;
  // Calls Update of each item (objects of this collection, as GetAt, GetByName and AddNew answer
  // them), in order, as one write (storage::WriteGroup). On a file a failure raises and those
  // before it stay stored, as their own calls would leave them; on a server the write goes to the
  // server at the end: a failure raises and none is stored. Raises as Update does; an Update
  // answering false raises its last error.
  // Reached from C++ only (not through IDispatch).
  virtual void UpdateAll(const std::vector<com::ComPtr<com::IDispatch>>& items) = 0;

 protected:
  ~ICollection() = default;
};

}  // namespace valdo::modeltool
