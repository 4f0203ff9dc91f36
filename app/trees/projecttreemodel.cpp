/*
 * Keeps a tree of nodes below a hidden top node and presents it to Qt views. Rebuild creates the
 * top rows with their first level, Load adds a further level on demand, and both get their nodes
 * from MakeNode and MakeLevel. A node is owned by its parent's children vector, while map_ and the
 * model indexes refer to it by address, so it may change vectors but must leave map_ before it is
 * destroyed.
 */
#include "trees/projecttreemodel.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <algorithm>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "shell/tracelog.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "ui/images/imagelist.h"

namespace dorvane {

namespace com = valdo::com;

// With showId and addPackageId, "P1", "R2" and "Login" give "P1R2 Login". Without showId, or with
// empty IDs, the name stands alone and gets no leading space.
std::string RequirementNodeText(bool showId, bool addPackageId, const std::string& packageId,
                                const std::string& requirementId, const std::string& name) {
  std::string text;
  if (showId) {
    if (addPackageId) text = packageId;
    text += requirementId;
  }
  if (!text.empty()) text += ' ';
  return text + name;
}

std::string PackageNodeText(bool showId, const std::string& packageId, const std::string& name) {
  if (showId && !packageId.empty()) return packageId + " " + name;
  return name;
}

// The children vector owns the nodes below. The raw parent pointer is null in the hidden top node
// and in a node fresh from MakeNode, until the caller sets it.
struct ProjectTreeModel::Node {
  int32_t handle = 0;
  Kind kind = Kind::Package;
  QString text;
  int image = -1;
  int selectedImage = -1;
  SortKey key;
  bool hasElements = false;  // the element's children list is not empty
  bool loaded = false;       // its children are nodes
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;

  // Searches the siblings, so no stored row number can go stale after inserts and sorts. Needs a
  // parent, which the top node lacks.
  int Row() const {
    const auto& siblings = parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
  }
};

// A strict weak ordering, as the standard algorithms require: b is tested for the root first, so
// two root keys compare as equal. IDs compare as plain strings, so "R-10" comes before "R-9"
// because '1' is less than '9'.
bool ProjectTreeModel::SortsBefore(const SortKey& a, const SortKey& b, bool byId) {
  if (a.isPackage != b.isPackage) return a.isPackage;
  if (a.isPackage) {
    if (b.isRootPackage) return false;
    if (a.isRootPackage) return true;
  }
  if (byId) return a.id < b.id;
  return a.tpos < b.tpos;
}

ProjectTreeModel::ProjectTreeModel(CDorvaneData& data, DorvaneSession& session, const valdo::ui::ImageList* icons,
                                   QObject* parent)
    : QAbstractItemModel(parent), data_(data), session_(session), icons_(icons), top_(std::make_unique<Node>()) {
  top_->loaded = true;
}

// Defined here because destroying top_ needs the complete Node type, which the header only
// declares.
ProjectTreeModel::~ProjectTreeModel() = default;

bool ProjectTreeModel::OptionTrue(const char* key) const {
  return valdo::text::EqualsNoCase(session_.Option(key), "true");
}

bool ProjectTreeModel::IsSortByID() const { return OptionTrue("IDSortTree"); }

// The map is emptied before the nodes are destroyed, so it holds no dangling addresses. The top
// node stays, which keeps NodeOf usable.
void ProjectTreeModel::Clear() {
  beginResetModel();
  map_.clear();
  top_->children.clear();
  endResetModel();
}

// Leaves loaded, parent and children alone, so RefreshNode can run it on a node that already has a
// subtree. The element must be a package or a requirement, which MakeNode checks beforehand;
// packageKind matters for packages only.
void ProjectTreeModel::FillNode(Node& node, com::IDispatch* element, Kind packageKind) const {
  const bool showId = OptionTrue("ShowIDTree");
  com::ComPtr<com::IDispatch> holder(element);
  if (auto package = holder.As<tessaly::_Package>()) {
    node.kind = packageKind;
    node.handle = package->get_TLAID();
    std::string id = package->get_ID();
    node.text = QString::fromStdString(PackageNodeText(showId, id, package->get_Name()));
    node.key = {true, package->get_IsRootPackage(), std::move(id), package->get_Tpos()};
    switch (packageKind) {
      case Kind::Root: node.image = node.selectedImage = kImageRootPackage; break;
      case Kind::Trash: node.image = node.selectedImage = kImageTrashPackage; break;
      default: node.image = kImagePackage; node.selectedImage = kImagePackageOpen; break;
    }
    auto list = package->GetChildList();
    node.hasElements = list && list->Count() > 0;
    return;
  }
  auto requirement = holder.As<tessaly::_Requirement>();
  node.kind = Kind::Requirement;
  node.handle = requirement->get_TLAID();
  std::string id = requirement->GetRequirementID();
  std::string packageId;
  const bool addPackageId = showId && OptionTrue("AddPackageID");
  if (addPackageId) packageId = requirement->GetParentPackageID();
  node.text = QString::fromStdString(RequirementNodeText(showId, addPackageId, packageId, id, requirement->get_Name()));
  // Category icons come after the fixed images: category icon 2 becomes image 2 + 6 = 8. A change
  // item shows image 5 whatever its category.
  node.image = node.selectedImage =
      requirement->get_IsChange() ? kImageChangeItem : requirement->get_RequirementCategoryIconID() + kImageFirstCategory;
  node.key = {false, false, std::move(id), requirement->get_Tpos()};
  auto list = requirement->GetChildList();
  node.hasElements = list && list->Count() > 0;
}

std::unique_ptr<ProjectTreeModel::Node> ProjectTreeModel::MakeNode(com::IDispatch* element, Kind packageKind) const {
  if (!element) return nullptr;
  com::ComPtr<com::IDispatch> holder(element);
  if (!holder.As<tessaly::_Package>() && !holder.As<tessaly::_Requirement>()) return nullptr;
  auto node = std::make_unique<Node>();
  FillNode(*node, element, packageKind);
  node->loaded = !node->hasElements;
  return node;
}

// The nodes come back without a parent and outside the map; the caller supplies both. The stable
// sort keeps the list's own order among equal keys.
std::vector<std::unique_ptr<ProjectTreeModel::Node>> ProjectTreeModel::MakeLevel(tessaly::_ElementList& list) const {
  std::vector<std::unique_ptr<Node>> level;
  const int32_t count = list.Count();
  level.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    auto element = list.GetAt(i);
    auto node = MakeNode(element.Get(), Kind::Package);
    if (!node) {
      TraceLogText("CProjectView::MakeTree NG\n");
      continue;
    }
    level.push_back(std::move(node));
  }
  const bool byId = IsSortByID();
  std::stable_sort(level.begin(), level.end(),
                   [byId](const auto& a, const auto& b) { return SortsBefore(a->key, b->key, byId); });
  return level;
}

void ProjectTreeModel::Map(Node& node) {
  map_[node.handle] = &node;
  for (auto& child : node.children) Map(*child);
}

// Erases an entry only if it points to this very node, so an entry that a newer node with the same
// handle has taken over survives. Must run while the subtree still exists.
void ProjectTreeModel::Unmap(const Node& node) {
  auto it = map_.find(node.handle);
  if (it != map_.end() && it->second == &node) map_.erase(it);
  for (const auto& child : node.children) Unmap(*child);
}

// Each top node gets its first level before its row is announced, so views receive both in one
// insertion. A failure at the root ends the rebuild with one row; a failure at the trash leaves
// two, which CProjectView::RefreshTree uses to tell the cases apart.
std::string ProjectTreeModel::Rebuild() {
  Clear();
  auto root = data_.GetRootPackage();
  if (!root) return {};
  std::string message;
  auto addTop = [&](tessaly::_Package& package, Kind kind) {
    auto node = MakeNode(&package, kind);
    node->parent = top_.get();
    auto list = package.GetChildList();
    if (!list) {
      message = "Error occurred reading project.\n(" + package.GetLastError() + ")";
    } else {
      node->children = MakeLevel(*list);
      for (auto& child : node->children) child->parent = node.get();
    }
    node->loaded = true;
    const int row = static_cast<int>(top_->children.size());
    beginInsertRows({}, row, row);
    Map(*node);
    top_->children.push_back(std::move(node));
    endInsertRows();
    return !message.empty();
  };
  if (addTop(*root, Kind::Root)) return message;
  if (OptionTrue("CanDelete") && OptionTrue("UseTrash") && OptionTrue("ShowTrash")) {
    if (auto trash = data_.GetTrashPackage()) addTop(*trash, Kind::Trash);
  }
  return message;
}

com::ComPtr<com::IDispatch> ProjectTreeModel::Element(int32_t handle) const { return data_.GetElementByTLAID(handle); }

// An invalid index stands for the top node, as in Qt it denotes the parent of top-level rows.
// KindOf and IsLoaded then answer Package and true.
ProjectTreeModel::Node* ProjectTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : top_.get();
}

QModelIndex ProjectTreeModel::IndexOfNode(const Node* node) const {
  if (!node || node == top_.get()) return {};
  return createIndex(node->Row(), 0, const_cast<Node*>(node));
}

QModelIndex ProjectTreeModel::IndexOf(int32_t handle) const {
  auto it = map_.find(handle);
  return it == map_.end() ? QModelIndex() : IndexOfNode(it->second);
}

int32_t ProjectTreeModel::HandleOf(const QModelIndex& index) const { return index.isValid() ? NodeOf(index)->handle : 0; }

ProjectTreeModel::Kind ProjectTreeModel::KindOf(const QModelIndex& index) const { return NodeOf(index)->kind; }

bool ProjectTreeModel::IsLoaded(const QModelIndex& index) const { return NodeOf(index)->loaded; }

void ProjectTreeModel::Load(const QModelIndex& index) {
  Node* node = NodeOf(index);
  if (node->loaded) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Set before the data is read, so a nested request for the same level returns at once.
  node->loaded = true;
  auto element = Element(node->handle);
  com::ComPtr<tessaly::_ElementList> list;
  if (auto package = element.As<tessaly::_Package>())
    list = package->GetChildList();
  else if (auto requirement = element.As<tessaly::_Requirement>())
    list = requirement->GetChildList();
  std::vector<std::unique_ptr<Node>> level;
  if (list) level = MakeLevel(*list);
  if (!level.empty()) {
    beginInsertRows(index, 0, static_cast<int>(level.size()) - 1);
    for (auto& child : level) {
      child->parent = node;
      Map(*child);
      node->children.push_back(std::move(child));
    }
    endInsertRows();
  } else {
    // Nothing came, because the list is missing or no entry gave a node. The signal makes the view
    // update the row.
    node->hasElements = false;
    emit dataChanged(index, index);
  }
  QApplication::restoreOverrideCursor();
}

// Finds the first child that sorts after the node: with tree positions 1, 2, 2, 5 a new 2 goes to
// row 3. The search is binary, so the level must already be sorted by the same byId.
int ProjectTreeModel::InsertPosition(const Node& parent, const Node& node, bool byId) const {
  auto it = std::upper_bound(parent.children.begin(), parent.children.end(), &node,
                             [byId](const Node* n, const auto& c) { return SortsBefore(n->key, c->key, byId); });
  return static_cast<int>(it - parent.children.begin());
}

// Expects a handle that has no node yet. A parent not yet loaded gets nothing, because Load will
// read the element with its level and would add it a second time.
QModelIndex ProjectTreeModel::InsertElement(int32_t handle, const QModelIndex& parent) {
  Node* parentNode = NodeOf(parent);
  if (!parent.isValid() || !parentNode->loaded) return {};
  auto element = Element(handle);
  auto node = MakeNode(element.Get(), Kind::Package);
  if (!node) return {};
  node->parent = parentNode;
  const int row = InsertPosition(*parentNode, *node, IsSortByID());
  beginInsertRows(parent, row, row);
  Map(*node);
  parentNode->children.insert(parentNode->children.begin() + row, std::move(node));
  parentNode->hasElements = true;
  endInsertRows();
  return index(row, 0, parent);
}

void ProjectTreeModel::RemoveNode(const QModelIndex& index) {
  if (!index.isValid()) return;
  Node* node = NodeOf(index);
  Node* parentNode = node->parent;
  const int row = index.row();
  beginRemoveRows(index.parent(), row, row);
  // Unmap walks the subtree, so it runs before erase destroys it. The parent stays loaded, and
  // hasChildren turns false once its last child is gone.
  Unmap(*node);
  parentNode->children.erase(parentNode->children.begin() + row);
  endRemoveRows();
}

// Rewrites the cached key but leaves the row where it is, so the level can be out of order until
// the caller runs SortChildren or MoveNode.
void ProjectTreeModel::RefreshNode(const QModelIndex& index) {
  if (!index.isValid()) return;
  Node* node = NodeOf(index);
  auto element = Element(node->handle);
  if (!element) return;
  const bool hadElements = node->hasElements;
  // The old kind is passed back in, so root and trash do not turn into ordinary packages.
  FillNode(*node, element.Get(), node->kind == Kind::Requirement ? Kind::Package : node->kind);
  // A level loaded before stays loaded; a node that gained children loads them on expansion.
  if (!hadElements && node->hasElements && node->children.empty()) node->loaded = false;
  emit dataChanged(index, index);
}

QModelIndex ProjectTreeModel::MoveNode(const QModelIndex& index, const QModelIndex& newParent) {
  if (!index.isValid()) return {};
  Node* node = NodeOf(index);
  Node* target = newParent.isValid() ? NodeOf(newParent) : nullptr;
  if (!target || !target->loaded) {
    if (target) {
      target->hasElements = true;
      emit dataChanged(newParent, newParent);
    }
    RemoveNode(index);
    return {};
  }
  Node* from = node->parent;
  // Within one level the destination row would shift when the node is taken out, so sorting the
  // level replaces the move.
  if (from == target) {
    SortLevel(*target, IsSortByID());
    return IndexOfNode(node);
  }
  const int row = index.row();
  const int destination = InsertPosition(*target, *node, IsSortByID());
  // Qt refuses to move a node into its own subtree. Nothing has changed by then, so the old index
  // still holds.
  if (!beginMoveRows(index.parent(), row, row, newParent, destination)) return index;
  // The node keeps its address on the way through both vectors, so the map entries of its whole
  // subtree stay right without Unmap and Map.
  std::unique_ptr<Node> owned = std::move(from->children[row]);
  from->children.erase(from->children.begin() + row);
  owned->parent = target;
  target->children.insert(target->children.begin() + destination, std::move(owned));
  target->hasElements = true;
  endMoveRows();
  return IndexOfNode(node);
}

void ProjectTreeModel::SortLevel(Node& parent, bool byId) {
  auto& c = parent.children;
  auto before = [byId](const auto& a, const auto& b) { return SortsBefore(a->key, b->key, byId); };
  if (std::is_sorted(c.begin(), c.end(), before)) return;
  const QModelIndex parentIndex = IndexOfNode(&parent);
  emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)});
  std::vector<Node*> old;
  old.reserve(c.size());
  for (auto& n : c) old.push_back(n.get());
  std::stable_sort(c.begin(), c.end(), before);
  QModelIndexList from, to;
  // Read after the signal, so that persistent indexes which views create in response are included.
  // Their node pointers stay right; only the row numbers change, and Row finds the new ones after
  // the sort.
  const QModelIndexList persistent = persistentIndexList();
  for (const QModelIndex& p : persistent) {
    if (p.internalPointer() && static_cast<Node*>(p.internalPointer())->parent == &parent) {
      from.push_back(p);
      to.push_back(createIndex(static_cast<Node*>(p.internalPointer())->Row(), p.column(), p.internalPointer()));
    }
  }
  changePersistentIndexList(from, to);
  emit layoutChanged({QPersistentModelIndex(parentIndex)});
}

void ProjectTreeModel::SortChildren(const QModelIndex& parent) {
  const bool byId = IsSortByID();
  if (parent.isValid()) {
    SortLevel(*NodeOf(parent), byId);
    return;
  }
  SortLevel(*top_, byId);
  // The addresses are copied first, because a receiver of the layout signals may load a level and
  // so add to map_ during the loop.
  std::vector<Node*> nodes;
  nodes.reserve(map_.size());
  for (auto& [handle, node] : map_) nodes.push_back(node);
  for (Node* node : nodes) SortLevel(*node, byId);
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* node = NodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
  return createIndex(row, 0, node->children[row].get());
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  return IndexOfNode(NodeOf(child)->parent);
}

// Counts loaded rows only; hasChildren tells views of a level still to come. By Qt's convention
// only column 0 has children.
int ProjectTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(NodeOf(parent)->children.size());
}

int ProjectTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool ProjectTreeModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = NodeOf(parent);
  return !node->children.empty() || (!node->loaded && node->hasElements);
}

bool ProjectTreeModel::canFetchMore(const QModelIndex& parent) const {
  return parent.isValid() && !NodeOf(parent)->loaded;
}

void ProjectTreeModel::fetchMore(const QModelIndex& parent) { Load(parent); }

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Node* node = NodeOf(index);
  switch (role) {
    case Qt::DisplayRole: return node->text;
    case Qt::DecorationRole:
      if (icons_) return icons_->Icon(node->image);
      return {};
    case HandleRole: return node->handle;
    case ImageRole: return node->image;
    case KindRole: return static_cast<int>(node->kind);
    default: return {};
  }
}

}  // namespace dorvane

#include "moc_projecttreemodel.cpp"
