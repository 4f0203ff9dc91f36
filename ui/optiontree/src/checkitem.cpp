/*
 * Keeps a check state that may also have a third, partial value, and can tie the enabled state of
 * its direct children to it. Program code and the in-place check box both change the state through
 * SetCheckState, which limits it to what the item allows, passes it on to the children and
 * repaints.
 */
#include "ui/optiontree/checkitem.h"

#include <QCheckBox>

namespace valdo::ui {

QString CheckItem::ValueText() const {
  switch (state_) {
    case Qt::Checked: return QStringLiteral("true");
    case Qt::Unchecked: return QStringLiteral("false");
    case Qt::PartiallyChecked: break;
  }
  return {};
}

void CheckItem::SetValueText(const QString& text) {
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    SetCheckState(Qt::Checked);
  else if (text.isEmpty() && triState_)
    SetCheckState(Qt::PartiallyChecked);
  else
    SetCheckState(Qt::Unchecked);
}

void CheckItem::SetCheckState(Qt::CheckState state) {
  // The test is (triState_ || state != PartiallyChecked): without tri-state a partial state is
  // stored as Unchecked.
  state_ = triState_ || state != Qt::PartiallyChecked ? state : Qt::Unchecked;
  ApplyToChildren();
  Repaint();
}

void CheckItem::SetTriState(bool triState) {
  triState_ = triState;
  if (!triState_ && state_ == Qt::PartiallyChecked) SetCheckState(Qt::Unchecked);
  Repaint();
}

void CheckItem::SetChildrenFollowCheck(bool follow) {
  childrenFollow_ = follow;
  ApplyToChildren();
}

void CheckItem::ApplyToChildren() {
  // Ending the link leaves the children enabled or disabled as they last were.
  if (!childrenFollow_) return;
  for (int i = 0; i < ChildCount(); ++i) Child(i)->SetEnabled(IsChecked());
}

void CheckItem::ChildAdded(OptionTreeItem* child) {
  // ApplyToChildren has already run by now, so a child added later takes the state here.
  if (childrenFollow_) child->SetEnabled(IsChecked());
}

QVariant CheckItem::ValueData(int role) const {
  if (role == Qt::CheckStateRole) return static_cast<int>(state_);
  if (role == Qt::DisplayRole) return {};
  return OptionTreeItem::ValueData(role);
}

QWidget* CheckItem::CreateEditor(QWidget* parent) const {
  auto* box = new QCheckBox(parent);
  box->setTristate(triState_);
  box->setAutoFillBackground(true);
  return box;
}

void CheckItem::LoadEditor(QWidget* editor) const {
  static_cast<QCheckBox*>(editor)->setCheckState(state_);
}

bool CheckItem::StoreEditor(QWidget* editor) {
  const Qt::CheckState state = static_cast<QCheckBox*>(editor)->checkState();
  if (state == state_) return false;
  SetCheckState(state);
  return true;
}

void CheckItem::EditorOpenedByClick(QWidget* editor) const {
  // Runs after LoadEditor, so the click moves the box on from the item's state; StoreEditor takes
  // the result at commit.
  static_cast<QCheckBox*>(editor)->click();
}

}  // namespace valdo::ui
