// ElementList: the ordered children of one package or requirement (Tessaly.ElementList).
//
// Entries are read and written by member name (TLAID, Tpos, ObjStatus, ParentTLAID,
// UpdateTpos), which packages and requirements both offer. Indexes and counts are 32-bit.
#pragma once

#include <string>
#include <vector>

#include "manager/errorhandler.h"
#include "tessaly/elementlist.h"

namespace tessaly {

class ElementList final : public com::DispatchObject<ElementList, _ElementList> {
 public:
  int32_t get_MaxTpos() override { return m_MaxTpos; }
  void put_MaxTpos(int32_t value) override;
  com::ComPtr<com::IDispatch> GetAt(int32_t index) override;
  int32_t Count() override;
  std::string GetLastError() override { return m_LastError.Text(); }
  com::ComPtr<com::IDispatch> AddNew(int32_t elementType) override;
  void Initialize(int32_t parentTLAID) override;
  bool MoveTo(int32_t fromTLAID, int32_t toTLAID) override;
  bool get_HasElement() override { return m_HasElement; }
  bool Delete(int32_t index) override;

  // Internal to the library.
  // Drops empty and deleted entries and gives entries at position 0 the next position. Walks
  // the entries only when one may have changed since the last walk.
  bool Reduce();
  bool Add(const com::ComPtr<com::IDispatch>& object);
  // Takes the entry out (the object is not touched); ok false with "invalid TLID" when absent.
  void RemoveByTLAID(int32_t tlaid, bool& ok);
  // The index of the first entry with the handle; -1 when there is none.
  int32_t IndexOfTLAID(int32_t tlaid);
  // Renumbering in the order of the current IDs (idcounter/renumbering.cpp): requirements
  // first, sorted by inner ID as text; then the IDs drawn again, pass by pass down the tree.
  bool SortByRequirementID();
  bool ReAssignID();
  int32_t MoveRequirementsFirst();
  void QuickSortByInnerID(int32_t lo, int32_t hi);

  static const com::DispatchTable<ElementList>& Table();

 private:
  void RenumberTpos();

  // The ListedState generation after the last Reduce that left nothing for the next one to do;
  // kNotReduced after any change of the entries themselves.
  static constexpr uint64_t kNotReduced = 0;
  uint64_t m_ReducedAt = kNotReduced;
  int32_t m_ParentTLAID = 0;
  std::vector<com::ComPtr<com::IDispatch>> m_Items;
  bool m_Initialized = false;
  int32_t m_MaxTpos = 0;
  bool m_HasElement = false;
  LastError m_LastError;
};

}  // namespace tessaly
