/*
 * Keeps the session's clipboard in one state file and loads bitmap files. ReplaceClipboard writes
 * all formats at once through Encode, and the readers decode the file afresh on every call, so
 * nothing is cached between them. LoadBitmapFile stands apart from that: it checks a picture's
 * headers and size and hands back the file's bytes unchanged.
 */
#include "platform/win/clipboard.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "state_file.h"

namespace valdo::win {

namespace {

// File format of the session's clipboard: a header line, then per format "<format> <length>\n"
// and that many bytes. Read by other programs of the session; do not change.
constexpr std::string_view kHeader = "valdo-clipboard 1\n";
constexpr const char* kFileName = "clipboard";

// The length in front lets the bytes hold line feeds and zeros: format 1 with "ab" becomes "1 2",
// a line feed and "ab".
std::string Encode(const std::vector<ClipboardData>& data) {
  std::string text(kHeader);
  for (const ClipboardData& d : data)
    text += std::to_string(d.format) + " " + std::to_string(d.bytes.size()) + "\n" + d.bytes;
  return text;
}

std::vector<ClipboardData> Decode(const std::string& text) {
  // A missing file header, like a damaged entry further on, makes the whole clipboard read as
  // empty; entries already decoded are dropped too.
  if (text.compare(0, kHeader.size(), kHeader) != 0) return {};
  std::vector<ClipboardData> out;
  size_t pos = kHeader.size();
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) return {};
    ClipboardData d;
    size_t length = 0;
    const char* begin = text.data() + pos;
    const char* end = text.data() + eol;
    auto f = std::from_chars(begin, end, d.format);
    if (f.ec != std::errc() || f.ptr == end || *f.ptr != ' ') return {};
    auto l = std::from_chars(f.ptr + 1, end, length);
    // The length is held against what remains behind the line, since adding it to the position
    // first could overflow.
    if (l.ec != std::errc() || l.ptr != end || length > text.size() - eol - 1) return {};
    d.bytes = text.substr(eol + 1, length);
    out.push_back(std::move(d));
    // No separator follows the bytes. With the 18-byte header and the entry above, the line ends
    // at 21, the bytes begin at 22 and the next entry would start at 24.
    pos = eol + 1 + length;
  }
  return out;
}

// Little-endian, built from the highest byte down; at most four bytes fit, and the caller must
// make sure they lie within the text.
uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

}  // namespace

void ReplaceClipboard(const std::vector<ClipboardData>& data) {
  runtime::ReplaceStateFile(kFileName, "clipboard", Encode(data));
}

std::optional<std::string> GetClipboardData(uint32_t format) {
  // No lock: the file is only ever replaced whole.
  for (ClipboardData& d : Decode(runtime::ReadStateFile(kFileName)))
    if (d.format == format) return std::move(d.bytes);
  return std::nullopt;
}

// A format stored with no bytes still counts as available. Each call reads and decodes the whole
// file.
bool IsClipboardFormatAvailable(uint32_t format) { return GetClipboardData(format).has_value(); }

std::string LoadBitmapFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("The picture " + path + " cannot be read.");
  // The extra parentheses keep this from being parsed as the declaration of a function.
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto bad = [&] { return std::runtime_error("The file " + path + " is not a bitmap."); };
  // BITMAPFILEHEADER (14 bytes) and at least a BITMAPINFOHEADER (40).
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0) throw bad();
  // The minimum of 54 bytes checked above covers these fixed positions, the last of which ends at
  // byte 34.
  const uint32_t offset = Le(b, 10, 4), header = Le(b, 14, 4);
  const int32_t width = static_cast<int32_t>(Le(b, 18, 4)), height = static_cast<int32_t>(Le(b, 22, 4));
  const uint32_t bits = Le(b, 28, 2), compression = Le(b, 30, 4);
  // A negative height is allowed: it marks rows stored from the top down. The test of offset
  // against the file size also keeps the subtraction below from wrapping.
  if (header < 40 || width <= 0 || height == 0 || offset < 14 + header || offset > b.size()) throw bad();
  if ((bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
      (compression != 0 && compression != 3))
    throw bad();
  // Widened before the sign is changed, because the smallest 32-bit value has no positive
  // counterpart in 32 bits.
  const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
  // 3, so 12 bytes.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  if (b.size() - offset < rowBytes * rows) throw bad();
  return b;
}

}  // namespace valdo::win
