// Writing a file that replaces another as one step: the content goes to a temporary name beside
// the target ("<target>.dvtmp"), which is renamed over the target only once it is complete. A
// failed write removes the temporary and leaves the target as it was, so a later attempt
// under the same name starts afresh.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tessaly {

// write(temporary) writes the whole file to the path it is given and raises on failure; that
// failure reaches the caller. A rename that fails raises errorNumber with failedText.
void WriteReplacing(const std::string& target, const std::function<void(const std::string& temporary)>& write,
                    int32_t errorNumber, const std::string& failedText);

}  // namespace tessaly
