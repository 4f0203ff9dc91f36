// COptionUserAttribute: tab 6 of the project sheet, "User-Defined Attributes": the project's
// own requirement attributes, edited in the list of UserAttributeList (userattributelist.h) and
// handed to the project's collection on apply. User-interface thread.
#pragma once

#include "options/optiondialog.h"
#include "options/optionpage.h"
#include "options/userattributelist.h"

// Forward declarations suffice because only pointers to these widgets appear here; code that calls
// through them must include the matching Qt headers.
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace dorvane {

class COptionUserAttribute : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionUserAttribute(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;
  bool OnKillActive() override;
  bool OnQueryCancel() override;

  // The reference points into the page itself, so it must not outlive the page, and callers can
  // read the list but not edit it through this.
  const UserAttributeList& Model() const { return model_; }
  // The widget pointers start as null, so this and the accessors below return null until the
  // widgets have been made.
  QTreeWidget* List() const { return list_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* ValueEdit() const { return value_; }
  QComboBox* KindBox() const { return kind_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* UpButton() const { return up_; }

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;
  void ApplyReadOnly() override;

 private:
  void FillRows(int select);
  void OnRowSelected(int row);
  void OnFieldChanged();
  void OnNew();
  void OnSave();
  void OnDelete();
  void OnMove(int delta);
  bool CheckUnsaved();
  void SetMoveButtons(int row);
  int32_t ChosenKind() const;
  void MarkChanged();

  OptionContext context_;
  UserAttributeList model_;
  // Starts at -1, which is no valid row index, so test it before using it to reach a row.
  int selected_ = -1;
  bool changed_ = false;
  bool filling_ = false;
  QTreeWidget* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* value_ = nullptr;
  QComboBox* kind_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
};

}  // namespace dorvane
