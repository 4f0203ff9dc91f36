// The relationship traces: the requirements reached from one requirement through its relations,
// followed transitively (sources or destinations), one requirement row each. Relations may
// form cycles: the window lists a requirement once, and IsRequirementInTree remembers the
// requirements it searched.
#pragma once

#include <set>

#include "lists/listrecorddatas.h"

namespace dorvane {

class CListRelationshipRecordDatas : public CListRecordDatas {
 public:
  explicit CListRelationshipRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::Relationship; }
  bool IsRelationship() const override { return true; }
  bool AcceptRequirement(tessaly::_Requirement& requirement) override;
  bool IsRequirementInTarget(tessaly::_Requirement& requirement) override;
  RecordsOrNone CreateRequirementRecords(tessaly::_Requirement& requirement) override;
  bool IsRequirementList() const override { return true; }
  std::unique_ptr<CListDorvaneRecord> CreateRecordById(int32_t handle) override;
  ListFilterKind GetSearchDialogKind() const override { return ListFilterKind::Requirement; }
  RecordClass GetRecordClass() const override { return RecordClass::Requirement; }
  // Depth first through the list and the children of its requirements. A missing list raises
  // DataCallError (E_POINTER).
  virtual bool IsRequirementInTree(tessaly::_ElementList* list, int32_t handle);

 private:
  bool SearchTree(tessaly::_ElementList* list, int32_t handle, std::set<int32_t>& searched);
};

// Both traces: flag 0 of GetRelatedRequirements gives the sources, flag 1 the destinations.
class CListTraceRecordDatas : public CListRelationshipRecordDatas {
 public:
  CListTraceRecordDatas(const ListServices& services, int32_t relatedFlag, uint32_t titleId);
  DispatchPtr GetTopObject() override;
  ElementListPtr GetRequirementChildren(tessaly::_Requirement& requirement) override;

 private:
  int32_t relatedFlag_;
};

class CListDependRecordDatas : public CListTraceRecordDatas {
 public:
  explicit CListDependRecordDatas(const ListServices& services) : CListTraceRecordDatas(services, 0, 193) {}
  ListDataKind kind() const override { return ListDataKind::Depend; }
};

class CListRelatedRecordDatas : public CListTraceRecordDatas {
 public:
  explicit CListRelatedRecordDatas(const ListServices& services) : CListTraceRecordDatas(services, 1, 192) {}
  ListDataKind kind() const override { return ListDataKind::Related; }
};

}  // namespace dorvane
