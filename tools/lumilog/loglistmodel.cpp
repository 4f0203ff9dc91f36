/*
 * Shows log entries as a flat table of four columns. Append() stores a pointer and a colour, and
 * data() asks the entry for its text whenever a view wants a cell.
 */
#include "loglistmodel.h"

#include <QColor>

#include "lumilogstrings.h"

namespace lumilog {

void LogListModel::Append(const CLogData& entry, std::uint32_t color) {
  const int row = static_cast<int>(rows_.size());
  // Attached views learn of the new row through this pair of calls, which has to enclose the
  // change to rows_.
  beginInsertRows({}, row, row);
  // Only the address is kept, so the entry must neither move nor be destroyed while the model
  // shows it.
  rows_.push_back({&entry, color});
  endInsertRows();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& r = rows_[index.row()];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case 0: return QString::fromStdString(r.entry->GetDateText());
      case 1: return QString::fromStdString(r.entry->GetElapsedText());
      case 2: return QString::fromStdString(r.entry->GetValueText());
      case 3: return QString::fromStdString(r.entry->GetMessageText());
    }
  }
  // Red is the lowest byte: 32896 is 0x8080, which gives red 128, green 128, blue 0.
  if (role == Qt::ForegroundRole && r.color != 0)
    return QColor(r.color & 0xFF, (r.color >> 8) & 0xFF, (r.color >> 16) & 0xFF);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section > 3) return {};
  // Relies on the four caption ids following one another in column order.
  if (role == Qt::DisplayRole) return QString::fromUtf8(LoadString(kColumnCaptionDate + section));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

}  // namespace lumilog

#include "moc_loglistmodel.cpp"
