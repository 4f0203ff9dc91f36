// One row of the property tree: a label, a value of its kind, 32-bit item data, and the look and
// state the pages set (background colour, read-only, enabled).
//
// Values set through the item's own functions never raise the tree's itemChanged notice; only a
// value the user commits in the item's in-place editor does. An item belongs to the item it was
// inserted under (or to the tree, for a top item) and lives until the tree is cleared or
// destroyed. GUI thread only.
#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace valdo::ui {

class OptionTree;
class OptionTreeModel;
class OptionTreeDelegate;

class OptionTreeItem {
 public:
  enum class Kind { Static, Edit, MultiLineEdit, Choice, Check, Date };

  explicit OptionTreeItem(QString label = {}, std::uint32_t data = 0);
  virtual ~OptionTreeItem();
  OptionTreeItem(const OptionTreeItem&) = delete;
  OptionTreeItem& operator=(const OptionTreeItem&) = delete;

  virtual Kind GetKind() const = 0;

  const QString& Label() const { return label_; }
  void SetLabel(const QString& label);
  std::uint32_t ItemData() const { return data_; }
  void SetItemData(std::uint32_t data) { data_ = data; }

  // The value as text, in the form the kind documents.
  virtual QString ValueText() const = 0;
  virtual void SetValueText(const QString& text) = 0;

  // An invalid colour paints the row in the window colour.
  const QColor& Background() const { return background_; }
  void SetBackground(const QColor& color);
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Whether a click on the value opens an editor.
  bool IsEditable() const { return enabled_ && !readOnly_ && HasEditor(); }

  OptionTreeItem* Parent() const { return parent_; }  // nullptr for a top item
  int ChildCount() const { return static_cast<int>(children_.size()); }
  OptionTreeItem* Child(int row) const { return children_.at(static_cast<std::size_t>(row)).get(); }
  OptionTree* Tree() const;

 protected:
  // Repaints the row after the program changed what it shows.
  void Repaint();

  // What the value column shows for a role (display, foreground, check state, tool tip).
  virtual QVariant ValueData(int role) const;
  virtual void ChildAdded(OptionTreeItem* /*child*/) {}

  // The in-place editor. StoreEditor takes the editor's value and answers whether it differs
  // from the item's value before.
  virtual bool HasEditor() const { return true; }
  virtual QWidget* CreateEditor(QWidget* parent) const = 0;
  virtual void LoadEditor(QWidget* editor) const = 0;
  virtual bool StoreEditor(QWidget* editor) = 0;
  virtual bool EnterIsNewLine() const { return false; }
  virtual int EditorHeight(int rowHeight) const { return rowHeight; }
  // The click that opened the editor also acts on it (a check box toggles).
  virtual void EditorOpenedByClick(QWidget* /*editor*/) const {}

 private:
  friend class OptionTree;
  friend class OptionTreeModel;
  friend class OptionTreeDelegate;

  QString label_;
  std::uint32_t data_;
  QColor background_;
  bool readOnly_ = false;
  bool enabled_ = true;

  OptionTreeItem* parent_ = nullptr;
  int row_ = 0;
  OptionTreeModel* model_ = nullptr;
  std::vector<std::unique_ptr<OptionTreeItem>> children_;
};

}  // namespace valdo::ui
