// The archive a baseline row keeps in t_document.BinContent: a zip file with one deflated
// entry "str.dat" holding the XMI text in UTF-16 LE without a byte-order mark.
#pragma once

#include <string>

#include "steps.h"

namespace valdo::modeltool::baselines {

inline constexpr const char* kArchiveEntry = "str.dat";

// The archive bytes of a content; raises std::runtime_error when zlib fails. A wait per piece
// packed or unpacked.
std::string PackArchive(const std::string& content, const Steps& steps = {});
// The content of the archive's entry "str.dat"; raises when there is none or it is damaged.
std::string UnpackArchive(const std::string& archive, const Steps& steps = {});
// The bytes of a file, read whole (a package's archive or XMI: not character by character);
// false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace valdo::modeltool::baselines
