/*
 * Follows one drag across the whole application and hands it to registered targets. begin sets the
 * shared word and installs a filter on qApp; eventFilter then turns moves and Shift or Ctrl
 * changes into moveTo calls, and releases into drop or dropMenu. A word of 0 means no drag.
 * Whatever ends a drag clears the word, calls leaveCurrent and then end, so the old target hears
 * dragLeave before current_ is forgotten. The word is a reference and must outlive the controller.
 */
#include "shell/dragcontroller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace dorvane {

// The modifier bits are rebuilt on each move: 0x183 with only the right button down and Ctrl held
// is cut to 0x83 and comes back as 0x283, so a released Shift does not linger.
uint32_t DragWordAfterMove(uint32_t word, bool leftDown, bool rightDown, bool shift, bool ctrl) {
  word &= 0xFF;
  if (leftDown == rightDown) return 0;
  if (word == 0) return 0;
  if (shift) word |= kDragShift;
  if (ctrl) word |= kDragCtrl;
  return word;
}

// The mask also removes the right-button bit: 0x83 with Shift gives 0x103.
uint32_t DropValueOnLeftRelease(uint32_t word, bool shift, bool ctrl) {
  uint32_t kind = word & kDragKindMask;
  if (kind == 0) return 0;
  if (shift) kind |= kDragShift;
  if (ctrl) kind |= kDragCtrl;
  return kind;
}

uint32_t DropMenuValueOnRightRelease(uint32_t word) { return word & kDragKindMask; }

DragController::DragController(uint32_t& word, QObject* parent) : QObject(parent), word_(word) {}

DragController::~DragController() {
  if (filtering_ && qApp) qApp->removeEventFilter(this);
  if (overrideCursor_) QApplication::restoreOverrideCursor();
}

void DragController::begin(uint32_t kind, bool rightButton) {
  kind &= kDragKindMask;
  if (kind == 0) return;
  word_ = kind | (rightButton ? kDragRightButton : 0);
  current_ = nullptr;
  if (!filtering_) {
    qApp->installEventFilter(this);
    filtering_ = true;
  }
}

void DragController::cancel() {
  word_ = 0;
  leaveCurrent();
  end();
}

// Neither clears word_ nor calls dragLeave; callers do both first. The flags keep the cursor
// restore paired with the one override that setCursor pushed.
void DragController::end() {
  if (filtering_) {
    qApp->removeEventFilter(this);
    filtering_ = false;
  }
  if (overrideCursor_) {
    QApplication::restoreOverrideCursor();
    overrideCursor_ = false;
  }
  current_ = nullptr;
}

void DragController::leaveCurrent() {
  // A target that went with its widget hears nothing more.
  if (current_ && currentWidget_) current_->dragLeave();
  current_ = nullptr;
  currentWidget_ = nullptr;
}

void DragController::addTarget(QWidget* widget, DragTarget* target) {
  removeTarget(widget);
  targets_.push_back({widget, target});
}

// Also sweeps out entries whose widget is already destroyed, as their QPointer reads null. A
// current target removed here gets no dragLeave.
void DragController::removeTarget(QWidget* widget) {
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->widget == widget || !it->widget) {
      if (current_ == it->target) current_ = nullptr;
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

DragTarget* DragController::targetAt(const QPoint& globalPoint, QPoint* local) const {
  QWidget* widget = nullptr;
  return TargetAt(globalPoint, local, &widget);
}

// Climbs from the innermost widget, so the nearest registered ancestor wins. The climb ends at the
// window: a dialog does not fall through to targets of its parent window. Without a match, local
// and widget stay unchanged.
DragTarget* DragController::TargetAt(const QPoint& globalPoint, QPoint* local, QWidget** widget) const {
  for (QWidget* w = QApplication::widgetAt(globalPoint); w; w = w->parentWidget()) {
    auto it = std::find_if(targets_.begin(), targets_.end(), [w](const Entry& e) { return e.widget == w; });
    if (it != targets_.end()) {
      if (local) *local = w->mapFromGlobal(globalPoint);
      *widget = w;
      return it->target;
    }
    if (w->isWindow()) break;
  }
  return nullptr;
}

// Qt keeps override cursors on a stack, so only the first call pushes one and later calls replace
// it; a single restore then suffices.
void DragController::setCursor(const QCursor& cursor) {
  if (overrideCursor_)
    QApplication::changeOverrideCursor(cursor);
  else
    QApplication::setOverrideCursor(cursor);
  overrideCursor_ = true;
}

QCursor DragController::noDropCursor() { return QCursor(Qt::ForbiddenCursor); }

void DragController::moveTo(const QPoint& globalPoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  lastGlobal_ = globalPoint;
  word_ = DragWordAfterMove(word_, buttons & Qt::LeftButton, buttons & Qt::RightButton, modifiers & Qt::ShiftModifier,
                            modifiers & Qt::ControlModifier);
  QPoint local;
  QWidget* widget = nullptr;
  DragTarget* target = TargetAt(globalPoint, &local, &widget);
  if (target != current_) leaveCurrent();
  if (word_ == 0) {
    if (target) target->dragOver(0, local);
    leaveCurrent();
    end();
    return;
  }
  current_ = target;
  currentWidget_ = widget;
  if (target)
    target->dragOver(word_, local);
  else
    setCursor(noDropCursor());
}

bool DragController::eventFilter(QObject* watched, QEvent* event) {
  // Qt hands a mouse event to the native window object as well as to the widget, so objects that
  // are not widgets are passed over.
  if (!watched->isWidgetType() || word_ == 0) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease && type != QEvent::KeyPress &&
      type != QEvent::KeyRelease)
    return false;
  // A mouse or key event passed on to the parents comes by here again, for each of them.
  auto* input = static_cast<QInputEvent*>(event);
  auto* widget = static_cast<QWidget*>(watched);
  const QPointF eventGlobal = type == QEvent::MouseMove || type == QEvent::MouseButtonRelease
                             ? static_cast<QMouseEvent*>(event)->globalPosition()
                             : QPointF();
  // For key events both positions are the default QPointF, so ancestry, time stamp and type decide
  // alone.
  if (lastWidget_ && widget->isAncestorOf(lastWidget_) && input->timestamp() == lastStamp_ && type == lastType_ &&
      eventGlobal == lastEventGlobal_)
    return false;
  lastWidget_ = widget;
  lastStamp_ = input->timestamp();
  lastType_ = type;
  lastEventGlobal_ = eventGlobal;

  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control) return false;
    const Qt::MouseButtons buttons = QApplication::mouseButtons();
    // Without a button known (events made up by a test), the drag's own button is held.
    const Qt::MouseButtons held =
        buttons != Qt::NoButton ? buttons : ((word_ & kDragRightButton) ? Qt::RightButton : Qt::LeftButton);
    moveTo(lastGlobal_, held, key->modifiers());
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint global = mouse->globalPosition().toPoint();
  if (type == QEvent::MouseMove) {
    moveTo(global, mouse->buttons(), mouse->modifiers());
    return false;
  }
  const bool shift = mouse->modifiers() & Qt::ShiftModifier;
  const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
  QPoint local;
  DragTarget* target = targetAt(global, &local);
  if (mouse->button() == Qt::LeftButton) {
    // The value is taken before the word is cleared, and the drag is over before drop runs, so a
    // dialog opened by the target meets neither the filter nor the drag cursor.
    const uint32_t value = DropValueOnLeftRelease(word_, shift, ctrl);
    word_ = 0;
    leaveCurrent();
    end();
    if (value != 0 && target) target->drop(value, local);
    return false;
  }
  if (mouse->button() == Qt::RightButton) {
    const uint32_t value = target ? target->dropMenuValue(word_) : 0;
    word_ = 0;
    leaveCurrent();
    end();
    if (value != 0 && target) target->dropMenu(value, local);
    // True stops the release here, while a left release goes on to its widget.
    return true;
  }
  return false;
}

}  // namespace dorvane
