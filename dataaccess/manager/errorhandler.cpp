/*
 * Carries failures from the throw to the log and the last error. Raise throws a numbered error as
 * an HRESULT; HandleFailure, run while an exception is being handled, has CurrentFailure turn it
 * back into number and text, writes the log line, sets the handler's last error and calls the
 * hook. Two things outlive a single failure: the thread's innermost StorageFailureWatch, which
 * keeps its first storage failure, and the shared text of the first lost connection, which
 * replaces later error texts until ForgetLostConnection.
 */
#include "manager/errorhandler.h"

#include <sqlite3.h>

#include <mutex>
#include <new>
#include <stdexcept>

#include "manager/tracelog.h"
#include "modeltool/storage/server.h"
#include "platform/com/error.h"

namespace tessaly {

std::string_view ErrorText(int32_t number) {
  switch (number) {
    case kErrInvalidArgument:
      return "Invalid procedure call or argument";
    case kErrOverflow:
      return "Overflow";
    case kErrOutOfMemory:
      return "Out of memory";
    case kErrSubscript:
      return "Subscript out of range";
    case kErrTypeMismatch:
      return "Type mismatch";
    case kErrFileNotFound:
      return "File not found";
    case kErrObjectNotSet:
      return "Object variable or With block variable not set";
    case kErrCannotCreate:
      return "ActiveX component can't create object";
    case kErrDllEntryPoint:
      return "Can't find DLL entry point";
    default:
      return {};
  }
}

namespace {
constexpr uint32_t kRunTimeFacility = 0x800A0000;
}  // namespace

// Numbers 1 to 65535 move into the run-time facility: 53 becomes 0x800A0035, which ErrorNumber
// turns back into 53. Others, such as a ready HRESULT, pass unchanged.
int32_t ErrorHResult(int32_t number) {
  if (number <= 0 || number > 0xFFFF) return number;
  return valdo::com::MakeHResult(kRunTimeFacility | static_cast<uint32_t>(number));
}

int32_t ErrorNumber(int32_t hresult) {
  uint32_t bits = static_cast<uint32_t>(hresult);
  return (bits & 0xFFFF0000u) == kRunTimeFacility ? static_cast<int32_t>(bits & 0xFFFFu) : hresult;
}

void Raise(int32_t number, std::string description) {
  if (description.empty()) description = std::string(ErrorText(number));
  throw valdo::com::Error(ErrorHResult(number), std::move(description));
}

namespace {
thread_local StorageFailureWatch* g_watch = nullptr;

// Rethrows the current exception to sort it by type, so it must run inside a catch; a bare throw
// with none in flight ends the program. The std::exception branch stays after the types derived
// from it, or it would take them first.
Failure Classify() {
  try {
    throw;
  } catch (const valdo::com::Error& e) {
    int32_t number = ErrorNumber(e.Code());
    std::string text = e.Description();
    // An error without words takes its number's text, and failing that the HRESULT's message.
    if (text.empty()) text = std::string(ErrorText(number));
    if (text.empty()) text = valdo::com::HResultMessage(e.Code());
    return {number, std::move(text)};
  } catch (const std::out_of_range&) {
    return {kErrSubscript, std::string(ErrorText(kErrSubscript))};
  } catch (const std::bad_alloc&) {
    return {kErrOutOfMemory, std::string(ErrorText(kErrOutOfMemory))};
  } catch (const std::exception& e) {
    return {valdo::com::E_FAIL, e.what()};
  } catch (...) {
    return {valdo::com::E_FAIL, valdo::com::HResultMessage(valdo::com::E_FAIL)};
  }
}
}  // namespace

Failure CurrentFailure() {
  Failure failure = Classify();
  // Only the innermost watch notes a failure, and only its first.
  if (g_watch && g_watch->first_.empty() && IsStorageFailure(failure.description)) g_watch->first_ = failure.description;
  return failure;
}

bool IsStorageFailure(std::string_view description) {
  for (int code : {SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_IOERR, SQLITE_FULL})
    if (description.find(sqlite3_errstr(code)) != std::string_view::npos) return true;
  return false;
}

// Watches nest on a thread like a stack: each puts back the one before it, so they must end in the
// reverse order of their making.
StorageFailureWatch::StorageFailureWatch() : outer_(g_watch) { g_watch = this; }
StorageFailureWatch::~StorageFailureWatch() { g_watch = outer_; }

void WriteErrorLine(std::string_view where, const Failure& failure, std::string_view word) {
  std::string line;
  // The 20 covers six characters of spaces and brackets and a number of at most 11.
  line.reserve(where.size() + word.size() + failure.description.size() + 20);
  line.append(where).append(" ").append(word).append(" [");
  line.append(std::to_string(failure.number)).append("][").append(failure.description).append("]");
  TraceLog(line);
}

namespace {

std::mutex g_lostMutex;
std::string g_lost;

// What a handler keeps of a failure: once the connection is lost, the first loss's words and
// the advice.
std::string KeptAfterLoss(const std::string& description, std::string kept) {
  // One lock covers both test and store, so threads that meet a loss together keep a single first
  // text.
  std::lock_guard lock(g_lostMutex);
  if (!g_lost.empty()) return g_lost + " " + kReloadAdvice;
  if (!valdo::modeltool::storage::NamesLostConnection(description)) return kept;
  // The failure that met the loss already says what to do: nothing of it was stored.
  g_lost = description;
  return g_lost + " " + kReloadAdvice;
}

}  // namespace

std::string LostConnection() {
  std::lock_guard lock(g_lostMutex);
  return g_lost;
}

void ForgetLostConnection() {
  std::lock_guard lock(g_lostMutex);
  g_lost.clear();
}

std::string RefusalAfterLoss(std::string refusal) {
  std::string lost = LostConnection();
  return lost.empty() ? refusal : lost + " " + kReloadAdvice;
}

namespace detail {

void HandleFailure(const Handler& handler, const FailureHook* hook) noexcept {
  Failure failure = CurrentFailure();
  try {
    WriteErrorLine(handler.where, failure, handler.word);
    // The loss is looked for in the failure's own text even where reason replaces it; a handler
    // without last records none.
    if (handler.last)
      handler.last->Set(
          KeptAfterLoss(failure.description, handler.reason.empty() ? failure.description : std::string(handler.reason)));
    // Runs last, when the line is written and the last error set.
    if (hook) (*hook)(failure);
  } catch (...) {
    // Only memory can run out here; the member still answers its failure value.
  }
}

}  // namespace detail
}  // namespace tessaly
