// RefListPage: the page shape the three reference-data pages share (types, statuses,
// categories): a list of entries, the name (editable only for a new entry) and description of
// the selected one with the page's own fields, New / Save / Delete and Up / Down.
//
// The rules live in the page's list model (RefListBase, reflistmodel.h); this class shows them.
// Saving writes the fields into the model at once; Apply renumbers and commits the list, Cancel
// throws it away. The page answers sibling query 6 (unsaved list: comes forward and asks).
// A derived page names its model, its columns and fields, and what follows a commit.
// User-interface thread.
#pragma once

#include <QStringList>

#include "options/optiondialog.h"
#include "options/optionpage.h"
#include "options/reflistmodel.h"

class QGridLayout;
class QIcon;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace dorvane {

class RefListPage : public OptionPage {
  Q_OBJECT
 public:
  // `tab`: the page's place in the sheet (it comes forward there); `logName`: the class name
  // its log lines begin with; `nameLabel`: the caption of the name edit.
  RefListPage(QString caption, const OptionContext& context, int tab, const char* logName, QString nameLabel,
              QWidget* parent = nullptr);

  bool OnApply() override;
  void OnCancel() override;
  bool OnQueryCancel() override;
  bool OnKillActive() override;
  intptr_t OnQuerySiblings(int code, const std::string& name) override;

  // The widgets, for the sheet's tests and for a user's eye.
  QTreeWidget* List() const { return list_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* DescriptionEdit() const { return description_; }
  QPushButton* NewButton() const { return new_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* UpButton() const { return up_; }
  QPushButton* DownButton() const { return down_; }

 protected:
  void MakeWidgets() final;
  void OnInitPage() override;
  void ApplyReadOnly() final;

  virtual RefListBase& Rows() = 0;
  virtual QStringList Headers() const = 0;
  virtual QStringList RowTexts(int row) const = 0;
  virtual QIcon RowIcon(int row) const;
  // The page's own fields, added to the grid below the name and description.
  virtual void MakeFields(QGridLayout* grid, int& gridRow);
  // Widgets below the list.
  virtual void MakeExtras(QVBoxLayout* layout);
  // Reads the list from the data layer into the model.
  virtual void LoadModel() = 0;
  // After a load: the page's own controls.
  virtual void AfterLoad() {}
  // The page's own fields from a row's buffer; cleared for a new entry.
  virtual void ShowFields(int row) = 0;
  virtual void ClearFields() = 0;
  // Fields only a new entry may set (besides the name): enabled or not.
  virtual void SetNewEntryFieldsEnabled(bool) {}
  // Writes the fields into the row (-1: a new entry); the row, or -1 with the refusal.
  virtual int SaveFields(int row, NameCheck& check) = 0;
  // The sibling code asked before a delete (0: none).
  virtual int DeleteQueryCode() const { return 0; }
  // After a successful commit: caches, defaults and the update hint.
  virtual void AfterCommit() = 0;
  // Apply without a change: nothing (types, statuses) or a reload (categories).
  virtual void ApplyUnchanged() {}
  virtual void ApplyOwnReadOnly() {}

  void LoadList();
  void FillRows(int select);
  void OnFieldChanged();
  int SelectedIndex() const { return selected_ - 1; }
  // The row the list shows selected (-1 for none).
  int SelectedRow() const;
  bool Filling() const { return filling_; }

  OptionContext context_;
  QLineEdit* name_ = nullptr;
  QLineEdit* description_ = nullptr;

 protected:
  void OnRowSelected(int row);
  // The defaults of new requirements from the caches just reloaded.
  void ApplyRequirementDefaults();

 private:
  void OnNew();
  void OnSave();
  void OnDelete();
  void OnMove(int delta);
  bool CheckUnsaved();
  void SetMoveButtons(int row);

  int tab_;
  const char* logName_;
  QString nameLabel_;
  int selected_ = 0;  // row + 1; 0 while a new entry is entered
  bool filling_ = false;
  QTreeWidget* list_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
};

}  // namespace dorvane
