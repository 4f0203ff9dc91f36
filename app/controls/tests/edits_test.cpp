// The change-marking edits and the edit box offscreen, typed into by QTest.
#include <QClipboard>
#include <QScrollBar>
#include <QVBoxLayout>

#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "data/session.h"
#include "widgettesting.h"

using namespace dorvane;
using dorvane::testing::ShowActive;

namespace {

// Drives the edit controls offscreen with real key events and checks their colours, selection,
// pasting and signals. The marking tests run once for CXEdit and once for CXMultiLineEdit, on a
// window whose second edit takes the focus away from the first. ShowActive comes before the focus
// changes, because focus events need an active window. CXEditBox is then checked for the wrapping
// it takes from the session's option map and for the id its signals carry.
constexpr COLORREF kEditMarking = 0x80FFFF;

// A window with two edits, so the focus can leave the first.
template <class Edit>
struct TwoEdits {
  // Declared before the edits because their initialisers take its address. As their parent it also
  // deletes them, so the raw pointers must not outlive it.
  QWidget window;
  Edit* first = new Edit(&window);
  Edit* second = new Edit(&window);
  TwoEdits() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    first->SetModifiedBkColor(kEditMarking);
  }
};

}  // namespace

template <class Edit>
class MarkingEdits : public ::testing::Test {};
using EditKinds = ::testing::Types<CXEdit, CXMultiLineEdit>;
TYPED_TEST_SUITE(MarkingEdits, EditKinds);

TYPED_TEST(MarkingEdits, TypedTextMarksTheFieldAtFocusOutAndSetTextClearsIt) {
  TwoEdits<TypeParam> w;
  ShowActive(w.window);
  w.first->SetText("program");
  const QColor window = GetSysColor(SystemColor::Window);
  // A COLORREF has blue in its high byte and red in its low one, so 0x80FFFF is red FF, green FF,
  // blue 80, a light yellow.
  const QColor marking = ColorRefToQColor(kEditMarking);
  EXPECT_EQ(w.first->FieldBackground(), window) << "the program's text is never marked";

  w.first->setFocus();
  QTest::keyClicks(w.first, "abc");
  EXPECT_TRUE(w.first->IsModified());
  EXPECT_EQ(w.first->TextBackground(), window) << "while focused the text cells stay white";
  // The two answers differ while the edit has the focus: the field already counts as marked, but
  // the background behind the text waits for the focus to leave.
  EXPECT_EQ(w.first->FieldBackground(), marking);
  w.second->setFocus();
  EXPECT_EQ(w.first->TextBackground(), marking) << "marked once the focus left";
  EXPECT_EQ(w.first->palette().color(QPalette::Base), marking);

  w.first->SetReadOnly(true);
  EXPECT_EQ(w.first->FieldBackground(), marking) << "a modified read-only field stays marked";
  // Setting the text drops the modified state, so the same read-only field goes from the marking
  // to the face colour.
  w.first->SetText("again");
  EXPECT_EQ(w.first->FieldBackground(), GetSysColor(SystemColor::ButtonFace)) << "unmodified read-only: face";
  w.first->SetReadOnly(false);
  EXPECT_EQ(w.first->palette().color(QPalette::Base), window);

  w.first->setFocus();
  QTest::keyClicks(w.first, "x");
  // The typed x has modified the field again, so this shows that disabled outranks the marking,
  // which read-only did not.
  w.first->setEnabled(false);
  EXPECT_EQ(w.first->FieldBackground(), GetSysColor(SystemColor::ButtonFace)) << "disabled shows the face";
}

TYPED_TEST(MarkingEdits, OnlyCtrlAAloneSelectsAll) {
  TwoEdits<TypeParam> w;
  ShowActive(w.window);
  w.first->SetText("some text");
  w.first->setFocus();
  struct Case {
    const char* name;
    Qt::KeyboardModifiers mods;
    bool selectsAll;
  } cases[] = {
      {"ctrl_shift_a", Qt::ControlModifier | Qt::ShiftModifier, false},
      {"ctrl_alt_a", Qt::ControlModifier | Qt::AltModifier, false},
      {"ctrl_a", Qt::ControlModifier, true},
  };
  for (const Case& c : cases) {
    // End drops any selection, so the check below sees just the effect of this case's own key
    // press.
    QTest::keyClick(w.first, Qt::Key_End);
    QTest::keyClick(w.first, Qt::Key_A, c.mods);
    QString selected;
    // The branch not taken is not instantiated, so each edit type needs to offer only its own way
    // of reading the selection.
    if constexpr (std::is_same_v<TypeParam, CXEdit>) {
      selected = w.first->selectedText();
    } else {
      selected = w.first->textCursor().selectedText();
    }
    EXPECT_EQ(selected == "some text", c.selectsAll) << c.name;
    EXPECT_EQ(w.first->GetText(), "some text") << c.name << ": nothing typed";
  }
}

TEST(XEdit, ANumberOnlyFieldRefusesEveryPaste) {
  TwoEdits<CXEdit> w;
  ShowActive(w.window);
  QGuiApplication::clipboard()->setText("12345");
  w.first->SetNumberOnly(true);
  w.first->SetText("7");
  w.first->setFocus();
  QTest::keyClick(w.first, Qt::Key_End);
  // The clipboard holds digits alone, so the refusal is of pasting as such and not of a character
  // in it.
  QTest::keySequence(w.first, QKeySequence::Paste);
  EXPECT_EQ(w.first->GetText(), "7") << "not even digits";
  QTest::keyClicks(w.first, "8x9");
  EXPECT_EQ(w.first->GetText(), "789") << "typing takes digits only";

  // The counterpart with the same clipboard and key: 7 followed by the pasted 12345 gives 712345.
  w.second->SetText("7");
  w.second->setFocus();
  QTest::keyClick(w.second, Qt::Key_End);
  QTest::keySequence(w.second, QKeySequence::Paste);
  EXPECT_EQ(w.second->GetText(), "712345") << "an ordinary field pastes";
}

TEST(XEditBox, WordWrapFollowsTheOptionAndChangesReachTheOwnerWithItsId) {
  struct Case {
    const char* name;
    const char* option;  // nullptr: missing
    bool wraps;
  } cases[] = {{"missing", nullptr, true}, {"true_any_case", "TRUE", true}, {"false", "false", false}, {"other", "yes", false}};
  for (const Case& c : cases) {
    DorvaneSession session;
    // A null option leaves the key out of the map, which must wrap, while a present value wraps
    // only if it reads true in some letter case.
    if (c.option) session.OptionMap["WordWrap"] = c.option;
    CXEditBox box(session);
    EXPECT_EQ(box.WordWrap(), c.wraps) << c.name;
    box.resize(200, 120);
    box.show();
    // Sixty letters in 200 pixels would have to be about 3 pixels wide to fit, so each run is too
    // long for a line and wrapping has to break inside it.
    box.SetText(QString(60, QLatin1Char('w')) + " " + QString(60, QLatin1Char('v')));
    QApplication::processEvents();
    QScrollBar* bar = box.Edit()->horizontalScrollBar();
    EXPECT_EQ(bar->maximum() > 0, !c.wraps) << c.name << ": without wrap the text scrolls";
    EXPECT_EQ(box.Edit()->objectName(), "1003");
  }

  DorvaneSession session;
  QWidget window;
  auto* box = new CXEditBox(session, &window);
  auto* other = new CXEdit(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(box);
  layout->addWidget(other);
  box->SetNotifyID(1234);
  std::vector<std::string> heard;
  QObject::connect(box, &CXEditBox::editChanged, [&](int id) { heard.push_back("change " + std::to_string(id)); });
  QObject::connect(box, &CXEditBox::editFocusIn, [&](int id) { heard.push_back("in " + std::to_string(id)); });
  QObject::connect(box, &CXEditBox::editFocusOut, [&](int id) { heard.push_back("out " + std::to_string(id)); });
  ShowActive(window);
  box->SetText("set by the program");
  box->Edit()->setFocus();
  QTest::keyClicks(box->Edit(), "ab");
  QTest::keyClick(box->Edit(), Qt::Key_Return);
  QTest::keyClick(box->Edit(), Qt::Key_Escape);
  other->setFocus();
  // The three changes are a, b and Enter. The text set by the program and Esc add none, although
  // the signals were connected before both.
  EXPECT_EQ(heard, (std::vector<std::string>{"in 1234", "change 1234", "change 1234", "change 1234", "out 1234"}));
  EXPECT_EQ(box->GetText(), "ab\nset by the program") << "Enter is a new line";
  EXPECT_TRUE(box->isVisible()) << "Esc closes nothing";
}
