#include "gridstore.h"

#include <gtest/gtest.h>

#include "gridselection.h"

using namespace valdo::ui;

namespace {

// 1 fixed row and column, 4 body rows, 2 body columns; row r carries data 10*r in column 0,
// its text "r<r>" in column 1 and image r in column 2.
GridStore Sample() {
  GridStore store;
  store.SetRowCount(5);
  store.SetColumnCount(3);
  store.SetFixedRowCount(1);
  store.SetFixedColumnCount(1);
  for (int r = 0; r < 5; ++r) {
    store.itemData.Set(store.CellKey(r, 0), 10 * r);
    store.texts.Set(store.CellKey(r, 1), QString("r%1").arg(r));
    store.SetImage(r, 2, r);
  }
  return store;
}

qint64 DataOf(const GridStore& store, int row) { return *store.itemData.Find(store.CellKey(row, 0)); }

TEST(GridStore, ReorderingMovesWholeRowsAndKeepsTheFixedRow) {
  GridStore store = Sample();
  store.ReorderRows({4, 3, 2, 1});
  EXPECT_EQ(DataOf(store, 0), 0) << "the fixed row stays first";
  for (int r = 1; r < 5; ++r) {
    const int was = 5 - r;  // 4, 3, 2, 1
    EXPECT_EQ(DataOf(store, r), 10 * was);
    EXPECT_EQ(*store.texts.Find(store.CellKey(r, 1)), QString("r%1").arg(was));
    EXPECT_EQ(store.Image(r, 2), was);
    EXPECT_EQ(store.LogicalCell(store.CellKey(r, 2)), (GridCell{r, 2}));
  }
}

TEST(GridStore, ShrinkingAfterReorderDropsTheLastShownRowsAndKeepsTheRest) {
  GridStore store = Sample();
  store.ReorderRows({4, 3, 2, 1});
  store.SetRowCount(3);  // fixed row, then the rows that were 4 and 3
  ASSERT_EQ(store.RowCount(), 3);
  EXPECT_EQ(DataOf(store, 1), 40);
  EXPECT_EQ(DataOf(store, 2), 30);
  EXPECT_EQ(store.Image(2, 2), 3);
  EXPECT_EQ(store.texts.Size(), 3u) << "values of dropped rows are gone";
  store.SetRowCount(5);
  EXPECT_EQ(store.Image(4, 2), -1);
  EXPECT_EQ(store.itemData.Find(store.CellKey(4, 0)), nullptr);
}

TEST(GridStore, InsertedColumnShiftsTheColumnsRightOfIt) {
  GridStore store = Sample();
  store.InsertColumn(1);
  ASSERT_EQ(store.ColumnCount(), 4);
  EXPECT_EQ(store.Image(3, 1), -1);
  EXPECT_EQ(store.texts.Find(store.CellKey(3, 1)), nullptr);
  EXPECT_EQ(*store.texts.Find(store.CellKey(3, 2)), "r3");
  EXPECT_EQ(store.Image(3, 3), 3);
  store.SetColumnCount(2);  // drops the shifted columns, keeps the inserted one
  EXPECT_EQ(store.texts.Size(), 0u);
  EXPECT_EQ(DataOf(store, 3), 30);
}

TEST(GridStore, EqualFontsShareOneEntry) {
  GridStore store;
  QFont font("DejaVu Sans", 9);
  const int upright = store.FontIndex({font, 0});
  const int turned = store.FontIndex({font, 900});
  EXPECT_NE(upright, turned);
  EXPECT_EQ(store.FontIndex({font, 900}), turned);
}

TEST(GridSelection, KeepsClickOrderAndRangesAfterTheAnchor) {
  GridSelection selection;
  selection.Replace(5);
  selection.Toggle(1);
  selection.Toggle(9);
  EXPECT_EQ(selection.InOrder(), (std::vector<std::uint64_t>{5, 1, 9}));
  selection.Toggle(1);
  EXPECT_EQ(selection.InOrder(), (std::vector<std::uint64_t>{5, 9}));
  // The anchor is 1 (just taken out); a range from it follows what was there.
  selection.ExtendTo({1, 2, 9});
  EXPECT_EQ(selection.InOrder(), (std::vector<std::uint64_t>{5, 9, 1, 2}));
  selection.ExtendTo({1, 3});  // a second range replaces the first
  EXPECT_EQ(selection.InOrder(), (std::vector<std::uint64_t>{5, 9, 1, 3}));
  selection.Replace(7);
  EXPECT_EQ(selection.InOrder(), (std::vector<std::uint64_t>{7}));
}

}  // namespace
