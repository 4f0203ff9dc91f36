/*
 * Gives a one-line and a multi-line edit the same colour marking and the same select-all key. Each
 * widget owns an EditMarking and tells it about focus and read-only changes; Refresh then adds
 * Qt's modified flag and puts the resulting field colour into the palette. A change that bypasses
 * these handlers needs its own Refresh, or the old colour stays.
 */
#include "controls/xedit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpressionValidator>

namespace dorvane {

bool IsSelectAllKey(const QKeyEvent& event) {
  // The keypad flag says only where the key sits, so it must not spoil the comparison.
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  return event.key() == Qt::Key_A && mods == Qt::ControlModifier;
}

namespace {

// Qt's own select-all keys, which the edit must not run for Ctrl+Shift+A or Ctrl+Alt+A.
bool IsOtherSelectAll(const QKeyEvent& event) {
  return event.key() == Qt::Key_A && (event.modifiers() & Qt::ControlModifier) && !IsSelectAllKey(event);
}

}  // namespace

// Starts with the window colour, so a changed field does not stand out until the owner sets a
// colour.
EditMarking::EditMarking(QWidget& edit) : edit_(edit), modified_(GetSysColorRef(SystemColor::Window)) {}

EditColors EditMarking::Colors(bool modified) const {
  return EditFieldColors(readOnly, edit_.isEnabled(), focused, modified);
}

QColor EditMarking::Resolve(ControlColor which) const {
  return ResolveControlColor(which, ColorRefToQColor(modified_), QColor());
}

// All three groups get the colour, so it stays the same when the window is inactive or the field
// disabled. The palette is set only on a difference, which spares a palette change and repaint at
// each keystroke.
void EditMarking::Apply(bool modified) {
  const QColor field = Resolve(Colors(modified).field);
  QPalette p = edit_.palette();
  bool changed = false;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    if (p.color(group, QPalette::Base) != field) {
      p.setColor(group, QPalette::Base, field);
      changed = true;
    }
  }
  if (changed) edit_.setPalette(p);
}

// --- CXEdit

CXEdit::CXEdit(QWidget* parent) : QLineEdit(parent), marking_(*this) {
  // textEdited comes from user edits and not from setText, which is why SetText refreshes by
  // itself.
  connect(this, &QLineEdit::textEdited, this, [this] { Refresh(); });
  Refresh();
}

void CXEdit::SetModifiedBkColor(COLORREF color) {
  marking_.SetModifiedBkColor(color);
  Refresh();
  repaint();
}

bool CXEdit::SetReadOnly(bool readOnly) {
  setReadOnly(readOnly);
  marking_.readOnly = readOnly;
  Refresh();
  return true;
}

bool CXEdit::SetText(const QString& text) {
  setText(text);
  setModified(false);
  Refresh();
  return true;
}

void CXEdit::SetNumberOnly(bool numberOnly) {
  numberOnly_ = numberOnly;
  // The pattern also accepts an empty field.
  setValidator(numberOnly ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this)
                          : nullptr);
  // A drop would be another way to paste.
  setAcceptDrops(!numberOnly);
}

QColor CXEdit::FieldBackground() const { return marking_.Resolve(marking_.Colors(isModified()).field); }
QColor CXEdit::TextBackground() const { return marking_.Resolve(marking_.Colors(isModified()).text); }

void CXEdit::keyPressEvent(QKeyEvent* event) {
  if (IsSelectAllKey(*event)) {
    selectAll();
    event->accept();
    return;
  }
  if (IsOtherSelectAll(*event)) {
    // Left unaccepted, so the key can travel on to the parent widget.
    event->ignore();
    return;
  }
  // Accepted but not carried out, so the paste key ends here and does not reach a parent.
  if (numberOnly_ && event->matches(QKeySequence::Paste)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CXEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  marking_.focused = true;
  Refresh();
}

void CXEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  marking_.focused = false;
  Refresh();
}

void CXEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // The colours depend on whether the widget is enabled, and Qt reports that change only through
  // this event.
  if (event->type() == QEvent::EnabledChange) Refresh();
}

void CXEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  if (numberOnly_) {
    // Qt names its standard actions; the name is the same in any language, unlike the action's
    // text.
    for (QAction* action : menu->actions())
      if (action->objectName() == QLatin1String("edit-paste")) action->setEnabled(false);
  }
  // popup returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void CXEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection on X11.
  if (numberOnly_ && event->button() == Qt::MiddleButton) return;
  QLineEdit::mouseReleaseEvent(event);
}

void CXEdit::dropEvent(QDropEvent* event) {
  if (numberOnly_) return;
  QLineEdit::dropEvent(event);
}

// --- CXMultiLineEdit

CXMultiLineEdit::CXMultiLineEdit(QWidget* parent) : QPlainTextEdit(parent), marking_(*this) {
  // textChanged also fires for text set by the program; the counter keeps those changes from being
  // reported as the user's.
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    Refresh();
    if (programmatic_ == 0) emit userChanged();
  });
  Refresh();
}

void CXMultiLineEdit::SetModifiedBkColor(COLORREF color) {
  marking_.SetModifiedBkColor(color);
  Refresh();
  repaint();
}

bool CXMultiLineEdit::SetReadOnly(bool readOnly) {
  setReadOnly(readOnly);
  marking_.readOnly = readOnly;
  Refresh();
  return true;
}

bool CXMultiLineEdit::SetText(const QString& text) {
  // setPlainText emits textChanged before it returns, so the count must be up before the call and
  // down only after it.
  ++programmatic_;
  setPlainText(text);
  document()->setModified(false);
  --programmatic_;
  // Clearing the modified flag emits no textChanged, so the colour has to be brought up to date
  // here.
  Refresh();
  return true;
}

void CXMultiLineEdit::SetWordWrap(bool wrap) {
  setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // Wrapped lines fit the width, so a horizontal bar would have nothing to scroll.
  setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

QColor CXMultiLineEdit::FieldBackground() const { return marking_.Resolve(marking_.Colors(IsModified()).field); }
QColor CXMultiLineEdit::TextBackground() const { return marking_.Resolve(marking_.Colors(IsModified()).text); }

void CXMultiLineEdit::keyPressEvent(QKeyEvent* event) {
  if (IsSelectAllKey(*event)) {
    selectAll();
    // Selecting all leaves the cursor at the end of the text, so the view scrolls there.
    ensureCursorVisible();
    event->accept();
    return;
  }
  if (IsOtherSelectAll(*event)) {
    event->ignore();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void CXMultiLineEdit::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  marking_.focused = true;
  Refresh();
  // Sent last, so a listener already finds the field in its focused colours.
  emit focusEntered();
}

void CXMultiLineEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  marking_.focused = false;
  Refresh();
  emit focusLeft();
}

void CXMultiLineEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) Refresh();
}

}  // namespace dorvane

#include "moc_xedit.cpp"
