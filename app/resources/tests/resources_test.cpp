// The string table's lookups and the program's own pictures.
#include <gtest/gtest.h>

#include "resources/images.h"
#include "resources/stringtable.h"
#include "resources/stringtable_data.h"

using namespace dorvane;

// Starting at 1 lets each row be compared with the one before it. The strict "less than" checks
// order and uniqueness together: 227 followed by 227 fails just as 228 followed by 227 does.
TEST(StringTable, RowsAreSortedAndUnique) {
  auto table = resources::StringTable();
  ASSERT_FALSE(table.empty());
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].id, table[i].id) << "row " << i;
}

TEST(StringTable, LookupsAndMessageKeys) {
  // In "argument_is_no_format" the argument itself holds "%d%n": it must come out as plain text
  // and never be read as a format.
  struct Case {
    const char* name;
    const char* text;
    const char* shown;
  } cases[] = {
      {"key_with_string", "MSG:459", "Fail to run Tarvolin."},
      {"key_with_two_lines", "MSG:264",
       "Failed to run application.\nPlease confirm necessary application is installed correctly."},
      {"key_without_string", "MSG:99999", ""},
      {"key_with_argument", "MSG:559:Design", "Relationship to the specified package (Design) cannot be added."},
      {"argument_is_no_format", "MSG:559:%d%n", "Relationship to the specified package (%d%n) cannot be added."},
      {"plain_text", "Database is locked", "Database is locked"},
      {"other_prefix", "ERR:403", "ERR:403"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveMessageKey(c.text), c.shown) << c.name;
  // The two lookups differ for an unknown number: one gives a null pointer, the other an empty
  // string.
  EXPECT_EQ(FindResourceString(1), nullptr);
  EXPECT_EQ(ResourceString(1), "");
  EXPECT_EQ(ResourceString(227), "DLL Initialization failed.");
  // The program's own texts are entries of the table too.
  EXPECT_EQ(FormatText(ResourceString(1000).c_str(), "ShowTrash"), "These options could not be saved in the project:\nShowTrash");
  // The line break parts two texts within one entry; the lookup returns them unsplit.
  EXPECT_EQ(ResourceString(57616), "Open specified project\nOpen Project");
  EXPECT_EQ(FormatText(ResourceString(666).c_str(), "Functional"), "New Functional");
  // A variadic call converts nothing to fit the format, so the argument's type, here long, must
  // agree with the conversion in the table's text.
  EXPECT_EQ(FormatText(ResourceString(498).c_str(), 12L), "Operation is finished. (Imported 12 requirement(s))");
}

TEST(ResourceBitmaps, CategoryStripHoldsFourteenImagesOnTheMaskColour) {
  QImage strip = LoadResourceBitmap(kBitmapCategoryIcons);
  ASSERT_FALSE(strip.isNull());
  // Fourteen images of 16 pixels side by side make 224.
  EXPECT_EQ(strip.width(), 14 * 16);
  EXPECT_EQ(strip.height(), 16);
  EXPECT_EQ(QColor(strip.pixel(0, 0)), QColor(0, 128, 128));
  EXPECT_TRUE(LoadResourceBitmap(1).isNull());
}
