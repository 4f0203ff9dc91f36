// The package property dialogs: "Package Properties" for a package or a new one below a
// parent, and "Root Package Properties" with the purpose and scope texts. Opening takes the
// package's exclusive lock (unless read-only); closing gives it back. OK ends the dialog only
// after a successful save (SavePackage).
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "trees/packageproperty.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QPushButton;

namespace dorvane {

class CXEdit;
class CXEditBox;
class CXMultiLineEdit;
class CMainFrame;

class CPackagePropertyDialog : public QDialog, public CPackageProperty {
  Q_OBJECT
 public:
  CPackagePropertyDialog(CMainFrame& frame, QWidget* parent = nullptr);
  ~CPackagePropertyDialog() override;

  // IDOK after a successful save, else IDCANCEL.
  int DoModal();
  // What DoModal runs before showing; tests call it to look at a dialog without running it.
  void InitData();
  // The OK button's checks and the save; true when saved (the dialog then accepts).
  bool OnOK();
  bool IsReadOnly() const { return readOnly_; }
  bool HasLock() const { return lockTaken_; }

  // The widgets, for tests.
  CXEdit* NameEdit() const { return name_; }
  CXEdit* IdEdit() const { return id_; }
  CXEdit* CounterEdit() const { return counter_; }
  QCheckBox* CounterCheck() const { return counterCheck_; }
  QComboBox* ListCombo() const { return list_; }
  QComboBox* CategoryCombo() const { return category_; }
  CXMultiLineEdit* SummaryEdit() const { return summary_; }
  QPushButton* OkButton() const { return ok_; }

  // The questions of the save; the program's windows by default.
  PackageSaveSteps steps;

 protected:
  CPackagePropertyDialog(CMainFrame& frame, bool root, QWidget* parent);
  virtual PackageForm Form() const;
  virtual void FillRootTexts() {}
  virtual void SetReadOnly();
  void Changed();
  void done(int result) override;

  CMainFrame& frame_;
  bool root_ = false;
  bool readOnly_ = false;
  bool lockTaken_ = false;
  QFormLayout* form_ = nullptr;
  CXEdit* name_ = nullptr;
  CXEdit* id_ = nullptr;
  QCheckBox* counterCheck_ = nullptr;
  CXEdit* counter_ = nullptr;
  QComboBox* list_ = nullptr;
  QComboBox* category_ = nullptr;
  CXMultiLineEdit* summary_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class CPackageRootDialog : public CPackagePropertyDialog {
  Q_OBJECT
 public:
  explicit CPackageRootDialog(CMainFrame& frame, QWidget* parent = nullptr);
  CXMultiLineEdit* PurposeEdit() const { return purpose_; }
  CXMultiLineEdit* ScopeEdit() const { return scope_; }

 protected:
  PackageForm Form() const override;
  void FillRootTexts() override;
  void SetReadOnly() override;

 private:
  CXMultiLineEdit* purpose_ = nullptr;
  CXMultiLineEdit* scope_ = nullptr;
};

}  // namespace dorvane
