// The lists of items attached to the requirements of the target's subtree: member assignments,
// comments, files, relations, update logs, test items and referenced model items, one row per
// item. Every requirement of the subtree is walked; packages and requirements get no rows of
// their own. Each list has its own fixed column set.
#pragma once

#include "lists/listrecorddatas.h"

namespace dorvane {

class CListReferenceItemRecordDatas : public CListChildRecordDatas {
 public:
  CListReferenceItemRecordDatas(const ListServices& services, uint32_t titleId, uint32_t allDataTitleId,
                                std::unique_ptr<CAttributeListFactory> factory);

 protected:
  // A requirement handle, or an item of the list's type whose requirement is the target or lies
  // below it.
  bool ItemInTarget(int32_t handle, int32_t itemType);
  // The requirement an attached item's RequirementTlaid names; none when it has none.
  valdo::com::ComPtr<tessaly::_Requirement> RequirementOfItem(int32_t handle);
};

#define DORVANE_ITEM_LIST(Name, Kind)                                                        \
  class Name : public CListReferenceItemRecordDatas {                                       \
   public:                                                                                  \
    explicit Name(const ListServices& services);                                            \
    ListDataKind kind() const override { return ListDataKind::Kind; }                               \
    RecordsOrNone CreateRequirementRecords(tessaly::_Requirement& requirement) override;    \
    bool ContainsElement(int32_t handle) override;                                          \
    std::unique_ptr<CListDorvaneRecord> CreateRecordById(int32_t handle) override;          \
    ListFilterKind GetSearchDialogKind() const override;                                    \
    RecordClass GetRecordClass() const override;                                            \
  };
DORVANE_ITEM_LIST(CListReferenceAssignedMemberRecordDatas, AssignedMember)
DORVANE_ITEM_LIST(CListReferenceCommentRecordDatas, Comment)
DORVANE_ITEM_LIST(CListReferenceFileRecordDatas, File)
DORVANE_ITEM_LIST(CListReferenceTestItemRecordDatas, TestItem)
DORVANE_ITEM_LIST(CListReferenceUMLItemRecordDatas, UMLItem)
#undef DORVANE_ITEM_LIST

// One row per relation, from each requirement to the requirements its relations lead to.
class CListReferenceRelationRecordDatas : public CListReferenceItemRecordDatas {
 public:
  explicit CListReferenceRelationRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::Relation; }
  RecordsOrNone CreateRequirementRecords(tessaly::_Requirement& requirement) override;
  RecordClass GetRecordClass() const override { return RecordClass::Relation; }
};

class CListReferenceRequirementLogRecordDatas : public CListReferenceItemRecordDatas {
 public:
  explicit CListReferenceRequirementLogRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::RequirementLog; }
  RecordsOrNone CreateRequirementRecords(tessaly::_Requirement& requirement) override;
  ListFilterKind GetSearchDialogKind() const override { return ListFilterKind::UpdateLog; }
  RecordClass GetRecordClass() const override { return RecordClass::RequirementLog; }
};

}  // namespace dorvane
