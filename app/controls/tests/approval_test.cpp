// Approval over a fixture project on the real module: what may be approved, the walk to the
// next finished row, the saved approval and its refusal; the dialog offscreen.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "controls/approvalcontroller.h"
#include "controls/approvedialog.h"
#include "dialogfixture.h"
#include "modal.h"
#include "resources/stringtable.h"
#include "shell/profile.h"

using namespace dorvane;
using dorvane::testing::DialogProject;
using dorvane::testing::RunModal;

namespace {

// Each test sets the statuses of the rows, opens the project and then drives the controller. The
// host stands in for the list view: its rows and focus steer the walk, and its updates record what
// was announced.
class Approval : public DialogProject {
 protected:
  ApprovalController controller_{data_, session_, host_};
};

// Rows count from 0 and requirement ids from 1, so the move from row 0 to row 2 leads from
// REQ00001 to REQ00003. Below that row nothing is finished, which is why both moves go off while
// approval itself stays possible.
TEST_F(Approval, TheLastFinishedRowDisablesBothMoves) {
  Statuses({"Done", "Proposed", "Done", "Proposed", "Proposed"});
  Open();
  ASSERT_TRUE(controller_.SetRequirement(host_.rows[0]));
  host_.focus = 0;
  const ApprovalView& first = controller_.ShowRequirement();
  EXPECT_EQ(first.id, "REQ00001");
  EXPECT_EQ(first.summary, "Requirement 1");
  EXPECT_NE(first.detail.find("thing 1"), std::string::npos);
  EXPECT_TRUE(first.approveEnabled);
  EXPECT_TRUE(first.nextEnabled);
  EXPECT_TRUE(first.approveAndNextEnabled);

  ASSERT_TRUE(controller_.Next()) << "the unfinished second row is passed over";
  EXPECT_EQ(host_.focus, 2);
  EXPECT_EQ(controller_.View().id, "REQ00003");
  EXPECT_FALSE(controller_.View().nextEnabled);
  EXPECT_FALSE(controller_.View().approveAndNextEnabled);
  EXPECT_TRUE(controller_.View().approveEnabled);
  // Moving on announces only the selection of the new row; a refresh would mean that something had
  // been approved.
  EXPECT_EQ(host_.updates, (std::vector<std::pair<int, int32_t>>{{hint::kSelectElement, host_.rows[2]}}));
  EXPECT_TRUE(Boxes().empty());
}

// Each table row gives the status of the requirement, then the statuses passed to Open as approved
// and finished, and the message expected. Unlike a proposed requirement, these are accepted by
// SetRequirement and shown, but with approval disabled.
TEST_F(Approval, ApprovedAndUnderReviewAreRefusedWithTheirReason) {
  struct Row {
    const char* status;
    const char* approve;
    const char* finish;
    const char* message;
  } rows[] = {
      {"Approved", "Approved", "Done", "This requirement is already approved."},
      {"Review", "Approved", "Done", "This requirement is still under review."},
      {"Done", "Done", "Done", "This requirement is already approved."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status + std::string(" / ") + row.approve);
    // The framework calls these two once per test, so they are repeated by hand to give each table
    // row a fresh project. The message list is cleared as well, because each row's message is
    // compared alone.
    TearDown();
    SetUp();
    boxes_.Clear();
    Statuses({row.status, "Done"}, {true, true});
    Open(row.approve, row.finish);
    host_.focus = 0;
    // A new controller for each round, so that nothing set in an earlier one carries over.
    ApprovalController controller(data_, session_, host_);
    ASSERT_TRUE(controller.SetRequirement(host_.rows[0]));
    const ApprovalView& view = controller.ShowRequirement();
    EXPECT_FALSE(view.approveEnabled);
    EXPECT_TRUE(view.nextEnabled);
    // Follows from the refused approval: the combined button needs both halves, though moving on
    // alone is still allowed.
    EXPECT_FALSE(view.approveAndNextEnabled);
    EXPECT_EQ(Boxes(), std::vector<std::string>{row.message});
    ASSERT_TRUE(controller.Next());
    // The second requirement is "Done" in each round. It can be approved in the first two, where
    // approved and finished differ, but not in the third, where both are "Done".
    EXPECT_EQ(controller.View().approveEnabled, std::string(row.approve) != row.finish)
        << "when both statuses agree, every finished requirement counts as approved";
  }
}

TEST_F(Approval, ApprovalSetsTheStatusUserAndFlagsAndAnnouncesOnce) {
  Statuses({"Done", "Done"});
  Open();
  ASSERT_TRUE(controller_.SetRequirement(host_.rows[0]));
  host_.focus = 0;
  controller_.ShowRequirement();
  ASSERT_TRUE(controller_.Approve());
  EXPECT_EQ(StatusOf(0), "Approved");
  // Fetched after the approval, so the flags and the user are read from the result and not from an
  // earlier object.
  auto stored = Requirement(0);
  EXPECT_TRUE(stored->get_IsApproved());
  EXPECT_TRUE(stored->get_IsLocked());
  EXPECT_EQ(stored->get_ApprovedUser(), "reviewer");
  EXPECT_EQ(host_.updates, (std::vector<std::pair<int, int32_t>>{{hint::kRefreshElement, host_.rows[0]}}));
  // The requirement's locked flag is set above while this table stays empty: the flag and the lock
  // record are separate things.
  EXPECT_EQ(SqlText("select count(*) from t_seclocks"), "0") << "no lock without user security";
}

TEST_F(Approval, ANonFinishedElementGivesFalseAndEmptyFields) {
  Statuses({"Proposed", "Done"});
  Open();
  EXPECT_FALSE(controller_.SetRequirement(host_.rows[0]));
  EXPECT_FALSE(controller_.HasRequirement());
  // The id of a package is turned down in the same way as an unfinished requirement.
  EXPECT_FALSE(controller_.SetRequirement(fixture_.rootPackageId)) << "no requirement at all";
  host_.focus = 0;
  const ApprovalView& view = controller_.ShowRequirement();
  EXPECT_FALSE(view.hasRequirement);
  EXPECT_EQ(view.id, "");
  // With no requirement the buttons stay enabled, so their state does not prove that there is
  // something to approve; Approve has to check for itself and returns false.
  EXPECT_TRUE(view.approveEnabled);
  EXPECT_TRUE(view.nextEnabled);
  EXPECT_TRUE(view.approveAndNextEnabled);
  EXPECT_FALSE(controller_.Approve()) << "nothing to approve";
  EXPECT_TRUE(host_.updates.empty());
}

TEST_F(Approval, ARefusedSaveShowsItsReasonAndAnnouncesNothing) {
  Statuses({"Done", "Done"});
  Open();
  ASSERT_TRUE(controller_.SetRequirement(host_.rows[0]));
  host_.focus = 0;
  controller_.ShowRequirement();
  // Taken before the refused save, so that the checks at the end compare with the real earlier
  // values instead of assuming them.
  const bool locked = Requirement(0)->get_IsLocked();
  const std::string approvedUser = Requirement(0)->get_ApprovedUser();
  // The package comes under version control, checked in: the library refuses to write.
  Sql("update t_package set IsControlled = 1, VCStatus = 0 where Package_ID = " +
      std::to_string(fixture_.packageIds[0]));
  EXPECT_FALSE(controller_.Approve());
  EXPECT_EQ(host_.Count(hint::kRefreshElement), 0);
  // Stops the test here if there is no message, since the next line reads the first one.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "You need to checkout the parent package in Tarvolin.");
  EXPECT_EQ(StatusOf(0), "Done");
  // The shared object, which the views show and the next save stores, holds what is stored.
  auto shared = Requirement(0);
  // A refused save must also undo what was set on the shared object; otherwise the approval would
  // show in the views and be stored by a later save.
  EXPECT_FALSE(shared->get_IsApproved());
  EXPECT_EQ(shared->get_IsLocked(), locked);
  EXPECT_EQ(shared->get_Status(), "Done");
  EXPECT_EQ(shared->get_ApprovedUser(), approvedUser);
}

TEST_F(Approval, AListThatRepeatsARefusedHandleEnds) {
  Statuses({"Done", "Proposed", "Proposed"});
  Open();
  ASSERT_TRUE(controller_.SetRequirement(host_.rows[0]));
  host_.focus = 0;
  host_.answerAnyway = true;  // answers the unfinished row below, again and again
  controller_.ShowRequirement();
  EXPECT_FALSE(controller_.Next());
  // The list has three rows, so asking more than three times would mean the walk was going round
  // on the same handle.
  EXPECT_LE(host_.asked, 3);
  EXPECT_FALSE(controller_.View().nextEnabled);
  EXPECT_FALSE(controller_.View().approveAndNextEnabled);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"No requirement to be approved next."});
  // A walk that finds nothing must not select the refused row on its way.
  EXPECT_TRUE(host_.updates.empty());
}

// Covers one whole sitting: approve the first requirement and move to the second, find no further
// move, change the size, close, and open a second dialog that must come up in that size.
TEST_F(Approval, TheDialogApprovesAndMovesOnAndRemembersItsSize) {
  Statuses({"Done", "Done", "Approved"});
  Open();
  host_.focus = 0;
  QSize initial;
  {
    // The block ends the first dialog's life before the stored size and statuses are checked.
    CApproveDialog dialog(data_, session_, host_);
    ASSERT_TRUE(dialog.SetRequirement(host_.rows[0]));
    RunModal(dialog, [&] {
      // The minimum size serves as the reference for all later sizes, so the test does not depend
      // on fonts or style.
      initial = dialog.minimumSize();
      EXPECT_EQ(dialog.findChild<QLabel*>("1062")->text(), "REQ00001");
      auto* approveNext = dialog.findChild<QPushButton*>("1444");
      ASSERT_TRUE(approveNext->isEnabled());
      QTest::mouseClick(approveNext, Qt::LeftButton);
      EXPECT_EQ(dialog.findChild<QLabel*>("1062")->text(), "REQ00002");
      EXPECT_FALSE(dialog.findChild<QPushButton*>("1044")->isEnabled()) << "the third row is approved, not finished";
      EXPECT_FALSE(approveNext->isEnabled());
      dialog.resize(initial.width() + 40, initial.height() + 30);
      dialog.resize(10, 10);
      EXPECT_EQ(dialog.size(), initial) << "not below the template";
      // The attempt to shrink has put the dialog back to its minimum, so the larger size is set
      // again as the one to be remembered.
      dialog.resize(initial.width() + 40, initial.height() + 30);
      QTest::mouseClick(dialog.findChild<QPushButton*>("2"), Qt::LeftButton);
    });
  }
  EXPECT_EQ(StatusOf(0), "Approved");
  // The second requirement was only shown; moving to it must not approve it.
  EXPECT_EQ(StatusOf(1), "Done");
  // The order counts: the approved row is refreshed first, then the next row is selected.
  EXPECT_EQ(host_.updates, (std::vector<std::pair<int, int32_t>>{{hint::kRefreshElement, host_.rows[0]},
                                                                  {hint::kSelectElement, host_.rows[1]}}));
  EXPECT_EQ(GetProfileString(kSettingsSection, "ApproveDlgCX", ""), std::to_string(initial.width() + 40));
  // No requirement is set on this dialog, as only the restored size is of interest.
  CApproveDialog again(data_, session_, host_);
  RunModal(again, [&] {
    EXPECT_EQ(again.size(), QSize(initial.width() + 40, initial.height() + 30));
    // Ends the modal run, which would otherwise wait for a user.
    again.reject();
  });
}

}  // namespace
