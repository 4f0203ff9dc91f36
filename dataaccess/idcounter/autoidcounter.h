// AutoIDCounter: the open project's requirement-ID generator (Tessaly.AutoIDCounter), the
// facade over the scheme that AutoIDType selects; the contract is in tessaly/idcounter.h.
// The manager makes one at every open (Globals().CurrentAutoIDCounter) and hands the same
// object to the main program until close.
#pragma once

#include <cstdint>
#include <string>

#include "tessaly/idcounter.h"

namespace tessaly {

class AutoIDCounterByHierarchy;

class AutoIDCounter final : public com::DispatchObject<AutoIDCounter, _AutoIDCounter> {
 public:
  // Suffix " - ", a hierarchy object of its own (which reads its options) and the scheme 2.
  AutoIDCounter();
  ~AutoIDCounter() override;

  std::string get_Suffix() override { return Suffix; }
  void put_Suffix(const std::string& value) override { Suffix = value; }
  com::ComPtr<com::IDispatch> get_cAutoIDCounter() override { return cAutoIDCounter; }
  void putref_cAutoIDCounter(com::ComPtr<com::IDispatch> value) override { cAutoIDCounter = std::move(value); }
  int16_t get_m_iAutoIDType() override { return m_iAutoIDType; }
  void put_m_iAutoIDType(int16_t value) override { m_iAutoIDType = value; }
  com::ComPtr<_AutoIDCounterByHierarchy> get_cAutoIDCounterByHierarchy() override;
  void putref_cAutoIDCounterByHierarchy(com::ComPtr<_AutoIDCounterByHierarchy> value) override;
  std::string get_HierarchyMasterCounter() override;
  void put_HierarchyMasterCounter(const std::string& value) override;
  std::string get_HierarchySeparator() override;
  void put_HierarchySeparator(const std::string& value) override;
  std::string get_HierarchyChildFormat() override;
  void put_HierarchyChildFormat(const std::string& value) override;
  int16_t get_AutoIDType() override { return m_iAutoIDType; }
  void put_AutoIDType(int16_t value) override;
  std::string get_TLIDCounter() override;
  void put_TLIDCounter(const std::string& value) override;
  bool get_Enabled() override { return m_iAutoIDType != AutoIDNone; }
  std::string GetNewCounter(int32_t ParentTLAID, const std::string& sCategoryName) override;
  bool Update() override;

  // Inside the library: the next ID for the requirement (the counter advances), and the ID a
  // requirement moved between the two parents gets ("" when it keeps its own).
  std::string CountUP(com::ComPtr<com::IDispatch> req);
  std::string GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID);

  static const com::DispatchTable<AutoIDCounter>& Table();

 private:
  // The selected scheme; raises 91 when there is none.
  com::IDispatch& Scheme();

  std::string Suffix = " - ";
  com::ComPtr<com::IDispatch> cAutoIDCounter;
  int16_t m_iAutoIDType = 0;
  com::ComPtr<_AutoIDCounterByHierarchy> cAutoIDCounterByHierarchy;
  // Counters put since the last Update. Update writes the others as stored now, not as read
  // earlier: other users draw from them meanwhile, and setting them back repeats IDs.
  bool tlCounterPut_ = false;
  bool masterCounterPut_ = false;
};

}  // namespace tessaly
