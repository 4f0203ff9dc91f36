// The matrix window offscreen over the small project: opening without a kind, the rebuild,
// header sorts, the cell popups and the colouring of unrelated rows and columns.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include "matrix/gridview.h"
#include "matrixfixture.h"
#include "ui/grid/gridcontrol.h"

namespace dorvane::testing {
namespace {

class MatrixWindowTest : public MatrixProject {
 protected:
  template <class W = QWidget>
  W* Control(CGridView& view, int id) {
    return view.findChild<W*>(QString::number(id));
  }
  void ChooseKind(CGridView& view, int kind) {
    auto* combo = Control<QComboBox>(view, 1194);
    combo->setCurrentIndex(combo->findData(kind));
    view.OnKindChanged();
  }
  std::vector<std::string> RowOrder(CGridView& view) {
    std::vector<std::string> out;
    for (int r = 1; r < view.Grid()->GetRowCount(); ++r) out.push_back(view.Grid()->GetItemText(r, 0).toStdString());
    return out;
  }
};

TEST_F(MatrixWindowTest, OpenedWithoutKindWaitsForOneAndUpdateAsksForIt) {
  CGridView view(-1, services_);
  EXPECT_EQ(view.windowTitle(), "Matrix");
  EXPECT_FALSE(Control(view, 1381)->isEnabled());
  EXPECT_FALSE(Control(view, 1154)->isEnabled());
  EXPECT_FALSE(Control(view, 1266)->isEnabled());
  EXPECT_FALSE(Control(view, 1385)->isEnabled());
  EXPECT_EQ(view.Grid()->GetRowCount(), 0);

  EXPECT_FALSE(view.UpdateMatrix());
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Please select the type of horizontal axis."}));
  ChooseKind(view, kMatrixRequirement);
  EXPECT_FALSE(Control(view, 1266)->isEnabled());  // choosing alone builds nothing
  EXPECT_EQ(view.Grid()->GetRowCount(), 0);
  ASSERT_TRUE(view.UpdateMatrix());
  EXPECT_EQ(view.windowTitle(), "Relationships between Requirement and Requirement");
  EXPECT_TRUE(Control(view, 1266)->isEnabled());
  EXPECT_EQ(view.Grid()->GetRowCount(), 5);
  EXPECT_EQ(view.Grid()->GetColumnCount(), 5);
  EXPECT_EQ(view.Grid()->GetItemImage(1, 2), kMarkToColumn);
  EXPECT_EQ(view.Grid()->GetItemFont(0, 1).escapement, 900);
}

TEST_F(MatrixWindowTest, HeaderClicksGiveTheFirstMarkOrderTheSecondThenTheBuildOrder) {
  CGridView view(kMatrixRequirement, services_);
  ASSERT_FALSE(view.HasInitError());
  const std::vector<std::string> built{"A-1 Alpha", "B-2 Beta", "Gamma", "D-4 Delta"};
  ASSERT_EQ(RowOrder(view), built);
  // Column A: Alpha diagonal (read-only), Beta "<", Gamma none, Delta ">?".
  view.OnHeaderClick(1);
  EXPECT_EQ(RowOrder(view), (std::vector<std::string>{"D-4 Delta", "B-2 Beta", "Gamma", "A-1 Alpha"}));
  view.OnHeaderClick(1);
  EXPECT_EQ(RowOrder(view), (std::vector<std::string>{"B-2 Beta", "D-4 Delta", "Gamma", "A-1 Alpha"}));
  view.OnHeaderClick(1);
  EXPECT_EQ(RowOrder(view), built);
  EXPECT_EQ(view.Grid()->GetSortColumn(), -1);
  // The row headers: by title, then reversed.
  view.OnHeaderClick(0);
  EXPECT_EQ(RowOrder(view), (std::vector<std::string>{"A-1 Alpha", "B-2 Beta", "D-4 Delta", "Gamma"}));
  view.OnHeaderClick(0);
  EXPECT_EQ(RowOrder(view), (std::vector<std::string>{"Gamma", "D-4 Delta", "B-2 Beta", "A-1 Alpha"}));
}

TEST_F(MatrixWindowTest, CellPopupsOfferTheKindsCommandsAndNoneOverReadOnlyCells) {
  struct Case {
    int kind;
    std::vector<bool> enabled;  // 32919, 32917, 32918
  };
  ASSERT_TRUE(h_.data->SetCasheMemberList("Ann##"));
  const Case cases[] = {{kMatrixRequirement, {true, true, true}}, {kMatrixMember, {false, true, true}},
                        {kMatrixUseCase, {true, false, true}}};
  for (const Case& c : cases) {
    CGridView view(-1, services_);
    ChooseKind(view, c.kind);
    view.UpdateMatrix();
    if (view.Grid()->GetColumnCount() < 2) {
      // No use cases in the project: one column of the grid's own stands in for the popup.
      view.Grid()->SetColumnCount(2);
    }
    auto menu = view.MakeCellPopup(2, 1);
    std::vector<bool> enabled;
    std::vector<std::string> ids;
    for (QAction* a : menu->actions()) {
      enabled.push_back(a->isEnabled());
      ids.push_back(a->objectName().toStdString());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"32919", "32917", "32918"}));
    EXPECT_EQ(enabled, c.enabled) << c.kind;
    auto corner = view.MakeCornerPopup();
    for (QAction* a : corner->actions()) {
      if (a->objectName() == "32912" || a->objectName() == "32913") {
        EXPECT_EQ(a->isEnabled(), c.kind == kMatrixRequirement) << c.kind;
      }
    }
  }
  CGridView view(kMatrixRequirement, services_);
  view.Grid()->SetSelectedCell(2, 1);
  view.Grid()->SetItemState(1, 1, view.Grid()->GetItemState(1, 1) | valdo::ui::GridState::Selected);  // the diagonal
  auto menu = view.MakeCellPopup(2, 1);
  for (QAction* a : menu->actions()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MatrixWindowTest, CellCommandsRunInClickOrderOverTheSelection) {
  CGridView view(kMatrixRequirement, services_);
  // (C, A) then (D, B): both empty; "<" added on both, in that order.
  view.Grid()->SetSelectedCell(3, 1);
  view.Grid()->SetItemState(4, 2, valdo::ui::GridState::Selected);
  view.ApplyCellCommand(kCellAddToRow);
  EXPECT_EQ(view.Grid()->GetItemImage(3, 1), kMarkToRow);
  EXPECT_EQ(view.Grid()->GetItemImage(4, 2), kMarkToRow);
  EXPECT_EQ(ConnectorCount(0, 2), 1);
  EXPECT_EQ(ConnectorCount(1, 3), 1);
  ASSERT_GE(hints_.size(), 4u);
  EXPECT_EQ(std::get<1>(hints_[1]), handles_[0]);
  EXPECT_EQ(std::get<1>(hints_[3]), handles_[1]);
}

TEST_F(MatrixWindowTest, ColorsUnrelatedActAtTheNextRebuild) {
  CGridView view(kMatrixRequirement, services_);
  const QColor red(200, 0, 0);
  Control<QCheckBox>(view, 1088)->setChecked(true);
  Control<QCheckBox>(view, 1055)->setChecked(true);
  // Deleting B <-> C leaves Gamma's row and column without any mark.
  view.Grid()->SetSelectedCell(2, 3);
  view.ApplyCellCommand(kCellDelete);
  EXPECT_EQ(view.Grid()->GetItemImage(3, 2), kMarkNone);
  EXPECT_NE(view.Grid()->GetItemBkColour(0, 3), red);  // not before the rebuild
  ASSERT_TRUE(view.UpdateMatrix());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(view.Grid()->GetItemBkColour(i, 3), red) << "column, row " << i;
    EXPECT_EQ(view.Grid()->GetItemBkColour(3, i), red) << "row, column " << i;
  }
  EXPECT_NE(view.Grid()->GetItemBkColour(0, 2), red);
  EXPECT_NE(view.Grid()->GetItemBkColour(2, 0), red);
}

TEST_F(MatrixWindowTest, ExportsWriteTheGridAndAskFirstWhenLarge) {
  CGridView view(kMatrixRequirement, services_);
  std::string path = (valdo::testsupport::NewFolder("out") / "m.csv").string();
  view.askSavePath = [&](bool) { return std::pair{path, 1}; };
  view.ExportMatrixCsv();
  EXPECT_EQ(valdo::testsupport::ReadFile(path).substr(0, 4), "\xEF\xBB\xBF,");
  EXPECT_EQ(boxes_.Texts().back(), "Exported to CSV document successfully");
  view.askSavePath = [&](bool) { return std::pair{std::string("/no/such/folder/m.rtf"), 1}; };
  view.ExportMatrixRtf();
  EXPECT_EQ(boxes_.Texts().back(), "Failed to create file (/no/such/folder/m.rtf).");
  view.Grid()->SetRowCount(26);
  boxes_.Answer("Since there are more than 25 rows", valdo::win::IDNO);
  boxes_.Clear();
  view.ExportMatrixRtf();
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].type & valdo::win::MB_DEFBUTTON2, valdo::win::MB_DEFBUTTON2);
}

}  // namespace
}  // namespace dorvane::testing

namespace dorvane::testing {
namespace {

TEST_F(MatrixWindowTest, ChangedInputsAreColouredUntilTheNextRebuild) {
  h_.session.OptionMap["ModifiedBkColor"] = std::to_string(0x00FFFF);  // yellow as a colour reference
  CGridView view(kMatrixRequirement, services_);
  auto* rows = Control<QCheckBox>(view, 1055);
  const QColor before = rows->palette().color(QPalette::Button);
  rows->setChecked(true);
  EXPECT_EQ(rows->palette().color(QPalette::Button), QColor(255, 255, 0));
  view.SetTargetPackage(static_cast<int32_t>(package_));
  EXPECT_EQ(Control(view, 1379)->palette().color(QPalette::Base), QColor(255, 255, 0));
  ASSERT_TRUE(view.UpdateMatrix());
  EXPECT_EQ(rows->palette().color(QPalette::Button), before);
  EXPECT_NE(Control(view, 1379)->palette().color(QPalette::Base), QColor(255, 255, 0));
}

}  // namespace
}  // namespace dorvane::testing
