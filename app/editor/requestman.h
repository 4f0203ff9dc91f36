// CRequestMan: the "Members" page: who works on the requirement, in which role, from when to
// when and for how many hours. The list ("1002") shows the requirement's assignments (member,
// role); the entry holds Member ("1010", the main window's member names, a stored name no
// longer among them shown as free text), Role ("1023", the project's roles and "Assigned
// member", any text accepted), Start and End ("1106", "1109"), Complete% ("1013"), Expected
// ("1003"), Allocated ("1007"), Expended ("1022") and the description ("1264").
//
// Assignments are written at once through the library's assignment objects (a second one of
// the same member and role is refused with string 566). A change counts as unsaved only once
// a member is chosen. When the library gives no assignment list the page logs it and stays
// disabled. Members changed in the member tree (update kind 10) fill the choices again and
// read the list anew. GUI thread only.
#pragma once

#include "editor/listentrypage.h"

class QDateTimeEdit;

namespace tessaly {
struct _MemberItemList;
}

namespace dorvane {

class CDorvaneColorComboBox;
class CDorvaneComboBox;
class CXEdit;
class CXEditBox;

class CRequestMan : public CListEntryPage {
  Q_OBJECT

 public:
  CRequestMan(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestMan() override;

  int GetImageIndex() const override { return 2; }

  void OnButtonUpdate() override;
  void OnButtonDelete() override;
  // The member names and roles again, then the list read anew.
  void OnReloadLookups() override;

  CDorvaneColorComboBox* MemberBox() const { return member_; }
  CDorvaneComboBox* RoleBox() const { return role_; }
  CXEdit* Allocated() const { return allocated_; }
  CXEdit* Expected() const { return expected_; }
  CXEdit* Expended() const { return expended_; }
  CXEdit* Complete() const { return complete_; }
  QDateTimeEdit* StartDate() const { return start_; }
  QDateTimeEdit* EndDate() const { return end_; }
  CXEditBox* Description() const { return box_; }

 protected:
  bool ReadItems(tessaly::_Requirement* requirement, Items& items) override;
  QStringList RowTexts(valdo::com::IDispatch& item) override;
  std::string SortKey(valdo::com::IDispatch& item, int column) override;
  void LoadEntry(valdo::com::IDispatch& item) override;
  void ResetEntry() override;

 private:
  void FillLookups();
  void SelectLoginUser();
  void OnEntryChanged();

  CDorvaneColorComboBox* member_ = nullptr;
  CDorvaneComboBox* role_ = nullptr;
  QDateTimeEdit* start_ = nullptr;
  QDateTimeEdit* end_ = nullptr;
  CXEdit* complete_ = nullptr;
  CXEdit* expected_ = nullptr;
  CXEdit* allocated_ = nullptr;
  CXEdit* expended_ = nullptr;
  CXEditBox* box_ = nullptr;
  valdo::com::ComPtr<tessaly::_MemberItemList> members_;
};

}  // namespace dorvane
