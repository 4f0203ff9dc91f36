/*
 * Shows records as the rows of a tree view, shares the viewport's width among the columns, and
 * runs sorting, selection, clicks and in-place edits. The control owns the columns and records;
 * rows_ points at the shown records in display order, and a record enters it only through
 * populate(). Removed entries leave null slots noted in rowGaps_ and recordGaps_, so row_ and
 * held_ are slot numbers, which shownRow(), row() and record() translate until compact() closes
 * the gaps. Edits start in editItem(), commit in commitData() and end in finishEditing().
 */
#include "ui/report/reportcontrol.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <map>
#include <unordered_set>

#include "columnshare.h"
#include "reportitemdelegate.h"
#include "reportmodel.h"
#include "slotgaps.h"
#include "ui/images/imagelist.h"
#include "ui/report/reportpaintmanager.h"

namespace valdo::ui {

ReportControl::ReportControl(QWidget* parent)
    : QTreeView(parent),
      recordGaps_(std::make_unique<SlotGaps>()),
      rowGaps_(std::make_unique<SlotGaps>()),
      paintManager_(std::make_unique<ReportPaintManager>()) {
  model_ = new ReportModel(*this);
  setModel(model_);
  // contentWidth() casts the item delegate to this type without a check, so a delegate of another
  // type must not be set.
  setItemDelegate(new ReportItemDelegate(*this));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setIndentation(0);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setTextElideMode(Qt::ElideRight);

  QHeaderView* head = header();
  head->setStretchLastSection(false);
  // Check-box and icon columns are narrower than a caption.
  head->setMinimumSectionSize(4);
  head->setSectionsMovable(false);
  head->setSectionsClickable(true);
  head->setSectionResizeMode(QHeaderView::Interactive);
  head->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter sees the press and release around a divider drag, which go to the header's viewport
  // and not to this control.
  head->viewport()->installEventFilter(this);
  // A double click on a divider fits the column to what its shown rows hold, not all rows.
  disconnect(head, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(head, &QHeaderView::sectionHandleDoubleClicked, this, [this](int section) {
    ReportColumn* col = column(section);
    if (!col) return;
    const QModelIndex top = indexAt(QPoint(0, 0));
    const int width = contentWidth(*col, top.isValid() ? top.row() : 0);
    col->width_ = width;
    if (autoColumnSizing_) {
      // The widths on screen become the weights of the next share. The loop also gives this column
      // its old section size back, so the fitted width is set once more after it.
      for (auto& other : columns_) other->width_ = other->width();
      col->width_ = width;
    }
    layoutColumns();
    emit columnWidthChanged(col);
  });
  connect(head, &QHeaderView::sectionClicked, this, &ReportControl::onHeaderClicked);
  connect(head, &QHeaderView::sectionResized, this, &ReportControl::onSectionResized);
  connect(head, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (ReportColumn* col = column(header()->logicalIndexAt(pos)))
      emit headerRightClicked(col, header()->viewport()->mapToGlobal(pos));
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { emit focusedRowChanged(row(current.row())); });
  applyPaintSettings();
}

// The cancel runs in the destructor's body, while the columns, records and model that the hook's
// arguments point to still exist.
ReportControl::~ReportControl() {
  // An open edit may hold something (a lock) that its cancel hook gives back.
  cancelEdit();
}

// Columns ----------------------------------------------------------------------------------------

ReportColumn* ReportControl::addColumn(std::unique_ptr<ReportColumn> column) {
  const int index = columnCount();
  // Control and index are set before the model announces the column, so whoever asks for it during
  // the insertion finds it complete. Columns are only appended and sections cannot be moved, so
  // index_ stays the header's logical index.
  column->control_ = this;
  column->index_ = index;
  model_->beginInsertColumn(index);
  columns_.push_back(std::move(column));
  model_->endInsertColumn();
  ReportColumn* added = columns_.back().get();
  header()->setSectionHidden(index, !added->isVisible());
  applyPaintSettings();
  return added;
}

ReportColumn* ReportControl::column(int index) const {
  return index >= 0 && index < columnCount() ? columns_[static_cast<size_t>(index)].get()
                                             : nullptr;
}

ReportColumn* ReportControl::findColumn(const QString& internalName) const {
  for (const auto& col : columns_)
    if (col->internalName() == internalName) return col.get();
  return nullptr;
}

void ReportControl::removeAllColumns() {
  cancelEdit();
  model_->beginReset();
  // The sort column points into columns_ and would dangle after the clear; the edit is cancelled
  // above for the same reason, as its hook is handed the column.
  sortColumn_ = nullptr;
  columns_.clear();
  model_->endReset();
  header()->setSortIndicatorShown(false);
  applyPaintSettings();
}

void ReportControl::setAutoColumnSizing(bool on) {
  autoColumnSizing_ = on;
  layoutColumns();
}

void ReportControl::layoutColumns() {
  // Resizing a section or measuring texts can lead back here; the flag stops that nested layout
  // and also makes onSectionResized() ignore the sizes set below.
  if (layingOutColumns_) return;
  layingOutColumns_ = true;
  QHeaderView* head = header();
  int fixed = 0;
  std::vector<ReportColumn*> shared;
  for (const auto& col : columns_) {
    if (!col->isVisible()) continue;
    if (autoColumnSizing_ && col->autoSize())
      shared.push_back(col.get());
    else
      fixed += std::max(1, col->width_);
  }
  // With a viewport of 500 and fixed columns of 120 in all, 380 is left to share; fixed columns
  // wider than the viewport leave 0, not a negative room.
  const int room = std::max(0, viewport()->width() - fixed);
  // The room is shared by the columns' widths; a column whose share would cut its caption or its
  // first texts keeps that width, and the others share what is left.
  std::vector<int> weights, minimums;
  for (ReportColumn* col : shared) {
    weights.push_back(col->width_);
    minimums.push_back(sharedMinimumWidth(*col));
  }
  const std::vector<int> widths = ShareWidths(room, weights, minimums);
  std::map<int, int> sharedWidth;
  for (size_t i = 0; i < shared.size(); ++i) sharedWidth[shared[i]->index_] = widths[i];
  for (const auto& col : columns_) {
    head->setSectionHidden(col->index_, !col->isVisible());
    if (!col->isVisible()) continue;
    const auto it = sharedWidth.find(col->index_);
    const int width = it != sharedWidth.end() ? it->second : col->width_;
    // Only the section is resized and width_ is left alone. The weights therefore survive every
    // layout, and narrowing and widening the window again brings the same shares back.
    head->resizeSection(col->index_, std::max(width, head->minimumSectionSize()));
  }
  layingOutColumns_ = false;
}

std::vector<int> ShareWidths(int room, const std::vector<int>& weights, std::vector<int> minimums) {
  // Example with enough room: room 300, weights 100, 100, 200 and minimums 120, 20, 20. The first
  // pass offers 75, 75 and 150, so the first column is pinned at 120. The second shares the
  // remaining 180 as 60 and 120, nothing more is pinned, and the result is 120, 60, 120.
  const size_t n = weights.size();
  // Where the minimums alone are wider than the room, the widest columns give it up first, down
  // to one common width: a long summary is cut so that the short texts beside it stay whole.
  auto fitted = [&](long long cap) {
    long long sum = 0;
    for (int m : minimums) sum += std::min<long long>(m, cap);
    return sum;
  };
  // Searches for the largest cap at which the capped minimums still fit. With minimums 50, 80, 200
  // and room 200 the cap is 75, giving 50, 75, 75. The check on n comes first because max_element
  // of an empty list cannot be dereferenced.
  if (n > 0 && room > 0 && fitted(*std::max_element(minimums.begin(), minimums.end())) > room) {
    long long low = 0, high = *std::max_element(minimums.begin(), minimums.end());
    while (low < high) {
      // Rounding up keeps mid above low, so `low = mid` makes progress even when the two are
      // neighbours; rounding down would loop for ever there. The cap in low always fits, as a cap
      // of 0 needs no room.
      const long long mid = (low + high + 1) / 2;
      fitted(mid) <= room ? low = mid : high = mid - 1;
    }
    for (int& m : minimums) m = static_cast<int>(std::min<long long>(m, low));
  }
  auto weight = [&](size_t i) { return static_cast<long long>(std::max(1, weights[i])); };
  std::vector<bool> pinned(n, false);
  // Pinning one column at its minimum leaves less for the others, which may push another below its
  // own minimum, so the shares are worked out again until a pass pins nothing. A pinned column is
  // never freed, which bounds the number of passes.
  for (bool changed = true; changed;) {
    changed = false;
    long long left = room, total = 0;
    // Room and total weight are fixed for the whole pass, so every column is judged by the same
    // share whatever its place in the list.
    for (size_t i = 0; i < n; ++i) pinned[i] ? left -= minimums[i] : total += weight(i);
    for (size_t i = 0; i < n && total > 0; ++i) {
      if (pinned[i] || std::max(0LL, left) * weight(i) / total >= minimums[i]) continue;
      pinned[i] = changed = true;
    }
  }
  std::vector<int> widths(n, 0);
  long long left = room, total = 0;
  size_t lastFree = n;
  for (size_t i = 0; i < n; ++i) {
    if (pinned[i]) {
      left -= minimums[i];
      widths[i] = minimums[i];
    } else {
      total += weight(i);
      lastFree = i;
    }
  }
  left = std::max(0LL, left);
  int given = 0;
  for (size_t i = 0; i < n; ++i) {
    if (pinned[i]) continue;
    // Shares round down and the last free column takes the rest: room 100 with three equal weights
    // gives 33, 33 and 34. The total is at least 1 here, because a free column counts with a
    // weight of 1 or more.
    widths[i] = i == lastFree ? static_cast<int>(left) - given : static_cast<int>(left * weight(i) / total);
    given += widths[i];
  }
  return widths;
}

int ReportControl::sharedMinimumWidth(const ReportColumn& column) const {
  // A wrapping column can break its texts over several lines, so only its caption sets the
  // minimum.
  return column.wordWrap() ? header()->sectionSizeHint(column.index_) : contentWidth(column);
}

int ReportControl::contentWidth(const ReportColumn& column, int firstRow) const {
  const int section = column.index_;
  // The caption's width is the floor, so a column without rows still gets a usable width.
  int width = header()->sectionSizeHint(section);
  const auto* delegate = static_cast<const ReportItemDelegate*>(itemDelegate());
  // Rows not laid out yet have no place: a screenful is counted by the one-line height then.
  const int screenful = viewport()->height() / std::max(1, delegate->lineHeight()) + 1;
  // Measures a screenful at most, whatever the length of the list: a viewport of 400 with lines of
  // 20 gives 21 rows. Taller rows end the loop sooner, at the first one that starts below the
  // viewport.
  for (int r = firstRow; r < rowCount() && r < firstRow + screenful; ++r) {
    const QModelIndex index = model_->index(r, section);
    if (visualRect(index).top() > viewport()->height()) break;
    width = std::max(width, delegate->contentWidth(index));
  }
  return width;
}

// Keeps the total width steady while the user drags a divider: what the dragged column gains, the
// shared columns to its right lose, nearest first, each down to its content width. Dragging from
// 100 to 150 wants 50; if the next column can give 20 and the one after it 10, the dragged column
// is set back to 130.
void ReportControl::takeFromFollowingColumns(int section, int oldSize, int newSize) {
  ReportColumn* dragged = column(section);
  if (!dragged || !dragged->autoSize()) return;
  QHeaderView* head = header();
  std::vector<ReportColumn*> after;
  for (int v = head->visualIndex(section) + 1; v < head->count(); ++v)
    if (ReportColumn* c = column(head->logicalIndex(v)); c && c->isVisible() && c->autoSize()) after.push_back(c);
  int want = newSize - oldSize;
  // The resizes below raise sectionResized again; with the flag set onSectionResized() drops them
  // instead of taking room a second time.
  layingOutColumns_ = true;
  if (want < 0) {
    // Narrowing gives the room to the next column.
    if (!after.empty()) head->resizeSection(after.front()->index_, head->sectionSize(after.front()->index_) - want);
  } else {
    int taken = 0;
    for (ReportColumn* c : after) {
      if (taken == want) break;
      const int size = head->sectionSize(c->index_);
      // A column already narrower than its content gives nothing; the inner maximum keeps the
      // amount from going negative and widening it.
      const int give = std::min(want - taken, std::max(0, size - std::max(contentWidth(*c), head->minimumSectionSize())));
      if (give > 0) head->resizeSection(c->index_, size - give);
      taken += give;
    }
    // What the columns after it cannot give, the dragged column does not get.
    if (taken < want) head->resizeSection(section, oldSize + taken);
  }
  layingOutColumns_ = false;
}

void ReportControl::columnChanged(ReportColumn* col) {
  model_->headerChanged(col->index_);
  // A change of wrapping or visibility can switch between uniform and measured row heights, so all
  // paint settings are applied again, which also lays the columns out.
  applyPaintSettings();
}

void ReportControl::onSectionResized(int section, int oldSize, int newSize) {
  if (layingOutColumns_) return;
  // A press anywhere on the header sets userResize_, but only a real change of size records a
  // section. A plain click therefore leaves headerResizing_ at -1, and the release shares nothing
  // out.
  if (userResize_) {
    headerResizing_ = section;
    if (autoColumnSizing_) takeFromFollowingColumns(section, oldSize, newSize);
  }
  // Wrapped texts break differently at another width, so measured rows need their heights again;
  // uniform rows do not.
  if (!uniformHeights()) scheduleDelayedItemsLayout();
}

bool ReportControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      userResize_ = true;
      headerResizing_ = -1;
    } else if (event->type() == QEvent::MouseButtonRelease && userResize_) {
      userResize_ = false;
      // For -1, column() answers null, which is how a press without a resize is told apart.
      ReportColumn* resized = column(headerResizing_);
      headerResizing_ = -1;
      if (resized) {
        for (auto& col : columns_)
          if (col->isVisible()) col->width_ = col->width();
        // Widths after the user's drag are the base of the next share; the release is
        // handled first so that the header ends its drag before the columns move.
        QMetaObject::invokeMethod(
            this,
            [this, resized] {
              layoutColumns();
              emit columnWidthChanged(resized);
            },
            Qt::QueuedConnection);
      }
    }
  }
  return QTreeView::eventFilter(watched, event);
}

void ReportControl::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  // A scroll bar that comes or goes during a drag must not share the widths out again under it.
  if (autoColumnSizing_ && !userResize_) layoutColumns();
}

// Records ----------------------------------------------------------------------------------------

ReportRecord* ReportControl::addRecord(std::unique_ptr<ReportRecord> record) {
  // The record is held but not shown: its row stays -1, and updateRecord(), indexOf() and
  // editItem() pass over it until populate() gives it a row.
  record->control_ = this;
  record->row_ = -1;
  // After the gaps, so that the slot's position is the count of the records before it.
  record->held_ = static_cast<int>(records_.size());
  records_.push_back(std::move(record));
  return records_.back().get();
}

void ReportControl::removeRecord(ReportRecord* record) {
  if (!record || record->control_ != this) return;
  if (editing_.record == record) cancelEdit();
  // The release handler compares this pointer with the record under the mouse, so it must not
  // outlive the record.
  if (pressRecord_ == record) pressRecord_ = nullptr;
  if (updateDepth_ > 0) {
    // Many removals in one update (a filter) leave together at its end.
    record->removed_ = true;
    pendingRemovals_ = true;
    return;
  }
  // The row's slot is emptied instead of closed up, so no other record has to be renumbered for
  // each removal. After slot 1 goes, the record in slot 3 keeps row_ 3 and is shown as row 2.
  if (record->row_ >= 0) {
    const int slot = record->row_;
    // The shown row is worked out before the gap is added, while the model still counts this row.
    // The slot is emptied between the begin and end calls, so rowCount() changes exactly there.
    model_->beginRemoveRow(shownRow(record));
    rows_[static_cast<size_t>(slot)] = nullptr;
    rowGaps_->add(static_cast<size_t>(slot));
    record->row_ = -1;
    model_->endRemoveRow();
    // Laying the columns out measures the first rows, which lays out every row of the view:
    // once per removal would cost the rows times the removals.
    if (autoColumnSizing_) columnLayoutWaiting_ = true;
  }
  const size_t held = static_cast<size_t>(record->held_);
  recordGaps_->add(held);
  // Destroys the record, so the caller's pointer is dead from here on. It comes after the row has
  // left the model, as the view may still ask for the row until then.
  records_[held].reset();
  // One timer serves all removals made before control returns to the event loop, so a loop of
  // removals closes the gaps once.
  if (!tidyWaiting_) {
    tidyWaiting_ = true;
    QTimer::singleShot(0, this, [this] { tidyAfterRemovals(); });
  }
}

void ReportControl::tidyAfterRemovals() {
  tidyWaiting_ = false;
  compact();
  if (columnLayoutWaiting_) {
    columnLayoutWaiting_ = false;
    layoutColumns();
  }
}

// Closes the gaps. Slot numbers change but shown positions do not: with slot 1 empty, slot 3 was
// shown as row 2 and now is slot 2. That is why the model needs no signal, and why this may run
// before any work that wants slots and positions to be equal.
void ReportControl::compact() {
  if (!rowGaps_->empty()) {
    // The null entries must go before the renumbering, which dereferences every entry.
    std::erase(rows_, nullptr);
    rowGaps_->clear();
    renumberRows();
  }
  if (!recordGaps_->empty()) {
    std::erase_if(records_, [](const auto& held) { return !held; });
    recordGaps_->clear();
    renumberRecords();
  }
}

int ReportControl::shownRow(const ReportRecord* record) const {
  // A record that is not shown answers -1, and without gaps the slot already is the position.
  if (record->row_ < 0 || rowGaps_->empty()) return record->row_;
  return static_cast<int>(rowGaps_->positionOf(static_cast<size_t>(record->row_)));
}

int ReportRecord::rowIndex() const { return control_ ? control_->shownRow(this) : row_; }

void ReportControl::removeAllRecords() {
  cancelEdit();
  pressRecord_ = nullptr;
  model_->beginReset();
  // rows_ holds plain pointers into records_, so it is emptied first; the gaps describe slots of
  // both lists and go with them.
  rows_.clear();
  records_.clear();
  rowGaps_->clear();
  recordGaps_->clear();
  model_->endReset();
}

// Counts every held record, also those not yet shown and those only marked for removal inside an
// update.
int ReportControl::recordCount() const { return static_cast<int>(records_.size() - recordGaps_->size()); }

int ReportControl::rowCount() const { return static_cast<int>(rows_.size() - rowGaps_->size()); }

ReportRecord* ReportControl::record(int index) const {
  if (index < 0 || index >= recordCount()) return nullptr;
  return records_[recordGaps_->slotOf(static_cast<size_t>(index))].get();
}

ReportRecord* ReportControl::row(int index) const {
  if (index < 0 || index >= rowCount()) return nullptr;
  return rows_[rowGaps_->slotOf(static_cast<size_t>(index))];
}

// Shows every held record, sorted. The reset drops the view's current index and selection, so both
// are remembered as records and put back by their new rows. An open edit is committed first, so
// that the sort sees the typed value.
void ReportControl::populate() {
  endEdit();
  ReportRecord* focused = focusedRecord();
  ReportColumn* focusColumn = focusedColumn();
  const std::vector<ReportRecord*> selected = selectedRecords();
  // The loops below dereference every slot and would meet null entries without this. It also
  // leaves row_ equal to the shown row, which the restored selection relies on.
  compact();

  model_->beginReset();
  for (ReportRecord* shown : rows_) shown->row_ = -1;
  rows_.clear();
  rows_.reserve(records_.size());
  for (const auto& held : records_) rows_.push_back(held.get());
  sortRows();
  renumberRows();
  model_->endReset();
  // The first rows' texts are part of the shared widths.
  if (autoColumnSizing_) layoutColumns();

  QItemSelection selection;
  for (ReportRecord* record : selected) {
    if (record->row_ < 0) continue;
    selection.select(model_->index(record->row_, 0),
                     model_->index(record->row_, std::max(0, columnCount() - 1)));
  }
  // NoUpdate moves the focus without touching the selection, which is restored separately below.
  if (focused && focused->row_ >= 0)
    selectionModel()->setCurrentIndex(indexOf(focused, focusColumn), QItemSelectionModel::NoUpdate);
  if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::Select);
}

void ReportControl::beginUpdate() {
  if (updateDepth_++ == 0) viewport()->setUpdatesEnabled(false);
}

void ReportControl::endUpdate() {
  // Only the outermost call goes on; one without a matching beginUpdate() is ignored.
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  if (pendingRemovals_) {
    pendingRemovals_ = false;
    // Removals made before the update may have left null slots, which the two filters below would
    // dereference.
    compact();
    model_->beginReset();
    // Rows are filtered first because the test reads each record, and the next line destroys the
    // marked ones.
    std::erase_if(rows_, [](const ReportRecord* shown) { return shown->removed_; });
    std::erase_if(records_, [](const auto& held) { return held->removed_; });
    renumberRows();
    renumberRecords();
    model_->endReset();
  }
  viewport()->setUpdatesEnabled(true);
  viewport()->update();
}

void ReportControl::updateRecord(ReportRecord* record) {
  if (!record || record->control_ != this || record->row_ < 0) return;
  model_->rowChanged(shownRow(record));
}

void ReportControl::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
  // The tree view looks a changed row up among all the rows it laid out, from the one it saw
  // last, to measure its height again: on a long list that search is most of an update. Rows
  // of one height have nothing to measure but the first, whose height is everyone's.
  if (uniformRowHeights() && topLeft.row() > 0) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void ReportControl::redraw() { viewport()->update(); }

void ReportControl::renumberRows() {
  // Needs a list without null slots, so callers compact first or have just rebuilt it.
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->row_ = static_cast<int>(i);
}

void ReportControl::renumberRecords() {
  for (size_t i = 0; i < records_.size(); ++i) records_[i]->held_ = static_cast<int>(i);
}

// Sorting ----------------------------------------------------------------------------------------

void ReportControl::setSortColumn(ReportColumn* col, bool ascending) {
  // Stores the order and shows the indicator but moves no row; the order takes effect with
  // populate() or resortKeepingLayout(). A null column hides the indicator and leaves the next
  // populate() in the order added.
  sortColumn_ = col;
  sortAscending_ = ascending;
  header()->setSortIndicatorShown(col != nullptr);
  if (col)
    header()->setSortIndicator(col->index_, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Sorts rows_ by the cheapest comparison the whole column supports: number prefixes with keys
// behind them, keys alone, or compare(). It leaves row_ as it was, so the caller must renumber
// afterwards, and rows_ must hold no null slots.
void ReportControl::sortRows() {
  if (!sortColumn_) return;
  const int itemIndex = sortColumn_->itemIndex();
  // The cells are looked up once, not at every comparison; so are their keys, which spare a
  // call into every cell for every pair.
  struct Entry {
    uint64_t prefix;
    const void* key;
    const ReportRecordItem* item;
    ReportRecord* record;
  };
  std::vector<Entry> entries;
  entries.reserve(rows_.size());
  ReportSortKey::Compare byKey = nullptr;
  bool keyed = true;
  bool prefixed = true;
  for (ReportRecord* record : rows_) {
    const ReportRecordItem* item = record->item(itemIndex);
    Entry entry{0, nullptr, item, record};
    if (item && keyed) {
      const ReportSortKey offered = item->sortKey();
      // A single cell without a key, or with a different comparison, sends the whole column back
      // to compare(), since keys of different kinds cannot be ordered against each other. Missing
      // cells do not count here, as they are ordered without a key.
      if (!offered.compare || (byKey && offered.compare != byKey)) {
        keyed = false;
      } else {
        byKey = offered.compare;
        entry.key = offered.key;
        entry.prefix = offered.prefix;
        prefixed = prefixed && offered.hasPrefix;
      }
    }
    entries.push_back(entry);
  }
  // Equal cells keep the order the records were added in, in both directions; a missing cell
  // sorts first.
  auto sortBy = [&](auto&& compare) {
    auto less = [&compare](const Entry& a, const Entry& b) {
      // Two missing cells are equal, and compare() is never reached with a null cell. In
      // descending order the missing cells come last.
      if (!a.item || !b.item) return !a.item && b.item;
      return compare(a, b) < 0;
    };
    if (sortAscending_)
      std::stable_sort(entries.begin(), entries.end(), less);
    else
      std::stable_sort(entries.begin(), entries.end(),
                       [&less](const Entry& a, const Entry& b) { return less(b, a); });
  };
  if (keyed && byKey && prefixed)
    sortBy([byKey](const Entry& a, const Entry& b) {
      // The prefixes lie in the entries themselves, so unequal ones settle the pair without
      // following the key pointers.
      if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
      return byKey(a.key, b.key);
    });
  else if (keyed && byKey)
    sortBy([byKey](const Entry& a, const Entry& b) { return byKey(a.key, b.key); });
  else
    sortBy([](const Entry& a, const Entry& b) { return a.item->compare(*b.item); });
  for (size_t i = 0; i < entries.size(); ++i) rows_[i] = entries[i].record;
}

// Sorts the shown rows again without a reset, so that selection, focus and other persistent
// indexes follow their records. An index on row 2 whose record moves to row 0 becomes an index on
// row 0 in the same column.
void ReportControl::resortKeepingLayout() {
  compact();
  model_->beginLayoutChange();
  // Read after the change is announced, because views may still store indexes in answer to that
  // signal.
  const QModelIndexList before = model_->persistentIndexes();
  std::vector<std::pair<ReportRecord*, int>> cells;
  cells.reserve(static_cast<size_t>(before.size()));
  // Records are noted rather than row numbers, and before rows_ is rebuilt, since afterwards the
  // same number may name another record.
  for (const QModelIndex& index : before) cells.emplace_back(row(index.row()), index.column());
  // Rows that were shown stay shown, records added since wait for populate(); the sort starts
  // from the order added, so equal keys keep it whatever the order shown before.
  std::vector<ReportRecord*> byAddition;
  byAddition.reserve(rows_.size());
  for (const auto& held : records_)
    if (held->row_ >= 0) byAddition.push_back(held.get());
  rows_ = std::move(byAddition);
  sortRows();
  renumberRows();
  QModelIndexList after;
  after.reserve(before.size());
  // Both lists must match entry by entry, so an index without a record is given an invalid one and
  // not skipped.
  for (const auto& [record, col] : cells)
    after << (record ? model_->index(record->row_, col) : QModelIndex());
  model_->changePersistentIndexes(before, after);
  model_->endLayoutChange();
}

void ReportControl::onHeaderClicked(int section) {
  ReportColumn* col = column(section);
  if (!col) return;
  emit headerClicked(col);
  if (!sortOnHeaderClick_ || !col->isSortable()) {
    // Keep the indicator where the sort is.
    setSortColumn(sortColumn_, sortAscending_);
    return;
  }
  // The typed value is committed before the sort, so the edited row lands where its new value
  // belongs.
  endEdit();
  // A second click on the sorted column turns the order round; another column starts ascending.
  setSortColumn(col, sortColumn_ == col ? !sortAscending_ : true);
  resortKeepingLayout();
}

// Focus, selection, hit test ---------------------------------------------------------------------

QModelIndex ReportControl::indexOf(ReportRecord* record, ReportColumn* col) const {
  if (!record || record->control_ != this || record->row_ < 0) return {};
  // Without a column the index names the first cell of the row.
  int section = col ? col->index_ : 0;
  return model_->index(shownRow(record), section);
}

ReportRecordItem* ReportControl::itemAt(ReportRecord* record, ReportColumn* col) const {
  return record && col ? record->item(col->itemIndex()) : nullptr;
}

// Without a current index the row is -1, for which row() answers null.
ReportRecord* ReportControl::focusedRecord() const { return row(currentIndex().row()); }

ReportColumn* ReportControl::focusedColumn() const {
  return currentIndex().isValid() ? column(currentIndex().column()) : nullptr;
}

void ReportControl::setFocusedRecord(ReportRecord* record, ReportColumn* col) {
  const QModelIndex index = indexOf(record, col ? col : focusedColumn());
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

std::vector<ReportRecord*> ReportControl::selectedRecords() const {
  // Ranges can overlap or come in any order, so the rows are sorted and made unique: ranges 3 to 4
  // and 1 to 3 give 1, 2, 3, 4. Each record is returned once, from top to bottom.
  std::vector<int> shown;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) shown.push_back(r);
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  std::vector<ReportRecord*> records;
  for (int r : shown)
    if (ReportRecord* record = row(r)) records.push_back(record);
  return records;
}

void ReportControl::setRecordSelected(ReportRecord* record, bool selected) {
  const QModelIndex index = indexOf(record, nullptr);
  if (!index.isValid()) return;
  selectionModel()->select(index, (selected ? QItemSelectionModel::Select
                                            : QItemSelectionModel::Deselect) |
                                      QItemSelectionModel::Rows);
}

ReportHitInfo ReportControl::hitTest(const QPoint& viewportPoint) const {
  const QModelIndex index = indexAt(viewportPoint);
  // A point beside the rows gives a result whose record, column and cell are all null.
  if (!index.isValid()) return {};
  ReportHitInfo hit;
  hit.record = row(index.row());
  hit.column = column(index.column());
  hit.item = itemAt(hit.record, hit.column);
  return hit;
}

QRect ReportControl::cellRect(ReportRecord* record, ReportColumn* col) const {
  return visualRect(indexOf(record, col));
}

// Editing ----------------------------------------------------------------------------------------

bool ReportControl::canEdit(const ReportRecord* record, const ReportColumn* col,
                            const ReportRecordItem* item) const {
  return allowEdit_ && record && col && item && record->isEditable() && col->isEditable() &&
         item->isEditable();
}

bool ReportControl::canEditAt(const ReportRecord* record, const ReportColumn* col) const {
  // Asks the record by item index, so unlike canEdit() it needs no cell at hand.
  return allowEdit_ && record && col && record->isEditable() && col->isEditable() &&
         record->isItemEditable(col->itemIndex());
}

// Opens an editor if the flags, the editRequested listeners and the cell itself agree, in that
// order. The refuse flag is a local read right after the signal, so a listener has to be connected
// directly to have a say.
bool ReportControl::editItem(ReportRecord* record, ReportColumn* col) {
  ReportRecordItem* item = itemAt(record, col);
  if (isEditing() || !canEdit(record, col, item) || record->row_ < 0) return false;
  bool refuse = false;
  emit editRequested(record, col, &refuse);
  if (refuse) return false;
  // The request may have removed the row.
  if (record->control_ != this || record->row_ < 0) return false;
  ReportItemArgs args = itemArgs(record, col);
  if (!item->onRequestEdit(args)) return false;
  // Set before the editor opens, because commitData() and closeEditor() act for the cell only
  // while an item is noted here.
  editing_ = {record, col, item, false};
  const QModelIndex index = indexOf(record, col);
  setCurrentIndex(index);
  if (!QTreeView::edit(index, QAbstractItemView::AllEditTriggers, nullptr)) {
    // The cell had already accepted the request, so its cancel hook runs and can give back what it
    // took.
    finishEditing(false);
    return false;
  }
  return true;
}

bool ReportControl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Editors open only through editItem(), so the request hooks always run first.
  if (trigger != QAbstractItemView::AllEditTriggers || !editing_.item) return false;
  return QTreeView::edit(index, trigger, event);
}

void ReportControl::commitData(QWidget* editor) {
  if (!editing_.item || editing_.committed) return;
  // Marked before the hook runs: a listener or a loss of focus that commits again finds the flag
  // set, and the text is passed only once.
  editing_.committed = true;
  const QString text = ReportItemDelegate::editorText(editor);
  // Copied because the hook may end the edit, which empties editing_.
  ReportRecord* record = editing_.record;
  ReportColumn* col = editing_.column;
  editing_.item->onEditChanged(itemArgs(record, col), text);
  updateRecord(record);
  emit editCommitted(record, col, text);
}

void ReportControl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (editing_.item && hint == QAbstractItemDelegate::RevertModelCache) editing_.committed = false;
  const bool committed = editing_.committed;
  // The edit ends before the base closes the editor; a further close brought on by that finds no
  // item and runs no second cancel.
  if (editing_.item) finishEditing(committed);
  // Tab keeps to the cell: the next one may refuse editing.
  QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ReportControl::finishEditing(bool committed) {
  Editing ended = editing_;
  // Emptied before the hook and the signal, so calls from there to endEdit() or cancelEdit() find
  // nothing left to end.
  editing_ = {};
  if (!ended.item || committed) return;
  ended.item->onEditCanceled(itemArgs(ended.record, ended.column));
  emit editCanceled(ended.record, ended.column);
}

void ReportControl::endEdit() {
  if (!editing_.item) return;
  if (QWidget* editor = indexWidget(indexOf(editing_.record, editing_.column))) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
  } else {
    // Without an editor widget there is no text to commit, so the edit counts as cancelled.
    finishEditing(false);
  }
}

void ReportControl::cancelEdit() {
  if (!editing_.item) return;
  if (QWidget* editor = indexWidget(indexOf(editing_.record, editing_.column)))
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  else
    finishEditing(false);
}

// Input ------------------------------------------------------------------------------------------

void ReportControl::keyPressEvent(QKeyEvent* event) {
  emit keyPressed(event->key(), event->modifiers());
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter acts as a double click only with no editor open; Ctrl+Enter goes on to the tree view.
  if (enter && enterAsDoubleClick_ && !(event->modifiers() & Qt::ControlModifier) &&
      !isEditing()) {
    ReportRecord* record = focusedRecord();
    ReportColumn* col = focusedColumn();
    if (record && col) {
      const QRect cell = cellRect(record, col);
      // One pixel inside the cell, so that the hit test in doubleClickAt() finds this row.
      doubleClickAt(record, col, QPoint(cell.left() + 1, cell.top() + 1));
      event->accept();
      return;
    }
  }
  QTreeView::keyPressEvent(event);
}

void ReportControl::keyReleaseEvent(QKeyEvent* event) {
  emit keyReleased(event->key(), event->modifiers());
  QTreeView::keyReleaseEvent(event);
}

void ReportControl::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // The hit is taken before the base handles the press, which may scroll or change the selection.
  const ReportHitInfo hit = hitTest(point);
  pressPoint_ = point;
  pressRecord_ = hit.record;
  pressColumn_ = hit.column;
  QTreeView::mousePressEvent(event);
}

void ReportControl::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  const QPoint point = event->position().toPoint();
  const ReportHitInfo hit = hitTest(point);
  if (event->button() == Qt::RightButton) {
    // Sent for the empty area too, with a null record and column.
    emit rowRightClicked(hit.record, hit.column, point);
    return;
  }
  // A click needs the press and release on the same cell and less movement than a drag.
  if (event->button() != Qt::LeftButton || !hit.record || hit.record != pressRecord_ ||
      hit.column != pressColumn_ ||
      (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
    return;
  pressRecord_ = nullptr;
  emit rowClicked(hit.record, hit.column, point);
  // The click's listeners may have removed the row.
  if (hit.record->control_ != this || hit.record->row_ < 0 || hitTest(point).item != hit.item)
    return;
  ReportItemArgs args = itemArgs(hit.record, hit.column);
  args.point = point;
  // The cell has the first say: a check box that toggled does not also open an editor.
  if (hit.item && hit.item->onClick(args)) return;
  if (editOnClick_) editItem(hit.record, hit.column);
}

void ReportControl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const ReportHitInfo hit = hitTest(point);
  if (hit.record) doubleClickAt(hit.record, hit.column, point);
}

void ReportControl::doubleClickAt(ReportRecord* record, ReportColumn* col, const QPoint& point) {
  emit rowDoubleClicked(record, col, point);
  // With editOnClick_ set the single click already edits. The hit test only compares pointers, so
  // it also holds when a listener has removed the record.
  if (!editOnClick_ && hitTest(point).record == record) editItem(record, col);
}

void ReportControl::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved(event->position().toPoint(), event->buttons(), event->modifiers());
  QTreeView::mouseMoveEvent(event);
}

// Painting ---------------------------------------------------------------------------------------

void ReportControl::setPaintManager(std::unique_ptr<ReportPaintManager> manager) {
  // Null brings back the default manager, so paintManager_ is never null.
  paintManager_ = manager ? std::move(manager) : std::make_unique<ReportPaintManager>();
  applyPaintSettings();
}

void ReportControl::setImageList(const ImageList* icons) {
  // Only the pointer is kept; the list must live as long as the control uses it.
  icons_ = icons;
  applyPaintSettings();
}

bool ReportControl::uniformHeights() const {
  // A fixed row height wins over wrapping; otherwise one visible wrapping column is enough to have
  // rows measured.
  if (paintManager_->fixedRowHeight()) return true;
  return std::none_of(columns_.begin(), columns_.end(),
                      [](const auto& col) { return col->isVisible() && col->wordWrap(); });
}

void ReportControl::applyPaintSettings() {
  header()->setFont(paintManager_->captionFont());
  if (icons_) {
    setIconSize(icons_->ImageSize());
    header()->setIconSize(icons_->ImageSize());
  }
  const bool uniform = uniformHeights();
  // Set before the columns are laid out, because measuring their contents asks the view for row
  // positions.
  setUniformRowHeights(uniform);
  // Measured rows are sized as they come into view; scrolling by pixel would measure them all.
  setVerticalScrollMode(uniform ? ScrollPerPixel : ScrollPerItem);
  layoutColumns();
  scheduleDelayedItemsLayout();
  viewport()->update();
}

ReportItemArgs ReportControl::itemArgs(ReportRecord* record, ReportColumn* col) const {
  ReportItemArgs args;
  // Hooks get a control they may change, even when the caller is const. The rectangle and point
  // keep their defaults for the caller to fill in.
  args.control = const_cast<ReportControl*>(this);
  args.record = record;
  args.column = col;
  args.item = itemAt(record, col);
  return args;
}

ReportItemMetrics ReportControl::itemMetrics(const ReportItemArgs& args) const {
  ReportItemMetrics metrics;
  // Each step may overwrite the one before: manager's font, column's alignment, cell, then record.
  // If a cell asks for red text and its record for grey, grey is drawn.
  metrics.font = paintManager_->textFont();
  if (args.column) metrics.alignment = args.column->alignment();
  if (args.item) args.item->getItemMetrics(args, metrics);
  if (args.record) args.record->getItemMetrics(args, metrics);
  return metrics;
}

}  // namespace valdo::ui

#include "ui/report/moc_reportcontrol.cpp"
