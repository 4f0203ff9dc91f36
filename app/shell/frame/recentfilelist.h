// CDorvaneRecentFileList: the four most recent projects, in the profile section "Recent File
// List" as "File1" to "File4", and their items in the File menu.
//
// Entries are stored as given, except that a connection string keeps no password: the value
// of its password key is emptied before it is stored (the open asks for it again), and every
// text shown of an entry has its password masked. A text of 4093 characters or more is not
// added. User-interface thread only.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace valdo::ui {
class CommandMenu;
}

namespace dorvane {

inline constexpr uint32_t kFirstRecentFileCommand = 57616;
inline constexpr size_t kMaxRecentFileChars = 4092;

class CDorvaneRecentFileList {
 public:
  explicit CDorvaneRecentFileList(int size = 4);

  void ReadList();   // from the profile
  void WriteList();  // to the profile
  void Add(const std::string& text);
  void Remove(int index);
  int Size() const { return static_cast<int>(entries_.size()); }
  const std::string& operator[](int index) const { return entries_[static_cast<size_t>(index)]; }
  // The entry as the File menu shows it: "&<n> <name>", the name before " --- " and after
  // the last "/", "&" doubled; "" for an empty entry.
  QString MenuText(int index) const;
  // Replaces the placeholder item (57616) or the entries shown before by the entries.
  void UpdateMenu(valdo::ui::CommandMenu& fileMenu);
  // The status-bar prompt of an entry: "Open %s" with the entry without its folder and its
  // password masked; string 57616 when that is empty.
  std::string DisplayName(int index) const;

 private:
  std::vector<std::string> entries_;  // empty texts for unused places
  int size_;
  QString placeholder_;
};

}  // namespace dorvane
