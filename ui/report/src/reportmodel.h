// The one model behind a report control: answers the view from the control's records and
// columns in the shown order; holds no copy of them.
#pragma once

#include <QAbstractTableModel>

namespace valdo::ui {

class ReportControl;

class ReportModel : public QAbstractTableModel {
 public:
  explicit ReportModel(ReportControl& control);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The control changes its rows and columns itself and tells the view through these.
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  void beginRemoveRow(int row) { beginRemoveRows({}, row, row); }
  void endRemoveRow() { endRemoveRows(); }
  void beginInsertColumn(int column) { beginInsertColumns({}, column, column); }
  void endInsertColumn() { endInsertColumns(); }
  void beginLayoutChange() { emit layoutAboutToBeChanged(); }
  void endLayoutChange() { emit layoutChanged(); }
  QModelIndexList persistentIndexes() const { return persistentIndexList(); }
  void changePersistentIndexes(const QModelIndexList& from, const QModelIndexList& to) {
    changePersistentIndexList(from, to);
  }
  void rowChanged(int row);
  void headerChanged(int section) { emit headerDataChanged(Qt::Horizontal, section, section); }

 private:
  ReportControl& control_;
};

}  // namespace valdo::ui
