// The main frame's commands that other parts of the program call too: deleting elements, the
// list pages, the refresh of a subtree, the relationship map; and RegisterMainCommands, which
// attaches the handlers of the menu commands to the command table. The windows the commands
// open come from the registry's factories (factories.h). User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/com/dispatch.h"
#include "shell/commands/factories.h"

namespace tessaly {
struct _ElementList;
}

namespace dorvane {

class CMainFrame;
class SheetProperty;
struct ProgramRegistry;

void RegisterMainCommands(ProgramRegistry& registry);

// Deletes one package or requirement (deletecontroller.h); answers the mode for the next
// element of a series.
int DeleteItems(CMainFrame& frame, int32_t element, int mode);

// Opens the provider as a list page of the main view, replacing a page of the same title.
// Without both texts the tab name and title are the provider's (with or without a target);
// Shift held tells the provider to ignore package-local list settings. False when no list
// window can be made (nothing is opened).
bool ShowList(CMainFrame& frame, std::unique_ptr<ListProvider> provider, const std::string* tabName = nullptr,
              const std::string* title = nullptr);
// The page ShowList opens, not yet shown; none when no list window can be made.
std::unique_ptr<SheetProperty> MakeListPage(CMainFrame& frame, std::unique_ptr<ListProvider> provider,
                                                  const std::string* tabName = nullptr,
                                                  const std::string* title = nullptr);
// The requirement window in change mode: a new change of the requirement, unless it is a change
// itself, is not approved or its parent lock refuses.
void NewChangeUnder(CMainFrame& frame, int32_t requirement);
// The requirement list of a package (limited to its category) or of a requirement.
void ViewRequireList(CMainFrame& frame, int32_t element);
// The requirements assigned to the member selected in the member tree.
void ShowMemberRequirements(CMainFrame& frame);
void ShowSourceRequirements(CMainFrame& frame, int32_t element);
void ShowDestinationRequirements(CMainFrame& frame, int32_t element);
// A provider of the kind, none when its factory is missing.
std::unique_ptr<ListProvider> MakeListProvider(CMainFrame& frame, ListKind kind);

// Update kind 4 for every requirement of the list, then for the lists below them level by
// level (packages pass their children on without an update).
void RefreshElementsRecursive(valdo::com::ComPtr<tessaly::_ElementList> list,
                              const std::function<void(int32_t requirement)>& refresh);
void RefreshElementsRecursive(CMainFrame& frame, valdo::com::ComPtr<tessaly::_ElementList> list);

// The relationship map of a requirement, under the wait cursor; nothing for 0.
void ShowRelationshipMap(CMainFrame& frame, int32_t requirement);

// The layer settings of a saved custom tree definition ("CustomTree<n>": a name and six
// numbers, each followed by a comma); none unless it has exactly seven fields.
std::optional<CustomTreeChoice> ParseCustomTree(const std::string& definition);

// Change Requirement Category on one requirement, with its parts given so tests can drive it.
struct CategoryChange {
  std::function<void(const std::string& text)> message;
  std::function<void(int kind, int32_t handle)> updateAllViews;
  // The dialog: the chosen category, none on Cancel.
  std::function<std::optional<std::string>(const std::string& current, const std::string& label)> choose;
};
void ChangeRequirementCategory(class CDorvaneData& data, int32_t element, const CategoryChange& parts);

}  // namespace dorvane
