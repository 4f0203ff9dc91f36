/*
 * Turns a row and column index into the control's record and column, asks the control for that
 * cell's metrics, and draws or measures the cell from them. The view's painting goes through
 * paintCell, which takes a plain rectangle and record so that a printer can call it as well.
 * cellHeight and contentWidth use the same paddings and icon gap as the drawing, so a change to
 * one usually needs the others changed too. Editors are created, filled and placed by separate
 * calls; the typed text is read back through editorText, since setModelData does nothing.
 */
#include "reportitemdelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <cmath>

#include "ui/report/reportcontrol.h"
#include "ui/images/imagelist.h"
#include "ui/report/reportpaintmanager.h"

namespace valdo::ui {

namespace {

// Pixels between an icon or check box and the text after it. Drawing and measuring both add it.
constexpr int kIconGap = 2;

// Left alignment has no flag of its own and is what remains when neither other flag is set. A cell
// that doesn't wrap is not forced onto a single line: line breaks in its text still split it, and
// the ellipsis marks what is cut off.
unsigned formatFor(Qt::Alignment alignment, bool multiLine) {
  unsigned format = text_format::kNoPrefix;
  if (alignment & Qt::AlignHCenter) format |= text_format::kCenter;
  if (alignment & Qt::AlignRight) format |= text_format::kRight;
  format |= multiLine ? text_format::kWordBreak : text_format::kEndEllipsis;
  return format;
}

// Asks the widget's style, so the size follows the current theme. paintCell and contentWidth both
// use it and therefore reserve the same width.
QSize checkBoxSize(const QWidget* widget) {
  QStyle* style = widget->style();
  return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
          style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)};
}

}  // namespace

ReportItemDelegate::ReportItemDelegate(ReportControl& control)
    : QStyledItemDelegate(&control), control_(control) {}

// The taller of the text font and the icons decides, whether or not a given row shows an icon, so
// rows without one are just as high. With a 15 pixel font and 16 pixel icons the result is 16 plus
// the padding above and below.
int ReportItemDelegate::lineHeight() const {
  int height = QFontMetrics(control_.paintManager()->textFont()).height();
  if (const ImageList* icons = control_.imageList())
    height = std::max(height, icons->ImageSize().height());
  return height + 2 * ReportPaintManager::kVerticalPadding;
}

void ReportItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  ReportRecord* record = control_.row(index.row());
  ReportColumn* column = control_.column(index.column());
  // paintCell has no such check of its own, so the index has to be resolved to a real record and
  // column here.
  if (!record || !column) return;
  paintCell(*painter, option.rect, record, column, option.state & QStyle::State_Selected,
            option.palette);
}

void ReportItemDelegate::paintCell(QPainter& painterRef, const QRect& rect, ReportRecord* record,
                                   ReportColumn* column, bool selected,
                                   const QPalette& palette, bool pixelFonts) const {
  QPainter* painter = &painterRef;
  ReportPaintManager& manager = *control_.paintManager();
  ReportItemArgs args = control_.itemArgs(record, column);
  args.rect = rect;
  const ReportItemMetrics metrics = control_.itemMetrics(args);

  // Pen and font are changed below. The matching restore hands the painter back as it came, which
  // matters when one painter draws many cells in a row.
  painter->save();
  // Selection overrides the cell's own background. An invalid colour means none was set, and the
  // palette's base colour is used instead.
  const QColor back = selected ? manager.selectedBackColor() : metrics.background;
  painter->fillRect(rect, back.isValid() ? back : palette.color(QPalette::Base));
  painter->setPen(manager.gridColor());
  // Only the bottom and right edges are drawn, so neighbouring cells share one grid line instead
  // of showing two side by side.
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  painter->drawLine(rect.topRight(), rect.bottomRight());

  QRect content = rect.adjusted(ReportPaintManager::kHorizontalPadding, 0,
                                       -ReportPaintManager::kHorizontalPadding, 0);
  const ImageList* icons = control_.imageList();
  // An icon takes precedence over a check box: a cell that has both shows only the icon. A
  // negative index means no icon.
  if (metrics.iconIndex >= 0 && icons) {
    const QSize size = icons->ImageSize();
    const QRect target(content.left(), content.top() + (content.height() - size.height()) / 2,
                       size.width(), size.height());
    icons->Icon(metrics.iconIndex).paint(painter, target);
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. An icon 16 wide at
    // x = 4 has right() = 19, so the text starts at 22.
    content.setLeft(target.right() + 1 + kIconGap);
  } else if (args.item && args.item->hasCheckBox()) {
    QStyleOptionButton box;
    const QSize size = checkBoxSize(&control_);
    box.rect = QRect(content.left(), content.top() + (content.height() - size.height()) / 2,
                     size.width(), size.height());
    box.state = QStyle::State_Enabled |
                (args.item->isChecked() ? QStyle::State_On : QStyle::State_Off);
    control_.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, &control_);
    content.setLeft(box.rect.right() + 1 + kIconGap);
  }

  if (args.item) {
    const QString text = args.item->caption();
    if (!text.isEmpty()) {
      const QColor fore = selected ? manager.selectedTextColor() : metrics.foreground;
      // The font must be set before drawItemText, because the paint manager takes its metrics from
      // the painter's current font.
      painter->setFont(pixelFonts ? pixelSized(metrics.font, &control_) : metrics.font);
      painter->setPen(fore.isValid() ? fore : palette.color(QPalette::Text));
      ReportTextArgs textArgs;
      textArgs.painter = painter;
      // Takes off the same vertical padding that cellHeight adds around the measured text.
      textArgs.rect = content.adjusted(0, ReportPaintManager::kVerticalPadding, 0,
                                       -ReportPaintManager::kVerticalPadding);
      textArgs.text = text;
      textArgs.format = formatFor(metrics.alignment, column->wordWrap());
      manager.drawItemText(textArgs, column->wordWrap());
    }
  }
  painter->restore();
}

QSize ReportItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  ReportColumn* column = control_.column(index.column());
  // A missing column gives width 0, and cellHeight then falls back to the plain line height.
  const int width = column ? column->width() : 0;
  return {width, cellHeight(control_.row(index.row()), column, width)};
}

// Never returns less than lineHeight. The text is measured only in a wrapping column, and only
// when the manager doesn't fix the row height. The width is a parameter rather than the column's
// own, so that a printed page can ask with its own widths.
int ReportItemDelegate::cellHeight(ReportRecord* record, ReportColumn* column, int width) const {
  int height = lineHeight();
  // Only measured rows look at their cells; uniform rows cost nothing per row.
  if (column && column->wordWrap() && !control_.paintManager()->fixedRowHeight()) {
    if (ReportRecordItem* item = control_.itemAt(record, column)) {
      const ReportItemMetrics metrics = control_.itemMetrics(control_.itemArgs(record, column));
      // Only the space left for text counts, so padding and icon come off first. In a narrow
      // column this can drop to zero or below, so the measuring call gets at least 1.
      int textWidth = width - 2 * ReportPaintManager::kHorizontalPadding;
      if (metrics.iconIndex >= 0 && control_.imageList())
        textWidth -= control_.imageList()->ImageSize().width() + kIconGap;
      const int measured = control_.paintManager()->measureTextHeight(
          item->caption(), metrics.font, std::max(1, textWidth), true);
      height = std::max(height, measured + 2 * ReportPaintManager::kVerticalPadding);
    }
  }
  return height;
}

// Adds up padding, then the icon or the check box, then the widest line of the caption. A cell
// without an item needs no width and gives 0.
int ReportItemDelegate::contentWidth(const QModelIndex& index) const {
  ReportRecord* record = control_.row(index.row());
  ReportColumn* column = control_.column(index.column());
  ReportRecordItem* item = control_.itemAt(record, column);
  if (!item) return 0;
  const ReportItemMetrics metrics = control_.itemMetrics(control_.itemArgs(record, column));
  int width = 2 * ReportPaintManager::kHorizontalPadding;
  if (metrics.iconIndex >= 0 && control_.imageList())
    width += control_.imageList()->ImageSize().width() + kIconGap;
  else if (item->hasCheckBox())
    width += checkBoxSize(&control_).width() + kIconGap;
  // The fractional advance, rounded up: a page printed at a finer resolution lays text out
  // without the screen's whole pixels, and the rounded-down rest would cut its last letter.
  const QFontMetricsF fm(metrics.font);
  qreal textWidth = 0;
  // Lines are measured one by one because only the widest counts: lines of 30.5 and 41.2 pixels
  // give 42 after rounding up.
  for (const QString& line : item->caption().split('\n')) textWidth = std::max(textWidth, fm.horizontalAdvance(line));
  return width + static_cast<int>(std::ceil(textWidth));
}

QWidget* ReportItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
  ReportColumn* column = control_.column(index.column());
  if (!column) return nullptr;
  const ReportEditOptions& options = column->editOptions();
  QWidget* editor = nullptr;
  switch (options.editor) {
    case ReportEditOptions::Editor::Line:
    case ReportEditOptions::Editor::Digits: {
      auto* line = new QLineEdit(parent);
      // The pattern also accepts an empty text, so a digits field can be cleared. The validator
      // has the line edit as its parent and is deleted with it.
      if (options.editor == ReportEditOptions::Editor::Digits)
        line->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
      line->setFrame(false);
      editor = line;
      break;
    }
    case ReportEditOptions::Editor::Memo: {
      auto* memo = new QPlainTextEdit(parent);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      // Tab leaves the memo, as it does in the other editors, instead of inserting a tab
      // character.
      memo->setTabChangesFocus(true);
      editor = memo;
      break;
    }
    case ReportEditOptions::Editor::Choice: {
      auto* choice = new QComboBox(parent);
      choice->addItems(options.choices);
      editor = choice;
      break;
    }
  }
  // Editors use the manager's general text font, not a font that the cell's own metrics may set.
  editor->setFont(control_.paintManager()->textFont());
  return editor;
}

// Fills the editor with the item's edit text, which may differ from the caption that is painted.
// Text is selected so that typing replaces it.
void ReportItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  ReportRecordItem* item = control_.itemAt(control_.row(index.row()), control_.column(index.column()));
  const QString text = item ? item->editText() : QString();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(text);
    line->selectAll();
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    memo->setPlainText(text);
    memo->selectAll();
  } else if (auto* choice = qobject_cast<QComboBox*>(editor)) {
    // findText returns -1 for a text that is not among the choices; the box then keeps the entry
    // it already shows.
    const int found = choice->findText(text);
    if (found >= 0) choice->setCurrentIndex(found);
  }
}

// Only the height grows and the top stays put, so a memo extends down over the rows below. With a
// line spacing of 15, a 20 pixel row gets a 60 pixel editor.
void ReportItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
  QRect rect = option.rect;
  // A memo editor gets room for a few lines even in a one-line row.
  if (qobject_cast<QPlainTextEdit*>(editor))
    rect.setHeight(std::max(rect.height(), 4 * QFontMetrics(editor->font()).lineSpacing()));
  editor->setGeometry(rect);
}

QFont ReportItemDelegate::pixelSized(const QFont& font, const QWidget* screen) {
  // pixelSize() is -1 for a font set in points, so only those are converted. A point is 1/72 inch:
  // 9 points on a 96 dpi screen become 12 pixels.
  if (font.pixelSize() > 0) return font;
  QFont sized = font;
  sized.setPixelSize(std::max(1, qRound(font.pointSizeF() * screen->logicalDpiY() / 72.0)));
  return sized;
}

// Tests for the same three widget types that createEditor makes; a different widget gives an empty
// string. A new kind of editor needs a branch here and in setEditorData.
QString ReportItemDelegate::editorText(const QWidget* editor) {
  if (auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(editor)) return memo->toPlainText();
  if (auto* choice = qobject_cast<const QComboBox*>(editor)) return choice->currentText();
  return {};
}

}  // namespace valdo::ui
