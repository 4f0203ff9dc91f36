/*
 * Rebuilds the changing entries of three menus in place. Positions count the menu as it stands
 * after each earlier insert or removal, so the order of the steps matters. The Tree menu's builder
 * first takes out what an earlier run left, while the Tools menu's builder puts its entries where
 * a placeholder stood. The updater keeps state between calls: its checked and category commands
 * follow the given state each time, but the New Requirement entry is worked out once.
 */
#include "shell/frame/menubuilders.h"

#include "resources/stringtable.h"
#include "ui/menu/commandmenu.h"

namespace dorvane {

namespace {

constexpr unsigned kFirstCustomTree = 30000;
constexpr int kCustomTreePosition = 6;
constexpr unsigned kToolPlaceholder = 30010;
constexpr unsigned kNewRequirement = 32800;
constexpr unsigned kEditChecked = 32951;
constexpr unsigned kDeleteChecked = 32952;
constexpr unsigned kChangeCheckedCategories = 32975;
constexpr unsigned kChangeCategory = 32974;
constexpr unsigned kAfterChangeCategory = 32806;

QString Text(uint32_t id) { return QString::fromStdString(ResourceString(id)); }

}  // namespace

void BuildTreeMenu(valdo::ui::CommandMenu& tree, const OptionLookup& option) {
  // With two trees from an earlier run at 6 and 7 and their separator at 8, removing the ids moves
  // the separator up to 6, where the next check finds it.
  for (unsigned id = kFirstCustomTree; id < kFirstCustomTree + 10; ++id) tree.RemoveItem(id);
  if (tree.IsSeparator(kCustomTreePosition)) tree.RemoveAt(kCustomTreePosition);
  for (int i = 0; i < 10; ++i) {
    std::string definition = option("CustomTree" + std::to_string(i));
    // The first empty definition ends the list, so a tree stored after a gap is not shown.
    if (definition.empty()) {
      if (i > 0) tree.InsertSeparator(kCustomTreePosition + i);
      return;
    }
    std::string name = definition.substr(0, definition.find(','));
    tree.InsertItem(kCustomTreePosition + i, kFirstCustomTree + static_cast<unsigned>(i), QString::fromStdString(name));
  }
  tree.InsertSeparator(kCustomTreePosition + 10);
}

void BuildToolsMenu(valdo::ui::CommandMenu& tools, const std::vector<ToolMenuEntry>& entries) {
  // The tools take the placeholder's place, set apart by separators; without tools the
  // separators around the placeholder become one.
  int at = tools.PositionOf(kToolPlaceholder);
  if (at < 0) at = 3;
  // The placeholder must go before the tools come in: the tool of Ctrl+F1 gets the same id, 30009
  // + 1 = 30010.
  tools.RemoveItem(kToolPlaceholder);
  if (entries.empty()) {
    if (at > 0 && tools.IsSeparator(at - 1) && (at >= tools.ItemCount() || tools.IsSeparator(at))) tools.RemoveAt(at - 1);
    return;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const ToolMenuEntry& e = entries[i];
    tools.InsertItem(at + static_cast<int>(i), 30009 + static_cast<unsigned>(e.shortcut),
                     QStringLiteral("%1\tCTRL+F%2").arg(QString::fromStdString(e.menuName)).arg(e.shortcut));
  }
  // A separator inserted here pushes the tools just added down by one.
  if (at == 0 || !tools.IsSeparator(at - 1)) tools.InsertSeparator(at);
}

void RequirementMenuUpdater::Update(valdo::ui::CommandMenu& menu, const State& state) {
  if (!textRemembered_) {
    newRequirementText_ = menu.Text(kNewRequirement);
    textRemembered_ = true;
  }
  // The edit command's presence stands for the whole checked block, so the block is inserted or
  // removed only when the option has changed.
  if (state.listCheckBox && !menu.HasItem(kEditChecked)) {
    menu.InsertItem(0, kEditChecked, Text(627));
    menu.InsertItem(1, kDeleteChecked, Text(628));
    menu.InsertSeparator(2);
  } else if (!state.listCheckBox && menu.HasItem(kEditChecked)) {
    menu.RemoveItem(kEditChecked);
    menu.RemoveItem(kDeleteChecked);
    menu.RemoveItem(kChangeCheckedCategories);
    if (menu.IsSeparator(0)) menu.RemoveAt(0);
  }
  if (state.categoryCount > 1) {
    // Position 1 falls between the edit and delete commands inserted above.
    if (state.listCheckBox && !menu.HasItem(kChangeCheckedCategories))
      menu.InsertItem(1, kChangeCheckedCategories, Text(670));
    if (!menu.HasItem(kChangeCategory)) {
      int after = menu.PositionOf(kAfterChangeCategory);
      menu.InsertItem(after < 0 ? -1 : after + 1, kChangeCategory, Text(671));
    }
  } else {
    menu.RemoveItem(kChangeCheckedCategories);
    menu.RemoveItem(kChangeCategory);
  }
  // Set before the search, so the replacement is tried at the first call only.
  if (!newRequirementBuilt_) {
    newRequirementBuilt_ = true;
    int position = newRequirementText_.isEmpty() ? -1 : menu.PositionOfText(newRequirementText_);
    if (position < 0) position = menu.PositionOfText(Text(164));
    if (position >= 0 && state.appendNewRequirementItems) {
      // The items are first appended to a throwaway menu just to count them; a popup is worthwhile
      // from two on and is then filled by a second call.
      valdo::ui::CommandMenu scratch;
      int count = state.appendNewRequirementItems(scratch, !state.projectOpen);
      menu.RemoveAt(position);
      if (count < 2) {
        menu.InsertItem(position, kNewRequirement, newRequirementText_.isEmpty() ? Text(164) : newRequirementText_);
      } else {
        valdo::ui::CommandMenu* popup = menu.InsertPopup(position, Text(164));
        state.appendNewRequirementItems(*popup, !state.projectOpen);
      }
    }
  }
  if (!state.projectOpen) {
    menu.Enable(kNewRequirement, false);
    menu.Enable(kChangeCategory, false);
  }
}

}  // namespace dorvane
