// The project tree's context menu, the enable state of its New commands and the commands the
// tree itself serves; the others are the main frame's (they reach it as the active element).
#include <QApplication>

#include "controls/progresswindow.h"
#include "controls/statussummary.h"
#include "lists/relationdeletedialog.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "platform/win/message_box.h"
#include "resources/commandimages.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"
#include "shell/waitcursor.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "trees/packagedialog.h"
#include "trees/projecttreecommands.h"
#include "trees/projectview.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/menuresource.h"

namespace dorvane {

namespace com = valdo::com;
using Kind = ProjectTreeModel::Kind;

namespace {

// The comparison ignores case and accepts just the word "true": "TRUE" passes, while "1", "yes" or
// an empty value count as off.
bool IsTrue(const DorvaneSession& session, const char* key) {
  return valdo::text::EqualsNoCase(session.Option(key), "true");
}

}  // namespace

void CProjectView::AttachContextMenu() {
  Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Tree(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex item = Tree()->indexAt(at);
    if (!item.isValid()) return;
    // The clicked node becomes current before the menu is built, because MakeContextMenu and the
    // commands run from it work on the selection, not on the click position.
    Tree()->setCurrentIndex(item);
    if (auto menu = MakeContextMenu())
      if (unsigned id = menu->TrackPopup(Tree()->viewport()->mapToGlobal(at))) frame_.RunCommand(id);
  });
  // The default lock question, a member so that it can be replaced. Cancel gives nullopt, which
  // differs from OK with both boxes off; in the pair, apply comes first and include-child-packages
  // second.
  askUserLock = [this](int status) -> std::optional<std::pair<bool, bool>> {
    CSetUserLockDialog dialog(this);
    dialog.SetLockState(status);
    if (dialog.DoModal() != valdo::win::IDOK) return std::nullopt;
    return std::make_pair(dialog.GetApplyLock(), dialog.GetIncludeChildPackages());
  };
}

// Gathers what the menus need to know about an element by asking its object for the package
// interface first and the requirement interface second. If neither answers, the facts keep their
// default values.
TreeNodeFacts CProjectView::FactsOf(int32_t element) {
  TreeNodeFacts facts;
  com::ComPtr<com::IDispatch> object = model_->Element(element);
  if (auto package = object.As<tessaly::_Package>()) {
    facts.kind = TreeNodeFacts::Kind::Package;
    auto trash = data_.GetTrashPackage();
    // Without a trash package this stays false; otherwise identity is decided by comparing the
    // TLAID with the handle asked for.
    facts.isTrashPackage = trash && trash->get_TLAID() == element;
    facts.inTrash = package->IsInTrash();
    facts.presetCategory = package->GetSpecifyRequirementCategoryName();
  } else if (auto requirement = object.As<tessaly::_Requirement>()) {
    facts.kind = TreeNodeFacts::Kind::Requirement;
    facts.inTrash = requirement->IsInTrash();
    facts.isChange = requirement->get_IsChange();
    facts.isApproved = requirement->get_IsApproved();
  }
  return facts;
}

TreeMenuContext CProjectView::MenuContext() const {
  TreeMenuContext c;
  c.readOnly = data_.m_bReadOnly;
  c.threePane = frame_.IsThreePane();
  c.sortByID = model_->IsSortByID();
  c.requireLock = requireLock_;
  // All three options must be on: switching off CanDelete alone makes the menus treat the trash as
  // not shown.
  c.trashShown = IsTrue(session_, "CanDelete") && IsTrue(session_, "UseTrash") && IsTrue(session_, "ShowTrash");
  return c;
}

std::unique_ptr<valdo::ui::CommandMenu> CProjectView::MakeContextMenu() {
  const int32_t element = GetSelectedElementID();
  if (!element) return nullptr;
  auto menu = std::make_unique<valdo::ui::CommandMenu>();
  // Loading an empty entry list hands the menu its command images; the entries themselves come
  // from Build below.
  menu->Load(std::vector<valdo::ui::MenuEntry>{}, &CommandImages());
  ProjectTreeMenus::Build(*menu, FactsOf(element), MenuContext(), data_);
  // An empty menu is reported as null, so the caller's single test covers both "nothing selected"
  // and "nothing to offer".
  if (menu->ItemCount() == 0) return nullptr;
  return menu;
}

// The result says whether this tree decides the command's state, and enabled carries the decision.
// For a command that is not a New command it returns false and leaves enabled untouched.
bool CProjectView::CommandEnabledState(uint32_t commandId, bool& enabled) {
  const bool isNew = commandId == kCmdNewPackage || commandId == kCmdNewRequirement ||
                     (commandId >= kFirstNewRequirementCommand &&
                      commandId < kFirstNewRequirementCommand + kMaxNewRequirementItems);
  if (!isNew) return false;
  // Read-only is tested ahead of the cache, so an answer stored as enabled cannot win while the
  // project is read-only.
  if (data_.m_bReadOnly) {
    enabled = false;
    return true;
  }
  int32_t element = GetSelectedElementID();
  // With nothing selected, the New commands are judged as if the root package were selected.
  // Without a root package either, they are disabled.
  if (!element && data_.GetRootPackage()) element = data_.GetRootPackage()->get_TLAID();
  if (!element) {
    enabled = false;
    return true;
  }
  // Answers are kept by element handle, which spares FactsOf its object calls on repeated state
  // queries. A change that alters the facts of an element or the menu context must also invalidate
  // this cache, or the old state may be shown.
  if (auto cached = newEnable_.Get(element)) {
    enabled = *cached;
    return true;
  }
  enabled = ProjectTreeMenus::NewEnabled(FactsOf(element), MenuContext());
  newEnable_.Put(element, enabled);
  return true;
}

void CProjectView::BroadcastFromTree(int kind, int32_t value, int32_t param, bool withSender) {
  CDorvaneHint hint;
  if (withSender) hint.SetSender(this);
  hint.SetValue(value);
  hint.SetParam(param);
  frame_.UpdateAllViews(kind, &hint);
}

// Returns true for a command handled here, even when the selection does not suit it and nothing
// happens; passing such a command on would let the base class act on it.
bool CProjectView::OnCommand(uint32_t commandId) {
  const int32_t element = GetSelectedElementID();
  const QModelIndex current = Tree()->currentIndex();
  switch (commandId) {
    // The general properties command is turned into the requirement or package one by the kind of
    // the current node, so the checks and dialogs exist once.
    case kTreeProperties:
      if (!current.isValid()) return true;
      if (model_->KindOf(current) == Kind::Requirement) return OnCommand(kCmdRequirementProperties);
      return OnCommand(kCmdPackageProperties);
    case kCmdRequirementProperties: {
      if (!current.isValid() || model_->KindOf(current) != Kind::Requirement) return true;
      // The selection is broadcast in both layouts. With three panes that is all that happens;
      // otherwise a dialog opens as well, provided a factory is registered and the window accepts
      // the requirement.
      BroadcastFromTree(hint::kSelectElement, element, 0, true);
      if (frame_.IsThreePane()) return true;
      auto& factory = frame_.Registry().factories.requirementDialog;
      if (!factory) return true;
      if (auto window = factory(frame_, kRequirementDialogNormal); window && window->SetRequirement(element))
        window->Exec();
      return true;
    }
    case kCmdPackageProperties: {
      // Whatever is not a requirement passes as a package here, the root included, which then gets
      // its own dialog class.
      if (!current.isValid() || model_->KindOf(current) == Kind::Requirement) return true;
      const bool root = model_->KindOf(current) == Kind::Root;
      std::unique_ptr<CPackagePropertyDialog> dialog =
          root ? std::make_unique<CPackageRootDialog>(frame_, this) : std::make_unique<CPackagePropertyDialog>(frame_, this);
      dialog->SetPackageTLAID(element);
      dialog->DoModal();
      return true;
    }
    case kCmdNewPackage: {
      if (!current.isValid()) return true;
      CPackagePropertyDialog dialog(frame_, this);
      dialog.SetParentTLAID(element);
      // The parent's lock is checked before the dialog opens, so the user does not fill in a
      // package that cannot be added. Zero means no objection; another value is the string
      // resource to show.
      if (const int refusal = dialog.GetParentLockMessage()) {
        ShowMessageBox(ResourceString(static_cast<uint32_t>(refusal)));
        return true;
      }
      dialog.DoModal();
      return true;
    }
    case kCmdPackageStatusReport: {
      WaitCursor wait;
      CShowProjectStatusCount dialog(data_, this);
      dialog.SetPackageID(element);
      dialog.DoModal();
      return true;
    }
    case kCmdNewRequirement:
      // The plain command passes -1 where the numbered commands below pass an index.
      if (element) frame_.NewRequirement(element, -1);
      return true;
    case kMoveUp:
    case kTreeMoveUpButton: Reorder(-1); return true;
    case kMoveDown:
    case kTreeMoveDownButton: Reorder(1); return true;
    case kCmdDeleteRelationship: DeleteRelationship(); return true;
    case kCmdEmptyTrash: EmptyTheTrash(); return true;
    case kCmdUserLock: UserLock(); return true;
    default: break;
  }
  // The offset from the first command is the index handed on: kFirstNewRequirementCommand + 2
  // gives 2. The upper bound is exclusive and matches the test in CommandEnabledState.
  if (commandId >= kFirstNewRequirementCommand && commandId < kFirstNewRequirementCommand + kMaxNewRequirementItems) {
    if (element) frame_.NewRequirement(element, static_cast<int>(commandId - kFirstNewRequirementCommand));
    return true;
  }
  return CTreeDialog::OnCommand(commandId);
}

// Moves the current node one row up (-1) or down (1) by swapping positions with its neighbour. It
// does nothing when sorted by ID, since swapped positions would not show in that order.
void CProjectView::Reorder(int direction) {
  if (model_->IsSortByID()) return;
  const QModelIndex current = Tree()->currentIndex();
  // Nodes without a parent, at the top level of the tree, are not reordered.
  if (!current.isValid() || !current.parent().isValid()) return;
  const QModelIndex neighbour = current.siblingAtRow(current.row() + direction);
  if (!neighbour.isValid()) return;
  const bool package = model_->KindOf(current) != Kind::Requirement;
  // Packages and requirements swap just with their own kind; at the border between the two groups
  // the move stops.
  if (package != (model_->KindOf(neighbour) != Kind::Requirement)) return;
  WaitCursor wait;
  // The handle is kept because sorting moves rows; the index to select afterwards is looked up
  // from it again.
  const int32_t element = model_->HandleOf(current);
  if (!SwapSiblings(data_, element, model_->HandleOf(neighbour))) return;
  // Only this tree changes: the positions were swapped in the project, no one else shows them.
  model_->RefreshNode(current);
  model_->RefreshNode(model_->IndexOf(model_->HandleOf(neighbour)));
  // Both nodes are refreshed before the sort, so that it compares the new positions.
  model_->SortChildren(current.parent());
  Tree()->setCurrentIndex(model_->IndexOf(element));
}

void CProjectView::EmptyTheTrash() {
  if (ShowMessageBox(ResourceString(300), valdo::win::MB_OKCANCEL) != valdo::win::IDOK) return;
  // Declared outside the block so that the wait cursor and the progress window are gone before the
  // failure message appears.
  bool done;
  {
    WaitCursor wait;
    CProgressWindow progress(&frame_, QStringLiteral("Empty Trash"), 0);
    done = EmptyTrash(
        data_,
        [this, &progress](int32_t handle) {
          // Deletions are broadcast one by one while the work runs, so views follow along even if
          // EmptyTrash fails later; Pump then lets the progress window react.
          BroadcastFromTree(hint::kElementDeleted, handle, 0, false);
          progress.Pump();
        },
        [&progress](int deleted, int total) {
          progress.SetTotal(total);
          // A report with deleted at 0 sets the total alone; later ones advance the bar.
          if (deleted > 0) progress.SetDone(deleted);
        });
  }
  if (!done) ShowMessageBox(ResourceString(407));
}

void CProjectView::DeleteRelationship() {
  if (!IsTrue(session_, "CanDelete")) {
    ShowMessageBox(ResourceString(148));
    return;
  }
  auto requirement = model_->Element(GetSelectedElementID()).As<tessaly::_Requirement>();
  if (!requirement) return;
  CRelationDeleteDialog dialog(session_, requirement, {}, this);
  // Any result other than 1 means there is no removed relation to announce, so no hint goes out.
  if (dialog.DeleteRelation() != 1) return;
  // The hint carries the source in its value and the target in its param.
  BroadcastFromTree(hint::kRelationDeleted, dialog.GetSourceID(), dialog.GetTargetID(), true);
}

void CProjectView::UserLock() {
  const int32_t element = GetSelectedElementID();
  if (!element) return;
  UserLockSteps steps;
  steps.message = [](const std::string& text) { ShowMessageBox(text); };
  steps.askLock = askUserLock;
  // ApplyUserLock gets its messages, question and broadcasts as functions, so the locking steps
  // themselves need no window.
  steps.broadcast = [this](int kind, int32_t value, int32_t param) { BroadcastFromTree(kind, value, param, false); };
  ApplyUserLock(data_, element, steps);
  // The marks are read after a pause that merges several changes into one read; the repaint below
  // does not wait for it.
  RefreshLockMarks();
  Tree()->viewport()->update();
}

}  // namespace dorvane
