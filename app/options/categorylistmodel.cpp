/*
 * Loads the requirement categories into edit buffers, checks and writes the user's edits, and
 * tells whether the set of element kinds in use has changed. Load records the kinds once the rows
 * are in, and ElementKindsChanged compares that record with the current rows. Save refuses bad
 * input before it touches a row, then marks the list as changed.
 */
#include "options/categorylistmodel.h"

#include <algorithm>

#include "tessaly/refinfo.h"

namespace dorvane {

CategoryListModel::CategoryListModel() : RefListModel(kKind) {}

void CategoryListModel::Load(valdo::com::ComPtr<tessaly::_RefInfo> refInfo) {
  LoadRows<tessaly::_RequirementCategory>(std::move(refInfo), false, [](auto ref, auto category) {
    return std::make_unique<COptionTypeCategoryData>(ref, category);
  });
  loadedKinds_ = KindsInUse();
}

bool CategoryListModel::PrefixAllowed(const std::string& prefix) {
  return prefix.find(' ') == std::string::npos;
}

bool CategoryListModel::CounterAllowed(const std::string& counter) {
  // Nine digits stay below 1,000,000,000 and so fit 32 bits. An empty counter passes.
  return counter.size() <= kCounterDigits &&
         std::all_of(counter.begin(), counter.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int CategoryListModel::Save(int row, const CategoryFields& fields, NameCheck& check) {
  check = NameCheck::Ok;
  if (!PrefixAllowed(fields.prefix)) {
    check = NameCheck::PrefixHasSpace;
    return -1;
  }
  // Only a new row has its name checked and stored; for an existing row fields.name is ignored.
  if (row < 0) {
    check = CheckNewEntryName(Names(), fields.name, kNameLimit);
    if (check != NameCheck::Ok) return -1;
    auto buffer = std::make_unique<COptionTypeCategoryData>(refInfo_);
    // Orders count from 1: with three rows present the new one gets 4.
    buffer->m_nOrder = Count() + 1;
    buffer->m_strName = fields.name;
    row = Append(std::move(buffer));
  }
  COptionTypeCategoryData& data = MutableRow(row);
  data.m_nElementKind = fields.elementKind;
  data.m_bElementKindSaved = true;
  data.m_nIcon = fields.icon;
  data.m_strDescription = fields.description;
  data.m_strPrefix = fields.prefix;
  data.m_strCounter = fields.counter;
  data.Update();
  MarkChanged();
  return row;
}

std::set<int32_t> CategoryListModel::KindsInUse() const {
  std::set<int32_t> kinds;
  for (int i = 0; i < Count(); ++i) kinds.insert(Row(i).m_nElementKind);
  return kinds;
}

bool CategoryListModel::ElementKindsChanged() const { return KindsInUse() != loadedKinds_; }

}  // namespace dorvane
