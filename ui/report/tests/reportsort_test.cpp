// Sorting in the control: by each cell kind's own order, both directions, stable.
#include <QApplication>
#include <QSignalSpy>
#include <functional>

#include "reportfixture.h"

namespace valdo::ui::testing {
namespace {

// Sorts by length, to show that the control sorts by the cells' compare, not their text.
class LengthItem : public ReportRecordItemText {
 public:
  using ReportRecordItemText::ReportRecordItemText;
  // Texts of one length compare as 0, so such rows keep the order they were added in. The size is
  // narrowed to int, which the short texts here fit.
  int compare(const ReportRecordItem& other) const override {
    return static_cast<int>(caption().size() - other.caption().size());
  }
};

// Sorts by an integer read once into a key; counts the calls into compare(), which a sort by
// keys does without. With a divisor the key has a prefix, the value divided by it (2: pairs
// of values tie).
class KeyedItem : public ReportRecordItemText {
 public:
  // The counter is held by reference and shared by all cells of a test. A null byKey makes a cell
  // that offers no key, a divisor of 0 one whose key has no prefix.
  KeyedItem(int value, ReportSortKey::Compare byKey, int divisor, int& compares)
      : ReportRecordItemText(QString::number(value)),
        value_(value),
        byKey_(byKey),
        divisor_(divisor),
        compares_(compares) {}
  // The cast requires that the other cell is a KeyedItem too, so a sorted column must not mix
  // these with other kinds.
  int compare(const ReportRecordItem& other) const override {
    ++compares_;
    return value_ - static_cast<const KeyedItem&>(other).value_;
  }
  ReportSortKey sortKey() const override {
    // The key points into this cell and is good only as long as the cell lives. Without a compare
    // function the value pointer is null as well.
    ReportSortKey key{byKey_ ? &value_ : nullptr, byKey_};
    key.hasPrefix = divisor_ > 0;
    // Division keeps the order, so prefixes never contradict compare(): by 2 the values 1, 2 and 3
    // give 0, 1 and 1, leaving 2 and 3 tied. The check of hasPrefix also keeps a divisor of 0 out
    // of the division. Values must not be negative, as the unsigned cast would sort them last.
    if (key.hasPrefix) key.prefix = static_cast<uint64_t>(value_ / divisor_);
    return key;
  }

 private:
  int value_;
  ReportSortKey::Compare byKey_;
  int divisor_;
  int& compares_;
};

// Key comparisons of different values: the ones a prefix spares.
int gUnequalKeyCompares = 0;

// Counts through a global because a plain function pointer carries no state. Equal values are left
// out: their prefixes are equal too, so even a sort with perfect prefixes may have to compare them
// here.
int ByDifference(const void* a, const void* b) {
  const int d = *static_cast<const int*>(a) - *static_cast<const int*>(b);
  gUnequalKeyCompares += d != 0;
  return d;
}
// Orders as ByDifference, through another function.
int ByComparison(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

// One kind of cell with its values and the tags expected in each direction. Descending is not
// ascending reversed, because equal rows keep their added order both ways.
struct SortCase {
  const char* name;
  std::function<std::unique_ptr<ReportRecordItem>(const QString&)> make;
  QStringList values;  // one row each, tagged by position
  std::vector<int> ascending;
  std::vector<int> descending;
};

// The day comes first, so sorted as text 02.01.2021 would stand before 31.12.2020, the reverse of
// their order in time.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy hh:mm");

// For example, the numbers 10, 9, 100, 9 ascend as rows 1, 3, 0, 2. Descending gives 2, 0, 1, 3:
// the two nines at rows 1 and 3 do not change places.
const SortCase kSortCases[] = {
    {"text_ignores_case_and_keeps_equal_rows_in_order",
     [](const QString& v) { return std::make_unique<ReportRecordItemText>(v); },
     {"beta", "Alpha", "gamma", "alpha"}, {1, 3, 0, 2}, {2, 0, 1, 3}},
    {"number_puts_9_before_10",
     [](const QString& v) { return std::make_unique<ReportRecordItemNumber>(v.toDouble()); },
     {"10", "9", "100", "9"}, {1, 3, 0, 2}, {2, 0, 1, 3}},
    {"digits_as_text_put_10_before_9",
     [](const QString& v) { return std::make_unique<ReportRecordItemText>(v); },
     {"10", "9", "100", "9"}, {0, 2, 1, 3}, {1, 3, 2, 0}},
    {"date_time_by_time_not_text",
     [](const QString& v) {
       return std::make_unique<ReportRecordItemDateTime>(QDateTime::fromString(v, kDateFormat),
                                                         kDateFormat);
     },
     {"02.01.2021 10:00", "31.12.2020 09:00", "02.01.2021 09:30", "31.12.2020 09:00"},
     {1, 3, 2, 0}, {0, 2, 1, 3}},
    {"custom_compare",
     [](const QString& v) { return std::make_unique<LengthItem>(v); },
     {"ccc", "a", "bb", "d"}, {1, 3, 2, 0}, {0, 2, 1, 3}},
    {"check_unchecked_first",
     [](const QString& v) { return std::make_unique<ReportRecordItemCheck>(v == "1"); },
     {"1", "0", "1", "0"}, {1, 3, 0, 2}, {0, 2, 1, 3}},
};

// GoogleTest finds this overload by the argument's namespace and prints the name in its messages
// instead of the raw bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class ReportSortTest : public ReportFixture, public ::testing::WithParamInterface<SortCase> {};
using ReportRowsTest = ReportFixture;

TEST_P(ReportSortTest, SortsByTheCellsOfTheColumnInBothDirections) {
  const SortCase& c = GetParam();
  addColumn(0, "Tag");
  ReportColumn* sorted = addColumn(1, "Value");
  for (int i = 0; i < c.values.size(); ++i) {
    // The tag cell is the record's first, so the value added next falls under column 1, the one
    // sorted by.
    auto* record = addRow(i, {QString::number(i)});
    record->addItem(c.make(c.values[i]));
  }
  control_->setSortColumn(sorted, true);
  control_->populate();
  EXPECT_EQ(shownTags(), c.ascending);
  control_->setSortColumn(sorted, false);
  control_->populate();
  EXPECT_EQ(shownTags(), c.descending);
}

// The case names become part of the test names, which allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cells, ReportSortTest, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* name;
  std::vector<ReportSortKey::Compare> byKey;  // per row with a cell; rows 0-4 get 3,1,2,1,3
  std::vector<int> divisors;                  // per row, 0: no prefix
  // True when the column is expected to be sorted without a single call to compare().
  bool sortsByKeys;
  bool byPrefixes;  // unequal values are told apart by their prefixes alone
};

class ReportKeySortTest : public ReportFixture, public ::testing::WithParamInterface<KeyCase> {};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Whichever way the column sorts, the order is the one compare() gives: stable in both
// directions, a row without the cell first.
TEST_P(ReportKeySortTest, KeysSortAsTheCellsCompare) {
  const KeyCase& c = GetParam();
  addColumn(0, "Tag");
  ReportColumn* sorted = addColumn(1, "Value");
  const int values[] = {3, 1, 2, 1, 3};
  int compares = 0;
  // The counter outlives a test, so what earlier cases left in it is cleared.
  gUnequalKeyCompares = 0;
  for (size_t i = 0; i < 5; ++i)
    addRow(static_cast<int>(i), {QString::number(i)})
        ->addItem(std::make_unique<KeyedItem>(values[i], c.byKey[i], c.divisors[i], compares));
  addRow(5, {"5"});  // no cell in the sorted column
  control_->setSortColumn(sorted, true);
  control_->populate();
  // The row without a cell leads, then the ones at rows 1 and 3, the two at row 2 and the threes
  // at rows 0 and 4.
  EXPECT_EQ(shownTags(), (std::vector<int>{5, 1, 3, 2, 0, 4}));
  control_->setSortColumn(sorted, false);
  control_->populate();
  // Descending moves the row without a cell to the end, while the equal pairs 0, 4 and 1, 3 stay
  // in their added order.
  EXPECT_EQ(shownTags(), (std::vector<int>{0, 4, 2, 1, 3, 5}));
  if (c.sortsByKeys)
    EXPECT_EQ(compares, 0);
  else
    EXPECT_GT(compares, 0);
  if (c.byPrefixes) {
    // Values that differ never got as far as ByDifference, since their prefixes had already told
    // them apart.
    EXPECT_EQ(gUnequalKeyCompares, 0);
  } else if (c.sortsByKeys) {
    // Shows that the keys really were compared where the prefixes are absent or tie.
    EXPECT_GT(gUnequalKeyCompares, 0);
  }
}

constexpr auto kBy = ByDifference;
// Keys are used only if every cell present offers one with the same compare function; a single
// exception sends the whole column back to compare(). The row without a cell does not count as
// one. A missing prefix is milder: the sort still goes by keys, but some unequal values then need
// the key's compare function.
const KeyCase kKeyCases[] = {
    {"every_cell_offers_a_key", {kBy, kBy, kBy, kBy, kBy}, {0, 0, 0, 0, 0}, true, false},
    {"one_cell_without_a_key", {kBy, kBy, nullptr, kBy, kBy}, {0, 0, 0, 0, 0}, false, false},
    {"the_first_cell_without_a_key", {nullptr, kBy, kBy, kBy, kBy}, {0, 0, 0, 0, 0}, false, false},
    {"keys_of_two_kinds", {kBy, kBy, kBy, ByComparison, kBy}, {0, 0, 0, 0, 0}, false, false},
    {"prefixes_tell_unequal_keys_apart", {kBy, kBy, kBy, kBy, kBy}, {1, 1, 1, 1, 1}, true, true},
    {"tied_prefixes_leave_it_to_the_keys", {kBy, kBy, kBy, kBy, kBy}, {2, 2, 2, 2, 2}, true, false},
    {"one_key_without_a_prefix", {kBy, kBy, kBy, kBy, kBy}, {1, 1, 0, 1, 1}, true, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, ReportKeySortTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportRowsTest, HeaderClickSortsAndASecondClickReverses) {
  ReportColumn* name = addColumn(0, "Name");
  ReportColumn* fixed = addColumn(1, "Fixed");
  fixed->setSortable(false);
  addRow(0, {"b", "x"});
  addRow(1, {"c", "y"});
  addRow(2, {"a", "z"});
  control_->populate();
  show();
  QSignalSpy headerClicks(control_.get(), &ReportControl::headerClicked);
  QHeaderView* header = control_->header();
  // Clicks 10 pixels into the column's section, at a place taken anew each time from the header.
  const auto clickHeader = [&](ReportColumn* column) {
    const int x = header->sectionViewportPosition(column->index()) + 10;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  };

  clickHeader(name);
  EXPECT_EQ(shownTags(), (std::vector<int>{2, 0, 1}));
  clickHeader(name);
  EXPECT_EQ(shownTags(), (std::vector<int>{1, 0, 2}));
  EXPECT_FALSE(control_->sortAscending());
  // A column that is not sortable tells of the click and leaves the order.
  clickHeader(fixed);
  EXPECT_EQ(shownTags(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(control_->sortColumn(), name);
  // The click on the column that does not sort is counted as well. The assertion also protects the
  // access to the third entry below.
  ASSERT_EQ(headerClicks.count(), 3);
  EXPECT_EQ(headerClicks.at(2).at(0).value<ReportColumn*>(), fixed);
}

TEST_F(ReportRowsTest, ResortKeepsFocusAndSelectionOnTheirRecords) {
  ReportColumn* name = addColumn(0, "Name");
  auto* b = addRow(0, {"b"});
  addRow(1, {"c"});
  auto* a = addRow(2, {"a"});
  control_->populate();
  control_->setFocusedRecord(b);
  control_->setRecordSelected(a, true);
  show();
  QHeaderView* header = control_->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(name->index()) + 10, 5));
  EXPECT_EQ(control_->focusedRecord(), b);
  // Only a was selected by hand; b is in the list because it was given the focus. After the sort a
  // is the first row, so it is listed before b.
  EXPECT_EQ(control_->selectedRecords(), (std::vector<ReportRecord*>{a, b}));
}

TEST_F(ReportRowsTest, RecordsShowAfterPopulateAndLeaveAtOnce) {
  addColumn(0, "Name");
  auto* first = addRow(0, {"a"});
  control_->populate();
  auto* second = addRow(1, {"b"});
  // The new record is held but has no row until the next populate(), hence one row, two records
  // and a row index of -1.
  EXPECT_EQ(control_->rowCount(), 1);
  EXPECT_EQ(control_->recordCount(), 2);
  EXPECT_EQ(second->rowIndex(), -1);
  control_->populate();
  EXPECT_EQ(shownTags(), (std::vector<int>{0, 1}));
  // Removal needs no populate(): the row goes at once and the rows behind it move up. The pointer
  // must not be used after this.
  control_->removeRecord(first);
  EXPECT_EQ(shownTags(), (std::vector<int>{1}));
  EXPECT_EQ(second->rowIndex(), 0);
  EXPECT_EQ(control_->recordCount(), 1);
}

TEST_F(ReportRowsTest, RemovalsOneByOneInAnyOrderLeaveTheOthersInPlace) {
  addColumn(0, "Name");
  std::vector<TextRecord*> added;
  // Added as 0..19, shown in descending order of their names.
  for (int i = 0; i < 20; ++i) added.push_back(addRow(i, {QString::number(100 + i)}));
  control_->setSortColumn(control_->column(0), false);
  control_->populate();
  // Two plain lists follow what the control should hold: shown has the tags in row order, 19 down
  // to 0, and held has them in the order the records were added. Each removal is made in both and
  // then compared.
  std::vector<int> shown = shownTags();
  std::vector<int> held(20);
  for (int i = 0; i < 20; ++i) held[static_cast<size_t>(i)] = i;
  // Takes rows from the middle, from both ends and next to ones already gone, so that indexes
  // shift in different ways. Tags must not repeat, since a removed record's pointer is no longer
  // valid.
  for (int tag : {7, 0, 19, 8, 6, 12, 1}) {
    control_->removeRecord(added[static_cast<size_t>(tag)]);
    std::erase(shown, tag);
    std::erase(held, tag);
    ASSERT_EQ(shownTags(), shown);
    ASSERT_EQ(control_->model()->rowCount(), static_cast<int>(shown.size()));
    ASSERT_EQ(control_->recordCount(), static_cast<int>(held.size()));
    // Each record must know its own row again after every removal, not only at the end.
    for (int r = 0; r < control_->rowCount(); ++r) ASSERT_EQ(control_->row(r)->rowIndex(), r);
    for (int i = 0; i < control_->recordCount(); ++i)
      ASSERT_EQ(static_cast<TextRecord*>(control_->record(i))->tag(), held[static_cast<size_t>(i)]);
  }
  // After these removals shown starts 18, 17, 16, so the third row must read "116".
  EXPECT_EQ(control_->model()->data(control_->model()->index(2, 0), Qt::DisplayRole).toString(),
            QString::number(100 + shown[2]));
  // The same once the events waiting have run, and after a new record joins.
  QApplication::processEvents();
  EXPECT_EQ(shownTags(), shown);
  for (int r = 0; r < control_->rowCount(); ++r) EXPECT_EQ(control_->row(r)->rowIndex(), r);
  // This removal is followed by an added record with no check in between, so populate() meets both
  // changes together.
  control_->removeRecord(added[10]);
  addRow(20, {"150"});
  control_->populate();
  std::erase(shown, 10);
  // "150" is above the highest name left, "118", so descending order puts the new row first, while
  // held takes it at the back.
  shown.insert(shown.begin(), 20);
  std::erase(held, 10);
  held.push_back(20);
  EXPECT_EQ(shownTags(), shown);
  EXPECT_EQ(control_->recordCount(), static_cast<int>(held.size()));
}

TEST_F(ReportRowsTest, RemovalsInsideAnUpdateLeaveTogetherAtItsEnd) {
  addColumn(0, "Name");
  for (int i = 0; i < 10; ++i) addRow(i, {QString::number(i)});
  control_->populate();
  // Walking from the last row down keeps the remaining indexes right whether a row leaves at once
  // or only at endUpdate().
  control_->beginUpdate();
  // A filter walks from the last row to the first and removes what does not match.
  for (int r = control_->rowCount() - 1; r >= 0; --r)
    if (r % 2) control_->removeRecord(control_->row(r));
  control_->endUpdate();
  EXPECT_EQ(shownTags(), (std::vector<int>{0, 2, 4, 6, 8}));
  EXPECT_EQ(control_->recordCount(), 5);
  EXPECT_EQ(control_->model()->rowCount(), 5);
}

TEST_F(ReportRowsTest, RowsWithoutTheSortedCellComeFirst) {
  addColumn(0, "Name");
  ReportColumn* second = addColumn(1, "Second");
  addRow(0, {"a", "z"});
  addRow(1, {"b"});
  addRow(2, {"c", "y"});
  control_->setSortColumn(second, true);
  control_->populate();
  // Record 1 has no second cell and leads, then come "y" of record 2 and "z" of record 0.
  EXPECT_EQ(shownTags(), (std::vector<int>{1, 2, 0}));
}

}  // namespace
}  // namespace valdo::ui::testing
