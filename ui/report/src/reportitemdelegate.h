// Paints a report control's cells through its paint manager, sizes its rows and makes the
// in-place editors its columns ask for.
#pragma once

#include <QStyledItemDelegate>

namespace valdo::ui {

class ReportColumn;
class ReportControl;
class ReportRecord;

class ReportItemDelegate : public QStyledItemDelegate {
 public:
  explicit ReportItemDelegate(ReportControl& control);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // One cell as the view and the printer draw it, and the height it needs in `width`.
  // With `pixelFonts` the cell's font keeps its screen size in pixels, so a scaled painter (a
  // printer's) draws it as the screen shows it.
  void paintCell(QPainter& painter, const QRect& rect, ReportRecord* record, ReportColumn* column,
                 bool selected, const QPalette& palette, bool pixelFonts = false) const;
  // A font sized in the screen's pixels.
  static QFont pixelSized(const QFont& font, const QWidget* screen);
  int cellHeight(ReportRecord* record, ReportColumn* column, int width) const;
  // The text an editor made here holds.
  static QString editorText(const QWidget* editor);
  // The height of a one-line row.
  int lineHeight() const;
  // The width a cell's content needs.
  int contentWidth(const QModelIndex& index) const;

 private:
  ReportControl& control_;
};

}  // namespace valdo::ui
