/*
 * Answers Qt's model queries by looking up the record, column and item in the control at the
 * moment of asking. Nothing is cached, so a change in the control shows up at the next query, but
 * the view only learns of it through the notifying calls. Appearance roles go through the
 * control's item metrics, the same source the delegate paints from.
 */
#include "reportmodel.h"

#include <QIcon>

#include "ui/report/reportcontrol.h"
#include "ui/images/imagelist.h"
#include "ui/report/reportpaintmanager.h"

namespace valdo::ui {

ReportModel::ReportModel(ReportControl& control) : QAbstractTableModel(&control), control_(control) {}

// The table is flat: a valid parent is a cell, and cells have no children.
int ReportModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : control_.rowCount();
}

int ReportModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : control_.columnCount();
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
  ReportRecord* record = control_.row(index.row());
  ReportColumn* column = control_.column(index.column());
  ReportRecordItem* item = control_.itemAt(record, column);
  // An empty QVariant tells the view that there is nothing for this role.
  if (!item) return {};
  switch (role) {
    case Qt::DisplayRole:
      return item->caption();
    case Qt::EditRole:
      return item->editText();
    case Qt::CheckStateRole:
      // Without this, a cell that has no check box would report itself as unchecked, and a
      // standard view would show a box for it.
      if (!item->hasCheckBox()) return {};
      return item->isChecked() ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole:
    // These roles share one metrics lookup. Decoration has no test of its own and is what remains
    // after the other four, so a role added to this group must be handled before the icon code.
    case Qt::TextAlignmentRole: {
      const ReportItemMetrics metrics = control_.itemMetrics(control_.itemArgs(record, column));
      if (role == Qt::ForegroundRole) return metrics.foreground;
      if (role == Qt::BackgroundRole) return metrics.background;
      if (role == Qt::FontRole) return metrics.font;
      // Converted to int because the combined flags must reach the QVariant as a plain number.
      if (role == Qt::TextAlignmentRole) return int(metrics.alignment | Qt::AlignVCenter);
      const ImageList* icons = control_.imageList();
      if (!icons || metrics.iconIndex < 0) return {};
      return icons->Icon(metrics.iconIndex);
    }
    default:
      return {};
  }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  ReportColumn* column = control_.column(section);
  if (orientation != Qt::Horizontal || !column) return {};
  switch (role) {
    case Qt::DisplayRole:
      return column->caption();
    case Qt::DecorationRole: {
      const ImageList* icons = control_.imageList();
      if (!icons || column->headerIcon() < 0) return {};
      return icons->Icon(column->headerIcon());
    }
    case Qt::TextAlignmentRole: {
      // The column's own caption alignment wins, then the column's cell alignment if the paint
      // manager asks for that, and otherwise left.
      Qt::Alignment alignment = Qt::AlignLeft;
      if (column->hasCaptionAlignment())
        alignment = column->captionAlignment();
      else if (control_.paintManager()->columnAlignmentForCaptions())
        alignment = column->alignment();
      return int(alignment | Qt::AlignVCenter);
    }
    case Qt::FontRole:
      return control_.paintManager()->captionFont();
    default:
      return {};
  }
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
  ReportRecord* record = control_.row(index.row());
  ReportColumn* column = control_.column(index.column());
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The view asks this of every row whenever it lays them out.
  if (control_.canEditAt(record, column)) flags |= Qt::ItemIsEditable;
  return flags;
}

// Covers the whole row: with five columns the range is 0 to 4. The max keeps the last column from
// becoming -1 when there are none.
void ReportModel::rowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

}  // namespace valdo::ui
