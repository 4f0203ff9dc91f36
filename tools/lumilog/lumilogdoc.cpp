/*
 * Holds the entry list, tells the views about additions and renders the list as a log file.
 * AddLogData makes an entry's tick relative, stores it and then notifies the views, so a view sees
 * what a later save will write. OnSaveDocument gathers the machine description and the current
 * time and leaves the layout to LogFileText, which touches neither clock nor disk and so gives the
 * same text for the same arguments.
 */
#include "lumilogdoc.h"

#include <cstdio>
#include <QLocale>

#include <fstream>

namespace lumilog {

namespace {

// Cuts its result at 511 characters. It is used for number lines only; texts of unknown length are
// joined as strings instead.
std::string Format(const char* format, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

}  // namespace

bool CLumilogDoc::AddLogData(std::unique_ptr<CLogData> entry) {
  // The base must be read before SetTick overwrites the tick. With a first tick of 5000, that
  // entry becomes 0 and one at 5250 becomes 250.
  if (entries_.empty()) baseTick_ = entry->GetTick();
  entry->SetTick(entry->GetTick() - baseTick_);
  entries_.push_back(std::move(entry));
  // Views get a reference to the stored entry, since the parameter was moved from above.
  for (const View& view : views_) view(*entries_.back());
  return true;
}

std::string LogFileText(const MachineDescription& machine, const std::string& outputTime,
                        const std::vector<std::unique_ptr<CLogData>>& entries) {
  // The text-mode UTF-8 file of the platform's C runtime: a byte-order mark, "\n" as CR LF.
  std::string text = "\xEF\xBB\xBF";
  const auto line = [&](const std::string& s) { text.append(s).append("\r\n"); };
  line("# Lumilog Log File");
  line("# Output date and time [" + outputTime + "]");
  line(Format("# Lumilog Version [%d.%d.%d.%d]", kLumilogFileVersion[0], kLumilogFileVersion[1],
              kLumilogFileVersion[2], kLumilogFileVersion[3]));
  if (const std::optional<OsVersion>& os = machine.os) {
    line(Format("# OS MajorVersion [%ld]", os->major));
    line(Format("# OS MinorVersion [%ld]", os->minor));
    line(Format("# OS BuildNumber [%ld]", os->build));
    line(Format("# OS ProductType [%ld]", os->productType));
    line(Format("# OS PlatformId [%ld]", os->platformId));
    line("# OS szCSDVersion [" + os->servicePackText + "]");
    line(Format("# OS wServicePackMajor [%ld]", os->servicePackMajor));
    line(Format("# OS wServicePackMinor [%ld]", os->servicePackMinor));
  }
  line("# locale(system) language id [" + machine.systemLocale.languageId + "]");
  line("# English name of language(system) [" + machine.systemLocale.englishLanguageName + "]");
  line("# locale(user) language id [" + machine.userLocale.languageId + "]");
  line("# English name of language(user) [" + machine.userLocale.englishLanguageName + "]");
  for (const auto& e : entries)
    line(e->GetDateText() + ", " + e->GetElapsedText() + ", " + e->GetValueText() + ", " + e->GetMessageText());
  return text;
}

bool CLumilogDoc::OnSaveDocument(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << LogFileText(DescribeMachine(),
                     QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString(),
                     entries_);
  // Closing flushes what is still buffered, so a write error that appears only now still turns the
  // result false.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace lumilog
