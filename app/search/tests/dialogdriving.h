// Driving the search dialogs in tests: children by control number, clicks, typing into a
// combo box as a user does, and a list row that holds whatever objects a test gives it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "search/listfilterconditions.h"
#include "search/searchrecord.h"
#include "ui/report/reportrecord.h"
#include "ui/report/reportrecorditems.h"

namespace dorvane::testing {

template <class T>
T* Child(QWidget& dialog, const char* name) {
  T* child = dialog.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

inline void Click(QWidget& dialog, const char* name) { Child<QAbstractButton>(dialog, name)->click(); }

inline void Type(QWidget& dialog, const char* box, const QString& text) {
  QLineEdit* edit = Child<QComboBox>(dialog, box)->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Check box, then its text.
inline void Set(QWidget& dialog, const char* check, const char* box, const QString& text) {
  Click(dialog, check);
  Type(dialog, box, text);
}

// A list row: a text cell and a check-box cell (item 1), and the objects it holds.
struct TestRow : valdo::ui::ReportRecord, CSearchRecord {
  explicit TestRow(bool checked = false) {
    add<valdo::ui::ReportRecordItemText>(QString("text"));
    add<valdo::ui::ReportRecordItemCheck>()->setChecked(checked);
  }
  FilterRowObjects o;
  valdo::com::ComPtr<tessaly::_Requirement> GetRequirement() const override { return o.requirement; }
  valdo::com::ComPtr<tessaly::_MemberItem> GetMemberItem() const override { return o.member; }
  valdo::com::ComPtr<tessaly::_CommentItem> GetCommentItem() const override { return o.comment; }
  valdo::com::ComPtr<tessaly::_FileItem> GetFileItem() const override { return o.file; }
  valdo::com::ComPtr<tessaly::_Reference> GetReference() const override { return o.reference; }
  valdo::com::ComPtr<tessaly::_Item> GetItem() const override { return o.item; }
  valdo::com::ComPtr<tessaly::_TestItem> GetTestItem() const override { return o.testItem; }
  valdo::com::ComPtr<tessaly::_RequirementLog> GetRequirementLog() const override { return o.log; }
};

}  // namespace dorvane::testing
