/*
 * Drives an option tree in a real window with simulated mouse and keyboard input and checks which
 * notices it sends and what its items then hold. The fixture records the items reported as
 * changed, so a test can tell one commit from none or two. Two parameterised suites run the same
 * steps over a table of item kinds, one of them crossed with the ways an edit can end. The other
 * tests cover one behaviour each: painting, input filtering, context menu, focus, clearing and
 * teardown. The usual order is to add items, show the window, click a value, act in the editor,
 * let queued events run and then check.
 */
#include "ui/optiontree/optiontree.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "ui/optiontree/checkitem.h"
#include "ui/optiontree/choiceitem.h"
#include "ui/optiontree/dateitem.h"
#include "ui/optiontree/edititem.h"
#include "ui/optiontree/multilineedititem.h"
#include "ui/optiontree/staticitem.h"

using namespace valdo::ui;

namespace {

// A window with the tree and one other field to move the focus to.
class TreeWindow : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    tree_ = new OptionTree(&window_);
    elsewhere_ = new QLineEdit(&window_);
    layout->addWidget(tree_);
    layout->addWidget(elsewhere_);
    window_.resize(480, 360);
    QObject::connect(tree_, &OptionTree::itemChanged,
                     [this](OptionTreeItem* item) { changed_.push_back(item); });
    top_ = tree_->InsertItem(nullptr, std::make_unique<StaticItem>("Attributes"));
  }

  void Show() {
    tree_->Expand(top_);
    window_.show();
    window_.activateWindow();
    // Focus events reach widgets only in an active window, and the commit on focus loss depends on
    // them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    tree_->setFocus();
    QApplication::processEvents();
  }

  // Hands the item to the tree and returns it with its own type, so tests can call the kind's own
  // methods. Without a parent it goes beneath top_.
  template <class T>
  T* Add(std::unique_ptr<T> item, OptionTreeItem* parent = nullptr) {
    return tree_->InsertItem(parent ? parent : top_, std::move(item));
  }

  void ClickValue(OptionTreeItem* item, Qt::MouseButton button = Qt::LeftButton) {
    // ItemRect is used in viewport coordinates, so the click goes to the viewport and not to the
    // tree itself. Column 1 is the value.
    QTest::mouseClick(tree_->viewport(), button, {}, tree_->ItemRect(item, 1).center());
    QApplication::processEvents();
  }

  // Lets the queued commit of Enter run.
  static void Settle() {
    // The second round gives events queued during the first one a turn.
    QApplication::processEvents();
    QApplication::processEvents();
  }

  QWidget window_;
  OptionTree* tree_ = nullptr;
  QLineEdit* elsewhere_ = nullptr;
  // The parent of the items under test. It is row 0 of the model, and Show expands it because rows
  // beneath a collapsed item have no place to click.
  OptionTreeItem* top_ = nullptr;
  // The items reported by itemChanged, in order; one entry stands for one commit that changed a
  // value.
  std::vector<OptionTreeItem*> changed_;
};

// One row per kind: how to make the item, what the user does in its open editor (answering the
// value text the item must have after a commit), and a value the program sets.
struct KindCase {
  // Becomes part of a test name, so it holds letters only; EditCases also compares it to leave out
  // a case.
  const char* name;
  // A function and not an item, because the table is copied and each test needs a fresh item of
  // its own, which the tree then takes over.
  std::function<std::unique_ptr<OptionTreeItem>()> make;
  std::function<QString(QWidget* editor)> act;
  QString programValue;
};

std::vector<KindCase> KindCases() {
  return {
      {"edit", [] {
         auto item = std::make_unique<EditItem>("Version", 7);
         item->SetValueText("alpha");
         return item;
       },
       [](QWidget* editor) {
         QTest::keyClicks(editor, "beta");  // the loaded text is selected, so it is replaced
         return QString("beta");
       },
       "gamma"},
      {"numbers", [] {
         auto item = std::make_unique<EditItem>("Effort", 181);
         item->SetNumbersOnly(true);
         item->SetValueText("12");
         return item;
       },
       [](QWidget* editor) {
         QTest::keyClicks(editor, "345");
         return QString("345");
       },
       "99"},
      {"multiline", [] {
         auto item = std::make_unique<MultiLineEditItem>("Note", 60005);
         item->SetValueText("one");
         return item;
       },
       [](QWidget* editor) {
         // Ctrl+End drops any selection and puts the cursor at the end, so the typing adds to the
         // text: "one" becomes "one more".
         QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
         QTest::keyClicks(editor, " more");
         return QString("one more");
       },
       "first\nsecond"},
      {"choice", [] {
         auto item = std::make_unique<ChoiceItem>("Priority", 179);
         for (const char* entry : {"Low", "Mid", "High"}) item->AddEntry(entry);
         item->SetValueText("Low");
         return item;
       },
       [](QWidget* editor) {
         // Moves the closed list from entry 0, "Low", to entry 1, "Mid".
         QTest::keyClick(editor, Qt::Key_Down);
         return QString("Mid");
       },
       "High"},
      {"check", [] { return std::make_unique<CheckItem>("Review Required", 365); },
       [](QWidget*) { return QString("true"); },  // the opening click ticks the box
       "true"},
      {"date", [] {
         auto item = std::make_unique<DateItem>("Due", 1);
         item->SetDate(QDate(2026, 3, 4));
         return item;
       },
       [](QWidget* editor) {
         auto* edit = static_cast<QDateEdit*>(editor);
         // Up steps whichever section of the date is current. That depends on the locale's format,
         // so the expected text is read back from the editor instead of being fixed here.
         QTest::keyClick(edit, Qt::Key_Up);
         // Makes sure the key did change the date; otherwise the commit would have nothing to
         // report and the later checks would mislead.
         EXPECT_NE(edit->date(), QDate(2026, 3, 4));
         return QLocale().toString(edit->date(), DateItem::DateFormat());
       },
       "2027-01-02"},
  };
}

// GoogleTest finds this overload by the parameter's type and prints the short name in its messages
// instead of raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// The order matters: EditCaseName uses the number of each value as an index into its list of
// names.
enum class Ending { Enter, FocusLoss, EndEdit, Escape };

struct EditCase {
  KindCase kind;
  Ending ending;
};

// Crosses the kinds with the endings: 6 kinds times 4 endings, less the one skipped, gives 23
// cases.
std::vector<EditCase> EditCases() {
  std::vector<EditCase> cases;
  for (const KindCase& kind : KindCases()) {
    for (Ending ending : {Ending::Enter, Ending::FocusLoss, Ending::EndEdit, Ending::Escape}) {
      // Enter is a new line in a multi-line editor: a case of its own below.
      if (ending == Ending::Enter && std::string(kind.name) == "multiline") continue;
      cases.push_back({kind, ending});
    }
  }
  return cases;
}

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.kind.name << " " << int(c.ending); }

// Builds names such as "edit_enter". GoogleTest needs them to be unique and made of letters,
// digits and underscores.
std::string EditCaseName(const testing::TestParamInfo<EditCase>& info) {
  static const char* const kEndings[] = {"enter", "focusloss", "endedit", "escape"};
  return std::string(info.param.kind.name) + "_" + kEndings[int(info.param.ending)];
}

class EditorEnding : public TreeWindow, public testing::WithParamInterface<EditCase> {};

// Follows one edit from the opening click to its end. Enter, focus loss and EndEdit must each
// store the value and report it exactly once; Escape must do neither.
TEST_P(EditorEnding, CommitsOnceOrNotAtAll) {
  const EditCase& c = GetParam();
  OptionTreeItem* item = Add(c.kind.make());
  Show();
  const QString before = item->ValueText();

  ClickValue(item);
  QWidget* editor = tree_->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(tree_->EditingItem(), item);
  const QString expected = c.kind.act(editor);
  // For the check box this means that the box is already ticked while the item still reads
  // "false".
  EXPECT_EQ(item->ValueText(), before) << "nothing is taken before the commit";

  switch (c.ending) {
    case Ending::Enter: QTest::keyClick(editor, Qt::Key_Return); break;
    case Ending::FocusLoss: elsewhere_->setFocus(); break;
    case Ending::EndEdit: tree_->EndEdit(); break;
    case Ending::Escape: QTest::keyClick(editor, Qt::Key_Escape); break;
  }
  // Enter commits through the event queue, so the result can be checked only after the queue has
  // run. The other endings pass through here too.
  Settle();

  EXPECT_EQ(tree_->Editor(), nullptr);
  if (c.ending == Ending::Escape) {
    EXPECT_TRUE(changed_.empty());
    EXPECT_EQ(item->ValueText(), before);
  } else {
    ASSERT_EQ(changed_.size(), 1u);
    EXPECT_EQ(changed_[0], item);
    EXPECT_EQ(item->ValueText(), expected);
  }
  // A later loss of focus commits nothing more.
  tree_->setFocus();
  // Taking the focus into the tree and out again repeats the trigger for a commit, now with no
  // editor open.
  elsewhere_->setFocus();
  Settle();
  // The count stays at 0 after Escape and at 1 after the other endings.
  EXPECT_LE(changed_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorEnding, testing::ValuesIn(EditCases()), EditCaseName);

class KindRow : public TreeWindow, public testing::WithParamInterface<KindCase> {};

// A notice stands for a user's edit, so a program that fills the tree does not get its own values
// back as changes.
TEST_P(KindRow, ValueSetByTheProgramSendsNothing) {
  OptionTreeItem* item = Add(GetParam().make());
  Show();
  item->SetValueText(GetParam().programValue);
  QApplication::processEvents();
  EXPECT_TRUE(changed_.empty());
  // Checks only that there is a text: the date item shows "2027-01-02" in its own format, so
  // equality would not hold for every kind.
  EXPECT_NE(item->ValueText(), QString());
}

// The editor closes as in a commit, but the value it holds equals the item's, so there is nothing
// to report.
TEST_P(KindRow, FocusLossWithoutChangeSendsNothing) {
  OptionTreeItem* item = Add(GetParam().make());
  Show();
  ASSERT_TRUE(tree_->OpenEditor(item));  // by keyboard: a check box is not toggled
  const QString before = item->ValueText();
  elsewhere_->setFocus();
  Settle();
  EXPECT_EQ(tree_->Editor(), nullptr);
  EXPECT_TRUE(changed_.empty());
  EXPECT_EQ(item->ValueText(), before);
}

// Tries the three ways in, a click, F2 on the focused item and a direct call, against an item with
// each flag. OpenEditor must also say that it failed.
TEST_P(KindRow, ReadOnlyOrDisabledOpensNoEditor) {
  OptionTreeItem* readOnly = Add(GetParam().make());
  readOnly->SetReadOnly(true);
  OptionTreeItem* disabled = Add(GetParam().make());
  disabled->SetEnabled(false);
  Show();
  for (OptionTreeItem* item : {readOnly, disabled}) {
    ClickValue(item);
    EXPECT_EQ(tree_->Editor(), nullptr);
    tree_->SetFocusItem(item);
    QTest::keyClick(tree_, Qt::Key_F2);
    EXPECT_EQ(tree_->Editor(), nullptr);
    EXPECT_FALSE(tree_->OpenEditor(item));
  }
  // Lifting the flag must be enough by itself; the item is neither added again nor reset.
  readOnly->SetReadOnly(false);
  ClickValue(readOnly);
  EXPECT_NE(tree_->Editor(), nullptr) << "editable again";
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindRow, testing::ValuesIn(KindCases()),
                         [](const testing::TestParamInfo<KindCase>& info) {
                           return std::string(info.param.name);
                         });

// A static item shows text that the program can set, yet neither a click nor a direct call opens
// an editor.
TEST_F(TreeWindow, StaticItemOpensNoEditor) {
  auto* item = Add(std::make_unique<StaticItem>("Priority value", 244));
  item->SetValueText("12");
  Show();
  ClickValue(item);
  EXPECT_EQ(tree_->Editor(), nullptr);
  EXPECT_FALSE(tree_->OpenEditor(item));
}

// Enter goes into the text here, which leaves focus loss as the ending that stores it. Both lines
// must arrive in a single notice.
TEST_F(TreeWindow, MultiLineEnterIsANewLineAndFocusLossCommits) {
  auto* item = Add(std::make_unique<MultiLineEditItem>("Note", 60005));
  item->SetValueText("one");
  Show();
  ClickValue(item);
  auto* edit = qobject_cast<QPlainTextEdit*>(tree_->Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_GT(edit->height(), tree_->ItemRect(item, 1).height()) << "taller than a row";
  // The cursor must be at the end first, so that Enter breaks the line after "one" and "two" lands
  // on the second line.
  QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "two");
  Settle();
  EXPECT_EQ(tree_->Editor(), edit) << "Enter does not close the editor";
  EXPECT_TRUE(changed_.empty());
  elsewhere_->setFocus();
  Settle();
  ASSERT_EQ(changed_.size(), 1u);
  EXPECT_EQ(item->ValueText(), "one\ntwo");
}

// Covers typing, the paste shortcut and a direct paste, since input takes different ways into the
// line edit. Typed characters are judged one at a time, a pasted text as a whole.
TEST_F(TreeWindow, NumbersOnlyEditRefusesLettersTypedOrPasted) {
  auto* item = Add(std::make_unique<EditItem>("Effort", 181));
  item->SetNumbersOnly(true);
  Show();
  ClickValue(item);
  auto* edit = qobject_cast<QLineEdit*>(tree_->Editor());
  ASSERT_NE(edit, nullptr);
  // The letters, the hyphen and the blank are dropped singly while the digits around them stay,
  // which leaves "123".
  QTest::keyClicks(edit, "1a2-b3 ");
  EXPECT_EQ(edit->text(), "123");

  QApplication::clipboard()->setText("45x");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "123") << "a pasted text with a letter is refused whole";
  edit->paste();  // the context menu's Paste
  EXPECT_EQ(edit->text(), "123");
  QApplication::clipboard()->setText("45");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  // The cursor still stands behind "123", so the accepted paste is appended.
  EXPECT_EQ(edit->text(), "12345");
  QTest::keyClick(edit, Qt::Key_Return);
  Settle();
  EXPECT_EQ(item->ValueText(), "12345");

  // A text the program set keeps its letters until the user removes them; none can be added.
  item->SetValueText("12abc");
  ClickValue(item);
  edit = qobject_cast<QLineEdit*>(tree_->Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "12abc");
  // End drops the selection made on opening; without it Backspace would delete the whole text.
  // From "12abc" Backspace gives "12ab", "z" is refused and "9" is added.
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, "z9");
  EXPECT_EQ(edit->text(), "12ab9");
  QTest::keyClick(edit, Qt::Key_Return);
  Settle();
  EXPECT_EQ(item->ValueText(), "12ab9");
}

// Whether some pixel of the rectangle has the colour.
bool HasPixel(const QImage& image, const QRect& rect, const QColor& color) {
  // bottom() and right() are the last pixels inside a QRect, hence the inclusive bounds. The match
  // is exact, so the blended edge pixels of a letter do not count, but one fully coloured pixel is
  // enough.
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y).rgb() == color.rgb()) return true;
  return false;
}

// Goes through the closed row, the open list and a value outside the entries, using one item
// throughout. Nothing may be reported until the last step picks an entry.
TEST_F(TreeWindow, ChoicePaintsEntriesInTheirColoursAndShowsFreeText) {
  const QColor red(200, 0, 0), green(0, 140, 0), blue(0, 0, 210);
  auto* item = Add(std::make_unique<ChoiceItem>("Status", 180));
  item->AddEntry("Proposed", red);
  item->AddEntry("Approved", green);
  item->AddEntry("Rejected", blue);
  item->SetValueText("Approved");
  Show();

  // The row shows the chosen entry in its colour.
  QImage row = tree_->viewport()->grab().toImage();
  // Finding green alone would not show that the other entries stay out of the row, so red is
  // checked as absent.
  EXPECT_TRUE(HasPixel(row, tree_->ItemRect(item, 1), green));
  EXPECT_FALSE(HasPixel(row, tree_->ItemRect(item, 1), red));

  // The drop-down list paints every entry in its own colour.
  ClickValue(item);
  auto* combo = qobject_cast<QComboBox*>(tree_->Editor());
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isEditable()) << "no free typing";
  combo->showPopup();
  QApplication::processEvents();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(list->isVisible());
  const QImage popup = list->viewport()->grab().toImage();
  const QColor colors[] = {red, green, blue};
  for (int row = 0; row < 3; ++row) {
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    for (int other = 0; other < 3; ++other) {
      // A selected row is drawn in the highlight text colour; the others in their own.
      if (list->currentIndex().row() == row) continue;
      // Each row must contain its own colour and neither of the others: row 1 has green pixels but
      // no red or blue ones.
      EXPECT_EQ(HasPixel(popup, rect, colors[other]), other == row) << row << " " << other;
    }
  }
  // The list is closed first, so that Escape ends the edit and does not merely close the list.
  combo->hidePopup();
  QTest::keyClick(combo, Qt::Key_Escape);
  Settle();

  // A value that is no entry is free text, kept until the user picks an entry.
  item->SetValueText("Legacy state");
  EXPECT_TRUE(item->IsFreeText());
  // The item is the first child of top_, which is itself row 0, so the outer index names row 0,
  // column 1 beneath it.
  const QModelIndex value = tree_->model()->index(0, 1, tree_->model()->index(0, 0));
  EXPECT_EQ(value.data(Qt::DisplayRole).toString(), "Legacy state");
  // Free text belongs to no entry and so has no colour of its own; the view uses its normal text
  // colour.
  EXPECT_FALSE(value.data(Qt::ForegroundRole).isValid());
  ClickValue(item);
  combo = qobject_cast<QComboBox*>(tree_->Editor());
  ASSERT_NE(combo, nullptr);
  // Index -1 means that no entry is chosen. The free text is shown as the placeholder, so the user
  // still sees the value.
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->placeholderText(), "Legacy state");
  // Enter with no entry chosen must keep the free text and not replace it with an empty one.
  QTest::keyClick(combo, Qt::Key_Return);
  Settle();
  EXPECT_TRUE(changed_.empty());
  EXPECT_EQ(item->ValueText(), "Legacy state");
  ClickValue(item);
  // Down from index -1 selects entry 0, "Proposed".
  QTest::keyClick(tree_->Editor(), Qt::Key_Down);
  QTest::keyClick(tree_->Editor(), Qt::Key_Return);
  Settle();
  ASSERT_EQ(changed_.size(), 1u);
  EXPECT_EQ(item->ValueText(), "Proposed");
}

// A ticked box enables its child and an unticked one disables it, whether the user or the program
// changed it. Only the user's change is reported.
TEST_F(TreeWindow, CheckWithDateChildEnablesItOnlyWhileTicked) {
  auto* due = Add(std::make_unique<CheckItem>("Date Due", 184));
  due->SetChildrenFollowCheck(true);
  // Both items carry the same label, so the lookups below can tell them apart only by their data,
  // 184 and 1.
  auto* date = Add(std::make_unique<DateItem>("Date Due", 1), due);
  tree_->Expand(due);
  Show();

  EXPECT_EQ(tree_->FindItemByData(1), date);
  EXPECT_EQ(tree_->FindItemByData(184), due);
  EXPECT_EQ(tree_->FindItemByData(4711), nullptr);
  EXPECT_FALSE(date->IsEnabled());
  ClickValue(date);
  EXPECT_EQ(tree_->Editor(), nullptr) << "disabled while unticked";

  ClickValue(due);  // ticks
  // The click changes only the editor; the child follows once Enter has stored the tick in the
  // item.
  QTest::keyClick(tree_->Editor(), Qt::Key_Return);
  Settle();
  ASSERT_EQ(changed_.size(), 1u);
  EXPECT_EQ(changed_[0], due);
  EXPECT_TRUE(due->IsChecked());
  EXPECT_TRUE(date->IsEnabled());

  // Empty reads as empty, and opening and leaving the editor keeps it so.
  EXPECT_TRUE(date->IsEmpty());
  EXPECT_EQ(date->ValueText(), QString());
  // A date editor has to show something even for an empty value. Leaving it untouched must not
  // turn that into a date or a notice, so the count stays at 1.
  ClickValue(date);
  ASSERT_NE(tree_->Editor(), nullptr);
  elsewhere_->setFocus();
  Settle();
  EXPECT_TRUE(date->IsEmpty());
  EXPECT_EQ(changed_.size(), 1u);

  due->SetChecked(false);
  EXPECT_FALSE(date->IsEnabled());
  // The text is read regardless of case, and a value set as text enables the child just as
  // SetChecked would.
  due->SetValueText("TRUE");
  EXPECT_TRUE(date->IsEnabled());
  EXPECT_EQ(changed_.size(), 1u) << "the program's changes send nothing";
}

// Two forms are read, year-month-day and the text the item itself shows. An unreadable text is
// refused and leaves the date alone, whereas an empty one is accepted and clears it.
TEST(DateItemText, ReadsItsFormsAndKeepsTheValueOnNoDate) {
  DateItem item;
  EXPECT_TRUE(item.SetDateText("2026-12-15"));
  EXPECT_EQ(item.Date(), QDate(2026, 12, 15));
  // The shown form depends on the locale, so the test feeds it back in instead of spelling it out.
  const QString shown = item.ValueText();
  EXPECT_TRUE(shown.contains("2026")) << "four-digit year: " << shown.toStdString();
  // Clears the date first; otherwise the next check would pass even if the text were not read.
  item.SetDate({});
  EXPECT_TRUE(item.SetDateText(shown));
  EXPECT_EQ(item.Date(), QDate(2026, 12, 15));
  EXPECT_FALSE(item.SetDateText("Not defined"));
  EXPECT_EQ(item.Date(), QDate(2026, 12, 15));
  EXPECT_TRUE(item.SetDateText(""));
  EXPECT_TRUE(item.IsEmpty());
}

// Empty text means unticked with two states and the third state with three. In the third state the
// value reads as empty again, so the text survives the round trip.
TEST(CheckItemText, TwoAndThreeStates) {
  CheckItem item;
  item.SetValueText("");
  EXPECT_EQ(item.CheckState(), Qt::Unchecked);
  EXPECT_EQ(item.ValueText(), "false");
  item.SetTriState(true);
  item.SetValueText("");
  EXPECT_EQ(item.CheckState(), Qt::PartiallyChecked);
  EXPECT_EQ(item.ValueText(), QString());
  item.SetValueText("True");
  EXPECT_EQ(item.ValueText(), "true");
  item.SetCheckState(Qt::PartiallyChecked);
  // The third state cannot exist with two states, so switching back turns it into unticked.
  item.SetTriState(false);
  EXPECT_EQ(item.CheckState(), Qt::Unchecked);
}

TEST_F(TreeWindow, ThreeStateCheckCyclesBackToNoCommonValue) {
  auto* lock = Add(std::make_unique<CheckItem>("Lock", 220));
  lock->SetTriState(true);
  lock->SetValueText("");
  Show();
  ClickValue(lock);
  auto* box = qobject_cast<QCheckBox*>(tree_->Editor());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTristate());
  // The opening click has already moved the box from partially checked to checked. These two
  // clicks go on to unchecked and then to partially checked, the state it started in.
  box->click();
  box->click();  // partially, checked, unchecked... back to the third state
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  QTest::keyClick(box, Qt::Key_Return);
  Settle();
  // The box was changed three times, but its final state equals the stored one, so Enter reports
  // nothing.
  EXPECT_TRUE(changed_.empty());
}

// Compares a coloured row with a plain one in both columns, then removes the colour and expects
// the normal background back.
TEST_F(TreeWindow, BackgroundColourIsThePixelColourOfItsRow) {
  const QColor modified(135, 206, 250);
  auto* plain = Add(std::make_unique<EditItem>("Version", 185));
  auto* marked = Add(std::make_unique<EditItem>("Phase", 186));
  plain->SetValueText("1.0");
  marked->SetValueText("2");
  marked->SetBackground(modified);
  Show();
  // A selected row is painted in the highlight colour, which would hide the background under test.
  tree_->Select(nullptr);
  QApplication::processEvents();
  const QImage image = tree_->viewport()->grab().toImage();
  for (int column : {0, 1}) {
    const QRect rect = tree_->ItemRect(marked, column);
    const QPoint blank(rect.right() - 3, rect.center().y());  // right of any text
    EXPECT_EQ(image.pixelColor(blank).rgb(), modified.rgb()) << column;
    const QRect other = tree_->ItemRect(plain, column);
    EXPECT_NE(image.pixelColor(other.right() - 3, other.center().y()).rgb(), modified.rgb());
  }
  // A default-made QColor is invalid, which the model answers as no background at all.
  marked->SetBackground({});
  QApplication::processEvents();
  const QImage after = tree_->viewport()->grab().toImage();
  const QRect rect = tree_->ItemRect(marked, 1);
  EXPECT_NE(after.pixelColor(rect.right() - 3, rect.center().y()).rgb(), modified.rgb());
}

// With no editor open the call does nothing. With one open it has stored the value, sent the
// notice and closed the editor by the time it returns, so no events are processed before the
// checks.
TEST_F(TreeWindow, EndEditCommitsAnOpenEditorAndNotifies) {
  auto* item = Add(std::make_unique<EditItem>("Version", 185));
  Show();
  tree_->EndEdit();
  EXPECT_TRUE(changed_.empty()) << "nothing open";
  ClickValue(item);
  QTest::keyClicks(tree_->Editor(), "3.1");
  tree_->EndEdit();
  ASSERT_EQ(changed_.size(), 1u) << "synchronously";
  EXPECT_EQ(changed_[0], item);
  EXPECT_EQ(item->ValueText(), "3.1");
  EXPECT_EQ(tree_->Editor(), nullptr);
}

// Qt's item views by default move on to edit the next item on Tab. The second row gives the tree
// an item it could move to, and it must not.
TEST_F(TreeWindow, TabCommitsAndOpensNoOtherEditor) {
  auto* first = Add(std::make_unique<EditItem>("Version", 185));
  Add(std::make_unique<EditItem>("Phase", 186));
  Show();
  ClickValue(first);
  QTest::keyClicks(tree_->Editor(), "4");
  QTest::keyClick(tree_->Editor(), Qt::Key_Tab);
  Settle();
  ASSERT_EQ(changed_.size(), 1u);
  EXPECT_EQ(first->ValueText(), "4");
  EXPECT_EQ(tree_->Editor(), nullptr);
}

// The second click takes the focus from the first editor, which commits it, and then opens the
// second. At the end one notice has come and the second item is being edited.
TEST_F(TreeWindow, ClickOnAnotherValueCommitsTheFirst) {
  auto* first = Add(std::make_unique<EditItem>("Version", 185));
  auto* second = Add(std::make_unique<EditItem>("Phase", 186));
  Show();
  ClickValue(first);
  QTest::keyClicks(tree_->Editor(), "1");
  ClickValue(second);
  ASSERT_EQ(changed_.size(), 1u);
  EXPECT_EQ(changed_[0], first);
  EXPECT_EQ(tree_->EditingItem(), second);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Watches the widget as an event filter, so the widget needs no subclass of its own.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False lets the event go on to the widget, which still paints as usual.
    return false;
  }
  int paints = 0;
};

// Filling a tree of 200 rows with redraw off must cause no paint at all, and switching it on must
// cause a single one that shows everything.
TEST_F(TreeWindow, RedrawOffPaintsOnceWhenSwitchedOn) {
  Show();
  // An item view paints its rows on the viewport, so the filter sits there and not on the tree.
  PaintCounter counter(tree_->viewport());
  tree_->SetRedraw(false);
  for (int i = 0; i < 200; ++i) {
    auto* item = Add(std::make_unique<EditItem>(QString("Attribute %1").arg(i), 60001 + i));
    item->SetValueText(QString::number(i));
    if (i % 7 == 0) item->SetBackground(QColor(135, 206, 250));
  }
  QApplication::processEvents();
  // Leaves time for a paint started by a timer, which a single pass over the event queue could
  // miss.
  QTest::qWait(50);
  EXPECT_EQ(counter.paints, 0);
  tree_->SetRedraw(true);
  QApplication::processEvents();
  QTest::qWait(50);
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(top_->ChildCount(), 200);
  // The rows were added although nothing was painted: data 60001 + 150 belongs to the item made
  // when i was 150.
  EXPECT_EQ(tree_->FindItemByData(60001 + 150)->Label(), "Attribute 150");
}

// The notice carries the item and a position on the screen, ready for opening a menu. The mouse
// gives the place of the click, the keyboard a place in the focused item's row.
TEST_F(TreeWindow, RightClickSendsContextMenuWithTheItem) {
  auto* item = Add(std::make_unique<EditItem>("Version", 185));
  Show();
  std::vector<std::pair<OptionTreeItem*, QPoint>> menus;
  QObject::connect(tree_, &OptionTree::contextMenu, [&](OptionTreeItem* at, const QPoint& pos) {
    menus.emplace_back(at, pos);
  });
  const QPoint click = tree_->ItemRect(item, 0).center();
  // Through the window, which turns the right button into a context-menu request.
  QTest::mouseClick(window_.windowHandle(), Qt::RightButton, {},
                    tree_->viewport()->mapTo(&window_, click));
  QApplication::processEvents();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].first, item);
  EXPECT_EQ(menus[0].second, tree_->viewport()->mapToGlobal(click));
  EXPECT_EQ(tree_->Editor(), nullptr) << "a right click opens no editor";

  // From the keyboard: the focused item, 10 pixels into its row.
  tree_->SetFocusItem(top_);
  // A request from the keyboard has no useful position, so the zeros passed here must not appear
  // in the notice.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
  QApplication::sendEvent(tree_->viewport(), &key);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1].first, top_);
  EXPECT_EQ(menus[1].second,
            tree_->viewport()->mapToGlobal(tree_->ItemRect(top_).topLeft() + QPoint(10, 10)));
}

// Tree and editor count as one place for the focus. Moving between them is silent, and leaving
// both gives one notice with the item that was being edited, besides its commit.
TEST_F(TreeWindow, FocusLostOnceWhenFocusLeavesTreeAndEditor) {
  auto* item = Add(std::make_unique<EditItem>("Version", 185));
  Show();
  std::vector<OptionTreeItem*> lost;
  QObject::connect(tree_, &OptionTree::focusLost,
                   [&](OptionTreeItem* at) { lost.push_back(at); });
  ClickValue(item);  // the focus moves from the tree into the editor: not lost
  ASSERT_NE(tree_->Editor(), nullptr);
  EXPECT_TRUE(lost.empty());
  QTest::keyClicks(tree_->Editor(), "2");
  elsewhere_->setFocus();
  Settle();
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0], item);
  EXPECT_EQ(changed_.size(), 1u);
}

// Clearing throws away the typed text, since the item that would take it goes too. After Clear the
// item pointer is dangling, so the checks look items up by their data.
TEST_F(TreeWindow, ClearDropsAnOpenEditorWithoutNotice) {
  auto* item = Add(std::make_unique<EditItem>("Version", 185));
  Show();
  ClickValue(item);
  QTest::keyClicks(tree_->Editor(), "9");
  tree_->Clear();
  Settle();
  EXPECT_TRUE(changed_.empty());
  EXPECT_EQ(tree_->TopItemCount(), 0);
  EXPECT_EQ(tree_->FindItemByData(185), nullptr);
  EXPECT_EQ(tree_->Editor(), nullptr);
}

// Its owner commits before it closes; while the window goes, nobody may be called back.
TEST(OptionTreeTeardown, ClosingTheWindowWithAChangedEditorSendsNothing) {
  // Declared before the window, so it outlives it: the slots write to it and could still be called
  // while the window is being destroyed.
  int notices = 0;
  // Held by pointer, so the test itself decides when the window is destroyed.
  auto window = std::make_unique<QWidget>();
  auto* tree = new OptionTree(window.get());
  window->resize(300, 200);
  tree->resize(300, 200);
  QObject::connect(tree, &OptionTree::itemChanged, [&] { ++notices; });
  QObject::connect(tree, &OptionTree::focusLost, [&] { ++notices; });
  auto* top = tree->InsertItem(nullptr, std::make_unique<StaticItem>("Attributes"));
  auto* item = tree->InsertItem(top, std::make_unique<EditItem>("Version", 185));
  tree->Expand(top);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_TRUE(tree->OpenEditor(item));
  QTest::keyClicks(tree->Editor(), "7");
  // Closing only hides the window. The editor stays open with its text, so EndEdit can still store
  // it afterwards.
  window->close();
  QApplication::processEvents();
  EXPECT_EQ(notices, 0);
  tree->EndEdit();
  EXPECT_EQ(notices, 1) << "the owner's own commit still works";
  ASSERT_TRUE(tree->OpenEditor(item));
  QTest::keyClicks(tree->Editor(), "8");
  // Destroys the tree with a changed editor open. The count must stay at 1, because a slot called
  // now could reach an owner that is half gone.
  window.reset();
  EXPECT_EQ(notices, 1);
}

// Focus and selection are kept apart: each can be moved or cleared without the other, and F2 goes
// by the focus even when nothing is selected.
TEST_F(TreeWindow, SelectAndFocusByItem) {
  auto* a = Add(std::make_unique<EditItem>("A", 10));
  auto* b = Add(std::make_unique<EditItem>("B", 11));
  Show();
  tree_->Select(b);
  EXPECT_EQ(tree_->SelectedItem(), b);
  tree_->SetFocusItem(a);
  EXPECT_EQ(tree_->FocusItem(), a);
  EXPECT_EQ(tree_->SelectedItem(), b) << "focus does not move the selection";
  tree_->Select(nullptr);
  EXPECT_EQ(tree_->SelectedItem(), nullptr);
  QTest::keyClick(tree_, Qt::Key_F2);
  EXPECT_EQ(tree_->EditingItem(), a) << "F2 edits the focused item";
}

}  // namespace
