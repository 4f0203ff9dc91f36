/*
 * Keeps a column's caption, width, alignment and visibility, and reports changes to the control it
 * was added to. The setters store the new value first and then call changed(), so the control
 * already reads the new state when it lays the columns out again; without a control the value is
 * just stored.
 */
#include "ui/report/reportcolumn.h"

#include <QHeaderView>

#include "ui/report/reportcontrol.h"

namespace valdo::ui {

ReportColumn::ReportColumn(int itemIndex, QString caption, int width, bool autoSize)
    : itemIndex_(itemIndex), caption_(std::move(caption)), width_(width), autoSize_(autoSize) {}

ReportColumn::~ReportColumn() = default;

void ReportColumn::setCaption(const QString& caption) {
  caption_ = caption;
  changed();
}

int ReportColumn::width() const {
  // A shown column answers its header section's size; width_ keeps the wanted width or weight.
  if (control_ && visible_ && index_ >= 0) return control_->header()->sectionSize(index_);
  return width_;
}

void ReportColumn::setWidth(int width) {
  width_ = width;
  changed();
}

void ReportColumn::setHeaderIcon(int index) {
  // A list sets it again after each row it refreshes: a change of nothing must not lay the
  // rows out again.
  if (index == headerIcon_) return;
  headerIcon_ = index;
  changed();
}

void ReportColumn::setVisible(bool visible) {
  visible_ = visible;
  changed();
}

void ReportColumn::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  changed();
}

void ReportColumn::setCaptionAlignment(Qt::Alignment alignment) {
  captionAlignment_ = alignment;
  hasCaptionAlignment_ = true;
  changed();
}

void ReportColumn::setWordWrap(bool wrap) {
  wordWrap_ = wrap;
  changed();
}

void ReportColumn::changed() {
  if (control_) control_->columnChanged(this);
}

}  // namespace valdo::ui
