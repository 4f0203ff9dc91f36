// CAttributeList: an ordered selection of attribute items with an index by number and the
// per-column switches the list pages read (marks: editable in place; the enabled set: offered
// for sorting; the requirement-list switch). The list never owns its items. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace dorvane {

class CAttributeItem;

class CAttributeList {
 public:
  CAttributeList() = default;
  virtual ~CAttributeList() = default;
  CAttributeList(const CAttributeList&) = delete;
  CAttributeList& operator=(const CAttributeList&) = delete;

  void Add(CAttributeItem* item);
  // index from 0 to GetCount(); std::invalid_argument outside.
  void InsertAt(int index, CAttributeItem* item);
  void RemoveAt(int index);
  // std::invalid_argument outside 0 to GetCount() - 1.
  CAttributeItem* GetAt(int index) const;
  int GetCount() const { return static_cast<int>(items_.size()); }
  // The item of a number (the one added last when two share it); none, with a log line, when
  // the list lacks it.
  CAttributeItem* GetAttrByID(int32_t id) const;
  bool HasAttr(int32_t id) const { return byId_.count(id) != 0; }
  const std::vector<CAttributeItem*>& Items() const { return items_; }

  // Empties items, index, marks and the enabled set; all enabled, no marks. The
  // requirement-list switch stays.
  void Clear();
  void CopyFrom(const CAttributeList& other);
  std::unique_ptr<CAttributeList> Clone() const;

  void MarkColumn(int32_t id) { marked_.insert(id); }
  bool IsColumnMarked(int32_t id) const { return useMarks_ && marked_.count(id) != 0; }
  void SetUseColumnMarks(bool flag) { useMarks_ = flag; }
  bool GetUseColumnMarks() const { return useMarks_; }

  void EnableColumn(int32_t id) { enabled_.insert(id); }
  void SetAllColumnsEnabled(bool flag) { allEnabled_ = flag; }
  bool IsColumnEnabled(int32_t id) const { return allEnabled_ || enabled_.count(id) != 0; }

  void SetRequirementList(bool flag) { requirementList_ = flag; }
  bool IsRequirementList() const { return requirementList_; }

 private:
  std::vector<CAttributeItem*> items_;
  std::map<int32_t, CAttributeItem*> byId_;
  std::set<int32_t> marked_;
  bool allEnabled_ = true;
  std::set<int32_t> enabled_;
  bool useMarks_ = false;
  bool requirementList_ = false;
};

}  // namespace dorvane
