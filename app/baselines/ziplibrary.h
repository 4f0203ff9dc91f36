// CZipLibrary: the baseline archive, a zip file that holds a package's XMI text.
//
// Compress packs one file into a new archive as one deflated entry (a baseline's is "str.dat"),
// dated with the file's creation time and without a leading FF FE (the UTF-16LE byte-order
// mark). Decompress writes every entry of an archive to the file named by a prefix followed by
// the entry's name; an entry whose name would leave the prefix's folder (an absolute name, a
// drive, a ".." part, with "/" or "\" between parts) is skipped before anything is written.
// Entry names travel in the ANSI code page. Data moves through one 8192-byte buffer; nothing is
// held whole. Failures answer false with one log line; nothing is shown. Stateless.
#pragma once

#include <functional>
#include <string>

namespace dorvane {

class CZipLibrary {
 public:
  virtual ~CZipLibrary() = default;

  // Creates the archive (replacing a file of that name) with one entry holding the source.
  static bool Compress(const std::string& archivePath, const std::string& sourcePath, const std::string& entryName);
  // Writes every entry to prefix + entry name; true once the archive opened, also when an entry
  // could not be read (what was written stays). pump, when given, is called after every
  // megabyte written, so that a window showing the work repaints.
  static bool Decompress(const std::string& archivePath, const std::string& destinationPrefix,
                         const std::function<void()>& pump = {});
};

// Creates every missing folder of the path up to its last separator ("/" or "\", both taken as
// "/" here); the text after it is never created. False when a folder cannot be made.
bool CreateFolderPath(const std::string& path);
// The path names an existing file or folder.
bool PathExists(const std::string& path);
// An entry name that stays below the folder it is unpacked into: not empty, not absolute, no
// drive, no ".." part (parts split at "/" and "\").
bool IsSafeEntryName(const std::string& name);

}  // namespace dorvane
