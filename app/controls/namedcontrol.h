// Named: a control built in code gets its dialog control number as its object name, so that
// the program and the window tests find it by that number (findChild<...>("1068")).
#pragma once

#include <QString>

namespace dorvane {

template <typename W>
W* Named(W* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

}  // namespace dorvane
