/*
 * Keeps a fixed number of project texts, newest first, and carries them between the profile and
 * the File menu. Add and Remove shift the entries and write the whole list at once, while the menu
 * changes only when UpdateMenu is called. ReadList has to come before the first Add or Remove,
 * because their write would otherwise replace the stored entries with an empty list.
 */
#include "shell/frame/recentfilelist.h"

#include "platform/text/connectionstring.h"
#include "shell/project/projecttext.h"
#include "resources/stringtable.h"
#include "shell/profile.h"
#include "shell/tracelog.h"
#include "ui/menu/commandmenu.h"

namespace dorvane {

namespace {

constexpr const char* kSection = "Recent File List";

// The placeholder's status-bar prompt: its string's text before the tooltip.
std::string PlaceholderPrompt() {
  // The prompt and the tooltip are separated by a newline; a string without one is taken whole.
  const std::string text = ResourceString(kFirstRecentFileCommand);
  return text.substr(0, text.find('\n'));
}

std::string EntryKey(int index) { return "File" + std::to_string(index + 1); }

// The part of an entry a user recognises: the name of a named connection, else the file name.
std::string ShortName(const std::string& entry) {
  std::string text = entry;
  // The connection part is cut off first, so a slash inside it cannot be taken for the end of a
  // folder.
  size_t named = text.find(kNamedConnectionSeparator);
  if (named != std::string::npos) text = text.substr(0, named);
  size_t slash = text.find_last_of('/');
  if (slash != std::string::npos) text = text.substr(slash + 1);
  return text;
}

}  // namespace

CDorvaneRecentFileList::CDorvaneRecentFileList(int size) : entries_(static_cast<size_t>(size)), size_(size) {}

void CDorvaneRecentFileList::ReadList() {
  for (int i = 0; i < size_; ++i)
    entries_[static_cast<size_t>(i)] = GetProfileString(kSection, EntryKey(i), "");
}

void CDorvaneRecentFileList::WriteList() {
  std::vector<std::pair<std::string, std::string>> values;
  // Empty places are written too, so that a removed entry does not stay behind under its old key.
  for (int i = 0; i < size_; ++i) values.emplace_back(EntryKey(i), entries_[static_cast<size_t>(i)]);
  WriteProfileStrings(kSection, values);
}

void CDorvaneRecentFileList::Add(const std::string& text) {
  // The length is measured before the password is taken out.
  if (text.size() > kMaxRecentFileChars) {
    TraceLog("CDorvaneRecentFileList::Add WARNING pathName over %d chars.", static_cast<int>(kMaxRecentFileChars));
    return;
  }
  // A stored password would be readable by anyone who reads the profile: keep the key, drop
  // the value; the open asks for it.
  std::string stored = valdo::text::MaskPassword(text, "");
  // With A, B, C, D stored, adding C finds match 2 and gives C, A, B, D; adding E keeps match 3
  // and gives E, A, B, C.
  int match = size_ - 1;  // the last entry falls out when nothing equals the text
  for (int i = 0; i < size_ - 1; ++i)
    if (entries_[static_cast<size_t>(i)] == stored) {
      match = i;
      break;
    }
  // Runs from the back so that each entry is copied before it is overwritten.
  for (int i = match; i > 0; --i) entries_[static_cast<size_t>(i)] = entries_[static_cast<size_t>(i - 1)];
  entries_[0] = stored;
  WriteList();
}

void CDorvaneRecentFileList::Remove(int index) {
  if (index < 0 || index >= size_) return;
  entries_.erase(entries_.begin() + index);
  // The empty text at the end keeps the number of places equal to size_, which the index loops
  // rely on.
  entries_.emplace_back();
  WriteList();
}

QString CDorvaneRecentFileList::MenuText(int index) const {
  const std::string& entry = entries_[static_cast<size_t>(index)];
  if (entry.empty()) return {};
  QString name = QString::fromStdString(valdo::text::MaskPassword(ShortName(entry)));
  if (name.isEmpty()) return {};
  name.replace(QLatin1String("&"), QLatin1String("&&"));
  // The tenth entry would get the digit 0. The name goes in last, so a percent sign in it is not
  // taken for a place marker.
  return QStringLiteral("&%1 %2").arg((index + 1) % 10).arg(name);
}

void CDorvaneRecentFileList::UpdateMenu(valdo::ui::CommandMenu& fileMenu) {
  // Read before the loop below removes the item, since its text could not be had from the menu
  // afterwards.
  if (placeholder_.isEmpty()) placeholder_ = fileMenu.Text(kFirstRecentFileCommand);
  if (placeholder_.isEmpty()) placeholder_ = QString::fromStdString(PlaceholderPrompt());
  int position = fileMenu.PositionOf(kFirstRecentFileCommand);
  for (int i = 0; i < size_; ++i) {
    int at = fileMenu.PositionOf(kFirstRecentFileCommand + static_cast<unsigned>(i));
    if (at >= 0) {
      // The lowest place found is where the entries go; removing items behind it does not move it.
      if (position < 0 || at < position) position = at;
      fileMenu.RemoveItem(kFirstRecentFileCommand + static_cast<unsigned>(i));
    }
  }
  if (position < 0) return;
  int shown = 0;
  for (int i = 0; i < size_; ++i) {
    QString text = MenuText(i);
    // Stops at the first entry without a text, so the shown items stay adjacent and their numbers
    // have no gaps.
    if (text.isEmpty()) break;
    fileMenu.InsertItem(position + i, kFirstRecentFileCommand + static_cast<unsigned>(i), text);
    ++shown;
  }
  if (shown == 0) {
    fileMenu.InsertItem(position, kFirstRecentFileCommand, placeholder_);
    fileMenu.Enable(kFirstRecentFileCommand, false);
  }
}

// Unlike ShortName this keeps the connection part and drops only the folder in front: "/srv/Plan
// --- host=a" gives "Plan --- host=a".
std::string CDorvaneRecentFileList::DisplayName(int index) const {
  if (index < 0 || index >= size_) return PlaceholderPrompt();
  std::string entry = entries_[static_cast<size_t>(index)];
  size_t named = entry.find(kNamedConnectionSeparator);
  std::string head = named == std::string::npos ? entry : entry.substr(0, named);
  std::string tail = named == std::string::npos ? std::string() : entry.substr(named);
  size_t slash = head.find_last_of('/');
  if (slash != std::string::npos) head = head.substr(slash + 1);
  std::string reduced = valdo::text::MaskPassword(head + tail);
  if (reduced.empty()) return PlaceholderPrompt();
  return FormatText(ResourceString(610).c_str(), reduced.c_str());
}

}  // namespace dorvane
