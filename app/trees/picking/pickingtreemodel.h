// PickingTreeModel: the model tree of the element-picking pane, read level by level through
// an item-list factory: a level is read when its parent is first expanded (fetchMore), and
// each item with children shows an expander until then.
//
// It keeps the checked GUIDs (also of items not read yet), the type filter below the
// filter-area root (kept per model, never on the shared items) and the GUID of every row.
// Notes, texts, boundaries and associations are never listed. Top-level rows show no check
// box. A row's state image (StateImageRole) is 0 for none, 1/2 unchecked/checked while
// editable, 3/4 while read-only. User-interface thread only.
#pragma once

#include <QAbstractItemModel>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "trees/picking/projectitem.h"

namespace dorvane {

class CProjectItemListFactory;

class PickingTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Roles { StateImageRole = Qt::UserRole + 1, GuidRole, ImageIndexRole };

  explicit PickingTreeModel(QObject* parent = nullptr);
  ~PickingTreeModel() override;

  // The factory the levels are read from (not owned); null reads nothing.
  void SetFactory(CProjectItemListFactory* factory) { m_factory = factory; }
  CProjectItemListFactory* Factory() const { return m_factory; }
  // Empties the tree and reads the top level again.
  void Reload();
  // Empties the tree.
  void Clear();

  void SetEditable(bool editable);
  bool IsEditable() const { return m_bEditable; }
  void SetRootAndTypeFilter(const std::string& rootGuid, const std::set<std::string>& types);
  // Sets the row's check mark when there is a row; the set keeps the GUID either way.
  void SetItemChecked(const std::string& guid, bool checked);
  void ClearChecks();
  bool IsChecked(const std::string& guid) const { return m_checked.count(guid) != 0; }
  const std::set<std::string>& CheckedGuids() const { return m_checked; }

  ProjectItemHandle ItemAt(const QModelIndex& index) const;
  QModelIndex IndexOfGuid(const std::string& guid) const;
  bool IsTopLevel(const QModelIndex& index) const { return index.isValid() && !index.parent().isValid(); }
  bool IsLoaded(const QModelIndex& index) const;
  // Reads every level below the index (the whole tree for the root).
  void LoadAll(const QModelIndex& index = {});
  // Deletes every branch that holds no checked row.
  void RemoveUncheckedItems();
  // How many lists were read from the factory.
  int ListReads() const { return m_nListReads; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 signals:
  // The user checked (kind 0) or unchecked (kind 1) a row.
  void checkToggled(const QString& guid, dorvane::ProjectItemHandle item, int kind);

 private:
  struct Node;
  Node* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const Node* node) const;
  // Reads the node's children (once).
  void Load(Node* node, bool notify);
  void InsertChildItems(Node* parent, int32_t objectType, int32_t parentId, bool notify);
  int StateImage(const Node* node) const;
  void Forget(Node* node);
  int Prune(Node* node);

  CProjectItemListFactory* m_factory = nullptr;
  std::unique_ptr<Node> m_root;
  std::map<std::string, Node*> m_byGuid;
  std::set<std::string> m_checked;
  std::string m_strFilterRoot;
  std::set<std::string> m_filteredTypes;
  bool m_bEditable = true;
  int m_nListReads = 0;
};

// The row text: the name, with the alias in brackets when there is one ("P1(Pump)").
std::string PickingLabel(const std::string& name, const std::string& alias);
// Element types the pane never lists.
bool IsHiddenElementType(const std::string& elementType);

}  // namespace dorvane
