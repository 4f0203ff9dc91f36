// The library's one failure convention: catch, log one line, keep the last error, answer the
// failure value.
//
// Inside the library an error is raised as valdo::com::Error, the type that calls into the
// modelling tool raise too; the library's own numbers travel as ErrorHResult(number). A public
// member wraps its body in Guard(). When the body raises, Guard writes the error line
//   "<where> <word> [<number>][<description>]"   e.g. "StringList::GetAt ErrHandler [9][Subscript out of range]"
// through TraceLog, keeps the description (or the handler's fixed reason) as the object's last
// error, lets an optional hook add what the member's own handler does, and returns the failure
// value: nothing is raised to the member's caller. Members without a handler of their own let
// the error pass (plain C++ propagation).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessaly {

// Error numbers the library raises itself: the platform's run-time numbers and texts.
inline constexpr int32_t kErrInvalidArgument = 5;  // "Invalid procedure call or argument"
inline constexpr int32_t kErrOverflow = 6;         // "Overflow"
inline constexpr int32_t kErrOutOfMemory = 7;      // "Out of memory"
inline constexpr int32_t kErrSubscript = 9;        // "Subscript out of range"
inline constexpr int32_t kErrTypeMismatch = 13;    // "Type mismatch"
inline constexpr int32_t kErrFileNotFound = 53;    // "File not found"
inline constexpr int32_t kErrObjectNotSet = 91;    // "Object variable or With block variable not set"
inline constexpr int32_t kErrCannotCreate = 429;   // "ActiveX component can't create object"
inline constexpr int32_t kErrDllEntryPoint = 453;  // "Can't find DLL entry point"

// The platform's description of one of the numbers above ("" for others).
std::string_view ErrorText(int32_t number);

// A run-time error number (1 to 65535) travels in the HRESULT 0x800A0000 | number, as the
// platform's automation carries such errors; ErrorNumber maps it back and leaves any other
// HRESULT as it is. Lines and last errors show the number.
int32_t ErrorHResult(int32_t number);
int32_t ErrorNumber(int32_t hresult);

// Raises valdo::com::Error carrying the number; without a description the platform's text.
[[noreturn]] void Raise(int32_t number, std::string description = {});

// A failure as lines and last errors show it.
struct Failure {
  int32_t number = 0;
  std::string description;
};

// The failure behind the exception being handled; call only inside a catch block. A storage
// failure among them reaches the StorageFailureWatch that runs (see below).
Failure CurrentFailure();

// A failure of the project file itself (damaged, unreadable, full), as SQLite words it in the
// tool's and the direct connection's errors.
bool IsStorageFailure(std::string_view description);

// Notes the first storage failure that any handler of this thread meets while it lives, also
// where a step logs its failure and passes it over: the open fails on such a file instead of
// reporting success. One watch at a time per thread; a nested one sees only its own span.
class StorageFailureWatch {
 public:
  StorageFailureWatch();
  ~StorageFailureWatch();
  StorageFailureWatch(const StorageFailureWatch&) = delete;
  StorageFailureWatch& operator=(const StorageFailureWatch&) = delete;
  // The description of the first one, "" when none was met.
  const std::string& First() const { return first_; }

 private:
  friend Failure CurrentFailure();
  StorageFailureWatch* outer_;
  std::string first_;
};

// A server connection that broke stays broken for the open project: the first failure that
// tells it (its words as the storage layer gives them) is noted, and that failure and every
// later one a handler keeps is that text with kReloadAdvice, also where a check that could not
// find its answer refuses (RefusalAfterLoss). Opening or closing a project forgets it.
inline constexpr const char* kReloadAdvice = "Reload the project (File > Reload).";
// The first such failure's text, "" while none was met.
std::string LostConnection();
void ForgetLostConnection();
// The refusal key, or the lost connection's text with the advice once it was lost.
std::string RefusalAfterLoss(std::string refusal);

// "<where> <word> [<number>][<description>]" through TraceLog.
void WriteErrorLine(std::string_view where, const Failure& failure, std::string_view word = "ErrHandler");

// The reason of an object's last failure.
class LastError {
 public:
  const std::string& Text() const { return text_; }
  void Set(std::string text) { text_ = std::move(text); }
  // A fixed text goes into the room the last one left, without a string of its own.
  void Set(const char* text) { text_.assign(text); }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// Where one member's failures go.
struct Handler {
  std::string_view where;                // "Class::Member" as the line begins
  LastError* last = nullptr;             // null: the reason is logged, not kept
  std::string_view word = "ErrHandler";  // a named handler: "TLErrHandler", "MDACErrHandler"
  std::string_view reason = {};          // kept instead of the description when not empty
};

using FailureHook = std::function<void(const Failure&)>;

namespace detail {
void HandleFailure(const Handler& handler, const FailureHook* hook) noexcept;
}  // namespace detail

// Runs body; on a raise handles it as above (the hook runs after the line and the last error)
// and answers failureValue.
template <class R, class Body>
R Guard(const Handler& handler, R failureValue, Body&& body, const FailureHook& hook = {}) {
  try {
    return body();
  } catch (...) {
    detail::HandleFailure(handler, hook ? &hook : nullptr);
    return failureValue;
  }
}

// A step whose failure is handled and then passed over; true when it ran through.
template <class Body>
bool GuardStep(const Handler& handler, Body&& body) {
  return Guard(handler, false, [&] {
    body();
    return true;
  });
}

}  // namespace tessaly
