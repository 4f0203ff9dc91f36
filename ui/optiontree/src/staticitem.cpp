/*
 * Stores a static item's text and has its row repainted.
 */
#include "ui/optiontree/staticitem.h"

namespace valdo::ui {

void StaticItem::SetValueText(const QString& text) {
  text_ = text;
  Repaint();
}

}  // namespace valdo::ui
