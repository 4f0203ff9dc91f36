// The fixed name tables: exact, case-sensitive positions and the looks they select.
#include <gtest/gtest.h>

#include "controls/nametables.h"

using namespace dorvane;

namespace {

// Checks the lookups from a stored name to its position and, for looks, to a Qt style and docking
// kind. Names must match to the letter: a change of case or a trailing space gives -1 and the
// default look.
TEST(NameTables, LooksMatchExactlyAndUnknownOnesGiveTheDefault) {
  struct Row {
    const char* setting;
    int position;
    const char* style;
    bool smartDocking;
  } rows[] = {
      {"", 0, "Fusion", false},
      {"Windows 2000", 0, "Fusion", false},
      {"Windows XP", 2, "Windows", false},
      {"Office 2003", 3, "Fusion", true},
      {"Office 2007 (Aqua)", 10, "Fusion", true},
      {"office 2007 (blue)", -1, "Fusion", false},
      {"Office 2007 (Blue) ", -1, "Fusion", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LookStylePosition(row.setting), row.position) << row.setting;
    EXPECT_STREQ(QtStyleForLook(row.setting), row.style) << row.setting;
    EXPECT_EQ(LookUsesSmartDocking(row.setting), row.smartDocking) << row.setting;
  }
  // The table ends in an empty entry, yet the empty setting above gives 0 and not that entry's
  // index.
  EXPECT_STREQ(AppLookStyleNames.back(), "");
}

// A miss gives 0 here, where LookStylePosition gives -1.
TEST(NameTables, AnUnknownElementKindShowsPositionZero) {
  EXPECT_EQ(ElementKindPosition("Risk"), 5);
  EXPECT_EQ(ElementKindPosition("Task"), 6);
  EXPECT_EQ(ElementKindPosition("risk"), 0);
  EXPECT_EQ(ElementKindPosition("Stakeholder"), 0);
  EXPECT_EQ(ElementKindPosition(""), 0) << "the end entry is no kind";
}

}  // namespace
