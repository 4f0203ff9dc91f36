/*
 * Draws a combo box whose popup rows and closed field take their colours from ComboItemColors,
 * turned into real colours by ResolveControlColor. An item's colour and value are kept as item
 * data under two roles, so they go with the item when it is moved or removed. The delegate paints
 * the popup and paintEvent the closed field, and both look up the text colour through
 * GetItemTextColor. A user pick turns the marking in mark_ on through activated, SetCurSel turns
 * it off, and the field's colours ask for it at every paint.
 */
#include "controls/colorcombobox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "ui/images/dpiscale.h"

namespace dorvane {

// Paints the list's items in their own colours.
class CColorComboBox::ItemDelegate : public QStyledItemDelegate {
 public:
  explicit ItemDelegate(CColorComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    // A row counts as disabled when either the view or the item's own flags say so.
    const bool disabled = !(option.state & QStyle::State_Enabled) || !(index.flags() & Qt::ItemIsEnabled);
    const ItemColors colors = ComboItemColors(selected, disabled, false, false);
    const QColor item = ColorRefToQColor(combo_->GetItemTextColor(index.row()));
    p->fillRect(option.rect, ResolveControlColor(colors.back, QColor(), item));
    p->setPen(ResolveControlColor(colors.text, QColor(), item));
    p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                index.data(Qt::DisplayRole).toString());
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The cast drops the fraction: a font height of 15 at a factor of 1.25 gives 18.75, so 18. A
    // font lower than 14 is counted as 14 before scaling.
    const int h = std::max(14, combo_->fontMetrics().height());
    const double sy = valdo::ui::DpiScale::Screen().FactorY();
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), static_cast<int>(h * sy));
  }

 private:
  CColorComboBox* combo_;
};

CColorComboBox::CColorComboBox(QWidget* parent)
    : QComboBox(parent), highlight_(GetSysColorRef(SystemColor::Window)) {
  setItemDelegate(new ItemDelegate(this));
  // activated comes from the user alone, never from the program's own selection.
  connect(this, &QComboBox::activated, this, [this](int) {
    mark_.UserPicked();
    update();
  });
}

COLORREF CColorComboBox::GetItemTextColor(int index) const {
  if (index < 0 || index >= count()) return GetSysColorRef(SystemColor::WindowText);
  const QVariant color = itemData(index, kTextColorRole);
  // Validity decides, not the number, since 0 is black and a proper colour.
  return color.isValid() ? color.toUInt() : GetSysColorRef(SystemColor::WindowText);
}

uint32_t CColorComboBox::GetItemValue(int index) const {
  if (index < 0 || index >= count()) return 0;
  // An item without a stored value gives an invalid variant, which converts to 0, so 0 does not
  // tell whether a value was ever set.
  return itemData(index, kValueRole).toUInt();
}

void CColorComboBox::SetItemTextColor(int index, COLORREF color) {
  if (index < 0 || index >= count()) return;
  setItemData(index, color, kTextColorRole);
  update();
}

bool CColorComboBox::SetItemValue(int index, uint32_t value) {
  if (index < 0 || index >= count()) return false;
  setItemData(index, value, kValueRole);
  return true;
}

void CColorComboBox::SetHighlight(bool on) {
  mark_.SetHighlight(on);
  update();
}

void CColorComboBox::SetHighlightColor(COLORREF color) {
  highlight_ = color;
  repaint();
}

int CColorComboBox::SetCurSel(int index) {
  mark_.SetCurSel();
  // With three items, index 3 is out of range and ends like -1, with nothing selected; the marking
  // has been cleared by then in either case.
  if (index < -1 || index >= count()) {
    setCurrentIndex(-1);
    update();
    return -1;
  }
  setCurrentIndex(index);
  update();
  return index;
}

void CColorComboBox::ResetContent() {
  setPlaceholderText(QString());
  mark_.ResetContent();
  clear();
}

void CColorComboBox::SetText(const QString& text) {
  // Selecting nothing empties the line edit of an editable combo, so the new text has to be put in
  // afterwards.
  SetCurSel(-1);
  if (isEditable()) lineEdit()->setText(text);
  setPlaceholderText(text);
}

QString CColorComboBox::GetText() const {
  const QString window = currentText();
  return window.isEmpty() ? placeholderText() : window;
}

QColor CColorComboBox::FieldBackground() const {
  const ItemColors c = ComboItemColors(false, !isEnabled(), true, mark_.FieldMarked(isEnabled()));
  return ResolveControlColor(c.back, ColorRefToQColor(highlight_), QColor());
}

QColor CColorComboBox::FieldTextColor() const {
  const ItemColors c = ComboItemColors(false, !isEnabled(), true, mark_.Highlighted());
  // With nothing selected the index is -1 and GetItemTextColor answers the window-text colour,
  // which then serves as the item colour for the free text.
  return ResolveControlColor(c.text, QColor(), ColorRefToQColor(GetItemTextColor(currentIndex())));
}

void CColorComboBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QColor back = FieldBackground();
  // Styles differ in the palette role they fill from, so the same colour goes into all three.
  option.palette.setColor(QPalette::Button, back);
  option.palette.setColor(QPalette::Base, back);
  option.palette.setColor(QPalette::Window, back);
  option.palette.setColor(QPalette::ButtonText, FieldTextColor());
  option.palette.setColor(QPalette::Text, FieldTextColor());
  p.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // This covers whatever the style drew in the field, so it must come before the label or it would
  // hide the text.
  p.fillRect(field, back);
  // An editable combo's line edit draws its own text; otherwise GetText puts the free text in when
  // no item text exists.
  if (!isEditable()) {
    option.currentText = GetText();
    option.currentIcon = QIcon();
    p.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
}

}  // namespace dorvane

#include "moc_colorcombobox.cpp"
