// The plain rich edit control of the requirement pages, over the program's rich-text editor
// in its rich-edit mode (which pastes plain text only, so Ctrl+V needs no handling here).
// Text moves in and out as UTF-8 strings unchanged: no code unit is cut to a byte.
#pragma once

#include <memory>
#include <string>

#include <QFont>

class QWidget;

namespace valdo::ui {
class RichTextEditor;
}

namespace dorvane {

class COleRichEditCtrl {
 public:
  enum StreamFormat { kPlainText = 1, kRtf = 2 };

  COleRichEditCtrl();
  ~COleRichEditCtrl();

  bool Create(QWidget* parent);
  valdo::ui::RichTextEditor* Window() const { return editor_.get(); }

  // The font's face and size as the default and the selection's format; bold, italic,
  // underline and strike-out are switched off whatever the font says. The height in twips.
  int SetFont(const QFont& font);
  // -20 x MulDiv(height in pixels, 72, dpi) with the height negative for a character height.
  static int FontHeightTwips(const QFont& font, int dpi);

  bool SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }

  // Loads the text in that format and empties it.
  bool StreamIn(StreamFormat format, std::string& text);
  // Appends the content in that format.
  void StreamOut(StreamFormat format, std::string& text) const;

 private:
  std::unique_ptr<valdo::ui::RichTextEditor> editor_;
  bool readOnly_ = false;
};

}  // namespace dorvane
