// The rows of the log monitor's list: one per entry of the document, in arrival order, with
// the text colour each row was given when it was added. Columns: date, time(ms), value,
// message. The model does not own the entries (the document does).
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

#include "logdata.h"

namespace lumilog {

class LogListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Adds a row at the end; color 0 leaves the default text colour.
  void Append(const CLogData& entry, std::uint32_t color);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    const CLogData* entry;
    std::uint32_t color;
  };
  std::vector<Row> rows_;
};

}  // namespace lumilog
