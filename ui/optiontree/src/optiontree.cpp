/*
 * Shows the items through a model and runs one in-place editor at a time. OpenEditor commits the
 * previous editor, then has the view create a new one through the delegate, which reports it to
 * EditorCreated. On commit the delegate stores the value and calls ValueStored, which only
 * remembers the item; closeEditor then forgets the editor and FlushChange sends itemChanged.
 * Keeping this order means that slots run after the value is stored and the editor closed.
 */
#include "ui/optiontree/optiontree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "optiontreedelegate.h"
#include "optiontreemodel.h"

namespace valdo::ui {

namespace {

constexpr int kValueColumn = 1;
constexpr int kKeyboardMenuOffset = 10;

}  // namespace

OptionTree::OptionTree(QWidget* parent)
    : QTreeView(parent), model_(new OptionTreeModel(this)), delegate_(new OptionTreeDelegate(this)) {
  model_->setParent(this);
  setModel(model_);
  setItemDelegate(delegate_);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  // The view starts no editing by itself; OpenEditor decides when and forces it with
  // AllEditTriggers.
  setEditTriggers(NoEditTriggers);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(true);
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Not while the window is being hidden or taken down (see the delegate).
    if (window()->isHidden() || !window()->isVisible()) return;
    // Moves between the tree and its editors are not reported. When the application loses the
    // focus, now is nullptr, which counts as leaving.
    if (Contains(old) && !Contains(now)) emit focusLost(FocusItem());
  });
}

// The focus moves while the widget is taken down: neither the focus watch nor the open editor
// may then commit or notify into a tree that is no longer there.
OptionTree::~OptionTree() {
  disconnect(focusWatch_);
  if (editor_) editor_->removeEventFilter(delegate_);
}

void OptionTree::Insert(OptionTreeItem* parent, std::unique_ptr<OptionTreeItem> item) {
  model_->Append(parent, std::move(item));
}

void OptionTree::Clear() {
  // The pointers are dropped before the model deletes the items, so a pending notice cannot carry
  // a deleted item.
  changedItem_ = nullptr;
  editingItem_ = nullptr;
  editor_ = nullptr;
  model_->Clear();
}

int OptionTree::TopItemCount() const { return model_->Root().ChildCount(); }

OptionTreeItem* OptionTree::TopItem(int row) const {
  return row >= 0 && row < TopItemCount() ? model_->Root().Child(row) : nullptr;
}

OptionTreeItem* OptionTree::FindItemByData(std::uint32_t data) const {
  std::vector<const OptionTreeItem*> pending{&model_->Root()};
  while (!pending.empty()) {
    const OptionTreeItem* item = pending.back();
    pending.pop_back();
    // Children go on the stack last first, so the first is taken next: A with children A1 and A2,
    // followed by B, is visited as A, A1, A2, B.
    for (int row = item->ChildCount() - 1; row >= 0; --row) pending.push_back(item->Child(row));
    if (item != &model_->Root() && item->ItemData() == data)
      return const_cast<OptionTreeItem*>(item);
  }
  return nullptr;
}

void OptionTree::Expand(OptionTreeItem* item, bool expanded) {
  setExpanded(IndexOf(item), expanded);
}

bool OptionTree::IsExpanded(OptionTreeItem* item) const { return isExpanded(IndexOf(item)); }

void OptionTree::Select(OptionTreeItem* item) {
  if (!item) {
    selectionModel()->clearSelection();
    return;
  }
  selectionModel()->select(IndexOf(item),
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

OptionTreeItem* OptionTree::SelectedItem() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? nullptr : ItemOf(rows.front());
}

void OptionTree::SetFocusItem(OptionTreeItem* item) {
  // NoUpdate moves the focus and leaves the selection as it is.
  selectionModel()->setCurrentIndex(IndexOf(item), QItemSelectionModel::NoUpdate);
}

OptionTreeItem* OptionTree::FocusItem() const { return ItemOf(currentIndex()); }

OptionTreeItem* OptionTree::ItemAt(const QPoint& viewportPos) const {
  return ItemOf(indexAt(viewportPos));
}

QRect OptionTree::ItemRect(OptionTreeItem* item, int column) const {
  return visualRect(IndexOf(item, column));
}

bool OptionTree::OpenEditor(OptionTreeItem* item) { return OpenEditor(item, false); }

bool OptionTree::OpenEditor(OptionTreeItem* item, bool byClick) {
  if (!item || !item->IsEditable()) return false;
  if (editor_ && editingItem_ == item) return true;
  // Sends the previous item's itemChanged from inside this call, so its slots run before the new
  // editor exists.
  EndEdit();
  const QModelIndex index = IndexOf(item, kValueColumn);
  scrollTo(index);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
  // edit() sets editor_ on the way, through the delegate and EditorCreated.
  if (!edit(index, AllEditTriggers, nullptr) || !editor_) return false;
  editor_->setFocus(Qt::MouseFocusReason);
  // Comes last because the click acts on the value that edit() has loaded.
  if (byClick) item->EditorOpenedByClick(editor_);
  return true;
}

void OptionTree::EditorCreated(OptionTreeItem* item, QWidget* editor) {
  FlushChange();
  editingItem_ = item;
  editor_ = editor;
}

void OptionTree::EndEdit() {
  // Runs synchronously: the value is stored, the editor closed and the notice sent before this
  // returns.
  if (editor_) delegate_->Commit(editor_);
}

void OptionTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Tab commits but opens no next editor: the notice must not arrive while one is being made.
  if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
    hint = QAbstractItemDelegate::NoHint;
  QTreeView::closeEditor(editor, hint);
  // The close of an older editor must not make the tree forget a newer one.
  if (editor == editor_) {
    editor_ = nullptr;
    editingItem_ = nullptr;
  }
  // After Escape nothing was stored, so no notice goes out.
  FlushChange();
}

void OptionTree::FlushChange() {
  // The item is cleared before the signal, so a slot that gets back here does not send the same
  // notice twice.
  if (OptionTreeItem* item = std::exchange(changedItem_, nullptr)) emit itemChanged(item);
}

void OptionTree::SetRedraw(bool redraw) {
  // Calls are not counted: one call with true ends several with false.
  if (redraw == redraw_) return;
  redraw_ = redraw;
  model_->SetAnnounceChanges(redraw);
  if (redraw) {
    // Lay the rows out before painting, so that switching redraw on paints once.
    executeDelayedItemsLayout();
    setUpdatesEnabled(true);
    viewport()->update();
  } else {
    setUpdatesEnabled(false);
  }
}

void OptionTree::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  // A click beside the rows gives an invalid index with column -1 and opens nothing.
  if (index.column() == kValueColumn) OpenEditor(ItemOf(index), true);
}

void OptionTree::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // If no editor opens, as for a read-only item, the key goes on to the view's own handling.
  if ((key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) && !editor_ &&
      OpenEditor(FocusItem(), false)) {
    return;
  }
  QTreeView::keyPressEvent(event);
}

void OptionTree::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard) {
    OptionTreeItem* item = FocusItem();
    if (!item) return;
    const QPoint corner = ItemRect(item).topLeft() + QPoint(kKeyboardMenuOffset, kKeyboardMenuOffset);
    emit contextMenu(item, viewport()->mapToGlobal(corner));
    return;
  }
  emit contextMenu(ItemAt(event->pos()), event->globalPos());
}

void OptionTree::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  // A viewport of 500 pixels gives the labels 200; the stretched last section fills the other 300.
  setColumnWidth(0, viewport()->width() * 2 / 5);
}

bool OptionTree::Contains(const QWidget* widget) const {
  // parentWidget() also crosses window borders, so an editor's popup counts as inside the tree.
  for (; widget; widget = widget->parentWidget())
    if (widget == this) return true;
  return false;
}

QModelIndex OptionTree::IndexOf(OptionTreeItem* item, int column) const {
  return model_->IndexOf(item, column);
}

OptionTreeItem* OptionTree::ItemOf(const QModelIndex& index) const {
  return OptionTreeModel::ItemOf(index);
}

}  // namespace valdo::ui

#include "ui/optiontree/moc_optiontree.cpp"
