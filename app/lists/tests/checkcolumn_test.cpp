// The selection column of requirement lists: its count and header icon through clicks and the
// header commands, over rows of the fixture project in a real report control.
#include <gtest/gtest.h>

#include "listfixture.h"

namespace dorvane {
namespace {

class CheckColumn : public testing::ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    // Set before the provider and the control are made, so that their columns include 365, the
    // flag column one of the tests looks up.
    session_.OptionMap["RequirementListItemList"] = "177,178,365,";
    provider_ = Provider(ListDataKind::Requirement, 0);
    control_ = Control(*provider_);
    column_ = CListColumnCheckBox::Find(*control_);
    ASSERT_TRUE(column_);
    // The tests count on exactly seven rows. A fatal failure in SetUp keeps the test body from
    // running with a null column or other rows.
    ASSERT_EQ(control_->recordCount(), 7);
  }
  CListRecordItemCheckBox* Cell(int i) { return column_->CellOf(i); }
  // Calls the cell's handler directly with the arguments for its row and column; no mouse event is
  // involved.
  void Click(int i) { Cell(i)->onClick(control_->itemArgs(control_->record(i), column_)); }

  std::unique_ptr<CListRecordDatas> provider_;
  // Declared after the provider, so it is destroyed first, while the provider still exists.
  std::unique_ptr<valdo::ui::ReportControl> control_;
  CListColumnCheckBox* column_ = nullptr;
};

TEST_F(CheckColumn, CountAndHeaderIconFollowTheChecks) {
  EXPECT_EQ(column_->internalName().toStdString(), "_ColumnCheckBox");
  EXPECT_FALSE(column_->isSortable());
  EXPECT_EQ(column_->headerIcon(), kIconUnchecked);
  Click(0);
  EXPECT_EQ(column_->GetCheckedCount(), 1);
  EXPECT_EQ(column_->headerIcon(), kIconSomeChecked);
  Cell(1)->SetCheckedNotify(*control_, true);
  Cell(1)->SetCheckedNotify(*control_, true);
  EXPECT_EQ(column_->GetCheckedCount(), 2) << "a repeated check does not drift the count";
  column_->CheckAll();
  EXPECT_EQ(column_->GetCheckedCount(), 7) << "Check All with some checked";
  EXPECT_EQ(column_->headerIcon(), kIconChecked);
  Click(3);
  EXPECT_EQ(column_->GetCheckedCount(), 6);
  // Six of seven are checked with row 3 open, so inverting leaves row 3 as the only checked one.
  column_->InvertAll();
  EXPECT_EQ(column_->GetCheckedCount(), 1);
  EXPECT_TRUE(Cell(3)->isChecked());
  column_->OnHeaderClick();
  EXPECT_EQ(column_->GetCheckedCount(), 0) << "a header click clears when a row is checked";
  EXPECT_EQ(column_->headerIcon(), kIconUnchecked);
  // With nothing checked, the same click checks every row.
  column_->OnHeaderClick();
  EXPECT_EQ(column_->GetCheckedCount(), 7);
  column_->ClearAll();
  EXPECT_EQ(column_->headerIcon(), kIconUnchecked);
}

TEST_F(CheckColumn, CheckEditableChecksOnlyEditableRows) {
  // The library locks finished requirements: Done and Finished are read-only rows already.
  ASSERT_FALSE(RowOf(*control_, "Done")->isEditable());
  ASSERT_FALSE(RowOf(*control_, "Finished")->isEditable());
  control_->record(2)->setEditable(false);
  column_->CheckEditable();
  // Seven rows less "Done", "Finished" and row 2 leave four.
  EXPECT_EQ(column_->GetCheckedCount(), 4);
  EXPECT_FALSE(Cell(2)->isChecked());
  EXPECT_TRUE(Cell(0)->isChecked());
  EXPECT_EQ(column_->headerIcon(), kIconSomeChecked);
  for (int i = 0; i < control_->recordCount(); ++i) control_->record(i)->setEditable(false);
  // With no editable row left, the four earlier checks must go as well, not merely stay unchanged.
  column_->CheckEditable();
  EXPECT_EQ(column_->GetCheckedCount(), 0) << "none editable";
  EXPECT_EQ(column_->headerIcon(), kIconUnchecked);
}

TEST_F(CheckColumn, TheSelectionCellOfAReadOnlyRowStillTogglesButItsFlagCellsDoNot) {
  valdo::ui::ReportRecord* row = control_->record(0);
  row->setEditable(false);
  Click(0);
  EXPECT_TRUE(Cell(0)->isChecked());
  valdo::ui::ReportColumn* flagColumn = control_->findColumn("365");
  ASSERT_TRUE(flagColumn);
  auto* flag = dynamic_cast<CListRecordItemCheck*>(row->item(flagColumn->itemIndex()));
  ASSERT_TRUE(flag);
  // The flag may start either way; the test needs only that the click leaves it as it was.
  const bool before = flag->isChecked();
  EXPECT_FALSE(flag->onClick(control_->itemArgs(row, flagColumn)));
  EXPECT_EQ(flag->isChecked(), before);
  valdo::ui::ReportItemMetrics metrics;
  flag->getItemMetrics(control_->itemArgs(row, flagColumn), metrics);
  EXPECT_EQ(metrics.iconIndex, before ? kIconCheckedInactive : kIconUncheckedInactive);
  Cell(0)->getItemMetrics(control_->itemArgs(row, column_), metrics);
  // Being read-only changes the icon of the flag cell but not of the selection cell.
  EXPECT_EQ(metrics.iconIndex, kIconChecked);
}

TEST_F(CheckColumn, RemovingTheLastRowLeavesIconFourAndCountZero) {
  column_->CheckAll();
  while (control_->recordCount() > 0) {
    // Unchecked before its removal, so the count falls along with the row. The next row then moves
    // to index 0, which is why both calls keep using 0.
    Cell(0)->SetCheckedNotify(*control_, false);
    control_->removeRecord(control_->record(0));
  }
  // With no rows, zero checked is also all of them; the header must still show the unchecked icon.
  column_->UpdateHeaderIcon();
  EXPECT_EQ(column_->GetCheckedCount(), 0);
  EXPECT_EQ(column_->headerIcon(), kIconUnchecked);
}

}  // namespace
}  // namespace dorvane
