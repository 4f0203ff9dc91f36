// The wait cursor for as long as the object lives (a command's or a drop's work).
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace dorvane {

class WaitCursor {
 public:
  // Without a GUI application (headless callers) there is no cursor to change.
  WaitCursor() {
    if (qGuiApp) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (qGuiApp) QGuiApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace dorvane
