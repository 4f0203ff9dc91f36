/*
 * Packs three event flags into a decimal bit mask and back, and asks CCalc whether it accepts a
 * formula.
 */
#include "options/commandhookrules.h"

#include <charconv>

#include "data/columns/calc.h"

namespace dorvane {

namespace {
constexpr long kAdd = 1, kUpdate = 2, kDelete = 4;
}  // namespace

std::string CommandHookRules::TriggerText(bool add, bool update, bool remove) {
  return std::to_string((remove ? kDelete : 0) + (update ? kUpdate : 0) + (add ? kAdd : 0));
}

CommandHookRules::Triggers CommandHookRules::TriggersOf(const std::string& text) {
  // Stays 0 when no number leads the text; "6" gives update and remove.
  long bits = 0;
  std::from_chars(text.data(), text.data() + text.size(), bits);
  return {(bits & kAdd) != 0, (bits & kUpdate) != 0, (bits & kDelete) != 0};
}

bool CommandHookRules::FormulaParses(const std::string& formula) {
  CCalc calc;
  return calc.SetExpression(formula) != 0;
}

}  // namespace dorvane
