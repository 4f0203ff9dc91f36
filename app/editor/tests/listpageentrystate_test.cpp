// The entry of the editor's list pages as one table of event runs: modes, the unsaved-entry
// question, what a No keeps, the buttons; then the shared sort directions, the row order, the
// load option and the refusal texts.
#include "editor/listpageentrystate.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace dorvane::testing {
namespace {

// One event of a run: s<n> select row n, c click on empty space, n New, t typing, a<n> a
// stored add or update at row n, d a stored delete, l a load, r read-only on, w read-only off.
struct EntryRun {
  const char* name;
  std::vector<std::string> events;
  // If a run asks more often than there are answers, the question is answered No, so an unexpected
  // question shows up in the count and not as a crash.
  std::deque<bool> answers;  // the answers to 668, in order
  int questions;             // how often 668 was asked
  // Counted from one: "s2" leads to 3, and 0 means add mode with no row selected.
  int selectedRow;           // row + 1
  bool modified;
  EntryButtonState buttons;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryRun; failures then print the run's name and not the bytes of the struct.
void PrintTo(const EntryRun& run, std::ostream* os) { *os << run.name; }

class EntryRuns : public ::testing::TestWithParam<EntryRun> {};

TEST_P(EntryRuns, EndInTheExpectedState) {
  const EntryRun& run = GetParam();
  // The parameter is const and shared, while the question callback removes the answers it has
  // used, so it works on a copy.
  std::deque<bool> answers = run.answers;
  int asked = 0;
  ListPageEntryState state([&] {
    ++asked;
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  });
  std::vector<std::string> loaded;  // what the page had to load into the fields
  for (const std::string& e : run.events) {
    // The digits after the letter are the row, counted from zero: "a4" gives 4, and a bare letter
    // gives 0, which its event ignores.
    const int n = e.size() > 1 ? std::stoi(e.substr(1)) : 0;
    switch (e[0]) {
      case 's': if (state.SelectRow(n)) loaded.push_back(e); break;
      case 'c': state.ClickEmpty(); break;
      case 'n': if (state.New()) loaded.push_back(e); break;
      case 't': state.MarkModified(); break;
      case 'a': state.Stored(n); break;
      case 'd': state.Deleted(); break;
      case 'l': state.Loaded(); break;
      case 'r': state.SetReadOnly(true); break;
      case 'w': state.SetReadOnly(false); break;
      // FAIL returns from the test at once, so a mistyped letter cannot pass as an event that did
      // nothing.
      default: FAIL() << e;
    }
  }
  EXPECT_EQ(asked, run.questions);
  EXPECT_EQ(state.SelectedRow(), run.selectedRow);
  EXPECT_EQ(state.IsModified(), run.modified);
  // Read-only mode counts as saved even with the modified flag set: the run "r", "t" ends modified
  // and saved.
  EXPECT_EQ(state.IsEntrySaved(), state.IsReadOnly() || !run.modified);
  EXPECT_EQ(state.Buttons(), run.buttons);
}

// kEdit and kEditReadOnly differ in the last value only, which the run
// ReadOnlyEditModeCannotDelete ties to deleting.
constexpr EntryButtonState kAdd{530, 531, false};
constexpr EntryButtonState kEdit{528, 529, true};
constexpr EntryButtonState kEditReadOnly{528, 529, false};

// In "s0", "t", "s1" with No, row 0 is selected, typing marks the entry, and the refused move
// leaves row number 1 and the flag set. With Yes the flag is cleared, so a following "s2" asks
// nothing. Typing while read-only sets the flag too, which is why New asks once "w" has made the
// entry editable. The names at the end become test names, so they must be unique and purely
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rows, EntryRuns,
    ::testing::Values(
        EntryRun{"LoadStartsInAddMode", {"l"}, {}, 0, 0, false, kAdd},
        EntryRun{"SelectingARowEntersEditMode", {"l", "s2"}, {}, 0, 3, false, kEdit},
        EntryRun{"UnchangedFieldsNeverAsk", {"s0", "s1", "n"}, {}, 0, 0, false, kAdd},
        EntryRun{"TypingThenAnotherRowAsks", {"s0", "t", "s1"}, {true}, 1, 2, false, kEdit},
        EntryRun{"NoKeepsFieldsAndRowNumber", {"s0", "t", "s1"}, {false}, 1, 1, true, kEdit},
        EntryRun{"YesOnceThenNoFurtherQuestion", {"s0", "t", "s1", "s2"}, {true}, 1, 3, false, kEdit},
        EntryRun{"NewAsksAndNoKeepsEditMode", {"s0", "t", "n"}, {false}, 1, 1, true, kEdit},
        EntryRun{"NewAfterYesClears", {"s0", "t", "n"}, {true}, 1, 0, false, kAdd},
        EntryRun{"ReadOnlyNeverAsks", {"r", "s0", "t", "s1", "t", "n"}, {}, 0, 0, false, kAdd},
        EntryRun{"ReadOnlyEditModeCannotDelete", {"r", "s0"}, {}, 0, 1, false, kEditReadOnly},
        EntryRun{"ReadOnlyCountsAsSavedWhateverWasTyped", {"r", "t"}, {}, 0, 0, true, kAdd},
        EntryRun{"EmptyClickKeepsTheTypingForASecondAdd", {"s1", "t", "c"}, {}, 0, 0, true, kAdd},
        EntryRun{"AddStoredEntersEditModeAtTheNewRow", {"l", "t", "a4"}, {}, 0, 5, false, kEdit},
        EntryRun{"UpdateStoredStaysOnItsRow", {"s1", "t", "a1"}, {}, 0, 2, false, kEdit},
        EntryRun{"DeleteGoesToAddModeKeepingTheFields", {"s1", "d"}, {}, 0, 0, false, kAdd},
        EntryRun{"ALoadKeepsWhatWasTyped", {"s1", "t", "l"}, {}, 0, 0, true, kAdd},
        EntryRun{"EditableAgainAsksAgain", {"r", "t", "w", "n"}, {false}, 1, 0, true, kAdd}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryButtons, FollowTheModeAndTheReadOnlyFlag) {
  EXPECT_EQ(EntryButtonsFor(0, false), kAdd);
  EXPECT_EQ(EntryButtonsFor(0, true), kAdd);
  EXPECT_EQ(EntryButtonsFor(1, false), kEdit);
  EXPECT_EQ(EntryButtonsFor(1, true), kEditReadOnly);
}

TEST(SortFlags, EachClickTurnsItsColumnOnly) {
  // Take returns the direction for this click and turns the column for the next one. After three
  // clicks on column 1 the answers were true, false, true, so IsAscending(1) is already false.
  // Column 7 lies outside the two columns and keeps no state.
  ListSortFlags flags(2);
  EXPECT_TRUE(flags.Take(1));
  EXPECT_FALSE(flags.Take(1)) << "the second click on Role sorts descending";
  EXPECT_TRUE(flags.Take(0)) << "the other column is untouched";
  EXPECT_TRUE(flags.Take(1)) << "the third click ascending again";
  EXPECT_TRUE(flags.Take(7)) << "an unknown column sorts ascending";
  EXPECT_TRUE(flags.IsAscending(7));
  EXPECT_FALSE(flags.IsAscending(1));
}

TEST(SortOrder, IsByteWiseStableAndTurnsRoundForDescending) {
  const std::vector<std::string> keys{"b", "", "B", "a", "b", "\xc3\xa9"};
  EXPECT_EQ(SortedRowOrder(keys, true), (std::vector<size_t>{1, 2, 3, 0, 4, 5}))
      << "the empty text first, capitals before small letters, equal keys keep their order, é last";
  // Not the ascending order read backwards: the two "b" keys at 0 and 4 stay in that order, where
  // a plain reversal would put 4 first.
  EXPECT_EQ(SortedRowOrder(keys, false), (std::vector<size_t>{5, 0, 4, 3, 2, 1}));
  EXPECT_TRUE(SortedRowOrder({}, true).empty());
}

// The second argument tells whether the option is set at all, which is why an empty value keeps
// the fields in the first call and not in the fifth.
TEST(LoadOption, KeepsTheFieldsUnlessSetToAnythingButTrue) {
  EXPECT_TRUE(KeepsEntryAtLoad("", false));
  EXPECT_TRUE(KeepsEntryAtLoad("true", true));
  EXPECT_TRUE(KeepsEntryAtLoad("TRUE", true));
  EXPECT_FALSE(KeepsEntryAtLoad("false", true));
  EXPECT_FALSE(KeepsEntryAtLoad("", true));
  EXPECT_FALSE(KeepsEntryAtLoad("yes", true));
}

// Known "MSG:" codes turn into full sentences, an empty reason gives the general text with empty
// brackets, and other text passes through unchanged.
TEST(StoreFailure, NamesTheLibrarysReason) {
  EXPECT_EQ(StoreFailureText("MSG:566"), "The same combination of member and role cannot be created.");
  EXPECT_EQ(StoreFailureText("MSG:720"), "The same name test item cannot be created.");
  EXPECT_EQ(StoreFailureText(""), "unexpected error occurred.\n()");
  EXPECT_EQ(StoreFailureText("disk full"), "disk full");
}

}  // namespace
}  // namespace dorvane::testing
