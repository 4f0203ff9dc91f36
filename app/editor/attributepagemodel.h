// AttributePageModel: the rules of the editor's Attributes page (CRequestAttribute) without its
// widgets. It chooses the rows (the user-defined attributes, or every attribute that belongs in
// the tab), the item each row gets and what it shows, the stored text an item is compared
// with, the questions before unlocking or clearing Review Required, the status rules of a
// save and the writing into the requirement object.
//
// The questions before unlocking and clearing Review Required are OutlineRules', shared with
// the Summary page. A save checks everything before it writes anything, writes only what differs from the
// object, and stops at the first value the requirement object refuses (message 287 with its
// reason), reading the stored requirement back so that nothing half-written stays in it. The
// page reaches the items through AttributePageItems. GUI thread only (it asks through the
// program's message box).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/columns/attributeitemtype.h"
#include "data/columns/calc.h"
#include "editor/outlinerules.h"
#include "platform/com/unknown.h"

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

class CAttributeItem;
class CAttributeList;
class EditorController;

// Item data of the date item under "Date Due".
inline constexpr uint32_t kDueDateItemData = 1;

struct AttributePageRow {
  int32_t id = 0;
  std::string caption;
  int32_t kind = 0;
  AttributeItemType type = AttributeItemType::Edit;
  std::vector<std::string> choices;
  // Status: the text colour of each choice (COLORREF); empty when statuses are not coloured.
  std::vector<uint32_t> choiceColors;
};

// What an item holds: its text (the edit or selected text; for Date Due the date item's text)
// and the tick of a check box (for Date Due its own box).
struct AttributeItemState {
  std::string text;
  bool checked = false;
};

// The page's items as the model reads and sets them.
class AttributePageItems {
 public:
  virtual ~AttributePageItems() = default;
  virtual bool HasItem(int32_t id) const = 0;
  virtual AttributeItemState State(int32_t id) const = 0;
  virtual void SetChecked(int32_t id, bool checked) = 0;
};

class AttributePageModel {
 public:
  AttributePageModel(bool userAttributesOnly, EditorController& editor);
  ~AttributePageModel();

  bool UserAttributesOnly() const { return userOnly_; }

  // --- The rows.
  // In the order shown; attributes of kinds without an item are left out. order: the current
  // list's columns (used only when AttributeOrderMatchListOrder is set).
  std::vector<AttributePageRow> BuildRows(const CAttributeList* order) const;
  // What an item shows for a text of its attribute (for Date Due: the date, empty when the
  // text is no date, and the box).
  static AttributeItemState ShownState(const AttributePageRow& row, const std::string& text);
  // The ID is predicted by the automatic counter: its item is read-only and never written.
  bool IsAutoID() const;

  // --- Loading.
  // The text an item starts from: the stored requirement's (the ID with its package-ID prefix)
  // or, for a new one, the default (the ID it will get when the counter is on).
  std::string StoredText(const AttributePageRow& row) const;
  // The load flags from the requirement now shown.
  void ReadLoadFlags();
  bool LockedAtLoad() const { return lockedAtLoad_; }
  bool StatusLockedAtLoad() const { return lockRules_.m_bLockedByStatus; }
  bool UnlockWithStatusReset() const { return lockRules_.m_bStatusReset; }
  // The due date at load (0 for none or a new requirement).
  double DueDateAtLoad() const;

  // --- Changes.
  bool IsChanged(const AttributePageRow& row, const AttributeItemState& state) const;
  // Whether the date item's text differs from the due date at load by half a second or more.
  bool IsDueDateChanged(const std::string& dateText) const;

  enum class LockAnswer {
    Revert,      // the user said No: the box goes back
    Proceed,     // the editor becomes read-only as the box says, then the comparison
    ResetStatus  // unlocked with the status reset: the page sets the items and saves
  };
  LockAnswer OnLockChanged(bool checked);
  // False when the user kept Review Required (the box goes back).
  bool OnReviewRequiredChanged(bool checked);
  // The status, Approved and Approved by texts after an unlock with the status reset.
  std::string InitialStatus() const;

  // --- Values for computed attributes.
  void CollectPriorityVariables(const AttributePageItems& items, CalcValues& variables) const;
  // What each computed item shows for the variables: (attribute, text).
  std::vector<std::pair<int32_t, std::string>> CalculatedTexts(const std::vector<AttributePageRow>& rows,
                                                               const CalcValues& variables) const;

  // --- Saving.
  // False refuses the save; the user has been told why.
  bool Apply(const std::vector<AttributePageRow>& rows, AttributePageItems& items);

 private:
  const CAttributeItem* Attribute(int32_t id) const;
  std::unique_ptr<CAttributeList> AttributesToShow(const CAttributeList* order) const;
  bool CheckStatusRules(tessaly::_Requirement& r, AttributePageItems& items) const;
  std::string PackagePrefix() const;

  bool userOnly_;
  EditorController& editor_;
  // The lock, status and review questions are the Summary page's.
  OutlineRules lockRules_;
  bool lockedAtLoad_ = false;
  bool askBeforeClearingReview_ = false;
};

}  // namespace dorvane
