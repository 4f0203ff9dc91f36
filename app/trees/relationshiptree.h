// The destination and source trees of the tree pane: chains of relationships from the
// requirements that start them, loaded as the user expands a node, cycles ended by a circled
// node, and every occurrence of the selected requirement in bold.
#pragma once

#include <QStandardItemModel>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/com/dispatch.h"
#include "trees/relationshipforest.h"
#include "trees/treedialog.h"

namespace tessaly {
struct _ElementList;
}

namespace dorvane {

class CDorvaneData;

class CTreeRelationship : public CTreeDialog, private RelationshipForest::Listener {
  Q_OBJECT
 public:
  static constexpr int kHandleRole = Qt::UserRole + 1;
  static constexpr int kNodeRole = Qt::UserRole + 2;

  // mode 1: destination tree, any other: source tree.
  CTreeRelationship(CMainFrame& frame, CDorvaneData& data, int mode, QWidget* parent = nullptr);
  ~CTreeRelationship() override;

  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;
  int32_t GetSelectedElementID() override;
  void RefreshTree() override;
  bool RouteCommand(uint32_t commandId) override;
  bool CommandEnabledState(uint32_t commandId, bool& enabled) override;

  QStandardItemModel& Model() { return model_; }
  const RelationshipForest& Forest() const { return forest_; }
  QModelIndex IndexOfNode(int node) const;
  // Bold on every occurrence of the handle (and off on the former ones); selects the first.
  void HighlightOccurrences(int32_t handle, bool select);

 private:
  void NodeAdded(int node) override;
  void NodeRemoved(int node) override;
  void PlaceholderRemoved(int node) override;
  void Unreadable() override;
  void CycleEntry(int32_t handle) override;

  void SetNodeLook(QStandardItem* item, int32_t handle);
  void OnExpanded(const QModelIndex& index);
  void OnClicked(const QModelIndex& index);
  void OnActivated(const QModelIndex& index);
  void ShowContextMenu(const QPoint& pos);
  void ShowOptionsMenu();

  CDorvaneData& data_;
  RelationshipForest forest_;
  QStandardItemModel model_;
  std::vector<QStandardItem*> items_;  // by node number
  // What every node and placeholder carries before its own data: a copy shares it, where
  // setting it again on each of many thousands of nodes would build it anew.
  QStandardItem nodePrototype_;
  QStandardItem placeholderPrototype_;
  // While a rebuild makes the top level: its nodes, given to the model in one insertion.
  std::optional<QList<QStandardItem*>> pendingTop_;
  std::vector<int> highlighted_;
  bool unreadableShown_ = false;
};

}  // namespace dorvane
