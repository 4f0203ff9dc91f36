/*
 * Presents the stored cells to Qt views and keeps the views in step with changes of shape. Item
 * indexes count from the first cell past the fixed rows and columns, so data and headerData add
 * the fixed counts before they reach the store. A change of shape runs between a begin and an end
 * call, and the selection is emptied wherever storage keys may come to mean other cells.
 */
#include "gridmodel.h"

#include <algorithm>

namespace valdo::ui {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Each dimension grows on its own, so pictures of 20 x 10 and 10 x 30 give 20 x 30. Without
// pictures the size stays invalid, as QSize starts at -1 x -1.
QSize GridModel::LargestImage() const {
  QSize size;
  for (const QPixmap& image : images_) {
    size = size.expandedTo(image.deviceIndependentSize().toSize());
  }
  return size;
}

// The cell must exist, since CellKey indexes the orders unchecked; GridHeaderView tests Contains
// first. A picture number past the list leaves the look without a picture instead of reading
// beyond images_.
CellLook GridModel::Look(int row, int column, const QFont& font) const {
  CellLook look;
  look.fixed = store_.IsFixed(row, column);
  const std::uint64_t key = store_.CellKey(row, column);
  if (const QString* text = store_.texts.Find(key)) look.text = *text;
  const int image = store_.Image(row, column);
  if (image >= 0 && image < ImageCount()) look.image = images_[image];
  if (const std::uint16_t* index = store_.fonts.Find(key)) {
    look.font = store_.FontAt(*index);
  } else {
    look.font.font = font;
  }
  if (const unsigned* format = store_.formats.Find(key)) look.format = *format;
  if (const QRgb* colour = store_.backgrounds.Find(key)) look.background = QColor::fromRgba(*colour);
  look.selected = selection_.Contains(key);
  return look;
}

void GridModel::SetRowCount(int rows) { Resize(Qt::Vertical, rows); }

void GridModel::SetColumnCount(int columns) { Resize(Qt::Horizontal, columns); }

// Works in body sections, the unit the views know. With one fixed row and 4 rows in all, a count
// of 6 gives before 3 and after 5, so rows 3 to 4 are announced as inserted. A count below the
// fixed ones also lowers the fixed count, which shifts every section, so it resets.
void GridModel::Resize(Qt::Orientation orientation, int count) {
  const bool rows = orientation == Qt::Vertical;
  count = std::max(count, 0);
  auto apply = [&] { rows ? store_.SetRowCount(count) : store_.SetColumnCount(count); };
  const int fixed = rows ? store_.FixedRowCount() : store_.FixedColumnCount();
  const int before = (rows ? store_.RowCount() : store_.ColumnCount()) - fixed;
  const int after = count - fixed;
  // From nothing, a reset is far cheaper for the views than inserting 100k sections.
  if (count < fixed || (before <= 0 && after > 0)) {
    beginResetModel();
    apply();
    selection_.Clear();
    endResetModel();
    return;
  }
  if (after > before) {
    rows ? beginInsertRows({}, before, after - 1) : beginInsertColumns({}, before, after - 1);
    apply();
    rows ? endInsertRows() : endInsertColumns();
  } else if (after < before) {
    rows ? beginRemoveRows({}, after, before - 1) : beginRemoveColumns({}, after, before - 1);
    apply();
    // The store has renumbered its places, so the old keys would name other cells; they go before
    // the views hear that the removal is done.
    selection_.Clear();
    rows ? endRemoveRows() : endRemoveColumns();
  }
}

void GridModel::SetFixedCounts(int rows, int columns) {
  if (rows == store_.FixedRowCount() && columns == store_.FixedColumnCount()) return;
  beginResetModel();
  store_.SetFixedRowCount(rows);
  store_.SetFixedColumnCount(columns);
  selection_.Clear();
  endResetModel();
}

void GridModel::InsertColumn(int at) {
  const int fixed = store_.FixedColumnCount();
  // The fixed count stays, so the last fixed column moves into the body; a reset covers the fixed
  // cells too.
  if (at < fixed) {
    beginResetModel();
    store_.InsertColumn(at);
    endResetModel();
    return;
  }
  beginInsertColumns({}, at - fixed, at - fixed);
  store_.InsertColumn(at);
  endInsertColumns();
}

void GridModel::Clear() {
  beginResetModel();
  store_.Clear();
  selection_.Clear();
  endResetModel();
}

// Announces a new row order as changed values, not as moved rows, so indexes keep their positions
// and show what now lies there. index(0, 0) needs a row and a column, hence the guard.
void GridModel::RowsReordered() {
  if (rowCount() > 0 && columnCount() > 0) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : store_.RowCount() - store_.FixedRowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : store_.ColumnCount() - store_.FixedColumnCount();
}

QVariant GridModel::CellData(int row, int column, int role) const {
  if (!store_.Contains(row, column)) return {};
  const std::uint64_t key = store_.CellKey(row, column);
  switch (role) {
    case Qt::DisplayRole:
      if (const QString* text = store_.texts.Find(key)) return *text;
      return {};
    case Qt::DecorationRole: {
      const int image = store_.Image(row, column);
      if (image >= 0 && image < ImageCount()) return images_[image];
      return {};
    }
    case Qt::BackgroundRole:
      if (const QRgb* colour = store_.backgrounds.Find(key)) return QColor::fromRgba(*colour);
      return {};
    case Qt::UserRole:
      if (const qint64* data = store_.itemData.Find(key)) return *data;
      return {};
    default:
      return {};
  }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  return CellData(index.row() + store_.FixedRowCount(), index.column() + store_.FixedColumnCount(),
                  role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (store_.FixedRowCount() == 0) return {};
    return CellData(0, section + store_.FixedColumnCount(), role);
  }
  if (store_.FixedColumnCount() == 0) return {};
  return CellData(section + store_.FixedRowCount(), 0, role);
}

// Items aren't selectable for Qt, so its own selection takes no cells; the chosen ones live in
// GridSelection.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace valdo::ui
