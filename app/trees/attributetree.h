// The attribute trees of the tree pane (by Type, by Status, custom trees) and the category
// tree: every requirement of the project grouped by one attribute or two in two layers.
// Dropping a requirement (drag kinds 3 and 6) on a group of the deepest layer sets its values.
#pragma once

#include <QStandardItemModel>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/dispatch.h"
#include "shell/dragcontroller.h"
#include "trees/attributegrouping.h"
#include "trees/treedialog.h"

namespace tessaly {
struct _ElementList;
}

namespace dorvane {

class CDorvaneData;

class CTreeAttribute : public CTreeDialog, public DragTarget {
  Q_OBJECT
 public:
  // Item roles of the nodes.
  static constexpr int kItemDataRole = Qt::UserRole + 1;  // group number or element handle
  static constexpr int kIsRequirementRole = Qt::UserRole + 2;
  static constexpr int kIdRole = Qt::UserRole + 3;

  CTreeAttribute(CMainFrame& frame, CDorvaneData& data, QWidget* parent = nullptr);
  ~CTreeAttribute() override;

  void SetLayers(const AttributeTreeLayers& layers);
  const AttributeTreeLayers& Layers() const { return grouping_.Layers(); }

  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;
  int32_t GetSelectedElementID() override;
  void RefreshTree() override;
  bool RouteCommand(uint32_t commandId) override;

  QStandardItemModel& Model() { return model_; }
  bool IsRequirementNode(const QModelIndex& index) const;
  // The node of a requirement, invalid when it is not shown.
  QModelIndex IndexOf(int32_t handle) const;

  // Drag and drop as the pane's drag controller drives it. BeginDrag answers the drag state
  // word (6, 0 when nothing is dragged); DragCursor the cursor id over a node (0 for IDC_NO);
  // Drop applies a requirement to the group at the index and answers whether it changed.
  uint32_t BeginDrag(const QModelIndex& index);
  int32_t DraggedRequirement() const { return dragged_; }
  int DragCursor(uint32_t state, const QModelIndex& target) const;
  bool Drop(uint32_t state, const QModelIndex& target, int32_t requirement);

  // DragTarget: the frame's drag controller over the tree's viewport.
  void dragOver(uint32_t word, const QPoint& point) override;
  void drop(uint32_t value, const QPoint& point) override;
  void dropMenu(uint32_t, const QPoint&) override {}
  void dragLeave() override;

 protected:
  bool OnCommand(uint32_t commandId) override;
  // The popup of a group node.
  virtual void FillGroupMenu(class QMenu& menu, const QModelIndex& group);
  // Empty in an attribute tree, the group's text in the category tree.
  virtual std::string GroupListCategory(const QModelIndex&) const { return {}; }
  void ShowGroupList(const QModelIndex& group);
  void OpenRequirement(int32_t handle);

  CDorvaneData& data_;

 private:
  PossibleValueLists Lists() const;
  bool EntryOf(tessaly::_Requirement& requirement, AttributeGrouping::Entry& entry);
  QStandardItem* MakeGroupItem(int number);
  QStandardItem* MakeRequirementItem(tessaly::_Requirement& requirement, const std::string& id);
  // Re-places one requirement (update kinds 1 and 4): false when it is no requirement.
  bool AddRequirement(int32_t handle);
  void RemoveRequirement(int32_t handle);
  void SortRequirementNodes(QStandardItem* group);
  void SelectRequirement(int32_t handle);
  void OnClicked(const QModelIndex& index);
  void OnActivated(const QModelIndex& index);
  void OnCurrentChanged(const QModelIndex& current);
  void ShowContextMenu(const QPoint& pos);
  void OnBeginDrag(const QModelIndex& index, bool rightButton);

  QStandardItemModel model_;
  AttributeGrouping grouping_;
  std::vector<QStandardItem*> groupItems_;
  std::unordered_map<int32_t, QStandardItem*> requirementItems_;
  int32_t dragged_ = 0;
};

class CTreeCategories : public CTreeAttribute {
  Q_OBJECT
 public:
  using CTreeAttribute::CTreeAttribute;
  void SetCategoryLayer() { SetLayers({attr::kCategory, 0, 1, 0, true, false}); }
  int GetNewRequirementCategory(int32_t parent) override;
  bool CommandEnabledState(uint32_t commandId, bool& enabled) override;

 protected:
  bool OnCommand(uint32_t commandId) override;
  void FillGroupMenu(class QMenu& menu, const QModelIndex& group) override;
  std::string GroupListCategory(const QModelIndex& group) const override;
};

}  // namespace dorvane
