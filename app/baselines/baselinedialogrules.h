// The rules of the Manage Baselines dialog that need no window: the sort of its rows, the
// states of its buttons, the checks of a baseline's name and version, and the creation of a
// baseline under its own label.
#pragma once

#include <array>
#include <string>

#include "baselines/baselinedata.h"

namespace dorvane {

class CDorvaneData;

// One flag per column, kept for the whole run and shared by every dialog: 0 means the next
// click on that column sorts ascending.
class BaselineSortFlags {
 public:
  static constexpr int kColumns = 3;
  // The flag of the column (0 for a column outside the three) and then inverts it.
  static int TakeForClick(int column);
  static int Flag(int column);
  static void ResetForTest();

 private:
  static std::array<int, kColumns> s_flags;
};

// -1, 0 or 1: the column's texts of the two records compared as UTF-16 code units; flag 0
// ascending, otherwise descending. A column outside the three compares equal.
int CompareBaselineRows(const CBaselineData& first, const CBaselineData& second, int column, int flag);

struct BaselineButtonStates {
  bool diff = false;
  bool exportFile = false;
  bool restore = false;
  bool remove = false;
  bool edit = false;
  bool newBaseline = false;
  bool import = false;
  bool restoreTurnout = false;

  bool operator==(const BaselineButtonStates&) const = default;
};

// The buttons right after initialisation (the list itself is always enabled).
BaselineButtonStates InitialBaselineButtons(bool readOnly, bool directConnection, bool turnoutInfo);
// A list item's state change (LVIS_SELECTED 2, LVIS_FOCUSED 1): a lost selection disables the
// five row buttons, a gained one enables those the project allows, anything else keeps them.
void ApplyBaselineItemState(BaselineButtonStates& buttons, unsigned oldState, unsigned newState, bool readOnly,
                            bool directConnection);

// 0 when the name and version may be stored, otherwise the string id of the refusal.
uint32_t CheckBaselineFields(const std::string& name, const std::string& version);
// The note as it is stored: its lines end in CR LF, as every note of the project does (the box
// gives a line feed alone).
std::string StoredBaselineNote(const std::string& typed);
inline constexpr int kBaselineNameLimit = 50;
inline constexpr int kBaselineVersionLimit = 25;

// The text shown when the data layer could not compare: message 582, a line break and the
// error in brackets.
std::string CompareFailedText(const std::string& error);

// Creates the baseline with "name version" as the current baseline name inside the snapshot
// and puts the previous name back on every way out, a throw included. The new DocID, "" when
// the data layer made none.
std::string CreateBaselineUnderOwnLabel(CDorvaneData& data, const std::string& name, const std::string& version,
                                        const std::string& note);

}  // namespace dorvane
