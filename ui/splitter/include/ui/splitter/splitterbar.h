// The splitter bar: the stand-in of the outside splitter control that the requirement pages put
// between their upper and lower parts. A horizontal bar that the user drags up or down.
//
// While the left button drags it, a tracking line shows where it would go, held within the range
// given by SetRange (pixels up and down from where the bar stands when the range is set). At
// release the bar moves there and sends moved(delta), the vertical movement in pixels (positive
// down); a drag that ends where it began sends nothing. The bar moves no other widget: the page
// lays its controls out from the delta, and may move the bar itself (which is the same place).
// GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace valdo::ui {

class SplitterBar : public QWidget {
  Q_OBJECT

 public:
  explicit SplitterBar(QWidget* parent = nullptr);
  ~SplitterBar() override;

  // A negative limit counts as 0: the bar cannot move that way. Until a range is set the bar
  // cannot move at all.
  void SetRange(int up, int down);
  int RangeUp() const { return hasRange_ ? std::max(0, y() - minTop_) : 0; }
  int RangeDown() const { return hasRange_ ? std::max(0, maxTop_ - y()) : 0; }

  bool IsDragging() const { return dragging_; }
  // The line drawn while dragging, a child of the bar's parent; hidden otherwise.
  const QWidget* TrackingLine() const { return line_; }

  QSize sizeHint() const override;

 signals:
  void moved(int delta);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int DeltaAt(const QPointF& globalPos) const;
  void ShowLine(int delta);

  QPointer<QWidget> line_;
  bool hasRange_ = false;
  int minTop_ = 0;  // in the parent's coordinates
  int maxTop_ = 0;
  bool dragging_ = false;
  qreal pressY_ = 0;
};

}  // namespace valdo::ui
