// DragController: the one drag of the program, shared by every drag source and target (the
// tree tabs, the list windows).
//
// A mouse-pressed widget keeps the mouse while the button is down, so a row dragged out of a
// list never reaches the tree under the pointer by Qt's own delivery. The main window owns one
// controller over its drag state word; a source calls begin(kind, rightButton) once the drag
// starts, and from then on the controller watches every mouse move, button release and Shift or
// Ctrl change of the application and hands them to the DragTarget whose widget lies under the
// pointer (QApplication::widgetAt), in that widget's coordinates.
//
// The drag state word: low 7 bits the source kind (kDrag*), 0x80 a drag begun with the right
// button; 0x100 is added while Shift is held and 0x200 while Ctrl is held. The arithmetic of
// the word is the pure functions below. User-interface thread only.
#pragma once

#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <vector>

class QWidget;

namespace dorvane {

// Drag-source kinds (low 7 bits of the word).
inline constexpr uint32_t kDragNone = 0;
inline constexpr uint32_t kDragRequirement = 1;        // a requirement of the active tree tab
inline constexpr uint32_t kDragMember = 2;
inline constexpr uint32_t kDragListRow = 3;            // the selection of a list page
inline constexpr uint32_t kDragPackage = 4;
inline constexpr uint32_t kDragDivision = 5;
inline constexpr uint32_t kDragAttributeRequirement = 6;  // of an attribute or category tree
inline constexpr uint32_t kDragKindMask = 0x7F;
inline constexpr uint32_t kDragRightButton = 0x80;
inline constexpr uint32_t kDragShift = 0x100;
inline constexpr uint32_t kDragCtrl = 0x200;

// The word after a mouse move: reduced to its low byte; 0 when neither or both buttons are
// down; otherwise, while not 0, with the Shift and Ctrl bits of the moment.
uint32_t DragWordAfterMove(uint32_t word, bool leftDown, bool rightDown, bool shift, bool ctrl);
// What a left-button release sends as the drop: the kind with the Shift and Ctrl bits; 0 (send
// nothing) when no drag runs.
uint32_t DropValueOnLeftRelease(uint32_t word, bool shift, bool ctrl);
// What a right-button release sends to the drop menu: the kind alone; 0 when no drag runs.
uint32_t DropMenuValueOnRightRelease(uint32_t word);

// A window that takes drags. Points are in the coordinates of the widget it was added with.
class DragTarget {
 public:
  virtual ~DragTarget() = default;
  // Every move over the widget during a drag, and a move that ended the drag (word 0). The
  // target sets the cursor through the controller and shows its drop highlight.
  virtual void dragOver(uint32_t word, const QPoint& point) = 0;
  // Left release over the widget: the kind with the Shift and Ctrl bits.
  virtual void drop(uint32_t value, const QPoint& point) = 0;
  // Right release over the widget: the value of dropMenuValue.
  virtual void dropMenu(uint32_t value, const QPoint& point) = 0;
  // What a right release over the widget hands dropMenu (0: nothing); by default the kind.
  virtual uint32_t dropMenuValue(uint32_t word) const { return DropMenuValueOnRightRelease(word); }
  // The pointer left the widget, or the drag ended elsewhere: drop the highlight.
  virtual void dragLeave() {}
};

class DragController : public QObject {
 public:
  // word: the main window's drag state word, which the controller keeps.
  explicit DragController(uint32_t& word, QObject* parent = nullptr);
  ~DragController() override;

  // Starts a drag of a source kind; the right button adds 0x80. Kind 0 starts nothing.
  void begin(uint32_t kind, bool rightButton);
  // Ends the drag without a drop.
  void cancel();
  bool isDragging() const { return word_ != 0; }
  uint32_t word() const { return word_; }

  // Registers a target for a widget and everything inside it. It lasts as long as the widget:
  // a target need not remove itself when it goes with its widget.
  void addTarget(QWidget* widget, DragTarget* target);
  void removeTarget(QWidget* widget);
  // The target whose widget holds the global point, with the point in that widget; null when
  // none.
  DragTarget* targetAt(const QPoint& globalPoint, QPoint* local = nullptr) const;

  // The cursor while the drag runs (the targets set it by what may be dropped).
  void setCursor(const QCursor& cursor);
  // The cursor shown while no drop is allowed.
  static QCursor noDropCursor();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> widget;
    DragTarget* target = nullptr;
  };
  void end();
  DragTarget* TargetAt(const QPoint& globalPoint, QPoint* local, QWidget** widget) const;
  void moveTo(const QPoint& globalPoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void leaveCurrent();

  uint32_t& word_;
  std::vector<Entry> targets_;
  DragTarget* current_ = nullptr;
  QPointer<QWidget> currentWidget_;
  bool filtering_ = false;
  bool overrideCursor_ = false;
  QPoint lastGlobal_;
  QPointer<QWidget> lastWidget_;
  QPointF lastEventGlobal_;
  quint64 lastStamp_ = 0;
  QEvent::Type lastType_ = QEvent::None;
};

}  // namespace dorvane
