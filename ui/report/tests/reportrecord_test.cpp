// A record's cells: made in its own storage or handed over, destroyed once either way, and
// made again after removal.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace valdo::ui::testing
