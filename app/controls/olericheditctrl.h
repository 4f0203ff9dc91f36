// The plain rich edit control of the requirement pages, over the program's rich-text editor
// in its rich-edit mode (which pastes plain text only, so Ctrl+V needs no handling here).
// Text moves in and out as UTF-8 strings unchanged: no code unit is cut to a byte.
#pragma once

#include <cstdint>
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

  // Window style bits the control acts on.
  static constexpr uint32_t kStyleVisible = 0x10000000;
  static constexpr uint32_t kStyleBorder = 0x00800000;
  static constexpr uint32_t kStyleHScroll = 0x00100000;
  // Language options: choosing a font for the script typed, and keeping a second font for it.
  static constexpr uint32_t kLangAutoFont = 0x02;
  static constexpr uint32_t kLangDualFont = 0x80;

  // Makes the window with that style and, when id is not 0, the object name of that number;
  // false when it exists already.
  bool Create(uint32_t style, QWidget* parent, int id = 0);
  uint32_t Style() const { return style_; }
  // Clears the dual-font option: text in another script keeps the font it was given. The
  // editor below never rewrites the stored font of such text (a fallback font only draws it),
  // so the option records what the pane asked for.
  void DisableDualFont() { langOptions_ &= ~kLangDualFont; }
  uint32_t LangOptions() const { return langOptions_; }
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
  uint32_t style_ = 0;
  uint32_t langOptions_ = kLangAutoFont | kLangDualFont;
};

}  // namespace dorvane
