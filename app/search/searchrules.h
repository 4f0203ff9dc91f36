// The rules every search dialog applies to one value: the text rule, the date rules and the
// connective that chains the conditions. Plain functions over plain values, no widgets; the
// condition sets of the find dialog and the list filters are built on them.
//
// Dates are OLE dates (days since 30 December 1899, the zero date being that day). A date
// condition's limit carries a validity state: a limit that could not be read never holds.
#pragma once

#include <string>
#include <string_view>

namespace dorvane::search {

// A date-time limit of a condition, zero and valid until set.
struct SearchDate {
  double value = 0.0;
  bool valid = true;
};

std::string UpperCased(const std::string& text);
// In place, for a value read only to be compared.
void UpperCase(std::string& text);

// Whether text occurs in value. Field values are mostly short: for them a plain loop beats
// the library's search, whose calls cost more than the comparing itself.
inline bool Contains(std::string_view value, std::string_view text) {
  const size_t n = text.size();
  if (value.size() > 48) return value.find(text) != std::string_view::npos;
  if (n > value.size()) return false;
  const char* v = value.data();
  const char* t = text.data();
  for (size_t i = 0, last = value.size() - n; i <= last; ++i) {
    if (v[i] != t[0]) continue;
    size_t k = 1;
    while (k < n && v[i + k] == t[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// Case-sensitive substring test without wildcards; an empty text holds only for an empty value.
// Inline: a search over a large list runs it once per row and condition.
inline bool TextHolds(const std::string& value, const std::string& text) {
  return text.empty() ? value.empty() : Contains(value, text);
}
// The find dialog's variant over texts already upper-cased where ignoring case: a search folds
// its texts once and each row only its value; exact compares whole texts.
inline bool TextHoldsFolded(std::string_view value, std::string_view text, bool exact) {
  if (text.empty()) return value.empty();
  return exact ? value == text : Contains(value, text);
}
// The same over texts as they are: both upper-cased under ignoreCase.
inline bool TextHolds(const std::string& value, const std::string& text, bool ignoreCase, bool exact) {
  if (!ignoreCase) return TextHoldsFolded(value, text, exact);
  return TextHoldsFolded(UpperCased(value), UpperCased(text), exact);
}

// Strictly earlier / strictly later, date and time of day both counting; the value read from
// an object is a valid date-time, the limit may not be.
bool DateBefore(double value, const SearchDate& limit);
bool DateAfter(double value, const SearchDate& limit);
// The same calendar day (the time of day does not count).
bool SameDay(double a, double b);

// The conditions of a dialog combine in a fixed order: with "and" the first failure decides,
// with "or" the first success. Conditions are handed over lazily so that nothing is read once
// the answer is known; with no condition tested the answer is FALSE either way.
class ConditionChain {
 public:
  explicit ConditionChain(bool useAnd) : and_(useAnd) {}

  template <class Test>
  void Check(bool on, Test&& test) {
    if (on && !decided_) Add(test());
  }
  void Add(bool holds) {
    if (and_) {
      if (!holds) decided_ = true, result_ = false;
      else matched_ = true;
    } else if (holds) {
      decided_ = true, result_ = true;
    }
  }
  bool Decided() const { return decided_; }
  bool Result() const { return decided_ ? result_ : and_ && matched_; }

 private:
  bool and_;
  bool matched_ = false;
  bool decided_ = false;
  bool result_ = false;
};

}  // namespace dorvane::search
