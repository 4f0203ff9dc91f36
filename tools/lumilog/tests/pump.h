// Runs the event loop of the test's application until a condition holds.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace lumilog::test {

template <typename Condition>
bool PumpUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace lumilog::test
