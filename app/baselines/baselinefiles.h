// Baseline files and the texts of a restore, without a window: the model id of a GUID, the
// rewrite of an XMI file for another project, the export file, the proposed file name and the
// turnout note.
#pragma once

#include <cstdio>
#include <string>

namespace dorvane {

inline constexpr uint32_t kStringNothing = 290;  // "Nothing"

// "{8-4-4-4-12}" as it appears inside XMI identifiers: braces dropped, "-" as "_", one "_"
// in front (37 characters for a well-formed GUID).
std::string ModelIdText(const std::string& guid);

// A UTF-16 little-endian file read in whole UTF-16 units, refilled 2048 units (4096 bytes) at a
// time so that a delimiter split between two reads is still found.
class CMyFile {
 public:
  explicit CMyFile(const std::string& path);
  ~CMyFile();
  CMyFile(const CMyFile&) = delete;
  CMyFile& operator=(const CMyFile&) = delete;

  bool IsOpen() const { return m_pFile != nullptr; }
  // Hands out the text before the first delimiter (true), or, when none is buffered, all but the
  // delimiter's length kept back (false). At most maximum units; the delimiter stays buffered.
  bool ReadUntil(const std::u16string& delimiter, std::u16string& out, size_t maximum);
  // Hands out count units (fewer at the end), at most maximum.
  void ReadLength(size_t count, std::u16string& out, size_t maximum);
  bool IsEOF();

  static constexpr size_t kRefillBytes = 4096;

 private:
  void Refill(size_t threshold);

  std::FILE* m_pFile = nullptr;
  std::u16string m_buffer;
  bool m_bOddByte = false;
  unsigned char m_oddByte = 0;
};

// Copies source to destination with every occurrence of oldGuid's model id replaced by
// newGuid's. Both files are UTF-16 little-endian; false when one cannot be opened.
bool ReplaceModelId(const std::string& source, const std::string& destination, const std::string& oldGuid,
                    const std::string& newGuid);

// The export: FF FE, then the unpacked entry byte for byte.
bool WriteBaselineFile(const std::string& entryPath, const std::string& destination);

// The file name proposed for an export: the name immediately followed by the version, ".xml".
std::string ProposedBaselineFileName(const std::string& name, const std::string& version);

// The note of the turnout information: "[<current name or Nothing>]<date and time>".
std::string TurnoutNote(const std::string& currentName, const std::string& dateTime);
// The name in a turnout note's leading brackets; "" when there is none.
std::string NameFromTurnoutNote(const std::string& note);

}  // namespace dorvane
