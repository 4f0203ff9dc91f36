// The four requirement-ID schemes (Tessaly.AutoIDCounterByTL, ByCategory, ByPackage,
// ByHierarchy); the contract is in tessaly/idcounter.h. The first three keep no state; the
// hierarchy scheme keeps its three texts and reads the master counter option again before
// every top-level ID. Handles are turned into objects through the identity map; a requirement
// or package of a walk without an object there makes the call fail.
#pragma once

#include <cstdint>
#include <string>

#include "tessaly/idcounter.h"

namespace tessaly {

class TLIDCounter;

// The open project's requirement counter (Globals().RequirementIDCounter); raises 91 when
// there is none.
TLIDCounter& RequirementCounter();

class AutoIDCounterByTL final : public com::DispatchObject<AutoIDCounterByTL, _AutoIDCounterByTL> {
 public:
  std::string GetNewCounter(int32_t ParentTLAID, const std::string& sCategoryName) override;
  std::string CountUP(com::ComPtr<com::IDispatch> req) override;
  std::string GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID) override;
  void Update() override;
  static const com::DispatchTable<AutoIDCounterByTL>& Table();
};

class AutoIDCounterByCategory final : public com::DispatchObject<AutoIDCounterByCategory, _AutoIDCounterByCategory> {
 public:
  std::string GetNewCounter(int32_t ParentTLAID, const std::string& sCategoryName) override;
  std::string CountUP(com::ComPtr<com::IDispatch> req) override;
  std::string GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID) override;
  void Update() override {}
  static const com::DispatchTable<AutoIDCounterByCategory>& Table();
};

class AutoIDCounterByPackage final : public com::DispatchObject<AutoIDCounterByPackage, _AutoIDCounterByPackage> {
 public:
  std::string GetNewCounter(int32_t ParentTLAID, const std::string& sCategoryName) override;
  std::string CountUP(com::ComPtr<com::IDispatch> req) override;
  std::string GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID) override;
  void Update() override {}
  // The package whose counter applies to a package or requirement handle: the first package
  // upward whose own counter is on; none (0) when the walk leaves the tree.
  int32_t FindAutoIDPackage(int32_t tlaid);
  static const com::DispatchTable<AutoIDCounterByPackage>& Table();
};

class AutoIDCounterByHierarchy final
    : public com::DispatchObject<AutoIDCounterByHierarchy, _AutoIDCounterByHierarchy> {
 public:
  // Reads the three options.
  AutoIDCounterByHierarchy();

  std::string get_HierarchyMasterCounter() override { return HierarchyMasterCounter; }
  void put_HierarchyMasterCounter(const std::string& value) override { HierarchyMasterCounter = value; }
  std::string get_HierarchySeparator() override { return HierarchySeparator; }
  void put_HierarchySeparator(const std::string& value) override { HierarchySeparator = value; }
  std::string get_HierarchyChildFormat() override { return HierarchyChildFormat; }
  void put_HierarchyChildFormat(const std::string& value) override { HierarchyChildFormat = value; }
  std::string GetNewCounter(int32_t ParentTLAID, const std::string& sCategoryName) override;
  std::string CountUP(com::ComPtr<com::IDispatch> req) override;
  std::string GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID) override;
  void Update() override;

  void ReadMasterCounter();
  void SaveMasterCounter();
  std::string FormatHierarchyID(const std::string& parentID, int32_t childNumber) const;
  // Draws the next ID under the parent requirement handle, 0 for the top level.
  std::string CountUpHierarchy(int32_t parentTLAID);

  static const com::DispatchTable<AutoIDCounterByHierarchy>& Table();

 private:
  std::string HierarchyMasterCounter;
  std::string HierarchySeparator;
  std::string HierarchyChildFormat;
};

}  // namespace tessaly
