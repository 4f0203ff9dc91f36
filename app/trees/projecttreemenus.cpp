/*
 * Fills the context menu of a project tree node and decides whether its New commands are enabled.
 * The node's facts select one of four fixed entry tables, and the entries are then greyed,
 * replaced or removed according to those facts, the context flags and the project's category list.
 * The order matters: the state of New Requirement is settled first, because the entry may be
 * exchanged for a submenu or a category's own command that takes over that state. Nothing is kept
 * between calls except the tables.
 */
#include "trees/projecttreemenus.h"

#include "data/dorvanedata.h"
#include "resources/stringtable.h"
#include "ui/menu/commandmenu.h"

namespace dorvane::ProjectTreeMenus {
namespace {

struct Item {
  uint32_t id;  // 0: a separator
  const char* text;
};

// The tables are built once, on the first call, and shared by later menus, so they must stay
// unchanged. Numbers other than 0, 1 and 6 get the table for a requirement in the trash.
const std::vector<Item>& Entries(int popup) {
  static const std::vector<Item> package{
      {kCmdPackageProperties, "&Properties..."}, {kCmdUserLock, "Apply/Release User Lock..."},
      {kCmdPackageStatusReport, "Display Package Status Report"}, {0, nullptr},
      {kCmdNewPackage, "Ne&w Package..."}, {kCmdNewRequirement, "&New Requirement..."}, {0, nullptr},
      {kCmdRequirementList, "&Requirement List"}, {0, nullptr},
      {32915, "&Expand All"}, {32916, "&Collapse All"}, {0, nullptr},
      {32821, "Move &Up"}, {32822, "Move D&own"}, {0, nullptr},
      {kCmdDeletePackage, "Delete"}};
  static const std::vector<Item> requirement{
      {kCmdRequirementProperties, "&Properties..."}, {kCmdUserLock, "Apply/Release User Lock..."},
      {kCmdChangeCategory, "C&hange Requirement Category..."}, {0, nullptr},
      {kCmdNewPackage, "Ne&w Package..."}, {kCmdNewRequirement, "&New Requirement..."},
      {kCmdNewChange, "New Chan&ge..."}, {0, nullptr},
      {kCmdRequirementList, "&Requirement List"}, {kCmdDestinationRequirements, "&Destination Requirements"},
      {kCmdSourceRequirements, "&Source Requirements"}, {kCmdRelationshipMap, "Show Relationship &Map"},
      {0, nullptr}, {32915, "&Expand All"}, {32916, "&Collapse All"}, {0, nullptr},
      {32821, "Move &Up"}, {32822, "Move D&own"}, {0, nullptr},
      {kCmdDeleteRelationship, "Delete Relationship"}, {kCmdDeleteRequirement, "Delete"}};
  static const std::vector<Item> trash{{kCmdRequirementList, "&Requirement List"}, {0, nullptr},
                                       {kCmdEmptyTrash, "&Empty Trash"}};
  static const std::vector<Item> trashItem{{kCmdRequirementProperties, "&Properties..."}};
  switch (popup) {
    case 0: return package;
    case 1: return requirement;
    case 6: return trash;
    default: return trashItem;
  }
}

// Build also calls this with ids that the chosen popup does not contain, so it relies on Enable
// putting up with an absent id.
void Grey(valdo::ui::CommandMenu& menu, uint32_t id) { menu.Enable(id, false); }

}  // namespace

std::optional<int> PopupIndex(const TreeNodeFacts& node) {
  switch (node.kind) {
    case TreeNodeFacts::Kind::Requirement: return node.inTrash ? 7 : 1;
    case TreeNodeFacts::Kind::Package: return node.isTrashPackage || node.inTrash ? 6 : 0;
    default: return std::nullopt;
  }
}

// The position found also serves as the offset of the category's command id in Build. With
// duplicate names the first wins. A name missing from the list gives none, so a package with an
// outdated preset is offered the full choice.
std::optional<int> CategoryIndex(CDorvaneData& data, const std::string& name) {
  if (name.empty() || name == "#NonSpecify") return std::nullopt;
  for (size_t i = 0; i < data.m_aCategoryNames.size(); ++i)
    if (data.m_aCategoryNames[i] == name) return static_cast<int>(i);
  return std::nullopt;
}

void Build(valdo::ui::CommandMenu& menu, const TreeNodeFacts& node, const TreeMenuContext& context,
           CDorvaneData& data) {
  const std::optional<int> popup = PopupIndex(node);
  if (!popup) return;
  for (const Item& item : Entries(*popup)) {
    if (item.id)
      menu.AppendItem(item.id, QString::fromUtf8(item.text));
    else
      menu.AppendSeparator();
  }
  std::optional<int> preset;
  if (node.kind == TreeNodeFacts::Kind::Requirement) {
    menu.SetDefaultItem(kCmdRequirementProperties);
    // The entry stays the default item even where the three-pane layout greys it.
    if (context.threePane) Grey(menu, kCmdRequirementProperties);
    if (node.isChange)
      for (uint32_t id : {kCmdNewPackage, kCmdNewRequirement, kCmdNewChange, kCmdChangeCategory}) Grey(menu, id);
    if (!node.isApproved) Grey(menu, kCmdNewChange);
  } else if (*popup == 0) {
    menu.SetDefaultItem(kCmdPackageProperties);
    preset = CategoryIndex(data, node.presetCategory);
  }
  // Done ahead of the read-only list at the end, because by then New Requirement may have been
  // replaced by entries with other ids which that list would not reach.
  if (context.readOnly) Grey(menu, kCmdNewRequirement);

  if (menu.HasItem(kCmdNewRequirement)) {
    const bool greyed = !menu.IsEnabled(kCmdNewRequirement);
    if (!preset) {
      valdo::ui::CommandMenu categories;
      data.AppendNewRequirementMenu(categories, kFirstNewRequirementCommand, greyed ? MF_GRAYED : MF_ENABLED);
      // With exactly one category entry the plain command stays. Otherwise a submenu takes its
      // place: the position is read before the removal, so the submenu lands on the same spot.
      if (categories.ItemCount() != 1) {
        const int at = menu.PositionOf(kCmdNewRequirement);
        menu.RemoveAt(at);
        valdo::ui::CommandMenu* sub = menu.InsertPopup(at, QString::fromStdString(ResourceString(164)));
        // The entries are copied with id, text, icon and state, since the temporary menu ends with
        // this block.
        for (int i = 0; i < categories.ItemCount(); ++i) {
          const unsigned id = categories.ItemId(i);
          sub->AppendItem(id, categories.ItemText(i), categories.Icon(id));
          sub->Enable(id, categories.IsEnabled(id));
        }
      }
    } else {
      const std::string& name = data.m_aCategoryNames[static_cast<size_t>(*preset)];
      const std::string text = FormatText(ResourceString(669).c_str(), name.c_str());
      const auto icon = data.m_mapCategoryIcon.find(name);
      // A category without an icon in the map asks for index -1.
      const QIcon image = data.m_imgCategoryIcons.Icon(icon == data.m_mapCategoryIcon.end() ? -1 : icon->second);
      // A preset within the command range gets that category's own id, for example
      // kFirstNewRequirementCommand + 2 for index 2, and takes over the greyed state by hand.
      // Beyond the range there is no id for it, so the general command stays and only its text and
      // icon change.
      if (*preset < kMaxNewRequirementItems) {
        const int at = menu.PositionOf(kCmdNewRequirement);
        menu.RemoveAt(at);
        const unsigned id = kFirstNewRequirementCommand + static_cast<unsigned>(*preset);
        menu.InsertItem(at, id, QString::fromStdString(text), image);
        menu.Enable(id, !greyed);
      } else {
        menu.SetText(kCmdNewRequirement, QString::fromStdString(text));
        menu.SetIcon(kCmdNewRequirement, image);
      }
    }
  }
  // With one category or none there is nothing to change to.
  if (data.m_aCategoryNames.size() <= 1) menu.RemoveItem(kCmdChangeCategory);
  if (context.sortByID) {
    Grey(menu, 32821);
    Grey(menu, 32822);
  }
  // Removed rather than greyed, as the command has no use in a project that does not require
  // locks.
  if (!context.requireLock) menu.RemoveItem(kCmdUserLock);
  if (context.readOnly)
    for (uint32_t id : {kCmdUserLock, kCmdNewPackage, kCmdNewRequirement, kCmdNewChange, kCmdDeletePackage,
                        kCmdChangeCategory, kCmdRelationshipMap, kCmdDeleteRelationship, kCmdDeleteRequirement,
                        kCmdEmptyTrash})
      Grey(menu, id);
}

// The tests for trash and change items count only while the trash is shown; without it, any
// package or requirement in writable data allows New.
bool NewEnabled(const TreeNodeFacts& node, const TreeMenuContext& context) {
  if (context.readOnly || node.kind == TreeNodeFacts::Kind::None) return false;
  if (!context.trashShown) return true;
  if (node.kind == TreeNodeFacts::Kind::Package) return !node.isTrashPackage && !node.inTrash;
  return !node.inTrash && !node.isChange;
}

}  // namespace dorvane::ProjectTreeMenus
