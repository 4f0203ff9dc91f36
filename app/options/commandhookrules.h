// CommandHookRules: how the "General Features 2" page stores the events that start the
// post-change command, and whether a priority formula parses; without widgets.
#pragma once

#include <string>

namespace dorvane {

class CommandHookRules {
 public:
  CommandHookRules() = delete;

  // ExecuteCommandFlag: the decimal text of Add 1 + Update 2 + Delete 4.
  static std::string TriggerText(bool add, bool update, bool remove);
  // The three events of a stored text (a text that is no number holds none).
  struct Triggers {
    bool add = false, update = false, remove = false;
  };
  static Triggers TriggersOf(const std::string& text);
  // The formula evaluator takes the text.
  static bool FormulaParses(const std::string& formula);
};

}  // namespace dorvane
