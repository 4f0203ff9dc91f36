/*
 * Fills a combo box with icons that have no text, each carrying a 32-bit value under kValueRole.
 * Selecting and reading back go through that role, and painting takes its icon from the same
 * current index.
 */
#include "controls/smalliconcombobox.h"

#include <QStyle>
#include <QStylePainter>

namespace dorvane {

CSmallIconComboBox::CSmallIconComboBox(QWidget* parent) : QComboBox(parent) {
  const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  setIconSize(QSize(icon, icon));
  setMinimumHeight(icon + 2);
}

int CSmallIconComboBox::AddItem(const QIcon& icon, uint32_t value) {
  if (icon.isNull()) return -1;
  addItem(icon, QString(), value);
  // SelectValue and GetSelectedValue read this role alone, so an item added by plain addItem would
  // count as value 0.
  setItemData(count() - 1, value, kValueRole);
  return count() - 1;
}

int CSmallIconComboBox::SelectValue(uint32_t value) {
  for (int i = 0; i < count(); ++i) {
    if (itemData(i, kValueRole).toUInt() == value) {
      setCurrentIndex(i);
      return i;
    }
  }
  return -1;
}

// A result of 0 may also be the stored value of a selected item; currentIndex tells the two cases
// apart.
uint32_t CSmallIconComboBox::GetSelectedValue() const {
  return currentIndex() < 0 ? 0 : itemData(currentIndex(), kValueRole).toUInt();
}

QIcon CSmallIconComboBox::ShownIcon() const { return currentIndex() < 0 ? QIcon() : itemIcon(currentIndex()); }

void CSmallIconComboBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = ShownIcon();
  p.drawComplexControl(QStyle::CC_ComboBox, option);
  p.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace dorvane

#include "moc_smalliconcombobox.cpp"
