// The Members page in a real editor over a project file: required fields, assignments stored
// at once (read back with the sqlite3 shell), the 566 refusal, numbers as the digits give them,
// a member no longer listed, deletion, a missing list, a requirement not yet stored, the
// question on a row change, the shared sort and the load option.
#include <QDateTimeEdit>
#include <QLineEdit>

#include "controls/dorvanecolorcombobox.h"
#include "controls/dorvanecombobox.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "editor/requestman.h"
#include "listpagefixture.h"
#include "shell/dorvanehint.h"

namespace dorvane::testing {
namespace {

// Drives the Members page through its buttons by id: 1065 starts a new entry, 1082 adds or
// updates, and 1083 deletes. Most tests then compare three things: the rows in t_objectresource
// read with Sql, the message boxes and log collected by the base fixture, and the state of the
// page's entry. A change to names_ or to the session has to be made before OpenMembers if the page
// is to open with it.
class MembersTest : public ListPageTest {
 protected:
  // The second argument picks the editor, so a test can hold two Members pages on the same
  // requirement at once, as the sort test does.
  CRequestMan& OpenMembers(size_t requirement = 0, size_t editor = 0) {
    return Open<CRequestMan>(Requirement(requirement), editor);
  }
  // Typed into a new entry and added.
  void Assign(CRequestMan& page, const QString& member, const QString& role, const QString& allocated = "8") {
    // A successful add leaves the new row selected, so a second Assign must first go back to add
    // mode or its click on 1082 would update the row just written.
    if (!page.Entry().IsAddMode()) Click(page, "1065");
    page.MemberBox()->SelectOrSetText(member);
    page.RoleBox()->setEditText(role);
    page.Allocated()->SetText(allocated);
    Click(page, "1082");
  }
  // Ordering by ResourceID makes the result independent of how the page's list is sorted. An empty
  // table gives an empty string.
  std::string Assignments() { return Sql("select Resource, Role, Time, ExpectedHours from t_objectresource order by ResourceID"); }
};

// Only one message comes per click. The role starts filled in, so the first click fails on the
// member alone, and the second has a member but an emptied role.
TEST_F(MembersTest, AMissingMemberOrRoleIsRefusedAndNothingWritten) {
  names_.clear();
  // The login user would otherwise be preselected as the member and the first click would succeed.
  h_.session.m_strLoginUserName.clear();
  CRequestMan& page = OpenMembers();
  EXPECT_TRUE(page.MemberBox()->GetText().isEmpty()) << "no login user to preselect";
  Click(page, "1082");
  page.MemberBox()->SelectOrSetText("erik");
  page.RoleBox()->setEditText("");
  Click(page, "1082");
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Please enter assigned member.", "Please enter role."}));
  EXPECT_EQ(Assignments(), "");
}

TEST_F(MembersTest, AnAddIsStoredAtOnceSelectedAndAnnounced) {
  CRequestMan& page = OpenMembers();
  EXPECT_EQ(page.MemberBox()->currentText(), "dana") << "the login user is preselected";
  EXPECT_EQ(page.RoleBox()->currentText(), "Assigned member");
  page.Expected()->SetText("30");
  page.Description()->SetText("first round");
  Click(page, "1082");
  // Allocated was never filled in and is stored as 0.0, while the typed 30 lands in ExpectedHours.
  EXPECT_EQ(Assignments(), "dana|Assigned member|0.0|30");
  EXPECT_EQ(Sql("select Notes from t_objectresource"), "first round");
  ASSERT_EQ(page.List()->topLevelItemCount(), 1);
  EXPECT_EQ(page.List()->topLevelItem(0)->text(0), "dana");
  EXPECT_TRUE(page.List()->topLevelItem(0)->isSelected());
  // SelectedRow counts from 1 while the list widget counts from 0, so item 0 is row 1. The value 0
  // means add mode.
  EXPECT_EQ(page.Entry().SelectedRow(), 1);
  EXPECT_EQ(Button(page, "1082")->text(), "&Update");
  // An ASSERT rather than an EXPECT, because the next lines index into hints_.
  ASSERT_EQ(hints_.size(), 1u);
  EXPECT_EQ(hints_[0].first, hint::kRefreshElement);
  EXPECT_NE(hints_[0].second, 0);
  EXPECT_TRUE(boxes_.Texts().empty());
}

// Conversion stops at the first character that is not a digit: "12ab" becomes 12 and "75%" becomes
// 75. The two fields left alone are stored as 0.
TEST_F(MembersTest, NumbersAreStoredAsTheirLeadingDigits) {
  CRequestMan& page = OpenMembers();
  // What a paste past the field's filter could leave.
  page.Complete()->SetText("75%");
  Assign(page, "erik", "Tester", "12ab");
  EXPECT_EQ(Sql("select Time, PercentComplete, ExpectedHours, ActualHours from t_objectresource"), "12.0|75|0|0");
}

// The empty click matters because it turns the selected row back into a new entry with the same
// fields. Clicking 1082 then inserts erik and Tester a second time instead of updating the first
// row.
TEST_F(MembersTest, TheSameMemberAndRoleTwiceIsRefusedWith566AfterAnEmptyClick) {
  CRequestMan& page = OpenMembers();
  Assign(page, "erik", "Tester");
  ClickEmptySpace(page);
  EXPECT_EQ(Button(page, "1082")->text(), "&Add") << "an empty click goes to add mode";
  EXPECT_EQ(page.MemberBox()->currentText(), "erik") << "and keeps the fields";
  Click(page, "1082");
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"The same combination of member and role cannot be created."});
  EXPECT_TRUE(log_.Has("CRequestMan::OnButtonUpdate Update() ERROR [MSG:566]"));
  EXPECT_EQ(page.List()->topLevelItemCount(), 1);
  EXPECT_EQ(page.Entry().SelectedRow(), 0) << "the mode stays";
  // Changing the role alone is enough for the add to go through, so it is the pair that must be
  // unique, not the member.
  page.RoleBox()->setEditText("Reviewer");
  Click(page, "1082");
  EXPECT_EQ(Sql("select count(*) from t_objectresource where Resource = 'erik'"), "2");
}

// Guards against losing a stored name: an update that only took names from the choices would have
// nothing to write for olga.
TEST_F(MembersTest, AMemberNoLongerListedIsShownAsFreeTextAndKeptByAnUpdate) {
  CRequestMan& first = OpenMembers();
  Assign(first, "olga", "Designer");
  // The page is opened anew so that it starts with the shorter name list. The reference first must
  // not be used after this line.
  editors_.clear();
  names_ = {"dana", "erik"};
  CRequestMan& page = OpenMembers();
  SelectRow(page, 0);
  // Index -1 together with a free text means that no choice matches the stored name, yet the box
  // still holds it for the next update.
  EXPECT_EQ(page.MemberBox()->currentIndex(), -1);
  EXPECT_EQ(page.MemberBox()->FreeText(), "olga");
  page.Allocated()->SetText("16");
  Click(page, "1082");
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_EQ(Assignments(), "olga|Designer|16.0|0");
}

TEST_F(MembersTest, DeleteRemovesAtOnceWithoutAQuestionAndKeepsTheFields) {
  CRequestMan& page = OpenMembers();
  Assign(page, "erik", "Tester");
  Assign(page, "erik", "Reviewer");
  // Drops the hints of the two adds, so that the single hint counted below is the one from the
  // delete.
  hints_.clear();
  SelectRow(page, 0);
  Click(page, "1083");
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_EQ(Sql("select Role from t_objectresource"), "Reviewer");
  EXPECT_EQ(Column(page, 1), QStringList{"Reviewer"});
  EXPECT_EQ(page.RoleBox()->currentText(), "Tester") << "the fields keep the deleted values";
  // After the delete the entry is back in add mode, so the values still in the fields could be
  // added again as a new row, and there is nothing to delete.
  EXPECT_EQ(Button(page, "1082")->text(), "&Add");
  EXPECT_FALSE(Button(page, "1083")->isEnabled());
  ASSERT_EQ(hints_.size(), 1u);
  EXPECT_EQ(hints_[0].first, hint::kElementDeleted);
}

TEST_F(MembersTest, WithoutAnAssignmentListThePageIsDisabledAndLogsIt) {
  // The table has to go before the page opens, since the page asks for the assignment list while
  // it loads.
  Sql("drop table t_objectresource");
  CRequestMan& page = OpenMembers();
  EXPECT_TRUE(log_.Has("CRequestMan::InitDataAtSelect ERROR GetMemberItemList function return NULL"));
  for (QWidget* w : std::initializer_list<QWidget*>{page.MemberBox(), page.RoleBox(), page.Allocated(), page.Expected(),
                                                    page.Expended(), page.Complete(), page.StartDate(),
                                                    page.EndDate(), Button(page, "1065"), page.List()})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // The description is checked for being read-only instead of disabled, unlike the other controls.
  EXPECT_TRUE(page.Description()->Edit()->isReadOnly());
}

TEST_F(MembersTest, ARequirementNotYetStoredWritesNothing) {
  // The id 0 stands for a requirement without a stored row, so an assignment has nothing to belong
  // to. The add is dropped without a list row, a table row or a hint.
  CRequestMan& page = Open<CRequestMan>(0);
  EXPECT_EQ(page.List()->topLevelItemCount(), 0);
  Assign(page, "erik", "Tester");
  EXPECT_EQ(page.List()->topLevelItemCount(), 0);
  EXPECT_EQ(Sql("select count(*) from t_objectresource"), "0");
  EXPECT_TRUE(hints_.empty());
}

// Each round types into one field on row 1, tries to leave and is answered No, then tries again
// and is answered Yes. The Yes loads row 2 afresh, so the next round can go back to the first row
// without a question.
TEST_F(MembersTest, TypingInAnyNumberFieldAsksBeforeAnotherRowIsShown) {
  CRequestMan& page = OpenMembers();
  Assign(page, "erik", "Tester", "1");
  Assign(page, "erik", "Reviewer", "2");
  const struct {
    const char* name;
    CXEdit* edit;
  } fields[] = {{"Expected", page.Expected()}, {"Expended", page.Expended()}, {"Allocated", page.Allocated()}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    SelectRow(page, 0);
    // The previous round ended by setting a Yes, and this round needs its first question answered
    // No.
    boxes_.Clear();
    QTest::keyClicks(f.edit, "5");
    SelectRow(page, 1);
    EXPECT_EQ(Answered668(), 1);
    EXPECT_EQ(page.Entry().SelectedRow(), 1) << "No keeps the row the fields describe";
    // Only the last character is compared, because the field may already hold digits loaded from
    // the row.
    EXPECT_EQ(f.edit->GetText().right(1), "5") << "and the typing";
    // The click had moved the list selection to the second item, so the page has to put it back to
    // match the entry.
    EXPECT_TRUE(page.List()->topLevelItem(0)->isSelected());
    boxes_.Answer("All unsaved", valdo::win::IDYES);
    SelectRow(page, 1);
    EXPECT_EQ(page.Entry().SelectedRow(), 2);
    EXPECT_EQ(page.RoleBox()->currentText(), "Reviewer");
  }
}

TEST_F(MembersTest, RoleSortsAscendingThenDescendingAndTheNextPageContinues) {
  CRequestMan& page = OpenMembers();
  for (const char* role : {"b-role", "a-role", "c-role"}) Assign(page, "erik", role);
  // Rows are still in the order they were added, so index 2 is c-role. It stays last after the
  // ascending sort and comes first after the descending one.
  SelectRow(page, 2);
  page.OnListColumnClick(1);
  EXPECT_EQ(Column(page, 1), (QStringList{"a-role", "b-role", "c-role"}));
  page.OnListColumnClick(1);
  EXPECT_EQ(Column(page, 1), (QStringList{"c-role", "b-role", "a-role"}));
  EXPECT_EQ(page.Entry().SelectedRow(), 1) << "the entry follows its row";
  EXPECT_TRUE(page.List()->topLevelItem(0)->isSelected());
  page.Allocated()->SetText("40");
  Click(page, "1082");
  // Guards against an entry that remembers only a row number: after two sorts that number points
  // at a different assignment than the one loaded.
  EXPECT_EQ(Sql("select Time from t_objectresource where Role = 'c-role'"), "40.0")
      << "an update after a sort writes the row that was loaded";

  CRequestMan& other = OpenMembers(0, 1);
  // This is the first click on this page but the third on the column overall, after ascending and
  // descending, so it sorts ascending again.
  other.OnListColumnClick(1);
  EXPECT_EQ(Column(other, 1), (QStringList{"a-role", "b-role", "c-role"})) << "the direction is shared";
}

// An absent option behaves like TRUE. Only the false row empties the typed 50, and it has to ask
// before doing so.
TEST_F(MembersTest, AFalseLoadOptionClearsTheFieldsWhenTheTabIsShownAgain) {
  const struct {
    const char* option;  // nullptr: absent
    bool kept;
  } rows[] = {{nullptr, true}, {"TRUE", true}, {"false", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.option ? r.option : "absent");
    if (r.option) h_.session.OptionMap["NotDeleteTextAtChange"] = r.option;
    else h_.session.OptionMap.erase("NotDeleteTextAtChange");
    CRequestMan& page = OpenMembers();
    page.Complete()->SetText("50");
    boxes_.Clear();
    // The Yes lets the clearing go ahead. In the two rows that keep the text it is never used.
    boxes_.Answer("All unsaved", valdo::win::IDYES);
    Reload(page);
    EXPECT_EQ(page.Complete()->GetText().isEmpty(), !r.kept);
    EXPECT_EQ(Answered668(), r.kept ? 0 : 1) << "clearing typed fields asks first";
  }
}

TEST_F(MembersTest, ChangedMembersFillTheChoicesAgainAndReadTheList) {
  CRequestMan& page = OpenMembers();
  Assign(page, "erik", "Tester");
  // Removed behind the page's back, so an empty list afterwards proves that the hint made the page
  // read the assignments again.
  Sql("delete from t_objectresource");
  names_ = {"dana", "piet"};
  CDorvaneHint hint;
  page.OnUpdateSheet(hint::kMembersChanged, &hint);
  EXPECT_EQ(ComboItemTexts(*page.MemberBox()), (QStringList{"dana", "piet"}));
  // The box held erik, who is no longer among the names, so it falls back to the login user.
  EXPECT_EQ(page.MemberBox()->currentText(), "dana");
  EXPECT_EQ(page.List()->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace dorvane::testing
