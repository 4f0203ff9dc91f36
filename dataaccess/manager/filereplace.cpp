/*
 * Hands the writer a sibling path and renames the finished file over the target, deleting the
 * sibling on either failure.
 */
#include "manager/filereplace.h"

#include <filesystem>

#include "manager/errorhandler.h"

namespace tessaly {

void WriteReplacing(const std::string& target, const std::function<void(const std::string& temporary)>& write,
                    int32_t errorNumber, const std::string& failedText) {
  namespace fs = std::filesystem;
  const std::string temporary = target + ".dvtmp";
  std::error_code ec;
  try {
    write(temporary);
  } catch (...) {
    // The error_code overload reports through ec, so the writer's own exception is the one
    // rethrown.
    fs::remove(temporary, ec);
    throw;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    Raise(errorNumber, failedText);
  }
}

}  // namespace tessaly
