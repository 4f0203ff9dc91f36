/*
 * Shows a list whose check column is painted from a strip of images, while state and enabling stay
 * in the Qt items. The delegate asks the list for the image and the highlight of a row, so
 * painting and the public queries give the same answer. A click in the column writes the new state
 * to the model.
 */
#include "controls/xchecklistbox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "controls/colorref.h"
#include "controls/controlrules.h"
#include "resources/images.h"

namespace dorvane {

namespace {

// Qt numbers partly checked 1 and checked 2, the other way round from this list, so the value is
// mapped and not cast.
int StateOf(const QModelIndex& index) {
  switch (index.data(Qt::CheckStateRole).value<Qt::CheckState>()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}

}  // namespace

class CXCheckListBox::CheckDelegate : public QStyledItemDelegate {
 public:
  explicit CheckDelegate(CXCheckListBox* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize check = list_->checkSize_;
    const QRect item = option.rect;
    const int row = index.row();
    const QColor back = ResolveControlColor(
        CheckListBack(option.state & QStyle::State_Selected, list_->IsEnabled(row) && list_->isEnabled()),
        QColor(), QColor());
    // The image's width plus one pixel on either side. The text starts where this column ends, and
    // editorEvent uses the same width for clicks.
    const QRect column(item.left(), item.top(), check.width() + 2, item.height());
    p->fillRect(column, back);
    if (!check.isEmpty()) {
      // Centred, then one pixel lower: a 13-pixel image in a 20-pixel row starts at 3 + 1 = 4. An
      // image taller than the row starts at 1.
      const int top = item.top() + std::max(0, (item.height() - check.height()) / 2) + 1;
      const int image = list_->ImageIndex(row);
      p->drawImage(QPoint(item.left() + 1, top), list_->checks_,
                   QRect(check.width() * image, 0, check.width(), check.height()));
    }
    // The item's text, after the check column, without the style's own check box.
    QStyleOptionViewItem text = option;
    // This sets the check indicator again for a checkable item, so the flag has to be cleared
    // after it or a second box would appear.
    initStyleOption(&text, index);
    text.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    text.rect.setLeft(item.left() + check.width() + 2);
    if (!list_->PaintsHighlight(row)) text.state &= ~QStyle::State_Selected;
    if (!list_->IsEnabled(row)) text.state &= ~QStyle::State_Enabled;
    list_->style()->drawControl(QStyle::CE_ItemViewItem, &text, p, list_);
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    // A click on the check image ticks the item, as on the system's own check box.
    if (event->type() == QEvent::MouseButtonRelease && list_->IsEnabled(index.row()) && list_->isEnabled()) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->position().x() < option.rect.left() + list_->checkSize_.width() + 2) {
        // Grey and unticked both become ticked, so a click never produces grey.
        const int next = StateOf(index) == 1 ? Qt::Unchecked : Qt::Checked;
        model->setData(index, next, Qt::CheckStateRole);
        // Stops here, so that the base class cannot toggle the same click a second time.
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }

 private:
  CXCheckListBox* list_;
};

CXCheckListBox::CXCheckListBox(QWidget* parent)
    : QListWidget(parent), checks_(LoadResourceBitmap(kBitmapCheckImages)) {
  // Four images of equal width lie side by side. Without the bitmap the size is zero and paint
  // leaves the image out.
  checkSize_ = checks_.isNull() ? QSize(0, 0) : QSize(checks_.width() / 4, checks_.height());
  // The view does not own its delegate; the list does, as the delegate's parent.
  setItemDelegate(new CheckDelegate(this));
}

int CXCheckListBox::AddString(const QString& text) {
  // Made apart and then added, as a line made on the list is looked for through all its lines.
  auto* item = new QListWidgetItem(text);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  addItem(item);
  // The new item is the last one as long as the list is not sorted.
  return count() - 1;
}

// An index outside the list is ignored, and a state other than 1 or 2 unticks.
void CXCheckListBox::SetCheck(int index, int state) {
  if (QListWidgetItem* i = item(index))
    i->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

int CXCheckListBox::GetCheck(int index) const {
  QListWidgetItem* i = item(index);
  return i ? StateOf(indexFromItem(i)) : 0;
}

void CXCheckListBox::Enable(int index, bool enabled) {
  if (QListWidgetItem* i = item(index))
    i->setFlags(enabled ? i->flags() | Qt::ItemIsEnabled : i->flags() & ~Qt::ItemIsEnabled);
}

// Looks at the item's own flag only; a disabled list has to be tested separately, as ImageIndex
// does.
bool CXCheckListBox::IsEnabled(int index) const {
  QListWidgetItem* i = item(index);
  return i && (i->flags() & Qt::ItemIsEnabled);
}

int CXCheckListBox::ImageIndex(int index) const {
  return CheckListImage(GetCheck(index), isEnabled() && IsEnabled(index));
}

bool CXCheckListBox::PaintsHighlight(int index) const {
  QListWidgetItem* i = item(index);
  return i && CheckListBack(i->isSelected(), isEnabled() && IsEnabled(index)) == ControlColor::Highlight;
}

}  // namespace dorvane

#include "moc_xchecklistbox.cpp"
