// The rows of the list kinds that are not requirement lists: comments, linked files, assigned
// members, packages, relations, update-log entries, test items and referenced model items.
//
// Each row holds its data-access objects (one reference each) and borrows the list's column
// set; it makes one read-only cell per column, whose text is read when first shown. They have
// no check cell and are never edited or refreshed in place. User-interface thread only.
#pragma once

#include "lists/listdorvanerecord.h"
#include "platform/com/unknown.h"
#include "tessaly/attached.h"
#include "tessaly/item.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/requirementlog.h"


namespace dorvane {

template <class T>
using Ptr = valdo::com::ComPtr<T>;

// A date and time as the user's locale shows it.
std::string ListDateText(double oleDate);

// The rows that show one attached item of a requirement.
class CListItemRecord : public CListDorvaneRecord {
 public:
  using CListDorvaneRecord::CListDorvaneRecord;
  void CreateItems() override;
  Ptr<tessaly::_Requirement> GetRequirement() const override { return requirement_; }
  int32_t GetRequirementId() const override;
  int32_t GetLocateId() const override { return GetRequirementId(); }

 protected:
  // The requirement an item's RequirementTlaid names; none when the library has none.
  void ResolveRequirement(int32_t requirementHandle);
  // Columns 173 "ID" and 174 "Summary" show the requirement's 177 and 178.
  std::string RequirementText(int32_t attributeId) const;
  Ptr<tessaly::_Requirement> requirement_;
};

class CListCommentRecord : public CListItemRecord {
 public:
  CListCommentRecord(const ListServices& services, Ptr<tessaly::_CommentItem> item, CAttributeList* columns);
  RecordClass GetRecordClass() const override { return RecordClass::Comment; }
  std::string GetItemText(const CAttributeItem& attribute) const override;
  int32_t GetElementId() const override;
  RowContextMenu GetContextMenu(bool) const override { return {8, kCommandProperties}; }
  Ptr<tessaly::_CommentItem> GetCommentItem() const override { return item_; }

 private:
  Ptr<tessaly::_CommentItem> item_;
};

class CListFileRecord : public CListItemRecord {
 public:
  CListFileRecord(const ListServices& services, Ptr<tessaly::_FileItem> item, CAttributeList* columns);
  RecordClass GetRecordClass() const override { return RecordClass::File; }
  std::string GetItemText(const CAttributeItem& attribute) const override;
  int32_t GetElementId() const override;
  RowContextMenu GetContextMenu(bool) const override { return {9, kCommandProperties}; }
  // Red for a file newer than its link, black otherwise.
  void getItemMetrics(const valdo::ui::ReportItemArgs& args, valdo::ui::ReportItemMetrics& metrics) const override;
  Ptr<tessaly::_FileItem> GetFileItem() const override { return item_; }

 private:
  Ptr<tessaly::_FileItem> item_;
  mutable int isNew_ = -1;
};

class CListMemberRecord : public CListItemRecord {
 public:
  CListMemberRecord(const ListServices& services, Ptr<tessaly::_MemberItem> item, CAttributeList* columns);
  RecordClass GetRecordClass() const override { return RecordClass::Member; }
  std::string GetItemText(const CAttributeItem& attribute) const override;
  int32_t GetElementId() const override;
  RowContextMenu GetContextMenu(bool) const override { return {18, kCommandProperties}; }
  Ptr<tessaly::_MemberItem> GetMemberItem() const override { return item_; }

 private:
  Ptr<tessaly::_MemberItem> item_;
};

class CListTestItemRecord : public CListItemRecord {
 public:
  CListTestItemRecord(const ListServices& services, Ptr<tessaly::_TestItem> item, CAttributeList* columns);
  RecordClass GetRecordClass() const override { return RecordClass::TestItem; }
  std::string GetItemText(const CAttributeItem& attribute) const override;
  int32_t GetElementId() const override;
  RowContextMenu GetContextMenu(bool) const override { return {19, kCommandProperties}; }
  Ptr<tessaly::_TestItem> GetTestItem() const override { return item_; }

 private:
  Ptr<tessaly::_TestItem> item_;
};

class CListRequirementLogRecord : public CListItemRecord {
 public:
  CListRequirementLogRecord(const ListServices& services, Ptr<tessaly::_Requirement> requirement,
                            Ptr<tessaly::_RequirementLog> log, CAttributeList* columns);
  RecordClass GetRecordClass() const override { return RecordClass::RequirementLog; }
  // Revision as a number cell, Updated as a date-time cell; the rest text.
  void CreateItems() override;
  std::string GetItemText(const CAttributeItem& attribute) const override;
  // The same for every entry: the type alone, which opens the editor at its update-log page.
  int32_t GetElementId() const override;
  RowContextMenu GetContextMenu(bool) const override { return {23, kCommandProperties}; }
  Ptr<tessaly::_RequirementLog> GetRequirementLog() const override { return log_; }

 private:
  Ptr<tessaly::_RequirementLog> log_;
};

class CListUMLItemRecord : public CListItemRecord {
 public:
  CListUMLItemRecord(const ListServices& services, Ptr<tessaly::_Reference> reference, CAttributeList* columns);
  RecordClass GetRecordClass() const override { return RecordClass::UMLItem; }
  // No cells (and a log line) when the model element or the requirement cannot be had.
  void CreateItems() override;
  std::string GetItemText(const CAttributeItem& attribute) const override;
  int32_t GetElementId() const override;
  RowContextMenu GetContextMenu(bool) const override { return {17, kCommandProperties}; }
  Ptr<tessaly::_Reference> GetReference() const override { return reference_; }
  Ptr<tessaly::_Item> GetItem() const override { return item_; }

 private:
  Ptr<tessaly::_Reference> reference_;
  Ptr<tessaly::_Item> item_;
};

class CListPackageRecord : public CListDorvaneRecord {
 public:
  CListPackageRecord(const ListServices& services, Ptr<tessaly::_Package> package, CAttributeList* columns);
  RecordClass GetRecordClass() const override { return RecordClass::Package; }
  void CreateItems() override;
  std::string GetItemText(const CAttributeItem& attribute) const override;
  int32_t GetElementId() const override;
  int32_t GetLocateId() const override { return GetElementId(); }
  // The "Package Properties" dialog.
  void OpenProperties(QObject* view) override;
  RowContextMenu GetContextMenu(bool) const override { return {21, 0}; }
  Ptr<tessaly::_Package> GetPackage() const { return package_; }

 private:
  Ptr<tessaly::_Package> package_;
};

class CListRelationRecord : public CListDorvaneRecord {
 public:
  CListRelationRecord(const ListServices& services, Ptr<tessaly::_Requirement> listed,
                      Ptr<tessaly::_Requirement> related, CAttributeList* columns);
  RecordClass GetRecordClass() const override { return RecordClass::Relation; }
  void CreateItems() override;
  std::string GetItemText(const CAttributeItem& attribute) const override;
  bool HasRelationDialog() const override { return true; }
  RowContextMenu GetContextMenu(bool) const override { return {5, 0}; }
  // The row stands for the relation between a and b, in either direction.
  bool IsRelationOf(int32_t a, int32_t b) const;
  Ptr<tessaly::_Requirement> GetListed() const { return listed_; }
  Ptr<tessaly::_Requirement> GetRelated() const { return related_; }

 private:
  Ptr<tessaly::_Requirement> listed_;
  Ptr<tessaly::_Requirement> related_;
};

}  // namespace dorvane
