// Users creating requirements in processes of their own while another user opens the project
// again and again (each open walks the tree and completes what it lists): a requirement that
// is being created never gets a second ID.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "backends.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace {

namespace storage = valdo::modeltool::storage;
using valdo::modeltool::testing::Backend;

// The requirement's stored IDs, comma-separated.
std::string StoredIds(storage::Database& db, const std::string& guid) {
  // All rows are joined instead of reading just the first, so a duplicate shows: two IDs read as
  // "A,B", which cannot equal the single ID a creator was told. No row gives "".
  storage::Statement st = db.prepare(
      "select p.\"Value\" from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID "
      "where o.tl_guid = ? and p.Property = 'RequirementID' order by p.PropertyID");
  st.bind(1, guid);
  std::string out;
  while (st.step()) out += (out.empty() ? "" : ",") + st.text(0);
  return out;
}

class SecondUserRace : public ::testing::TestWithParam<Backend> {};

// Each round builds a fresh project, runs two creators and one reopening user as processes at the
// same time, waits for all three, and then compares what the creators printed with what the
// database holds.
TEST_P(SecondUserRace, ARequirementBeingCreatedNeverGetsASecondID) {
  constexpr int kRounds = 5, kCreators = 2, kCreated = 30, kOpens = 10;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::path folder = valdo::testsupport::NewFolder("race");
    std::string path = valdo::modeltool::testing::NewLocation(GetParam(), "race");
    auto fixture = valdo::modeltool::storage::BuildFixture(
        path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 3, .relations = 0, .historyPerRequirement = 0});
    {
      // Automatic IDs from the tool's counter.
      storage::Database db(path, storage::Database::OpenMode::Existing);
      // Written before any user starts, so all of them work with the same ID setting; the block
      // also ends this connection first.
      db.prepare("insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) values(" +
                     std::to_string(fixture.infoElementId) +
                     ", 'AutoIDType', '1', '{AAAAAAAA-0000-0000-0000-000000000001}')",
                 false)
          .run();
    }
    struct User {
      std::unique_ptr<valdo::win::Process> process;
      std::string output;
    };
    std::vector<User> users;
    // The output file is numbered by the users started so far: user0.txt and user1.txt for the
    // creators, user2.txt for the reopening user.
    auto start = [&](std::vector<std::string> command) {
      std::string output = (folder / ("user" + std::to_string(users.size()) + ".txt")).string();
      valdo::win::ProcessOptions options;
      options.outputFile = output;
      users.push_back({valdo::win::Process::Start(command, options), output});
    };
    // The creators must start first: the loop below takes the indexes under kCreators as theirs.
    for (int i = 0; i < kCreators; ++i) start({SECOND_USER_PATH, path, "create", std::to_string(kCreated)});
    start({SECOND_USER_PATH, path, "reopen", std::to_string(kOpens)});
    std::map<std::string, std::string> told;  // GUID to the ID the creator was told
    for (size_t i = 0; i < users.size(); ++i) {
      // The reopening user must succeed as well, though its output is only shown on failure and
      // not parsed.
      ASSERT_EQ(users[i].process->Wait(std::chrono::seconds(300)), 0) << valdo::testsupport::ReadFile(users[i].output);
      if (static_cast<int>(i) >= kCreators) continue;
      std::istringstream lines(valdo::testsupport::ReadFile(users[i].output));
      for (std::string guid, id; lines >> guid >> id;) told[guid] = id;
    }
    // Keyed by GUID, so a missing line or a repeated GUID leaves fewer than the 2 * 30 = 60
    // entries.
    ASSERT_EQ(told.size(), static_cast<size_t>(kCreators * kCreated));
    storage::Database db(path, storage::Database::OpenMode::Existing);
    std::set<std::string> ids;
    for (const auto& [guid, id] : told) {
      // Holds only if exactly one ID is stored and it is the one the creator was told.
      EXPECT_EQ(StoredIds(db, guid), id) << guid;
      // The insert fails when another requirement of this round already has the ID.
      EXPECT_TRUE(ids.insert(id).second) << "the ID " << id << " was given twice";
    }
  }
}

VALDO_ON_BOTH_BACKENDS(SecondUserRace);

}  // namespace
