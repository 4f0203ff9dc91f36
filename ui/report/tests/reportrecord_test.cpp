// A record's cells: made in its own storage or handed over, destroyed once either way, and
// made again after removal; room reserved for them ahead.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/report/reportrecord.h"
#include "ui/report/reportrecorditems.h"

namespace valdo::ui::testing {
namespace {

class CountedItem : public ReportRecordItemText {
 public:
  CountedItem(QString text, int* alive) : ReportRecordItemText(std::move(text)), alive_(alive) {
    ++*alive_;
  }
  ~CountedItem() override { --*alive_; }

 private:
  int* alive_;
};

TEST(ReportRecordTest, CellsMadeOrHandedOverAreDestroyedOnce) {
  int alive = 0;
  {
    ReportRecord record;
    for (int i = 0; i < 100; ++i) {  // more than the first block holds
      if (i % 3 == 0)
        record.addItem(std::make_unique<CountedItem>(QString::number(i), &alive));
      else
        record.add<CountedItem>(QString::number(i), &alive);
    }
    EXPECT_EQ(alive, 100);
    ASSERT_EQ(record.itemCount(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(record.item(i)->caption(), QString::number(i));
    EXPECT_EQ(record.item(100), nullptr);
    EXPECT_EQ(record.item(-1), nullptr);

    record.removeAllItems();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(record.itemCount(), 0);
    // Rebuilding the cells, as a refreshed row does, reuses the record's storage.
    for (int i = 0; i < 20; ++i) record.add<CountedItem>(QString("again %1").arg(i), &alive);
    EXPECT_EQ(alive, 20);
    EXPECT_EQ(record.item(19)->caption(), "again 19");
  }
  EXPECT_EQ(alive, 0);
}

// Room reserved for a row's cells, before or after cells were made, too little or enough:
// every cell keeps its text, and each is destroyed once, also after the cells are made again.
struct ReserveCase {
  const char* name;
  int before;     // cells made before the reservation
  int reserved;   // cells the reservation makes room for
  int after;      // cells made after it
};

class ReportRecordReserveTest : public ::testing::TestWithParam<ReserveCase> {};

TEST_P(ReportRecordReserveTest, CellsKeepTheirTextsAndAreDestroyedOnce) {
  const ReserveCase& c = GetParam();
  int alive = 0;
  {
    ReportRecord record;
    int made = 0;
    auto make = [&](int n) {
      for (int i = 0; i < n; ++i, ++made) record.add<CountedItem>(QString::number(made), &alive);
    };
    make(c.before);
    record.reserveItems(static_cast<size_t>(c.reserved),
                        static_cast<size_t>(c.reserved) * ReportRecord::roomFor<CountedItem>());
    make(c.after);
    ASSERT_EQ(record.itemCount(), made);
    EXPECT_EQ(alive, made);
    for (int i = 0; i < made; ++i) EXPECT_EQ(record.item(i)->caption(), QString::number(i)) << i;

    record.removeAllItems();
    EXPECT_EQ(alive, 0);
    record.reserveItems(static_cast<size_t>(c.reserved),
                        static_cast<size_t>(c.reserved) * ReportRecord::roomFor<CountedItem>());
    for (int i = 0; i < c.after; ++i) record.add<CountedItem>(QString("again %1").arg(i), &alive);
    EXPECT_EQ(alive, c.after);
    for (int i = 0; i < c.after; ++i) EXPECT_EQ(record.item(i)->caption(), QString("again %1").arg(i));
  }
  EXPECT_EQ(alive, 0);
}

INSTANTIATE_TEST_SUITE_P(Reservations, ReportRecordReserveTest,
                         ::testing::Values(ReserveCase{"before_any_cell", 0, 12, 12},
                                           ReserveCase{"after_some_cells", 5, 12, 12},
                                           ReserveCase{"too_little", 0, 3, 40},
                                           ReserveCase{"more_than_made", 2, 30, 4},
                                           ReserveCase{"nothing", 3, 0, 3}),
                         [](const ::testing::TestParamInfo<ReserveCase>& info) { return info.param.name; });

// A record that puts off its cells makes them once, on the first ask of any kind, before a cell
// added to it; removing all cells first drops the deferral.
class DeferredRecord : public ReportRecord {
 public:
  explicit DeferredRecord(int* alive) : alive_(alive) { deferItems(); }
  int made = 0;

 private:
  void createDeferredItems() override {
    ++made;
    for (int i = 0; i < 3; ++i) add<CountedItem>(QString("cell %1").arg(i), alive_);
  }
  int* alive_;
};

struct DeferredCase {
  const char* name;
  void (*first)(DeferredRecord&, int* alive);
  int cells;  // after the first ask
  int made;
};

class ReportRecordDeferredTest : public ::testing::TestWithParam<DeferredCase> {};

TEST_P(ReportRecordDeferredTest, CellsAreMadeOnceOnTheFirstAsk) {
  const DeferredCase& c = GetParam();
  int alive = 0;
  {
    DeferredRecord record(&alive);
    EXPECT_TRUE(record.itemsDeferred());
    EXPECT_EQ(alive, 0);
    c.first(record, &alive);
    EXPECT_FALSE(record.itemsDeferred());
    EXPECT_EQ(record.made, c.made);
    ASSERT_EQ(record.itemCount(), c.cells);
    EXPECT_EQ(alive, c.cells);
    for (int i = 0; i < std::min(c.cells, 3); ++i) EXPECT_EQ(record.item(i)->caption(), QString("cell %1").arg(i));
    if (c.cells == 4) EXPECT_EQ(record.item(3)->caption(), "added");
    EXPECT_EQ(record.made, c.made) << "made once";
  }
  EXPECT_EQ(alive, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Asks, ReportRecordDeferredTest,
    ::testing::Values(
        DeferredCase{"item", [](DeferredRecord& r, int*) { (void)r.item(1); }, 3, 1},
        DeferredCase{"item_out_of_range", [](DeferredRecord& r, int*) { EXPECT_EQ(r.item(7), nullptr); }, 3, 1},
        DeferredCase{"count", [](DeferredRecord& r, int*) { (void)r.itemCount(); }, 3, 1},
        DeferredCase{"editable", [](DeferredRecord& r, int*) { EXPECT_TRUE(r.isItemEditable(2)); }, 3, 1},
        DeferredCase{"add", [](DeferredRecord& r, int* alive) { r.add<CountedItem>(QString("added"), alive); }, 4, 1},
        DeferredCase{"add_item",
                     [](DeferredRecord& r, int* alive) { r.addItem(std::make_unique<CountedItem>("added", alive)); }, 4,
                     1},
        DeferredCase{"remove_all", [](DeferredRecord& r, int*) { r.removeAllItems(); }, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace valdo::ui::testing
