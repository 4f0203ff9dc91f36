#include "controls/progresswindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QVBoxLayout>

namespace dorvane {

namespace {

int running = 0;
CProgressWindow* current = nullptr;
// Often enough that the window looks alive, seldom enough that the work pays nothing for it.
constexpr qint64 kPumpEveryMs = 40;

}  // namespace

LongWork::LongWork() { ++running; }

LongWork::~LongWork() { --running; }

bool LongWork::IsRunning() { return running > 0; }

// The first step repaints at once: the window shows what the work has begun with.
bool LongWork::Due() const { return !stepped_ || TimeDue(); }

bool LongWork::TimeDue() const { return !sincePump_.isValid() || sincePump_.elapsed() >= kPumpEveryMs; }

void LongWork::PumpWithinStep() {
  if (!TimeDue()) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  sincePump_.restart();
}

void LongWork::Pump(bool force) {
  if (!force && !Due()) return;
  if (!force) stepped_ = true;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  sincePump_.restart();
}

CProgressWindow::CProgressWindow(QWidget* owner, const QString& caption, int total)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  outer_ = current;
  current = this;
  setObjectName(QStringLiteral("progress"));
  setWindowTitle(caption);
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar(this);
  bar_->setMinimumWidth(320);
  bar_->setFormat(QStringLiteral("%v of %m"));
  bar_->setTextVisible(true);
  layout->addWidget(bar_);
  total_ = total;
  ShowCount();
  show();
  work_.Pump(true);
}

CProgressWindow::~CProgressWindow() {
  current = outer_;
  hide();
  // The work's window comes to the front again, as after any modal window.
  if (QWidget* owner = parentWidget()) owner->window()->activateWindow();
}

CProgressWindow* CProgressWindow::Current() { return current; }

void CProgressWindow::SetTotal(int total) { total_ = total; }

void CProgressWindow::Step(int steps) { SetDone(done_ + steps); }

void CProgressWindow::SetDone(int done) {
  // A count that did not move (a service telling it begins) is no step: the first repaint at
  // once waits for the first element done.
  if (done == done_) {
    Pump();
    return;
  }
  done_ = done;
  CountChanged();
}

void CProgressWindow::CountChanged() {
  if (!work_.Due()) return;
  ShowCount();
  work_.Pump();
}

void CProgressWindow::Pump() {
  if (!work_.TimeDue()) return;
  ShowCount();
  work_.PumpWithinStep();
}

void CProgressWindow::ShowCount() {
  bar_->setRange(0, total_);
  bar_->setValue(done_ < total_ ? done_ : total_);
}

}  // namespace dorvane

#include "moc_progresswindow.cpp"
