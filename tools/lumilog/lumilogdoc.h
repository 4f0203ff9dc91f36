// CLumilogDoc: the log monitor's one growing list of entries, in arrival order, and its log
// file.
//
// The list is never cleared while the program runs; adding entries does not make the document
// modified, so closing never asks to save. Views are told of each added entry. Used on the
// user-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logdata.h"
#include "machinedescription.h"

namespace lumilog {

class CLumilogDoc {
 public:
  using View = std::function<void(const CLogData& entry)>;

  // Takes the entry: the first one's tick becomes the base tick, each entry's tick becomes its
  // distance to it (32-bit arithmetic); then every view is updated with it.
  bool AddLogData(std::unique_ptr<CLogData> entry);
  void AddView(View view) { views_.push_back(std::move(view)); }
  const std::vector<std::unique_ptr<CLogData>>& Entries() const { return entries_; }

  // Writes the log file; false (nothing written) when it cannot be opened or written.
  bool OnSaveDocument(const std::string& path) const;

  const std::string& PathName() const { return path_; }
  void SetPathName(const std::string& path) { path_ = path; }

 private:
  std::vector<std::unique_ptr<CLogData>> entries_;
  std::uint32_t baseTick_ = 0;
  std::vector<View> views_;
  std::string path_;
};

// The log file's bytes: UTF-8 with its byte-order mark, lines ended in CR LF; the header
// describes the machine, then one line per entry.
std::string LogFileText(const MachineDescription& machine, const std::string& outputTime,
                        const std::vector<std::unique_ptr<CLogData>>& entries);

}  // namespace lumilog
