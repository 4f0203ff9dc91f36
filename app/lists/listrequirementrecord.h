// CListRequirementRecord: one requirement in a requirement list, with its cells and the column
// class of requirement lists.
//
// The row holds its requirement (the library's object of the handle) and borrows the list's
// column set and status cache. Its cells are made when the kit first asks for one, and hold no
// text until then, so only shown, sorted or exported rows cost; Refresh drops what they read.
// The row colour is worked out on first draw the same way. Text cells edit in place under the requirement's exclusive
// lock, which a cell releases on commit, on cancel and when it is destroyed while it holds it.
// User-interface thread only.
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/attributevalues.h"
#include "lists/listcheckcells.h"
#include "lists/listdorvanerecord.h"
#include "platform/com/unknown.h"
#include "tessaly/requirement.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportrecorditem.h"

namespace dorvane {

class CCacheStatuses;
class CDorvaneData;

// The first six images of a list's image list are the fixed icons; the category icons follow.
inline constexpr int kFirstCategoryImage = 6;

// The text one attribute of a requirement shows in a list (also for export and other rows).
std::string GetAttributeText(const ListServices& services, tessaly::_Requirement& requirement,
                             const CAttributeItem& attribute);

class CListRequirementRecord : public CListDorvaneRecord {
 public:
  CListRequirementRecord(const ListServices& services, valdo::com::ComPtr<tessaly::_Requirement> requirement,
                         CAttributeList* attributes, CCacheStatuses* statusCache);
  ~CListRequirementRecord() override;

  RecordClass GetRecordClass() const override { return RecordClass::Requirement; }
  void getItemMetrics(const valdo::ui::ReportItemArgs& args, valdo::ui::ReportItemMetrics& metrics) const override;
  void CreateItems() override;
  bool isItemEditable(int index) const override;
  void Refresh() override;
  void RefreshStatus() override;
  void OnPropertyChanged() override;
  std::string GetItemText(const CAttributeItem& attribute) const override;
  int32_t GetLocateId() const override { return handle_; }
  int32_t GetElementId() const override { return handle_; }
  int32_t GetRequirementId() const override { return handle_; }
  bool HasRelationDialog() const override { return true; }

  // Popup 2 of the list menu, "&Properties..." its default.
  RowContextMenu GetContextMenu(bool) const override { return {2, 32806}; }
  valdo::com::ComPtr<tessaly::_Requirement> GetRequirement() const override { return requirement_; }
  tessaly::_Requirement& Requirement() const { return *requirement_; }
  CCacheStatuses* StatusCache() const { return statusCache_; }
  // 0x00BBGGRR; 0 draws black.
  uint32_t GetTextColor() const;
  // After a write of the row's requirement: update kind 4 to all views, then the project's
  // post-change command.
  void NotifyWritten(QObject* sender) const;
  // "Error occurred.(%s)" with the requirement's last error, or "An internal error".
  void ShowWriteError() const;

 private:
  uint32_t ComputeTextColor() const;
  bool ComputeEditable() const;
  void createDeferredItems() override;
  void MakeCells();
  // Whether MakeCells makes the attribute's cell editable.
  bool CellEditable(const CAttributeItem& attribute) const;
  void ReserveCells(const std::vector<CAttributeItem*>& attributes);

  valdo::com::ComPtr<tessaly::_Requirement> requirement_;
  int32_t handle_;
  CCacheStatuses* statusCache_;
  mutable std::optional<uint32_t> textColor_;
};

// A text cell of every kind but flags, icons and computed values.
class CListRequirementRecordItemText : public valdo::ui::ReportRecordItem {
 public:
  CListRequirementRecordItemText(CListRequirementRecord& row, const CAttributeItem& attribute);
  ~CListRequirementRecordItemText() override;
  QString caption() const override;
  int compare(const valdo::ui::ReportRecordItem& other) const override;
  valdo::ui::ReportSortKey sortKey() const override;
  bool onRequestEdit(const valdo::ui::ReportItemArgs& args) override;
  void onEditChanged(const valdo::ui::ReportItemArgs& args, const QString& text) override;
  void onEditCanceled(const valdo::ui::ReportItemArgs& args) override;

  const std::string& Text() const;
  void Reload() {
    loaded_ = false;
    sortKey_.reset();
  }
  // The text was read since the last Reload (the view asked for it, or a sort did).
  bool IsLoaded() const { return loaded_; }
  bool HoldsLock() const { return lockHeld_; }
  const CAttributeItem& Attribute() const { return attribute_; }

 private:
  void ReleaseLock(bool quiet);
  // The sorted column's mode, else the attribute's, resolved.
  int32_t SortKind() const;
  // The text read once for sorting by kind (read again when the kind changes).
  const AttributeSortKey& SortKey(int32_t kind) const;

  CListRequirementRecord& row_;
  const CAttributeItem& attribute_;
  mutable std::string text_;
  mutable bool loaded_ = false;
  // Held apart: only the cells of a sorted column have one, and a hundred thousand rows of
  // cells each holding room for it cost more than their texts.
  mutable std::unique_ptr<AttributeSortKey> sortKey_;
  bool lockHeld_ = false;
};

// A flag: checked when the stored text is "true" in any case; a click writes "True"/"False".
class CListRequirementRecordItemCheck : public CListRecordItemCheck {
 public:
  CListRequirementRecordItemCheck(CListRequirementRecord& row, int32_t attributeId);
  bool isChecked() const override;
  bool onClick(const valdo::ui::ReportItemArgs& args) override;
  void RefreshValue() override { loaded_ = false; }

 private:
  void Load() const;
  CListRequirementRecord& row_;
  int32_t attributeId_;
  mutable bool loaded_ = false;
};

// The category icon; sorts by the category's position in the project.
class CListRequirementRecordItemIcon : public valdo::ui::ReportRecordItem {
 public:
  explicit CListRequirementRecordItemIcon(CListRequirementRecord& row);
  void getItemMetrics(const valdo::ui::ReportItemArgs& args, valdo::ui::ReportItemMetrics& metrics) const override;
  int compare(const valdo::ui::ReportRecordItem& other) const override;
  bool onRequestEdit(const valdo::ui::ReportItemArgs&) override { return false; }
  int Icon() const;
  void Reload() { icon_.reset(); }

 private:
  int CategoryPosition() const;
  CListRequirementRecord& row_;
  mutable std::optional<int> icon_;
};

// A computed value; sorts as a decimal number.
class CListRequirementRecordItemCalcValue : public valdo::ui::ReportRecordItem {
 public:
  CListRequirementRecordItemCalcValue(CListRequirementRecord& row, const CAttributeItem& attribute);
  QString caption() const override;
  int compare(const valdo::ui::ReportRecordItem& other) const override;
  valdo::ui::ReportSortKey sortKey() const override;
  bool onRequestEdit(const valdo::ui::ReportItemArgs&) override { return false; }
  const std::string& Text() const;
  void Reload() {
    loaded_ = false;
    sortKey_.reset();
  }

 private:
  const AttributeSortKey& SortKey() const;
  CListRequirementRecord& row_;
  const CAttributeItem& attribute_;
  mutable std::string text_;
  mutable bool loaded_ = false;
  // Held apart: only the cells of a sorted column have one, and a hundred thousand rows of
  // cells each holding room for it cost more than their texts.
  mutable std::unique_ptr<AttributeSortKey> sortKey_;
};

// A column of a requirement list; its internal name is the attribute number in decimal.
class CListRequirementReportColumn : public valdo::ui::ReportColumn {
 public:
  static constexpr int32_t kSortUnknown = -1;
  CListRequirementReportColumn(const ListServices& services, int itemIndex, const CAttributeItem& attribute,
                               bool autoSizing);
  int32_t GetAttributeId() const { return attributeId_; }
  // -1 is replaced on first use by the requirement column set's sort value of the attribute.
  int32_t GetSortMode() const;
  void SetSortMode(int32_t mode) { sortMode_ = mode; }

 private:
  const ListServices& services_;
  int32_t attributeId_;
  mutable int32_t sortMode_ = kSortUnknown;
};

}  // namespace dorvane
