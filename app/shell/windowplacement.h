// Where a top-level window opens: its whole frame on the screen it is shown on.
//
// WindowPlacement is the rule. It takes the client rectangle a window asks for (a stored
// position and size, or the one the toolkit chose), the margins its frame adds, and the
// available geometry of the screen, and answers the client rectangle whose frame lies inside
// that geometry: a frame larger than the screen is made the screen's size, then one that
// reaches past an edge is moved back onto it. A rectangle that fits is answered unchanged.
//
// PlaceOnScreen applies the rule to a window as it stands. The frame's margins are the window's
// own once a window manager has framed it, else those of a framed window of the program, else
// a usual frame's (none on a platform without frames, such as the offscreen one); a window
// placed by a guess is placed again, once, when its real margins are known.
// WatchTopLevelPlacement places every top-level window of the program as it shows.
// GUI thread only.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace dorvane {

class WindowPlacement {
 public:
  WindowPlacement(const QRect& available, const QMargins& frame) : available_(available), frame_(frame) {}

  // The client rectangle to give a window that asks for `wanted` (client coordinates), not
  // smaller than `minimum`.
  QRect Fit(const QRect& wanted, const QSize& minimum = QSize(0, 0)) const;
  // The client rectangle of a window of `size` centred on the client rectangle `over` (the
  // whole available geometry when `over` is empty), then fitted.
  QRect Centred(const QSize& size, const QRect& over = QRect()) const;

 private:
  QRect available_;
  QMargins frame_;
};

// Brings the window's current geometry onto its screen.
void PlaceOnScreen(QWidget& window);
// The frame margins PlaceOnScreen would use for the window now.
QMargins FrameMarginsFor(const QWidget& window);
// Installs, once, the application-wide placement of top-level windows as they show.
void WatchTopLevelPlacement();

}  // namespace dorvane
