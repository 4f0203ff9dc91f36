// The renumbering question, the name entry and the password dialog, offscreen, driven by keys
// and clicks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "apptesting.h"
#include "controls/confirmrenumbering.h"
#include "controls/entername.h"
#include "controls/enterpassword.h"
#include "modal.h"

using namespace dorvane;
using dorvane::testing::RunModal;
namespace win = valdo::win;

namespace {

// Finds a control by its object name, which is a number in text form. A miss is recorded as a
// failure with that name, but null is still returned.
template <class T>
T* Child(QWidget& dialog, const char* name) {
  T* child = dialog.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

TEST(ConfirmRenumbering, EnterAtOnceCancelsAndEachButtonAnswersItsCode) {
  {
    CConfirmRenumbering dialog;
    EXPECT_EQ(RunModal(dialog, [&] {
                QWidget* focused = dialog.focusWidget();
                // The focus starts on the cancel button, so pressing Return without reading the
                // question changes no ids.
                ASSERT_EQ(focused, Child<QPushButton>(dialog, "2"));
                QTest::keyClick(focused, Qt::Key_Return);
              }),
              win::IDCANCEL);
    EXPECT_EQ(dialog.windowTitle(), "ID reassign");
    EXPECT_EQ(Child<QLabel>(dialog, "1398")->text(), "Do you want to reassign the IDs?");
  }
  const struct {
    const char* button;
    int result;
    // Buttons \"6\" and \"1468\" both end with IDYES; only this flag tells the caller which of the
    // two was pressed.
    int fromCurrentValue;
  } cases[] = {{"6", win::IDYES, 0}, {"1468", win::IDYES, 1}, {"7", win::IDNO, 0}, {"2", win::IDCANCEL, 0}};
  for (const auto& c : cases) {
    // A fresh dialog for each row, so the flag set by \"1468\" cannot carry over into the rows
    // after it.
    CConfirmRenumbering dialog;
    EXPECT_EQ(RunModal(dialog, [&] { QTest::mouseClick(Child<QPushButton>(dialog, c.button), Qt::LeftButton); }),
              c.result)
        << c.button;
    EXPECT_EQ(dialog.IsFromCurrentValue(), c.fromCurrentValue) << c.button;
  }
  CConfirmRenumbering dialog;
  // The key goes to the dialog itself, not to a focused button, and gives the same result as
  // \"2\".
  EXPECT_EQ(RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), win::IDCANCEL);
}

TEST(EnterName, BlanksAreANameAndComeBackAsTyped) {
  CEnterName dialog;
  dialog.m_strTitle = "Please enter name.";
  dialog.m_strPrompt = "Please enter package name.";
  int result = RunModal(dialog, [&] {
    auto* ok = Child<QPushButton>(dialog, "1");
    // OK starts disabled because the name is empty. Three blanks enable it, since they count as
    // text and are not trimmed.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), Child<QLineEdit>(dialog, "1006"));
    QTest::keyClicks(Child<QLineEdit>(dialog, "1006"), "   ");
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_EQ(result, win::IDOK);
  EXPECT_EQ(dialog.m_strName, "   ");
  EXPECT_EQ(dialog.windowTitle(), "Please enter name.");
  EXPECT_EQ(Child<QLabel>(dialog, "1087")->text(), "Please enter package name.");
}

TEST(EnterName, APresetNameKeepsOkDisabledUntilEditedAndAnEmptyOneDisablesItAgain) {
  CEnterName dialog;
  // m_strName carries the name both ways: it fills the field when the dialog opens and receives
  // the text on OK.
  dialog.m_strName = "Old name";
  int result = RunModal(dialog, [&] {
    auto* ok = Child<QPushButton>(dialog, "1");
    auto* edit = Child<QLineEdit>(dialog, "1006");
    EXPECT_EQ(edit->text(), "Old name");
    // OK waits for an edit, not just for text, so an unchanged preset cannot be confirmed.
    EXPECT_FALSE(ok->isEnabled());
    // Moves the caret to the end so that the letter is appended whatever was selected on opening,
    // giving \"Old namer\".
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "r");
    EXPECT_TRUE(ok->isEnabled());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);  // the disabled default button does nothing
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(edit, "New");
    // The same key that did nothing on the empty field now accepts, because typing \"New\" has
    // enabled the button again.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(result, win::IDOK);
  EXPECT_EQ(dialog.m_strName, "New");
}

TEST(EnterName, CancelKeepsThePresetName) {
  CEnterName dialog;
  dialog.m_strName = "Kept";
  EXPECT_EQ(RunModal(dialog, [&] { QTest::mouseClick(Child<QPushButton>(dialog, "2"), Qt::LeftButton); }),
            win::IDCANCEL);
  // Only OK writes the field back, so the caller can keep using m_strName after a cancel.
  EXPECT_EQ(dialog.m_strName, "Kept");
}

TEST(EnterPassword, TheTypedPasswordIsHiddenAndReturnedOnOkOnly) {
  CEnterPasswordDialog dialog;
  int result = RunModal(dialog, [&] {
    auto* edit = Child<QLineEdit>(dialog, "1003");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.focusWidget(), edit);
    // A semicolon and a quote have a meaning of their own in a connection string. The dialog must
    // return them as typed, leaving any quoting to the caller.
    QTest::keyClicks(edit, "s;e\"cret");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(result, win::IDOK);
  EXPECT_EQ(dialog.GetPassword(), "s;e\"cret");
  EXPECT_EQ(dialog.windowTitle(), "Enter ODBC Connection Password");

  // AskPasswordWithDialog creates its own dialog and blocks until it closes, so the handler has to
  // be waiting beforehand.
  dorvane::testing::OnNextModal<CEnterPasswordDialog>([](CEnterPasswordDialog& d) {
    QTest::keyClicks(d.findChild<QLineEdit*>("1003"), "typed");
    QTest::mouseClick(d.findChild<QPushButton*>("2"), Qt::LeftButton);
  });
  // Text was typed before the cancel, so this shows that it is discarded; no value is distinct
  // from an empty password.
  EXPECT_EQ(AskPasswordWithDialog(), std::nullopt);
}

}  // namespace
