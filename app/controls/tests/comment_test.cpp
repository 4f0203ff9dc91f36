// The comment dialog over a fixture project on the real module: what is stored and announced.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "controls/commentcontroller.h"
#include "controls/commentdialog.h"
#include "controls/xeditbox.h"
#include "dialogfixture.h"
#include "modal.h"
#include "tessaly/attached.h"

using namespace dorvane;
using dorvane::testing::DialogProject;
using dorvane::testing::RunModal;

namespace {

using Comment = DialogProject;

// Each round tries the empty text first and a real one next on the same controller, which shows
// that a refusal leaves it usable. Three blanks count as text and are stored untrimmed.
TEST_F(Comment, BlanksAreStoredTheEmptyTextRefusedAndPublicGivesFlagOne) {
  Open();
  struct Row {
    std::string text;
    bool isPublic;
  } rows[] = {{"   ", false}, {"Looks right.", true}};
  for (const Row& row : rows) {
    // Both rounds share the host, so its list is emptied for the count of exactly one update to
    // belong to this round.
    host_.updates.clear();
    CommentController controller(session_, host_, Requirement(0));
    EXPECT_EQ(controller.Store("", row.isPublic), CommentController::Result::EmptyText);
    EXPECT_EQ(Boxes().back(), "Please enter comments.");
    EXPECT_TRUE(host_.updates.empty());
    ASSERT_EQ(controller.Store(row.text, row.isPublic), CommentController::Result::Stored);
    ASSERT_EQ(host_.updates.size(), 1u);
    EXPECT_EQ(host_.updates[0].first, hint::kElementChanged);
    EXPECT_EQ(host_.updates[0].second, controller.StoredHandle());
    EXPECT_NE(controller.StoredHandle(), host_.rows[0]) << "the comment's handle, not the requirement's";
  }
  auto list = Requirement(0)->GetCommentItemList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Count(), 2);
  // Keyed by the text, so the check does not depend on the order in which the list returns the
  // comments.
  std::map<std::string, int32_t> flags;
  for (int i = 0; i < list->Count(); ++i) {
    flags[list->GetAt(i)->get_Detail()] = list->GetAt(i)->get_StatusFlag();
    EXPECT_EQ(list->GetAt(i)->get_User(), "reviewer");
  }
  EXPECT_EQ(flags, (std::map<std::string, int32_t>{{"   ", 0}, {"Looks right.", 1}}));
}

TEST_F(Comment, TheDialogShowsTheOpeningTimeAndStoresOnOk) {
  Open();
  CComment dialog(session_, host_, Requirement(1));
  // Taken before the dialog runs and compared with label 1084 after OK, so a time read anew at
  // storing would show as a difference.
  const std::string opened = dialog.Controller().DateText();
  EXPECT_FALSE(opened.empty());
  EXPECT_EQ(dialog.findChild<QLabel*>("1169")->text(), "REQ00002");
  EXPECT_EQ(dialog.findChild<QLabel*>("1085")->text(), "reviewer");
  // The callback plays the user while the dialog is open: it types the text, ticks the public box
  // and presses OK, the button named "1".
  EXPECT_EQ(RunModal(dialog, [&] {
              dialog.findChild<CXEditBox*>("1004")->SetText("From the dialog");
              dialog.findChild<QCheckBox*>("1057")->setChecked(true);
              QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
            }),
            valdo::win::IDOK);
  EXPECT_EQ(dialog.findChild<QLabel*>("1084")->text().toStdString(), opened);
  auto list = Requirement(1)->GetCommentItemList();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetAt(0)->get_Detail(), "From the dialog");
  EXPECT_EQ(list->GetAt(0)->get_StatusFlag(), 1);
  EXPECT_EQ(host_.Count(hint::kElementChanged), 1);
}

TEST_F(Comment, WithoutALoginUserOnlyCancelRemains) {
  Open();
  // Open sets the login name to "reviewer", so it is cleared after that call and before the dialog
  // is built.
  session_.m_strLoginUserName.clear();
  CComment dialog(session_, host_, Requirement(0));
  EXPECT_FALSE(dialog.findChild<QPushButton*>("1")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("1057")->isEnabled());
}

// The trigger is added after Open, so it hits the storing of the comment and not the preparation
// of the project. The user gets the general message, and no view update is sent.
TEST_F(Comment, AFailingAddNewShows502AndStaysOpen) {
  Open();
  CommentController controller(session_, host_, Requirement(0));
  // The comment's note element cannot be written once the database refuses every insert.
  Sql("create trigger refuse before insert on t_object begin select raise(abort, 'refused'); end");
  EXPECT_EQ(controller.Store("text", false), CommentController::Result::Failed);
  EXPECT_EQ(Boxes().back(), "unexpected error occurred.");
  EXPECT_TRUE(host_.updates.empty());
}

// Storing takes two steps, an insert and then an update with the text. The trigger lets the first
// through and fails the second, so the controller has to remove the element it has already added.
TEST_F(Comment, ARefusedUpdateTakesBackTheCommentAddNewStoredAndAnnouncesNothing) {
  Open();
  // Both counts are taken before the attempt, because the project already holds other elements;
  // the test compares before and after.
  const std::string objects = SqlText("select count(*) from t_object");
  const int listed = Requirement(0)->GetCommentItemList()->Count();
  CommentController controller(session_, host_, Requirement(0));
  // The new comment is inserted, but its text cannot be written.
  Sql("create trigger refuse before update on t_object begin select raise(abort, 'refused'); end");
  EXPECT_EQ(controller.Store("Never stored", false), CommentController::Result::Failed);
  Sql("drop trigger refuse");
  // Stops the test if no message came, since back() on an empty vector is undefined.
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("refused"), std::string::npos) << Boxes().back();
  EXPECT_TRUE(host_.updates.empty()) << "no comment to announce";
  // SqlText opens its own connection, so this compares what is committed in the file, while the
  // next check covers the library's list.
  EXPECT_EQ(SqlText("select count(*) from t_object"), objects) << "the empty private comment is gone";
  EXPECT_EQ(Requirement(0)->GetCommentItemList()->Count(), listed);
}

}  // namespace
