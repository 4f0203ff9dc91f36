/*
 * Wraps a RichTextEditor behind the calls of a rich edit control. Create must come first: until it
 * has made the editor, the other calls on the object answer false or 0 or leave their argument
 * alone. Text passes through StreamIn and StreamOut as RTF or plain text, and fonts are measured
 * in twips, twentieths of a point.
 */
#include "controls/olericheditctrl.h"

#include <QPalette>
#include <QTextCharFormat>
#include <cmath>

#include "controls/colorref.h"
#include "shell/tracelog.h"
#include "ui/richtext/richtexteditor.h"

namespace dorvane {

using valdo::ui::RichTextEditor;
using valdo::ui::TextFormat;

COleRichEditCtrl::COleRichEditCtrl() = default;
COleRichEditCtrl::~COleRichEditCtrl() = default;

bool COleRichEditCtrl::Create(uint32_t style, QWidget* parent, int id) {
  // A second Create is refused and leaves the existing editor and style_ untouched.
  if (editor_) return false;
  style_ = style;
  editor_ = std::make_unique<RichTextEditor>(valdo::ui::EditorMode::RichEdit, parent);
  if (id != 0) editor_->setObjectName(QString::number(id));
  if (!(style_ & kStyleBorder)) editor_->setFrameShape(QFrame::NoFrame);
  editor_->setHorizontalScrollBarPolicy((style_ & kStyleHScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (parent && !(style_ & kStyleVisible)) editor_->hide();
  return true;
}

// A 10 point font at 96 dpi gives 13 pixels, then (13 * 72 + 48) / 96 = 10 whole points, so 200
// twips. The way through pixels can thus change a fractional size.
int COleRichEditCtrl::FontHeightTwips(const QFont& font, int dpi) {
  // A point font's character height in pixels, rounded as the system's font mapping does.
  const int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                          : static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
  const int height = -pixels;
  const long long product = static_cast<long long>(height) * 72;
  // Integer division cuts toward zero, so half of dpi is added to the magnitude and the sign put
  // back afterwards, which rounds to the nearest.
  const int mulDiv = static_cast<int>(product >= 0 ? (product + dpi / 2) / dpi : -((-product + dpi / 2) / dpi));
  return -20 * mulDiv;
}

int COleRichEditCtrl::SetFont(const QFont& font) {
  if (!editor_) return 0;
  const int twips = FontHeightTwips(font, editor_->logicalDpiY());
  // A refused default font is only traced; the character format below is still applied.
  if (!editor_->SetDefaultFont(font.family(), twips / 20.0)) TraceLogText("COleRichEditCtrl::SetFont ERROR ");
  QTextCharFormat format;
  format.setFontFamilies({font.family()});
  format.setFontPointSize(twips / 20.0);
  // Only family and size come from the font; its weight, italic, underline and strikeout are
  // reset.
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  editor_->mergeCurrentCharFormat(format);
  return twips;
}

bool COleRichEditCtrl::SetReadOnly(bool readOnly) {
  if (!editor_) return false;
  editor_->SetReadOnly(readOnly);
  // Reads the state back, so a mismatch returns before the background and readOnly_ change.
  if (editor_->IsReadOnly() != readOnly) return false;
  QPalette palette = editor_->palette();
  // The button face when read-only, the window background otherwise.
  palette.setColor(QPalette::Base, GetSysColor(readOnly ? SystemColor::ButtonFace : SystemColor::Window));
  editor_->setPalette(palette);
  readOnly_ = readOnly;
  return true;
}

bool COleRichEditCtrl::StreamIn(StreamFormat format, std::string& text) {
  if (!editor_) return false;
  const bool loaded = editor_->LoadText(format == kRtf ? TextFormat::Rtf : TextFormat::PlainText, text);
  // The caller's text is emptied even when loading failed.
  text.clear();
  return loaded;
}

void COleRichEditCtrl::StreamOut(StreamFormat format, std::string& text) const {
  if (!editor_) return;
  // Appends, so whatever the caller already holds in text stays in front.
  text += editor_->GetText(format == kRtf ? TextFormat::Rtf : TextFormat::PlainText);
}

}  // namespace dorvane
