// The parts of the main menu that change while the program runs: the Tree menu's custom trees,
// the Tools menu's user-defined tools and the Requirement menu's checked-requirements items
// and New Requirement popup. Each works on the popup's CommandMenu by position and id, as the
// menu shows them; the frame runs them when the menu opens. User-interface thread only.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace valdo::ui {
class CommandMenu;
class EditableMenu;
}  // namespace valdo::ui

namespace dorvane {

using OptionLookup = std::function<std::string(const std::string&)>;

// The custom trees "CustomTree0" to "CustomTree9" (the text before the first ",") as commands
// 30000 + i from position 6 on, with the separators around them.
void BuildTreeMenu(valdo::ui::CommandMenu& tree, const OptionLookup& option);

// A user-defined tool as the Tools menu shows it.
struct ToolMenuEntry {
  std::string menuName;
  int shortcut = 0;  // n of Ctrl+Fn, 1 to 10
};
// Command 30010 (the placeholder) removed; each tool "%s\tCTRL+F%d" at position 3 + its index
// as command 30009 + n; a separator at 3 when any was inserted.
void BuildToolsMenu(valdo::ui::CommandMenu& tools, const std::vector<ToolMenuEntry>& entries);

// The Requirement menu, brought up to date at every opening.
class RequirementMenuUpdater {
 public:
  struct State {
    bool listCheckBox = false;  // the option ListCheckBox is "true"
    int categoryCount = 0;
    bool projectOpen = false;
    // Appends the "New <category>" items (greyed when no project is open); answers the count.
    std::function<int(valdo::ui::EditableMenu& popup, bool grayed)> appendNewRequirementItems;
  };
  void Update(valdo::ui::CommandMenu& menu, const State& state);
  bool NewRequirementBuilt() const { return newRequirementBuilt_; }

 private:
  QString newRequirementText_;
  bool textRemembered_ = false;
  bool newRequirementBuilt_ = false;
};

}  // namespace dorvane
