// A writer killed at random moments: a process of its own saves new and changed requirements
// (tags, detail, a relation to the previous one) in a loop and is killed with SIGKILL, most
// often in the middle of a save; on a server of the test's own, the server is stopped at once
// instead (as "pg_ctl stop -m immediate") and started again, and the writer reloads the project.
// After each kill or stop the project is read from this process: the file is sound, every
// requirement the writer made is whole or absent, no ID is stored twice, every save the writer
// printed as ended is there, and no requirement holds half of one save and half of another.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "backends.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "modeltool/storage/server.h"
#include "platform/win/process.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace {

namespace storage = valdo::modeltool::storage;

// The tags every save of the writer stores.
const char* const kSavedTags[] = {"RequirementID", "RequirementCategory", "IsChange",     "IsApproved",
                                  "IsFinished",    "IsReconsider",        "RiskLevel",    "Stability",
                                  "TimeLimit",     "WorkAmount",          "ApprovedUser", "LastModifiedUser",
                                  "UseLinkedDocument", "LastModifiedDate"};

struct Mark {
  bool begin;
  int save;
  bool change = false;
  bool saved = false;
  std::string guid;
};

std::vector<Mark> Marks(const std::string& output) {
  std::vector<Mark> marks;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word, kind;
    int save = 0;
    if (!(words >> word >> save)) continue;
    if (word == "begin" && words >> kind) {
      marks.push_back({true, save, kind == "change"});
    } else if (word == "end" && words >> kind) {
      Mark m{false, save};
      m.saved = kind == "True";
      words >> m.guid;
      // Only a line written whole counts: the kill may cut the last one.
      if (!m.guid.empty() && m.guid.back() == '}' && output.find(line + "\n") != std::string::npos) marks.push_back(m);
    }
  }
  return marks;
}

int Begins(const std::string& output) {
  int n = 0;
  for (size_t at = output.find("begin "); at != std::string::npos; at = output.find("begin ", at + 1)) ++n;
  return n;
}

// A project with automatic IDs from the tool's counter.
void BuildProject(const std::string& path) {
  auto fixture = storage::BuildFixture(
      path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 3, .relations = 0, .historyPerRequirement = 0});
  storage::Database db(path, storage::Database::OpenMode::Existing);
  db.prepare("insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) values(" +
                 std::to_string(fixture.infoElementId) + ", 'AutoIDType', '1', '{AAAAAAAA-0000-0000-0000-000000000001}')",
             false)
      .run();
}

// Waits until the output holds what done finds, or the writer ended; generous, only a hang guard.
template <class F>
std::string WaitFor(valdo::win::Process& writer, const std::string& output, F&& done) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  std::string printed = valdo::testsupport::ReadFile(output);
  while (!done(printed) && std::chrono::steady_clock::now() < guard && !writer.Wait(std::chrono::milliseconds(2)))
    printed = valdo::testsupport::ReadFile(output);
  return valdo::testsupport::ReadFile(output);
}

std::string One(storage::Database& db, const std::string& sql, const std::string& bound = {}) {
  storage::Statement st = db.prepare(sql, false);
  if (!bound.empty()) st.bind(1, bound);
  return st.step() ? st.text(0) : std::string();
}

// What the checks find wrong in the project, one line each.
std::string Faults(const std::string& path, const std::vector<Mark>& ended) {
  std::ostringstream faults;
  storage::Database db(path, storage::Database::OpenMode::Existing);
  // A server checks its own pages at its start.
  const std::string integrity = db.onServer() ? "ok" : One(db, "pragma integrity_check");
  if (integrity != "ok") faults << "integrity_check: " << integrity << "\n";
  // One state of the project, while a writer may go on beside the checks.
  db.execScript(db.onServer() ? "begin transaction isolation level repeatable read" : "begin");
  std::map<std::string, int> versions;  // GUID to the save number it holds
  std::set<std::string> ids;
  storage::Statement st = db.prepare(
      "select Object_ID, tl_guid, Name, coalesce(Version, ''), coalesce(Note, ''), ParentID from t_object "
      "where Name like '%Written %'",
      false);
  while (st.step()) {
    const std::string id = st.text(0), guid = st.text(1), name = st.text(2), version = st.text(3), note = st.text(4);
    const int64_t parent = st.int64(5);
    auto tag = [&](const char* tagName) {
      storage::Statement t = db.prepare(
          "select coalesce(\"Value\", '') from t_objectproperties where Object_ID = " + id + " and Property = ?", false);
      t.bind(1, tagName);
      return t.step() ? std::optional<std::string>(t.text(0)) : std::nullopt;
    };
    for (const char* name : kSavedTags)
      if (!tag(name)) faults << name << " missing: " << guid << "\n";
    const std::string requirementId = tag("RequirementID").value_or("");
    if (requirementId.empty() || name.find(requirementId) == std::string::npos)
      faults << "ID [" << requirementId << "] not in the name [" << name << "]: " << guid << "\n";
    else if (!ids.insert(requirementId).second)
      faults << "ID " << requirementId << " stored twice\n";
    if (version.empty() || tag("ApprovedUser").value_or("") != "s" + version ||
        note.find("detail s" + version) == std::string::npos)
      faults << "torn: version [" << version << "] approved [" << tag("ApprovedUser").value_or("") << "] note ["
             << note << "]: " << guid << "\n";
    const std::string changes = tag("WorkAmount").value_or("");
    const std::string entries = One(db, "select count(*) from t_objectconstraint where Object_ID = " + id);
    if (changes != entries) faults << changes << " changes, " << entries << " history entries: " << guid << "\n";
    if (parent != 0 && One(db, "select count(*) from t_connector where (Start_Object_ID = " + id +
                                   " and End_Object_ID = " + std::to_string(parent) + ") or (End_Object_ID = " + id +
                                   " and Start_Object_ID = " + std::to_string(parent) + ")") == "0")
      faults << "no relation to its parent: " << guid << "\n";
    versions[guid] = version.empty() ? 0 : std::stoi(version);
  }
  db.execScript("rollback");
  for (const Mark& m : ended) {
    if (!m.saved) continue;
    auto it = versions.find(m.guid);
    if (it == versions.end())
      faults << "save " << m.save << " ended but is missing: " << m.guid << "\n";
    else if (it->second < m.save && m.change)
      faults << "save " << m.save << " ended but " << m.guid << " holds save " << it->second << "\n";
  }
  return faults.str();
}

}  // namespace

TEST(CrashWriter, AWriterKilledAtRandomMomentsLeavesEveryRequirementWholeOrAbsent) {
  constexpr int kKills = 30, kMidSave = 20;
  std::filesystem::path folder = valdo::testsupport::NewFolder("crash");
  const std::string path = (folder / "crash.qtl").string();
  BuildProject(path);
  std::mt19937 random(20261217);
  std::vector<Mark> ended;
  int midSave = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const std::string output = (folder / ("writer" + std::to_string(kill) + ".txt")).string();
    valdo::win::ProcessOptions options;
    options.outputFile = output;
    auto writer = valdo::win::Process::Start({SECOND_USER_PATH, path, "write", std::to_string(kill * 100000)}, options);
    // Killed after a few saves have begun, at a moment of its own.
    const int begins = 1 + static_cast<int>(random() % 6);
    WaitFor(*writer, output, [&](const std::string& printed) { return Begins(printed) >= begins; });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    writer->Terminate();
    writer->Wait(std::chrono::minutes(1));
    const std::string printed = valdo::testsupport::ReadFile(output);
    ASSERT_GE(Begins(printed), 1) << printed;
    std::vector<Mark> marks = Marks(printed);
    if (!marks.empty() && marks.back().begin) ++midSave;
    for (const Mark& m : marks)
      if (!m.begin) ended.push_back(m);
    const std::string faults = Faults(path, ended);
    ASSERT_EQ(faults, "") << printed;
  }
  EXPECT_GE(midSave, kMidSave) << "of " << kKills << " kills";
  storage::Database db(path, storage::Database::OpenMode::Existing);
  const std::string stored = One(db, "select count(*) from t_object where Name like '%Written %'");
  std::printf("%d kills, %d in a save, %zu saves ended, %s requirements stored\n", kKills, midSave, ended.size(),
              stored.c_str());
  EXPECT_GT(ended.size(), 0u);
  EXPECT_NE(stored, "0");
}

TEST(CrashServer, AServerStoppedAtOnceMidSaveLeavesEveryRequirementWholeOrAbsentAndAReloadGoesOn) {
  constexpr int kStops = 6;
  valdo::testsupport::PgServer::StartOwn();
  valdo::testsupport::PgServer& pg = valdo::testsupport::PgServer::Get();
  std::filesystem::path folder = valdo::testsupport::NewFolder("crash-server");
  const std::string path = valdo::modeltool::testing::NewLocation(valdo::modeltool::testing::Backend::Server, "crash");
  BuildProject(path);
  // The test servers do not wait for the disk at a commit; a save told as done must survive
  // the stop here, as on a server that waits for it.
  pg.Run("alter database " + storage::ParseServerProjectString(path).database + " set synchronous_commit = on");
  const std::string output = (folder / "writer.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = output;
  auto writer = valdo::win::Process::Start({SECOND_USER_PATH, path, "write", "1"}, options);
  std::mt19937 random(20261218);
  int midSave = 0;
  for (int stop = 0; stop < kStops; ++stop) {
    SCOPED_TRACE("stop " + std::to_string(stop));
    const int begins = Begins(valdo::testsupport::ReadFile(output)) + 2 + static_cast<int>(random() % 6);
    WaitFor(*writer, output, [&](const std::string& printed) { return Begins(printed) >= begins; });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    const std::string atStop = valdo::testsupport::ReadFile(output);
    pg.Stop(true);
    std::vector<Mark> marks = Marks(atStop);
    ASSERT_FALSE(marks.empty()) << atStop;
    if (marks.back().begin) ++midSave;
    // The save during the stop fails with the loss's words and the advice to reload.
    std::string printed = WaitFor(*writer, output, [&](const std::string& p) {
      return p.find("Reload the project (File > Reload).", atStop.size()) != std::string::npos;
    });
    ASSERT_NE(printed.find("Reload the project (File > Reload).", atStop.size()), std::string::npos) << printed;
    pg.Start();
    printed = WaitFor(*writer, output, [&](const std::string& p) { return p.find("reloaded", atStop.size()) != std::string::npos; });
    ASSERT_NE(printed.find("reloaded", atStop.size()), std::string::npos) << printed;
    std::vector<Mark> ended;
    for (const Mark& m : Marks(printed))
      if (!m.begin) ended.push_back(m);
    ASSERT_EQ(Faults(path, ended), "") << printed;
  }
  writer->Terminate();
  writer->Wait(std::chrono::minutes(1));
  const std::string printed = valdo::testsupport::ReadFile(output);
  std::vector<Mark> ended;
  for (const Mark& m : Marks(printed))
    if (!m.begin) ended.push_back(m);
  EXPECT_EQ(Faults(path, ended), "") << printed;
  // After each reload the writer saved again.
  std::printf("%d stops, %d in a save, %zu saves ended\n", kStops, midSave, ended.size());
  EXPECT_GE(midSave, kStops / 2);
}
