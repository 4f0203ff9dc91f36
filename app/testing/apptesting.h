// Helpers for the main program's tests: the debugger output captured, message boxes answered
// by script, and a PE executable registered as the modelling tool.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/debug_output.h"
#include "platform/win/message_box.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

// Every debugger-output line of this process while it lives.
class DebugLines {
 public:
  DebugLines()
      : previous_(valdo::win::SetDebugOutputSink([this](std::string_view t) {
          std::lock_guard lock(m_);
          lines_.emplace_back(t);
        })) {}
  ~DebugLines() { valdo::win::SetDebugOutputSink(previous_); }
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard lock(m_);
    return lines_;
  }
  std::vector<std::string> Containing(std::string_view text) const {
    std::vector<std::string> out;
    for (const std::string& l : Lines())
      if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
  }
  bool Has(std::string_view line) const {
    std::vector<std::string> all = Lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> lines_;
  valdo::win::DebugOutputSink previous_;
};

// Answers every message box with `answer` and keeps what was shown. A rule added with Answer
// decides instead for the first box whose text begins with its text, once.
class MessageBoxes {
 public:
  explicit MessageBoxes(int answer = valdo::win::IDOK)
      : previous_(valdo::win::SetMessageBoxHandler([this, answer](const valdo::win::MessageBoxRequest& r) {
          std::lock_guard lock(m_);
          shown_.push_back(r);
          for (auto it = rules_.begin(); it != rules_.end(); ++it) {
            if (r.text.rfind(it->first, 0) == 0) {
              int ruled = it->second;
              rules_.erase(it);
              return ruled;
            }
          }
          return answer;
        })) {}
  ~MessageBoxes() { valdo::win::SetMessageBoxHandler(previous_); }
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  void Answer(std::string textStart, int answer) {
    std::lock_guard lock(m_);
    rules_.emplace_back(std::move(textStart), answer);
  }
  std::vector<valdo::win::MessageBoxRequest> Shown() const {
    std::lock_guard lock(m_);
    return shown_;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& r : Shown()) out.push_back(r.text);
    return out;
  }
  void Clear() {
    std::lock_guard lock(m_);
    shown_.clear();
  }

 private:
  mutable std::mutex m_;
  std::vector<valdo::win::MessageBoxRequest> shown_;
  std::vector<std::pair<std::string, int>> rules_;
  valdo::win::MessageBoxHandler previous_;
};

// The bytes of an executable whose PE header names `machine` (0x8664 x64, 0x014C x86).
inline std::string PeExecutable(uint16_t machine) {
  std::string bytes(0x100, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = static_cast<char>(0x80);
  bytes[0x80] = 'P';
  bytes[0x81] = 'E';
  bytes[0x84] = static_cast<char>(machine & 0xFF);
  bytes[0x85] = static_cast<char>(machine >> 8);
  return bytes;
}

// Registers `bytes` as the modelling tool's executable "TL.App" (LocalServer32, quoted), in
// the given registry view; answers its path.
inline std::string RegisterToolExecutable(const std::string& bytes,
                                          valdo::win::View view = valdo::win::View::Default) {
  namespace registry = valdo::win::registry;
  using valdo::win::Hive;
  std::filesystem::path exe = valdo::testsupport::NewFolder("tool") / "TL.exe";
  valdo::testsupport::WriteFile(exe, bytes);
  const std::string clsid = "{0D9C3A10-3F4B-4C1E-9A77-5B1E2C6D7E80}";
  registry::SetString(Hive::ClassesRoot, "TL.App\\CLSID", "", clsid, view);
  registry::SetString(Hive::ClassesRoot, "CLSID\\" + clsid + "\\LocalServer32", "", "\"" + exe.string() + "\"", view);
  return exe.string();
}

// The plain text of documents as LibreOffice reads them (one start converts them all, into
// <folder>/<stem>.txt, UTF-8 without a byte-order mark); "" for a file it did not convert.
inline std::vector<std::string> OfficeText(const std::vector<std::filesystem::path>& files,
                                           const std::filesystem::path& folder) {
  std::vector<std::string> command{"soffice", "-env:UserInstallation=file://" + (folder / "lo-profile").string(),
                                   "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                                   folder.string()};
  for (const auto& f : files) command.push_back(f.string());
  std::filesystem::create_directories(folder);
  valdo::win::ProcessOptions options;
  options.workingDirectory = folder.string();
  options.outputFile = (folder / "soffice.txt").string();
  valdo::win::RunProcess(command, std::chrono::seconds(180), options);
  std::vector<std::string> texts;
  for (const auto& f : files) {
    std::filesystem::path txt = folder / f.filename().replace_extension(".txt");
    std::string text = std::filesystem::exists(txt) ? valdo::testsupport::ReadFile(txt) : std::string();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    texts.push_back(std::move(text));
  }
  return texts;
}

// What the sqlite3 shell prints for the SQL on the project file, the last line end dropped;
// the statement must succeed.
inline std::string RunSqlite(const std::string& file, const std::string& sql) {
  std::filesystem::path out = valdo::testsupport::NewFolder("sql") / "out.txt";
  valdo::win::ProcessOptions options;
  options.outputFile = out.string();
  valdo::win::RunResult r = valdo::win::RunProcess({"sqlite3", file, sql}, std::chrono::seconds(30), options);
  std::string text = valdo::testsupport::ReadFile(out);
  EXPECT_EQ(r.exitCode, 0) << text;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The login name the library records for this process's user.
inline std::string LoginName() {
  const passwd* pw = getpwuid(geteuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

// The lines of each text the other lacks, marked "-" and "+".
inline std::string Difference(const std::string& before, const std::string& after) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto a = lines(before), b = lines(after);
  std::vector<std::string> gone, added;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
  std::string text;
  for (const std::string& line : gone) text += "- " + line + "\n";
  for (const std::string& line : added) text += "+ " + line + "\n";
  return text;
}

// The dump of a copy of the project without what every open and close writes: the login time
// of the user, today's statistics snapshot on the root package's element, the modified dates of
// the rows of the information element (which holds the options) and of the root package's
// element, and the counter of property rows those inserts move on.
inline std::string DumpWithoutTheSessionsTraces(const std::filesystem::path& project) {
  const std::filesystem::path copy = valdo::testsupport::NewFolder("dump") / project.filename();
  std::filesystem::copy_file(project, copy);
  const std::string info = "(select Object_ID from t_object where Name = '##DorvaneInfo##')";
  const std::string root = "(select o.Object_ID from t_object o join t_package p on p.tl_guid = o.tl_guid join "
                           "t_package m on m.Package_ID = p.Parent_ID where m.Parent_ID = 0 and p.Name = 'Requirements')";
  RunSqlite(copy.string(),
            "delete from t_objectproperties where Object_ID = " + info + " and Property = 'LastLoginDateTime_" +
                LoginName() + "'; delete from t_objectproperties where Object_ID = " + root +
                " and Property = strftime('%Y/%m/%d', 'now', 'localtime') and Value = '<memo>'; update t_object set "
                "ModifiedDate = '-' where Object_ID in (" + info + ", " + root + "); delete from sqlite_sequence where "
                "name = 't_objectproperties';");
  return RunSqlite(copy.string(), ".dump");
}

}  // namespace dorvane::testing
