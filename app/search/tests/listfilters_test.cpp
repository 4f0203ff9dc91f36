// The six list filters offscreen over rows of a real project's objects: each filter's fields
// and departures, entered through its controls, matched through MatchRecord.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <deque>
#include <functional>

#include "dialogdriving.h"
#include "modal.h"
#include "search/listfilterdialog.h"
#include "search/searchrecord.h"
#include "search/userdatetime.h"
#include "searchproject.h"
#include "shell/profile.h"
#include "tessaly/manager.h"
#include "ui/report/reportrecord.h"

using namespace dorvane;

namespace {

using dorvane::testing::Click;
using dorvane::testing::Set;
using dorvane::testing::Child;
using Row = dorvane::testing::TestRow;

// Enters conditions into the six list filter dialogs and checks which rows each one keeps. A test
// builds rows from a project's objects with AddRow, in a fixed order, and passes a table of cases
// to RunCases. Each case gets a new dialog, its steps run inside the modal loop, Run ends it, and
// MatchRecord is asked about each row. The answers form a string of digits in row order, so a
// change in the order of the AddRow calls changes the expected strings.
struct FilterCase {
  const char* name;
  std::function<void(CSearchListFilterDialog&)> steps;  // inside the dialog, before Run
  const char* expected;                                 // "1" per matching row
};

// Holds the rows and the shared case runner; the project, the session and the requirements come
// from the base fixture.
class ListFilters : public dorvane::testing::SearchProject {
 protected:
  // Runs each case on a new dialog of the kind and compares the rows it keeps.
  template <class Dialog>
  void RunCases(const std::vector<FilterCase>& cases) {
    for (const FilterCase& c : cases) {
      // A new dialog per case keeps conditions apart, but typed values go to the profile and can
      // prefill later dialogs. Cases that need an empty text therefore stand before those that
      // type into the same box.
      Dialog dialog(session_);
      // A failure here leaves RunCases only; the calling test goes on with its remaining checks.
      ASSERT_EQ(dorvane::testing::RunModal(dialog,
                                           [&] {
                                             c.steps(dialog);
                                             // Run is enabled only with a condition on, so the
                                             // steps of each case must tick at least one.
                                             Click(dialog, "1");
                                           }),
                valdo::win::IDOK)
          << c.name;
      std::string kept;
      // These filters are asked without a check column, as their conditions here concern the row's
      // objects alone.
      for (Row& r : rows_) kept += dialog.MatchRecord(&r, nullptr) ? '1' : '0';
      EXPECT_EQ(kept, c.expected) << c.name;
      EXPECT_FALSE(dialog.IsNewTab());
      EXPECT_FALSE(dialog.IsAddCheck());
    }
  }
  // A negative number gives a row without a requirement. The caller puts the filter's own object
  // into the returned row.
  Row& AddRow(int requirement) {
    rows_.emplace_back();
    if (requirement >= 0) rows_.back().o.requirement = Requirement(requirement);
    return rows_.back();
  }
  // A deque leaves references from AddRow valid while more rows are appended at the end; a vector
  // could move its elements.
  std::deque<Row> rows_;
};

// Builds each filter through its base class, so the rules on buttons and base answers are tested
// as shared behaviour.
TEST_F(ListFilters, ExcludeAloneKeepsRunDisabledInEveryFilter) {
  Open();
  // Factories rather than finished dialogs, so each is built, checked and destroyed in turn.
  const std::function<std::unique_ptr<CSearchListFilterDialog>()> makers[] = {
      [&] { return std::make_unique<CSearchAssignedMemberDialog>(session_); },
      [&] { return std::make_unique<CSearchCommentDialog>(session_); },
      [&] { return std::make_unique<CSearchFileDialog>(session_); },
      [&] { return std::make_unique<CSearchItemDialog>(session_); },
      [&] { return std::make_unique<CSearchTestItemDialog>(session_); },
      [&] { return std::make_unique<CSearchUpdatelogDialog>(session_); },
  };
  for (auto& make : makers) {
    auto dialog = make();
    dialog->OnInitDialog();
    const std::string at = dialog->windowTitle().toStdString();
    EXPECT_FALSE(Child<QPushButton>(*dialog, "1")->isEnabled()) << at;
    Click(*dialog, "1258");
    EXPECT_FALSE(Child<QPushButton>(*dialog, "1")->isEnabled()) << at << ": Exclude alone";
    EXPECT_FALSE(Child<QPushButton>(*dialog, "1306")->isEnabled()) << at;
    EXPECT_FALSE(Child<QComboBox>(*dialog, "1062")->isEnabled()) << at;
    Click(*dialog, "1059");
    EXPECT_TRUE(Child<QPushButton>(*dialog, "1")->isEnabled()) << at;
    EXPECT_TRUE(Child<QComboBox>(*dialog, "1062")->isEnabled()) << at;
    EXPECT_FALSE(Child<QPushButton>(*dialog, "1306")->isEnabled()) << at << ": never a new tab";
    // The base answers of a filter: no presets, no requirement matches, no condition text.
    EXPECT_FALSE(dialog->SetCondition(177, "x")) << at;
    // The ID condition is on by now, yet a filter answers through MatchRecord with a whole row and
    // not through a bare requirement.
    EXPECT_FALSE(dialog->MatchRequirement(Requirement(0))) << at;
    EXPECT_TRUE(dialog->HasCondition()) << at;
    EXPECT_EQ(dialog->BuildConditionText(), "") << at;
    dialog->reject();
  }
}

// Rows are alice as Reviewer, bob with no role, alice as Author, and a requirement with no
// assignment.
TEST_F(ListFilters, AssignedMembers) {
  Open();
  auto members = Requirement(0)->GetMemberItemList();
  ASSERT_TRUE(members);
  const struct {
    int requirement;
    const char* name;
    const char* role;
  } made[] = {{0, "alice", "Reviewer"}, {1, "bob", ""}, {2, "alice", "Author"}};
  for (auto& m : made) {
    auto list = Requirement(m.requirement)->GetMemberItemList();
    auto item = list->AddNew(m.name);
    ASSERT_TRUE(item) << list->GetLastError();
    item->put_Role(m.role);
    AddRow(m.requirement).o.member = item;
  }
  AddRow(3);  // a row without an assignment
  // An empty role matches bob alone: the last row has no assignment, which is not the same as an
  // empty role. Requirement indexes start at 0, so REQ00002 is row 1. Exclude turns the answer
  // round for all rows, and the one without an assignment is then kept.
  RunCases<CSearchAssignedMemberDialog>({
      {"role_empty_only_empty_roles", [](auto& d) { Click(d, "1330"); }, "0100"},
      {"member", [](auto& d) { Set(d, "1331", "1337", "alice"); }, "1010"},
      {"member_or_requirement_id",
       [](auto& d) {
         Set(d, "1331", "1337", "alice");
         Click(d, "1211");
         Set(d, "1059", "1062", "REQ00002");
       },
       "1110"},
      {"role_and_summary", [](auto& d) {
         Set(d, "1330", "1335", "Re");
         Set(d, "1155", "1014", "Requirement 1");
       },
       "1000"},
      {"exclude_member_keeps_the_rest",
       [](auto& d) {
         Set(d, "1331", "1337", "alice");
         Click(d, "1258");
       },
       "0101"},
  });
  // Each filter has its own profile section, and the fields within it have separate histories,
  // latest value first.
  EXPECT_EQ(GetProfileString("SearchAssignedMember", "Member0", ""), "alice");
  EXPECT_EQ(GetProfileString("SearchAssignedMember", "Id0", ""), "REQ00002");
}

// Three comments with flags 1, 0 and 2 on one requirement, then a row with no comment on another.
TEST_F(ListFilters, Comments) {
  Open();
  const struct {
    const char* user;
    const char* detail;
    int flag;
  } made[] = {{"alice", "looks fine", 1}, {"bob", "needs work", 0}, {"carol", "fine", 2}};
  for (auto& m : made) {
    auto item = Requirement(0)->GetCommentItemList()->AddNew();
    ASSERT_TRUE(item);
    item->put_User(m.user);
    item->put_Detail(m.detail);
    item->put_StatusFlag(m.flag);
    AddRow(0).o.comment = item;
  }
  // Saving the comment gives it the update date that the date checks below start from.
  ASSERT_TRUE(rows_[0].o.comment->Update());
  AddRow(1);
  // Flag 2 counts as neither public nor not public, so carol's row fails both cases. In the "or"
  // case bob's comment gives row 1 and the summary "Requirement 2" gives row 3, which has no
  // comment.
  RunCases<CSearchCommentDialog>({
      {"public_starts_at_true", [](auto& d) { Click(d, "1333"); }, "1000"},
      {"public_false_is_flag_zero_only",
       [](auto& d) {
         Click(d, "1333");
         Child<QComboBox>(d, "1338")->setCurrentIndex(1);
       },
       "0100"},
      {"comment_text", [](auto& d) { Set(d, "1161", "1004", "fine"); }, "1010"},
      {"member_or_summary",
       [](auto& d) {
         Set(d, "1331", "1337", "bob");
         Click(d, "1211");
         Set(d, "1155", "1014", "Requirement 2");
       },
       "0101"},
  });

  // "Date": the picker gives the day, the value keeps its time of day.
  const double updated = rows_[0].o.comment->get_UpdatedDate();
  ASSERT_NE(updated, 0.0);
  const QDateTime at = search::OleToDateTime(updated);
  // Tests "after" one second to each side: for an update at 10:00:00, a picker at 09:59:59 matches
  // and one at 10:00:01 does not.
  for (int offset : {-1, 1}) {
    CSearchCommentDialog dialog(session_);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "1107")->isEnabled());
    dorvane::testing::RunModal(dialog, [&] {
      EXPECT_TRUE(Child<QRadioButton>(dialog, "1107")->isChecked()) << "before by default";
      // Switches the date condition on; the next click changes its direction from the default
      // "before" to "after".
      Click(dialog, "1332");
      Click(dialog, "1110");
      Child<QDateTimeEdit>(dialog, "1084")->setDateTime(at.addSecs(offset));
      Click(dialog, "1");
    });
    EXPECT_EQ(dialog.MatchRecord(&rows_[0], nullptr), offset < 0) << offset;
    // The value and its direction are shown again at the next opening.
    dialog.OnInitDialog();
    // Equality to the second shows that the time of day is kept, not just the day.
    EXPECT_EQ(Child<QDateTimeEdit>(dialog, "1084")->dateTime(), at.addSecs(offset));
    EXPECT_TRUE(Child<QRadioButton>(dialog, "1110")->isChecked());
    dialog.reject();
  }
}

// Two files on requirement 1 and a row with no file on requirement 2.
TEST_F(ListFilters, Files) {
  Open();
  const struct {
    const char* name;
    const char* id;
    const char* path;
    const char* note;
  } made[] = {{"table.docx", "F1", "/docs/table.docx", "draft"}, {"plan.txt", "F2", "/plans/plan.txt", ""}};
  for (auto& m : made) {
    auto item = Requirement(1)->GetFileItemList()->AddNew();
    ASSERT_TRUE(item);
    item->put_Name(m.name);
    item->put_FileID(m.id);
    item->put_Address(m.path);
    item->put_Note(m.note);
    AddRow(1).o.file = item;
  }
  AddRow(2);
  // An empty comment matches plan.txt, whose note is empty, but not the row without a file. The
  // summary condition needs only the requirement, so it keeps all three rows.
  RunCases<CSearchFileDialog>({
      {"name", [](auto& d) { Set(d, "1177", "1068", "docx"); }, "100"},
      {"path_and_id", [](auto& d) {
         Set(d, "1328", "1008", "/plans");
         Set(d, "1327", "1326", "F2");
       },
       "010"},
      {"empty_comment_only_empty", [](auto& d) { Click(d, "1161"); }, "010"},
      {"requirement_summary_without_a_file", [](auto& d) { Set(d, "1155", "1014", "Requirement"); }, "111"},
  });
}

// A row here can carry a reference, the relation, and the model item it leads to. The second row
// has a reference only, so the two kinds of condition can be told apart.
TEST_F(ListFilters, UmlItems) {
  Open();
  auto model = data_.m_pManager->GetItemList(-1)->GetAt(0).As<tessaly::_Item>();
  ASSERT_TRUE(model);
  // The name is read from the project, and the check that it is not empty keeps the item name case
  // from passing on an empty text.
  const std::string name = model->get_Name();
  ASSERT_FALSE(name.empty());
  auto ref0 = Requirement(0)->GetReferenceList()->AddNew();
  auto ref1 = Requirement(1)->GetReferenceList()->AddNew();
  ASSERT_TRUE(ref0 && ref1);
  ref0->put_Comment("implements login");
  ref0->put_Stereotype("trace");
  ref1->put_Stereotype("realize");
  Row& first = AddRow(0);
  first.o.reference = ref0;
  first.o.item = model;
  AddRow(1).o.reference = ref1;  // no item
  // "rea" is found in "realize" but not in "trace". In the last case the item condition fails for
  // both rows, and under "or" the missing item must not stop the ID from matching row 1.
  RunCases<CSearchItemDialog>({
      {"relation_comment", [](auto& d) { Set(d, "1161", "1004", "login"); }, "10"},
      {"relation_stereotype", [](auto& d) { Set(d, "1162", "1005", "rea"); }, "01"},
      {"item_name", [&](auto& d) { Set(d, "1177", "1068", QString::fromStdString(name)); }, "10"},
      {"item_conditions_fail_without_an_item", [](auto& d) { Click(d, "1159"); }, "00"},
      {"or_with_a_missing_item",
       [](auto& d) {
         Set(d, "1163", "1006", "x");
         Click(d, "1211");
         Set(d, "1059", "1062", "REQ00002");
       },
       "01"},
  });
}

// Run dates are placed around today: today at midnight, yesterday at 23:00 and tomorrow at
// 00:00:01. The fourth row has no test item.
TEST_F(ListFilters, TestItems) {
  Open();
  // Read once, so the three run dates are counted from the same day.
  const QDate today = QDate::currentDate();
  const struct {
    int testClass;
    const char* name;
    const char* results;
    QDateTime run;
  } made[] = {{0, "boot", "", QDateTime(today, QTime(0, 0, 0))},
              {3, "load", "passed", QDateTime(today.addDays(-1), QTime(23, 0, 0))},
              {5, "walk", "failed", QDateTime(today.addDays(1), QTime(0, 0, 1))}};
  for (auto& m : made) {
    auto item = Requirement(2)->GetTestItemList()->AddNew();
    ASSERT_TRUE(item);
    item->put_Class(m.testClass);
    item->put_Name(m.name);
    item->put_TestResults(m.results);
    item->put_DateRun(search::DateTimeToOle(m.run));
    AddRow(2).o.testItem = item;
  }
  AddRow(3);
  // Unlike an empty role, an empty category accepts each row that has a test item, whatever its
  // class. Text goes by the class name: "Sys" finds class 3, while "scen" finds none because case
  // counts. At the opening values, today's midnight falls under "before" and not under "after".
  RunCases<CSearchTestItemDialog>({
      {"empty_category_every_test_item", [](auto& d) { Click(d, "1357"); }, "1110"},
      {"category_by_class_name", [](auto& d) { Set(d, "1357", "1359", "Sys"); }, "0100"},
      {"category_case_counts", [](auto& d) { Set(d, "1357", "1359", "scen"); }, "0000"},
      {"before_at_its_opening_value", [](auto& d) { Click(d, "1103"); }, "1100"},
      {"after_at_its_opening_value", [](auto& d) { Click(d, "1105"); }, "0010"},
      {"results", [](auto& d) { Set(d, "1345", "1036", "pass"); }, "0100"},
  });
  EXPECT_EQ(GetProfileString("SearchTestItem", "Results0", ""), "pass");
  // "scen" is stored although it matched no row; it was typed after "Sys" and so stands first.
  EXPECT_EQ(GetProfileString("SearchTestItem", "Category0", ""), "scen");
}

// Each row holds the last log entry of one requirement, filtered by the changed attribute and the
// date of the change.
TEST_F(ListFilters, UpdateLogEntries) {
  // Three entries: a status change, a user-defined attribute's change, and one of an
  // attribute the project does not define.
  Sql("update t_objectconstraint set Notes = '60001##1##2##' where Object_ID = " + ObjectId(1));
  // Both log texts are rewritten before Open, so the project's objects read the new notes. The
  // number at the front names the changed attribute; 60050 stays undefined because only 60001 is
  // defined below.
  Sql("update t_objectconstraint set Notes = '60050##a##b##' where Object_ID = " + ObjectId(2));
  Open();
  DefineUserAttributes({{60001, "Cost"}});
  const QDate today = QDate::currentDate();
  // The first two times lie two seconds apart, on either side of today's midnight, to pin down the
  // opening value of the date fields.
  const QDateTime modified[] = {QDateTime(today, QTime(0, 0, 1)), QDateTime(today.addDays(-1), QTime(23, 59, 59)),
                                QDateTime(today.addDays(2), QTime(8, 0, 0))};
  for (int i = 0; i < 3; ++i) {
    auto logs = Requirement(i)->GetRequirementLogList();
    ASSERT_TRUE(logs && logs->Count() > 0) << i;
    auto log = logs->GetAt(logs->Count() - 1);
    ASSERT_TRUE(log);
    // The date is set on the same object that the row receives, so the filter sees it without a
    // reload.
    log->put_ModifiedDate(search::DateTimeToOle(modified[i]));
    AddRow(i).o.log = log;
  }
  ASSERT_GT(rows_[0].o.log->GetDifferenceCount(), 0);
  // An empty attribute matches nothing here, unlike an empty category. A defined attribute is
  // found by its name, an undefined one by its number. With the time set to 00:00:01, row 0 has
  // exactly that time and drops out, so "after" is strict.
  RunCases<CSearchUpdatelogDialog>({
      {"empty_attribute_matches_nothing", [](auto& d) { Click(d, "1416"); }, "000"},
      {"attribute_caption_part", [](auto& d) { Set(d, "1416", "1418", "Stat"); }, "100"},
      {"attribute_case_counts", [](auto& d) { Set(d, "1416", "1418", "status"); }, "000"},
      {"user_attribute_by_name", [](auto& d) { Set(d, "1416", "1418", "Cost"); }, "010"},
      {"undefined_user_attribute_by_number", [](auto& d) { Set(d, "1416", "1418", "60050"); }, "001"},
      {"after_at_its_opening_value_is_midnight_today", [](auto& d) { Click(d, "1105"); }, "101"},
      {"before_at_its_opening_value", [](auto& d) { Click(d, "1103"); }, "010"},
      {"after_a_chosen_time",
       [&](auto& d) {
         Click(d, "1105");
         Child<QTimeEdit>(d, "1415")->setTime(QTime(0, 0, 1));
       },
       "001"},
  });

  // A new dialog shows the opening date and time untouched by the cases above.
  CSearchUpdatelogDialog dialog(session_);
  dorvane::testing::RunModal(dialog, [&] {
    EXPECT_EQ(Child<QTimeEdit>(dialog, "1415")->time(), QTime(0, 0, 0));
    EXPECT_EQ(Child<QDateEdit>(dialog, "1110")->date(), QDate::currentDate());
    // Switches on the conditions, "or" and Exclude together, to show that none of them enables
    // 1417 or 1259.
    for (const char* check : {"1059", "1155", "1413", "1416", "1105", "1103", "1211", "1258"}) Click(dialog, check);
    EXPECT_FALSE(Child<QCheckBox>(dialog, "1417")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(dialog, "1259")->isEnabled());
    dialog.reject();
  });
}

}  // namespace
