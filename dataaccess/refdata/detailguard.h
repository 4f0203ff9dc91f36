// GuardWithDetail: the library's failure convention (Guard, manager/errorhandler.h) for the
// members whose error line carries one more bracketed value before the failure:
//   "<where> ErrHandler [<detail>][<number>][<description>]"
// e.g. "RefInfo::UpdateSub ErrHandler [7][5][...]"; the description becomes the last error.
#pragma once

#include <string_view>

#include "manager/errorhandler.h"

namespace tessaly {

namespace detail {
void HandleDetailedFailure(std::string_view where, std::string_view detail, LastError* last) noexcept;
}  // namespace detail

template <class R, class Body>
R GuardWithDetail(std::string_view where, std::string_view detail, LastError* last, R failureValue, Body&& body) {
  try {
    return body();
  } catch (...) {
    detail::HandleDetailedFailure(where, detail, last);
    return failureValue;
  }
}

}  // namespace tessaly
