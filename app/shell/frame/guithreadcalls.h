// GuiThreadCalls: work that other threads hand to the user-interface thread, the way a
// window message is sent (the caller waits until it has run) or posted (it does not).
//
// Calls run in the event loop of the context object's thread, one at a time, in the order
// handed over. Stop (on the user-interface thread) drops the calls not yet run and lets every
// waiting sender go; later calls are refused. A call from the user-interface thread itself runs
// at once. Send and Post from any thread.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>

class QObject;

namespace dorvane {

class GuiThreadCalls {
 public:
  explicit GuiThreadCalls(QObject* context);
  ~GuiThreadCalls();
  GuiThreadCalls(const GuiThreadCalls&) = delete;
  GuiThreadCalls& operator=(const GuiThreadCalls&) = delete;

  // True when the call ran; false when Stop came first.
  bool Send(std::function<void()> call);
  // False when stopped already; a posted call may still be dropped by a later Stop.
  bool Post(std::function<void()> call);
  void Stop();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  QPointer<QObject> context_;
};

}  // namespace dorvane
