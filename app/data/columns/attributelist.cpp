/*
 * Keeps borrowed attribute items in display order, with a map from number to item beside the
 * vector. Each change to the vector is mirrored in the map, on which GetAttrByID and HasAttr rely.
 * Copies share the item pointers and take over marks and switches.
 */
#include "data/columns/attributelist.h"

#include <stdexcept>

#include "data/columns/attributeitem.h"
#include "shell/tracelog.h"

namespace dorvane {

void CAttributeList::Add(CAttributeItem* item) {
  items_.push_back(item);
  // A null entry keeps its place in the order but has no number to index.
  if (item) byId_[item->GetId()] = item;
}

void CAttributeList::InsertAt(int index, CAttributeItem* item) {
  // An index equal to GetCount() is allowed and appends.
  if (index < 0 || index > GetCount()) throw std::invalid_argument("CAttributeList::InsertAt index");
  items_.insert(items_.begin() + index, item);
  if (item) byId_[item->GetId()] = item;
}

void CAttributeList::RemoveAt(int index) {
  // GetAt throws on a bad index before anything is erased. The item itself is not deleted and must
  // still be alive, as its number is read below.
  CAttributeItem* item = GetAt(index);
  items_.erase(items_.begin() + index);
  if (item) byId_.erase(item->GetId());
}

CAttributeItem* CAttributeList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) throw std::invalid_argument("CAttributeList::GetAt index");
  return items_[static_cast<size_t>(index)];
}

CAttributeItem* CAttributeList::GetAttrByID(int32_t id) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) {
    TraceLog("CAttributeList::GetAttrByID ID[%d] Not Found in List", id);
    return nullptr;
  }
  return it->second;
}

void CAttributeList::Clear() {
  items_.clear();
  byId_.clear();
  marked_.clear();
  enabled_.clear();
  allEnabled_ = true;
  useMarks_ = false;
}

void CAttributeList::CopyFrom(const CAttributeList& other) {
  // Without this test Clear would empty the source as well.
  if (&other == this) return;
  Clear();
  items_ = other.items_;
  byId_ = other.byId_;
  allEnabled_ = other.allEnabled_;
  requirementList_ = other.requirementList_;
  useMarks_ = other.useMarks_;
  marked_ = other.marked_;
  enabled_ = other.enabled_;
}

std::unique_ptr<CAttributeList> CAttributeList::Clone() const {
  auto list = std::make_unique<CAttributeList>();
  list->CopyFrom(*this);
  return list;
}

}  // namespace dorvane
