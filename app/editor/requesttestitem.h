// CRequestTestitem: the "Test Items" page: the tests of the requirement. The list ("1002")
// shows Test, Category, Type and Status; the entry holds the test's name ("1068", required),
// Category ("1035": Unit ... Scenario, stored as its number), Type ("1198", the project's test
// types), Status ("1067"), "Last Run:" ("1055") with its date ("1084", only while checked),
// Run By ("1355") and Checked By ("1032", the main window's member names), and four texts
// under the tabs ("1000") Description, Input, Acceptance Criteria and Results, one box
// ("1160") showing the text of the selected tab.
//
// Tests are written at once through the library's test objects (a second test of the same
// name is refused with string 720). A stored value that is not among a box's choices stays
// shown and is written back unchanged. Members changed in the member tree (update kind 10)
// fill Run By and Checked By again, dropping the entry's choices. GUI thread only.
#pragma once

#include <array>

#include "editor/listentrypage.h"

class QCheckBox;
class QDateTimeEdit;
class QTabBar;

namespace tessaly {
struct _TestItemList;
}

namespace dorvane {

class CDorvaneColorComboBox;
class CXEdit;
class CXEditBox;

class CRequestTestitem : public CListEntryPage {
  Q_OBJECT

 public:
  CRequestTestitem(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestTestitem() override;

  int GetImageIndex() const override { return 9; }

  void OnButtonUpdate() override;
  void OnButtonDelete() override;
  void OnReloadLookups() override;

  CXEdit* NameEdit() const { return name_; }
  CDorvaneColorComboBox* CategoryBox() const { return category_; }
  CDorvaneColorComboBox* TypeBox() const { return type_; }
  CDorvaneColorComboBox* StatusBox() const { return status_; }
  QCheckBox* LastRun() const { return lastRun_; }
  QDateTimeEdit* LastRunDate() const { return date_; }
  CDorvaneColorComboBox* RunByBox() const { return runBy_; }
  CDorvaneColorComboBox* CheckedByBox() const { return checkedBy_; }
  QTabBar* TextTabs() const { return tabs_; }
  CXEditBox* TextBox() const { return box_; }

 protected:
  bool ReadItems(tessaly::_Requirement* requirement, Items& items) override;
  void AfterLoad() override;
  QStringList RowTexts(valdo::com::IDispatch& item) override;
  std::string SortKey(valdo::com::IDispatch& item, int column) override;
  void LoadEntry(valdo::com::IDispatch& item) override;
  void ResetEntry() override;

 private:
  void FillLookups();
  void OnEntryChanged();
  void OnTabChanged(int index);
  void OnCheckLastRun();

  CXEdit* name_ = nullptr;
  CDorvaneColorComboBox* category_ = nullptr;
  CDorvaneColorComboBox* type_ = nullptr;
  CDorvaneColorComboBox* status_ = nullptr;
  QCheckBox* lastRun_ = nullptr;
  QDateTimeEdit* date_ = nullptr;
  CDorvaneColorComboBox* runBy_ = nullptr;
  CDorvaneColorComboBox* checkedBy_ = nullptr;
  QTabBar* tabs_ = nullptr;
  CXEditBox* box_ = nullptr;
  // Description, input, acceptance criteria, results: the texts of the entry, by tab.
  std::array<QString, 4> texts_;
  int shownTab_ = 0;
  valdo::com::ComPtr<tessaly::_TestItemList> tests_;
};

}  // namespace dorvane
