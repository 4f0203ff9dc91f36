/*
 * Shows the requirement editor as a tab bar over a stack of pages and passes user actions to an
 * EditorController. The controller works back through the EditorView methods, which create pages,
 * set the tabs and choose the page shown. Tabs and pages are matched by index, so both must be in
 * the same order. Tab changes made by code are blocked from signalling; those made by the user
 * reach OnTabChanged, which returns to shownTab_ if the controller refuses.
 */
#include "editor/request.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <map>

#include "editor/requestcontent.h"
#include "editor/requestcontentml.h"
#include "editor/requestsheet.h"
#include "resources/images.h"
#include "ui/images/imagelist.h"
#include "ui/images/imagestrip.h"

namespace dorvane {

namespace {

// The tab images, 16 x 15 on RGB(192, 192, 192), made once.
const valdo::ui::ImageList& TabImages() {
  static const valdo::ui::ImageList images = [] {
    valdo::ui::ImageList list(QSize(16, 15));
    list.Append(valdo::ui::ImageStrip(LoadResourceBitmap(kBitmapEditorTabs), 16).WithTransparentColor(QColor(192, 192, 192)));
    return list;
  }();
  return images;
}

// A static inside the function is built on first use, so a registration made during static
// initialisation already finds the map.
std::map<PageKind, PageFactory>& Factories() {
  static std::map<PageKind, PageFactory> factories;
  return factories;
}

// The tab of a page whose class has not registered: its caption and image.
class PlaceholderPage : public CRequestSheet {
 public:
  PlaceholderPage(const PageRow& row, EditorController& editor, QWidget* parent)
      : CRequestSheet(row.templateId, QString::fromUtf8(row.caption), editor, parent), image_(row.image) {}
  int GetImageIndex() const override { return image_; }

 private:
  int image_;
};

}  // namespace

// A second registration for a kind replaces the first; pages already made stay as they are.
void RegisterPageKind(PageKind kind, PageFactory factory) { Factories()[kind] = std::move(factory); }

CRequest::CRequest(int mode, EditorContext context, QWidget* parent) : QWidget(parent) {
  setObjectName("274");
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("1000");
  tabs_->setExpanding(false);
  stack_ = new QStackedWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 1);
  connect(tabs_, &QTabBar::currentChanged, this, &CRequest::OnTabChanged);
  controller_ = std::make_unique<EditorController>(mode, std::move(context), static_cast<EditorView&>(*this));
  // A separate step after the assignment, because CreatePage dereferences controller_ and uses
  // stack_; both must be set before pages can be made.
  controller_->CreateSheets(true);
}

CRequest::~CRequest() {
  // The pages hold a reference to the controller, so they are deleted here in the body, while
  // controller_, a member, is still alive.
  controller_->Close();
  DestroyPages();
}

CRequestSheet* CRequest::Page(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

int CRequest::SendToAllPages(int kind, CDorvaneHint* hint) {
  for (CRequestSheet* page : pages_) page->OnUpdateSheet(kind, hint);
  return static_cast<int>(pages_.size());
}

void CRequest::ReloadLookups() {
  for (CRequestSheet* page : pages_) page->OnReloadLookups();
}

CRequestSheet* CRequest::CreatePage(const PageRow& row) {
  EditorController& editor = *controller_;
  CRequestSheet* page = nullptr;
  auto found = Factories().find(row.kind);
  // A registered factory goes first, even for the Description kinds. If it returns null, the
  // built-in choices below still apply.
  if (found != Factories().end() && found->second) page = found->second(row, editor, stack_);
  if (!page && row.kind == PageKind::Content) page = new CRequestContent(row.templateId, editor, stack_);
  if (!page && row.kind == PageKind::ContentML) page = new CRequestContentML(row.templateId, editor, stack_);
  if (!page) page = new PlaceholderPage(row, editor, stack_);
  stack_->addWidget(page);
  // The position in pages_ is the index that Page and ShowPage use.
  pages_.push_back(page);
  return page;
}

void CRequest::DestroyPages() {
  for (CRequestSheet* page : pages_) {
    // Removing a page from the stack does not delete it, hence the delete that follows.
    stack_->removeWidget(page);
    delete page;
  }
  pages_.clear();
}

void CRequest::SetTabs(const std::vector<std::pair<std::string, int>>& tabs) {
  // Removing and adding tabs changes the current one, which would otherwise reach the controller
  // as if the user had switched.
  QSignalBlocker block(tabs_);
  // The same tabs again (every load of a requirement) end as new ones would: on the first.
  if (ShowsTabs(tabs)) {
    if (!tabs.empty()) tabs_->setCurrentIndex(0);
    shownTab_ = tabs_->currentIndex();
    return;
  }
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (const auto& [text, image] : tabs) {
    const int i = image >= 0 ? tabs_->addTab(TabImages().Icon(image), QString::fromStdString(text))
                             : tabs_->addTab(QString::fromStdString(text));
    // The image number is kept as tab data because ShowsTabs compares it and could not get it back
    // from the icon.
    tabs_->setTabData(i, image);
  }
  // This is 0 after tabs were added and -1 when the list is empty.
  shownTab_ = tabs_->currentIndex();
}

bool CRequest::ShowsTabs(const std::vector<std::pair<std::string, int>>& tabs) const {
  if (tabs_->count() != static_cast<int>(tabs.size())) return false;
  for (int i = 0; i < tabs_->count(); ++i) {
    const auto& [text, image] = tabs[static_cast<std::size_t>(i)];
    if (tabs_->tabText(i) != QString::fromStdString(text) || tabs_->tabData(i) != QVariant(image)) return false;
  }
  return true;
}

void CRequest::ShowPage(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  stack_->setCurrentWidget(pages_[index]);
  // The page is already chosen; the blocker stops the tab bar from reporting the move to
  // OnTabChanged.
  QSignalBlocker block(tabs_);
  if (index < tabs_->count()) tabs_->setCurrentIndex(index);
  shownTab_ = tabs_->currentIndex();
}

void CRequest::SetRedraw(bool on) {
  setUpdatesEnabled(on);
  if (on) update();
}

void CRequest::OnTabChanged(int index) {
  // The tab bar reports -1 when it has no tab left.
  if (index < 0) return;
  // QTabBar signals after it has switched, so a refusal has to put the previous tab back, with
  // signals blocked to keep the controller from being asked again.
  if (!controller_->OnTabSelChanging()) {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(shownTab_);
    return;
  }
  // Set before the controller is told, so that a change refused from here on returns to this tab.
  shownTab_ = index;
  controller_->OnTabSelChange(index);
}

void CRequest::keyPressEvent(QKeyEvent* event) {
  // Qt usually delivers Shift+Tab as Key_Backtab, so that key and a Tab with Shift both mean
  // backwards.
  if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
    controller_->MoveToAdjacentPage(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace dorvane

#include "moc_request.cpp"
