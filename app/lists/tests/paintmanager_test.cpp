// The list pages' paint manager: option colours, the draw formats and the row heights.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

#include "data/session.h"
#include "lists/listpaintmanager.h"
#include "shell/qtapartment.h"

namespace dorvane {
namespace {

namespace tf = valdo::ui::text_format;

// Option values sit in the session's map as strings, and the manager turns them into colours, draw
// flags and row heights. A colour changes on RefreshSelectionColours, while word break and
// centring stay as they were at construction, so two managers with different flags can be compared
// over one session.
TEST(ListPaintManager, SelectionColoursFlagsFormatsAndHeights) {
  QtApartment apartment;
  DorvaneSession session;
  session.OptionMap["SelectedTextColor"] = "0";
  session.OptionMap["SelectedBackColor"] = "";
  CListDorvanePaintManager paint(session);
  EXPECT_EQ(paint.selectedTextColor(), QColor(0, 0, 0)) << "0 is black, not the system colour";
  EXPECT_EQ(paint.selectedBackColor(), QApplication::palette().color(QPalette::Button));
  session.OptionMap["SelectedTextColor"] = "255";
  paint.RefreshSelectionColours();
  // The low byte is red: 255 is 0x0000FF, which gives red 255 and green and blue 0.
  EXPECT_EQ(paint.selectedTextColor(), QColor(255, 0, 0)) << "0x00BBGGRR";
  EXPECT_TRUE(paint.WordBreak()) << "a missing key is on";
  EXPECT_TRUE(paint.VCenter());
  EXPECT_FALSE(paint.fixedRowHeight());

  session.OptionMap["ListWordBreak"] = "false";
  session.OptionMap["ListVCenter"] = "false";
  CListDorvanePaintManager plain(session);
  // On multi-line text the word break bit is kept with the option on; with it off the bit is
  // cleared and kNoFullWidthCharBreak is added. Centring goes to single-line text alone, even for
  // the manager that has it on.
  struct Case {
    const CListDorvanePaintManager* manager;
    bool multiLine;
    unsigned in, out;
  } cases[] = {
      {&paint, false, 0, tf::kWordEllipsis | tf::kSingleLine | tf::kVCenter},
      {&plain, false, 0, tf::kWordEllipsis | tf::kSingleLine},
      {&paint, true, tf::kWordBreak, tf::kWordBreak | tf::kWordEllipsis},
      {&plain, true, tf::kWordBreak, tf::kWordEllipsis | tf::kNoFullWidthCharBreak},
  };
  for (const Case& c : cases) EXPECT_EQ(c.manager->DrawFormat(c.in, c.multiLine), c.out) << c.in << " " << c.multiLine;

  // A text three lines long in its column: three lines tall with word break, one without.
  QFont font;
  const int line = QFontMetrics(font).lineSpacing();
  const QString text = "alpha beta gamma";
  // Room for one word and two spare pixels but not for two words, so each of the three words takes
  // its own line.
  const int width = QFontMetrics(font).horizontalAdvance("gamma ") + 2;
  EXPECT_EQ(paint.measureTextHeight(text, font, width, true), 3 * line);
  EXPECT_EQ(plain.measureTextHeight(text, font, width, true), line);
  EXPECT_EQ(plain.measureTextHeight("one\ntwo", font, width, true), 2 * line) << "own line breaks still count";
}

}  // namespace
}  // namespace dorvane
