// The base of every tab of the tree pane, and its tree control.
//
// CTreeDialog holds one CDorvaneTreeCtrl below a small toolbar (control 328) and the element
// image list, and implements the tree-page interface through which the left pane and the
// main window reach the active tab. A derived tree (the project tree, the member tree, the
// attribute, custom and relationship trees) sets its model on the tree control, enables the
// toolbar buttons it serves, fills the tree in RefreshTree, and handles the update kinds it
// needs in OnUpdateSheet after calling the base's. The base gives the text of requirement
// nodes (GetItemText), the tree font, Expand All / Collapse All and the keys all trees share:
// Ctrl+Up and Ctrl+Down send "Move Up" (32821) and "Move Down" (32822) to the pane's
// RouteCommand.
//
// CDorvaneTreeCtrl paints the selection in the user's colours while the tree has no focus
// (the palette's inactive group), and draws lock marks and red circles after the default
// painting of an item. User-interface thread only.
#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/pages/sheetpage.h"
#include "ui/images/imagelist.h"

class QAction;
class QToolBar;

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

class CMainFrame;
class DorvaneSession;

// Toolbar buttons of a tree pane.
inline constexpr uint32_t kTreeProperties = 1441;
inline constexpr uint32_t kTreeMoveUpButton = 1442;
inline constexpr uint32_t kTreeMoveDownButton = 1443;
inline constexpr uint32_t kExpandAll = 32915;
inline constexpr uint32_t kCollapseAll = 32916;
inline constexpr uint32_t kTreeOptions = 32984;
inline constexpr uint32_t kMoveUp = 32821;
inline constexpr uint32_t kMoveDown = 32822;
inline constexpr uint32_t kSearchTree = 32828;
// Item marks: the lock of the login user (blue), of another user (red).
inline constexpr int kMarkLoginUser = 2;
inline constexpr int kMarkOtherUser = 3;
// The option group of the selection colours; of fonts.
inline constexpr int kOptionGroupSelectionColors = 17;
inline constexpr int kOptionGroupFonts = 14;

// The element image list: bitmaps 366 (root, package, open package, waste basket, trash),
// 380 (change item) and 364 (the 14 category icons), 20 images.
valdo::ui::ImageList MakeElementImageList();

class CDorvaneTreeCtrl : public QTreeView {
  Q_OBJECT
 public:
  CDorvaneTreeCtrl(DorvaneSession& session, QWidget* parent);

  // Reads SelectedTextColor and SelectedBackColor (decimal colour values, "" for the default).
  void LoadColors();
  bool HasCustomColors() const { return customColors_; }
  QColor SelectedTextColor() const { return selectedText_; }
  QColor SelectedBackColor() const { return selectedBack_; }

  void ClearItemMarks() { marks_.clear(); }
  // Stores kind 2 or 3 for the element; other kinds are ignored.
  void SetItemMark(int32_t handle, int kind);
  int ItemMark(int32_t handle) const;
  // Circles the item (once).
  void AddCircledItem(const QModelIndex& index);
  bool IsCircled(const QModelIndex& index) const;
  // Empties the marks and the circles.
  void ClearDecorations();

  // The node a drag would drop on, framed; an invalid index clears it.
  void SetDropHighlight(const QModelIndex& index);
  QModelIndex DropHighlight() const { return dropHighlight_; }

  // A double click on a node: true when the pane handled it (the tree then neither expands
  // nor collapses the node). Enter on the current node.
  std::function<bool(const QModelIndex&)> onDoubleClick;
  std::function<void()> onEnter;

  // While held, an expansion only records itself and the column keeps its width, so a walk
  // that opens many nodes lays the rows out and sizes the column once, at the release. Hold
  // again after anything that may have run the layout (a repaint of a long walk).
  void HoldLayout();
  void ReleaseLayout();

 signals:
  // The pointer moved far enough with a button down on a node.
  void beginDrag(const QModelIndex& index, bool rightButton);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  DorvaneSession& session_;
  bool customColors_ = false;
  bool held_ = false;
  QColor selectedText_;
  QColor selectedBack_;
  std::unordered_map<int32_t, int> marks_;
  std::vector<QPersistentModelIndex> circled_;
  QPersistentModelIndex dropHighlight_;
  QPersistentModelIndex pressIndex_;
  QPoint pressPoint_;
  Qt::MouseButton pressButton_ = Qt::NoButton;
};

class CTreeDialog : public QWidget, public TreePage {
  Q_OBJECT
 public:
  CTreeDialog(CMainFrame& frame, QWidget* parent = nullptr);
  ~CTreeDialog() override;

  QWidget* Window() override { return this; }
  // Kind 4096 with group 17 reloads the selection colours. Derived trees call it first.
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;
  bool RouteCommand(uint32_t commandId) override;
  void ShowToolBar(bool show) override;

  // The node text of a requirement by ShowIDTree and AddPackageID.
  std::string GetItemText(tessaly::_Requirement& requirement) const;
  // FontTree and FontTreeSize, when FontTree is set.
  void ApplyTreeFont();
  // Expands (or collapses) the item and every item below it.
  void ExpandBranch(const QModelIndex& index, bool expand);

  CDorvaneTreeCtrl* Tree() const { return tree_; }
  QToolBar* ToolBar() const { return toolBar_; }
  // The toolbar action of a button; null for another id.
  QAction* ToolButton(uint32_t commandId) const;
  void EnableToolButton(uint32_t commandId, bool enable);
  const valdo::ui::ImageList& ElementImages() const { return images_; }

 protected:
  // Commands of the pane itself; the base serves Expand All and Collapse All.
  virtual bool OnCommand(uint32_t commandId);
  bool eventFilter(QObject* watched, QEvent* event) override;

  CMainFrame& frame_;
  DorvaneSession& session_;

 private:
  valdo::ui::ImageList images_;
  QToolBar* toolBar_ = nullptr;
  CDorvaneTreeCtrl* tree_ = nullptr;
  std::vector<std::pair<uint32_t, QAction*>> buttons_;
};

}  // namespace dorvane
