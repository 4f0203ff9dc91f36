#include "controls/progresswindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QVBoxLayout>

namespace dorvane {

namespace {

int running = 0;
// Often enough that the window looks alive, seldom enough that the work pays nothing for it.
constexpr qint64 kPumpEveryMs = 40;

}  // namespace

LongWork::LongWork() {
  ++running;
  sincePump_.start();
}

LongWork::~LongWork() { --running; }

bool LongWork::IsRunning() { return running > 0; }

void LongWork::Pump(bool force) {
  if (!force && sincePump_.elapsed() < kPumpEveryMs) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  sincePump_.restart();
}

CProgressWindow::CProgressWindow(QWidget* owner, const QString& caption, int total)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("progress"));
  setWindowTitle(caption);
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar(this);
  bar_->setMinimumWidth(320);
  bar_->setFormat(QStringLiteral("%v of %m"));
  bar_->setTextVisible(true);
  layout->addWidget(bar_);
  SetTotal(total);
  show();
  work_.Pump(true);
}

CProgressWindow::~CProgressWindow() {
  hide();
  // The work's window comes to the front again, as after any modal window.
  if (QWidget* owner = parentWidget()) owner->window()->activateWindow();
}

void CProgressWindow::SetTotal(int total) {
  total_ = total;
  bar_->setRange(0, total);
  bar_->setValue(done_ < total ? done_ : total);
}

void CProgressWindow::Step(int steps) { SetDone(done_ + steps); }

void CProgressWindow::SetDone(int done) {
  done_ = done;
  if (total_ > 0) bar_->setValue(done_ < total_ ? done_ : total_);
  work_.Pump();
}

}  // namespace dorvane

#include "moc_progresswindow.cpp"
