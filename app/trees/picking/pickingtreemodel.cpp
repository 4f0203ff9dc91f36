/*
 * Feeds tree views with project items read level by level from the item-list factory. A view's
 * fetchMore goes through Load to InsertChildItems, which filters the list, builds nodes and
 * announces the new rows. m_byGuid finds a loaded node by its GUID and must change together with
 * the nodes. Checks live apart from them, in m_checked by GUID, so they survive Clear and Reload
 * and may be set before their row is loaded.
 */
#include "trees/picking/pickingtreemodel.h"

#include <QIcon>

#include "trees/picking/browserimages.h"
#include "trees/picking/itemlistfactory.h"

namespace dorvane {

// One row of the tree. A node owns its children through unique_ptr, so its address stays fixed
// while the vector grows; model indices and m_byGuid rely on that. childCount is the item's own
// figure, taken before hidden types are filtered out, so it can be above zero for a node that ends
// up without rows.
struct PickingTreeModel::Node {
  ProjectItemHandle item;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  bool loaded = false;
  bool inFilterArea = false;
  QString label;
  int image = 0;
  std::string guid;
  int32_t childCount = 0;
  int Row() const {
    if (!parent) return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
      if (parent->children[i].get() == this) return static_cast<int>(i);
    return 0;
  }
};

// The name "Order" with the alias "Ord" becomes "Order(Ord)".
std::string PickingLabel(const std::string& name, const std::string& alias) {
  return alias.empty() ? name : name + "(" + alias + ")";
}

bool IsHiddenElementType(const std::string& elementType) {
  return elementType == "Text" || elementType == "Note" || elementType == "Boundary" || elementType == "Association";
}

PickingTreeModel::PickingTreeModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

PickingTreeModel::~PickingTreeModel() = default;

void PickingTreeModel::Clear() {
  beginResetModel();
  m_root = std::make_unique<Node>();
  m_byGuid.clear();
  endResetModel();
}

void PickingTreeModel::Reload() {
  beginResetModel();
  m_root = std::make_unique<Node>();
  m_byGuid.clear();
  // Row signals are off because the surrounding reset already announces the change. The -1 asks
  // for the top level.
  InsertChildItems(m_root.get(), kObjectPackage, -1, false);
  m_root->loaded = true;
  endResetModel();
}

void PickingTreeModel::SetEditable(bool editable) {
  if (m_bEditable == editable) return;
  m_bEditable = editable;
  // Every row's check image and flags change.
  beginResetModel();
  endResetModel();
}

// Only lists read afterwards are filtered; rows already loaded stay until Reload.
void PickingTreeModel::SetRootAndTypeFilter(const std::string& rootGuid, const std::set<std::string>& types) {
  m_strFilterRoot = rootGuid;
  m_filteredTypes = types;
}

// An invalid index stands for the invisible root, as Qt views use it.
PickingTreeModel::Node* PickingTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex PickingTreeModel::IndexOf(const Node* node) const {
  if (!node || node == m_root.get()) return {};
  return createIndex(node->Row(), 0, const_cast<Node*>(node));
}

ProjectItemHandle PickingTreeModel::ItemAt(const QModelIndex& index) const {
  return index.isValid() ? NodeOf(index)->item : nullptr;
}

QModelIndex PickingTreeModel::IndexOfGuid(const std::string& guid) const {
  auto it = m_byGuid.find(guid);
  return it == m_byGuid.end() ? QModelIndex() : IndexOf(it->second);
}

bool PickingTreeModel::IsLoaded(const QModelIndex& index) const { return NodeOf(index)->loaded; }

// Reads one list and appends its visible items to the parent. A skipped item takes its whole
// subtree with it, since no node is left to load from. With notify false the caller must have a
// model reset open.
void PickingTreeModel::InsertChildItems(Node* parent, int32_t objectType, int32_t parentId, bool notify) {
  if (!m_factory) return;
  std::unique_ptr<ProjectItemList> list = m_factory->GetList(objectType, parentId);
  ++m_nListReads;
  if (!list) return;
  // Rows are gathered first because beginInsertRows needs their final number before the first one
  // is added.
  std::vector<std::unique_ptr<Node>> rows;
  const int32_t count = list->GetCount();
  rows.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    ProjectItemHandle item = list->GetAt(i);
    if (!item) continue;
    const std::string guid = item->GetGUID();
    // The mark starts at the item whose GUID is the filter root and passes from parent to child.
    const bool inArea = (!m_strFilterRoot.empty() && guid == m_strFilterRoot) || parent->inFilterArea;
    const std::string type = item->GetElementType();
    if (IsHiddenElementType(type)) continue;
    // The filter-area root itself is never hidden, only what lies below it.
    if (parent->inFilterArea && m_filteredTypes.count(type)) continue;
    auto node = std::make_unique<Node>();
    node->parent = parent;
    node->inFilterArea = inArea;
    node->label = QString::fromStdString(PickingLabel(item->GetName(), item->GetAlias()));
    int image = 0, selected = 0;
    item->GetImageIndex(image, selected);
    node->image = image;
    node->guid = guid;
    node->childCount = item->GetChildCount();
    node->item = std::move(item);
    rows.push_back(std::move(node));
  }
  // Without this return an empty batch would announce a last row before the first.
  if (rows.empty()) return;
  const int first = static_cast<int>(parent->children.size());
  // Both ends are inclusive: three rows under an empty parent are announced as 0 to 2.
  if (notify) beginInsertRows(IndexOf(parent), first, first + static_cast<int>(rows.size()) - 1);
  for (auto& row : rows) {
    // If a GUID occurs twice, the later row takes the entry while the earlier one stays in the
    // tree.
    m_byGuid[row->guid] = row.get();
    parent->children.push_back(std::move(row));
  }
  if (notify) endInsertRows();
}

void PickingTreeModel::Load(Node* node, bool notify) {
  if (node->loaded) return;
  // Set before the read, so a view that asks again while the rows are being inserted does not
  // start a second read.
  node->loaded = true;
  if (node == m_root.get())
    InsertChildItems(node, kObjectPackage, -1, notify);
  else if (node->childCount != 0)
    InsertChildItems(node, node->item->GetObjectType(), node->item->GetItemID(), notify);
}

void PickingTreeModel::LoadAll(const QModelIndex& index) {
  Node* start = NodeOf(index);
  // The whole tree in one reset: views rebuild once instead of once per level.
  const bool whole = start == m_root.get();
  if (whole) beginResetModel();
  // A stack of its own replaces recursion, so a deep tree does not use up the call stack. Each
  // node is loaded before its children are pushed.
  std::vector<Node*> stack{start};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    Load(n, !whole);
    for (auto& c : n->children) stack.push_back(c.get());
  }
  if (whole) endResetModel();
}

// Gives 0 for no box, which holds for the root and the top-level rows; 1 and 2 for unchecked and
// checked when editable; 3 and 4 for the same when read-only. A checked row below the top level in
// a read-only pane gives 4.
int PickingTreeModel::StateImage(const Node* node) const {
  if (!node->parent || node->parent == m_root.get()) return 0;
  const bool checked = m_checked.count(node->guid) != 0;
  return m_bEditable ? (checked ? 2 : 1) : (checked ? 4 : 3);
}

void PickingTreeModel::SetItemChecked(const std::string& guid, bool checked) {
  if (checked)
    m_checked.insert(guid);
  else
    m_checked.erase(guid);
  // A GUID without a loaded row is only remembered; its box appears checked once the row is read.
  if (QModelIndex i = IndexOfGuid(guid); i.isValid()) emit dataChanged(i, i, {Qt::CheckStateRole, StateImageRole});
}

void PickingTreeModel::ClearChecks() {
  m_checked.clear();
  // Every loaded row repaints its box; the tree keeps its shape.
  std::vector<Node*> stack{m_root.get()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (!n->children.empty()) {
      const QModelIndex parent = IndexOf(n);
      // One signal covers all children of a node, because a changed range must lie under a single
      // parent.
      emit dataChanged(index(0, 0, parent), index(static_cast<int>(n->children.size()) - 1, 0, parent),
                       {Qt::CheckStateRole, StateImageRole});
    }
    for (auto& c : n->children) stack.push_back(c.get());
  }
}

void PickingTreeModel::Forget(Node* node) {
  for (auto& c : node->children) Forget(c.get());
  auto it = m_byGuid.find(node->guid);
  // With a duplicate GUID the entry may belong to another node, which must stay findable.
  if (it != m_byGuid.end() && it->second == node) m_byGuid.erase(it);
}

// Works from the leaves up and returns the number of checked nodes in the subtree, the node
// included. If one of a package's two children is checked, they return 1 and 0: the second is
// erased, and the package returns at least 1 and stays.
int PickingTreeModel::Prune(Node* node) {
  int found = 0;
  for (auto it = node->children.begin(); it != node->children.end();) {
    const int below = Prune(it->get());
    if (below == 0) {
      // Must come before the erase, which frees the node that m_byGuid still points to.
      Forget(it->get());
      it = node->children.erase(it);
    } else {
      found += below;
      ++it;
    }
  }
  if (node != m_root.get()) {
    // Top-level rows have state 0, so a check cannot keep them; they stay only for something
    // checked below.
    const int state = StateImage(node);
    if (state == 2 || state == 4) ++found;
  }
  return found;
}

// Judges loaded rows only: a checked item in a branch not yet read does not keep that branch, so
// LoadAll belongs before this call.
void PickingTreeModel::RemoveUncheckedItems() {
  beginResetModel();
  Prune(m_root.get());
  endResetModel();
}

QModelIndex PickingTreeModel::index(int row, int column, const QModelIndex& parent) const {
  Node* p = NodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size())) return {};
  return createIndex(row, 0, p->children[static_cast<size_t>(row)].get());
}

QModelIndex PickingTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  // A top-level row's parent is the invisible root, for which IndexOf gives an invalid index.
  return IndexOf(NodeOf(child)->parent);
}

int PickingTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(NodeOf(parent)->children.size());
}

int PickingTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant PickingTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Node* n = NodeOf(index);
  switch (role) {
    case Qt::DisplayRole:
      return n->label;
    case Qt::DecorationRole:
      return ProjectBrowserImages().Icon(n->image);
    case ImageIndexRole:
      return n->image;
    case GuidRole:
      return QString::fromStdString(n->guid);
    case StateImageRole:
      return StateImage(n);
    case Qt::CheckStateRole: {
      const int state = StateImage(n);
      // An empty value, unlike Unchecked, makes the view draw no box at all.
      if (state == 0) return {};
      return (state == 2 || state == 4) ? Qt::Checked : Qt::Unchecked;
    }
    default:
      return {};
  }
}

Qt::ItemFlags PickingTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (m_bEditable && StateImage(NodeOf(index)) != 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool PickingTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only the user's toggles come here; a row without a box, or a read-only pane, takes none.
  if (role != Qt::CheckStateRole || !index.isValid() || !(flags(index) & Qt::ItemIsUserCheckable)) return false;
  Node* n = NodeOf(index);
  const bool checked = static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked;
  SetItemChecked(n->guid, checked);
  // The set is already updated when the signal goes out. Its last argument is 0 for checked and 1
  // for unchecked.
  emit checkToggled(QString::fromStdString(n->guid), n->item, checked ? 0 : 1);
  return true;
}

bool PickingTreeModel::hasChildren(const QModelIndex& parent) const {
  const Node* n = NodeOf(parent);
  // Once loaded, the real rows decide. An element whose two children are both notes shows an
  // expander at first and loses it after loading.
  if (n->loaded) return !n->children.empty();
  return n == m_root.get() || n->childCount != 0;
}

bool PickingTreeModel::canFetchMore(const QModelIndex& parent) const {
  const Node* n = NodeOf(parent);
  // Has to agree with the conditions in Load, or views would keep asking for rows that never come.
  return !n->loaded && (n == m_root.get() || n->childCount != 0);
}

void PickingTreeModel::fetchMore(const QModelIndex& parent) { Load(NodeOf(parent), true); }

}  // namespace dorvane

#include "moc_pickingtreemodel.cpp"
