// CXEditBox: one multi-line CXMultiLineEdit (object name "1003") filling the box, for the long
// texts of pages and dialogs. It wraps lines when the option WordWrap is "true" (in any case;
// the default when missing) and scrolls horizontally otherwise, and reports the edit's user
// changes and focus changes to its owner under the owner's notify id. Enter and Esc are the
// edit's own (the box is no dialog and closes nothing). GUI thread only.
#pragma once

#include <QWidget>

#include "controls/colorref.h"

namespace dorvane {

class CXMultiLineEdit;
class DorvaneSession;

class CXEditBox : public QWidget {
  Q_OBJECT

 public:
  // Reads WordWrap from the session's option map now.
  explicit CXEditBox(const DorvaneSession& session, QWidget* parent = nullptr);

  QString GetText() const;
  void SetText(const QString& text);
  bool SetReadOnly(bool readOnly);
  void SetModifiedBkColor(COLORREF color);
  // nullptr: the application's font.
  void SetFont(const QFont* font);
  void SetNotifyID(int id) { notifyId_ = id; }
  int NotifyID() const { return notifyId_; }
  bool WordWrap() const { return wordWrap_; }
  CXMultiLineEdit* Edit() const { return edit_; }

 signals:
  // EN_CHANGE, EN_SETFOCUS and EN_KILLFOCUS of the inner edit, with the notify id.
  void editChanged(int notifyId);
  void editFocusIn(int notifyId);
  void editFocusOut(int notifyId);

 private:
  CXMultiLineEdit* edit_;
  bool wordWrap_;
  int notifyId_ = 0;
};

// WordWrap of an option map: on when missing or "true" in any case.
bool WordWrapOption(const DorvaneSession& session);

}  // namespace dorvane
