/*
 * Connects the project tree model to its tree widget and to the rest of the frame. User actions go
 * out as frame commands or as a selection hint, and hints come in through OnUpdateSheet, which
 * picks the matching refresh, insert, remove or select step. Elements are passed around by handle
 * and looked up again after a change, because model indexes go stale when rows move.
 */
#include "trees/projectview.h"

#include <QTreeView>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/messagebox.h"
#include "shell/pages/sheetproperty.h"
#include "shell/tracelog.h"
#include "tessaly/locks.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace com = valdo::com;
using Kind = ProjectTreeModel::Kind;

// The model is set before currentChanged is connected, because setModel gives the tree a new
// selection model. RefreshTree comes last, since it needs requireLock_, the timer and the
// connections in place.
CProjectView::CProjectView(CMainFrame& frame, CDorvaneData& data, QWidget* parent)
    : CTreeDialog(frame, parent), data_(data) {
  TraceLogText("CProjectView::OnInitDialog START\n");
  model_ = std::make_unique<ProjectTreeModel>(data_, session_, &ElementImages());
  Tree()->setModel(model_.get());
  // Starting a running timer restarts its delay, so a burst of RefreshLockMarks calls ends in a
  // single read of the locks.
  lockTimer_.setSingleShot(true);
  lockTimer_.setInterval(kLockMarkDelayMs);
  connect(&lockTimer_, &QTimer::timeout, this, &CProjectView::ReadLockMarks);
  connect(Tree(), &QTreeView::clicked, this, &CProjectView::OnClicked);
  connect(Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnCurrentChanged(current); });
  requireLock_ = data_.m_bRequireLock;
  connect(Tree(), &CDorvaneTreeCtrl::beginDrag, this, &CProjectView::OnBeginDrag);
  frame_.Drag().addTarget(Tree()->viewport(), this);
  Tree()->onDoubleClick = [this](const QModelIndex&) {
    if (valdo::text::EqualsNoCase(session_.Option("TreeItemDblClickExpand"), "true")) return false;
    OnPropertiesCommand();
    return true;
  };
  Tree()->onEnter = [this] { OnPropertiesCommand(); };
  AttachContextMenu();
  RefreshTree();
  TraceLogText("CProjectView::OnInitDialog END\n");
}

CProjectView::~CProjectView() {
  // The view goes before its model.
  Tree()->setModel(nullptr);
}

void CProjectView::RefreshTree() {
  Tree()->ClearDecorations();
  const bool byId = model_->IsSortByID();
  // Under ID order the tree position does not decide the row, so moving up or down would show no
  // effect.
  EnableToolButton(kTreeMoveUpButton, !byId);
  EnableToolButton(kTreeMoveDownButton, !byId);
  const std::string message = model_->Rebuild();
  if (model_->rowCount() == 0) {
    if (!message.empty()) ShowMessageBox(message);
    return;
  }
  RefreshLockMarks();
  const QModelIndex root = model_->index(0, 0);
  // A message with a single row means that the root's own list failed, so there is nothing to
  // expand. With two rows the trash failed, and the root can still be expanded.
  if (message.empty() || model_->rowCount() > 1) {
    if (!valdo::text::EqualsNoCase(session_.Option("RootPackageTreeOnlyExpand"), "true")) ExpandPackageLevels(root);
  }
  Tree()->expand(root);
  Tree()->setCurrentIndex(root);
  if (!message.empty()) ShowMessageBox(message);
}

// Goes down through packages only and expands the children, not the given node itself. The index
// child survives its own Load, because the new rows go below it and not beside it.
void CProjectView::ExpandPackageLevels(const QModelIndex& index) {
  const int rows = model_->rowCount(index);
  for (int r = 0; r < rows; ++r) {
    const QModelIndex child = model_->index(r, 0, index);
    if (model_->KindOf(child) == Kind::Requirement) continue;
    auto package = model_->Element(model_->HandleOf(child)).As<tessaly::_Package>();
    if (!package) continue;
    auto list = package->GetChildList();
    if (list && list->get_HasElement()) continue;
    model_->Load(child);
    Tree()->expand(child);
    ExpandPackageLevels(child);
  }
}

int32_t CProjectView::GetSelectedElementID() { return model_->HandleOf(Tree()->currentIndex()); }

// Answers an index into m_aCategoryNames, or -1 when the package prescribes none or an unknown
// name: with the names "A", "B", "C", a package that specifies "C" gives 2. For a requirement, its
// parent package decides.
int CProjectView::GetNewRequirementCategory(int32_t parent) {
  auto element = model_->Element(parent);
  com::ComPtr<tessaly::_Package> package;
  if (auto requirement = element.As<tessaly::_Requirement>())
    package = model_->Element(requirement->GetParentPackageTLAID()).As<tessaly::_Package>();
  else
    package = element.As<tessaly::_Package>();
  if (!package) return -1;
  std::string name = package->GetSpecifyRequirementCategoryName();
  if (name == "#NonSpecify" || name.empty()) return -1;
  for (size_t i = 0; i < data_.m_aCategoryNames.size(); ++i)
    if (data_.m_aCategoryNames[i] == name) return static_cast<int>(i);
  return -1;
}

int32_t CProjectView::ParentHandleOf(int32_t handle) {
  auto element = model_->Element(handle);
  if (auto requirement = element.As<tessaly::_Requirement>()) return requirement->get_ParentTLAID();
  if (auto package = element.As<tessaly::_Package>()) return package->get_ParentTLAID();
  return -1;
}

// Climbs until it meets a mapped parent, then loads level by level on the way back. For D under C
// under the root, with only the root mapped, it loads the root, which maps C, and then C, which
// maps D. True does not prove that the element itself got a node, so callers test IsMapped again.
bool CProjectView::ExpandToElement(int32_t handle) {
  const int32_t parent = ParentHandleOf(handle);
  if (parent <= 0) return false;
  if (!model_->IsMapped(parent) && !(ExpandToElement(parent) && model_->IsMapped(parent))) return false;
  const QModelIndex index = model_->IndexOf(parent);
  model_->Load(index);
  Tree()->expand(index);
  return true;
}

bool CProjectView::SelectElement(int32_t handle) {
  if (!model_->IsMapped(handle) && !(ExpandToElement(handle) && model_->IsMapped(handle))) return false;
  const QModelIndex index = model_->IndexOf(handle);
  Tree()->setCurrentIndex(index);
  Tree()->scrollTo(index);
  return true;
}

void CProjectView::RefreshLockMarks() {
  if (requireLock_) lockTimer_.start();
}

// Old marks go first, so a released lock loses its mark even when no list comes back.
void CProjectView::ReadLockMarks() {
  Tree()->ClearItemMarks();
  auto locks = data_.GetSecurityLockStatuses().As<tessaly::_LockItemList>();
  if (locks) {
    const int32_t count = locks->Count();
    for (int32_t i = 0; i < count; ++i)
      if (auto item = locks->GetAt(i)) Tree()->SetItemMark(item->get_TLAID(), item->get_Status());
  }
  Tree()->viewport()->update();
}

// Loading the parent's level may already bring the new element in. InsertElement is needed only
// when that level was loaded before the element existed.
void CProjectView::ShowElement(int32_t handle) {
  const int32_t parent = ParentHandleOf(handle);
  if (parent < 0) return;
  ExpandToElement(handle);
  QModelIndex node = model_->IndexOf(handle);
  if (!node.isValid() && model_->IsMapped(parent)) node = model_->InsertElement(handle, model_->IndexOf(parent));
  if (!node.isValid()) return;
  model_->SortChildren(node.parent());
  Tree()->scrollTo(model_->IndexOf(handle));
  RefreshLockMarks();
}

void CProjectView::RemoveElement(int32_t handle) {
  const QModelIndex node = model_->IndexOf(handle);
  if (!node.isValid()) return;
  // The neighbour is found before the removal and kept as a handle, because its index may not
  // outlive the change. An invalid index gives 0.
  const QModelIndex above = Tree()->indexAbove(node);
  const int32_t previous = model_->HandleOf(above);
  model_->RemoveNode(node);
  // Above the root there is nothing to select.
  if (previous != 0)
    Tree()->setCurrentIndex(model_->IndexOf(previous));
  else
    Tree()->selectionModel()->clearCurrentIndex();
}

// The node is refreshed before it is moved, so MoveNode places it by its new key. If the new
// parent has no node or is not loaded, MoveNode removes the row and there is nothing left to sort.
void CProjectView::RefreshElement(int32_t handle) {
  QModelIndex node = model_->IndexOf(handle);
  if (!node.isValid()) return;
  model_->RefreshNode(node);
  const int32_t parent = ParentHandleOf(handle);
  node = model_->IndexOf(handle);
  if (parent > 0 && node.parent().isValid() && model_->HandleOf(node.parent()) != parent) {
    const QModelIndex moved = model_->MoveNode(node, model_->IndexOf(parent));
    if (!moved.isValid()) return;
    node = moved;
  }
  model_->SortChildren(node.parent());
}

void CProjectView::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  CTreeDialog::OnUpdateSheet(kind, hint);
  newEnable_.OnUpdate(kind);
  const int32_t value = hint ? hint->GetValue() : 0;
  switch (kind) {
    case hint::kElementChanged: ShowElement(value); break;
    case hint::kElementDeleted: RemoveElement(value); break;
    case hint::kSelectElement:
    case hint::kSelectFromOutside: SelectElement(value); break;
    case hint::kRefreshElement: RefreshElement(value); break;
    case hint::kElementTrashed:
      RefreshLockMarks();
      RefreshElement(value);
      break;
    case hint::kRowsImported: RefreshTree(); break;
    case hint::kFrameCommand:
      if (value == hint::kLoginUserChanged)
        RefreshLockMarks();
      else if (value == hint::kLocateInProjectTree && hint)
        SelectElement(hint->GetParam());
      break;
    case hint::kOptionsChanged:
      if (value == 11 || value == 12 || value == 19)
        RefreshTree();
      else if (value == kOptionGroupFonts)
        ApplyTreeFont();
      break;
    default: break;
  }
}

void CProjectView::OnClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  CDorvaneHint hint;
  hint.SetSender(this);
  hint.SetValue(model_->HandleOf(index));
  frame_.UpdateAllViews(hint::kSelectElement, &hint);
}

void CProjectView::OnPropertiesCommand() {
  const Kind kind = model_->KindOf(Tree()->currentIndex());
  if (!Tree()->currentIndex().isValid()) return;
  if (kind == Kind::Requirement)
    frame_.RunCommand(kRequirementProperties);
  else
    frame_.RunCommand(kPackageProperties);
}

// Runs for clicks, keys and SelectElement alike, so the button follows the current node however it
// was chosen.
void CProjectView::OnCurrentChanged(const QModelIndex& current) {
  if (!current.isValid()) return;
  const Kind kind = model_->KindOf(current);
  if (kind == Kind::Requirement)
    EnableToolButton(kTreeProperties, !frame_.IsThreePane());
  else
    EnableToolButton(kTreeProperties, true);
}

// The view's model keeps a reference to the frame's data, so the data must exist here and outlive
// the view.
void RegisterProjectTree(ProgramRegistry& registry) {
  registry.commands.SetHandler(32898, [](CMainFrame& frame) {
    if (!frame.Data()) return;
    auto view = std::make_unique<CProjectView>(frame, *frame.Data());
    frame.GetLeftView()->AddSheet(std::make_unique<SheetProperty>(std::string("Project"), "", std::move(view), kTreePage));
  });
}

}  // namespace dorvane

#include "moc_projectview.cpp"
