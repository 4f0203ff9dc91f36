// Collecting related files: every file item of the project's requirements copied into one
// folder, web links (an address holding "://") written as Internet shortcut files.
//
// Names that repeat within one run are numbered: "a.txt", "a1.txt", "a2.txt"; a name without
// "." gets the number in front ("1README"); links "x_y.url", "x_y1.url" after the characters
// \ / : * ? " < > | became "_" (the folder may be handed to Windows users). A file item that
// already lies in the chosen folder is left as it is and counts as copied. Failures do not
// stop the run. User-interface thread (the walk calls the data-access library).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/com/idispatch.h"

namespace dorvane {

class CCollectFiles {
 public:
  struct Entry {
    std::string address;
    std::string name;
  };

  virtual ~CCollectFiles() = default;

  // The whole command: the folder from `selectFolder` ("" cancels: 0, nothing shown), the
  // subtree of `root` collected and copied; the message string to show (297 or 299).
  uint32_t Run(const std::function<std::string()>& selectFolder, valdo::com::IDispatch* root);

  // Appends the file items of the element's subtree (requirements, packages, element lists).
  void CollectFromPackage(valdo::com::IDispatch* element);
  void Add(const std::string& address, const std::string& name) { entries_.push_back({address, name}); }
  // Keeps the first entry of each address (exact comparison).
  void RemoveDuplicates();
  // True when at least one entry could not be copied.
  bool CopyFiles(const std::string& folder);

  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::map<std::string, int> fileNames_;
  std::map<std::string, int> linkNames_;
};

// A link's name as a file name.
std::string CleanLinkName(const std::string& name);
// The file name with the count n (0: unchanged) before its last "." (or in front).
std::string NumberedFileName(const std::string& fileName, int n);
// Writes "[InternetShortcut]" CR LF "URL=<url>" CR LF; 0, or the error number.
int CreateInternetShortcut(const std::string& url, const std::string& path);

}  // namespace dorvane
