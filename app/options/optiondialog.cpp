/*
 * Runs the options sheet for a project or for local settings: it builds the tabs, makes pages when
 * they are first needed and carries OK, Apply and Cancel to them. currentIndex_ is the sheet's own
 * record of the active page, so a page can refuse to be left. For a project the sheet takes a lock
 * when first shown, renews it by timer and gives it back when it closes; without permission or
 * lock the pages are read-only. Pages that were never made are left out of queries, apply and
 * cancel.
 */
#include "options/optiondialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/colorref.h"
#include "data/dorvanedata.h"
#include "options/optionpage.h"
#include "resources/commandimages.h"
#include "shell/dorvanehint.h"
#include "options/optiontexts.h"
#include "options/optioncolor.h"
#include "options/optionfont.h"
#include "options/optionlistitem.h"
#include "options/optionoperation1.h"
#include "options/optionoperation2.h"
#include "options/optionpackage.h"
#include "options/optionuserattribute.h"
#include "options/optionstatus.h"
#include "options/optiontype.h"
#include "options/optiontypecategory.h"
#include "options/optiontypestatus.h"
#include "options/optionview.h"
#include "options/optionview1.h"

namespace dorvane {

void SendOptionsHint(const OptionContext& context, int value) {
  if (!context.updateAllViews) return;
  auto hint = std::make_unique<CDorvaneHint>();
  hint->SetValue(value);
  // The hint is destroyed when this function returns, so a receiver must not keep the pointer.
  context.updateAllViews(hint::kOptionsChanged, hint.get());
}

std::optional<uint32_t> ChooseColor(const OptionContext& context, uint32_t initial, QWidget* parent) {
  // A chooser in the context replaces the Qt dialog, so colours can be picked without opening it.
  if (context.chooseColor) return context.chooseColor(initial, parent);
  QColor chosen = QColorDialog::getColor(ColorRefToQColor(initial), parent);
  if (!chosen.isValid()) return std::nullopt;
  return QColorToColorRef(chosen);
}

COptionDialog::COptionDialog(OptionContext context, int mode, QWidget* parent, int firstPage)
    : QDialog(parent), context_(std::move(context)), firstPage_(firstPage) {
  tabs_ = new QTabWidget(this);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons_);
  ApplyButton()->setEnabled(false);
  connect(OkButton(), &QPushButton::clicked, this, [this] {
    // The sheet closes only if every page accepted; after a refusal it stays open.
    if (Apply()) done(QDialog::Accepted);
  });
  connect(CancelButton(), &QPushButton::clicked, this, &COptionDialog::reject);
  connect(ApplyButton(), &QPushButton::clicked, this, [this] { Apply(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // At this point currentIndex_ still names the page being left. An index of -1 or the same page
    // needs no work.
    if (index < 0 || index == currentIndex_) return;
    OptionPage* leaving = Page(currentIndex_);
    if (leaving && leaving->IsMade() && !leaving->OnKillActive()) {
      // The tab widget has already switched, so it is set back. Signals are blocked because the
      // reset would enter this handler again.
      QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(currentIndex_);
      return;
    }
    currentIndex_ = index;
    Page(index)->EnsureMade();
  });
  lockTimer_ = new QTimer(this);
  connect(lockTimer_, &QTimer::timeout, this, [this] {
    // Mode 2 is the periodic renewal, where LockProjectOptions passes 1 to take the lock and 0 to
    // release it.
    if (context_.data) context_.data->GetProjectOptionLock(2);
  });
  AddPages(mode);
}

COptionDialog::~COptionDialog() {
  // Covers a sheet destroyed without passing through done, which otherwise releases the lock.
  if (lockHeld_) LockProjectOptions(0);
}

void COptionDialog::AddPages(int mode) {
  mode_ = mode;
  // Tab order. Project: 0 Types, 1 Statuses, 2 Status and Initial Values, 3 Categories,
  // 4 General Features 1, 5 General Features 2, 6 User-Defined Attributes, 7 List Fields,
  // 8 Packages. Local: 0 View1, 1 View2, 2 App. Look, 3 List Fields, 4 Colors. The first three
  // project tabs are made at start-up. The "List Fields" page learns its sheet before it joins.
  auto listFields = [this](int pageMode) {
    auto page = std::make_unique<COptionListitem>(context_);
    page->SetMode(pageMode);
    return page;
  };
  // The order is binding: OnInitDialog makes pages 0 to 2 at once, firstPage_ is an index into it,
  // and queries and apply run through the pages in it.
  if (mode == kProjectOptions) {
    AddPage(std::make_unique<COptionType>(context_));
    AddPage(std::make_unique<COptionTypeStatus>(context_));
    AddPage(std::make_unique<COptionStatus>(context_));
    AddPage(std::make_unique<COptionTypeCategory>(context_));
    AddPage(std::make_unique<COptionOperation1>(context_));
    AddPage(std::make_unique<COptionOperation2>(context_));
    AddPage(std::make_unique<COptionUserAttribute>(context_));
    AddPage(listFields(kProjectOptions));
    AddPage(std::make_unique<COptionPackage>(context_));
  } else {
    AddPage(std::make_unique<COptionView1>(context_));
    AddPage(std::make_unique<COptionView>(context_));
    AddPage(std::make_unique<COptionFont>(context_));
    AddPage(listFields(kLocalOptions));
    AddPage(std::make_unique<COptionColor>(context_));
  }
  setWindowTitle(QString::fromStdString(OptionText(mode == kProjectOptions ? 504 : 505)));
}

namespace {

// A page in its tab: shown whole up to about the size the pages were designed for (251 x 278
// dialog units), scrolled past that, so that neither a tall page nor a change of tab grows
// the sheet past the screen.
class PageScroller : public QScrollArea {
 public:
  explicit PageScroller(OptionPage* page) {
    setObjectName(QStringLiteral("scroll_") + page->objectName());
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(page);
  }
  // Adds room for the vertical scroll bar and then caps the size: a page 700 wide and 600 high
  // asks for 450 in height and scrolls the rest.
  QSize sizeHint() const override {
    const QSize page = widget()->sizeHint();
    return {std::min(page.width() + verticalScrollBar()->sizeHint().width(), kMostShown.width()),
            std::min(page.height(), kMostShown.height())};
  }
  QSize minimumSizeHint() const override { return kLeastShown; }

 private:
  static constexpr QSize kMostShown{900, 450};
  // The sheet opens at least this large, before its pages are made.
  static constexpr QSize kLeastShown{560, 420};
};

// The icon resource each page shows on its tab; pages not named have none.
QIcon TabIcon(const QString& caption) {
  static const struct {
    const char* caption;
    int icon;
  } kIcons[] = {{"View1", 280}, {"View2", 280}, {"App. Look", 281}, {"List Fields", 282},
                {"Status and Initial Values", 283}, {"General Features 1", 284}, {"General Features 2", 284},
                {"User-Defined Attributes", 285}};
  for (const auto& i : kIcons)
    if (caption == QLatin1String(i.caption)) return ResourceIcon(i.icon);
  return QIcon();
}

}  // namespace

void COptionDialog::AddPage(std::unique_ptr<OptionPage> page) {
  page->SetSheet(this);
  // Ownership passes to the scroll area, which takes the page as its widget. pages_ holds plain
  // pointers that must not be deleted here.
  OptionPage* raw = page.release();
  pages_.push_back(raw);
  // Adding the first tab makes it current and would emit currentChanged, which would make the page
  // while the sheet is still being built.
  QSignalBlocker block(tabs_);
  tabs_->addTab(new PageScroller(raw), TabIcon(raw->Caption()), raw->Caption());
}

std::vector<OptionPage*> COptionDialog::ProjectPagesInReadOnlyOrder() const {
  // Categories first (the page named "Categories"), then the others in tab order.
  std::vector<OptionPage*> order;
  for (OptionPage* p : pages_)
    if (p->objectName() == "Categories") order.push_back(p);
  for (OptionPage* p : pages_)
    if (p->objectName() != "Categories") order.push_back(p);
  return order;
}

void COptionDialog::showEvent(QShowEvent* event) {
  // Only the first show sets the sheet up; showing it again neither takes the lock nor makes the
  // first pages anew.
  if (!initialised_) OnInitDialog();
  QDialog::showEvent(event);
}

void COptionDialog::OnInitDialog() {
  initialised_ = true;
  // An index out of range opens the first page: with the nine project pages, 9 or -1 becomes 0.
  int start = firstPage_ >= 0 && firstPage_ < PageCount() ? firstPage_ : 0;
  if (mode_ == kProjectOptions) {
    bool permitted = context_.data && context_.data->HasOptionPermission();
    // The lock is not even tried without permission. If either is missing, the pages become
    // read-only before the loop below makes the first three.
    if (permitted) lockHeld_ = LockProjectOptions(1);
    if (!permitted || !lockHeld_)
      for (OptionPage* page : ProjectPagesInReadOnlyOrder()) page->SetReadOnly();
    // The first three pages answer the others' questions, so they are made at once.
    for (int i = 0; i < 3 && i < PageCount(); ++i) BringForward(i);
  }
  // Comes last, because the loop above leaves the third page in front.
  BringForward(start);
}

bool COptionDialog::LockProjectOptions(int lockMode) {
  // Without a data object the answer is false, which OnInitDialog treats as no lock.
  bool answer = context_.data && context_.data->GetProjectOptionLock(static_cast<int16_t>(lockMode));
  if (lockMode == 0) {
    // A release stops the renewal and clears the flag whatever the answer was. When taking the
    // lock, the caller stores the answer in lockHeld_.
    lockTimer_->stop();
    lockHeld_ = false;
  } else if (answer) {
    lockTimer_->start(refreshMs_);
  }
  return answer;
}

bool COptionDialog::IsLockTimerActive() const { return lockTimer_->isActive(); }

int COptionDialog::PageCount() const { return static_cast<int>(pages_.size()); }

OptionPage* COptionDialog::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int COptionDialog::ActiveIndex() const { return currentIndex_; }

bool COptionDialog::SetActivePage(int index) {
  if (!Page(index)) return false;
  tabs_->setCurrentIndex(index);
  // setCurrentIndex runs the currentChanged handler, where the page being left may refuse.
  // currentIndex_ then keeps its old value and the result is false.
  return currentIndex_ == index;
}

void COptionDialog::BringForward(int index) {
  OptionPage* page = Page(index);
  if (!page) return;
  {
    // With signals blocked the page being left is not asked. Apply needs this to show the page
    // that refused, and the index and EnsureMade are then handled here.
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  currentIndex_ = index;
  page->EnsureMade();
}

intptr_t COptionDialog::QuerySiblings(int code, const std::string& name) {
  for (OptionPage* page : pages_) {
    if (!page->IsMade()) continue;
    // The first answer other than zero wins, in tab order; 0 means that no made page had one.
    if (intptr_t answer = page->OnQuerySiblings(code, name)) return answer;
  }
  return 0;
}

void COptionDialog::SetModified(bool modified) { ApplyButton()->setEnabled(modified); }

bool COptionDialog::Apply() {
  OptionPage* active = Page(currentIndex_);
  // The active page is checked first, before any page has written anything.
  if (active && active->IsMade() && !active->OnKillActive()) return false;
  for (int i = 0; i < PageCount(); ++i) {
    OptionPage* page = pages_[static_cast<size_t>(i)];
    // A page that was never made has no widgets and so no edits to write.
    if (!page->IsMade()) continue;
    if (!page->OnApply()) {
      // Brings the refusing page to the front. Pages before it have already applied and are not
      // rolled back; the Apply button keeps its state.
      BringForward(i);
      return false;
    }
  }
  SetModified(false);
  return true;
}

void COptionDialog::reject() {
  // Ignores a second cancel that arrives while done is still running.
  if (finishing_) return;
  OptionPage* active = Page(currentIndex_);
  // Only the active page is asked and may keep the sheet open; Escape and the window's close
  // button come through here too.
  if (active && active->IsMade() && !active->OnQueryCancel()) return;
  CancelWithoutAsking();
}

void COptionDialog::CancelWithoutAsking() {
  if (finishing_) return;
  // Each made page hears of the cancel before the sheet closes, with no chance to object.
  for (OptionPage* page : pages_)
    if (page->IsMade()) page->OnCancel();
  done(QDialog::Rejected);
}

void COptionDialog::done(int result) {
  finishing_ = true;
  // Both OK and Cancel end here, so this is the usual place of release. It clears lockHeld_, and
  // the destructor then does not release a second time.
  if (lockHeld_) LockProjectOptions(0);
  QDialog::done(result);
  finishing_ = false;
}

QPushButton* COptionDialog::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
QPushButton* COptionDialog::CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }
QPushButton* COptionDialog::ApplyButton() const { return buttons_->button(QDialogButtonBox::Apply); }

}  // namespace dorvane

#include "moc_optiondialog.cpp"
