/*
 * Turns SIGTERM into an ordinary quit by way of a pipe: the signal handler writes one byte, and a
 * notifier on the read end wakes the event loop, where tracing and quitting are allowed.
 */
#include "shell/app/terminationsignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "shell/tracelog.h"

namespace dorvane {
namespace {

// Written from the handler, which may do no more than write.
int wakeUp[2] = {-1, -1};

void OnTermination(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(wakeUp[1], &byte, 1);
}

}  // namespace

void EndEventLoopOnTermination() {
  if (wakeUp[0] >= 0 || ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char byte;
    // Empties the non-blocking pipe, so several signals that arrived together lead to one quit.
    while (::read(wakeUp[0], &byte, 1) == 1) {
    }
    TraceLog("Dorvane SIGTERM: the program ends");
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace dorvane
