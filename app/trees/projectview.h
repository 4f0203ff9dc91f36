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
#include <vector>

#include "shell/dragcontroller.h"

#include "trees/projecttreemenus.h"
#include "trees/projecttreemodel.h"
#include "trees/treedialog.h"
#include "ui/menu/commandmenu.h"

class QMenu;

namespace tessaly {
struct _ElementList;
struct _Requirement;
}  // namespace tessaly

namespace dorvane {

class CDorvaneData;
struct ProgramRegistry;

// The properties of the selected requirement; of the selected package.
inline constexpr uint32_t kRequirementProperties = 32806;
inline constexpr uint32_t kPackageProperties = 32846;
// The drop menu's commands.
inline constexpr uint32_t kDropRelateChecked = 32956;
inline constexpr uint32_t kDropMoveChecked = 32957;
inline constexpr uint32_t kDropRelate = 32958;
inline constexpr uint32_t kDropMove = 32959;
// The drag-over kind over the selected node or where nothing may drop.
inline constexpr uint32_t kDragOverRefused = 4096;
// The drag-over kind of a list row moved onto a package (with Shift).
inline constexpr uint32_t kDragOverMoveListRow = 7;

// The cursor of a drag-over kind: 105 move a requirement, 109 relate, 110 assign a member, 111
// move a package; 0 the "no" cursor. A right-button drag (0x80) shows the move cursor of its
// source without checks.
int DragCursorOf(uint32_t kind);

// The pause before the lock list is read after a change: changes within it are read once.
inline constexpr int kLockMarkDelayMs = 800;

class CProjectView : public CTreeDialog, public DragTarget {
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

  // --- Drag and drop (the word's kinds in shell/dragcontroller.h).
  // The drag a press on the node starts: 1 a requirement, 4 a package, 0 none; +0x80 for the
  // right button. Left drags start nothing while the project is read-only.
  uint32_t DragKindOf(const QModelIndex& index, bool rightButton);
  void OnBeginDrag(const QModelIndex& index, bool rightButton);
  bool CanDropRequirement(int32_t source, int32_t target);
  bool CanDropPackage(int32_t source, int32_t target);
  // The drag-over kind of the word over the node (kDragOverRefused: nothing may drop).
  uint32_t DragOverKind(uint32_t word, const QModelIndex& node);
  bool MoveRequirement(int32_t source, int32_t target, bool reportAlreadyThere);
  bool MovePackage(int32_t source, int32_t target);
  bool CreateRelationship(int32_t source, int32_t target, bool askReverse);
  // Broadcasts the kind for every package and requirement of the list, each before its own
  // children.
  void RecursiveUpdate(tessaly::_ElementList& list, int kind);

  // DragTarget (points in the tree's viewport).
  void dragOver(uint32_t word, const QPoint& point) override;
  void drop(uint32_t value, const QPoint& point) override;
  void dropMenu(uint32_t value, const QPoint& point) override;
  void dragLeave() override;

  // What the drop menu keeps for its commands.
  struct DropMemory {
    uint32_t kind = 0;
    int32_t source = 0;
    std::optional<std::vector<int32_t>> checkedIds;
    int32_t target = 0;
  };
  // The drop menu for the kind over the node, filled and stored in the drop memory; null when
  // there is nothing to drop on. The caller shows it.
  std::unique_ptr<QMenu> MakeDropMenu(uint32_t kind, const QModelIndex& node);
  const DropMemory& LastDrop() const { return drop_; }
  // Runs a command of the drop menu on the drop memory.
  void OnDropCommand(uint32_t commandId);
  // Shows the drop menu modally; tests replace it to pick an entry.
  std::function<void(QMenu&, const QPoint& globalPoint)> execDropMenu;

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

  // Broadcasts through the left pane, its own tabs included.
  void Broadcast(int kind, int32_t value, int32_t param, QObject* sender);
  // The moved element's hints: 5 when it went into the trash, else 4; then its children's.
  void NotifyMoved(int32_t handle, bool wasInTrash, bool inTrashNow, tessaly::_ElementList* children);
  // Requirement::Move with its messages and hints.
  bool MoveRequirementNow(tessaly::_Requirement& requirement, int32_t target);
  // The trash and self-or-below tests of a requirement source on a target element.
  bool RefusesRequirement(int32_t source, int32_t target);
  bool NotDeleteRequirement() const;
  void OnPropertiesCommand();

  CDorvaneData& data_;
  DropMemory drop_;
  std::unique_ptr<ProjectTreeModel> model_;
  bool requireLock_ = false;
  QTimer lockTimer_;
  NewEnableCache newEnable_;
};

// Attaches the project tree to command 32898.
void RegisterProjectTree(ProgramRegistry& registry);

}  // namespace dorvane
