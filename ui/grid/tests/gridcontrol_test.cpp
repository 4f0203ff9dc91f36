/*
 * Drives a shown GridControl through its public calls and through sent mouse and key events, then
 * checks cell values, signals, rectangles and painted pixels. Every test builds its grid with
 * MakeGrid, whose titles and numbers tell where a row or column came from after it moved. Clicks
 * go through TargetOf, which finds the child widget under a cell, so the grid must be on screen.
 * Tests that grab an image after changing sizes let pending events run first.
 */
#include "ui/grid/gridcontrol.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <cmath>
#include <memory>

#include "countingdelegate.h"
#include "ui/images/imagelist.h"
#include "ui/images/imagestrip.h"

using namespace valdo::ui;
using valdo::ui::gridtest::CountingDelegate;

namespace {

constexpr QRgb kUnrelated = qRgb(200, 0, 0);
constexpr QRgb kMarkGreen = qRgb(0, 160, 0);

// Four 14 x 14 marks side by side, each a green square on the mask colour RGB(0, 255, 0),
// as the matrix keeps them.
ImageList Marks() {
  QImage strip(4 * 14, 14, QImage::Format_ARGB32);
  strip.fill(QColor(0, 255, 0));
  QPainter painter(&strip);
  // Each square covers pixels 3 to 10 of its 14, which leaves a 3 pixel frame of the mask colour
  // and puts the square over the centre of the mark, where the screenshot test looks.
  for (int i = 0; i < 4; ++i) painter.fillRect(QRect(i * 14 + 3, 3, 8, 8), QColor(kMarkGreen));
  painter.end();
  ImageList marks(QSize(14, 14));
  marks.Append(ImageStrip(strip, 14).WithTransparentColor(QColor(0, 255, 0)));
  return marks;
}

// The grid the matrix makes: a fixed row and column, rows 1..rows titled "R<r>" with data
// 100 + r on their header cells, columns 1..columns titled "C<c>" with data 200 + c.
std::unique_ptr<GridControl> MakeGrid(int rows, int columns) {
  auto grid = std::make_unique<GridControl>();
  grid->resize(640, 480);
  grid->SetRowCount(rows + 1);
  grid->SetColumnCount(columns + 1);
  grid->SetFixedRowCount(1);
  grid->SetFixedColumnCount(1);
  grid->SetImageList(Marks());
  for (int r = 1; r <= rows; ++r) {
    grid->SetItemText(r, 0, QString("R%1").arg(r));
    grid->SetItemData(r, 0, 100 + r);
  }
  for (int c = 1; c <= columns; ++c) {
    grid->SetItemText(0, c, QString("C%1").arg(c));
    grid->SetItemData(0, c, 200 + c);
  }
  grid->show();
  // Clicks and grabs need a shown window with its child widgets laid out.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  return grid;
}

// Where a cell lies on the widget that receives its mouse events.
struct Target {
  QWidget* widget;
  QPoint point;
};

// CellRect answers in the grid's coordinates, while mouse events must go to whichever child widget
// lies there, so the centre is mapped to that child. The cell must be in view, or there may be no
// widget under its centre.
Target TargetOf(GridControl& grid, int row, int column) {
  const QPoint centre = grid.CellRect(row, column).center();
  QWidget* widget = grid.childAt(centre);
  EXPECT_NE(widget, nullptr);
  return {widget, widget->mapFrom(&grid, centre)};
}

void Click(GridControl& grid, int row, int column, Qt::KeyboardModifiers modifiers = {},
           Qt::MouseButton button = Qt::LeftButton) {
  const Target target = TargetOf(grid, row, column);
  QTest::mouseClick(target.widget, button, modifiers, target.point);
}

void DoubleClick(GridControl& grid, int row, int column) {
  const Target target = TargetOf(grid, row, column);
  QTest::mouseDClick(target.widget, Qt::LeftButton, {}, target.point);
}

// `button` is the one that changed and `buttons` those held afterwards, so a move passes NoButton
// with LeftButton held and a release the reverse. sendEvent delivers at once, so the handler has
// run when this returns.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Drags the right edge of a column's header cell by `by` pixels.
void DragColumnEdge(GridControl& grid, int column, int by) {
  QHeaderView* header = grid.horizontalHeader();
  // Header sections leave out the fixed columns: with one fixed column, column 2 is section 1. A
  // fixed column has no section here.
  const int section = column - grid.GetFixedColumnCount();
  const QPoint edge(header->sectionViewportPosition(section) + header->sectionSize(section) - 1,
                    header->height() / 2);
  QWidget* port = header->viewport();
  Send(port, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
  // The move goes in two steps, 20 and then 40 pixels for a `by` of 40. Both offsets are taken
  // from the press, so the width must change by the total and not by the sum of the steps.
  Send(port, QEvent::MouseMove, edge + QPoint(by / 2, 0), Qt::NoButton, Qt::LeftButton);
  Send(port, QEvent::MouseMove, edge + QPoint(by, 0), Qt::NoButton, Qt::LeftButton);
  Send(port, QEvent::MouseButtonRelease, edge + QPoint(by, 0), Qt::LeftButton, Qt::NoButton);
}

TEST(GridControl, HeaderDataFollowsItsRowWhenRowsSort) {
  auto grid = MakeGrid(3, 4);
  // One picture per row on the diagonal: its column and its number both tell which row it came
  // from.
  for (int r = 1; r <= 3; ++r) grid->SetItemImage(r, r, r % 4);
  grid->SetItemState(2, 1, GridState::ReadOnly);
  grid->SetItemBkColour(2, 1, QColor(kUnrelated));

  // The comparison gets row numbers and reads the grid through them. Larger data comes first: 103,
  // 102, 101.
  grid->SortRows([&](int a, int b) { return grid->GetItemData(a, 0) > grid->GetItemData(b, 0); },
                 0, true);

  EXPECT_EQ(grid->GetSortColumn(), 0);
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(grid->GetItemText(0, c), QString("C%1").arg(c)) << "the fixed row stays";
    EXPECT_EQ(grid->GetItemData(0, c), 200 + c);
  }
  for (int r = 1; r <= 3; ++r) {
    // The three rows are reversed: row 1 now holds old row 3, with data 103, title R3 and picture
    // 3 in column 3.
    const int was = 4 - r;
    EXPECT_EQ(grid->GetItemData(r, 0), 100 + was);
    EXPECT_EQ(grid->GetItemText(r, 0), QString("R%1").arg(was));
    EXPECT_EQ(grid->GetItemImage(r, was), was % 4);
  }
  EXPECT_EQ(grid->GetItemState(2, 1), GridState::ReadOnly) << "row 2 stays in the middle";
  EXPECT_EQ(grid->GetItemBkColour(2, 1), QColor(kUnrelated));
}

TEST(GridControl, DescendingSortKeepsEqualRowsInTheirOrder) {
  auto grid = MakeGrid(4, 1);
  // Data 101 to 104 fall into groups 0, 0, 1, 1. Descending puts group 1 first, yet 103 stays
  // before 104; reversing an ascending result would give 104, 103, 102, 101.
  auto group = [&](int row) { return grid->GetItemData(row, 0) >= 103 ? 1 : 0; };
  grid->SortRows([&](int a, int b) { return group(a) < group(b); }, 0, false);
  std::vector<qint64> data;
  for (int r = 1; r <= 4; ++r) data.push_back(grid->GetItemData(r, 0));
  EXPECT_EQ(data, (std::vector<qint64>{103, 104, 101, 102}));
  EXPECT_FALSE(grid->GetSortAscending());
}

TEST(GridControl, CellValuesReadBackAndOutsideCellsAreRefused) {
  auto grid = MakeGrid(3, 4);
  QFont font = grid->font();
  font.setPointSize(15);
  EXPECT_TRUE(grid->SetItemImage(3, 4, 2));
  EXPECT_TRUE(grid->SetItemText(1, 2, "text"));
  EXPECT_TRUE(grid->SetItemState(1, 1, GridState::ReadOnly));
  EXPECT_TRUE(grid->SetItemBkColour(3, 0, QColor(kUnrelated)));
  EXPECT_TRUE(grid->SetItemFont(0, 3, {font, 900}));
  EXPECT_TRUE(grid->SetItemFormat(0, 3, GridFormat::Bottom | GridFormat::SingleLine));
  EXPECT_TRUE(grid->SetItemData(2, 3, qint64(1) << 40));

  EXPECT_EQ(grid->GetItemImage(3, 4), 2);
  EXPECT_EQ(grid->GetItemImage(3, 3), -1);
  EXPECT_EQ(grid->GetItemText(1, 2), "text");
  EXPECT_EQ(grid->GetItemState(1, 1), GridState::ReadOnly);
  EXPECT_EQ(grid->GetItemState(1, 2), GridState::None);
  EXPECT_EQ(grid->GetItemBkColour(3, 0), QColor(kUnrelated));
  EXPECT_FALSE(grid->GetItemBkColour(3, 1).isValid());
  EXPECT_EQ(grid->GetItemFont(0, 3), (GridFont{font, 900}));
  EXPECT_EQ(grid->GetItemFont(0, 2), (GridFont{grid->font(), 0}));
  EXPECT_EQ(grid->GetItemFormat(0, 3), GridFormat::Bottom | GridFormat::SingleLine);
  EXPECT_EQ(grid->GetItemFormat(0, 2), GridFormat::kDefault);
  EXPECT_EQ(grid->GetItemData(2, 3), qint64(1) << 40);

  // The grid has 4 rows and 5 columns, so row 4 and column 5 are the first outside. Picture -2 is
  // refused although its cell exists. Reads outside answer with the value of an empty cell.
  EXPECT_FALSE(grid->SetItemText(4, 1, "x"));
  EXPECT_FALSE(grid->SetItemImage(1, 5, 0));
  EXPECT_FALSE(grid->SetItemImage(1, 1, -2));
  EXPECT_FALSE(grid->SetItemData(-1, 0, 1));
  EXPECT_EQ(grid->GetItemData(4, 0), 0);
  EXPECT_EQ(grid->GetItemImage(0, 9), -1);
}

TEST(GridControl, InsertedColumnTakesItsPlaceAndTheRestMoveRight) {
  auto grid = MakeGrid(2, 2);
  grid->SetItemImage(1, 2, 0);
  // Column 1 becomes "new", which sends C1 to 2 and C2, with its data 202 and its picture, to 3.
  // Without a place the column is appended as 4; place 9 is past the end and refused.
  EXPECT_EQ(grid->InsertColumn("new", 1), 1);
  EXPECT_EQ(grid->InsertColumn("last"), 4);
  EXPECT_EQ(grid->InsertColumn("far", 9), -1);
  ASSERT_EQ(grid->GetColumnCount(), 5);
  EXPECT_EQ(grid->GetItemText(0, 1), "new");
  EXPECT_EQ(grid->GetItemText(0, 2), "C1");
  EXPECT_EQ(grid->GetItemData(0, 3), 202);
  EXPECT_EQ(grid->GetItemImage(1, 3), 0);
  EXPECT_EQ(grid->GetItemText(0, 4), "last");
  EXPECT_EQ(grid->model()->columnCount(), 4);
}

TEST(GridControl, SelectionKeepsTheClickOrder) {
  auto grid = MakeGrid(3, 4);
  QSignalSpy changed(grid.get(), &GridControl::cellSelectionChanged);
  Click(*grid, 3, 2);
  Click(*grid, 1, 1, Qt::ControlModifier);
  Click(*grid, 2, 4, Qt::ControlModifier);
  EXPECT_EQ(grid->GetSelectedCellsInOrder(),
            (std::vector<GridCell>{{3, 2}, {1, 1}, {2, 4}}));
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(grid->GetItemState(1, 1), GridState::Selected);

  Click(*grid, 1, 1, Qt::ControlModifier);
  EXPECT_EQ(grid->GetSelectedCellsInOrder(), (std::vector<GridCell>{{3, 2}, {2, 4}}));

  Click(*grid, 2, 2);
  EXPECT_EQ(grid->GetSelectedCellsInOrder(), (std::vector<GridCell>{{2, 2}}));

  // A range in reading order from the last clicked cell.
  Click(*grid, 3, 1, Qt::ShiftModifier);
  // The corners are (2, 2) and (3, 1), so the range covers columns 1 to 2 of rows 2 to 3. The
  // anchor cell moves to second place because a range after a plain click replaces it too.
  EXPECT_EQ(grid->GetSelectedCellsInOrder(),
            (std::vector<GridCell>{{2, 1}, {2, 2}, {3, 1}, {3, 2}}));

  // Clicks on the fixed cells choose nothing.
  Click(*grid, 0, 2);
  Click(*grid, 2, 0);
  EXPECT_EQ(grid->GetSelectedCellsInOrder().size(), 4u);
}

TEST(GridControl, SelectionStaysOnItsCellsWhenRowsSort) {
  auto grid = MakeGrid(3, 4);
  Click(*grid, 1, 3);
  Click(*grid, 3, 1, Qt::ControlModifier);
  grid->SortRows([&](int a, int b) { return grid->GetItemData(a, 0) > grid->GetItemData(b, 0); });
  // Rows 1 and 3 change places, so (1, 3) is now found at (3, 3) and (3, 1) at (1, 1), still in
  // click order.
  EXPECT_EQ(grid->GetSelectedCellsInOrder(), (std::vector<GridCell>{{3, 3}, {1, 1}}));
}

TEST(GridControl, ArrowKeysMoveAPlainSelection) {
  auto grid = MakeGrid(3, 4);
  Click(*grid, 1, 1);
  QTest::keyClick(grid.get(), Qt::Key_Right);
  QTest::keyClick(grid.get(), Qt::Key_Down);
  EXPECT_EQ(grid->GetSelectedCellsInOrder(), (std::vector<GridCell>{{2, 2}}));
  // Plain arrows moved the anchor along with the cell, so the range starts at (2, 2) and not at
  // the cell clicked first.
  QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(grid->GetSelectedCellsInOrder(), (std::vector<GridCell>{{2, 2}, {2, 3}}));
}

TEST(GridControl, ResizeByDragFollowsEnableResize) {
  auto grid = MakeGrid(3, 4);
  grid->EnableResize(false, false);
  const int before = grid->GetColumnWidth(2);
  DragColumnEdge(*grid, 2, 40);
  EXPECT_EQ(grid->GetColumnWidth(2), before);

  grid->EnableResize(true, true);
  DragColumnEdge(*grid, 2, 40);
  EXPECT_EQ(grid->GetColumnWidth(2), before + 40);
  EXPECT_TRUE(grid->IsColumnResizeEnabled());
}

TEST(GridControl, AutoSizeFitsContentsAndTheHeaderClampsHold) {
  auto grid = MakeGrid(3, 4);
  // This title and the turned one below are long enough to pass the limits of 266 and 250 used
  // later; otherwise the clamps would have nothing to cut.
  const QString longTitle(80, QChar('W'));
  grid->SetItemText(2, 0, longTitle);
  GridFont turned{grid->font(), 900};
  grid->SetItemFont(0, 3, turned);
  grid->SetItemText(0, 3, QString(120, QChar('W')));
  grid->SetItemImage(1, 1, 0);
  grid->AutoSize();

  const QFontMetrics metrics(grid->font());
  EXPECT_GE(grid->GetColumnWidth(0), metrics.horizontalAdvance(longTitle));
  EXPECT_GT(grid->GetColumnWidth(0), 266);
  EXPECT_GT(grid->GetRowHeight(0), 250);
  EXPECT_GE(grid->GetColumnWidth(1), 14) << "a picture cell fits its picture";
  EXPECT_GE(grid->GetRowHeight(1), 14);

  // The matrix window's limits, as it applies them after sizing.
  grid->SetColumnWidth(0, std::min(grid->GetColumnWidth(0), 266));
  grid->SetRowHeight(0, std::min(grid->GetRowHeight(0), 250));
  QApplication::processEvents();
  EXPECT_EQ(grid->GetColumnWidth(0), 266);
  EXPECT_EQ(grid->GetRowHeight(0), 250);
  EXPECT_EQ(grid->CellRect(1, 0).width(), 266);
  EXPECT_EQ(grid->CellRect(0, 1).height(), 250);
  // QRect's right() is the last pixel inside, so the neighbour starts at + 1 with neither gap nor
  // overlap.
  EXPECT_EQ(grid->CellRect(1, 1).left(), grid->CellRect(1, 0).right() + 1)
      << "the cells start where the header column ends";
}

// The titles mix kerning pairs, ligatures, accents, several scripts and blanks, so a title's width
// isn't simply the sum of its letters' widths. The seed is fixed, so each run builds the same 3000
// titles.
TEST(GridControl, AutoSizeFindsTheWidestOfManyTitles) {
  const QStringList words{"AV", "Wa", "To", "fi", "ffl", "Tür", "été", "Ωμέγα", "Жук", "שלום",
                          "مرحبا", "漢字", "ij", "  ", "W", "1"};
  auto grid = MakeGrid(3000, 1);
  const QFontMetricsF metrics(grid->font());
  int widest = 0;
  unsigned seed = 7;
  for (int r = 1; r <= 3000; ++r) {
    QString title = QString("REQ-%1 ").arg(r);
    for (int w = 0; w < int(r % 9); ++w) {
      seed = seed * 1103515245u + 12345u;
      title += words[int((seed >> 16) % unsigned(words.size()))];
    }
    grid->SetItemText(r, 0, title);
    widest = std::max(widest, int(std::ceil(metrics.horizontalAdvance(title))));
  }
  grid->AutoSize();
  // An exact match: the widest title rounded up, plus 6 pixels. Too generous an estimate fails as
  // much as a width that cuts a title.
  EXPECT_EQ(grid->GetColumnWidth(0), widest + 6);
}

TEST(GridControl, TurnedCaptionMakesTheHeaderRowTallAndItsColumnNarrow) {
  auto grid = MakeGrid(2, 3);
  const QString name(40, QChar('x'));
  const QFontMetrics metrics(grid->font());
  grid->SetItemText(0, 1, name);  // upright: wide
  grid->SetItemText(0, 2, name);  // turned: tall
  grid->SetItemFont(0, 2, {grid->font(), 900});
  grid->SetItemFormat(0, 2, GridFormat::Bottom | GridFormat::SingleLine);
  grid->AutoSize();

  EXPECT_GE(grid->GetColumnWidth(1), metrics.horizontalAdvance(name));
  EXPECT_GE(grid->GetRowHeight(0), metrics.horizontalAdvance(name));
  // The same text stands in both columns, so the turned one must be far narrower, while row 0
  // takes the length of the text as its height.
  EXPECT_LT(grid->GetColumnWidth(2), metrics.horizontalAdvance(name) / 4);
  EXPECT_GT(grid->GetRowHeight(0), grid->GetColumnWidth(2));
}

TEST(GridControl, TurnedCaptionIsDrawnUpwardsFromTheBottom) {
  auto grid = MakeGrid(1, 1);
  grid->SetItemText(0, 1, QString(30, QChar('M')));
  grid->SetItemFont(0, 1, {grid->font(), 900});
  grid->SetItemFormat(0, 1, GridFormat::Bottom | GridFormat::SingleLine);
  grid->AutoSize();
  grid->SetRowHeight(0, grid->GetRowHeight(0) + 200);  // room above the text
  QApplication::processEvents();
  const QImage image = grid->grab().toImage();
  // Inset to leave the grid lines out, so that a pixel unlike the ground is text.
  const QRect cell = grid->CellRect(0, 1).adjusted(1, 1, -2, -2);
  const QColor ground = image.pixelColor(cell.topLeft() + QPoint(1, 1));
  auto inkIn = [&](int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = cell.left(); x < cell.right(); ++x) ink += image.pixelColor(x, y) != ground;
    }
    return ink;
  };
  EXPECT_GT(inkIn(cell.bottom() - 100, cell.bottom()), 50) << "text at the bottom";
  // With 200 spare pixels, centred text would start about 100 below the top and so fall into this
  // band of 150; text set at the bottom leaves it empty.
  EXPECT_EQ(inkIn(cell.top(), cell.top() + 150), 0) << "nothing at the top";
}

// One row of the click table: the cell to hit, a single or a double click, and the signals that
// must follow. The double-click signal is expected for a body cell and for no fixed one.
struct ClickCase {
  const char* name;
  int row;
  int column;
  bool doubleClick;
  int expectedDoubleClicks;
  int expectedHeaderColumn;  // -1: no header-row signal, -2: not asked
};

class GridClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(GridClickTest, SignalsByCellKind) {
  const ClickCase& c = GetParam();
  auto grid = MakeGrid(3, 4);
  QSignalSpy doubles(grid.get(), &GridControl::cellDoubleClicked);
  QSignalSpy headers(grid.get(), &GridControl::headerRowClicked);
  if (c.doubleClick) {
    DoubleClick(*grid, c.row, c.column);
  } else {
    Click(*grid, c.row, c.column);
  }
  ASSERT_EQ(doubles.count(), c.expectedDoubleClicks);
  if (c.expectedDoubleClicks > 0) {
    EXPECT_EQ(doubles.at(0).at(0).toInt(), c.row);
    EXPECT_EQ(doubles.at(0).at(1).toInt(), c.column);
  }
  if (c.expectedHeaderColumn == -2) return;
  if (c.expectedHeaderColumn < 0) {
    EXPECT_EQ(headers.count(), 0);
  } else {
    ASSERT_GE(headers.count(), 1);
    EXPECT_EQ(headers.at(0).at(0).toInt(), c.expectedHeaderColumn);
  }
}

// Covers body, header row, header column and corner with both kinds of click. The corner counts as
// header row, column 0, whereas a click on the header column gives no header-row signal. The last
// argument takes the test names from the table; gtest needs them unique.
INSTANTIATE_TEST_SUITE_P(
    Cells, GridClickTest,
    testing::Values(ClickCase{"BodyDoubleClick", 2, 3, true, 1, -1},
                    ClickCase{"HeaderRowDoubleClick", 0, 3, true, 0, -2},
                    ClickCase{"HeaderColumnDoubleClick", 2, 0, true, 0, -2},
                    ClickCase{"CornerDoubleClick", 0, 0, true, 0, -2},
                    ClickCase{"HeaderRowClick", 0, 2, false, 0, 2},
                    ClickCase{"CornerClick", 0, 0, false, 0, 0},
                    ClickCase{"BodyClick", 1, 1, false, 0, -1},
                    ClickCase{"HeaderColumnClick", 2, 0, false, 0, -1}),
    [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST(GridControl, RightClicksNameTheirCellEverywhere) {
  auto grid = MakeGrid(3, 4);
  QSignalSpy rights(grid.get(), &GridControl::cellRightClicked);
  const std::vector<GridCell> cells{{2, 3}, {0, 0}, {0, 4}, {3, 0}};
  for (const GridCell& cell : cells) Click(*grid, cell.row, cell.column, {}, Qt::RightButton);
  ASSERT_EQ(rights.count(), int(cells.size()));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(rights.at(int(i)).at(0).toInt(), cells[i].row);
    EXPECT_EQ(rights.at(int(i)).at(1).toInt(), cells[i].column);
    // The signal carries the screen position of the click, which Click puts at the centre of the
    // cell.
    EXPECT_EQ(rights.at(int(i)).at(2).toPoint(),
              grid->mapToGlobal(grid->CellRect(cells[i].row, cells[i].column).center()));
  }
  EXPECT_TRUE(grid->GetSelectedCellsInOrder().empty()) << "a right click selects nothing";
}

TEST(GridControl, CellFromPointAnswersEveryKindOfCell) {
  auto grid = MakeGrid(3, 4);
  for (int r = 0; r <= 3; ++r) {
    for (int c = 0; c <= 4; ++c) {
      EXPECT_EQ(grid->CellFromPoint(grid->CellRect(r, c).center()), (GridCell{r, c}));
    }
  }
  // The 4 rows and 5 columns end before this point near the corner of the 640 x 480 window, so no
  // cell lies there.
  EXPECT_FALSE(grid->CellFromPoint(QPoint(630, 470)).IsValid());
}

TEST(GridControl, DeleteAllItemsEmptiesEverything) {
  auto grid = MakeGrid(3, 4);
  grid->SetItemImage(1, 1, 0);
  grid->SetItemState(2, 2, GridState::ReadOnly);
  grid->SetItemBkColour(3, 3, QColor(kUnrelated));
  Click(*grid, 1, 1);
  grid->SortRows([](int a, int b) { return a > b; }, 0);
  // Created after the click and the sort, so the one signal expected below comes from
  // DeleteAllItems.
  QSignalSpy changed(grid.get(), &GridControl::cellSelectionChanged);

  grid->DeleteAllItems();
  EXPECT_EQ(grid->GetRowCount(), 0);
  EXPECT_EQ(grid->GetColumnCount(), 0);
  EXPECT_EQ(grid->GetFixedRowCount(), 0);
  EXPECT_EQ(grid->GetSortColumn(), -1);
  EXPECT_TRUE(grid->GetSelectedCellsInOrder().empty());
  EXPECT_EQ(changed.count(), 1);

  // The same shape again holds none of the old values.
  grid->SetRowCount(4);
  grid->SetColumnCount(5);
  grid->SetFixedRowCount(1);
  grid->SetFixedColumnCount(1);
  // Values are kept by storage place, and these cells take the same places as before, so a value
  // left behind would show up here.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(grid->GetItemData(r, c), 0);
      EXPECT_EQ(grid->GetItemText(r, c), QString());
      EXPECT_EQ(grid->GetItemImage(r, c), -1);
      EXPECT_EQ(grid->GetItemState(r, c), GridState::None);
      EXPECT_FALSE(grid->GetItemBkColour(r, c).isValid());
    }
  }
}

TEST(GridControl, ScreenshotShowsTheMarkAndTheUnrelatedRow) {
  auto grid = MakeGrid(3, 3);
  grid->SetItemImage(1, 2, 0);
  for (int c = 0; c <= 3; ++c) grid->SetItemBkColour(3, c, QColor(kUnrelated));
  grid->AutoSize();
  QApplication::processEvents();
  const QImage image = grid->grab().toImage();

  const QRect marked = grid->CellRect(1, 2);
  // The picture is centred in its cell, so the centre pixel falls on the green square.
  EXPECT_EQ(image.pixel(marked.center()), kMarkGreen);
  int maskPixels = 0;
  for (int y = marked.top(); y <= marked.bottom(); ++y) {
    for (int x = marked.left(); x <= marked.right(); ++x) maskPixels += image.pixel(x, y) == qRgb(0, 255, 0);
  }
  EXPECT_EQ(maskPixels, 0) << "the mask colour of the marks is transparent";
  const QRect unmarked = grid->CellRect(1, 3);
  EXPECT_NE(image.pixel(unmarked.center()), kMarkGreen);
  for (int c = 0; c <= 3; ++c) {
    const QRect cell = grid->CellRect(3, c);
    EXPECT_EQ(image.pixel(cell.center()), kUnrelated) << "column " << c;
    EXPECT_EQ(image.pixel(cell.topLeft() + QPoint(1, 1)), kUnrelated) << "column " << c;
  }
  EXPECT_NE(image.pixel(grid->CellRect(2, 1).center()), kUnrelated);
}

TEST(GridControl, PaintingAsksOnlyForTheCellsInView) {
  auto grid = MakeGrid(10000, 20);
  for (int r = 1; r <= 10000; r += 7) grid->SetItemImage(r, 1 + r % 20, 0);
  grid->AutoSize();
  QAbstractItemDelegate* own = grid->itemDelegate();
  // Wraps the grid's own delegate. It lives on the stack and the view doesn't own it, so the
  // original goes back before the test ends.
  CountingDelegate counting(own);
  grid->setItemDelegate(&counting);
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  // Drops the paints caused by scrolling, leaving those of the grab alone.
  counting.painted = 0;
  grid->grab();

  const QRect port = grid->viewport()->rect();
  // Two more than the whole rows that fit, for a cut row at each end; the bound stays tiny beside
  // the 10000 rows.
  const int rowsInView = port.height() / grid->GetRowHeight(1) + 2;
  const int columnsInView = std::min(20, port.width() / grid->GetColumnWidth(1) + 2);
  EXPECT_GT(counting.painted, 0);
  EXPECT_LE(counting.painted, rowsInView * columnsInView);
  grid->setItemDelegate(own);
}

}  // namespace
