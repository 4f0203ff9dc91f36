// CSelectPackageController: the rules of the package selection dialog apart from its window.
//
// It holds what a chooser keeps between two showings (the child lists fetched per package id,
// the selection path, the last result and the check state) and the options its caller set, and
// answers the dialog's questions: the children of a package, whether a selection may be taken,
// the path to an initial package, a new package under a selected one. The dialog
// (controls/selectpackage.h) derives from it and adds the window; a test derives from it and
// scripts DoModal. Package ids are the tool's (-1 the level above the models).
//
// The data it reads comes through PackageSource, by default the central data object's calls.
// A failed call (DataCallError) passes to the caller. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/packagechooser.h"

namespace dorvane {

class CDorvaneData;

// One record of a child-list text: name, id and number of child packages, each ended by TAB.
struct PackageRecord {
  std::string name;
  int32_t id = 0;
  int32_t childCount = 0;
  bool operator==(const PackageRecord&) const = default;
};
// The records of a child-list text, up to the first record whose TAB is missing.
std::vector<PackageRecord> ParsePackageList(std::string_view text);

// What the chooser asks of the project.
struct PackageSource {
  // The child-list text of a package id (-1: the models).
  std::function<std::string(int32_t id)> childList;
  // The tool's package id of an element handle.
  std::function<int32_t(int32_t handle)> packageIdOfHandle;
  // The parent's package id; 0 for a model; none when there is no such package.
  std::function<std::optional<int32_t>(int32_t id)> parentOf;
  // The new package's id under the parent; 0 or -1 when it was not created (the reason shown).
  std::function<int32_t(int32_t parentId, const std::string& name)> createPackage;

  static PackageSource Over(CDorvaneData& data);
};

class CSelectPackageController : public PackageChooser {
 public:
  static constexpr uint32_t kDefaultTitle = 205;           // "Please select package."
  static constexpr uint32_t kMsgModelRootRefused = 254;    // "You can't select the Model Root package."
  static constexpr uint32_t kEnterNameTitle = 144;         // "Please enter name."
  static constexpr uint32_t kEnterNamePrompt = 145;        // "Please enter package name."

  explicit CSelectPackageController(PackageSource source);

  void SetTitle(uint32_t stringId) override { m_titleId = stringId; }
  void EnableAddNew(bool enable) override { m_bAddNew = enable; }
  void SetCheckText(uint32_t stringId) override { m_checkTextId = stringId; }
  void SetCheck(bool checked) override { m_bCheck = checked; }
  void AllowModelRoot() override { m_bModelRootSelectable = true; }
  void SetRootPackage(valdo::com::ComPtr<tessaly::_Package> root) override { m_pRootPackage = std::move(root); }
  // Builds the path from the model down to the package; stops at a parent met before.
  void SetInitialPackage(int32_t packageHandle) override;
  void SetSelectionPath(std::vector<int32_t> path) override { m_selectionPath = std::move(path); }
  int32_t GetSelectedPackageID() const override { return m_selectedId; }
  bool GetCheck() const override { return m_bCheck; }

  uint32_t TitleId() const { return m_titleId; }
  bool AddNewShown() const { return m_bAddNew; }
  uint32_t CheckTextId() const { return m_checkTextId; }
  const valdo::com::ComPtr<tessaly::_Package>& RootPackage() const { return m_pRootPackage; }
  const std::vector<int32_t>& SelectionPath() const { return m_selectionPath; }

  // The child packages of an id: fetched on first use, then from the cache of this chooser.
  std::vector<PackageRecord> Children(int32_t id);
  // Forgets a cached child list, so that it is fetched again next time.
  void ForgetChildren(int32_t id) { m_childLists.erase(id); }

  // "&Select" on a package with its ancestors' ids (top first, the package last): 0 when taken
  // (result, check state and path stored; an empty path stores nothing), else the message to
  // show.
  uint32_t Select(const std::vector<int32_t>& pathToSelected, bool checked);
  // "&Add New" under a package with the name entered: the new package's id, or none. The
  // cached lists of the parent and of its own parent (when given) are forgotten.
  std::optional<int32_t> AddNew(int32_t parentId, std::optional<int32_t> grandParentId, const std::string& name);

 private:
  PackageSource m_source;
  valdo::com::ComPtr<tessaly::_Package> m_pRootPackage;
  bool m_bAddNew = false;
  std::map<int32_t, std::string> m_childLists;
  uint32_t m_titleId = kDefaultTitle;
  uint32_t m_checkTextId = 0;
  int32_t m_selectedId = 0;
  bool m_bCheck = true;
  std::vector<int32_t> m_selectionPath;
  bool m_bModelRootSelectable = false;
};

}  // namespace dorvane
