// CRequirementAttributes: the modal dialog "Attributes (Multi Selected)" that changes
// attributes of several requirements at once.
//
// The opener hands it the requirement handles (SetElementIDs), locks them
// (LockRequirements(true), which shows its own refusal) and runs it (DoModal) only when that
// succeeded. One property-tree item per editable requirement attribute shows a value only where
// every requirement has the same; OK writes only the items the user changed, into every
// requirement, and announces each one (update kind 4). The locks are given back when the
// dialog closes or, never shown, when it is destroyed.
//
// Controls by number: the property tree "98", the count static "1393", OK "1", Cancel "2".
// Its size is kept in the settings "AttrsDlgCX" and "AttrsDlgCY". User-interface thread only.
#pragma once

#include <QColor>
#include <QDialog>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "multiedit/multieditrules.h"
#include "multiedit/selectionlocks.h"

class QLabel;

namespace valdo::ui {
class CheckItem;
class DateItem;
class OptionTree;
class OptionTreeItem;
}  // namespace valdo::ui

namespace dorvane {

class CDorvaneData;
class DialogHost;
class DorvaneSession;

class CRequirementAttributes : public QDialog {
  Q_OBJECT
 public:
  CRequirementAttributes(CDorvaneData& data, DorvaneSession& session, DialogHost& host, QWidget* parent = nullptr);
  ~CRequirementAttributes() override;

  // The selected requirements, in the list's order; before LockRequirements.
  void SetElementIDs(std::vector<int32_t> handles) { m_elementIDs = std::move(handles); }
  const std::vector<int32_t>& ElementIDs() const { return m_elementIDs; }
  // lock: takes the locks of the selection (the handles may shrink to the locked ones when the
  // user agrees); false after a refusal it has shown. Unlock: gives them back.
  bool LockRequirements(bool lock);
  const std::string& LockKey() const { return m_locks.LockKey(); }

  // IDOK or IDCANCEL.
  int DoModal();

  // Fills the map (when given) with the changed items' values; answers whether any changed.
  bool CollectChangedItems(AttributeTexts* changed) const;

  void reject() override;
  void done(int result) override;

 private:
  void OnInitDialog();
  void InsertItems();
  void LoadCommonValues();
  void OnTreeItemChanged(valdo::ui::OptionTreeItem* item);
  void MarkChanged(valdo::ui::OptionTreeItem* item);
  void OnOK();
  // Gives the locks back and keeps the size, once.
  void Finish();

  CDorvaneData& m_data;
  DorvaneSession& m_session;
  DialogHost& m_host;
  valdo::ui::OptionTree* m_tree = nullptr;
  QLabel* m_count = nullptr;
  std::vector<int32_t> m_elementIDs;
  int m_nCreateCX = 0;
  int m_nCreateCY = 0;
  std::map<uint32_t, QString> m_mapOriginal;
  std::string m_strFinishStatus;
  std::string m_strApproveStatus;
  QColor m_modifiedColor;
  SelectionLocks m_locks;
  valdo::ui::OptionTreeItem* m_root = nullptr;
  valdo::ui::CheckItem* m_dueBox = nullptr;
  valdo::ui::DateItem* m_dueDate = nullptr;
  bool m_initialised = false;
  bool m_finished = false;
};

}  // namespace dorvane
