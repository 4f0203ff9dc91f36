// The matrix window offscreen over the small project: opening without a kind, the rebuild,
// header sorts, the cell popups and the colouring of unrelated rows and columns.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "matrix/gridview.h"
#include "matrixfixture.h"
#include "ui/grid/gridcontrol.h"
#include "ui/images/imagemanager.h"

namespace dorvane::testing {
namespace {

// Drives CGridView over the fixture's four requirements (Alpha, Beta, Gamma, Delta) and checks
// what a user would find in the grid, menus, message boxes and files. A test picks a kind, either
// in the constructor or through ChooseKind followed by UpdateMatrix, then calls the window's
// handlers directly and reads the grid back. Row 0 and column 0 hold the titles, so requirement n
// sits at index n + 1 in both directions. Selection state in the grid is the input of the cell
// commands and popups, so it is set before they are called. The fixture's boxes_ and hints_ record
// what the window reports.
class MatrixWindowTest : public MatrixProject {
 protected:
  // Widgets are found by their control number, which is their object name in decimal. The result
  // is null when the number is absent or belongs to a widget that is not a W.
  template <class W = QWidget>
  W* Control(CGridView& view, int id) {
    return view.findChild<W*>(QString::number(id));
  }
  // Calls OnKindChanged itself, so the handler runs even when the combo already stood on that
  // kind. A kind that is not listed makes findData return -1, which clears the selection.
  void ChooseKind(CGridView& view, int kind) {
    auto* combo = Control<QComboBox>(view, 1194);
    combo->setCurrentIndex(combo->findData(kind));
    view.OnKindChanged();
  }
  // Starts at row 1 because row 0 carries the column titles. A grid that has not been built gives
  // an empty list.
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

  // Without a kind the update must fail and leave exactly one message behind.
  EXPECT_FALSE(view.UpdateMatrix());
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Please select the type of horizontal axis."}));
  ChooseKind(view, kMatrixRequirement);
  EXPECT_FALSE(Control(view, 1266)->isEnabled());  // choosing alone builds nothing
  EXPECT_EQ(view.Grid()->GetRowCount(), 0);
  ASSERT_TRUE(view.UpdateMatrix());
  EXPECT_EQ(view.windowTitle(), "Relationships between Requirement and Requirement");
  EXPECT_TRUE(Control(view, 1266)->isEnabled());
  // Four requirements plus the title line give 5 in both directions.
  EXPECT_EQ(view.Grid()->GetRowCount(), 5);
  EXPECT_EQ(view.Grid()->GetColumnCount(), 5);
  // Row 1 is Alpha and column 2 is Beta, so this mark reads as Alpha pointing to Beta.
  EXPECT_EQ(view.Grid()->GetItemImage(1, 2), kMarkToColumn);
  // Escapement counts tenths of a degree: 900 turns the column titles by 90 degrees.
  EXPECT_EQ(view.Grid()->GetItemFont(0, 1).escapement, 900);
}

TEST_F(MatrixWindowTest, HeaderClicksGiveTheFirstMarkOrderTheSecondThenTheBuildOrder) {
  CGridView view(kMatrixRequirement, services_);
  ASSERT_FALSE(view.HasInitError());
  const std::vector<std::string> built{"A-1 Alpha", "B-2 Beta", "Gamma", "D-4 Delta"};
  ASSERT_EQ(RowOrder(view), built);
  // Column A: Alpha diagonal (read-only), Beta "<", Gamma none, Delta ">?".
  view.OnHeaderClick(1);
  // Marked rows come first, then the empty Gamma, and the read-only diagonal last.
  EXPECT_EQ(RowOrder(view), (std::vector<std::string>{"D-4 Delta", "B-2 Beta", "Gamma", "A-1 Alpha"}));
  view.OnHeaderClick(1);
  // The second click swaps just the two marked rows. Gamma and Alpha keep their places at the end,
  // so this is not a plain reversal.
  EXPECT_EQ(RowOrder(view), (std::vector<std::string>{"B-2 Beta", "D-4 Delta", "Gamma", "A-1 Alpha"}));
  view.OnHeaderClick(1);
  EXPECT_EQ(RowOrder(view), built);
  // -1 stands for no sort column, which the third click restores together with the build order.
  EXPECT_EQ(view.Grid()->GetSortColumn(), -1);
  // The row headers: by title, then reversed.
  view.OnHeaderClick(0);
  // Title order differs from build order, where Gamma precedes "D-4 Delta", so this click has a
  // visible effect.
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
    // Row 2, column 1 lies off the diagonal, so for requirements it is an editable cell and the
    // kind alone decides what is enabled.
    auto menu = view.MakeCellPopup(2, 1);
    std::vector<bool> enabled;
    std::vector<std::string> ids;
    for (QAction* a : menu->actions()) {
      enabled.push_back(a->isEnabled());
      ids.push_back(a->objectName().toStdString());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"32919", "32917", "32918"}));
    EXPECT_EQ(enabled, c.enabled) << c.kind;
    // Blank texts; the tips name the direction.
    std::vector<std::string> texts, tips;
    for (QAction* a : menu->actions()) {
      texts.push_back(a->text().toStdString());
      tips.push_back(a->toolTip().toStdString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{" ", " ", " "}));
    EXPECT_EQ(tips, (std::vector<std::string>{"Add a relation from the column to the row",
                                              "Add a relation from the row to the column", "Delete the relation"}));
    EXPECT_TRUE(menu->toolTipsVisible());
    auto corner = view.MakeCornerPopup();
    for (QAction* a : corner->actions()) {
      // These two corner entries depend on the kind: they are enabled for requirements and
      // disabled for the member and use case kinds.
      if (a->objectName() == "32912" || a->objectName() == "32913") {
        EXPECT_EQ(a->isEnabled(), c.kind == kMatrixRequirement) << c.kind;
      }
    }
  }
  CGridView view(kMatrixRequirement, services_);
  view.Grid()->SetSelectedCell(2, 1);
  // The flag is added with OR so that the cell keeps its other state bits. One read-only cell in
  // the selection is enough to disable the whole popup, although the cell it opens on is editable.
  view.Grid()->SetItemState(1, 1, view.Grid()->GetItemState(1, 1) | valdo::ui::GridState::Selected);  // the diagonal
  auto menu = view.MakeCellPopup(2, 1);
  for (QAction* a : menu->actions()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

// The arrows' green, as a picture or a shown menu holds it.
bool IsArrowGreen(QRgb c) { return qAlpha(c) > 128 && qGreen(c) > 100 && qRed(c) < 90 && qBlue(c) < 90; }

// A green pixel is counted twice, once as left or right and once as top or bottom. all() therefore
// adds one pair only; adding the four fields would double the total.
struct GreenMass {
  int left = 0, right = 0, top = 0, bottom = 0;
  int all() const { return left + right; }
};
GreenMass GreenIn(const QImage& image, QRect area) {
  GreenMass m;
  // Clipping to the image keeps pixel() from being asked for coordinates outside it.
  area &= image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      // QRect::center rounds down and the centre line counts as right or bottom. In a 16 by 15
      // picture the centre is (7, 7), so left has 7 columns against 9, and top 7 rows against 8.
      if (!IsArrowGreen(image.pixel(x, y))) continue;
      (x < area.center().x() ? m.left : m.right)++;
      (y < area.center().y() ? m.top : m.bottom)++;
    }
  return m;
}

// Brings icons to one requested size and one pixel format, so that comparing two results compares
// their pictures.
QImage Pixels(const QIcon& icon) {
  return icon.pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The menu's texts are blank: its pictures (toolbar 295, served by the image manager) are what a
// user reads, so they must show: "<" (an arrow to the left) on 32919, ">" (an arrow up) on 32917,
// nothing on 32918.
TEST_F(MatrixWindowTest, CellMenuShowsTheArrowsOfItsToolbar) {
  CGridView view(kMatrixRequirement, services_);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  std::unique_ptr<QMenu> menu = view.MakeCellPopup(3, 1);
  menu->popup(view.mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  // The grab comes after the menu is exposed, when its entries have been laid out and
  // actionGeometry can locate them in the picture.
  const QImage shown = menu->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const valdo::ui::ImageManager& toolbar = CellMenuImages();
  enum class Arrow { Left, Up, None };
  struct Case {
    const char* command;
    Arrow arrow;
  };
  const Case cases[] = {{"32919", Arrow::Left}, {"32917", Arrow::Up}, {"32918", Arrow::None}};
  const QList<QAction*> actions = menu->actions();
  // Must stop the test on failure, because the loop below indexes actions by the position of the
  // case.
  ASSERT_EQ(actions.size(), 3);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.command);
    QAction* action = actions[static_cast<int>(i)];
    EXPECT_EQ(action->objectName(), c.command);
    EXPECT_EQ(action->text(), " ");
    // The object name doubles as the key under which the toolbar images are looked up.
    const unsigned command = action->objectName().toUInt();
    const GreenMass onScreen = GreenIn(shown, menu->actionGeometry(action));
    // The delete entry has to be without a picture in three places: the action, the toolbar and
    // the pixels on screen. The checks after this block need an icon, hence the continue.
    if (c.arrow == Arrow::None) {
      EXPECT_TRUE(action->icon().isNull());
      EXPECT_FALSE(toolbar.HasIcon(command));
      EXPECT_EQ(onScreen.all(), 0);
      continue;
    }
    ASSERT_TRUE(toolbar.HasIcon(command));
    ASSERT_FALSE(action->icon().isNull());
    const QImage picture = Pixels(action->icon());
    EXPECT_EQ(picture, Pixels(toolbar.Icon(command))) << "the toolbar's picture";
    const GreenMass drawn = GreenIn(picture, picture.rect());
    // A minimum amount of green keeps a few stray pixels from deciding the direction. The head is
    // the broad part of the arrow, so the half that holds it has more green.
    ASSERT_GT(drawn.all(), 10);
    if (c.arrow == Arrow::Left)
      EXPECT_GT(drawn.left, drawn.right) << "the head points left";
    else
      EXPECT_GT(drawn.top, drawn.bottom) << "the head points up";
    // Half the green is enough, which leaves room for the menu drawing the picture slightly
    // differently: with 40 green pixels in the icon, more than 20 must be on screen.
    EXPECT_GT(onScreen.all(), drawn.all() / 2) << "the menu shows the picture";
  }
  EXPECT_NE(Pixels(actions[0]->icon()), Pixels(actions[1]->icon()));
  menu->close();
}

TEST_F(MatrixWindowTest, CellCommandsRunInClickOrderOverTheSelection) {
  CGridView view(kMatrixRequirement, services_);
  // (C, A) then (D, B): both empty; "<" added on both, in that order.
  view.Grid()->SetSelectedCell(3, 1);
  // Extends the selection by a second cell; SetSelectedCell alone set the first.
  view.Grid()->SetItemState(4, 2, valdo::ui::GridState::Selected);
  view.ApplyCellCommand(kCellAddToRow);
  EXPECT_EQ(view.Grid()->GetItemImage(3, 1), kMarkToRow);
  EXPECT_EQ(view.Grid()->GetItemImage(4, 2), kMarkToRow);
  // "<" runs from column to row, so cell (3, 1) makes a connector from Alpha (0) to Gamma (2), and
  // cell (4, 2) one from Beta (1) to Delta (3).
  EXPECT_EQ(ConnectorCount(0, 2), 1);
  EXPECT_EQ(ConnectorCount(1, 3), 1);
  // Guards the indexing below. Entries 1 and 3 name the column requirements of the first and
  // second cell, which shows the order in which the cells were handled.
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
  // The deletion was made at (2, 3), yet the mirrored cell (3, 2) has to lose its mark too, since
  // both show the same relation.
  EXPECT_EQ(view.Grid()->GetItemImage(3, 2), kMarkNone);
  EXPECT_NE(view.Grid()->GetItemBkColour(0, 3), red);  // not before the rebuild
  ASSERT_TRUE(view.UpdateMatrix());
  // Starts at 0 so that the title cells of Gamma's row and column are covered as well.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(view.Grid()->GetItemBkColour(i, 3), red) << "column, row " << i;
    EXPECT_EQ(view.Grid()->GetItemBkColour(3, i), red) << "row, column " << i;
  }
  // Beta still has its mark with Alpha, so its titles must stay uncoloured.
  EXPECT_NE(view.Grid()->GetItemBkColour(0, 2), red);
  EXPECT_NE(view.Grid()->GetItemBkColour(2, 0), red);
}

TEST_F(MatrixWindowTest, ExportsWriteTheGridAndAskFirstWhenLarge) {
  CGridView view(kMatrixRequirement, services_);
  std::string path = (valdo::testsupport::NewFolder("out") / "m.csv").string();
  // Takes the place of asking the user for a path. With 1 as the second value the CSV starts with
  // the UTF-8 byte order mark.
  view.askSavePath = [&](bool) { return std::pair{path, 1}; };
  view.ExportMatrixCsv();
  // Three bytes of mark, then the comma that follows the blank corner cell.
  EXPECT_EQ(valdo::testsupport::ReadFile(path).substr(0, 4), "\xEF\xBB\xBF,");
  EXPECT_EQ(boxes_.Texts().back(), "Exported to CSV document successfully");
  view.askSavePath = [&](bool) { return std::pair{std::string("/no/such/folder/m.rtf"), 1}; };
  view.ExportMatrixRtf();
  EXPECT_EQ(boxes_.Texts().back(), "Failed to create file (/no/such/folder/m.rtf).");
  // 26 is the smallest row count above the limit of 25.
  view.Grid()->SetRowCount(26);
  boxes_.Answer("Since there are more than 25 rows", valdo::win::IDNO);
  // Drops the boxes of the earlier exports, so the single text counted below is the question
  // itself. After the answer No there is neither a success nor a failure message.
  boxes_.Clear();
  view.ExportMatrixRtf();
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  // The second button is the default.
  EXPECT_EQ(boxes_.Shown()[0].type & valdo::win::MB_DEFBUTTON2, valdo::win::MB_DEFBUTTON2);
}

}  // namespace
}  // namespace dorvane::testing

namespace dorvane::testing {
namespace {

TEST_F(MatrixWindowTest, ChangedInputsAreColouredUntilTheNextRebuild) {
  // A colour reference keeps red in its lowest byte, then green, then blue: 0x00FFFF is red 255,
  // green 255, blue 0, the QColor(255, 255, 0) expected below.
  h_.session.OptionMap["ModifiedBkColor"] = std::to_string(0x00FFFF);  // yellow as a colour reference
  CGridView view(kMatrixRequirement, services_);
  auto* rows = Control<QCheckBox>(view, 1055);
  // The normal button colour comes from the style, so it is remembered here instead of being
  // written as a constant.
  const QColor before = rows->palette().color(QPalette::Button);
  rows->setChecked(true);
  EXPECT_EQ(rows->palette().color(QPalette::Button), QColor(255, 255, 0));
  view.SetTargetPackage(static_cast<int32_t>(package_));
  // The package field is coloured through its Base role, while the check box uses Button.
  EXPECT_EQ(Control(view, 1379)->palette().color(QPalette::Base), QColor(255, 255, 0));
  ASSERT_TRUE(view.UpdateMatrix());
  EXPECT_EQ(rows->palette().color(QPalette::Button), before);
  EXPECT_NE(Control(view, 1379)->palette().color(QPalette::Base), QColor(255, 255, 0));
}

}  // namespace
}  // namespace dorvane::testing
