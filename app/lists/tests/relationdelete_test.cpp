// The relation-deletion dialog over the fixture project: the direct case of a relationship
// row, the dialog case of a requirement row, the confirmation both ways, and the connectors
// left in the project file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "listfixture.h"
#include "lists/relationdeletedialog.h"
#include "modeltool/storage/database.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
namespace storage = valdo::modeltool::storage;

// Checks CRelationDeleteDialog both with a target requirement, where DeleteRelation works without
// showing the dialog, and without one, where the user picks from a list. Options and message box
// answers are put in place before DeleteRelation runs, and the recorded box texts, the result and
// the two IDs are compared afterwards. Whether relations are really gone is judged by counting
// connectors in the project file, not by what the dialog reports.
class RelationDelete : public testing::ListFixture {
 protected:
  // Connectors stored between the two, in either direction.
  int Connectors(const std::string& a, const std::string& b) {
    // A connection of its own reads the file itself, so it still works after a test has closed the
    // project.
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    // Each name is tried at either end, so the argument order does not matter. Names must match
    // exactly, and connectors of every type count.
    auto st = db.prepare(
        "select count(*) from t_connector c join t_object s on s.Object_ID = c.Start_Object_ID join t_object e on "
        "e.Object_ID = c.End_Object_ID where (s.Name = ?1 and e.Name = ?2) or (s.Name = ?2 and e.Name = ?1)");
    st.bind(1, a).bind(2, b);
    // A count query yields a row even when nothing matches, so -1 means the query failed and
    // cannot pass for "no connectors".
    return st.step() ? st.int32(0) : -1;
  }
  std::string Entry(const std::string& name) { return CRelationDeleteDialog::EntryText(*Requirement(name)); }
  // Runs steps once the dialog is shown; closes it after a time limit so a failed step cannot hang.
  int RunDialog(CRelationDeleteDialog& dialog, std::function<void()> steps) {
    // The zero timer fires only once an event loop runs, so it must be queued before
    // DeleteRelation, which blocks while the dialog is open.
    QTimer::singleShot(0, &dialog, std::move(steps));
    // With the dialog as context, the timer dies with it and the captured reference is never used
    // afterwards.
    QTimer::singleShot(15000, &dialog, [&dialog] { dialog.reject(); });
    return dialog.DeleteRelation();
  }
  // The lookup goes by object name and gives null when there is no such child; the callers use the
  // result unchecked.
  QComboBox* Choice(QDialog& d) { return d.findChild<QComboBox*>("1150"); }
  QPushButton* Ok(QDialog& d) { return d.findChild<QPushButton*>("IDOK"); }
};

TEST_F(RelationDelete, TheDirectCaseAsksOnlyWithConfirmDelete) {
  const std::string question = "Are you sure you want to delete the relationship from \"" + Entry("Traced") +
                               "\" to \"" + Entry("Back") + "\"?";
  // "TRUE" shows that the option is read in any letter case. The answer of the first row is never
  // queued, since no question is expected there.
  struct Case {
    const char* confirm;
    int answer;
    int result;
    bool asked;
  } cases[] = {{"false", win::IDOK, 1, false}, {"TRUE", win::IDNO, 0, true}, {"true", win::IDYES, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.confirm) + (c.answer == win::IDYES ? " yes" : " no"));
    // The first case removes both connectors, so without a fresh project the second would find 0
    // instead of 2. Options and answers are set after SetUp for the same reason.
    TearDown();
    SetUp();
    session_.OptionMap["ConfirmDelete"] = c.confirm;
    boxes_.Clear();
    if (c.asked) boxes_.Answer("Are you sure", c.answer);
    CRelationDeleteDialog dialog(session_, Requirement("Traced"), Requirement("Back"));
    EXPECT_EQ(dialog.DeleteRelation(), c.result);
    EXPECT_EQ(boxes_.Texts(), c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
    // Both directions of the cycle go together.
    EXPECT_EQ(Connectors("Traced", "Back"), c.result ? 0 : 2);
    // The IDs are filled in only by a successful delete; after No they stay 0.
    EXPECT_EQ(dialog.GetSourceID(), c.result ? Handle("Traced") : 0);
    EXPECT_EQ(dialog.GetTargetID(), c.result ? Handle("Back") : 0);
    EXPECT_FALSE(dialog.isVisible());
  }
}

TEST_F(RelationDelete, AFailedDirectDeleteSaysSoAndRecordsNothing) {
  session_.OptionMap["ConfirmDelete"] = "false";
  // A requirement and itself: the data layer refuses.
  CRelationDeleteDialog dialog(session_, Requirement("Plain"), Requirement("Plain"));
  // The result is 0 just as after No; only the message tells a failure from a refusal by the user.
  EXPECT_EQ(dialog.DeleteRelation(), 0);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Failed to remove"});
  EXPECT_EQ(dialog.GetSourceID(), 0);
}

TEST_F(RelationDelete, TheDialogOffersEqualEntriesAndKeepsItsChoiceAfterNo) {
  session_.OptionMap["ConfirmDelete"] = "true";
  CRelationDeleteDialog dialog(session_, Requirement("Back"), nullptr);
  std::vector<QString> offered;
  bool okAfterNo = false;
  QString choiceAfterNo;
  // The answers are used up in order: No for the first click on OK, Yes for the second.
  boxes_.Answer("Are you sure", win::IDNO);
  boxes_.Answer("Are you sure", win::IDYES);
  // click() returns after the handler and its question are done, so the state after No can be read
  // on the next line.
  int result = RunDialog(dialog, [&] {
    EXPECT_EQ(dialog.findChild<QLabel*>("1148")->text().toStdString(), "From " + Entry("Back") + ":");
    for (int i = 0; i < Choice(dialog)->count(); ++i) offered.push_back(Choice(dialog)->itemText(i));
    EXPECT_TRUE(Ok(dialog)->isEnabled());
    Ok(dialog)->click();  // No: stays open
    okAfterNo = dialog.isVisible();
    choiceAfterNo = Choice(dialog)->currentText();
    EXPECT_EQ(Connectors("Traced", "Back"), 2);
    Ok(dialog)->click();  // Yes
  });
  // R6 -> R7 and R7 -> R6: the same text twice, in list order, for the one requirement.
  const QString traced = QString::fromStdString(Entry("Traced"));
  EXPECT_EQ(offered, (std::vector<QString>{traced, traced}));
  EXPECT_TRUE(okAfterNo);
  EXPECT_EQ(choiceAfterNo, traced);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(boxes_.Texts().size(), 2u);
  // One of the two equal entries was chosen, yet both directions are gone.
  EXPECT_EQ(Connectors("Traced", "Back"), 0);
  EXPECT_EQ(dialog.GetSourceID(), Handle("Back"));
  EXPECT_EQ(dialog.GetTargetID(), Handle("Traced"));
}

TEST_F(RelationDelete, CancelAndAnUnrelatedRequirementDeleteNothing) {
  {
    CRelationDeleteDialog dialog(session_, Requirement("Done"), nullptr);
    // Both start as true, so the test also fails if the steps never ran.
    bool listEnabled = true, okEnabled = true;
    int result = RunDialog(dialog, [&] {
      listEnabled = Choice(dialog)->isEnabled();
      okEnabled = Ok(dialog)->isEnabled();
      dialog.reject();
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(okEnabled);
  }
  {
    CRelationDeleteDialog dialog(session_, Requirement("Traced"), nullptr);
    int result = RunDialog(dialog, [&] { dialog.findChild<QPushButton*>("IDCANCEL")->click(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialog.GetSourceID(), 0);
    EXPECT_EQ(Connectors("Traced", "Back"), 2);
  }
}

TEST_F(RelationDelete, ChangeRequirementsPointingToItAreNotOffered) {
  // A change requirement relating itself to Done: Done's incoming list holds only a change.
  storage::Database db(path_, storage::Database::OpenMode::Existing);
  // The IDs come from a cross join of the names, so each pattern must match one object for a
  // single connector to be added.
  db.prepare("insert into t_connector(Direction, Connector_Type, SourceAccess, DestAccess, Start_Object_ID, "
             "End_Object_ID, CreatedDate, tl_guid) select 'Source -> Destination', 'Dependency', 'Public', 'Public', "
             "c.Object_ID, d.Object_ID, '2024-01-01 00:00:00', '{cd}' from t_object c, t_object d where c.Name like "
             "'%Change' and d.Name like '%Done'")
      .run();
  auto incoming = Requirement("Done")->GetRelatedRequirements(1 | 4);
  ASSERT_TRUE(incoming);
  // Without this check an empty list below could simply mean that the insert had no effect.
  ASSERT_EQ(incoming->Count(), 1) << "the fixture relation did not take";
  CRelationDeleteDialog dialog(session_, Requirement("Done"), nullptr);
  int count = -1;
  bool okEnabled = true;
  RunDialog(dialog, [&] {
    count = Choice(dialog)->count();
    okEnabled = Ok(dialog)->isEnabled();
    dialog.reject();
  });
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(okEnabled);
}

TEST_F(RelationDelete, WithoutRelatedListsOkLogsAndCancels) {
  // The requirement is fetched while the project is open, as the lookup by name needs it.
  auto back = Requirement("Back");
  const std::string entry = Entry("Back");
  data_->CloseProject();  // the requirement outlives its project: its lists cannot be read
  testing::DebugLines lines;
  CRelationDeleteDialog dialog(session_, back, nullptr);
  bool okEnabled = false;
  int result = RunDialog(dialog, [&] {
    // Unread lists leave OK enabled, unlike lists that were read and hold nothing, where it is
    // disabled.
    okEnabled = Ok(dialog)->isEnabled();
    Ok(dialog)->click();
  });
  EXPECT_EQ(boxes_.Texts(),
            std::vector<std::string>{"This requirement may be deleted. Please reload current project to show correctly."});
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(lines.Containing("CRelationDeleteDialog::OnOK Warning").size(), 1u);
  EXPECT_EQ(dialog.GetSourceID(), 0);
  EXPECT_EQ(Connectors("Traced", "Back"), 2);
}

}  // namespace
}  // namespace dorvane
