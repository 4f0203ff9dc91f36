// COptionType: tab 0 of the project sheet, "Types": the project's requirement types.
//
// The page shows TypeListModel (typelistmodel.h): a list of the types, the name (editable only
// for a new type), description and note of the selected one, New / Save / Delete, Up / Down and
// the button that adds the extended types. It answers the sibling queries 3 (is a type name
// missing from the list), 6 (unsaved list changes: comes forward and asks) and 7 (reload).
#pragma once

#include "options/optiondialog.h"
#include "options/optionpage.h"
#include "options/typelistmodel.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace dorvane {

class COptionType : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionType(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;
  void OnCancel() override;
  bool OnQueryCancel() override;
  bool OnKillActive() override;
  intptr_t OnQuerySiblings(int code, const std::string& name) override;

  const TypeListModel& Model() const { return model_; }
  // The widgets, for the sheet's tests and for a user's eye.
  QTreeWidget* List() const { return list_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* DescriptionEdit() const { return description_; }
  QPlainTextEdit* NoteEdit() const { return note_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* UpButton() const { return up_; }
  QPushButton* DownButton() const { return down_; }
  QPushButton* ExtendedButton() const { return extended_; }

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;
  void ApplyReadOnly() override;

 private:
  void LoadList();
  void FillRows(int select);
  void OnRowSelected(int row);
  void OnNew();
  void OnSave();
  void OnDelete();
  void OnMove(int delta);
  void OnAddExtendedTypes();
  void OnFieldChanged();
  bool CheckUnsaved();
  void SetMoveButtons(int row);
  int SelectedRow() const;

  OptionContext context_;
  TypeListModel model_;
  int selected_ = 0;  // row + 1; 0 while a new type is entered
  bool filling_ = false;
  QTreeWidget* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* description_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* extended_ = nullptr;
};

}  // namespace dorvane
