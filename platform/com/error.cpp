/*
 * Builds the Error exception and keeps a last error text for each thread, which lets a function
 * that returns a bare HRESULT hand its reason to ThrowIfFailed.
 */
#include "platform/com/error.h"

namespace valdo::com {

namespace {
std::string WhatText(HRESULT hr, const std::string& description) {
  std::string d = description.empty() ? HResultMessage(hr) : description;
  return FormatHResult(hr) + (d.empty() ? "" : " " + d);
}

thread_local std::string t_source;
thread_local std::string t_description;
}  // namespace

Error::Error(HRESULT hr, std::string description, std::string source)
    : std::runtime_error(WhatText(hr, description)),
      hr_(hr),
      description_(description.empty() ? HResultMessage(hr) : std::move(description)),
      source_(std::move(source)) {}

void ThrowIfFailed(HRESULT hr, const std::string& description) {
  if (FAILED(hr)) throw Error(hr, description.empty() ? LastErrorDescription() : description);
}

void SetLastErrorInfo(std::string source, std::string description) {
  t_source = std::move(source);
  t_description = std::move(description);
}
std::string LastErrorDescription() { return t_description; }
std::string LastErrorSource() { return t_source; }

namespace detail {
std::atomic<long>& ModuleObjectCount() {
  // A static inside the function is ready on first use, even during static initialisation.
  static std::atomic<long> count{0};
  return count;
}
}  // namespace detail

}  // namespace valdo::com
