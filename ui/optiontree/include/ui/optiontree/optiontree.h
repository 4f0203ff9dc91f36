// The property tree: the stand-in of the outside property-tree kit, in which the requirement
// pages and the multi-selection attribute dialog edit attributes in place.
//
// Two columns: the label and the value. A left click on the value of an editable item (or F2 or
// Enter on the focused one) opens the item's in-place editor; Enter commits it (a multi-line
// editor takes Enter as a new line), so does the editor losing the focus and EndEdit, Escape
// cancels it. The notices:
//   itemChanged(item)        once per commit whose value differs from the item's value before,
//                            sent after the editor has closed; never for a value set by code;
//   contextMenu(item, pos)   right click (item under the mouse, or nullptr) or the menu key
//                            (the focused item, at its top left corner plus 10 pixels; nothing
//                            without a focused item); pos in global coordinates;
//   focusLost(item)          the tree and its editors lost the keyboard focus; item is the
//                            focused item, or nullptr.
// While the tree's window is being hidden or destroyed, nothing is committed and no notice is
// sent: its owner calls EndEdit before it closes.
// Rows are the tree's own model, never a widget per row. GUI thread only.
#pragma once

#include <QPointer>
#include <QTreeView>
#include <cstdint>
#include <memory>

#include "ui/optiontree/optiontreeitem.h"

namespace valdo::ui {

class OptionTreeModel;
class OptionTreeDelegate;

class OptionTree : public QTreeView {
  Q_OBJECT

 public:
  explicit OptionTree(QWidget* parent = nullptr);
  ~OptionTree() override;

  // Appends the item under parent (nullptr: a top item) and answers it.
  template <class T>
  T* InsertItem(OptionTreeItem* parent, std::unique_ptr<T> item) {
    T* inserted = item.get();
    Insert(parent, std::move(item));
    return inserted;
  }
  // Deletes every item; an open editor is dropped without a commit.
  void Clear();

  int TopItemCount() const;
  OptionTreeItem* TopItem(int row) const;
  // The first item in tree order that carries this item data.
  OptionTreeItem* FindItemByData(std::uint32_t data) const;
  void Expand(OptionTreeItem* item, bool expanded = true);
  bool IsExpanded(OptionTreeItem* item) const;

  // nullptr clears the selection.
  void Select(OptionTreeItem* item);
  OptionTreeItem* SelectedItem() const;
  void SetFocusItem(OptionTreeItem* item);
  OptionTreeItem* FocusItem() const;
  OptionTreeItem* ItemAt(const QPoint& viewportPos) const;
  QRect ItemRect(OptionTreeItem* item, int column = 0) const;  // viewport coordinates

  // Opens the item's editor, as a click on its value does; false when it has none.
  bool OpenEditor(OptionTreeItem* item);
  OptionTreeItem* EditingItem() const { return editor_ ? editingItem_ : nullptr; }
  QWidget* Editor() const { return editor_; }
  // Commits an open editor, raising itemChanged when its value changed.
  void EndEdit();

  // Off: nothing is painted until it is switched on again, which repaints once.
  void SetRedraw(bool redraw);
  bool IsRedrawOn() const { return redraw_; }

 signals:
  void itemChanged(valdo::ui::OptionTreeItem* item);
  void contextMenu(valdo::ui::OptionTreeItem* item, const QPoint& globalPos);
  void focusLost(valdo::ui::OptionTreeItem* item);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 protected slots:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  friend class OptionTreeDelegate;

  void Insert(OptionTreeItem* parent, std::unique_ptr<OptionTreeItem> item);
  QModelIndex IndexOf(OptionTreeItem* item, int column = 0) const;
  OptionTreeItem* ItemOf(const QModelIndex& index) const;
  bool OpenEditor(OptionTreeItem* item, bool byClick);
  bool Contains(const QWidget* widget) const;
  void FlushChange();

  // Called by the delegate.
  void EditorCreated(OptionTreeItem* item, QWidget* editor);
  void ValueStored(OptionTreeItem* item) { changedItem_ = item; }

  OptionTreeModel* model_;
  OptionTreeDelegate* delegate_;
  QPointer<QWidget> editor_;
  OptionTreeItem* editingItem_ = nullptr;
  OptionTreeItem* changedItem_ = nullptr;  // committed, notice not sent yet
  bool redraw_ = true;
  QMetaObject::Connection focusWatch_;
};

}  // namespace valdo::ui
