// The archive a baseline row keeps in t_document.BinContent: a zip file with one deflated
// entry "str.dat" holding the XMI text in UTF-16 LE without a byte-order mark.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "steps.h"

namespace valdo::modeltool::baselines {

inline constexpr const char* kArchiveEntry = "str.dat";

// An archive whose content is handed over in pieces; Finish answers its bytes and raises
// std::runtime_error when zlib failed.
class ArchiveWriter {
 public:
  ArchiveWriter();
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;
  void Write(std::string_view piece);
  std::string Finish();

 private:
  struct Zip;
  std::unique_ptr<Zip> zip_;
};
// The content of the archive's entry "str.dat"; raises when there is none or it is damaged. A
// wait now and then while it unpacks.
std::string UnpackArchive(const std::string& archive, const Steps& steps = {});
// The bytes of a file, read whole (a package's archive or XMI: not character by character);
// false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace valdo::modeltool::baselines
