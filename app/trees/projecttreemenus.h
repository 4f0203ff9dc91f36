// The project tree's context menus and the enable rule of its New commands, apart from the
// window: which popup a node gets, what is greyed or removed, and the New submenu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdo::ui {
class CommandMenu;
}

namespace dorvane {

class CDorvaneData;

// Commands of the project tree's popups.
inline constexpr uint32_t kCmdRequirementProperties = 32806;
inline constexpr uint32_t kCmdPackageProperties = 32846;
inline constexpr uint32_t kCmdUserLock = 32977;
inline constexpr uint32_t kCmdPackageStatusReport = 32933;
inline constexpr uint32_t kCmdNewPackage = 32836;
inline constexpr uint32_t kCmdNewRequirement = 32800;
inline constexpr uint32_t kCmdNewChange = 32801;
inline constexpr uint32_t kCmdChangeCategory = 32974;
inline constexpr uint32_t kCmdRequirementList = 32789;
inline constexpr uint32_t kCmdDestinationRequirements = 32843;
inline constexpr uint32_t kCmdSourceRequirements = 32844;
inline constexpr uint32_t kCmdRelationshipMap = 32810;
inline constexpr uint32_t kCmdDeleteRequirement = 32780;
inline constexpr uint32_t kCmdDeletePackage = 32848;
inline constexpr uint32_t kCmdDeleteRelationship = 32859;
inline constexpr uint32_t kCmdEmptyTrash = 32874;

// What the menus need to know of the selected node.
struct TreeNodeFacts {
  enum class Kind { None, Package, Requirement };
  Kind kind = Kind::None;
  bool isTrashPackage = false;
  bool inTrash = false;
  bool isChange = false;
  bool isApproved = true;
  // A package's preset requirement category ("" or "#NonSpecify": none).
  std::string presetCategory{};
};

struct TreeMenuContext {
  bool readOnly = false;
  bool threePane = false;
  bool sortByID = false;
  bool requireLock = false;
  bool trashShown = false;  // CanDelete, UseTrash and ShowTrash
};

namespace ProjectTreeMenus {

// 0 a package, 1 a requirement, 6 the trash or a package in it, 7 a requirement in it; none
// for other nodes.
std::optional<int> PopupIndex(const TreeNodeFacts& node);
// Fills the menu with that popup in its state; the category list, names and icons are the data
// object's. Nothing for a node without popup.
void Build(valdo::ui::CommandMenu& menu, const TreeNodeFacts& node, const TreeMenuContext& context,
           CDorvaneData& data);
// The enable rule of New Package, New Requirement and 30030-30044 for the judged node (the
// root package when nothing is selected; Kind::None disables).
bool NewEnabled(const TreeNodeFacts& node, const TreeMenuContext& context);
// The category index of a name in the data object's list; none for "" and "#NonSpecify".
std::optional<int> CategoryIndex(CDorvaneData& data, const std::string& name);

}  // namespace ProjectTreeMenus

// The last judgement of the New rule, kept for one element. The kinds that move an element
// into or out of the trash, delete it or reload the tree (1, 2, 4, 5, 256) forget it.
class NewEnableCache {
 public:
  std::optional<bool> Get(int32_t element) const {
    if (valid_ && element == element_) return result_;
    return std::nullopt;
  }
  void Put(int32_t element, bool result) {
    element_ = element;
    result_ = result;
    valid_ = true;
  }
  void OnUpdate(int kind) {
    if (kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 256) valid_ = false;
  }

 private:
  bool valid_ = false;
  int32_t element_ = 0;
  bool result_ = false;
};

}  // namespace dorvane
