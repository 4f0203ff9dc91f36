// In-place editing: the request may refuse, a commit passes the typed text once, Esc cancels;
// click or double-click editing; the editors a column asks for.
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include "reportfixture.h"

namespace valdo::ui::testing {
namespace {

// Records what the control asks of it and may refuse the edit, as a cell that must take a
// lock first would.
class HookedItem : public ReportRecordItemText {
 public:
  using ReportRecordItemText::ReportRecordItemText;
  bool onRequestEdit(const ReportItemArgs&) override {
    // Counted before the answer, so refused requests show up as well.
    ++requests;
    return allow;
  }
  void onEditChanged(const ReportItemArgs& args, const QString& text) override {
    commits << text;
    // The base class still stores the text, so the tests can check both the call and the resulting
    // cell.
    ReportRecordItemText::onEditChanged(args, text);
  }
  void onEditCanceled(const ReportItemArgs&) override { ++cancels; }

  bool allow = true;
  int requests = 0;
  QStringList commits;
  int cancels = 0;
};

// Two columns and two rows with editing allowed. The cell under test is item_, in the first row
// under value_; the second row is there to be clicked or removed while item_ is watched.
class ReportEditTest : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    name_ = addColumn(0, "Name");
    value_ = addColumn(1, "Value", 200);
    record_ = addRow(0, {"first"});
    // The second cell of the record has index 1, which is the item index value_ was made with.
    item_ = record_->add<HookedItem>("old");
    other_ = addRow(1, {"second", "other"});
    control_->setAllowEdit(true);
    control_->populate();
    show();
  }

  ReportColumn* name_ = nullptr;
  ReportColumn* value_ = nullptr;
  // The control owns the columns and records; these pointers are only for looking them up.
  TextRecord* record_ = nullptr;
  HookedItem* item_ = nullptr;
  TextRecord* other_ = nullptr;
};

TEST_F(ReportEditTest, ARefusedRequestOpensNoEditor) {
  item_->allow = false;
  click(record_, value_);
  EXPECT_EQ(item_->requests, 1);
  EXPECT_FALSE(control_->isEditing());
  EXPECT_EQ(openEditor<QLineEdit>(), nullptr);
  // No edit was begun, so there is nothing to cancel and the cancel hook stays silent.
  EXPECT_EQ(item_->cancels, 0);
}

TEST_F(ReportEditTest, AListenerMayRefuseBeforeTheCellIsAsked) {
  // The listener answers through the pointer, so it has to run during the emit. The zero requests
  // below show that the signal comes before the cell's own onRequestEdit.
  QObject::connect(control_.get(), &ReportControl::editRequested,
          [](ReportRecord*, ReportColumn*, bool* refuse) { *refuse = true; });
  click(record_, value_);
  EXPECT_EQ(item_->requests, 0);
  EXPECT_EQ(openEditor<QLineEdit>(), nullptr);
}

TEST_F(ReportEditTest, ACommitPassesTheTypedTextOnce) {
  QSignalSpy committed(control_.get(), &ReportControl::editCommitted);
  click(record_, value_);
  QLineEdit* editor = openEditor<QLineEdit>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "old");
  // The typed text replaces "old" rather than following it, which holds only if the editor opens
  // with its text selected.
  QTest::keyClicks(editor, "new text");
  QTest::keyClick(editor, Qt::Key_Return);
  // The commit after Return is queued, so it has not reached the cell until the events are
  // processed.
  settle();
  EXPECT_EQ(item_->commits, QStringList{"new text"});
  EXPECT_EQ(item_->cancels, 0);
  ASSERT_EQ(committed.count(), 1);
  // The text is the third argument of the signal, after the record and the column.
  EXPECT_EQ(committed.at(0).at(2).toString(), "new text");
  EXPECT_FALSE(control_->isEditing());
  EXPECT_EQ(control_->model()->index(0, 1).data().toString(), "new text");
  // Ending the edit again, or the editor losing the focus, commits nothing more.
  control_->endEdit();
  click(other_, name_);
  EXPECT_EQ(item_->commits.size(), 1);
}

// Typing alone must not reach the cell: Escape drops the text, calls the hook and emits the signal
// once each, and the caption is still "old".
TEST_F(ReportEditTest, EscapeCallsTheCancelHookAndKeepsTheText) {
  QSignalSpy canceled(control_.get(), &ReportControl::editCanceled);
  click(record_, value_);
  QLineEdit* editor = openEditor<QLineEdit>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "dropped");
  QTest::keyClick(editor, Qt::Key_Escape);
  settle();
  EXPECT_EQ(item_->cancels, 1);
  EXPECT_TRUE(item_->commits.isEmpty());
  EXPECT_EQ(canceled.count(), 1);
  EXPECT_EQ(item_->caption(), "old");
  EXPECT_FALSE(control_->isEditing());
}

TEST_F(ReportEditTest, CancelEditAndRemovingTheRecordCallTheCancelHook) {
  ASSERT_TRUE(control_->editItem(record_, value_));
  control_->cancelEdit();
  EXPECT_EQ(item_->cancels, 1);
  ASSERT_TRUE(control_->editItem(record_, value_));
  // The record removed next is not the one being edited, so the edit stays open and the count
  // stays as it is here.
  const int cancelsBefore = item_->cancels;
  control_->removeRecord(other_);
  EXPECT_EQ(item_->cancels, cancelsBefore);
  EXPECT_TRUE(control_->isEditing());
}

TEST_F(ReportEditTest, ClickOrDoubleClickOpensTheEditorAsSet) {
  click(record_, value_);
  EXPECT_TRUE(control_->isEditing());
  // Closes the first editor; left open, it would make the later isEditing checks meaningless.
  control_->cancelEdit();

  control_->setEditOnClick(false);
  // With editing on click switched off, a single click leaves the cell closed and only the double
  // click opens it.
  click(record_, value_);
  EXPECT_FALSE(control_->isEditing());
  doubleClick(record_, value_);
  EXPECT_TRUE(control_->isEditing());
  EXPECT_NE(openEditor<QLineEdit>(), nullptr);
}

// One way to make the cell read-only. The lock gets the control, record, column and cell and
// changes just one of them; the name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct ReadOnlyCase {
  const char* name;
  std::function<void(ReportControl&, ReportRecord&, ReportColumn&, ReportRecordItem&)> lock;
};

// Takes the rows and columns from ReportEditTest; WithParamInterface adds only the parameter,
// since that base is already a test class.
class ReportReadOnlyTest : public ReportEditTest,
                           public ::testing::WithParamInterface<ReadOnlyCase> {};

// SetUp allows editing everywhere, so a single lock has to be enough to stop both the click and
// the double click. The cell is not even asked, which puts these checks ahead of onRequestEdit.
TEST_P(ReportReadOnlyTest, NoEditorOpens) {
  GetParam().lock(*control_, *record_, *value_, *item_);
  click(record_, value_);
  doubleClick(record_, value_);
  EXPECT_FALSE(control_->isEditing());
  EXPECT_EQ(item_->requests, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, ReportReadOnlyTest,
    ::testing::Values(
        ReadOnlyCase{"control", [](auto& c, auto&, auto&, auto&) { c.setAllowEdit(false); }},
        ReadOnlyCase{"record", [](auto&, auto& r, auto&, auto&) { r.setEditable(false); }},
        ReadOnlyCase{"column", [](auto&, auto&, auto& c, auto&) { c.setEditable(false); }},
        ReadOnlyCase{"cell", [](auto&, auto&, auto&, auto& i) { i.setEditable(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportEditTest, TheDigitsOnlyEditorRefusesLetters) {
  value_->editOptions().editor = ReportEditOptions::Editor::Digits;
  item_->setText("");
  click(record_, value_);
  QLineEdit* editor = openEditor<QLineEdit>();
  ASSERT_NE(editor, nullptr);
  // The letters and the dash are dropped one by one while the digits stay: "a1b2-3x" leaves "123".
  QTest::keyClicks(editor, "a1b2-3x");
  EXPECT_EQ(editor->text(), "123");
  QTest::keyClick(editor, Qt::Key_Enter);
  settle();
  EXPECT_EQ(item_->commits, QStringList{"123"});
}

// Return belongs to the text here, so even after the queued work has run the edit is open and
// nothing is committed. The edit has to be ended by endEdit, which commits at once: no settle is
// needed before the check.
TEST_F(ReportEditTest, TheMemoEditorTakesEnterAsANewLine) {
  value_->editOptions().editor = ReportEditOptions::Editor::Memo;
  item_->setText("");
  click(record_, value_);
  QPlainTextEdit* editor = openEditor<QPlainTextEdit>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "one");
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, "two");
  settle();
  EXPECT_TRUE(control_->isEditing());
  EXPECT_TRUE(item_->commits.isEmpty());
  control_->endEdit();
  EXPECT_EQ(item_->commits, QStringList{"one\ntwo"});
}

TEST_F(ReportEditTest, TheChoiceEditorOffersTheColumnsChoices) {
  value_->editOptions().editor = ReportEditOptions::Editor::Choice;
  value_->editOptions().choices = {"Proposed", "old", "Approved"};
  click(record_, value_);
  auto* editor = openEditor<QComboBox>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->count(), 3);
  // The cell's own text picks the entry shown at first, here index 1 of the choices.
  EXPECT_EQ(editor->currentText(), "old");
  // Index 2 is "Approved"; endEdit then passes the entry's text to the cell, not its index.
  editor->setCurrentIndex(2);
  control_->endEdit();
  EXPECT_EQ(item_->commits, QStringList{"Approved"});
}

TEST_F(ReportEditTest, ANumberCellStoresATypedNumber) {
  // Becomes the third cell of the record, index 2, which the column added next refers to.
  auto* number = record_->add<ReportRecordItemNumber>(7);
  ReportColumn* count = addColumn(2, "Count", 60);
  control_->populate();
  ASSERT_TRUE(control_->editItem(record_, count));
  QLineEdit* editor = openEditor<QLineEdit>();
  ASSERT_NE(editor, nullptr);
  // Sets the whole text, so the result does not depend on what was selected. The cell parses "12"
  // in onEditChanged and its value goes from 7 to 12.
  editor->setText("12");
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_EQ(number->value(), 12);
}

}  // namespace
}  // namespace valdo::ui::testing
