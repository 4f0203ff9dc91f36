/*
 * Keeps what a row shows and reports changes to the model the item belongs to. Setters store first
 * and repaint second, since views read the new value back through the model.
 */
#include "ui/optiontree/optiontreeitem.h"

#include "optiontreemodel.h"

namespace valdo::ui {

OptionTreeItem::OptionTreeItem(QString label, std::uint32_t data)
    : label_(std::move(label)), data_(data) {}

OptionTreeItem::~OptionTreeItem() = default;

OptionTree* OptionTreeItem::Tree() const { return model_ ? model_->Tree() : nullptr; }

void OptionTreeItem::Repaint() {
  // An item not yet appended has no model; its setters only store.
  if (model_) model_->ItemChanged(this);
}

void OptionTreeItem::SetLabel(const QString& label) {
  label_ = label;
  Repaint();
}

void OptionTreeItem::SetBackground(const QColor& color) {
  background_ = color;
  Repaint();
}

void OptionTreeItem::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Repaint();
}

void OptionTreeItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Repaint();
}

QVariant OptionTreeItem::ValueData(int role) const {
  if (role == Qt::DisplayRole || role == Qt::EditRole) return ValueText();
  return {};
}

}  // namespace valdo::ui
