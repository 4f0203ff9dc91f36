// The one error type of the RTF engine: input it cannot read, or an edit it cannot make.
#pragma once

#include <stdexcept>
#include <string>

namespace valdo::rtf {

class RtfError : public std::runtime_error {
 public:
  explicit RtfError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace valdo::rtf
