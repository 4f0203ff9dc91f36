/*
 * Rewrites and exports baseline files as raw UTF-16 little-endian units, and builds or parses the
 * short texts around them. The rewrite streams the source through a buffered reader: text up to
 * the old model id is copied, the new id is written, and the old one is read and dropped. The
 * reader holds back a delimiter's length at the end of each unmatched piece, so an id crossing a
 * refill is still matched whole.
 */
#include "baselines/baselinefiles.h"

#include <algorithm>

#include "resources/stringtable.h"

namespace dorvane {

namespace {


// Widens byte by byte, so the text must be plain ASCII, as a model id made from a GUID is.
std::u16string AsciiUnits(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool WriteUnits(std::FILE* f, const std::u16string& text) {
  // Low byte first, whatever the byte order of the machine.
  for (char16_t c : text) {
    unsigned char b[2] = {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>(c >> 8)};
    if (std::fwrite(b, 1, 2, f) != 2) return false;
  }
  return true;
}

}  // namespace

// Letter case is kept: "{aB-1}" gives "_aB_1". The search in ReplaceModelId is therefore
// case-sensitive.
std::string ModelIdText(const std::string& guid) {
  std::string id = "_";
  for (char c : guid) {
    if (c == '{' || c == '}') continue;
    id += c == '-' ? '_' : c;
  }
  return id;
}

CMyFile::CMyFile(const std::string& path) : m_pFile(std::fopen(path.c_str(), "rb")) {}

CMyFile::~CMyFile() {
  if (m_pFile) std::fclose(m_pFile);
}

void CMyFile::Refill(size_t threshold) {
  // The threshold is in bytes and the buffer in units, hence the doubling. With 4096, a buffer of
  // 2048 units or fewer is topped up.
  if (!m_pFile || m_buffer.size() * 2 > threshold) return;
  // One byte more than a read, for the odd byte carried over from the previous one.
  unsigned char bytes[kRefillBytes + 1];
  size_t n = 0;
  if (m_bOddByte) bytes[n++] = m_oddByte;
  n += std::fread(bytes + n, 1, kRefillBytes, m_pFile);
  // Only whole units enter the buffer; a lone last byte waits for its partner.
  m_bOddByte = (n % 2) != 0;
  if (m_bOddByte) m_oddByte = bytes[n - 1];
  for (size_t i = 0; i + 1 < n; i += 2) m_buffer += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
}

bool CMyFile::ReadUntil(const std::u16string& delimiter, std::u16string& out, size_t maximum) {
  out.clear();
  Refill(kRefillBytes);
  if (m_buffer.empty()) return false;
  size_t take;
  bool found = false;
  size_t at = delimiter.empty() ? std::u16string::npos : m_buffer.find(delimiter);
  if (at != std::u16string::npos) {
    take = at;
    found = true;
  } else if (m_buffer.size() <= delimiter.size()) {
    take = m_buffer.size();  // the end of the file: the refill found nothing more
  } else {
    // The tail kept back may be the start of a delimiter. With 100 units left and a delimiter of
    // 37, this call hands out 63; the next finds 37 and no more to read, and hands out the rest.
    take = m_buffer.size() - delimiter.size();
  }
  // A cut before the delimiter must report false, since the delimiter is not yet at the front of
  // the buffer.
  if (take > maximum) {
    take = maximum;
    found = false;
  }
  out = m_buffer.substr(0, take);
  m_buffer.erase(0, take);
  return found;
}

void CMyFile::ReadLength(size_t count, std::u16string& out, size_t maximum) {
  Refill(count * 2);
  size_t take = std::min({count, m_buffer.size(), maximum});
  out = m_buffer.substr(0, take);
  m_buffer.erase(0, take);
}

bool CMyFile::IsEOF() {
  if (!m_pFile) return true;
  if (!m_buffer.empty()) return false;
  // An empty buffer does not prove the end, so one byte is probed and pushed back for the next
  // refill.
  int c = std::fgetc(m_pFile);
  if (c == EOF) return true;
  std::ungetc(c, m_pFile);
  return false;
}

bool ReplaceModelId(const std::string& source, const std::string& destination, const std::string& oldGuid,
                    const std::string& newGuid) {
  std::u16string oldId = AsciiUnits(ModelIdText(oldGuid));
  std::u16string newId = AsciiUnits(ModelIdText(newGuid));
  CMyFile in(source);
  if (!in.IsOpen()) return false;
  // Opening for writing empties the file, so the destination must differ from the source. A source
  // that cannot be opened leaves the destination untouched.
  std::FILE* out = std::fopen(destination.c_str(), "wb");
  if (!out) return false;
  bool ok = true;
  std::u16string piece;
  while (ok && !in.IsEOF()) {
    bool found = in.ReadUntil(oldId, piece, 1024);
    ok = WriteUnits(out, piece);
    if (found) {
      ok = ok && WriteUnits(out, newId);
      // The old id now stands at the front of the buffer; reading it into piece discards it, and
      // the next search starts behind it.
      in.ReadLength(oldId.size(), piece, oldId.size());
    }
  }
  return std::fclose(out) == 0 && ok;
}

bool WriteBaselineFile(const std::string& entryPath, const std::string& destination) {
  std::FILE* in = std::fopen(entryPath.c_str(), "rb");
  if (!in) return false;
  std::FILE* out = std::fopen(destination.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  bool ok = std::fwrite("\xFF\xFE", 1, 2, out) == 2;
  char block[8192];
  size_t n;
  while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0) ok = std::fwrite(block, 1, n, out) == n;
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  ok = !std::ferror(in) && ok;
  std::fclose(in);
  // fclose comes first so that the file is closed even after a failure, and because buffered bytes
  // may fail to be written only then.
  return std::fclose(out) == 0 && ok;
}

std::string ProposedBaselineFileName(const std::string& name, const std::string& version) {
  return name + version + ".xml";
}

std::string TurnoutNote(const std::string& currentName, const std::string& dateTime) {
  return "[" + (currentName.empty() ? ResourceString(kStringNothing) : currentName) + "]" + dateTime;
}

// Skips leading brackets and stops at the next one: "[Beta 2]noon" gives "Beta 2".
std::string NameFromTurnoutNote(const std::string& note) {
  size_t from = note.find_first_not_of("[]");
  if (from == std::string::npos) return {};
  size_t to = note.find_first_of("[]", from);
  return note.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

}  // namespace dorvane
