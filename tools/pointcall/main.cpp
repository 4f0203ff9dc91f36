// Pointcall: selects a requirement in the main program that has the project open, starting
// the main program on the project when none has it.
//
//   pointcall <projectFilePath> <requirement_id> [openFlag]
//
// The project file is read directly (SQLite, read-only) for the project GUID and the
// requirement's element; only project files are accepted, and the main program is started
// with the path as its one argument. Exit 0 when the selection was sent, 1 otherwise.
// VALDO_POINTCALL_POLLS and VALDO_POINTCALL_POLL_MS change the wait for a started program
// (120 polls, 1000 ms apart).
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/text/utf.h"
#include "platform/win/process.h"
#include "shell/message/message.h"

namespace {

namespace fs = std::filesystem;

int Setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

class CProjectDatabase {
 public:
  static constexpr int kBusyTimeoutMs = 10000;
  ~CProjectDatabase() { Close(); }
  // Only the project files of the SQLite kind open; a Jet file (".tlp", ".tlpx") cannot. A
  // file that is not a project prints the database's reason.
  bool Open(const std::string& path) {
    std::string ext = valdo::text::ToLowerAscii(fs::path(path).extension().string());
    if (ext != ".qtl" && ext != ".qtlx") return false;
    // The main program may be writing the project right now: wait for it as the tool does.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(db_, kBusyTimeoutMs) != SQLITE_OK ||
        sqlite3_exec(db_, "select 1 from usys_system limit 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::printf("%s\n", db_ ? sqlite3_errmsg(db_) : "out of memory");
      Close();
      return false;
    }
    return true;
  }
  std::optional<std::string> GetProjectGUID() {
    return QueryValue("select value from usys_system where property = 'ProjectGUID'", {});
  }
  std::optional<int> FindObjectIdByRequirementId(const std::string& requirementId) {
    auto id = QueryValue(
        "select o.Object_ID from t_object o join t_objectproperties p on p.Object_ID = o.Object_ID "
        "where p.Property = 'RequirementID' and p.\"Value\" = ?",
        requirementId);
    if (!id) return std::nullopt;
    return std::atoi(id->c_str());
  }
  void Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  std::optional<std::string> QueryValue(const char* sql, const std::optional<std::string>& parameter) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
      std::printf("Err :: %s\n", sqlite3_errmsg(db_));
      return std::nullopt;
    }
    if (parameter) sqlite3_bind_text(st, 1, parameter->c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> value;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      value = text ? reinterpret_cast<const char*>(text) : "";
    } else if (rc != SQLITE_DONE) {
      std::printf("Err :: %s\n", sqlite3_errmsg(db_));
    }
    sqlite3_finalize(st);
    return value;
  }

  sqlite3* db_ = nullptr;
};

class CRequirementSelector {
 public:
  CRequirementSelector() : m_pMessage(std::make_unique<dorvane::CMessage>()) {
    if (!m_pMessage->Init()) m_pMessage.reset();
  }
  bool HasLibrary() const { return m_pMessage != nullptr; }

  int Select(const std::string& path, const std::string& requirementId, int openFlag) {
    CProjectDatabase db;
    if (!db.Open(path)) return Fail("Can't open Project\n");
    auto guid = db.GetProjectGUID();
    if (!guid) return Fail("Can't find Project GUID\n");
    auto element = db.FindObjectIdByRequirementId(requirementId);
    if (!element) return Fail("Can't find Element ID\n");
    db.Close();

    m_pMessage->SetTargetProjectGUID(guid->c_str());
    if (!m_pMessage->FindTargetInstance()) {
      if (!StartMainProgram(path)) return Fail("don't start Dorvane Instance(ShellExecute)\n");
      const int polls = Setting("VALDO_POINTCALL_POLLS", 120);
      const auto period = std::chrono::milliseconds(Setting("VALDO_POINTCALL_POLL_MS", 1000));
      bool found = false;
      for (int i = 0; i < polls && !found; ++i) {
        std::this_thread::sleep_for(period);
        found = m_pMessage->FindTargetInstance() != 0;
      }
      if (!found) return Fail("don't start Dorvane Instance\n");
    }
    m_pMessage->SelectRequirementEx(*element, openFlag);
    m_pMessage->CloseMessage();
    return 0;
  }

 private:
  static int Fail(const char* text) {
    std::fputs(text, stderr);
    return 1;
  }
  // The main program beside this one, with the project as its only argument.
  static bool StartMainProgram(const std::string& path) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    try {
      m_started = valdo::win::Process::Start({(self.parent_path() / "dorvane").string(), path});
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  std::unique_ptr<dorvane::CMessage> m_pMessage;
  static inline std::unique_ptr<valdo::win::Process> m_started;
};

}  // namespace

int main(int argc, char** argv) {
  CRequirementSelector selector;
  if (!selector.HasLibrary()) {
    std::fputs("Can't Load Library\n", stderr);
    return 1;
  }
  if (argc < 3) {
    std::fprintf(stderr, "%s projectFilePath requirement_id [openFlag]\n", argv[0]);
    return 1;
  }
  int openFlag = argc > 3 ? std::atoi(argv[3]) : 0;
  std::string path = argv[1];
  if (!path.empty() && path.front() != '/') path = (fs::current_path() / path).string();
  return selector.Select(path, argv[2], openFlag);
}
