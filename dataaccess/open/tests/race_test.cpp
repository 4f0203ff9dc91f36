// Users creating requirements in processes of their own while another user opens the project
// again and again (each open walks the tree and completes what it lists): a requirement that
// is being created never gets a second ID.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace {

std::string StoredIds(sqlite3* db, const std::string& guid) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "select coalesce(group_concat(p.\"Value\", ','), '') from t_objectproperties p join t_object o "
                     "on o.Object_ID = p.Object_ID where o.tl_guid = ? and p.Property = 'RequirementID'",
                     -1, &st, nullptr);
  sqlite3_bind_text(st, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
  std::string out = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  sqlite3_finalize(st);
  return out;
}

TEST(SecondUserRace, ARequirementBeingCreatedNeverGetsASecondID) {
  constexpr int kRounds = 5, kCreators = 2, kCreated = 30, kOpens = 10;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::path folder = valdo::testsupport::NewFolder("race");
    std::string path = (folder / "project.qtl").string();
    auto fixture = valdo::modeltool::storage::BuildFixture(
        path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 3, .relations = 0, .historyPerRequirement = 0});
    {
      // Automatic IDs from the tool's counter.
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      std::string sql = "insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) values(" +
                        std::to_string(fixture.infoElementId) + ", 'AutoIDType', '1', '{AAAAAAAA-0000-0000-0000-000000000001}')";
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    struct User {
      std::unique_ptr<valdo::win::Process> process;
      std::string output;
    };
    std::vector<User> users;
    auto start = [&](std::vector<std::string> command) {
      std::string output = (folder / ("user" + std::to_string(users.size()) + ".txt")).string();
      valdo::win::ProcessOptions options;
      options.outputFile = output;
      users.push_back({valdo::win::Process::Start(command, options), output});
    };
    for (int i = 0; i < kCreators; ++i) start({SECOND_USER_PATH, path, "create", std::to_string(kCreated)});
    start({SECOND_USER_PATH, path, "reopen", std::to_string(kOpens)});
    std::map<std::string, std::string> told;  // GUID to the ID the creator was told
    for (size_t i = 0; i < users.size(); ++i) {
      ASSERT_EQ(users[i].process->Wait(std::chrono::seconds(110)), 0) << valdo::testsupport::ReadFile(users[i].output);
      if (static_cast<int>(i) >= kCreators) continue;
      std::istringstream lines(valdo::testsupport::ReadFile(users[i].output));
      for (std::string guid, id; lines >> guid >> id;) told[guid] = id;
    }
    ASSERT_EQ(told.size(), static_cast<size_t>(kCreators * kCreated));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::set<std::string> ids;
    for (const auto& [guid, id] : told) {
      EXPECT_EQ(StoredIds(db, guid), id) << guid;
      EXPECT_TRUE(ids.insert(id).second) << "the ID " << id << " was given twice";
    }
    sqlite3_close(db);
  }
}

}  // namespace
