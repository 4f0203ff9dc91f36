/*
 * Keeps a Qt item model in step with a forest of requirement relationships. The forest decides
 * which nodes exist and reports them through the listener methods, which create, fill or remove
 * the matching rows. A vector leads from a node number to its row, and two data roles lead from a
 * row back to its node and handle. Gestures go the other way: expanding a row asks the forest for
 * children, a click sends a selection hint to the other views. A refresh empties model, maps and
 * forest before it collects the requirements and builds the top level.
 */
#include "trees/relationshiptree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>

#include "data/dorvanedata.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "trees/sidetreecommon.h"

namespace dorvane {

namespace com = valdo::com;
using namespace treecmd;

namespace {
constexpr uint32_t kAllowExpandCirculated = 32985;
constexpr uint32_t kMayBeDeleted = 239;

// The handles of the requirements a requirement is related to in the kind; none when the
// library gives no list.
std::optional<std::vector<int32_t>> RelatedHandles(tessaly::_Requirement& requirement, int kind) {
  auto list = requirement.GetRelatedRequirements(kind);
  if (!list) return std::nullopt;
  std::vector<int32_t> handles;
  const int32_t count = list->Count();
  handles.reserve(size_t(count));
  // Entries that are no requirement are left out, so the result can be shorter than Count(): three
  // entries with one of another type give two handles.
  for (int32_t i = 0; i < count; ++i)
    if (auto related = list->GetAt(i).As<tessaly::_Requirement>()) handles.push_back(related->get_TLAID());
  return handles;
}
}  // namespace

CTreeRelationship::CTreeRelationship(CMainFrame& frame, CDorvaneData& data, int mode, QWidget* parent)
    : CTreeDialog(frame, parent),
      data_(data),
      forest_(
          mode,
          [this](int32_t handle, int kind) -> std::optional<std::vector<int32_t>> {
            // The requirement is looked up anew at each call. A handle that names none gives
            // nullopt, which the forest can tell from the empty list of a requirement without
            // relations.
            auto requirement = data_.GetElementByTLAID(handle).As<tessaly::_Requirement>();
            if (!requirement) return std::nullopt;
            return RelatedHandles(*requirement, kind);
          },
          [this](int32_t handle) {
            auto requirement = data_.GetElementByTLAID(handle).As<tessaly::_Requirement>();
            return requirement && !requirement->IsInTrash();
          },
          this) {
  nodePrototype_.setEditable(false);
  placeholderPrototype_.setEditable(false);
  // Handle 0 marks a placeholder row: clicks, activation, expansion and the context menu all stop
  // at it. An invalid index reads as 0 too, so one test covers both cases.
  placeholderPrototype_.setData(0, kHandleRole);
  placeholderPrototype_.setData(-1, kNodeRole);
  Tree()->setModel(&model_);
  Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Tree(), &QTreeView::expanded, this, &CTreeRelationship::OnExpanded);
  connect(Tree(), &QTreeView::clicked, this, &CTreeRelationship::OnClicked);
  connect(Tree(), &QTreeView::activated, this, &CTreeRelationship::OnActivated);
  connect(Tree(), &QWidget::customContextMenuRequested, this, &CTreeRelationship::ShowContextMenu);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    EnableToolButton(kTreeProperties, current.data(kHandleRole).toInt() != 0 && !frame_.IsThreePane());
  });
  EnableToolButton(kTreeProperties, !frame_.IsThreePane());
  EnableToolButton(kExpandAll, false);
  EnableToolButton(kCollapseAll, false);
  EnableToolButton(kTreeOptions, true);
  // Comes last, because the build calls NodeAdded, which clones the prototypes prepared above.
  RefreshTree();
}

CTreeRelationship::~CTreeRelationship() {
  // Members are still alive in this body but go right after it, so the forest is cut off first and
  // cannot call back into a tree that is being destroyed.
  forest_.SetListener(nullptr);
  // The view belongs to the base class, which is destroyed after model_, so it has to let go of
  // the model here.
  Tree()->setModel(nullptr);
}

void CTreeRelationship::RefreshTree() {
  // Deletes the row items, so items_ has to be emptied along with it: its raw pointers must not
  // outlive the rows.
  model_.clear();
  Tree()->ClearDecorations();
  items_.clear();
  highlighted_.clear();
  forest_.Clear();
  unreadableShown_ = false;
  auto root = data_.GetRootPackage();
  if (!root) return;
  // Lives until the function returns and so spans both the collecting walk and the building of the
  // top level.
  CDorvaneData::RelationsHeld held(data_);
  // The walk has the requirement at hand: no lookup by its handle.
  WalkRequirements(root->GetChildList(), [this](tessaly::_Requirement& requirement) {
    return forest_.Collect(requirement.get_TLAID(), RelatedHandles(requirement, forest_.Opposite()));
  });
  // The view hears of the top level once rather than once per row.
  pendingTop_.emplace();
  // NodeAdded runs within this call and, finding pendingTop_ set, gathers the top-level items
  // there instead of adding them to the model.
  forest_.BuildTopLevel();
  QList<QStandardItem*> top = std::move(*pendingTop_);
  // Reset so that top-level nodes added later, for instance after a changed relation, go straight
  // to the model.
  pendingTop_.reset();
  model_.invisibleRootItem()->appendRows(top);
}

QModelIndex CTreeRelationship::IndexOfNode(int node) const {
  // A negative number, one past the end and a removed node all give an invalid index.
  if (node < 0 || node >= static_cast<int>(items_.size()) || !items_[size_t(node)]) return {};
  return items_[size_t(node)]->index();
}

void CTreeRelationship::SetNodeLook(QStandardItem* item, int32_t handle) {
  auto requirement = data_.GetElementByTLAID(handle).As<tessaly::_Requirement>();
  // Without a requirement the row keeps the text and icon it had.
  if (!requirement) return;
  item->setText(QString::fromStdString(GetItemText(*requirement)));
  const int image = RequirementNodeImage(*requirement);
  item->setIcon(ElementImages().Icon(image));
}

void CTreeRelationship::NodeAdded(int node) {
  const RelationshipForest::Node& n = forest_.NodeAt(node);
  QStandardItem* item = nodePrototype_.clone();
  item->setData(n.handle, kHandleRole);
  item->setData(node, kNodeRole);
  SetNodeLook(item, n.handle);
  // A single dummy child makes the view offer the row for expansion before its real children are
  // read.
  if (n.placeholder) item->appendRow(placeholderPrototype_.clone());
  // Numbers may arrive with gaps: with three slots, node 5 grows the vector to six, and slots 3
  // and 4 stay null until their nodes are reported. A parent needs its slot filled before its
  // children come, as they are appended to its item.
  if (items_.size() <= size_t(node)) items_.resize(size_t(node) + 1, nullptr);
  items_[size_t(node)] = item;
  if (n.parent < 0 && pendingTop_)
    pendingTop_->append(item);
  else if (n.parent < 0)
    model_.appendRow(item);
  else
    items_[size_t(n.parent)]->appendRow(item);
  if (n.circled) Tree()->AddCircledItem(item->index());
}

void CTreeRelationship::NodeRemoved(int node) {
  QStandardItem* item = items_[size_t(node)];
  // The slot is nulled, not erased, because the other nodes' numbers are positions in this vector.
  items_[size_t(node)] = nullptr;
  highlighted_.erase(std::remove(highlighted_.begin(), highlighted_.end(), node), highlighted_.end());
  if (!item) return;
  // parent() is null for a top-level item, hence the second branch. Removing a row deletes
  // everything below it, so nodes under it have to be reported before it, or their slots would
  // point at deleted items.
  if (QStandardItem* parent = item->parent())
    parent->removeRow(item->row());
  else
    model_.removeRow(item->row());
}

void CTreeRelationship::PlaceholderRemoved(int node) {
  // Takes away every child row, so it has to run before real children are appended.
  if (QStandardItem* item = items_[size_t(node)]) item->removeRows(0, item->rowCount());
}

void CTreeRelationship::Unreadable() { ShowMessageBox(ResourceString(kMayBeDeleted)); }

void CTreeRelationship::CycleEntry(int32_t handle) {
  auto requirement = data_.GetElementByTLAID(handle).As<tessaly::_Requirement>();
  TraceLog("%s %d", requirement ? requirement->get_Name().c_str() : "", handle);
}

void CTreeRelationship::OnExpanded(const QModelIndex& index) {
  const int node = index.data(kNodeRole).toInt();
  // Has to precede the lookup below: a placeholder row carries node number -1, which is no valid
  // node.
  if (index.data(kHandleRole).toInt() == 0) return;
  // Without a placeholder there is nothing left to load, so collapsing and expanding again reads
  // nothing.
  if (!forest_.NodeAt(node).placeholder) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  forest_.Expand(node);
  QApplication::restoreOverrideCursor();
}

void CTreeRelationship::HighlightOccurrences(int32_t handle, bool select) {
  // A handle of another kind of element leaves the present bold rows as they are.
  if (!data_.GetElementByTLAID(handle).As<tessaly::_Requirement>()) return;
  for (int node : highlighted_)
    if (QStandardItem* item = items_[size_t(node)]) item->setData(QVariant(), Qt::FontRole);
  highlighted_.clear();
  QFont bold = Tree()->font();
  bold.setBold(true);
  for (int node : forest_.Occurrences(handle)) {
    if (QStandardItem* item = items_[size_t(node)]) {
      item->setData(bold, Qt::FontRole);
      highlighted_.push_back(node);
    }
  }
  // Making a row current emits no clicked signal, so a selection that came from another view is
  // not sent out again by OnClicked.
  if (select && !highlighted_.empty()) Tree()->setCurrentIndex(IndexOfNode(highlighted_.front()));
}

int32_t CTreeRelationship::GetSelectedElementID() { return Tree()->currentIndex().data(kHandleRole).toInt(); }

void CTreeRelationship::OnClicked(const QModelIndex& index) {
  const int32_t handle = index.data(kHandleRole).toInt();
  if (handle == 0) return;
  // No selecting here: the user may have clicked a later occurrence, and selecting would jump to
  // the first.
  HighlightOccurrences(handle, false);
  CDorvaneHint hint;
  hint.SetSender(this);
  hint.SetValue(handle);
  frame_.UpdateAllViews(hint::kSelectElement, &hint);
}

void CTreeRelationship::OnActivated(const QModelIndex& index) {
  const int32_t handle = index.data(kHandleRole).toInt();
  if (handle == 0) return;
  // Activation from the keyboard comes without a click, so the highlighting and the hint are done
  // here as well.
  OnClicked(index);
  OpenRequirementWindow(frame_, handle);
}

bool CTreeRelationship::RouteCommand(uint32_t commandId) {
  switch (commandId) {
    case kTreeProperties: frame_.RunCommand(kProperties); return true;
    case kNewRequirement: return true;
    case kExpandAll:
    case kCollapseAll: return true;
    case kTreeOptions: ShowOptionsMenu(); return true;
    default: return CTreeDialog::RouteCommand(commandId);
  }
}

// True means the state was decided here and enabled is set; on false, enabled is left as the
// caller had it.
bool CTreeRelationship::CommandEnabledState(uint32_t commandId, bool& enabled) {
  if (commandId == kNewRequirement || commandId == kAllowExpandCirculated) {
    enabled = false;
    return true;
  }
  return false;
}

void CTreeRelationship::ShowOptionsMenu() {
  QMenu menu(this);
  QAction* allow = menu.addAction(QStringLiteral("Allow Expand Circulated Elements"));
  allow->setEnabled(false);
  QAction* button = ToolButton(kTreeOptions);
  // The button's widget can be missing, and the menu then opens at the mouse pointer instead of
  // below the button.
  QWidget* widget = button ? ToolBar()->widgetForAction(button) : nullptr;
  menu.exec(widget ? widget->mapToGlobal(QPoint(0, widget->height())) : QCursor::pos());
}

void CTreeRelationship::ShowContextMenu(const QPoint& pos) {
  const QModelIndex index = Tree()->indexAt(pos);
  if (!index.isValid() || index.data(kHandleRole).toInt() == 0) return;
  // The commands below are run without a handle, so the row under the pointer has to be the
  // current one before any of them starts.
  Tree()->setCurrentIndex(index);
  QMenu menu(this);
  QAction* properties = AddCommandItem(menu, frame_, kProperties, this, [this] { frame_.RunCommand(kProperties); });
  properties->setEnabled(!frame_.IsThreePane());
  menu.setDefaultAction(properties);
  AddCommandItem(menu, frame_, kNewRequirement)->setEnabled(false);
  for (uint32_t id : {kDestinationRequirements, kSourceRequirements, kRelationshipMap}) {
    QAction* action = AddCommandItem(menu, frame_, id, this, [this, id] { frame_.RunCommand(id); });
    if (id == kRelationshipMap && data_.m_bReadOnly) action->setEnabled(false);
  }
  menu.exec(Tree()->viewport()->mapToGlobal(pos));
}

void CTreeRelationship::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  CTreeDialog::OnUpdateSheet(kind, hint);
  // The meaning depends on the kind: a frame command has its code in value and the handle in
  // param, while the selection kinds carry the handle in value. A missing hint reads as zeros.
  const int32_t value = hint ? hint->GetValue() : 0;
  const int32_t param = hint ? hint->GetParam() : 0;
  switch (kind) {
    case hint::kElementChanged:
      if (data_.GetElementByTLAID(value).As<tessaly::_Requirement>()) forest_.OnElementChanged(value);
      break;
    case hint::kElementDeleted:
    // No lookup beforehand, since a deleted element may no longer be found; the bare handle is
    // passed on.
    case hint::kElementTrashed: forest_.OnElementDeleted(value); break;
    case hint::kRefreshElement:
      // Redoes just the text and icon of each occurrence; the shape of the tree stays.
      for (int node : forest_.Occurrences(value))
        if (QStandardItem* item = items_[size_t(node)]) SetNodeLook(item, value);
      break;
    case hint::kRelationAdded:
      forest_.OnRelationAdded(value, param);
      Tree()->viewport()->update();
      break;
    case hint::kRelationDeleted:
      forest_.OnRelationRemoved(value, param);
      Tree()->viewport()->update();
      break;
    case hint::kSelectElement:
    case hint::kSelectFromOutside: HighlightOccurrences(value, true); break;
    case hint::kFrameCommand:
      if (value == hint::kLocateInProjectTree) HighlightOccurrences(param, true);
      break;
    case hint::kRowsImported: RefreshTree(); break;
    case hint::kOptionsChanged:
      if (value == 11)
        RefreshTree();
      else if (value == kOptionGroupFonts)
        ApplyTreeFont();
      break;
    default: break;
  }
}

}  // namespace dorvane

#include "moc_relationshiptree.cpp"
