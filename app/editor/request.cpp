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

namespace dorvane {

namespace {

std::map<PageKind, PageFactory>& Factories() {
  static std::map<PageKind, PageFactory> factories;
  return factories;
}

}  // namespace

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
  controller_->CreateSheets(true);
}

CRequest::~CRequest() {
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

CRequestSheet* CRequest::CreatePage(const PageRow& row) {
  EditorController& editor = *controller_;
  CRequestSheet* page = nullptr;
  auto found = Factories().find(row.kind);
  if (found != Factories().end() && found->second) page = found->second(row, editor, stack_);
  if (!page && row.kind == PageKind::Content) page = new CRequestContent(row.templateId, editor, stack_);
  if (!page && row.kind == PageKind::ContentML) page = new CRequestContentML(row.templateId, editor, stack_);
  if (!page) page = new CRequestSheet(row.templateId, QString::fromUtf8(row.caption), editor, stack_);
  stack_->addWidget(page);
  pages_.push_back(page);
  return page;
}

void CRequest::DestroyPages() {
  for (CRequestSheet* page : pages_) {
    stack_->removeWidget(page);
    delete page;
  }
  pages_.clear();
}

void CRequest::SetTabs(const std::vector<std::pair<std::string, int>>& tabs) {
  QSignalBlocker block(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (const auto& [text, image] : tabs) {
    const int i = tabs_->addTab(QString::fromStdString(text));
    tabs_->setTabData(i, image);
  }
  shownTab_ = tabs_->currentIndex();
}

void CRequest::ShowPage(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  stack_->setCurrentWidget(pages_[index]);
  QSignalBlocker block(tabs_);
  if (index < tabs_->count()) tabs_->setCurrentIndex(index);
  shownTab_ = tabs_->currentIndex();
}

void CRequest::SetRedraw(bool on) {
  setUpdatesEnabled(on);
  if (on) update();
}

void CRequest::OnTabChanged(int index) {
  if (index < 0) return;
  if (!controller_->OnTabSelChanging()) {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(shownTab_);
    return;
  }
  shownTab_ = index;
  controller_->OnTabSelChange(index);
}

void CRequest::keyPressEvent(QKeyEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
    controller_->MoveToAdjacentPage(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace dorvane
