// The plain rich edit control: the font's twips at 96 dpi, text above U+00FF kept through
// StreamIn and StreamOut, and the read-only background.
#include "controls/olericheditctrl.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <QTextCursor>

#include "ui/richtext/richtexteditor.h"

namespace dorvane {
namespace {

// Checks the rich edit control through its own calls and through the Qt editor that Window()
// gives. Create has to succeed before text, font or read-only state is set. Text goes in by
// StreamIn and comes back by StreamOut, in the format named by the first argument.
TEST(OleRichEdit, ABold9PointFontAt96DpiIs180TwipsAndNotBold) {
  QFont font("Sans");
  font.setPointSize(9);
  font.setBold(true);
  EXPECT_EQ(COleRichEditCtrl::FontHeightTwips(font, 96), 180);
  QFont pixels("Sans");
  pixels.setPixelSize(16);
  // At 96 dpi 16 pixels are 12 points, and at 20 twips a point that makes 240.
  EXPECT_EQ(COleRichEditCtrl::FontHeightTwips(pixels, 96), 240);

  COleRichEditCtrl ctrl;
  ASSERT_TRUE(ctrl.Create(0, nullptr));
  std::string text = "x";
  ctrl.StreamIn(COleRichEditCtrl::kPlainText, text);
  // The text is selected first so that the font has characters to apply to.
  ctrl.Window()->selectAll();
  ctrl.SetFont(font);
  EXPECT_FALSE(ctrl.Window()->currentCharFormat().font().bold());
  EXPECT_EQ(ctrl.Window()->currentCharFormat().fontWeight(), QFont::Normal);
}

TEST(OleRichEdit, TextAboveLatin1PassesThroughAndStreamingConsumesAndAppends) {
  COleRichEditCtrl ctrl;
  ASSERT_TRUE(ctrl.Create(0, nullptr));
  std::string text = "日本語 Ω ü";
  ASSERT_TRUE(ctrl.StreamIn(COleRichEditCtrl::kPlainText, text));
  EXPECT_EQ(text, "") << "the text is consumed";
  // The prefix shows that StreamOut appends to the string and does not replace its content.
  std::string out = "start:";
  ctrl.StreamOut(COleRichEditCtrl::kPlainText, out);
  EXPECT_EQ(out, "start:日本語 Ω ü");

  std::string rtf = "{\\rtf1\\ansi {\\b bold} plain}";
  ASSERT_TRUE(ctrl.StreamIn(COleRichEditCtrl::kRtf, rtf));
  std::string shown;
  // The RTF comes back as plain text, so the bold group leaves just its words.
  ctrl.StreamOut(COleRichEditCtrl::kPlainText, shown);
  EXPECT_EQ(shown, "bold plain");
}

TEST(OleRichEdit, ReadOnlyTakesTheButtonFace) {
  COleRichEditCtrl ctrl;
  ASSERT_TRUE(ctrl.Create(0, nullptr));
  ASSERT_TRUE(ctrl.SetReadOnly(true));
  EXPECT_TRUE(ctrl.IsReadOnly());
  EXPECT_TRUE(ctrl.Window()->isReadOnly());
  EXPECT_EQ(ctrl.Window()->palette().color(QPalette::Base), QPalette().color(QPalette::Button));
  ASSERT_TRUE(ctrl.SetReadOnly(false));
  EXPECT_FALSE(ctrl.IsReadOnly());
  EXPECT_EQ(ctrl.Window()->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
}

}  // namespace
}  // namespace dorvane
