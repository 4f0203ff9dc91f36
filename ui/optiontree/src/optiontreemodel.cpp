/*
 * Presents a tree of owned items to Qt's views as rows of two columns, label and value. A model
 * index carries a pointer to its item, so lookups go straight from index to item, and back through
 * the row number and parent stored in the item. Append fills in those links, and they stay true
 * because rows are not moved or removed singly. An invisible root owns the top items; towards Qt
 * it is the invalid index.
 */
#include "optiontreemodel.h"

#include <QFont>

namespace valdo::ui {

namespace {

// The invisible parent of the top items.
class RootItem : public OptionTreeItem {
 public:
  Kind GetKind() const override { return Kind::Static; }
  QString ValueText() const override { return {}; }
  void SetValueText(const QString&) override {}

 protected:
  bool HasEditor() const override { return false; }
  QWidget* CreateEditor(QWidget*) const override { return nullptr; }
  void LoadEditor(QWidget*) const override {}
  bool StoreEditor(QWidget*) override { return false; }
};

constexpr int kLabelColumn = 0;
constexpr int kValueColumn = 1;

}  // namespace

OptionTreeModel::OptionTreeModel(OptionTree* tree)
    : QAbstractItemModel(nullptr), tree_(tree), root_(std::make_unique<RootItem>()) {
  root_->model_ = this;
}

OptionTreeModel::~OptionTreeModel() = default;

void OptionTreeModel::Append(OptionTreeItem* parent, std::unique_ptr<OptionTreeItem> item) {
  if (!parent) parent = root_.get();
  const int row = parent->ChildCount();
  // The row is announced before any link changes, as QAbstractItemModel requires; beneath the root
  // the parent index is invalid.
  beginInsertRows(IndexOf(parent, 0), row, row);
  // Top items get a null parent, not the root, so parent() answers an invalid index for them and
  // data() can tell them apart.
  item->parent_ = parent == root_.get() ? nullptr : parent;
  item->row_ = row;
  item->model_ = this;
  OptionTreeItem* added = item.get();
  parent->children_.push_back(std::move(item));
  endInsertRows();
  // Comes after endInsertRows, so a repaint from this hook concerns a row the views already know.
  parent->ChildAdded(added);
}

void OptionTreeModel::Clear() {
  beginResetModel();
  root_->children_.clear();
  endResetModel();
}

void OptionTreeModel::ItemChanged(OptionTreeItem* item) {
  if (!announce_ || item == root_.get()) return;
  emit dataChanged(IndexOf(item, kLabelColumn), IndexOf(item, kValueColumn));
}

QModelIndex OptionTreeModel::IndexOf(OptionTreeItem* item, int column) const {
  if (!item || item == root_.get()) return {};
  return createIndex(item->row_, column, item);
}

OptionTreeItem* OptionTreeModel::ItemOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<OptionTreeItem*>(index.internalPointer()) : nullptr;
}

const OptionTreeItem* OptionTreeModel::ParentOf(const QModelIndex& index) const {
  return index.isValid() ? ItemOf(index) : root_.get();
}

QModelIndex OptionTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // Only column 0 has children, so a parent index in the value column leads to no child indexes.
  if (column < 0 || column > kValueColumn || (parent.isValid() && parent.column() != 0)) return {};
  const OptionTreeItem* p = ParentOf(parent);
  if (row < 0 || row >= p->ChildCount()) return {};
  return createIndex(row, column, p->Child(row));
}

QModelIndex OptionTreeModel::parent(const QModelIndex& child) const {
  OptionTreeItem* item = ItemOf(child);
  return item ? IndexOf(item->parent_, 0) : QModelIndex();
}

int OptionTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return ParentOf(parent)->ChildCount();
}

int OptionTreeModel::columnCount(const QModelIndex&) const { return 2; }

QVariant OptionTreeModel::data(const QModelIndex& index, int role) const {
  const OptionTreeItem* item = ItemOf(index);
  if (!item) return {};
  // Handled before the columns split, so the colour fills both cells; an invalid colour leaves the
  // view's own background.
  if (role == Qt::BackgroundRole)
    return item->background_.isValid() ? QVariant(item->background_) : QVariant();
  if (index.column() == kLabelColumn) {
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return item->label_;
    // Bold marks a top item that has children; one without children keeps the plain font.
    if (role == Qt::FontRole && !item->parent_ && !item->children_.empty()) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  }
  return item->ValueData(role);
}

Qt::ItemFlags OptionTreeModel::flags(const QModelIndex& index) const {
  const OptionTreeItem* item = ItemOf(index);
  if (!item) return Qt::NoItemFlags;
  if (!item->enabled_) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kValueColumn && item->IsEditable()) flags |= Qt::ItemIsEditable;
  return flags;
}

}  // namespace valdo::ui
