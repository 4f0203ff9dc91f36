/*
 * Holds a text of several lines, which the row shows flattened to one line and the tool tip shows
 * in full. The plain text editor gets the original text, and its modified flag decides whether a
 * commit can change the value.
 */
#include "ui/optiontree/multilineedititem.h"

#include <QPlainTextEdit>

namespace valdo::ui {

namespace {

constexpr int kEditorLines = 5;

}  // namespace

void MultiLineEditItem::SetValueText(const QString& text) {
  text_ = text;
  Repaint();
}

QVariant MultiLineEditItem::ValueData(int role) const {
  if (role == Qt::DisplayRole) {
    QString line = text_;
    // Done first so that no carriage return is left over: "a\r\nb" becomes "a\nb" and then "a ↵
    // b".
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(u'\n', QStringLiteral(" \u21B5 "));
    return line;
  }
  if (role == Qt::ToolTipRole) return text_;
  return OptionTreeItem::ValueData(role);
}

QWidget* MultiLineEditItem::CreateEditor(QWidget* parent) const {
  auto* edit = new QPlainTextEdit(parent);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab is not inserted as text but moves the focus on, which ends the edit.
  edit->setTabChangesFocus(true);
  return edit;
}

void MultiLineEditItem::LoadEditor(QWidget* editor) const {
  auto* edit = static_cast<QPlainTextEdit*>(editor);
  edit->setPlainText(text_);
  edit->document()->setModified(false);
}

bool MultiLineEditItem::StoreEditor(QWidget* editor) {
  auto* edit = static_cast<QPlainTextEdit*>(editor);
  // Unmodified: the text may only differ in its line breaks, which is no change.
  if (!edit->document()->isModified() || edit->toPlainText() == text_) return false;
  text_ = edit->toPlainText();
  return true;
}

int MultiLineEditItem::EditorHeight(int rowHeight) const {
  // A row of 20 pixels gives an editor of 100.
  return std::max(rowHeight, rowHeight * kEditorLines);
}

}  // namespace valdo::ui
