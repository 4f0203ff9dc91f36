#include "refdata/detailguard.h"

#include <string>

#include "manager/tracelog.h"

namespace tessaly::detail {

void HandleDetailedFailure(std::string_view where, std::string_view detail, LastError* last) noexcept {
  Failure failure = CurrentFailure();
  try {
    std::string line(where);
    line.append(" ErrHandler [").append(detail).append("][").append(std::to_string(failure.number));
    line.append("][").append(failure.description).append("]");
    TraceLog(line);
    if (last) last->Set(failure.description);
  } catch (...) {
    // Only memory can run out here; the member still answers its failure value.
  }
}

}  // namespace tessaly::detail
