// CXEdit: the program's edit field. It marks a field whose text the user changed since the
// program last set it (the modified colour, from ModifiedBkColor), shows read-only and
// disabled fields on the button face (a modified read-only field stays marked), selects all on
// Ctrl+A alone (not with Shift or Alt), and a number-only field refuses every paste.
//
// Two widgets share these rules: CXEdit for one line (QLineEdit) and CXMultiLineEdit for
// several (QPlainTextEdit, the edit inside CXEditBox). Modified means the user edited the text:
// SetText never marks. While focused, a modified field's text cells stay white and the rest of
// it keeps the marking (EditFieldColors); Qt paints a field in one colour, so the field colour
// is the one shown and TextBackground() tells the text cells' colour. GUI thread only.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include "controls/colorref.h"
#include "controls/controlrules.h"

namespace dorvane {

// The marking state both edits keep.
class EditMarking {
 public:
  explicit EditMarking(QWidget& edit);
  void SetModifiedBkColor(COLORREF color) { modified_ = color; }
  COLORREF ModifiedBkColor() const { return modified_; }
  bool readOnly = false;
  bool focused = false;
  EditColors Colors(bool modified) const;
  // Puts the field colour into the widget's palette.
  void Apply(bool modified);
  QColor Resolve(ControlColor which) const;

 private:
  QWidget& edit_;
  COLORREF modified_;
};

class CXEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CXEdit(QWidget* parent = nullptr);

  void SetModifiedBkColor(COLORREF color);
  bool SetReadOnly(bool readOnly);
  // The program's text: never marked.
  bool SetText(const QString& text);
  QString GetText() const { return text(); }
  // Digits only; a paste is refused whatever the clipboard holds.
  void SetNumberOnly(bool numberOnly);
  bool IsNumberOnly() const { return numberOnly_; }
  bool IsModified() const { return isModified(); }

  QColor FieldBackground() const;
  QColor TextBackground() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Refresh() { marking_.Apply(isModified()); }

  EditMarking marking_;
  bool numberOnly_ = false;
};

class CXMultiLineEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CXMultiLineEdit(QWidget* parent = nullptr);

  void SetModifiedBkColor(COLORREF color);
  bool SetReadOnly(bool readOnly);
  bool SetText(const QString& text);
  QString GetText() const { return toPlainText(); }
  bool IsModified() const { return document()->isModified(); }
  void SetWordWrap(bool wrap);

  QColor FieldBackground() const;
  QColor TextBackground() const;

 signals:
  // Text changed by the user (not by SetText).
  void userChanged();
  void focusEntered();
  void focusLeft();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Refresh() { marking_.Apply(IsModified()); }

  EditMarking marking_;
  int programmatic_ = 0;
};

// Ctrl+A with neither Alt nor Shift: the one key that selects the whole text.
bool IsSelectAllKey(const QKeyEvent& event);

}  // namespace dorvane
