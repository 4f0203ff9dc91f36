// Keys, clicks, check cells, hit tests, column widths and row refreshes of the control.
#include <QSignalSpy>

#include "reportfixture.h"
#include "ui/images/imagelist.h"

namespace valdo::ui::testing {
namespace {

// Three rows of two text cells, tagged 0 to 2 in the order shown. Editing is left off here, and
// the tests that need it switch it on themselves.
class ReportInputTest : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    name_ = addColumn(0, "Name");
    value_ = addColumn(1, "Value");
    for (int i = 0; i < 3; ++i) rows_.push_back(addRow(i, {QString("row %1").arg(i), "v"}));
    control_->populate();
    show();
  }

  ReportColumn* name_ = nullptr;
  ReportColumn* value_ = nullptr;
  // The records belong to the control; a test that adds a row appends it here too, so that the
  // index stays the row number.
  std::vector<TextRecord*> rows_;
};

TEST_F(ReportInputTest, EnterDoubleClicksTheFocusedCellOnce) {
  control_->setEnterAsDoubleClick(true);
  control_->setFocusedRecord(rows_[1], value_);
  QSignalSpy doubleClicks(control_.get(), &ReportControl::rowDoubleClicked);
  // Sent to the control itself, not to its viewport, as key presses go to the widget with the
  // focus.
  QTest::keyClick(control_.get(), Qt::Key_Return);
  ASSERT_EQ(doubleClicks.count(), 1);
  EXPECT_EQ(doubleClicks.at(0).at(0).value<ReportRecord*>(), rows_[1]);
  EXPECT_EQ(doubleClicks.at(0).at(1).value<ReportColumn*>(), value_);
  const QRect cell = control_->cellRect(rows_[1], value_);
  // A key has no mouse position, so the signal carries a point one pixel inside the cell's top
  // left corner.
  EXPECT_EQ(doubleClicks.at(0).at(2).toPoint(), QPoint(cell.left() + 1, cell.top() + 1));
  // The focus stays where it was.
  EXPECT_EQ(control_->focusedRecord(), rows_[1]);

  // With Ctrl held, neither Return nor the keypad's Enter counts as a double click, so the count
  // stays at 1.
  QTest::keyClick(control_.get(), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(control_.get(), Qt::Key_Enter, Qt::ControlModifier);
  EXPECT_EQ(doubleClicks.count(), 1);
}

TEST_F(ReportInputTest, EnterWhileEditingOpensNoRow) {
  control_->setEnterAsDoubleClick(true);
  control_->setAllowEdit(true);
  QSignalSpy doubleClicks(control_.get(), &ReportControl::rowDoubleClicked);
  ASSERT_TRUE(control_->editItem(rows_[0], name_));
  // The key goes to whichever widget has the focus, which is the open editor. Sent to the control
  // directly, it would not show whether the editor's Return leaks out as a double click.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(doubleClicks.count(), 0);
}

// The cell has the focus, so the missing double click comes from the switch being off and not from
// a lack of a target.
TEST_F(ReportInputTest, EnterWithoutTheSwitchMovesNothing) {
  control_->setFocusedRecord(rows_[0], name_);
  QSignalSpy doubleClicks(control_.get(), &ReportControl::rowDoubleClicked);
  QTest::keyClick(control_.get(), Qt::Key_Return);
  EXPECT_EQ(doubleClicks.count(), 0);
}

// The list mixes keys the control acts on itself, such as the arrows and Return as a double click,
// with keys it has no use for. Acting on a key must not keep it from the signal.
TEST_F(ReportInputTest, EveryKeyReachesTheKeySignal) {
  control_->setEnterAsDoubleClick(true);
  control_->setFocusedRecord(rows_[0], name_);
  QSignalSpy pressed(control_.get(), &ReportControl::keyPressed);
  QSignalSpy released(control_.get(), &ReportControl::keyReleased);
  const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
      {Qt::Key_A, Qt::NoModifier},          {Qt::Key_Delete, Qt::NoModifier},
      {Qt::Key_Down, Qt::NoModifier},       {Qt::Key_F5, Qt::NoModifier},
      {Qt::Key_Return, Qt::NoModifier},     {Qt::Key_Return, Qt::ControlModifier},
      {Qt::Key_Escape, Qt::NoModifier},     {Qt::Key_Up, Qt::ShiftModifier},
  };
  for (const auto& [key, modifiers] : keys) QTest::keyClick(control_.get(), key, modifiers);
  // The modifier keys themselves come too, each before the key it modifies.
  std::vector<std::pair<int, Qt::KeyboardModifiers>> seen;
  int modifierKeys = 0;
  for (const QList<QVariant>& press : pressed) {
    const int key = press.at(0).toInt();
    // QTest sends the modifier as a key press of its own, so these are counted apart and the rest
    // can be matched one to one with the list.
    if (key == Qt::Key_Control || key == Qt::Key_Shift) {
      ++modifierKeys;
      continue;
    }
    seen.emplace_back(key, press.at(1).value<Qt::KeyboardModifiers>());
  }
  // Must hold before the loop, which indexes both lists with the same i.
  ASSERT_EQ(seen.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(seen[i].first, keys[i].first) << i;
    EXPECT_EQ(seen[i].second, keys[i].second) << i;
  }
  // One Ctrl for Ctrl+Return and one Shift for Shift+Up.
  EXPECT_EQ(modifierKeys, 2);
  // Every press has its release, with the modifier keys included on both sides.
  EXPECT_EQ(released.count(), pressed.count());
}

TEST_F(ReportInputTest, ArrowKeysMoveTheFocusedRowAndTellOfIt) {
  control_->setFocusedRecord(rows_[0], name_);
  // Made after the focus is set, so that only the change caused by the arrow key is counted.
  QSignalSpy focused(control_.get(), &ReportControl::focusedRowChanged);
  QTest::keyClick(control_.get(), Qt::Key_Down);
  EXPECT_EQ(control_->focusedRecord(), rows_[1]);
  ASSERT_EQ(focused.count(), 1);
  EXPECT_EQ(focused.at(0).at(0).value<ReportRecord*>(), rows_[1]);
}

TEST_F(ReportInputTest, ClicksTellTheRowColumnAndPoint) {
  QSignalSpy clicks(control_.get(), &ReportControl::rowClicked);
  QSignalSpy rightClicks(control_.get(), &ReportControl::rowRightClicked);
  QSignalSpy doubleClicks(control_.get(), &ReportControl::rowDoubleClicked);
  click(rows_[2], value_);
  // Checked before the double click below, which sends ordinary presses and releases too and could
  // add to this count.
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).value<ReportRecord*>(), rows_[2]);
  EXPECT_EQ(clicks.at(0).at(1).value<ReportColumn*>(), value_);
  EXPECT_EQ(clicks.at(0).at(2).toPoint(), cellCenter(rows_[2], value_));
  // A left click also moves the focus, to the column as well as to the row.
  EXPECT_EQ(control_->focusedRecord(), rows_[2]);
  EXPECT_EQ(control_->focusedColumn(), value_);
  QTest::mouseClick(control_->viewport(), Qt::RightButton, {}, cellCenter(rows_[0], name_));
  ASSERT_EQ(rightClicks.count(), 1);
  EXPECT_EQ(rightClicks.at(0).at(0).value<ReportRecord*>(), rows_[0]);
  doubleClick(rows_[1], name_);
  ASSERT_EQ(doubleClicks.count(), 1);
  EXPECT_EQ(doubleClicks.at(0).at(0).value<ReportRecord*>(), rows_[1]);
}

// A point on a row gives its record, column and cell. Below the rows all three are null, even
// though the point still lies within the column's left and right edges.
TEST_F(ReportInputTest, HitTestBelowTheLastRowGivesNone) {
  const QRect last = control_->cellRect(rows_[2], value_);
  const ReportHitInfo on = control_->hitTest(last.center());
  EXPECT_EQ(on.record, rows_[2]);
  EXPECT_EQ(on.column, value_);
  EXPECT_EQ(on.item, rows_[2]->item(1));
  const ReportHitInfo below = control_->hitTest(QPoint(last.center().x(), last.bottom() + 5));
  EXPECT_EQ(below.record, nullptr);
  EXPECT_EQ(below.column, nullptr);
  EXPECT_EQ(below.item, nullptr);
  QSignalSpy rightClicks(control_.get(), &ReportControl::rowRightClicked);
  QTest::mouseClick(control_->viewport(), Qt::RightButton, {},
                    QPoint(last.center().x(), last.bottom() + 20));
  // The empty area still reports a right click, with a null record, so listeners have to test for
  // it.
  ASSERT_EQ(rightClicks.count(), 1);
  EXPECT_EQ(rightClicks.at(0).at(0).value<ReportRecord*>(), nullptr);
}

// The selection column of a list: its header icon shows whether all (3), some (5) or none (4)
// of the rows are checked.
class CheckCountColumn : public ReportColumn {
 public:
  // Shows the cell with index 2, has no caption and is 17 pixels wide; the last argument keeps it
  // out of automatic sizing. It starts with the icon for none, as no cell is checked yet.
  CheckCountColumn() : ReportColumn(2, QString(), 17, false) { setHeaderIcon(4); }
  void adjust(bool checked, int rows) {
    count_ += checked ? 1 : -1;
    // Zero is tested before the row count, so an empty list shows none and not all. With three
    // rows, one checked gives 5, three give 3, and back to zero gives 4.
    setHeaderIcon(count_ == 0 ? 4 : count_ == rows ? 3 : 5);
  }

 private:
  // Kept by adding and subtracting, so it is right only if each change of a check is reported
  // exactly once.
  int count_ = 0;
};

TEST_F(ReportInputTest, ACheckCellTogglesOnlyWhenActiveAndTheHeaderIconFollows) {
  ImageList icons(QSize(16, 14));
  // Six images, so that the indexes 3 to 5 used by the column exist in the list.
  for (int i = 0; i < 6; ++i) {
    QImage image(16, 14, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(i * 60, 255, 255));
    icons.Append(image);
  }
  control_->setImageList(&icons);
  auto* checks = static_cast<CheckCountColumn*>(
      control_->addColumn(std::make_unique<CheckCountColumn>()));
  std::vector<ReportRecordItemCheck*> cells;
  // The check becomes the third cell of its row, matching the column's item index 2.
  for (TextRecord* record : rows_) cells.push_back(record->add<ReportRecordItemCheck>());
  control_->populate();
  QObject::connect(control_.get(), &ReportControl::checkToggled,
                   [&](ReportRecord*, ReportColumn*, ReportRecordItem* item) {
                     // Runs after the cell has flipped, so isChecked gives the new state and the
                     // count moves the right way.
                     checks->adjust(item->isChecked(), control_->rowCount());
                   });
  QSignalSpy toggled(control_.get(), &ReportControl::checkToggled);
  const auto headerIcon = [&] {
    return control_->model()->headerData(checks->index(), Qt::Horizontal, Qt::DecorationRole);
  };
  EXPECT_FALSE(headerIcon().isNull());

  // Editing is off: the cell is not active.
  click(rows_[0], checks);
  EXPECT_FALSE(cells[0]->isChecked());
  // The refused click must stay silent too: a signal without a change would upset the column's
  // count.
  EXPECT_EQ(toggled.count(), 0);

  control_->setAllowEdit(true);
  click(rows_[0], checks);
  EXPECT_TRUE(cells[0]->isChecked());
  // One of three rows is checked, which is the icon for some.
  EXPECT_EQ(checks->headerIcon(), 5);
  EXPECT_EQ(control_->model()->index(0, checks->index()).data(Qt::CheckStateRole), Qt::Checked);
  // A read-only row keeps its check.
  rows_[1]->setEditable(false);
  click(rows_[1], checks);
  EXPECT_FALSE(cells[1]->isChecked());
  rows_[1]->setEditable(true);
  click(rows_[1], checks);
  click(rows_[2], checks);
  // The read-only click was not counted, so the three accepted ones bring the count to exactly the
  // number of rows.
  EXPECT_EQ(checks->headerIcon(), 3);
  click(rows_[0], checks);
  click(rows_[1], checks);
  click(rows_[2], checks);
  EXPECT_EQ(checks->headerIcon(), 4);
  // Three checks and three unchecks; the two refused clicks add nothing.
  EXPECT_EQ(toggled.count(), 6);
  // A check cell opens no editor.
  EXPECT_FALSE(control_->isEditing());
}

// Setting a width from code is silent, and a drag reports once, after the release and not during
// the moves. Automatic sizing is off, so that the widths are exactly those set.
TEST_F(ReportInputTest, TheWidthSignalComesAfterAHeaderDrag) {
  control_->setAutoColumnSizing(false);
  QSignalSpy widths(control_.get(), &ReportControl::columnWidthChanged);
  name_->setWidth(120);
  EXPECT_EQ(name_->width(), 120);
  EXPECT_EQ(widths.count(), 0);

  QHeaderView* header = control_->header();
  // The last pixel of the section, which the header takes as the handle for resizing it.
  const int divider = header->sectionViewportPosition(name_->index()) + name_->width() - 1;
  const int y = header->height() / 2;
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, y));
  QTest::mouseMove(header->viewport(), QPoint(divider + 20, y));
  QTest::mouseMove(header->viewport(), QPoint(divider + 40, y));
  EXPECT_EQ(widths.count(), 0);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider + 40, y));
  settle();
  ASSERT_EQ(widths.count(), 1);
  EXPECT_EQ(widths.at(0).at(0).value<ReportColumn*>(), name_);
  // 120 as set plus the 40 pixels of the drag.
  EXPECT_EQ(name_->width(), 160);
  // A click on a caption is no resize.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, y));
  settle();
  EXPECT_EQ(widths.count(), 1);
}

// Set widths act as weights for sharing the view. With 600 pixels of room and 20 for the fixed
// column, 580 remain: the weights 100 and 300 give about 145 and 435.
TEST_F(ReportInputTest, AutomaticSizingSharesTheViewWidthByTheColumnsWidths) {
  name_->setWidth(100);
  value_->setWidth(300);
  // The last argument makes the width fixed, so the column keeps its 20 pixels and is taken off
  // the room first.
  auto fixed = std::make_unique<ReportColumn>(0, "Icon", 20, false);
  ReportColumn* icon = control_->addColumn(std::move(fixed));
  const int room = control_->viewport()->width();
  EXPECT_EQ(icon->width(), 20);
  // One pixel of tolerance for rounding; the sum below allows none, so the columns have to fill
  // the view exactly.
  EXPECT_NEAR(name_->width(), (room - 20) / 4, 1);
  EXPECT_EQ(name_->width() + value_->width() + icon->width(), room);
  control_->resize(800, 400);
  settle();
  const int wider = control_->viewport()->width();
  EXPECT_GT(wider, room);
  EXPECT_EQ(name_->width() + value_->width() + icon->width(), wider);

  control_->setAutoColumnSizing(false);
  // The set widths outlast the sharing and come back when it is switched off; from then on a
  // resize of the view leaves them alone.
  EXPECT_EQ(name_->width(), 100);
  EXPECT_EQ(value_->width(), 300);
  control_->resize(500, 400);
  settle();
  EXPECT_EQ(value_->width(), 300);
}

// With automatic sizing on, a drag widens the column and the columns after it give the room;
// the view stays filled, and the widths stay after the release.
TEST_F(ReportInputTest, ADragInAutomaticSizingWidensTheColumnTakingRoomFromTheNextOnes) {
  auto* third = addColumn(2, "Third");
  control_->populate();
  // Equal weights, so the columns start about equally wide and any later difference comes from the
  // drag.
  name_->setWidth(100);
  value_->setWidth(100);
  third->setWidth(100);
  control_->setAutoColumnSizing(true);
  settle();
  const int room = control_->viewport()->width();
  const int before = name_->width(), valueBefore = value_->width(), thirdBefore = third->width();
  // The drag is worth testing only if the columns fill the view to begin with.
  ASSERT_EQ(before + valueBefore + thirdBefore, room);

  QHeaderView* header = control_->header();
  const int divider = header->sectionViewportPosition(name_->index()) + name_->width() - 1;
  const int y = header->height() / 2;
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, y));
  QTest::mouseMove(header->viewport(), QPoint(divider + 20, y));
  QTest::mouseMove(header->viewport(), QPoint(divider + 40, y));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider + 40, y));
  settle();
  // The dragged column gains all of the 40 pixels, and since the sum stays the same, the later
  // columns lose 40 between them.
  EXPECT_EQ(name_->width(), before + 40);
  EXPECT_LT(value_->width(), valueBefore);
  EXPECT_EQ(name_->width() + value_->width() + third->width(), room);
  // A resize of the view shares by the new widths.
  control_->resize(control_->width() + 90, control_->height());
  settle();
  // If the old equal weights still counted, both columns would come out about the same here.
  EXPECT_GT(name_->width(), value_->width());
}

// Where automatic sizing shares the width out, no column is cut below its caption or the
// widest of its first texts; the others give the room in proportion.
TEST_F(ReportInputTest, AutomaticSizingKeepsEachColumnsCaptionAndFirstTextsWhole) {
  // By weight alone the two narrow columns would get 10 / 420 of the view each, about 14 of 600
  // pixels, which is too little for their texts. The lower limits therefore have to take effect,
  // at the cost of the wide column.
  auto* summary = addColumn(2, "Summary");
  rows_.push_back(addRow(3, {"REQ00001", "Implemented", "A summary that may well be cut"}));
  control_->populate();
  name_->setWidth(10);
  value_->setWidth(10);
  summary->setWidth(400);
  control_->setAutoColumnSizing(true);
  settle();
  // Measured with the control's own font, as the limits depend on the font the cells are drawn
  // with.
  const QFontMetrics metrics(control_->font());
  EXPECT_GE(name_->width(), metrics.horizontalAdvance("REQ00001"));
  EXPECT_GE(value_->width(), metrics.horizontalAdvance("Implemented"));
  // The header's size hint covers the caption, which needs its own room besides the cell texts.
  EXPECT_GE(value_->width(), control_->header()->sectionSizeHint(value_->index()));
  EXPECT_EQ(name_->width() + value_->width() + summary->width(), control_->viewport()->width());
  EXPECT_GT(summary->width(), name_->width()) << "the rest stays with the wide column";
}

// updateRecord announces a change of a single row, which keeps the rest of the view as it is,
// while populate resets the whole model.
TEST_F(ReportInputTest, RefreshingOneRowChangesThatRowOnly) {
  QSignalSpy resets(control_->model(), &QAbstractItemModel::modelReset);
  QSignalSpy changes(control_->model(), &QAbstractItemModel::dataChanged);
  // The cast holds because TextRecord makes all of its first cells as text cells. Changing the
  // text tells the control nothing by itself, hence the updateRecord call.
  static_cast<ReportRecordItemText*>(rows_[1]->item(0))->setText("changed");
  control_->updateRecord(rows_[1]);
  EXPECT_EQ(resets.count(), 0);
  ASSERT_EQ(changes.count(), 1);
  // The first and last index of the change both lie in row 1, so no neighbor is included.
  EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 1);
  EXPECT_EQ(changes.at(0).at(1).toModelIndex().row(), 1);
  EXPECT_EQ(control_->model()->index(1, 0).data().toString(), "changed");
  control_->populate();
  EXPECT_EQ(resets.count(), 1);
}

TEST_F(ReportInputTest, HeaderRightClickNamesTheColumn) {
  QSignalSpy rightClicks(control_.get(), &ReportControl::headerRightClicked);
  QHeaderView* header = control_->header();
  // Five pixels into the section, clear of the edge that separates it from the column before.
  const QPoint at(header->sectionViewportPosition(value_->index()) + 5, header->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
  // The context menu event is sent directly, since a simulated right click need not produce one.
  // sendEvent delivers it before returning, so the event may live on the stack.
  QCoreApplication::sendEvent(header->viewport(), &event);
  ASSERT_EQ(rightClicks.count(), 1);
  EXPECT_EQ(rightClicks.at(0).at(0).value<ReportColumn*>(), value_);
}

// The lookup goes by the internal name and not by the caption or the position; an unknown name
// gives null.
TEST_F(ReportInputTest, FindColumnByInternalName) {
  value_->setInternalName("178");
  EXPECT_EQ(control_->findColumn("178"), value_);
  EXPECT_EQ(control_->findColumn("177"), nullptr);
}

}  // namespace
}  // namespace valdo::ui::testing
