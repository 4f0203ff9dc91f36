/*
 * Builds a bar with a layout choice and a close button and places a page's window below it.
 * SetPage takes the page in and decides whether layouts apply to it, and that result governs the
 * combo box from then on. A choice by the user travels through SelectLayout to the page as a hint,
 * while a change of the options comes in through OnUpdateSheet and refills the box.
 */
#include "shell/frame/sheetbase.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/session.h"
#include "options/optionboolstr.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/pages/sheetpage.h"
#include "shell/pages/sheetproperty.h"

namespace dorvane {

namespace {
constexpr const char* kLayoutKeyPrefix = "RequirementListItemList_";
constexpr int kLayoutGroup = 18;
constexpr int kListItemGroup = 2;
}  // namespace

CSheetBase::CSheetBase(DorvaneSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName(QStringLiteral("332"));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("1424"));
  combo_->setMinimumContentsLength(20);
  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("1365"));
  closeButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  closeButton_->setAutoRaise(true);
  closeButton_->setIconSize(QSize(10, 9));
  closeButton_->setToolTip(QStringLiteral("Close"));
  closeButton_->setAccessibleName(closeButton_->toolTip());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 1, 0, 0);
  column->setSpacing(1);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  row->addStretch(1);
  row->addWidget(combo_);
  row->addWidget(closeButton_);
  column->addLayout(row);
  combo_->hide();
  // The option hides the button and also keeps SetPage from showing the combo box, until
  // SetBarVisible(true) is called.
  if (valdo::text::EqualsNoCase(session_.Option("ListToolButton"), "false")) {
    toolButton_ = false;
    closeButton_->hide();
  }
  connect(closeButton_, &QToolButton::clicked, this, [this] {
    // Queued so that the click has been fully handled before the handler runs, which may destroy
    // this bar. The call is dropped if the bar goes first, and close_ is tested again because it
    // may have changed by then.
    if (close_) QMetaObject::invokeMethod(this, [this] { if (close_) close_(); }, Qt::QueuedConnection);
  });
  // activated comes only from the user's choice, so setting the index in code sends nothing to the
  // page.
  connect(combo_, &QComboBox::activated, this, [this](int index) { SelectLayout(index); });
}

void CSheetBase::SetPage(SheetProperty& page) {
  page_ = &page;
  pageWindow_ = page.GetDialog() ? page.GetDialog()->Window() : nullptr;
  if (pageWindow_) {
    pageWindow_->setParent(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(pageWindow_, 1);
    pageWindow_->show();
  }
  auto* list = dynamic_cast<ListWindow*>(page.GetDialog());
  // A page without a dialog gives a null list and so no layouts.
  layouts_ = page.GetType() == kListPage && list && list->IsRequirementList();
  if (!layouts_) return;
  if (toolButton_) combo_->show();
  combo_->setEnabled(true);
  FillLayouts();
  std::string key = list->GetColumnSetKey();
  // The local setting is entry 0, and a key that is no longer among the entries falls back to it.
  int index = key == "#LocalSetting" ? 0 : combo_->findText(QString::fromStdString(key));
  combo_->setCurrentIndex(index < 0 ? 0 : index);
}

void CSheetBase::FillLayouts() {
  filling_ = true;
  combo_->clear();
  combo_->addItem(QString::fromStdString(ResourceString(455)));
  // The part after the prefix becomes the entry: "RequirementListItemList_Review" is offered as
  // "Review".
  for (const auto& [key, value] : session_.OptionMap)
    if (key.rfind(kLayoutKeyPrefix, 0) == 0)
      combo_->addItem(QString::fromStdString(key.substr(std::char_traits<char>::length(kLayoutKeyPrefix))));
  combo_->setCurrentIndex(0);
  // The first entry is fixed, so there is a choice only when at least one saved layout follows it.
  combo_->setEnabled(combo_->count() > 1);
  filling_ = false;
}

void CSheetBase::SetBarVisible(bool visible) {
  closeButton_->setVisible(visible);
  combo_->setVisible(visible && layouts_);
  // Remembered so that a later SetPage shows or hides the combo box accordingly.
  toolButton_ = visible;
  updateGeometry();
  update();
}

void CSheetBase::SelectLayout(int index) {
  if (filling_ || !page_ || !page_->GetDialog()) return;
  // The hint holds a bare pointer to this text, and both end with this function; a receiver that
  // needs the name later must copy it.
  auto name = std::make_unique<std::string>(index <= 0 ? std::string() : combo_->itemText(index).toStdString());
  auto hint = std::make_unique<CDorvaneHint>();
  hint->SetValue(kLayoutGroup);
  hint->SetData(name.get());
  page_->GetDialog()->OnUpdateSheet(hint::kOptionsChanged, hint.get());
}

void CSheetBase::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  if (kind != hint::kOptionsChanged || !hint || hint->GetValue() != kListItemGroup || !layouts_) return;
  // Kept by text because a refill can shift the indexes. If the layout is gone the box goes to
  // entry 0 without telling the page.
  QString selected = combo_->currentText();
  FillLayouts();
  int index = combo_->findText(selected);
  combo_->setCurrentIndex(index < 0 ? 0 : index);
}

}  // namespace dorvane

#include "moc_sheetbase.cpp"
