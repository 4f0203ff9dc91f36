// CProjectView: the project tree tab of the tree pane (command 32898): the requirements tree
// of the open project with the root package on top and, when the project allows a visible
// trash, the trash package beside it. Levels load on expansion; the tree follows the update
// kinds the other windows broadcast, keeps each level sorted and shows the user locks.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "trees/projecttreemenus.h"
#include "trees/projecttreemodel.h"
#include "trees/treedialog.h"
#include "ui/menu/commandmenu.h"

namespace dorvane {

class CDorvaneData;
class ProgramRegistry;

// The pause before the lock list is read after a change: changes within it are read once.
inline constexpr int kLockMarkDelayMs = 800;

class CProjectView : public CTreeDialog {
  Q_OBJECT
 public:
  CProjectView(CMainFrame& frame, CDorvaneData& data, QWidget* parent = nullptr);
  ~CProjectView() override;

  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;
  int GetNewRequirementCategory(int32_t parent) override;
  bool IsCommandEnabled(uint32_t commandId) override { return commandId == kSearchTree; }
  int32_t GetSelectedElementID() override;
  void RefreshTree() override;

  ProjectTreeModel& Model() { return *model_; }
  bool IsSortByID() const { return model_->IsSortByID(); }
  bool SelectElement(int32_t handle);
  bool ExpandToElement(int32_t handle);
  // Asks for the lock marks to be read anew after the pause; repeated asks within it read once.
  void RefreshLockMarks();
  // Reads the lock list now (what the timer runs).
  void ReadLockMarks();
  bool IsLockMarkRefreshPending() const { return lockTimer_.isActive(); }

  // The tree's commands and menus (projectviewcommands.cpp).
  bool CommandEnabledState(uint32_t commandId, bool& enabled) override;
  TreeNodeFacts FactsOf(int32_t element);
  TreeMenuContext MenuContext() const;
  // The context menu of the selected node; none for other nodes.
  std::unique_ptr<valdo::ui::CommandMenu> MakeContextMenu();
  // The lock dialog: apply and include-child-packages on OK. Tests replace it.
  std::function<std::optional<std::pair<bool, bool>>(int status)> askUserLock;

 protected:
  bool OnCommand(uint32_t commandId) override;

 private:
  void ShowElement(int32_t handle);
  void RemoveElement(int32_t handle);
  void RefreshElement(int32_t handle);
  int32_t ParentHandleOf(int32_t handle);
  void ExpandPackageLevels(const QModelIndex& index);
  void OnClicked(const QModelIndex& index);
  void OnCurrentChanged(const QModelIndex& current);
  void AttachContextMenu();
  void Reorder(int direction);
  void EmptyTheTrash();
  void DeleteRelationship();
  void UserLock();
  void BroadcastFromTree(int kind, int32_t value, int32_t param, bool withSender);

  CDorvaneData& data_;
  std::unique_ptr<ProjectTreeModel> model_;
  bool requireLock_ = false;
  QTimer lockTimer_;
  NewEnableCache newEnable_;
};

// Attaches the project tree to command 32898.
void RegisterProjectTree(ProgramRegistry& registry);

}  // namespace dorvane
