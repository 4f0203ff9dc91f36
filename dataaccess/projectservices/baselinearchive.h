// The content of a baseline row (t_document.BinContent) as the modelling tool stores it: a zip
// archive with one deflated entry "str.dat", the XMI text in UTF-16 LE without a byte-order
// mark. Read and written here only where the library works on a project file directly (the
// GUID renewal of a copy); the tool's own calls read and write baselines everywhere else.
// Failures raise valdo::com::Error.
#pragma once

#include <string>

namespace tessaly::BaselineArchive {

// The entry's bytes (UTF-16 LE).
std::string Unpack(const std::string& archive);
// An archive of the bytes.
std::string Pack(const std::string& content);

}  // namespace tessaly::BaselineArchive
