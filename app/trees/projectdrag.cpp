// CProjectView's drags: what may be dropped where, the moves and relationships a drop makes,
// and the drop menu.
#include <QApplication>
#include <QMenu>

#include "data/dorvanedata.h"
#include "data/relationreverse.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "platform/win/message_box.h"
#include "resources/images.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "shell/waitcursor.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "trees/projectview.h"

namespace dorvane {

namespace com = valdo::com;
namespace win = valdo::win;

namespace {

// A missing package gives -1, so callers can compare handles without a null test of their own.
int32_t HandleOfPackage(const com::ComPtr<tessaly::_Package>& package) { return package ? package->get_TLAID() : -1; }

}  // namespace

// Maps a judged drag kind to a cursor resource; 0 means none, which dragOver shows as the no-drop
// cursor. With the right button only a package has its own cursor, and every other kind, a list
// row included, shows the move-requirement one. kDragOverRefused has to be kept out of that first
// branch, or a refusal could show a move cursor.
int DragCursorOf(uint32_t kind) {
  if (kind & kDragRightButton && kind < kDragOverRefused)
    return (kind & 0xFF) == (kDragRightButton | kDragPackage) ? kCursorMovePackage : kCursorMoveRequirement;
  switch (kind) {
    case kDragRequirement:
    case kDragOverMoveListRow: return kCursorMoveRequirement;
    case kDragMember: return kCursorAssignMember;
    case kDragListRow: return kCursorRelate;
    case kDragPackage: return kCursorMovePackage;
    default: return 0;
  }
}

// The option is read afresh on each call, and any value but "true", in any case, leaves it off.
// When it is on, the drop tests refuse to move requirements into the trash and let only empty
// packages in.
bool CProjectView::NotDeleteRequirement() const {
  return valdo::text::EqualsNoCase(session_.Option("NotDeleteRequirement"), "true");
}

// Returns 0 for whatever cannot be dragged: a change item, the root package, the trash package, or
// a package whose parent is not itself a package. The right-button bit is added only to a kind
// that is not 0, so callers can test the result against 0 alone. Read-only data stops left-button
// drags only.
uint32_t CProjectView::DragKindOf(const QModelIndex& index, bool rightButton) {
  if (!index.isValid() || (!rightButton && data_.m_bReadOnly)) return 0;
  const int32_t handle = model_->HandleOf(index);
  auto element = model_->Element(handle);
  uint32_t kind = 0;
  if (auto requirement = element.As<tessaly::_Requirement>()) {
    if (!requirement->get_IsChange()) kind = kDragRequirement;
  } else if (auto package = element.As<tessaly::_Package>()) {
    if (handle != HandleOfPackage(data_.GetRootPackage()) && handle != HandleOfPackage(data_.GetTrashPackage()) &&
        model_->Element(package->get_ParentTLAID()).As<tessaly::_Package>())
      kind = kDragPackage;
  }
  if (kind != 0 && rightButton) kind |= kDragRightButton;
  return kind;
}

void CProjectView::OnBeginDrag(const QModelIndex& index, bool rightButton) {
  if (!rightButton && data_.m_bReadOnly) return;
  // The drag carries a kind but no handle. DragOverKind, drop and MakeDropMenu ask for the
  // selected element later, so the dragged node has to be made current before the drag begins.
  Tree()->setCurrentIndex(index);
  frame_.SetStatusText("");
  const uint32_t kind = DragKindOf(index, rightButton);
  if (kind == 0) return;
  frame_.Drag().begin(kind & kDragKindMask, rightButton);
  // A starting cursor for requirements and packages alike; dragOver replaces it as soon as the
  // pointer is over the tree.
  frame_.Drag().setCursor(LoadResourceCursor(kCursorMoveRequirement));
}

// Tells whether the source, a requirement that is no change item, may go below the target. It does
// not refuse a target that already is the parent: DragOverKind and drop test that themselves, and
// MoveRequirement answers it through its flag.
bool CProjectView::CanDropRequirement(int32_t source, int32_t target) {
  auto requirement = model_->Element(source).As<tessaly::_Requirement>();
  if (!requirement || requirement->get_IsChange()) return false;
  auto element = model_->Element(target);
  if (auto package = element.As<tessaly::_Package>()) {
    // The target is asked about the source, not the other way round: moving 5 below its own
    // descendant 8 would close a loop, so 8 is asked whether 5 is itself or one of its parents.
    if (package->IsSelfOrParentTLAID(source)) return false;
    return !(package->IsInTrash() && NotDeleteRequirement());
  }
  if (auto parent = element.As<tessaly::_Requirement>()) {
    if (parent->IsSelfOrParentTLAID(source)) return false;
    return !(parent->IsInTrash() && NotDeleteRequirement());
  }
  return false;
}

// Stricter than CanDropRequirement: the destination must be a package, the root and trash packages
// never move, and a package already directly below the target is refused here.
bool CProjectView::CanDropPackage(int32_t source, int32_t target) {
  auto package = model_->Element(source).As<tessaly::_Package>();
  auto destination = model_->Element(target).As<tessaly::_Package>();
  if (!package || !destination || source == target) return false;
  if (source == HandleOfPackage(data_.GetRootPackage()) || source == HandleOfPackage(data_.GetTrashPackage())) return false;
  if (destination->IsSelfOrParentTLAID(source)) return false;
  if (package->get_ParentTLAID() == target) return false;
  // While requirements may not be deleted, only a package without children may enter the trash. A
  // children list that cannot be read counts as a refusal, since the package may hold something.
  if (destination->IsInTrash() && NotDeleteRequirement()) {
    auto children = package->GetChildList();
    return children && children->Count() == 0;
  }
  return true;
}

// Judges the node under the pointer and returns the kind to show, or kDragOverRefused. Only the
// low byte of the word is the kind; shift is read separately. A kind that matches none of the
// tests, such as a member, is passed on unjudged.
uint32_t CProjectView::DragOverKind(uint32_t word, const QModelIndex& node) {
  if (!node.isValid()) return kDragOverRefused;
  // For drags that start in the tree the current node is the source itself, as OnBeginDrag made it
  // so.
  if (node == Tree()->currentIndex()) return kDragOverRefused;
  uint32_t kind = word & 0xFF;
  const int32_t target = model_->HandleOf(node);
  const bool shift = word & kDragShift;
  if (kind == kDragListRow) {
    if (target == 0) return kind;
    const int32_t row = frame_.GetCurrentListSelection();
    auto element = model_->Element(target);
    if (element.As<tessaly::_Package>())
      return shift && CanDropRequirement(row, target) ? kDragOverMoveListRow : kDragOverRefused;
    // Over a requirement a list row makes a relationship, so shift, which means move, is refused
    // here, as are a missing row and a row dropped on itself.
    if (element.As<tessaly::_Requirement>()) return row == 0 || row == target || shift ? kDragOverRefused : kind;
    return kDragOverRefused;
  }
  if (kind == kDragRequirement) {
    const int32_t source = GetSelectedElementID();
    if (!CanDropRequirement(source, target)) return kDragOverRefused;
    auto requirement = model_->Element(source).As<tessaly::_Requirement>();
    // CanDropRequirement accepts the present parent, but such a move would change nothing, so it
    // is refused while hovering.
    return requirement && requirement->get_ParentTLAID() == target ? kDragOverRefused : kind;
  }
  if (kind == kDragPackage) return CanDropPackage(GetSelectedElementID(), target) ? kind : kDragOverRefused;
  return kind;
}

// Runs for each pointer move over the tree. A word of 0 only takes the highlight away and leaves
// the cursor alone.
void CProjectView::dragOver(uint32_t word, const QPoint& point) {
  if (word == 0) {
    Tree()->SetDropHighlight({});
    return;
  }
  const QModelIndex node = Tree()->indexAt(point);
  if (!node.isValid()) {
    frame_.Drag().setCursor(DragController::noDropCursor());
    Tree()->SetDropHighlight({});
    return;
  }
  // Near the edges the tree scrolls on to the neighbour.
  const QModelIndex above = Tree()->indexAbove(node);
  const QModelIndex below = Tree()->indexBelow(node);
  if (above.isValid() && Tree()->visualRect(above).top() < 0)
    Tree()->scrollTo(above);
  else if (below.isValid() && Tree()->visualRect(below).top() > Tree()->viewport()->height())
    Tree()->scrollTo(node);
  const int cursor = DragCursorOf(DragOverKind(word, node));
  frame_.Drag().setCursor(cursor ? LoadResourceCursor(cursor) : DragController::noDropCursor());
  // The highlight follows the pointer onto refused nodes too; only the cursor tells whether a drop
  // would be accepted.
  Tree()->SetDropHighlight(node);
}

void CProjectView::dragLeave() { Tree()->SetDropHighlight({}); }

// The hint is a local object passed by address, so a receiver must not keep the pointer after the
// call.
void CProjectView::Broadcast(int kind, int32_t value, int32_t param, QObject* sender) {
  CDorvaneHint hint;
  hint.SetValue(value);
  hint.SetParam(param);
  frame_.Router().UpdateAllViewsFrom(frame_.GetLeftView(), true, sender, kind, &hint);
}

// Sends one update for each element below the list, a parent before its children. The list's own
// owner is not included; NotifyMoved announces it first. An element that is neither package nor
// requirement is traced and skipped, and the walk goes on with its siblings.
void CProjectView::RecursiveUpdate(tessaly::_ElementList& list, int kind) {
  const int32_t count = list.Count();
  for (int32_t i = 0; i < count; ++i) {
    auto element = list.GetAt(i);
    com::ComPtr<tessaly::_ElementList> children;
    if (auto package = element.As<tessaly::_Package>()) {
      Broadcast(kind, package->get_TLAID(), 0, nullptr);
      children = package->GetChildList();
    } else if (auto requirement = element.As<tessaly::_Requirement>()) {
      Broadcast(kind, requirement->get_TLAID(), 0, nullptr);
      children = requirement->GetChildList();
    } else {
      TraceLogText("CProjectView::RecursiveUpdate NG\n");
      continue;
    }
    if (children && children->Count() > 0) RecursiveUpdate(*children, kind);
  }
}

// Only a move from outside into the trash is announced as kElementTrashed. Moves within the trash,
// out of it or elsewhere are refreshes. The whole subtree gets the same kind as its top, because
// it moved along.
void CProjectView::NotifyMoved(int32_t handle, bool wasInTrash, bool inTrashNow, tessaly::_ElementList* children) {
  const int kind = inTrashNow && !wasInTrash ? hint::kElementTrashed : hint::kRefreshElement;
  Broadcast(kind, handle, 0, nullptr);
  if (children) RecursiveUpdate(*children, kind);
}

bool CProjectView::MoveRequirementNow(tessaly::_Requirement& requirement, int32_t target) {
  // Has to be read before Move, since afterwards the requirement answers for its new place and
  // NotifyMoved could no longer see that it entered the trash.
  const bool wasInTrash = requirement.IsInTrash();
  if (!requirement.Move(target)) {
    ShowMessageBox(ResourceString(197) + ResolveMessageKey(requirement.GetLastError()));
    return false;
  }
  // A move that succeeded can still leave an error text. It is then reported in a box with an
  // added sentence instead of the status bar, but the result stays true and the views are updated
  // all the same.
  const std::string error = requirement.GetLastError();
  if (error.empty())
    frame_.SetStatusText(ResourceString(196));
  else
    ShowMessageBox(ResourceString(196) + ResourceString(258));
  auto children = requirement.GetChildList();
  NotifyMoved(requirement.get_TLAID(), wasInTrash, requirement.IsInTrash(), children.Get());
  return true;
}

// Moves without asking CanDropRequirement, so callers test the target first. When the requirement
// already lies below the target nothing happens, and reportAlreadyThere decides the answer: true
// gives false, false counts it as done, as the checked-list command wants.
bool CProjectView::MoveRequirement(int32_t source, int32_t target, bool reportAlreadyThere) {
  if (source == target) return false;
  auto requirement = model_->Element(source).As<tessaly::_Requirement>();
  if (!requirement) return false;
  if (requirement->get_ParentTLAID() == target) return !reportAlreadyThere;
  return MoveRequirementNow(*requirement, target);
}

// Leaves the question whether the target is allowed to its callers: drop asks CanDropPackage, and
// the menu disables the command. The views hear of the package and its whole subtree only after
// the library accepted the move.
bool CProjectView::MovePackage(int32_t source, int32_t target) {
  auto package = model_->Element(source).As<tessaly::_Package>();
  if (!package) return false;
  const bool wasInTrash = package->IsInTrash();
  if (!package->Move(target)) {
    ShowMessageBox(ResourceString(197) + ResolveMessageKey(package->GetLastError()));
    return false;
  }
  auto children = package->GetChildList();
  frame_.SetStatusText(ResourceString(196));
  NotifyMoved(source, wasInTrash, package->IsInTrash(), children.Get());
  return true;
}

// With askReverse the user may be asked about the opposite relationship and hears of every
// failure. Without it, as for a list of checked requirements, no question is put and an already
// defined relationship counts as success.
bool CProjectView::CreateRelationship(int32_t source, int32_t target, bool askReverse) {
  auto requirement = model_->Element(source).As<tessaly::_Requirement>();
  if (source == target || !requirement) {
    frame_.SetStatusText(ResourceString(147));
    return false;
  }
  auto opposite = model_->Element(target).As<tessaly::_Requirement>();
  // The callback says yes only if asking is allowed and the user picks Yes; No is the default
  // button. The opposite requirement is null when the target is no requirement, and the handle is
  // passed as well.
  const RelationAttempt attempt = AddRelationOrReverse(*requirement, opposite.Get(), target, [askReverse] {
    return askReverse && ShowMessageBox(ResourceString(708), win::MB_YESNO | win::MB_DEFBUTTON2) == win::IDYES;
  });
  const bool done = attempt.done;
  // A prefix test on the raw error text: rfind from position 0 matches only at the start. This
  // success is silent, with no status text and no broadcast, because nothing was added.
  if (!done && !askReverse && attempt.error.rfind("Defined ", 0) == 0) return true;
  if (!done && attempt.reversed) {
    // The opposite relationship went back as it was, unless told otherwise; the user hears of both.
    std::string message = ResourceString(147) + "\n" + ResolveMessageKey(attempt.error);
    if (attempt.restoreFailed)
      message += "\n" + ResourceString(258) + (opposite ? "\n" + ResolveMessageKey(attempt.restoreError) : "");
    ShowMessageBox(message);
  }
  if (done) {
    frame_.SetStatusText(ResourceString(146));
    Broadcast(hint::kRelationAdded, source, target, this);
    return true;
  }
  frame_.SetStatusText(ResourceString(147));
  return false;
}

// The test a drop applies to its target alone: true means refuse. It says nothing about the
// source, so callers must make sure that it is a movable requirement. A target that is neither
// package nor requirement is refused.
bool CProjectView::RefusesRequirement(int32_t source, int32_t target) {
  auto element = model_->Element(target);
  bool selfOrBelow = false, inTrash = false;
  if (auto package = element.As<tessaly::_Package>()) {
    selfOrBelow = package->IsSelfOrParentTLAID(source);
    inTrash = package->IsInTrash();
  } else if (auto requirement = element.As<tessaly::_Requirement>()) {
    selfOrBelow = requirement->IsSelfOrParentTLAID(source);
    inTrash = requirement->IsInTrash();
  } else {
    return true;
  }
  return selfOrBelow || (inTrash && NotDeleteRequirement());
}

// Carries out a left-button style drop directly, without a menu. The verdict shown while hovering
// is not handed over, so the conditions are tested again here from the drop point and the present
// selection.
void CProjectView::drop(uint32_t value, const QPoint& point) {
  if (value == 0) return;
  WaitCursor wait;
  const uint32_t kind = value & kDragKindMask;
  const bool shift = value & kDragShift;
  // Cleared before the early returns, so no highlight is left behind when the drop does nothing.
  Tree()->SetDropHighlight({});
  const QModelIndex node = Tree()->indexAt(point);
  if (!node.isValid()) return;
  const int32_t target = model_->HandleOf(node);
  auto element = model_->Element(target);
  if (!element) return;
  frame_.SetStatusText("");
  auto targetRequirement = element.As<tessaly::_Requirement>();
  const bool targetPackage = element.As<tessaly::_Package>() != nullptr;
  if (kind == kDragListRow) {
    const int32_t source = frame_.GetCurrentListSelection();
    if (source == 0) return;
    // The same pairing as in DragOverKind: shift on a package moves the row, no shift on a
    // requirement relates it, and the other combinations do nothing.
    if (targetPackage && shift) {
      if (source != target && !RefusesRequirement(source, target)) MoveRequirement(source, target, true);
    } else if (targetRequirement && !shift) {
      CreateRelationship(source, target, true);
    }
    return;
  }
  if (kind == kDragRequirement) {
    const int32_t source = GetSelectedElementID();
    if (source == 0 || source == target) return;
    auto requirement = model_->Element(source).As<tessaly::_Requirement>();
    if (!requirement || requirement->get_ParentTLAID() == target) return;
    // A change item is no place for a requirement dropped with the left button.
    if (targetRequirement && targetRequirement->get_IsChange()) return;
    if (!targetRequirement && !targetPackage) return;
    if (RefusesRequirement(source, target)) return;
    // After a refusal MoveRequirementNow has already told the user, and the selection stays. After
    // a move the lock marks are renewed and the requirement is selected in its new place.
    if (!MoveRequirementNow(*requirement, target)) return;
    RefreshLockMarks();
    Tree()->viewport()->update();
    SelectElement(source);
    return;
  }
  if (kind == kDragPackage) {
    const int32_t source = GetSelectedElementID();
    if (!CanDropPackage(source, target)) return;
    // The result is not needed: marks and selection are renewed after a refused move too, which
    // MovePackage has reported by then.
    MovePackage(source, target);
    RefreshLockMarks();
    Tree()->viewport()->update();
    SelectElement(source);
  }
}

// Builds the right-drag menu and stores in drop_ what its commands will act on. The caller owns
// the menu and must keep it alive while it is open. Null means nothing to offer.
std::unique_ptr<QMenu> CProjectView::MakeDropMenu(uint32_t kind, const QModelIndex& node) {
  if (kind == 0 || !node.isValid()) return nullptr;
  kind &= kDragKindMask;
  const int32_t target = model_->HandleOf(node);
  const bool targetIsRequirement = model_->Element(target).As<tessaly::_Requirement>() != nullptr;
  auto menu = std::make_unique<QMenu>(this);
  auto add = [&](uint32_t id, const char* text) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString("cmd%1").arg(id));
    // The id is captured by value because the action fires after this function has returned.
    connect(action, &QAction::triggered, this, [this, id] { OnDropCommand(id); });
    return action;
  };
  std::optional<std::vector<int32_t>> checked;
  int32_t source = 0;
  if (kind == kDragListRow) checked = frame_.GetCurrentListSelectedIds();
  // An empty selection of checked rows is treated like none, so the two commands for checked
  // requirements appear only when there is at least one.
  if (checked && checked->empty()) checked.reset();
  if (checked) {
    add(kDropRelateChecked, "Create Relationships with Checked Requirements")->setEnabled(targetIsRequirement);
    // Stays enabled for any target; OnDropCommand tests each checked requirement when the command
    // is chosen.
    add(kDropMoveChecked, "Move Checked Requirements");
    menu->addSeparator();
    source = frame_.GetCurrentListSelection();
  } else if (kind == kDragRequirement || kind == kDragPackage) {
    source = GetSelectedElementID();
  } else if (kind == kDragListRow) {
    source = frame_.GetCurrentListSelection();
  }
  QAction* relate = add(kDropRelate, "Create a Relationship");
  QAction* move = add(kDropMove, "Move a Requirement");
  auto element = model_->Element(source);
  if (element.As<tessaly::_Requirement>()) {
    relate->setEnabled(targetIsRequirement);
    move->setEnabled(CanDropRequirement(source, target));
  } else {
    relate->setEnabled(false);
    if (element.As<tessaly::_Package>()) move->setEnabled(CanDropPackage(source, target));
  }
  if (kind == kDragRequirement || kind == kDragPackage)
    menu->setDefaultAction(move);
  else if (kind == kDragListRow && targetIsRequirement)
    menu->setDefaultAction(relate);
  // Remembered now, so the command acts on what was dragged even if the selection changes while
  // the menu is open.
  drop_.kind = kind;
  drop_.source = source;
  drop_.checkedIds = std::move(checked);
  drop_.target = target;
  return menu;
}

void CProjectView::dropMenu(uint32_t value, const QPoint& point) {
  auto menu = MakeDropMenu(value, Tree()->indexAt(point));
  if (!menu) return;
  const QPoint global = Tree()->viewport()->mapToGlobal(point);
  // When set, execDropMenu takes the place of the modal exec, which blocks until the menu closes.
  if (execDropMenu)
    execDropMenu(*menu, global);
  else
    menu->exec(global);
}

void CProjectView::OnDropCommand(uint32_t commandId) {
  WaitCursor wait;
  // Works on a copy, so the loops over checkedIds are not disturbed if drop_ is refilled while a
  // message box is open.
  const DropMemory memory = drop_;
  switch (commandId) {
    case kDropRelate:
      if (!CreateRelationship(memory.source, memory.target, true)) ShowMessageBox(ResourceString(147));
      break;
    case kDropMove: {
      auto element = model_->Element(memory.source);
      if (element.As<tessaly::_Requirement>())
        MoveRequirement(memory.source, memory.target, true);
      else if (element.As<tessaly::_Package>())
        MovePackage(memory.source, memory.target);
      break;
    }
    case kDropRelateChecked: {
      if (!memory.checkedIds) break;
      bool failed = false;
      // Every id is tried even after a failure, and one box at the end speaks for all of them.
      for (int32_t id : *memory.checkedIds)
        if (!CreateRelationship(id, memory.target, false)) failed = true;
      if (failed) ShowMessageBox(ResourceString(631));
      break;
    }
    case kDropMoveChecked: {
      if (!memory.checkedIds) break;
      // All ids are tested before the first one moves. With 4, 7 and 9 checked and 7 not allowed,
      // none moves. If all pass but the library then refuses 7, 4 and 9 still move and nothing is
      // taken back.
      for (int32_t id : *memory.checkedIds) {
        if (!CanDropRequirement(id, memory.target)) {
          ShowMessageBox(ResourceString(635));
          return;
        }
      }
      bool failed = false;
      for (int32_t id : *memory.checkedIds)
        if (!MoveRequirement(id, memory.target, false)) failed = true;
      if (failed) ShowMessageBox(ResourceString(630));
      break;
    }
    default: break;
  }
}

}  // namespace dorvane
