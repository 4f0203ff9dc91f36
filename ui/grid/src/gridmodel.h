// The item model behind the grid control: the cells below the fixed row and right of the fixed
// column are its items, the fixed row and column are its header sections. It owns the cells,
// the pictures and the selection, and tells the views of every change of shape; value changes
// are painted on the next repaint of the control.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QPixmap>
#include <vector>

#include "celllook.h"
#include "gridselection.h"
#include "gridstore.h"

namespace valdo::ui {

class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(QObject* parent);

  GridStore& Store() { return store_; }
  const GridStore& Store() const { return store_; }
  GridSelection& Selection() { return selection_; }
  const GridSelection& Selection() const { return selection_; }

  void SetImages(std::vector<QPixmap> images) { images_ = std::move(images); }
  int ImageCount() const { return static_cast<int>(images_.size()); }
  QSize LargestImage() const;

  // The cell at a logical place; `font` is the control's own, used where the cell has none.
  CellLook Look(int row, int column, const QFont& font) const;

  // Changes of shape. Shrinking and changing the fixed counts empty the selection.
  void SetRowCount(int rows);
  void SetColumnCount(int columns);
  void SetFixedCounts(int rows, int columns);
  void InsertColumn(int at);
  void Clear();
  void RowsReordered();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QVariant CellData(int row, int column, int role) const;
  void Resize(Qt::Orientation orientation, int count);

  GridStore store_;
  GridSelection selection_;
  std::vector<QPixmap> images_;
};

}  // namespace valdo::ui
