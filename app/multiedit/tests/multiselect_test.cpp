// The attributes dialog over several requirements of a fixture project on the real module,
// offscreen: common values, changed-only writes, the lock and status rules, the number check,
// Cancel, a refused save, and the lock paths with a second repository object on the same file
// (another user), without and with user security.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogfixture.h"
#include "modal.h"
#include "modeltool/element.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "multiedit/multieditrules.h"
#include "multiedit/requirementattributes.h"
#include "platform/com/factory.h"
#include "platform/com/variant.h"
#include "resources/stringtable.h"
#include "ui/optiontree/checkitem.h"
#include "ui/optiontree/choiceitem.h"
#include "ui/optiontree/dateitem.h"
#include "ui/optiontree/optiontree.h"

namespace dorvane {
namespace {

namespace tool = valdo::modeltool;
using testing::RunModal;
using valdo::ui::CheckItem;
using valdo::ui::ChoiceItem;
using valdo::ui::DateItem;
using valdo::ui::OptionTree;
using valdo::ui::OptionTreeItem;

// Drives the dialog through its option tree by attribute ID, as a user would, and then checks the
// outcome in two places: the database column with Column and the requirement object with Stored.
// Tests open the project first, then build a dialog, lock its requirements and run it.
class MultiSelect : public testing::DialogProject {
 protected:
  // The program's own open, so that the column set exists; "Done" finishes, "Approved" approves.
  void OpenProject(const std::string& text = {}) {
    Sql("delete from t_statustypes; insert into t_statustypes(Status, Description) values "
        "('Proposed', ''), ('Approved', ''), ('Done', '')");
    data_.LoadAppSettings();
    ASSERT_TRUE(data_.Open(text.empty() ? path_ : text, false)) << data_.GetLastError();
    open_ = true;
    for (auto [key, value] : {std::pair{"ApproveStatus", "Approved"}, {"FinishStatus", "Done"}}) {
      ASSERT_TRUE(data_.m_pManager->SetOption(key, value));
      session_.OptionMap[key] = value;
    }
    // Keeps host_.rows in the order of fixture_.requirementIds, so that one row number names the
    // same requirement as a handle and as a database row.
    for (int64_t id : fixture_.requirementIds)
      host_.rows.push_back(data_.m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(id)));
  }
  // Building the dialog takes no locks. The caller must still call LockRequirements, which may
  // also shorten the selection.
  std::unique_ptr<CRequirementAttributes> Dialog(std::vector<int> rows = {0, 1}) {
    auto dialog = std::make_unique<CRequirementAttributes>(data_, session_, host_);
    std::vector<int32_t> handles;
    for (int row : rows) handles.push_back(host_.rows.at(row));
    dialog->SetElementIDs(handles);
    return dialog;
  }
  // The dialog over the first two rows, locked, a new version typed and OK clicked.
  void ChangeVersion(const QString& version) {
    auto dialog = Dialog();
    ASSERT_TRUE(dialog->LockRequirements(true));
    RunModal(*dialog, [&] {
      Type(*dialog, 217, version);
      Click(*dialog, "1");
    });
  }
  OptionTree* Tree(QWidget& dialog) { return dialog.findChild<OptionTree*>("98"); }
  // The cast gives null both for a missing item and for an item of another type. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  template <class T = OptionTreeItem>
  T* Item(QWidget& dialog, uint32_t id) {
    auto* item = dynamic_cast<T*>(Tree(dialog)->FindItemByData(id));
    EXPECT_NE(item, nullptr) << id;
    return item;
  }
  // What a user does: types into an edit, picks an entry, sets a box, chooses a date.
  void Type(QWidget& dialog, uint32_t id, const QString& text) {
    ASSERT_TRUE(Tree(dialog)->OpenEditor(Item(dialog, id)));
    QTest::keyClicks(Tree(dialog)->Editor(), text);
    Tree(dialog)->EndEdit();
  }
  void Choose(QWidget& dialog, uint32_t id, const QString& entry) {
    ASSERT_TRUE(Tree(dialog)->OpenEditor(Item(dialog, id)));
    auto* combo = qobject_cast<QComboBox*>(Tree(dialog)->Editor());
    ASSERT_NE(combo, nullptr);
    // An unknown entry must stop here: setCurrentIndex(-1) would quietly clear the selection and
    // the test would go on with an empty choice.
    ASSERT_GE(combo->findText(entry), 0) << entry.toStdString();
    combo->setCurrentIndex(combo->findText(entry));
    Tree(dialog)->EndEdit();
  }
  void Check(QWidget& dialog, uint32_t id, Qt::CheckState state) {
    ASSERT_TRUE(Tree(dialog)->OpenEditor(Item(dialog, id)));
    auto* box = qobject_cast<QCheckBox*>(Tree(dialog)->Editor());
    ASSERT_NE(box, nullptr);
    // Sets the wanted state directly. A click would move to the next state instead, which for a
    // box with three states depends on where it starts.
    box->setCheckState(state);
    Tree(dialog)->EndEdit();
  }
  // Buttons are found by their number as object name, "1" for OK and "2" for Cancel. A disabled
  // button ignores the click, as it would for a user.
  void Click(QWidget& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  // Reads the table itself and not the requirement object, so a value that was put but not saved
  // does not show here.
  std::string Column(const char* column, int row) {
    return SqlText(std::string("select ") + column + " from t_object where Object_ID = " +
                   std::to_string(fixture_.requirementIds.at(row)));
  }
  // What the repository holds now, read by a fresh look of the shared object.
  std::string Stored(int row, int32_t attribute) {
    auto r = Requirement(row);
    EXPECT_TRUE(r->Refresh());
    return r->GetAttributeString(attribute);
  }
  // Prepares stored values before a dialog is built: the change is made on the object and then
  // written, so that both agree.
  void Save(int row, const std::function<void(tessaly::_Requirement&)>& change) {
    auto r = Requirement(row);
    change(*r);
    ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  }
  // Keeps the order and any repeats of the refresh hints, so comparing the whole vector also
  // proves that no requirement was announced twice.
  std::vector<int32_t> Announced() const {
    std::vector<int32_t> handles;
    for (auto [kind, handle] : host_.updates)
      if (kind == hint::kRefreshElement) handles.push_back(handle);
    return handles;
  }
  // The search is pinned to position 0, so this asks whether Style begins with the text. It is
  // true for a lock held just while a dialog is open as well as for a requirement locked for good;
  // tests that tell the two apart look again after the dialog has closed.
  bool Locked(int row) { return Column("Style", row).rfind("Locked=true;", 0) == 0; }
  // The other user: a second repository object on the same file.
  valdo::com::ComPtr<tool::IRepository> OtherUser(const std::string& text) {
    // A separate repository object acts as a separate user. The text may be the bare path or the
    // path with user and password appended.
    auto other = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    EXPECT_TRUE(other->OpenFile(text)) << other->GetLastError();
    return other;
  }
};

// Rows 0 and 1 differ in priority, High against Low, so that item starts empty; both are Proposed,
// so the status item shows the common value. Just the version is typed, and both priorities must
// survive the save.
TEST_F(MultiSelect, DifferentPrioritiesShowNoValueAndOnlyTheChangedItemIsWritten) {
  OpenProject();
  Save(0, [](auto& r) { r.put_Priority("High"); });
  Save(1, [](auto& r) { r.put_Priority("Low"); });
  auto dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  EXPECT_EQ(RunModal(*dialog,
                     [&] {
                       auto* priority = Item<ChoiceItem>(*dialog, 179);
                       EXPECT_EQ(priority->ValueText(), "");
                       EXPECT_EQ(priority->EntryText(0), "") << "the empty entry stays without a common value";
                       EXPECT_EQ(Item(*dialog, 180)->ValueText(), "Proposed") << "both are proposed";
                       EXPECT_EQ(Item<ChoiceItem>(*dialog, 180)->EntryText(0), "Proposed") << "empty entry removed";
                       EXPECT_EQ(Tree(*dialog)->FindItemByData(177), nullptr) << "no ID item";
                       EXPECT_EQ(dialog->findChild<QLabel*>("1393")->text(), "2 requirements selected");
                       Type(*dialog, 217, "2.5");
                       EXPECT_TRUE(Item(*dialog, 217)->Background().isValid()) << "marked as changed";
                       EXPECT_FALSE(Item(*dialog, 179)->Background().isValid());
                       // Asks the dialog what it would write before OK is clicked: one entry,
                       // although the priority item is empty and differs from both stored values.
                       AttributeTexts changed;
                       EXPECT_TRUE(dialog->CollectChangedItems(&changed));
                       EXPECT_EQ(changed, (AttributeTexts{{217, "2.5"}}));
                       Click(*dialog, "1");
                     }),
            valdo::win::IDOK);
  EXPECT_EQ(Column("Version", 0), "2.5");
  EXPECT_EQ(Column("Version", 1), "2.5");
  EXPECT_EQ(Column("Version", 2), Column("Version", 3)) << "an unselected one keeps its version";
  // Needed beside the check above: if 2.5 had been written to all rows, rows 2 and 3 would still
  // equal each other.
  EXPECT_NE(Column("Version", 2), "2.5");
  EXPECT_EQ(Stored(0, 179), "High");
  EXPECT_EQ(Stored(1, 179), "Low");
  EXPECT_EQ(Announced(), (std::vector<int32_t>{host_.rows[0], host_.rows[1]}));
  EXPECT_TRUE(Boxes().empty());
  dialog.reset();
  EXPECT_FALSE(Locked(0)) << "the exclusive locks are given back";
  EXPECT_FALSE(Locked(1));
}

// Covers two meanings of locked. The first part shows that ticking the box outlives the hold of
// the dialog; the second calls PutChangedValues directly, whose result tells whether the new
// values ask for the lock.
TEST_F(MultiSelect, TickingLockLocksEveryOneAndClearingItUnlocksNone) {
  OpenProject();
  auto dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  EXPECT_TRUE(Locked(0)) << "held while the dialog is open";
  RunModal(*dialog, [&] {
    auto* lock = Item<CheckItem>(*dialog, 220);
    EXPECT_FALSE(lock->IsTriState()) << "a common value";
    EXPECT_EQ(lock->ValueText(), "false");
    Check(*dialog, 220, Qt::Checked);
    Click(*dialog, "1");
  });
  // The dialog's own hold is gone from here on, so a lock still found comes from the saved
  // attribute 220.
  dialog.reset();
  EXPECT_TRUE(Locked(0)) << "locked, not only held";
  EXPECT_TRUE(Locked(1));
  EXPECT_EQ(Stored(0, 220), "true");

  // A cleared box asks for nothing: the requirement object stays locked.
  auto r = Requirement(2);
  // Set on the object without saving, which is enough to see whether the cleared box takes it
  // away.
  r->put_IsLocked(true);
  EXPECT_FALSE(PutChangedValues(*r, {{220, "False"}}, "Done"));
  EXPECT_TRUE(r->get_IsLocked());
  EXPECT_TRUE(PutChangedValues(*r, {{180, "Done"}}, "Done")) << "the finish status asks for the lock";
}

// The lock attribute 220 is not touched here. The lock must come from choosing "Done", which
// OpenProject set as the FinishStatus option.
TEST_F(MultiSelect, TheFinishStatusLocksAndTheApproveStatusIsNotOffered) {
  OpenProject();
  auto dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  RunModal(*dialog, [&] {
    auto* status = Item<ChoiceItem>(*dialog, 180);
    std::vector<QString> entries;
    for (int i = 0; i < status->EntryCount(); ++i) entries.push_back(status->EntryText(i));
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Approved"), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Done"), 1);
    Choose(*dialog, 180, "Done");
    Click(*dialog, "1");
  });
  dialog.reset();
  for (int row : {0, 1}) {
    EXPECT_EQ(Column("Status", row), "Done");
    EXPECT_TRUE(Locked(row)) << row;
  }
  // Row 2 was not selected and shows that the lock did not spread.
  EXPECT_FALSE(Locked(2));
}

// The due date is shown by two items: the box under 184 tells whether there is a date, and the
// item under kDateItemData holds it. Unticking the box disables the date item and clears the date
// on save.
TEST_F(MultiSelect, ClearingDateDueClearsEveryDueDateAndTickingSetsOne) {
  OpenProject();
  // Dates are put as OLE dates, which are plain doubles.
  const double due = valdo::com::OleDateFromParts(2026, 5, 20);
  Save(0, [&](auto& r) { r.put_TimeLimit(due); });
  Save(1, [&](auto& r) { r.put_TimeLimit(due); });
  auto dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  RunModal(*dialog, [&] {
    auto* box = Item<CheckItem>(*dialog, 184);
    auto* date = Item<DateItem>(*dialog, multiedit::kDateItemData);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(date->Date(), QDate(2026, 5, 20));
    EXPECT_TRUE(date->IsEnabled());
    Check(*dialog, 184, Qt::Unchecked);
    EXPECT_FALSE(date->IsEnabled());
    Click(*dialog, "1");
  });
  dialog.reset();
  // A cleared due date reads back as the text of string 176 and not as an empty string.
  EXPECT_EQ(Stored(0, 184), ResourceString(176));
  EXPECT_EQ(Stored(1, 184), ResourceString(176));

  // Different dates: nothing in common; a ticked box with a chosen date gives it to both.
  Save(1, [&](auto& r) { r.put_TimeLimit(due); });
  // Row 0 still has no date from the first round while row 1 has 20 May 2026 again. They have
  // nothing in common, so the box opens partially checked.
  dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  RunModal(*dialog, [&] {
    auto* box = Item<CheckItem>(*dialog, 184);
    EXPECT_TRUE(box->IsTriState());
    EXPECT_EQ(box->CheckState(), Qt::PartiallyChecked);
    // The box is ticked before the date is chosen, since the date item is enabled or disabled by
    // it.
    Check(*dialog, 184, Qt::Checked);
    ASSERT_TRUE(Tree(*dialog)->OpenEditor(Item(*dialog, multiedit::kDateItemData)));
    qobject_cast<QDateEdit*>(Tree(*dialog)->Editor())->setDate(QDate(2027, 1, 2));
    Tree(*dialog)->EndEdit();
    Click(*dialog, "1");
  });
  EXPECT_EQ(Stored(0, 184), "2027/01/02");
  EXPECT_EQ(Stored(1, 184), "2027/01/02");
}

// A valid version and a wrong number are entered together. The refusal must hold back both, so
// version 7.1 must not reach the table either.
TEST_F(MultiSelect, ANumberWithALeadingZeroIsRefusedAndNothingIsWritten) {
  OpenProject();
  const std::string version = Column("Version", 0);
  auto dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  // This answer is for the question that Cancel asks at the end, because changes are pending; the
  // message about the number comes first and is a different text.
  boxes_.Answer(ResourceString(323), valdo::win::IDYES);
  EXPECT_EQ(RunModal(*dialog,
                     [&] {
                       Type(*dialog, 217, "7.1");
                       Type(*dialog, 181, "012");
                       Click(*dialog, "1");
                       EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
                       EXPECT_EQ(Boxes(), std::vector<std::string>{"Effort convert to number is failed."});
                       Click(*dialog, "2");
                     }),
            valdo::win::IDCANCEL);
  EXPECT_EQ(Column("Version", 0), version);
  EXPECT_EQ(Column("Version", 1), version);
  EXPECT_TRUE(Announced().empty());
  EXPECT_EQ(Boxes().back(), ResourceString(323));
}

// The first dialog is cancelled untouched and must close without a question. In the second a box
// is ticked, so each click on Cancel asks once.
TEST_F(MultiSelect, CancelAsksOnlyAfterAChangeAndNoKeepsTheDialogOpen) {
  OpenProject();
  auto dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  EXPECT_EQ(RunModal(*dialog, [&] { Click(*dialog, "2"); }), valdo::win::IDCANCEL);
  EXPECT_TRUE(Boxes().empty());

  dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  // The answers are used in this order: No to the first question keeps the dialog open, Yes to the
  // second closes it.
  boxes_.Answer(ResourceString(323), valdo::win::IDNO);
  boxes_.Answer(ResourceString(323), valdo::win::IDYES);
  EXPECT_EQ(RunModal(*dialog,
                     [&] {
                       Check(*dialog, 365, Qt::Checked);
                       Click(*dialog, "2");
                       EXPECT_TRUE(dialog->isVisible());
                       Click(*dialog, "2");
                     }),
            valdo::win::IDCANCEL);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{ResourceString(323), ResourceString(323)}));
  // An attribute that was not ticked is stored as an empty text, not as "False".
  EXPECT_EQ(Stored(0, 365), "") << "not ticked";
}

// Both saves fail, yet one message is expected for the two of them, and both requirements are
// announced so that lists show the stored values again.
TEST_F(MultiSelect, ARefusedSaveIsReadAgainAnnouncedAndReported) {
  OpenProject();
  const std::string version = Requirement(0)->get_Version();
  // Changes the package behind the open project, so the dialog opens and locks as usual and the
  // refusal comes at the save.
  Sql("update t_package set IsControlled = 1, VCStatus = 0 where Package_ID = " +
      std::to_string(fixture_.packageIds[0]));
  ChangeVersion("9.9");
  // Exactly one box, although two requirements could not be saved.
  EXPECT_EQ(Boxes(), std::vector<std::string>{ResourceString(630)});
  // The lists save this very object in place: it must hold what is stored, not the refused value.
  EXPECT_EQ(Requirement(0)->get_Version(), version);
  EXPECT_EQ(Requirement(1)->get_Version(), version);
  EXPECT_EQ(Column("Version", 0), version);
  EXPECT_EQ(Announced(), (std::vector<int32_t>{host_.rows[0], host_.rows[1]}));
}

// The other user holds row 1 throughout. No gives back what was taken, Yes goes on with rows 0 and
// 2, and a selection with nothing left to lock is refused without a question.
TEST_F(MultiSelect, WithoutSecurityARequirementHeldByAnotherUserLeavesTheRestOnlyWhenAsked) {
  auto other = OtherUser(path_);
  // Locked before the project is opened, through the other repository object, so this lock does
  // not belong to the tested user.
  other->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[1]))->put_Locked(true);
  OpenProject();

  boxes_.Answer(ResourceString(626), valdo::win::IDNO);
  // Rows 0 and 2 can be locked and row 1 cannot, which leads to the question 626. The answer No
  // must then release 0 and 2.
  auto refused = Dialog({0, 1, 2});
  EXPECT_FALSE(refused->LockRequirements(true));
  EXPECT_FALSE(Locked(0)) << "given back after No";
  EXPECT_FALSE(Locked(2));
  refused.reset();
  EXPECT_TRUE(Locked(1)) << "the other user's lock stays";

  boxes_.Answer(ResourceString(626), valdo::win::IDYES);
  auto partly = Dialog({0, 1, 2});
  ASSERT_TRUE(partly->LockRequirements(true));
  // The dialog's own selection has shrunk from three to two, so the label, the save and the
  // release all leave row 1 out.
  EXPECT_EQ(partly->ElementIDs(), (std::vector<int32_t>{host_.rows[0], host_.rows[2]}));
  EXPECT_TRUE(Locked(0));
  RunModal(*partly, [&] {
    EXPECT_EQ(partly->findChild<QLabel*>("1393")->text(), "2 requirements selected");
    Type(*partly, 217, "4.0");
    Click(*partly, "1");
  });
  EXPECT_EQ(Column("Version", 0), "4.0");
  EXPECT_NE(Column("Version", 1), "4.0");
  EXPECT_EQ(Column("Version", 2), "4.0");
  EXPECT_FALSE(Locked(0)) << "released at close";
  EXPECT_TRUE(Locked(1));

  // Now rows 1 and 2 are both held by the other user, so the next selection has no requirement
  // left and ends with message 691.
  other->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[2]))->put_Locked(true);
  // Drops the boxes of the earlier steps, because the check below compares the whole list.
  boxes_.Clear();
  auto none = Dialog({1, 2});
  EXPECT_FALSE(none->LockRequirements(true));
  EXPECT_EQ(Boxes(), std::vector<std::string>{ResourceString(691)});
  other->Exit();
}

// Turns on user security for two users with the same permissions. Locks are then kept per user as
// rows of t_seclocks, and the tests open the project with a user and password.
class SecureMultiSelect : public MultiSelect {
 protected:
  void SetUp() override {
    MultiSelect::SetUp();
    auto admin = OtherUser(path_);
    auto security = admin->get_Security();
    aliceId_ = security->AddUser("alice", "Alice", "Archer", "a-pass");
    security->AddUser("bob", "Bob", "Baker", "b-pass");
    for (const char* user : {"alice", "bob"})
      for (int permission : {2, 3, 7}) security->GrantUserPermission(user, permission);
    // Switched on last, after the users and their permissions exist. The repository objects opened
    // later then have to log in.
    security->put_Enabled(true);
    admin->Exit();
  }
  // Counts one row for each locked requirement, so a batch over two requirements gives "2".
  std::string AliceLocks() { return SqlText("select count(*) from t_seclocks where UserID = '" + aliceId_ + "'"); }
  std::string aliceId_;
};

// Unlike the exclusive locks, a batch is all or nothing: one requirement held by Bob refuses both,
// and the user is not asked whether to go on with the rest.
TEST_F(SecureMultiSelect, OneBatchForAllRefusedWhenAnotherUserHoldsOneAndReleasedAtClose) {
  auto bob = OtherUser(path_ + ";User=bob;Password=b-pass");
  ASSERT_TRUE(bob->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[1]))->ApplyUserLock());
  OpenProject(path_ + ";User=alice;Password=a-pass");
  ASSERT_TRUE(data_.GetEnableUserSecurity());

  auto refused = Dialog();
  EXPECT_FALSE(refused->LockRequirements(true));
  EXPECT_EQ(Boxes(), std::vector<std::string>{ResourceString(625)});
  EXPECT_EQ(refused->LockKey(), "");
  // The free requirement must not stay locked either; a refused batch leaves no rows behind.
  EXPECT_EQ(AliceLocks(), "0");
  refused.reset();

  // Once Bob lets go, the same selection is accepted, which shows that his lock was the cause of
  // the refusal.
  ASSERT_TRUE(bob->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[1]))->ReleaseUserLock());
  boxes_.Clear();
  auto dialog = Dialog();
  ASSERT_TRUE(dialog->LockRequirements(true));
  EXPECT_NE(dialog->LockKey(), "");
  EXPECT_EQ(AliceLocks(), "2") << "one batch holds both";
  RunModal(*dialog, [&] {
    // Counted again inside the open dialog: the locks must last until the save, not just until
    // LockRequirements returns.
    EXPECT_EQ(AliceLocks(), "2");
    Type(*dialog, 217, "5.0");
    Click(*dialog, "1");
  });
  // The text after the check is evaluated when the check fails, and then there is a first box, so
  // front() is not called on an empty list.
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(Column("Version", 0), "5.0");
  EXPECT_EQ(Column("Version", 1), "5.0");
  EXPECT_EQ(AliceLocks(), "0") << "the batch is given back when the dialog closes";
  bob->Exit();
}

// Row 0 is locked and row 1 is not. Both can be taken into the batch, but row 0 refuses the new
// value; it must fall back to its stored state while row 1 is still saved.
TEST_F(SecureMultiSelect, ALockedRequirementThatRefusesAValueIsReportedReadAgainAndNotSaved) {
  // Written before the project opens, so the requirement is already locked when it is first read.
  Sql("update t_object set Style = 'Locked=true;' where Object_ID = " + std::to_string(fixture_.requirementIds[0]));
  OpenProject(path_ + ";User=alice;Password=a-pass");
  ASSERT_TRUE(data_.GetEnableUserSecurity());
  const std::string version = Requirement(0)->get_Version();
  const std::string status = Requirement(0)->get_Status();
  ASSERT_TRUE(Requirement(0)->get_IsLocked());
  ChangeVersion("9.9");
  // One box for the one refused requirement; the successful save of row 1 adds none.
  EXPECT_EQ(Boxes(), std::vector<std::string>{ResourceString(630)});
  EXPECT_EQ(Requirement(0)->get_Version(), version);
  EXPECT_EQ(Requirement(0)->get_Status(), status);
  EXPECT_EQ(Column("Version", 0), version);
  EXPECT_EQ(Column("Version", 1), "9.9") << "the others are saved";

  // The refusal of one value of several: nothing of that requirement is saved.
  bool refused = false;
  auto locked = Requirement(0);
  PutChangedValues(*locked, {{217, "1.5"}}, "Done", &refused);
  EXPECT_TRUE(refused);
  // Cleared by hand, so that the next check cannot pass or fail on the result of the call before.
  refused = false;
  PutChangedValues(*Requirement(1), {{217, "1.5"}}, "Done", &refused);
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace dorvane
