/*
 * Joins one model, two header views and a table view into a grid with a single numbering of rows
 * and columns, in which the headers show fixed row 0 and fixed column 0 and the table shows the
 * rest. Setters check the cell, write to the model's store under a storage key and, where the look
 * changes, queue one shared repaint; getters read the store and fall back to a default. Body sizes
 * live in the header sections, while the fixed row's height and fixed column's width are members
 * that ApplyHeaderSizes passes on. The selection is held in the model as storage keys, and mouse
 * and keyboard both change it through Choose.
 */
#include "ui/grid/gridcontrol.h"

#include <QScrollBar>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "gridcelldelegate.h"
#include "gridextents.h"
#include "gridheaderview.h"
#include "gridmodel.h"
#include "ui/images/imagelist.h"

namespace valdo::ui {

namespace {

// Counted in average character widths of the control's font; the margins come on top.
constexpr int kDefaultColumnCharacters = 8;

// The height most rows have, so that one default size covers them.
int MostCommon(const std::vector<int>& values, std::size_t from, int fallback) {
  // The comparison with bestCount is strict, so of equally common values the one that first
  // reaches the count wins: 20, 24, 24, 20 gives 24. With nothing to scan the fallback is
  // returned.
  std::unordered_map<int, std::size_t> counts;
  int best = fallback;
  std::size_t bestCount = 0;
  for (std::size_t i = from; i < values.size(); ++i) {
    const std::size_t count = ++counts[values[i]];
    if (count > bestCount) {
      best = values[i];
      bestCount = count;
    }
  }
  return best;
}

}  // namespace

GridControl::GridControl(QWidget* parent)
    : QTableView(parent),
      model_(new GridModel(this)),
      columnHeader_(new GridHeaderView(Qt::Horizontal, model_, this)),
      rowHeader_(new GridHeaderView(Qt::Vertical, model_, this)) {
  setHorizontalHeader(columnHeader_);
  setVerticalHeader(rowHeader_);
  setModel(model_);
  setItemDelegate(new GridCellDelegate(model_, this));
  // Qt's own selection stays off, because the selected cells are kept in the model's
  // GridSelection; Qt's selection model serves here only for the current index.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);

  const QFontMetrics metrics(font());
  fixedRowHeight_ = metrics.height() + 2 * CellLook::kMargin;
  fixedColumnWidth_ = kDefaultColumnCharacters * metrics.averageCharWidth() + 2 * CellLook::kMargin;
  for (GridHeaderView* header : {columnHeader_, rowHeader_}) {
    header->setMinimumSectionSize(2 * CellLook::kMargin);
    // Of several event filters on one object the last installed runs first, so eventFilter sees a
    // header click before the header view handles it.
    header->viewport()->installEventFilter(this);
    // A header appears once SetFixedRowCount or SetFixedColumnCount is given 1.
    header->hide();
  }
  rowHeader_->setDefaultSectionSize(fixedRowHeight_);
  columnHeader_->setDefaultSectionSize(fixedColumnWidth_);
  ApplyHeaderSizes();
  EnableResize(true, true);

  // QTableView has no accessor for its corner button, so it is found by type among the direct
  // children. The search can come back null, hence the checks before use.
  corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  if (corner_) corner_->installEventFilter(this);
  // The signal carries a grid column, not a section number; with a fixed column the two differ by
  // one. Column 0 of such a grid is reported from eventFilter, since the corner is no section.
  connect(columnHeader_, &QHeaderView::sectionClicked, this, [this](int section) {
    emit headerRowClicked(columnHeader_->CellOf(section).column);
  });
}

GridControl::~GridControl() = default;

QSize GridControl::SizeForCells(int rows, int columns, int fixedRowHeight) const {
  // Room for both scroll bars and for the fixed row and column is counted whether they show or
  // not. With a frame width of 1, a fixed column of 60, three columns of 50 and a bar of 15, the
  // width is 2 + 60 + 150 + 15 = 227. A negative fixedRowHeight stands for the current one.
  const int frame = 2 * frameWidth();
  return {frame + fixedColumnWidth_ + columns * columnHeader_->defaultSectionSize() +
              verticalScrollBar()->sizeHint().width(),
          frame + (fixedRowHeight < 0 ? fixedRowHeight_ : fixedRowHeight) + rows * rowHeader_->defaultSectionSize() +
              horizontalScrollBar()->sizeHint().height()};
}

// --- Shape

// A change of shape may empty the selection; the owner hears of it.
bool GridControl::Reshape(const std::function<void()>& change) {
  // Must be read before the change runs, since afterwards an emptied selection looks like one that
  // was empty all along. A selection that only loses some of its cells sends no signal from here.
  const bool hadSelection = !model_->Selection().Empty();
  change();
  if (hadSelection && model_->Selection().Empty()) emit cellSelectionChanged();
  return true;
}

bool GridControl::SetRowCount(int rows) {
  // The short circuit keeps a negative count away from the model, and Reshape's constant true then
  // becomes the result.
  return rows >= 0 && Reshape([&] { model_->SetRowCount(rows); });
}

bool GridControl::SetColumnCount(int columns) {
  return columns >= 0 && Reshape([&] { model_->SetColumnCount(columns); });
}

bool GridControl::SetFixedRowCount(int rows) {
  // At most one fixed row is possible, because the column header is the one view that shows it;
  // the same holds for the fixed column and the row header.
  if (rows < 0 || rows > 1) return false;
  return Reshape([&] {
    model_->SetFixedCounts(rows, GetFixedColumnCount());
    columnHeader_->setVisible(rows == 1);
  });
}

bool GridControl::SetFixedColumnCount(int columns) {
  if (columns < 0 || columns > 1) return false;
  return Reshape([&] {
    model_->SetFixedCounts(GetFixedRowCount(), columns);
    rowHeader_->setVisible(columns == 1);
  });
}

int GridControl::GetRowCount() const { return model_->Store().RowCount(); }
int GridControl::GetColumnCount() const { return model_->Store().ColumnCount(); }
int GridControl::GetFixedRowCount() const { return model_->Store().FixedRowCount(); }
int GridControl::GetFixedColumnCount() const { return model_->Store().FixedColumnCount(); }

int GridControl::InsertColumn(const QString& heading, int at) {
  // Both -1 and the current column count append. The result is the position used, or -1 if it was
  // out of range.
  if (at == -1) at = GetColumnCount();
  if (at < 0 || at > GetColumnCount()) return -1;
  model_->InsertColumn(at);
  // Headings live in row 0, so without a fixed row the heading is dropped rather than written into
  // a body cell.
  if (GetFixedRowCount() > 0) SetItemText(0, at, heading);
  return at;
}

void GridControl::DeleteAllItems() {
  Reshape([&] {
    model_->Clear();
    // The headers stay hidden until a fixed row or column is set again.
    columnHeader_->hide();
    rowHeader_->hide();
  });
  // No column has the number -1, so none counts as sorted any more.
  SetSortColumn(-1);
}

// --- Cells

bool GridControl::IsValid(int row, int column) const {
  return model_->Store().Contains(row, column);
}

bool GridControl::IsBodyCell(int row, int column) const {
  return IsValid(row, column) && !model_->Store().IsFixed(row, column);
}

bool GridControl::SetItemText(int row, int column, const QString& text) {
  if (!IsValid(row, column)) return false;
  // Values are filed under the cell's storage key, not its row and column as shown; LogicalCell
  // leads back from a key to the shown place.
  GridStore& store = model_->Store();
  // GetItemText gives an empty string for a cell without an entry, so erasing loses nothing and
  // keeps MeasureGrid's walk over the texts short.
  if (text.isEmpty()) {
    store.texts.Erase(store.CellKey(row, column));
  } else {
    store.texts.Set(store.CellKey(row, column), text);
  }
  ScheduleRepaint();
  return true;
}

QString GridControl::GetItemText(int row, int column) const {
  if (!IsValid(row, column)) return {};
  const GridStore& store = model_->Store();
  const QString* text = store.texts.Find(store.CellKey(row, column));
  return text ? *text : QString();
}

bool GridControl::SetItemData(int row, int column, qint64 data) {
  if (!IsValid(row, column)) return false;
  GridStore& store = model_->Store();
  // CellLook has no field for this number, so there is nothing to repaint.
  store.itemData.Set(store.CellKey(row, column), data);
  return true;
}

qint64 GridControl::GetItemData(int row, int column) const {
  // A cell outside the grid, a cell without a value and a stored 0 all read as 0.
  if (!IsValid(row, column)) return 0;
  const GridStore& store = model_->Store();
  const qint64* data = store.itemData.Find(store.CellKey(row, column));
  return data ? *data : 0;
}

bool GridControl::SetItemImage(int row, int column, int image) {
  // -1 stands for no picture. The upper limit is the store's, not the number of images loaded, so
  // a cell may be given its number before SetImageList is called.
  if (!IsValid(row, column) || image < -1 || image > GridStore::kMaxImage) return false;
  model_->Store().SetImage(row, column, image);
  ScheduleRepaint();
  return true;
}

int GridControl::GetItemImage(int row, int column) const {
  return IsValid(row, column) ? model_->Store().Image(row, column) : -1;
}

bool GridControl::SetItemFont(int row, int column, const GridFont& font) {
  if (!IsValid(row, column)) return false;
  GridStore& store = model_->Store();
  // A cell holds a 16-bit index into the store's fonts instead of a font. An index above 65535
  // would be cut short and name another font, so the call fails and the cell keeps the font it
  // had.
  const int index = store.FontIndex(font);
  if (index > UINT16_MAX) return false;
  store.fonts.Set(store.CellKey(row, column), static_cast<std::uint16_t>(index));
  ScheduleRepaint();
  return true;
}

GridFont GridControl::GetItemFont(int row, int column) const {
  // A cell without a font of its own answers with the control's font at escapement 0, which
  // MeasureGrid also assumes for such cells.
  if (!IsValid(row, column)) return {font(), 0};
  const GridStore& store = model_->Store();
  const std::uint16_t* index = store.fonts.Find(store.CellKey(row, column));
  return index ? store.FontAt(*index) : GridFont{font(), 0};
}

bool GridControl::SetItemFormat(int row, int column, unsigned format) {
  if (!IsValid(row, column)) return false;
  GridStore& store = model_->Store();
  store.formats.Set(store.CellKey(row, column), format);
  ScheduleRepaint();
  return true;
}

unsigned GridControl::GetItemFormat(int row, int column) const {
  if (!IsValid(row, column)) return GridFormat::kDefault;
  const GridStore& store = model_->Store();
  const unsigned* format = store.formats.Find(store.CellKey(row, column));
  return format ? *format : GridFormat::kDefault;
}

bool GridControl::SetItemBkColour(int row, int column, const QColor& colour) {
  if (!IsValid(row, column)) return false;
  GridStore& store = model_->Store();
  // An invalid colour means the colour of the cell's kind and is kept as no entry, so
  // GetItemBkColour hands an invalid colour back. A valid one is stored as 32-bit RGBA.
  if (colour.isValid()) {
    store.backgrounds.Set(store.CellKey(row, column), colour.rgba());
  } else {
    store.backgrounds.Erase(store.CellKey(row, column));
  }
  ScheduleRepaint();
  return true;
}

QColor GridControl::GetItemBkColour(int row, int column) const {
  if (!IsValid(row, column)) return {};
  const GridStore& store = model_->Store();
  const QRgb* colour = store.backgrounds.Find(store.CellKey(row, column));
  return colour ? QColor::fromRgba(*colour) : QColor();
}

bool GridControl::SetItemState(int row, int column, unsigned state) {
  if (!IsValid(row, column)) return false;
  GridStore& store = model_->Store();
  const std::uint64_t key = store.CellKey(row, column);
  // The Selected bit is split off because the selection is its only home; the other bits go to
  // states, and GetItemState joins the two. If no other bit is set, the entry is erased.
  const unsigned kept = state & ~unsigned(GridState::Selected);
  if (kept) {
    store.states.Set(key, kept);
  } else {
    store.states.Erase(key);
  }
  GridSelection& selection = model_->Selection();
  // For a fixed cell the Selected bit is ignored, yet the call still succeeds and keeps the other
  // bits.
  const bool select = (state & GridState::Selected) && !store.IsFixed(row, column);
  // Comparing first means that setting the same state twice sends one signal. A state without the
  // bit deselects a selected cell.
  if (select != selection.Contains(key)) {
    if (select) {
      selection.Add(key);
    } else {
      selection.Remove(key);
    }
    emit cellSelectionChanged();
  }
  ScheduleRepaint();
  return true;
}

unsigned GridControl::GetItemState(int row, int column) const {
  if (!IsValid(row, column)) return GridState::None;
  const GridStore& store = model_->Store();
  const std::uint64_t key = store.CellKey(row, column);
  const unsigned* state = store.states.Find(key);
  return (state ? *state : 0u) | (model_->Selection().Contains(key) ? GridState::Selected : 0u);
}

void GridControl::SetImageList(const ImageList& images) {
  // Only the converted pixmaps are handed on, in list order; the list is not kept, so later
  // changes to it need another call.
  std::vector<QPixmap> pixmaps;
  pixmaps.reserve(std::size_t(images.Count()));
  for (int i = 0; i < images.Count(); ++i) pixmaps.push_back(QPixmap::fromImage(images.Image(i)));
  model_->SetImages(std::move(pixmaps));
  ScheduleRepaint();
}

int GridControl::GetImageCount() const { return model_->ImageCount(); }

// --- Sizes

void GridControl::AutoSize() {
  const GridStore& store = model_->Store();
  const int rows = store.RowCount();
  const int columns = store.ColumnCount();
  // Widths and heights are indexed by grid column and row, fixed ones included, while sections
  // count body cells only. With one fixed column, widths[3] belongs to section 2.
  const GridExtents extents = MeasureGrid(*model_, font());
  const std::vector<int>& widths = extents.widths;
  const std::vector<int>& heights = extents.heights;

  const int fixedRows = store.FixedRowCount();
  const int fixedColumns = store.FixedColumnCount();
  // The fixed sizes are no sections, so they go to the members and take effect in ApplyHeaderSizes
  // at the end. The count checks keep an empty grid from reading element 0.
  if (fixedColumns > 0 && columns > 0) fixedColumnWidth_ = widths[0];
  if (fixedRows > 0 && rows > 0) fixedRowHeight_ = heights[0];
  for (int c = fixedColumns; c < columns; ++c) {
    columnHeader_->resizeSection(c - fixedColumns, widths[c]);
  }
  // One default height for most rows, so a long grid is not resized row by row.
  if (rows > fixedRows) {
    // The default comes first because setting it also resizes existing sections; the loop then
    // touches only the rows that differ. With one fixed row, heights 30, 20, 20, 35 give a default
    // of 20 and a single resize, of section 2 to 35.
    rowHeader_->setDefaultSectionSize(MostCommon(heights, fixedRows, heights[fixedRows]));
    for (int r = fixedRows; r < rows; ++r) {
      if (rowHeader_->sectionSize(r - fixedRows) != heights[r]) {
        rowHeader_->resizeSection(r - fixedRows, heights[r]);
      }
    }
  }
  ApplyHeaderSizes();
}

void GridControl::ApplyHeaderSizes() {
  // The row header shows the fixed column and so takes its width; the column header shows the
  // fixed row and takes its height.
  rowHeader_->setFixedWidth(fixedColumnWidth_);
  columnHeader_->setFixedHeight(fixedRowHeight_);
}

// Column widths (horizontal) and row heights (vertical): the fixed one is the size of the
// other header view, the others are sections.
bool GridControl::SetSize(Qt::Orientation orientation, int index, int size) {
  const bool columns = orientation == Qt::Horizontal;
  const int count = columns ? GetColumnCount() : GetRowCount();
  const int fixed = columns ? GetFixedColumnCount() : GetFixedRowCount();
  // A refused index or size changes nothing. With one fixed column, index 0 sets the row header's
  // width and index 3 resizes section 2.
  if (index < 0 || index >= count || size < 0) return false;
  if (index < fixed) {
    (columns ? fixedColumnWidth_ : fixedRowHeight_) = size;
    ApplyHeaderSizes();
  } else {
    (columns ? columnHeader_ : rowHeader_)->resizeSection(index - fixed, size);
  }
  return true;
}

int GridControl::Size(Qt::Orientation orientation, int index) const {
  const bool columns = orientation == Qt::Horizontal;
  const int count = columns ? GetColumnCount() : GetRowCount();
  const int fixed = columns ? GetFixedColumnCount() : GetFixedRowCount();
  // Outside the grid the size is 0, so callers can add up sizes without checking the index.
  if (index < 0 || index >= count) return 0;
  if (index < fixed) return columns ? fixedColumnWidth_ : fixedRowHeight_;
  return (columns ? columnHeader_ : rowHeader_)->sectionSize(index - fixed);
}

bool GridControl::SetColumnWidth(int column, int width) {
  return SetSize(Qt::Horizontal, column, width);
}

int GridControl::GetColumnWidth(int column) const { return Size(Qt::Horizontal, column); }

bool GridControl::SetRowHeight(int row, int height) { return SetSize(Qt::Vertical, row, height); }

int GridControl::GetRowHeight(int row) const { return Size(Qt::Vertical, row); }

void GridControl::EnableResize(bool rows, bool columns) {
  rowResize_ = rows;
  columnResize_ = columns;
  // Row heights are dragged in the vertical header and column widths in the horizontal one. Fixed
  // stops only the user: resizeSection still works, so AutoSize and SetSize do not depend on this
  // mode.
  rowHeader_->setSectionResizeMode(rows ? QHeaderView::Interactive : QHeaderView::Fixed);
  columnHeader_->setSectionResizeMode(columns ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// --- Sorting

std::vector<int> GridControl::RowsToSort() const {
  // The list holds grid row numbers: five rows with one fixed give 1, 2, 3, 4. The lower limit of
  // 0 matters when there are fewer rows than fixed rows, as a negative count would turn into a
  // huge vector size.
  std::vector<int> rows(std::max(GetRowCount() - GetFixedRowCount(), 0));
  std::iota(rows.begin(), rows.end(), GetFixedRowCount());
  return rows;
}

void GridControl::ApplyRowOrder(const std::vector<int>& rows, int column, bool ascending) {
  // The store and the sort column change before the model is told, so whatever reacts to
  // RowsReordered reads the new state of both.
  model_->Store().ReorderRows(rows);
  SetSortColumn(column, ascending);
  model_->RowsReordered();
}

void GridControl::SetSortColumn(int column, bool ascending) {
  sortColumn_ = column;
  sortAscending_ = ascending;
}

// --- Painting and places

void GridControl::ScheduleRepaint() {
  // The first call queues the repaint and later ones return until it has run, so filling 1000
  // cells in one go repaints once.
  if (repaintPending_) return;
  repaintPending_ = true;
  // The call has to be queued: run directly, it would clear the flag at once and merge nothing.
  // With this control as its context, Qt drops the call if the control is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        repaintPending_ = false;
        viewport()->update();
        columnHeader_->viewport()->update();
        rowHeader_->viewport()->update();
      },
      Qt::QueuedConnection);
}

void GridControl::RedrawCell(int row, int column) {
  if (!IsValid(row, column)) return;
  const int fixedRows = GetFixedRowCount();
  const int fixedColumns = GetFixedColumnCount();
  // The corner is tested first because its cell meets both of the following conditions, while
  // neither header has a section for it.
  if (row < fixedRows && column < fixedColumns) {
    if (corner_) corner_->update();
  } else if (row < fixedRows) {
    columnHeader_->RedrawSection(column - fixedColumns);
  } else if (column < fixedColumns) {
    rowHeader_->RedrawSection(row - fixedRows);
  } else {
    update(IndexOfCell(row, column));
  }
}

GridCell GridControl::CellOfIndex(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  // With one fixed row and one fixed column, index (2, 0) is cell (3, 1); IndexOfCell goes the
  // other way.
  return {index.row() + GetFixedRowCount(), index.column() + GetFixedColumnCount()};
}

QModelIndex GridControl::IndexOfCell(int row, int column) const {
  if (!IsBodyCell(row, column)) return {};
  return model_->index(row - GetFixedRowCount(), column - GetFixedColumnCount());
}

GridCell GridControl::CellFromPoint(const QPoint& point) const {
  // Asks for isHidden rather than isVisible, so that the answer is the same while the control
  // itself is not on screen.
  const bool rowHeaderShown = !rowHeader_->isHidden();
  const bool columnHeaderShown = !columnHeader_->isHidden();
  if (rowHeaderShown && columnHeaderShown) {
    const QRect corner(rowHeader_->x(), columnHeader_->y(), rowHeader_->width(),
                       columnHeader_->height());
    if (corner.contains(point)) return {0, 0};
  }
  if (columnHeaderShown && columnHeader_->geometry().contains(point)) {
    // The point is in the control's coordinates and the header wants its own, hence the
    // subtraction; logicalIndexAt allows for scrolling itself.
    return columnHeader_->CellOf(columnHeader_->logicalIndexAt(point - columnHeader_->pos()));
  }
  if (rowHeaderShown && rowHeader_->geometry().contains(point)) {
    return rowHeader_->CellOf(rowHeader_->logicalIndexAt(point - rowHeader_->pos()));
  }
  if (viewport()->geometry().contains(point)) {
    return CellOfIndex(indexAt(point - viewport()->pos()));
  }
  return {};
}

QRect GridControl::CellRect(int row, int column) const {
  // The rectangle is in the control's coordinates, the same that CellFromPoint takes. An invalid
  // cell gives a null rectangle.
  if (!IsValid(row, column)) return {};
  const int fixedRows = GetFixedRowCount();
  const int fixedColumns = GetFixedColumnCount();
  if (row < fixedRows && column < fixedColumns) {
    return QRect(rowHeader_->x(), columnHeader_->y(), rowHeader_->width(),
                 columnHeader_->height());
  }
  if (row < fixedRows) {
    const int section = column - fixedColumns;
    // The section position follows the scrolling, so a cell scrolled out of sight gets a rectangle
    // beyond the visible part, possibly with a negative offset.
    return QRect(columnHeader_->sectionViewportPosition(section), 0,
                 columnHeader_->sectionSize(section), columnHeader_->height())
        .translated(columnHeader_->pos());
  }
  if (column < fixedColumns) {
    const int section = row - fixedRows;
    return QRect(0, rowHeader_->sectionViewportPosition(section), rowHeader_->width(),
                 rowHeader_->sectionSize(section))
        .translated(rowHeader_->pos());
  }
  // visualRect answers in viewport coordinates, which start right of and below the headers, so the
  // viewport's position is added.
  return visualRect(IndexOfCell(row, column)).translated(viewport()->pos());
}

// --- Selection

std::vector<GridCell> GridControl::GetSelectedCellsInOrder() const {
  std::vector<GridCell> cells;
  cells.reserve(model_->Selection().InOrder().size());
  // Keeps the selection's own order; each key is turned into the row and column at which the cell
  // is shown now.
  for (std::uint64_t key : model_->Selection().InOrder()) {
    cells.push_back(model_->Store().LogicalCell(key));
  }
  return cells;
}

void GridControl::SetSelectedCell(int row, int column) {
  // Fixed cells and cells outside the grid are ignored and leave the selection alone. For a body
  // cell the signal is sent even if it was already the one selected, unlike ClearCellSelection,
  // which is silent when there is nothing to clear.
  if (!IsBodyCell(row, column)) return;
  model_->Selection().Replace(model_->Store().CellKey(row, column));
  viewport()->update();
  emit cellSelectionChanged();
}

void GridControl::ClearCellSelection() {
  if (model_->Selection().Empty()) return;
  model_->Selection().Clear();
  viewport()->update();
  emit cellSelectionChanged();
}

// The index must be valid, which both callers check, because its cell is turned into a key without
// another test.
void GridControl::Choose(const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
  const GridStore& store = model_->Store();
  const GridCell cell = CellOfIndex(index);
  const std::uint64_t key = store.CellKey(cell.row, cell.column);
  GridSelection& selection = model_->Selection();
  // NoUpdate moves the current index without asking Qt to select anything. The arrow keys start
  // from this index, so after a click they go on from the clicked cell.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  // Shift goes before Ctrl when both are held. Without an anchor there is no range to span, so
  // Shift alone then acts like a plain click.
  if ((modifiers & Qt::ShiftModifier) && selection.HasAnchor()) {
    const GridCell anchor = store.LogicalCell(selection.Anchor());
    std::vector<std::uint64_t> range;
    // The range is the rectangle as shown on screen, and ordering both ends lets it run in any
    // direction: anchor (5, 2) and cell (3, 4) give rows 3 to 5 and columns 2 to 4, nine keys.
    const auto [top, bottom] = std::minmax(anchor.row, cell.row);
    const auto [left, right] = std::minmax(anchor.column, cell.column);
    range.reserve(std::size_t(bottom - top + 1) * std::size_t(right - left + 1));
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) range.push_back(store.CellKey(r, c));
    }
    selection.ExtendTo(range);
  } else if (modifiers & Qt::ControlModifier) {
    selection.Toggle(key);
  } else {
    selection.Replace(key);
  }
  viewport()->update();
  emit cellSelectionChanged();
}

// --- Events

void GridControl::mousePressEvent(QMouseEvent* event) {
  // The base class is not called, so Qt's own press handling does not run. A right click reports
  // the cell but changes neither selection nor current index, and a left click on empty space
  // keeps the selection.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    if (index.isValid()) {
      const GridCell cell = CellOfIndex(index);
      emit cellRightClicked(cell.row, cell.column, event->globalPosition().toPoint());
    }
    return;
  }
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  setFocus(Qt::MouseFocusReason);
  Choose(index, event->modifiers());
}

void GridControl::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the first press of a double click as an ordinary press, so the cell has been chosen
  // by then and is only reported here.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  const GridCell cell = CellOfIndex(index);
  emit cellDoubleClicked(cell.row, cell.column);
}

void GridControl::keyPressEvent(QKeyEvent* event) {
  // The base class does the moving, and comparing the current index before and after tells whether
  // the key moved it.
  const QModelIndex before = currentIndex();
  QTableView::keyPressEvent(event);
  const QModelIndex after = currentIndex();
  // With Ctrl held only the current index moves and the selection stays. Otherwise just Shift is
  // passed on: a plain move selects the new cell, and Shift extends from the anchor.
  if (after.isValid() && after != before && !(event->modifiers() & Qt::ControlModifier)) {
    Choose(after, event->modifiers() & Qt::ShiftModifier);
  }
}

bool GridControl::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                     type == QEvent::MouseButtonDblClick;
  if (watched == corner_ && mouse) {
    // The corner is a cell of the fixed row, never a select-all button.
    auto* press = static_cast<QMouseEvent*>(event);
    // A right click is reported on the press, as in the body and the headers. A left click counts
    // on release and only inside the corner, so moving away before letting go calls it off.
    if (type == QEvent::MouseButtonPress && press->button() == Qt::RightButton) {
      emit cellRightClicked(0, 0, press->globalPosition().toPoint());
    } else if (type == QEvent::MouseButtonRelease && press->button() == Qt::LeftButton &&
               corner_->rect().contains(press->position().toPoint())) {
      emit headerRowClicked(0);
    }
    // Press, release and double click are all swallowed, so the button itself is never clicked.
    return true;
  }
  if (type == QEvent::MouseButtonPress &&
      (watched == columnHeader_->viewport() || watched == rowHeader_->viewport())) {
    auto* press = static_cast<QMouseEvent*>(event);
    // Other buttons fall through to the header, which needs the left one for dragging sections and
    // for sectionClicked.
    if (press->button() == Qt::RightButton) {
      GridHeaderView* header = watched == columnHeader_->viewport() ? columnHeader_ : rowHeader_;
      const GridCell cell = header->CellOf(header->logicalIndexAt(press->position().toPoint()));
      // Beyond the last section there is no cell to report, but the press is swallowed all the
      // same.
      if (cell.IsValid()) {
        emit cellRightClicked(cell.row, cell.column, press->globalPosition().toPoint());
      }
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace valdo::ui

#include "ui/grid/moc_gridcontrol.cpp"
