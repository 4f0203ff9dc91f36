// COptionListitem: the "List Fields" page, once in each sheet. In the project sheet (mode 0) it
// edits the project's named requirement column sets, which it can also create and delete; in
// the local sheet (mode 1) the user's default columns of six list kinds. The choice of a kind
// and set is shown as the columns not shown ("Available:") and the shown ones in order with
// their marks ("Selected:"); ListFieldRules (listfieldrules.h) holds the rules. A grey mark is a
// column that cannot carry one and stays grey when clicked. User-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options/listfieldrules.h"
#include "options/optiondialog.h"
#include "options/optionpage.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace dorvane {

class COptionListitem : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionListitem(const OptionContext& context, QWidget* parent = nullptr);
  ~COptionListitem() override;

  // 0 project sheet, 1 local sheet; before the page is added.
  void SetMode(int mode) { mode_ = mode; }
  int GetMode() const { return mode_; }

  bool OnApply() override;
  bool OnQueryCancel() override;

  // The column choice in force for the chosen kind and set.
  std::unique_ptr<CAttributeList> GetCurrentItems();
  void OnSelectionChange();

  QComboBox* KindBox() const { return kind_; }
  QComboBox* NameBox() const { return name_; }
  QListWidget* AvailableList() const { return available_; }
  QListWidget* SelectedList() const { return selected_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* DeleteSetButton() const { return deleteSet_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* UpButton() const { return up_; }
  QPushButton* DownButton() const { return down_; }
  bool IsChanged() const { return changed_; }

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;
  void ApplyReadOnly() override;

 private:
  // The set "Name:" shows as chosen; empty when it shows none.
  std::string ChosenName() const;
  bool AskToKeepEdits();
  // Stores "Selected:" for the kind under the set name, then the deletions; the hint and the
  // registry follow when anything was written.
  bool Store(int kind, const std::string& name, bool nameTyped);
  void InsertName(const std::string& name);
  void SetMarkable(QListWidgetItem* item, bool markable, bool marked);
  void OnAdd();
  void OnRemove();
  void OnMove(int step);
  void OnNew();
  void OnDeleteSet();
  void OnItemChanged(QListWidgetItem* item);
  void UpdateSelectedButtons();
  void MarkChanged();

  OptionContext context_;
  int mode_ = 0;
  std::unique_ptr<ListFieldRules> rules_;
  // The kind and set "Selected:" was filled from; none at start.
  int kindIndex_ = -1;
  std::string shownName_;
  bool shownNameKnown_ = false;
  bool useMarks_ = false;
  bool changed_ = false;
  bool filling_ = false;
  std::vector<std::string> deletedKeys_;

  QComboBox* kind_ = nullptr;
  QComboBox* name_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* deleteSet_ = nullptr;
  QListWidget* available_ = nullptr;
  QListWidget* selected_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
};

}  // namespace dorvane
