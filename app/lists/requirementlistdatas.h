// The requirement lists: one requirement row per requirement of the target's subtree that the
// kind accepts. The plain list is the base of the filtered kinds, which replace only the
// acceptance test; the search results also start their walk elsewhere, and the priority list
// adds its computed first column and sort. The member-requirements list belongs here too.
#pragma once

#include "lists/listrecorddatas.h"

namespace dorvane {

class CListChildRequirementRecordDatas : public CListChildRecordDatas {
 public:
  explicit CListChildRequirementRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::Requirement; }
  bool AcceptRequirement(tessaly::_Requirement& requirement) override;
  RecordsOrNone CreateRequirementRecords(tessaly::_Requirement& requirement) override;
  bool IsRequirementList() const override { return true; }
  void LoadOptions() override;
  std::unique_ptr<CListDorvaneRecord> CreateRecordById(int32_t handle) override;
  ListFilterKind GetSearchDialogKind() const override { return ListFilterKind::Requirement; }
  RecordClass GetRecordClass() const override { return RecordClass::Requirement; }

  bool HidesRequirementsWithChanges() const { return m_bHideWithChanges; }

 protected:
  bool m_bHideWithChanges = false;
};

#define DORVANE_FILTERED_REQUIREMENT_LIST(Name, Kind)                   \
  class Name : public CListChildRequirementRecordDatas {                \
   public:                                                              \
    explicit Name(const ListServices& services);                        \
    ListDataKind kind() const override { return ListDataKind::Kind; }           \
    bool AcceptRequirement(tessaly::_Requirement& requirement) override; \
  };
DORVANE_FILTERED_REQUIREMENT_LIST(CListChildChangeRecordDatas, Change)
DORVANE_FILTERED_REQUIREMENT_LIST(CListChildNoApprovedRecordDatas, NoApproved)
DORVANE_FILTERED_REQUIREMENT_LIST(CListChildNoAssignedRecordDatas, NoAssigned)
DORVANE_FILTERED_REQUIREMENT_LIST(CListChildReviewRequiredRecordDatas, ReviewRequired)
DORVANE_FILTERED_REQUIREMENT_LIST(CListChildTodoRecordDatas, Todo)
#undef DORVANE_FILTERED_REQUIREMENT_LIST

// "Priority value" (attribute 244) first and the only sortable column; sorted on it, highest first.
class CListChildPriorityRecordDatas : public CListChildRequirementRecordDatas {
 public:
  static constexpr int32_t kPriorityValueAttribute = 244;
  explicit CListChildPriorityRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::Priority; }
  bool AcceptRequirement(tessaly::_Requirement& requirement) override;
  int32_t GetSortAttribute() const override { return kPriorityValueAttribute; }
  void MakeAttributeList() override;
};

// The find dialog's conditions select the rows; the dialog is not owned and must be set before
// a fill.
class CListChildSearchRecordDatas : public CListChildRequirementRecordDatas {
 public:
  explicit CListChildSearchRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::Search; }
  void SetSearchDialog(CSearchDialog* dialog) {
    m_pSearchDialog = dialog;
    sharedDialog_.reset();
  }
  // The main window's Search Tree dialog: the list keeps it alive for its own refills.
  void SetSharedSearchDialog(std::shared_ptr<CSearchDialog> dialog) {
    sharedDialog_ = std::move(dialog);
    m_pSearchDialog = sharedDialog_.get();
  }
  CSearchDialog* GetSearchDialog() const { return m_pSearchDialog; }
  bool AcceptRequirement(tessaly::_Requirement& requirement) override;
  DispatchPtr GetTopObject() override;
  ElementListPtr GetPackageChildren(tessaly::_Package& package) override;

 private:
  CSearchDialog* m_pSearchDialog = nullptr;
  std::shared_ptr<CSearchDialog> sharedDialog_;
};

// The requirements assigned to one of the members selected in the member tree.
class CListMemberRequirementsRecordDatas : public CListChildRequirementRecordDatas {
 public:
  explicit CListMemberRequirementsRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::MemberRequirements; }
  bool AcceptRequirement(tessaly::_Requirement& requirement) override;
  bool IsRequirementInTarget(tessaly::_Requirement& requirement) override;
};

}  // namespace dorvane
