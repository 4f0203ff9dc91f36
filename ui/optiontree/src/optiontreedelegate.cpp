#include "optiontreedelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "optiontreemodel.h"
#include "ui/optiontree/optiontree.h"

namespace valdo::ui {

namespace {

// Parents across window boundaries, so an editor's popup counts as part of the editor.
bool IsWithin(const QWidget* widget, const QWidget* container) {
  for (; widget; widget = widget->parentWidget())
    if (widget == container) return true;
  return false;
}

}  // namespace

OptionTreeDelegate::OptionTreeDelegate(OptionTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

QWidget* OptionTreeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
  OptionTreeItem* item = OptionTreeModel::ItemOf(index);
  if (!item || !item->IsEditable()) return nullptr;
  QWidget* editor = item->CreateEditor(parent);
  if (editor) {
    editor->setAutoFillBackground(true);
    tree_->EditorCreated(item, editor);
  }
  return editor;
}

void OptionTreeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (OptionTreeItem* item = OptionTreeModel::ItemOf(index)) item->LoadEditor(editor);
}

void OptionTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                      const QModelIndex& index) const {
  OptionTreeItem* item = OptionTreeModel::ItemOf(index);
  if (item && item->StoreEditor(editor)) tree_->ValueStored(item);
}

void OptionTreeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
  QRect rect = option.rect;
  if (OptionTreeItem* item = OptionTreeModel::ItemOf(index)) {
    rect.setHeight(item->EditorHeight(option.rect.height()));
    // A tall editor opens upwards when it would run past the bottom of the view.
    const int bottom = editor->parentWidget() ? editor->parentWidget()->height() : rect.bottom();
    if (rect.bottom() > bottom) rect.moveBottom(std::max(bottom, option.rect.bottom()));
  }
  editor->setGeometry(rect);
}

void OptionTreeDelegate::Commit(QWidget* editor) {
  QPointer<QWidget> guard(editor);
  emit commitData(editor);
  if (guard) emit closeEditor(editor, NoHint);
}

bool OptionTreeDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (!editor) return QStyledItemDelegate::eventFilter(object, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape) {
        emit closeEditor(editor, RevertModelCache);
        return true;
      }
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OptionTreeItem* item = tree_->EditingItem();
        if (item && item->EnterIsNewLine()) return false;
        // Later, from the event loop: the notice may open a dialog, which must not run inside
        // the editor's own key handling.
        QPointer<QWidget> guard(editor);
        QMetaObject::invokeMethod(
            this, [this, guard] { if (guard) Commit(guard); }, Qt::QueuedConnection);
        return true;
      }
      break;
    }
    case QEvent::FocusOut: {
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
      // The window is being hidden or destroyed: its owner commits before it closes (EndEdit),
      // and must not be called back while it is being taken down.
      if (editor->window()->isHidden() || !editor->window()->isVisible()) return false;
      if (IsWithin(QApplication::focusWidget(), editor)) return false;
      Commit(editor);
      return false;
    }
    default:
      break;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace valdo::ui
