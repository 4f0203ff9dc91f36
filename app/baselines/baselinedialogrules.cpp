/*
 * Decides how baseline rows sort, which buttons are live and what a baseline may be called,
 * without touching a widget. A column click takes the column's direction from the shared sort
 * flags and hands it to the row comparison. The button functions work as a pair: one sets the
 * starting states, the other adjusts the same struct as list items change. Creating a baseline
 * swaps the project's current baseline name for the duration of the call.
 */
#include "baselines/baselinedialogrules.h"

#include <QString>

#include "data/dorvanedata.h"
#include "resources/stringtable.h"

namespace dorvane {

namespace {

constexpr uint32_t kMsgEnterName = 144;       // "Please enter name."
constexpr uint32_t kMsgNameTooLong = 567;     // "The name is too long."
constexpr uint32_t kMsgVersionTooLong = 588;  // "The version string is too long."
constexpr uint32_t kMsgCompareFailed = 582;   // "Failed to compare baselines."

constexpr unsigned kSelected = 2;

std::string ColumnText(const CBaselineData& record, int column) {
  switch (column) {
    case 0: return record.GetName();
    case 1: return record.GetVersion();
    case 2: return record.GetNote();
    default: return {};
  }
}

// Counts UTF-16 units, not bytes: "é" is two bytes in UTF-8 but counts as 1, while a character
// outside the basic plane counts as 2.
int Utf16Length(const std::string& text) { return static_cast<int>(QString::fromUtf8(text).size()); }

}  // namespace

std::array<int, BaselineSortFlags::kColumns> BaselineSortFlags::s_flags{};

// Reads the flag before flipping it, so repeated clicks on one column return 0, 1, 0. The other
// columns keep their own flags.
int BaselineSortFlags::TakeForClick(int column) {
  if (column < 0 || column >= kColumns) return 0;
  int flag = s_flags[column];
  s_flags[column] = flag == 0 ? 1 : 0;
  return flag;
}

int BaselineSortFlags::Flag(int column) { return column < 0 || column >= kColumns ? 0 : s_flags[column]; }

void BaselineSortFlags::ResetForTest() { s_flags.fill(0); }

int CompareBaselineRows(const CBaselineData& first, const CBaselineData& second, int column, int flag) {
  if (column < 0 || column >= BaselineSortFlags::kColumns) return 0;
  // QString's default comparison is by UTF-16 code unit, as a plain wide-string comparison.
  QString a = QString::fromUtf8(ColumnText(first, column));
  QString b = QString::fromUtf8(ColumnText(second, column));
  // Descending swaps the operands, so equal texts still give 0. Versions compare as text, which
  // puts "10" before "9".
  int c = flag == 0 ? QString::compare(a, b, Qt::CaseSensitive) : QString::compare(b, a, Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

BaselineButtonStates InitialBaselineButtons(bool readOnly, bool directConnection, bool turnoutInfo) {
  BaselineButtonStates b;
  if (readOnly) return b;
  b.restoreTurnout = turnoutInfo;
  b.newBaseline = true;
  b.import = directConnection;
  return b;
}

// Acts on exact states: 3 to 0 turns the five row buttons off, 0 to 3 turns on those allowed, and
// 0 to 1 changes nothing. The selecting branch only switches buttons on, so a read-only project
// keeps restore, remove and edit as they were.
void ApplyBaselineItemState(BaselineButtonStates& buttons, unsigned oldState, unsigned newState, bool readOnly,
                            bool directConnection) {
  if (newState == 0 && oldState != 0) {
    buttons.diff = buttons.restore = buttons.remove = buttons.exportFile = buttons.edit = false;
  } else if (newState == kSelected || newState == (kSelected | 1)) {
    buttons.diff = true;
    if (directConnection) buttons.exportFile = true;
    if (!readOnly) buttons.restore = buttons.remove = buttons.edit = true;
  }
}

// The first failing check decides the message. A name of 50 units passes and one of 51 is refused;
// an empty version is accepted.
uint32_t CheckBaselineFields(const std::string& name, const std::string& version) {
  if (name.empty()) return kMsgEnterName;
  if (Utf16Length(name) > kBaselineNameLimit) return kMsgNameTooLong;
  if (Utf16Length(version) > kBaselineVersionLimit) return kMsgVersionTooLong;
  return 0;
}

std::string StoredBaselineNote(const std::string& typed) {
  std::string note;
  note.reserve(typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    // Adds a CR only where none precedes, so "a\nb" becomes "a\r\nb" and a note already stored
    // this way stays unchanged. The test for i == 0 keeps the look-back inside the string.
    if (typed[i] == '\n' && (i == 0 || typed[i - 1] != '\r')) note += '\r';
    note += typed[i];
  }
  return note;
}

std::string CompareFailedText(const std::string& error) {
  return ResourceString(kMsgCompareFailed) + "\n[" + error + "]";
}

std::string CreateBaselineUnderOwnLabel(CDorvaneData& data, const std::string& name, const std::string& version,
                                        const std::string& note) {
  std::string previous;
  data.GetBaselineName(previous);
  // Constructed before the name changes, so its destructor covers both calls below. It refers to
  // previous, which must be declared earlier in order to outlive it.
  struct PutBack {
    CDorvaneData& data;
    const std::string& previous;
    ~PutBack() { data.SetBaselineName(previous); }
  } putBack{data, previous};
  data.SetBaselineName(name + " " + version);
  return data.CreateBaseline(name, version, note);
}

}  // namespace dorvane
