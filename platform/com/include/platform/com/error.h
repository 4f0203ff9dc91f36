// The one exception type of the component layer.
//
// A member reached through a C++ interface "raises" by throwing Error; the dispatch layer turns
// it into DISP_E_EXCEPTION with the number, source and description in the exception info, and
// callers by name turn that back into an Error. Defined with default visibility so that a throw
// in one module is caught in another.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace valdo::com {

class VALDO_EXPORT Error : public std::runtime_error {
 public:
  explicit Error(HRESULT hr, std::string description = {}, std::string source = {});
  HRESULT Code() const { return hr_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }

 private:
  HRESULT hr_;
  std::string description_;
  std::string source_;
};

// Throws Error(hr, description) when hr is a failure.
void ThrowIfFailed(HRESULT hr, const std::string& description = {});

// The calling thread's last error information (the platform's SetErrorInfo/GetErrorInfo),
// set by CoCreateInstance and the dispatch helpers on failure.
void SetLastErrorInfo(std::string source, std::string description);
std::string LastErrorDescription();
std::string LastErrorSource();

}  // namespace valdo::com
