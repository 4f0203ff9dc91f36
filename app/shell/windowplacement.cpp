/*
 * Keeps top-level windows, frame included, inside the usable area of a screen. An application-wide
 * event filter drives it: a show event leads to PlaceOnScreen, which picks the screen and the
 * frame margins, has WindowPlacement compute a client rectangle, and sets the geometry if that
 * differs. A dynamic property on the window is the state between passes: it marks margins that
 * were not the window's own, so that a later move or resize that finds real ones queues another
 * pass.
 */
#include "shell/windowplacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace dorvane {

namespace {

// A usual window manager's frame (borders and a title bar), until the real one is known.
constexpr QMargins kUsualFrame(4, 28, 4, 4);
constexpr const char* kGuessedProperty = "dorvanePlacedByGuess";

// Moves [start, start + length) into [low, high) as far as it can; the low edge wins.
int Into(int start, int length, int low, int high) {
  // The order lets the low edge win: in [0, 1920), start 1800 with length 400 becomes 1520, while
  // start 10 with length 2000 becomes -80 and then 0.
  if (start + length > high) start = high - length;
  return std::max(start, low);
}

bool HasFrames() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QMargins KnownMargins(const QWidget& window) {
  if (window.windowHandle()) return window.windowHandle()->frameMargins();
  return {};
}

bool Placeable(const QWidget& w) {
  if (!w.isWindow()) return false;
  const Qt::WindowType type = w.windowType();
  // Compared whole, not by bits: Qt's popup and tooltip types contain the Window bit too, and
  // those windows must stay where their openers put them.
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

QScreen* ScreenOf(const QWidget& window) {
  if (QScreen* s = QGuiApplication::screenAt(window.geometry().center())) return s;
  if (QScreen* s = window.screen()) return s;
  return QGuiApplication::primaryScreen();
}

bool Framed(const QMargins& m) { return !m.isNull(); }

// Places a window by a guessed frame again when its frame becomes known.
class PlacementWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->isWindow()) return false;
    if (type == QEvent::Show && Placeable(*w)) {
      PlaceOnScreen(*w);
    } else if (type != QEvent::Show &&
               w->property(kGuessedProperty).toBool() && Framed(KnownMargins(*w))) {
      // Cleared before the pass is queued, so that further move or resize events do not queue more
      // of them.
      w->setProperty(kGuessedProperty, false);
      // Later, out of the window system's own geometry change.
      QPointer<QWidget> later(w);
      QMetaObject::invokeMethod(
          w, [later] { if (later && later->isVisible()) PlaceOnScreen(*later); }, Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

QRect WindowPlacement::Fit(const QRect& wanted, const QSize& minimum) const {
  const int roomWidth = available_.width() - frame_.left() - frame_.right();
  const int roomHeight = available_.height() - frame_.top() - frame_.bottom();
  // The minimum is applied last and beats the screen: such a window may stick out on the right or
  // at the bottom.
  const int width = std::max(std::min(wanted.width(), roomWidth), minimum.width());
  const int height = std::max(std::min(wanted.height(), roomHeight), minimum.height());
  const int frameLeft = Into(wanted.left() - frame_.left(), width + frame_.left() + frame_.right(), available_.left(),
                             available_.left() + available_.width());
  const int frameTop = Into(wanted.top() - frame_.top(), height + frame_.top() + frame_.bottom(), available_.top(),
                            available_.top() + available_.height());
  // Back from frame to client coordinates: 800x600 wanted at (0, 0) on a 1920x1040 area at the
  // origin, with the usual frame, gives (4, 28, 800, 600).
  return {frameLeft + frame_.left(), frameTop + frame_.top(), width, height};
}

QRect WindowPlacement::Centred(const QSize& size, const QRect& over) const {
  const QRect on = over.isEmpty() ? available_.marginsRemoved(frame_) : over;
  const QPoint topLeft(on.left() + (on.width() - size.width()) / 2, on.top() + (on.height() - size.height()) / 2);
  return Fit(QRect(topLeft, size));
}

QMargins FrameMarginsFor(const QWidget& window) {
  if (const QMargins own = KnownMargins(window); Framed(own)) return own;
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != &window && other->isVisible() && Placeable(*other))
      if (const QMargins theirs = KnownMargins(*other); Framed(theirs)) return theirs;
  return HasFrames() ? kUsualFrame : QMargins();
}

void PlaceOnScreen(QWidget& window) {
  if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
  if (window.testAttribute(Qt::WA_DontShowOnScreen)) return;
  QScreen* screen = ScreenOf(window);
  if (!screen) return;
  const QMargins frame = FrameMarginsFor(window);
  // Written on each pass, so a pass that finds the window's own margins also clears the mark.
  window.setProperty(kGuessedProperty, HasFrames() && !Framed(KnownMargins(window)));
  const WindowPlacement placement(screen->availableGeometry(), frame);
  const QRect now = window.geometry();
  QRect fitted;
  // Qt sets WA_Moved in setGeometry too, so a window moved below keeps its position in the second
  // pass and is not centred again.
  if (window.testAttribute(Qt::WA_Moved)) {
    fitted = placement.Fit(now, window.minimumSize());
  } else {
    // A window nobody placed opens over the window it belongs to, not in the screen's corner.
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : QApplication::activeWindow();
    const QRect over = owner && owner != &window && owner->isVisible() ? owner->geometry() : QRect();
    fitted = placement.Centred(now.size(), over);
  }
  if (fitted != now) window.setGeometry(fitted);
}

void WatchTopLevelPlacement() {
  static PlacementWatch* watch = nullptr;
  // Without an application nothing is recorded, so a later call can still install the filter.
  if (watch || !qApp) return;
  watch = new PlacementWatch(qApp);
  qApp->installEventFilter(watch);
}

}  // namespace dorvane
