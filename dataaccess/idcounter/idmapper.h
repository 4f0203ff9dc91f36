// IDMapper: the maps from GUIDs, requirement IDs and ID numbers to requirement objects
// (Tessaly.IDMapper); the contract is in tessaly/idmapper.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tessaly/idmapper.h"

namespace tessaly {

// A dictionary that keeps its keys in the order they were first put; a put of a present key
// replaces its value.
template <class Key>
class OrderedMap {
 public:
  void Put(const Key& key, int32_t value) {
    auto [it, added] = index_.emplace(key, entries_.size());
    if (added)
      entries_.emplace_back(key, value);
    else
      entries_[it->second].second = value;
  }
  const int32_t* Find(const Key& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const std::vector<std::pair<Key, int32_t>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<Key, int32_t>> entries_;
  std::unordered_map<Key, size_t> index_;
};

class IDMapper final : public com::DispatchObject<IDMapper, _IDMapper> {
 public:
  bool InitGUIDmap() override;
  bool InitRequirementIDMap() override;
  bool AddPackageIDPrefixed() override;
  bool AddNewItemID(int32_t TLAID) override;
  com::ComPtr<com::IDispatch> GetElementByRequirementID(const std::string& reqid) override;
  com::ComPtr<com::IDispatch> GetElementByRequirementIDValue(int32_t reqidValue) override;
  com::ComPtr<com::IDispatch> GetElementByGUID(const std::string& sGUID) override;

  static const com::DispatchTable<IDMapper>& Table();

 private:
  const std::string& PackageList();

  std::optional<OrderedMap<std::string>> guidMap_;
  std::optional<OrderedMap<std::string>> requirementIDMap_;
  std::optional<OrderedMap<int32_t>> idValueMap_;
  std::string packageList_;
};

// The value of a numeric ID text (a decimal number, optionally signed, with an optional
// fraction and blanks around it) rounded to the nearest integer, halves to the even one; none
// for a text that is not numeric. A value beyond 32 bits raises Overflow (6).
std::optional<int32_t> NumericIDValue(const std::string& text);

}  // namespace tessaly
