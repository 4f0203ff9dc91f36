/*
 * Turns a line of text into a NUL-terminated record and sends it as a copy-data message to the log
 * monitor's window. The senders differ only in encoding and in where the thread id comes from;
 * they share SendRecord, which finds the window, passes over one that timed out lately, and only
 * then builds the record. While a LogMonitorLookupHold lives, all threads reuse one lookup result.
 * Failures, exceptions included, come back as false.
 */
#include "platform/win/log_monitor.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/text/utf.h"
#include "platform/win/window_messages.h"

namespace valdo::win {

namespace {

// The window that last timed out, and until when it is passed over (steady clock, ns).
std::atomic<HWND> g_hungWindow{0};
std::atomic<int64_t> g_hungUntil{0};

// The lookup held for a bulk read: how many holds live, and the window found for them.
constexpr HWND kNotLookedUp = ~HWND{0};
std::atomic<int> g_lookupHolds{0};
std::atomic<HWND> g_heldMonitor{kNotLookedUp};

// Under a hold, "no window" (0) is remembered too, because kNotLookedUp is a different value. A
// monitor that starts during a hold is therefore not noticed until the last hold ends.
HWND FindMonitor() {
  if (g_lookupHolds.load(std::memory_order_acquire) == 0) return FindWindow(kLogMonitorClass);
  HWND monitor = g_heldMonitor.load(std::memory_order_acquire);
  if (monitor == kNotLookedUp) {
    monitor = FindWindow(kLogMonitorClass);
    g_heldMonitor.store(monitor, std::memory_order_release);
  }
  return monitor;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The record is UTF-16 with the low byte first and a two-byte terminator: "A" becomes 41 00 00 00.
// The limit counts units without that terminator.
std::string LogMonitorRecord(std::string_view line) {
  std::u16string units = valdo::text::Utf8ToUtf16(line);
  if (units.size() > kMaxLogMonitorUnits) {
    units.resize(kMaxLogMonitorUnits);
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

std::string LogMonitorAnsiRecord(std::string_view line) {
  // The receiver reads up to a NUL, so the text is cut at the first one; without one, find gives
  // npos and substr keeps the whole line.
  std::string bytes = valdo::text::Utf8ToCodePage(line.substr(0, line.find('\0')), valdo::text::AnsiCodePage());
  bytes.push_back('\0');
  return bytes;
}

namespace {

template <typename ThreadId, typename MakeRecord>
bool SendRecord(std::string_view line, ThreadId threadId, MakeRecord makeRecord) noexcept {
  try {
    HWND monitor = FindMonitor();
    if (!monitor) return false;
    if (g_hungWindow.load(std::memory_order_relaxed) == monitor && NowNs() < g_hungUntil.load(std::memory_order_relaxed))
      return false;
    // The thread id and the record are made here, after the checks above, so a line nobody will
    // take costs no conversion.
    SendResult r = SendCopyData(monitor, 0, threadId(), makeRecord(line), kLogMonitorTimeout);
    // Only a timeout starts the pause; after another failure the next line is tried at once.
    if (r.status == SendStatus::Timeout) {
      g_hungUntil.store(NowNs() + std::chrono::nanoseconds(kHungLogMonitorPause).count(), std::memory_order_relaxed);
      g_hungWindow.store(monitor, std::memory_order_relaxed);
    }
    return r.Ok();
  } catch (...) {
    return false;
  }
}

}  // namespace

LogMonitorLookupHold::LogMonitorLookupHold() noexcept {
  // fetch_add returns the count before it, so only the first of several overlapping holds resets
  // the lookup.
  if (g_lookupHolds.fetch_add(1, std::memory_order_acq_rel) == 0)
    g_heldMonitor.store(kNotLookedUp, std::memory_order_release);
}

LogMonitorLookupHold::~LogMonitorLookupHold() {
  if (g_lookupHolds.fetch_sub(1, std::memory_order_acq_rel) == 1)
    g_heldMonitor.store(kNotLookedUp, std::memory_order_release);
}

bool SendToLogMonitor(std::string_view line, ULONG_PTR threadId) noexcept {
  return SendRecord(line, [threadId] { return threadId; }, LogMonitorRecord);
}

bool SendAnsiToLogMonitor(std::string_view line, ULONG_PTR threadId) noexcept {
  return SendRecord(line, [threadId] { return threadId; }, LogMonitorAnsiRecord);
}

bool SendToLogMonitorFromThisThread(std::string_view line) noexcept {
  // Asked of the system once per thread, and only once a monitor takes a line.
  return SendRecord(
      line,
      [] {
        thread_local const auto id = static_cast<ULONG_PTR>(::syscall(SYS_gettid));
        return id;
      },
      LogMonitorRecord);
}

}  // namespace valdo::win
