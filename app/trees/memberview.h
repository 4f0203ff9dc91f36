// CMemberView: the "Members" tab of the tree pane (command 32899): the project's people in
// divisions below one project node. The pane edits, reorders and drags members and
// divisions, takes requirement rows dropped from a list page as assignments, and keeps the
// main window's member names (selection, assignable names, divisions) up to date.
#pragma once

#include <QCursor>
#include <QPoint>
#include <QPersistentModelIndex>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/dragcontroller.h"
#include "trees/membertreemodel.h"
#include "trees/treedialog.h"

class QMenu;
class QMimeData;

namespace dorvane {

class CDorvaneData;
struct ProgramRegistry;

// Commands of the member tree.
inline constexpr uint32_t kMemberChangeName = 32837;
inline constexpr uint32_t kMemberDelete = 32838;
inline constexpr uint32_t kMemberAdd = 32839;
inline constexpr uint32_t kDivisionAdd = 32842;
inline constexpr uint32_t kShowAssignedRequirements = 32847;
// Drag kinds (shell/dragcontroller.h): a member of this tree, requirement rows of a list
// page, a division (or the project node) of this tree.
inline constexpr uint32_t kDragRequirementRows = kDragListRow;
// The drag data of the program's own drags: the drag kind as decimal text.
inline constexpr const char* kDragKindMime = "application/x-dorvane-drag-kind";

// The three node icons: the project node, a division, a member.
valdo::ui::ImageList MakeMemberImageList();

class CMemberView : public CTreeDialog, public DragTarget {
  Q_OBJECT
 public:
  CMemberView(CMainFrame& frame, CDorvaneData& data, QWidget* parent = nullptr);
  ~CMemberView() override;

  void RefreshTree() override;
  // The member tree is told apart by the object type, not by a member.
  int32_t GetSelectedElementID() override;
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;

  MemberTreeModel& Model() { return *model_; }
  const valdo::ui::ImageList& MemberImages() const { return memberImages_; }

  // The name dialog (CEnterName): title, prompt, preset name; the name on OK. Tests replace it.
  std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)> askName;

  // The context menu of the item as it would open (none without an item).
  std::unique_ptr<QMenu> MakeContextMenu(const QModelIndex& item);
  // The cursor a drag of that kind over the item shows (shape or the cursor resource id).
  enum class DropCursor { No, Member, Division, Assign };
  DropCursor DragFeedback(uint32_t kind, const QModelIndex& target) const;
  // The drag cursor of a feedback: 107 a member's move, 167 a division's, 109 an assignment.
  static QCursor CursorFor(DropCursor cursor);
  // Starts a drag of the item as the mouse would (sets the frame's state); false when refused.
  bool BeginDrag(const QModelIndex& item);
  // The drop of a drag of that kind onto the item; the dragged item is the last BeginDrag's.
  void DropOn(uint32_t kind, const QModelIndex& target);
  // The drop of requirement rows: assigns the requirement to the member (or, with UseGroup,
  // the division's name) unless that assignment exists.
  void AssignRequirement(int32_t requirement, const QModelIndex& target);

  // DragTarget: the rows a list page drags through the frame's controller (tree viewport points).
  void dragOver(uint32_t word, const QPoint& point) override;
  void drop(uint32_t value, const QPoint& point) override;
  void dragLeave() override;
  void dropMenu(uint32_t, const QPoint&) override {}

 protected:
  bool OnCommand(uint32_t commandId) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChangeName();
  void AddNode(bool division);
  void DeleteItem();
  void MoveItem(int direction);
  void PublishSelection(const QModelIndex& item);
  void RebuildNameLists();
  void Broadcast(int kind, int32_t value = 0, int32_t param = 0);
  void Report(MemberEdit result, const std::string& text);
  void Select(const QModelIndex& index);
  QModelIndex Selected() const;
  bool ReadOnly() const;
  uint32_t DragKindOf(const QMimeData* mime) const;

  CDorvaneData& data_;
  std::unique_ptr<MemberStore> store_;
  std::unique_ptr<MemberTreeModel> model_;
  valdo::ui::ImageList memberImages_;
  QPersistentModelIndex dragged_;
  QPoint pressAt_;
};

// Fills the member tree's factory.
void RegisterMemberTree(ProgramRegistry& registry);

}  // namespace dorvane
