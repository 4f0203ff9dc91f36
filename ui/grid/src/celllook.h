// How one cell looks: what the body cells and the header views draw, and what automatic
// sizing measures. One routine for both, so a header and a body cell of the same content
// come out alike.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "ui/grid/gridcell.h"

class QPainter;
class QPalette;
class QRect;

namespace valdo::ui {

struct CellLook {
  QString text;
  QPixmap image;  // null: none
  GridFont font;
  unsigned format = GridFormat::kDefault;
  QColor background;  // invalid: the colour of the cell's kind (button face or base)
  bool fixed = false;
  bool selected = false;

  static constexpr int kMargin = 3;  // around the content and between picture and text

  void Paint(QPainter* painter, const QRect& rect, const QPalette& palette) const;
  // The content with its margins; a turned text measures as the box it turns into.
  QSize Extent() const;
};

}  // namespace valdo::ui
