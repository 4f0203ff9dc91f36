/*
 * A left press stores the pointer's global y, moves turn the distance from it into a clamped delta
 * for the line, and the release applies that delta. The bar itself stays put until then. Limits
 * are kept as absolute tops, so the room left follows from the bar's current position.
 */
#include "ui/splitter/splitterbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace valdo::ui {

namespace {

constexpr int kBarHeight = 5;

}  // namespace

SplitterBar::SplitterBar(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SplitVCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (parent) {
    line_ = new QWidget(parent);
    line_->setObjectName(QStringLiteral("splitterTrackingLine"));
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);
    line_->setAutoFillBackground(true);
    QPalette palette = line_->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
    line_->setPalette(palette);
    line_->hide();
  }
}

// The line belongs to the parent, so it would outlive the bar; if the parent deleted it first, the
// QPointer is null and the delete does nothing.
SplitterBar::~SplitterBar() { delete line_; }

QSize SplitterBar::sizeHint() const { return {100, kBarHeight}; }

void SplitterBar::SetRange(int up, int down) {
  hasRange_ = true;
  // At y 200, SetRange(50, 30) stores 150 and 230; after a move to 220, 70 remain up and 10 down.
  minTop_ = y() - std::max(0, up);
  maxTop_ = y() + std::max(0, down);
}

int SplitterBar::DeltaAt(const QPointF& globalPos) const {
  const int delta = static_cast<int>(std::lround(globalPos.y() - pressY_));
  // Both ranges are at least 0, so the bounds are never reversed.
  return std::clamp(delta, -RangeUp(), RangeDown());
}

void SplitterBar::ShowLine(int delta) {
  if (!line_) return;
  line_->setGeometry(x(), y() + delta, width(), std::max(2, height()));
  line_->raise();
  line_->show();
}

void SplitterBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  option.state |= QStyle::State_Horizontal;
  style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  pressY_ = event->globalPosition().y();
  ShowLine(0);
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) ShowLine(DeltaAt(event->globalPosition()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  if (line_) line_->hide();
  const int delta = DeltaAt(event->globalPosition());
  if (delta == 0) return;
  // Moves before emitting, so directly connected slots already read the new position.
  move(x(), y() + delta);
  emit moved(delta);
}

}  // namespace valdo::ui

#include "ui/splitter/moc_splitterbar.cpp"
