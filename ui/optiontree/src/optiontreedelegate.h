// Opens each item's own editor in the value column and decides when it commits: Enter (unless
// the item takes Enter as a new line) and losing the focus commit, Escape cancels. A focus
// change into the editor's own popups (a drop-down list, a calendar) is no loss of focus.
#pragma once

#include <QStyledItemDelegate>

namespace valdo::ui {

class OptionTree;
class OptionTreeItem;

class OptionTreeDelegate : public QStyledItemDelegate {
 public:
  explicit OptionTreeDelegate(OptionTree* tree);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // Commits the editor and closes it.
  void Commit(QWidget* editor);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  OptionTree* tree_;
};

}  // namespace valdo::ui
