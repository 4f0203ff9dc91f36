// The menus that change while the program runs, on real owner-drawn menus.
#include <gtest/gtest.h>

#include <map>

#include "shell/frame/menubuilders.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/menuresource.h"

namespace dorvane {
namespace {

using valdo::ui::CommandMenu;
using valdo::ui::MenuEntry;

// Flattens a menu into strings so that a whole layout can be compared at once: "-" for a
// separator, the bracketed text for an entry whose ID is 0, such as a popup, and the decimal ID
// for the rest. Separators are tested first, so one is not listed as a bracketed entry.
std::vector<std::string> Items(const CommandMenu& menu) {
  std::vector<std::string> out;
  for (int i = 0; i < menu.ItemCount(); ++i) {
    if (menu.IsSeparator(i))
      out.push_back("-");
    else if (menu.ItemId(i) == 0)
      out.push_back("[" + menu.ItemText(i).toStdString() + "]");
    else
      out.push_back(std::to_string(menu.ItemId(i)));
  }
  return out;
}

// Puts the six fixed tree commands at positions 0 to 5 and Options at 6. The position checks in
// the test below count from this layout.
std::unique_ptr<CommandMenu> TreeMenu() {
  auto menu = std::make_unique<CommandMenu>();
  std::vector<MenuEntry> entries;
  for (unsigned id : {32898u, 32899u, 32900u, 32901u, 32902u, 32903u}) entries.push_back(MenuEntry::Item(id, "t"));
  entries.push_back(MenuEntry::Item(32984, "Options"));
  menu->Load(entries);
  return menu;
}

TEST(TreeMenuTest, CustomTreesFromTheOptions) {
  std::map<std::string, std::string> options = {{"CustomTree0", "By owner,Owner"}, {"CustomTree1", "By risk"}};
  // Captures options by reference, so each later build sees the edits made to the map in between;
  // a missing key answers an empty string.
  auto lookup = [&](const std::string& k) { return options.count(k) ? options[k] : std::string(); };
  auto menu = TreeMenu();
  BuildTreeMenu(*menu, lookup);
  // CustomTree0 and CustomTree1 become 30000 and 30001, set between the fixed commands and a
  // separator before Options. Only the part before the comma is shown as the text.
  EXPECT_EQ(Items(*menu), (std::vector<std::string>{"32898", "32899", "32900", "32901", "32902", "32903", "30000",
                                                    "30001", "-", "32984"}));
  EXPECT_EQ(menu->Text(30000), QStringLiteral("By owner"));
  // Built again after the definitions changed: the old entries go.
  options.erase("CustomTree1");
  BuildTreeMenu(*menu, lookup);
  EXPECT_EQ(Items(*menu), (std::vector<std::string>{"32898", "32899", "32900", "32901", "32902", "32903", "30000",
                                                    "-", "32984"}));
  // Ten definitions fill positions 6 to 15 with IDs 30000 to 30009, which moves the separator to
  // 16 and Options to 17.
  for (int i = 0; i < 10; ++i) options["CustomTree" + std::to_string(i)] = "T" + std::to_string(i);
  BuildTreeMenu(*menu, lookup);
  EXPECT_TRUE(menu->HasItem(30009));
  EXPECT_TRUE(menu->IsSeparator(16));
  EXPECT_EQ(menu->ItemId(17), 32984u);
  // With no definition left, the separator goes as well, and the menu is back to what was loaded.
  options.clear();
  BuildTreeMenu(*menu, lookup);
  EXPECT_EQ(Items(*menu), (std::vector<std::string>{"32898", "32899", "32900", "32901", "32902", "32903", "32984"}));
}

TEST(ToolsMenuTest, ToolsReplaceThePlaceholder) {
  CommandMenu menu;
  menu.Load({MenuEntry::Item(32826, "Run"), MenuEntry::Item(32923, "Log"), MenuEntry::Item(32811, "Gen"),
             MenuEntry::Item(30010, "Custom1"), MenuEntry::Item(32823, "Options")});
  BuildToolsMenu(menu, {{"Diff", 2}, {"Lint", 5}});
  // The ID follows the tool's number, not its place in the list: 2 gives 30011 and 5 gives 30014,
  // so gaps stay. The number also picks the key shown, here CTRL+F5.
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"32826", "32923", "32811", "-", "30011", "30014", "32823"}));
  EXPECT_EQ(menu.Text(30014), QStringLiteral("Lint\tCTRL+F5"));
}

struct RequirementMenuFixture : ::testing::Test {
  CommandMenu menu;
  RequirementMenuUpdater updater;
  int categories = 3;
  int builds = 0;
  void SetUp() override {
    menu.Load({MenuEntry::Item(32800, "&New Requirement...\tCtrl+N"), MenuEntry::Item(32806, "Properties"),
               MenuEntry::Item(32807, "Delete")});
  }
  RequirementMenuUpdater::State State(bool checkBox, bool open = true) {
    RequirementMenuUpdater::State s;
    s.listCheckBox = checkBox;
    s.categoryCount = categories;
    s.projectOpen = open;
    // Counts its runs in builds, which is how a test tells a rebuilt popup from a kept one. It
    // reads categories when called, whereas categoryCount above is fixed when the state is made.
    s.appendNewRequirementItems = [this](valdo::ui::EditableMenu& m, bool grayed) {
      ++builds;
      for (int i = 0; i < categories; ++i) {
        m.AppendItem(30030 + static_cast<unsigned>(i), QStringLiteral("New C%1").arg(i));
        if (grayed) m.Enable(30030 + static_cast<unsigned>(i), false);
      }
      return m.ItemCount();
    };
    return s;
  }
};

TEST_F(RequirementMenuFixture, CheckedItemsFollowTheOptionAndThePopupIsBuiltOnce) {
  updater.Update(menu, State(false));
  // With three categories, the plain command 32800 gives way to a popup captioned without the
  // mnemonic and shortcut, and 32974 joins after Properties.
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"[New Requirement]", "32806", "32974", "32807"}));
  CommandMenu* popup = menu.SubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->ItemCount(), 3);
  int buildsAfterFirst = builds;

  updater.Update(menu, State(true));
  // The check box option puts three items and a separator in front, which moves the popup from
  // position 0 to 4; turning it off takes all four away again.
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"32951", "32975", "32952", "-", "[New Requirement]", "32806",
                                                   "32974", "32807"}));
  updater.Update(menu, State(false));
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"[New Requirement]", "32806", "32974", "32807"}));

  categories = 5;  // later category changes do not rebuild the popup
  updater.Update(menu, State(false));
  EXPECT_EQ(builds, buildsAfterFirst);
  EXPECT_EQ(menu.SubMenu(0)->ItemCount(), 3);
}

TEST_F(RequirementMenuFixture, OneCategoryKeepsThePlainCommandAndNoProjectGreysIt) {
  categories = 1;
  updater.Update(menu, State(true, false));
  // A single category leaves 32800 as a plain command, and neither 32974 nor 32975 appears. The
  // check box items are added even with no project open.
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"32951", "32952", "-", "32800", "32806", "32807"}));
  EXPECT_EQ(menu.Text(32800), QStringLiteral("&New Requirement...\tCtrl+N"));
  EXPECT_FALSE(menu.IsEnabled(32800));
}

}  // namespace
}  // namespace dorvane
