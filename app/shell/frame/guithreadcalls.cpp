/*
 * Runs functions on the context object's thread through Qt's queued invocation. A shared block
 * with one mutex, one condition variable and the stop flag ties senders, queued lambdas and Stop
 * together. Each queued lambda holds that block by shared pointer, so it can still read the flag
 * after the GuiThreadCalls object is gone.
 */
#include "shell/frame/guithreadcalls.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace dorvane {

struct GuiThreadCalls::Shared {
  std::mutex m;
  std::condition_variable ran;
  bool stopped = false;
};

GuiThreadCalls::GuiThreadCalls(QObject* context) : shared_(std::make_shared<Shared>()), context_(context) {}

GuiThreadCalls::~GuiThreadCalls() { Stop(); }

void GuiThreadCalls::Stop() {
  std::lock_guard lock(shared_->m);
  shared_->stopped = true;
  shared_->ran.notify_all();
}

bool GuiThreadCalls::Send(std::function<void()> call) {
  {
    std::lock_guard lock(shared_->m);
    if (shared_->stopped || !context_) return false;
  }
  if (QThread::currentThread() == context_->thread()) {
    call();
    return true;
  }
  // The result flag is on the heap because Stop can release this sender before the queued lambda
  // has run or been destroyed.
  auto done = std::make_shared<bool>(false);
  std::shared_ptr<Shared> shared = shared_;
  QMetaObject::invokeMethod(
      context_.data(),
      [shared, done, call = std::move(call)] {
        {
          std::lock_guard lock(shared->m);
          if (shared->stopped) return;
        }
        // Stop runs on this thread too, so it cannot come between the check and the call.
        call();
        std::lock_guard lock(shared->m);
        *done = true;
        shared->ran.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(shared_->m);
  // The predicate is tested under the mutex, so a call that finished before the wait began is not
  // missed.
  shared_->ran.wait(lock, [&] { return *done || shared_->stopped; });
  return *done;
}

bool GuiThreadCalls::Post(std::function<void()> call) {
  std::lock_guard lock(shared_->m);
  if (shared_->stopped || !context_) return false;
  std::shared_ptr<Shared> shared = shared_;
  QMetaObject::invokeMethod(
      context_.data(),
      [shared, call = std::move(call)] {
        {
          std::lock_guard lock(shared->m);
          if (shared->stopped) return;
        }
        call();
      },
      Qt::QueuedConnection);
  return true;
}

}  // namespace dorvane
