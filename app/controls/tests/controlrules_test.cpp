// The decisions of the colour and marking controls, by tables.
#include <gtest/gtest.h>

#include "controls/controlrules.h"

using namespace dorvane;

// Compares the layout with points worked out by hand for an item from 0 to 20. For size 13 the top
// is 21 / 2 - 14 / 2 = 10 - 7 = 3, for size 19 it is 10 - 10 = 0, both in whole-number division.
TEST(CheckBoxLayout, SquareAndStrokesFollowTheScale) {
  struct Case {
    const char* name;
    double sx, sy;
    int size, strokes;
    // The start, the corner and the end of the first stroke. Across, the offsets 3, 5 and 10 are
    // multiplied by sx and cut: at 1.25 they become 3, 6 and 12. Widening alone leaves the size
    // and the number of strokes as they are.
    QPoint first[3];
  } cases[] = {
      // Item 0..20: top = (0 + 20 + 1) / 2 - (n + 1) / 2.
      {"scale_1", 1.0, 1.0, 13, 3, {QPoint(3, 3 + 5), QPoint(5, 3 + 7), QPoint(10, 3 + 2)}},
      {"scale_1_5", 1.5, 1.5, 19, 4, {QPoint(4, 0 + 7), QPoint(7, 0 + 11), QPoint(15, 0 + 3)}},
      {"scale_1_25_wide_only", 1.25, 1.0, 13, 3, {QPoint(3, 3 + 5), QPoint(6, 3 + 7), QPoint(12, 3 + 2)}},
  };
  for (const Case& c : cases) {
    const CheckBoxGeometry g = CheckBoxLayout(c.sx, c.sy, 0, 20);
    EXPECT_EQ(g.size, c.size) << c.name;
    // Must stop the test on a mismatch, because the loops below index the strokes by this count.
    ASSERT_EQ(static_cast<int>(g.strokes.size()), c.strokes) << c.name;
    for (int p = 0; p < 3; ++p) EXPECT_EQ(g.strokes[0][p], c.first[p]) << c.name << " point " << p;
    // Each further stroke is the first moved down by its number: one pixel apart.
    for (int i = 1; i < c.strokes; ++i)
      for (int p = 0; p < 3; ++p) EXPECT_EQ(g.strokes[i][p], c.first[p] + QPoint(0, i)) << c.name;
  }
}

TEST(CheckBoxLayout, TheSquareIsCentredInItsItem) {
  // This gives 22 - 7 = 15. The square takes rows 15 to 27 of the item's 10 to 32, leaving five
  // free above and five below.
  EXPECT_EQ(CheckBoxLayout(1, 1, 10, 33).top, (10 + 33 + 1) / 2 - 7);
  EXPECT_EQ(CheckBoxFill(false, false), ControlColor::Item);
  // Either flag alone is enough to change the fill to the button face.
  EXPECT_EQ(CheckBoxFill(true, false), ControlColor::ButtonFace);
  EXPECT_EQ(CheckBoxFill(false, true), ControlColor::ButtonFace);
}

// One state object runs through all the steps, so each expected value depends on the steps before
// it: "reset" is true because "pick" set the mark and emptying keeps it.
TEST(ComboMarkState, OnlyAUserPickMarksAndNeverWhileDisabled) {
  struct Step {
    const char* action;
    bool highlighted;
  };
  ComboMarkState s;
  const Step steps[] = {{"start", false},     {"pick", true},        {"reset", true},  {"setcursel", false},
                        {"pick", true},       {"settext", false},    {"sethigh1", true}, {"sethigh0", false}};
  for (const Step& step : steps) {
    const std::string a = step.action;
    if (a == "pick") s.UserPicked();
    if (a == "reset") s.ResetContent();
    // Setting a text and setting a selection are the same event for the mark: both come from the
    // program and clear it.
    if (a == "setcursel" || a == "settext") s.SetCurSel();
    if (a == "sethigh1") s.SetHighlight(true);
    if (a == "sethigh0") s.SetHighlight(false);
    EXPECT_EQ(s.Highlighted(), step.highlighted) << step.action;
  }
  // The argument tells whether the control is enabled. It decides whether the mark is shown, and
  // the state itself is not changed by asking.
  s.UserPicked();
  EXPECT_TRUE(s.FieldMarked(true));
  EXPECT_FALSE(s.FieldMarked(false));
}

// Disabled wins over the marking, and the marking needs both the field and the highlighted flag;
// an item in the list keeps the window colour even when the box is marked.
TEST(ComboItemColors, BackAndTextByState) {
  struct Case {
    const char* name;
    bool selected, disabled, field, highlighted;
    ControlColor back, text;
  } cases[] = {
      {"plain_item", false, false, false, false, ControlColor::Window, ControlColor::Item},
      {"selected_item", true, false, false, false, ControlColor::Highlight, ControlColor::ItemComplement},
      {"disabled_item", false, true, false, false, ControlColor::ButtonFace, ControlColor::GrayText},
      {"marked_field", false, false, true, true, ControlColor::Marking, ControlColor::Item},
      {"marked_but_disabled", false, true, true, true, ControlColor::ButtonFace, ControlColor::GrayText},
      {"marking_only_in_field", false, false, false, true, ControlColor::Window, ControlColor::Item},
  };
  for (const Case& c : cases) {
    const ItemColors got = ComboItemColors(c.selected, c.disabled, c.field, c.highlighted);
    EXPECT_EQ(got.back, c.back) << c.name;
    EXPECT_EQ(got.text, c.text) << c.name;
  }
  EXPECT_EQ(ComplementColorRef(0x000000), 0xFFFFFFu);
  // Each byte is taken from 0xFF: 12 becomes ED, 34 becomes CB and 56 becomes A9. The unused top
  // byte stays zero.
  EXPECT_EQ(ComplementColorRef(0x123456), 0xEDCBA9u);
}

TEST(FindExact, WholeTextIgnoringCaseNeverAPrefix) {
  // "Open" begins two of the other entries, so a prefix search would find something for "Ope",
  // where an exact one must answer -1. The empty text matches nothing either.
  const QStringList items = {"Open", "Opened", "Closed", "open issue"};
  struct Case {
    const char* text;
    int index;
  } cases[] = {{"Open", 0}, {"OPENED", 1}, {"closed", 2}, {"Ope", -1}, {"Close", -1}, {"", -1}, {"open issue", 3}};
  for (const Case& c : cases) EXPECT_EQ(FindExact(items, c.text), c.index) << c.text;
}

// The marker keeps the program's state beside the present tick and is marked while they differ.
// Setting the state starts a new comparison.
TEST(ChangeMarker, TheFourStepCycleAndOddStates) {
  ChangeMarker m;
  m.SetInitialCheck(1);
  EXPECT_TRUE(m.Ticked());
  EXPECT_FALSE(m.Marked());
  m.Click();
  EXPECT_FALSE(m.Ticked());
  EXPECT_TRUE(m.Marked());
  m.Click();
  EXPECT_TRUE(m.Ticked()) << "ticked by the program, clicked twice: ticked";
  EXPECT_FALSE(m.Marked()) << "and unmarked";
  // Leaves it unticked and marked against the state 1, so the call that follows has a mark to
  // clear.
  m.Click();
  m.SetInitialCheck(0);
  EXPECT_FALSE(m.Marked()) << "a state set by the program is never marked";

  ChangeMarker odd;
  odd.SetInitialCheck(2);
  EXPECT_FALSE(odd.Ticked());
  // The ticks run 1, 0, 1. Three clicks cover both values, and neither equals 2.
  for (int click = 0; click < 3; ++click) {
    odd.Click();
    EXPECT_TRUE(odd.Marked()) << "no tick equals the state 2, click " << click;
  }
}

// Modified decides between marking and plain colours, but disabled overrides it, while read-only
// does not. The focus matters for a modified field alone: the text cells turn to the window colour
// for typing and the rest of the field stays marked.
TEST(EditFieldColors, TheFiveRules) {
  struct Case {
    const char* name;
    bool readOnly, enabled, focused, modified;
    ControlColor text, field;
  } cases[] = {
      {"modified_read_only_stays_marked", true, true, false, true, ControlColor::Marking, ControlColor::Marking},
      {"unmodified_read_only_face", true, true, false, false, ControlColor::ButtonFace, ControlColor::ButtonFace},
      {"disabled_modified_face", false, false, false, true, ControlColor::ButtonFace, ControlColor::ButtonFace},
      {"modified_unfocused_marked", false, true, false, true, ControlColor::Marking, ControlColor::Marking},
      {"modified_focused_white_cells", false, true, true, true, ControlColor::Window, ControlColor::Marking},
      {"unmodified_window", false, true, true, false, ControlColor::Window, ControlColor::Window},
  };
  for (const Case& c : cases) {
    const EditColors got = EditFieldColors(c.readOnly, c.enabled, c.focused, c.modified);
    EXPECT_EQ(got.text, c.text) << c.name;
    EXPECT_EQ(got.field, c.field) << c.name;
  }
}

TEST(CheckList, DisabledItemsShowTheGreyImagesAndNoHighlight) {
  struct Case {
    int state;
    bool enabled;
    // Enabled items use the state as the image number. Disabled ones use 3 for state 1 and 2
    // otherwise, so state 2 gives 2 and not 2 + 2 = 4, which would lie past the four images.
    int image;
  } cases[] = {{0, true, 0}, {1, true, 1}, {2, true, 2}, {0, false, 2}, {1, false, 3}, {2, false, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(CheckListImage(c.state, c.enabled), c.image) << c.state << " enabled " << c.enabled;
  // The highlight needs both a selected and an enabled item.
  EXPECT_EQ(CheckListBack(true, true), ControlColor::Highlight);
  EXPECT_EQ(CheckListBack(true, false), ControlColor::Window);
  EXPECT_EQ(CheckListBack(false, true), ControlColor::Window);
}

// The first flag of ListRowColors is the selection, the second the focus. An unselected row keeps
// its item colour although the list has the focus. DatePickerBack takes enabled first and changed
// second, and being disabled is decided before the change.
TEST(ListAndDateColors, ByStateAndFocus) {
  EXPECT_EQ(ListRowColors(true, true).back, ControlColor::Highlight);
  EXPECT_EQ(ListRowColors(true, true).text, ControlColor::HighlightText);
  EXPECT_EQ(ListRowColors(true, false).back, ControlColor::ButtonFace);
  EXPECT_EQ(ListRowColors(true, false).text, ControlColor::WindowText);
  EXPECT_EQ(ListRowColors(false, true).back, ControlColor::Item);
  EXPECT_EQ(DatePickerBack(false, true), ControlColor::ButtonFace) << "disabled shows the face even when changed";
  EXPECT_EQ(DatePickerBack(true, true), ControlColor::Marking);
  EXPECT_EQ(DatePickerBack(true, false), ControlColor::Window);
}
