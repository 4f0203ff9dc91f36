#include "manager/tracelog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "platform/win/window_messages.h"

namespace tessaly {

namespace {

namespace win = valdo::win;

// The window that last timed out, and until when it is passed over (steady clock, ns).
std::atomic<win::HWND> g_hungWindow{0};
std::atomic<int64_t> g_hungUntil{0};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool PassedOver(win::HWND window) {
  return g_hungWindow.load(std::memory_order_relaxed) == window &&
         NowNs() < g_hungUntil.load(std::memory_order_relaxed);
}

}  // namespace

std::string MonitorRecordBytes(std::string_view text) {
  std::u16string units = valdo::text::Utf8ToUtf16(text);
  if (units.size() > kMaxMonitorUnits) {
    units.resize(kMaxMonitorUnits);
    // Never end on the first half of a surrogate pair.
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
  }
  std::string bytes;
  bytes.reserve(units.size() * 2 + 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

void TraceLog(std::string_view text) noexcept {
  try {
    win::OutputDebugString(text);
    win::HWND monitor = win::FindWindow(kLogMonitorClass);
    if (!monitor || PassedOver(monitor)) return;
    auto threadId = static_cast<win::ULONG_PTR>(::syscall(SYS_gettid));
    win::SendResult r = win::SendCopyData(monitor, 0, threadId, MonitorRecordBytes(text), kMonitorTimeout);
    if (r.status == win::SendStatus::Timeout) {
      g_hungUntil.store(NowNs() + std::chrono::nanoseconds(kHungMonitorPause).count(), std::memory_order_relaxed);
      g_hungWindow.store(monitor, std::memory_order_relaxed);
    }
  } catch (...) {
    // A log line never fails its caller.
  }
}

}  // namespace tessaly
