// The tree's model over its items: column 0 the label, column 1 the value. Items are appended
// or all cleared, so each keeps its row. While the tree does not redraw, changes of what an item
// shows are not announced: the repaint after redrawing is switched on shows them all.
#pragma once

#include <QAbstractItemModel>
#include <memory>

#include "ui/optiontree/optiontreeitem.h"

namespace valdo::ui {

class OptionTree;

class OptionTreeModel : public QAbstractItemModel {
 public:
  explicit OptionTreeModel(OptionTree* tree);
  ~OptionTreeModel() override;

  OptionTree* Tree() const { return tree_; }
  OptionTreeItem& Root() { return *root_; }
  const OptionTreeItem& Root() const { return *root_; }

  void Append(OptionTreeItem* parent, std::unique_ptr<OptionTreeItem> item);
  void Clear();
  void ItemChanged(OptionTreeItem* item);
  void SetAnnounceChanges(bool announce) { announce_ = announce; }

  QModelIndex IndexOf(OptionTreeItem* item, int column) const;
  static OptionTreeItem* ItemOf(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const OptionTreeItem* ParentOf(const QModelIndex& index) const;

  OptionTree* tree_;
  std::unique_ptr<OptionTreeItem> root_;
  bool announce_ = true;
};

}  // namespace valdo::ui
