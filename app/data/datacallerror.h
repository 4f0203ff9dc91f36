// DataCallError: the one exception of the main program's calls into the data-access library.
//
// A call into the library that fails as a call (an error result, a raised error, no manager
// where one is required: E_POINTER) raises DataCallError with the result code, the text and
// the interface called. A failure that the library answers (FALSE, 0, an empty text) is no
// exception: the caller reads the reason with GetLastError. Callers catch it around whole
// operations and report it themselves.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace dorvane {

class DataCallError : public std::runtime_error {
 public:
  DataCallError(valdo::com::HRESULT hr, std::string text, const valdo::com::IID& iid);
  valdo::com::HRESULT Code() const { return hr_; }
  const std::string& Text() const { return text_; }
  const valdo::com::IID& Interface() const { return iid_; }

 private:
  valdo::com::HRESULT hr_;
  std::string text_;
  valdo::com::IID iid_;
};

// Runs a call of the library and turns whatever it raises into DataCallError.
template <class F>
decltype(auto) CallDataLayer(const valdo::com::IID& iid, F&& call);

[[noreturn]] void RethrowAsDataCallError(const valdo::com::IID& iid);

template <class F>
decltype(auto) CallDataLayer(const valdo::com::IID& iid, F&& call) {
  try {
    return call();
  } catch (...) {
    RethrowAsDataCallError(iid);
  }
}

}  // namespace dorvane
