// An open costs a fixed number of SQL statements, whatever the number of requirements: every
// statement any connection of this process runs (the stand-in's included) is counted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

#include "open/tests/openfixture.h"

namespace tessaly::testing {
namespace {

std::atomic<int64_t> statements{0};

int CountStatement(unsigned type, void*, void*, void* sql) {
  // Trigger programs report themselves with a leading "--"; they are part of their statement.
  if (type == SQLITE_TRACE_STMT && !(static_cast<const char*>(sql)[0] == '-' && static_cast<const char*>(sql)[1] == '-'))
    ++statements;
  return 0;
}

int TraceConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, CountStatement, nullptr);
  return SQLITE_OK;
}

class OpenQueryCount : public OpenFixture {
 protected:
  static void SetUpTestSuite() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(TraceConnection)); }
  static void TearDownTestSuite() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(TraceConnection)); }

  int64_t StatementsOfAnOpen(int requirements) {
    std::string path = NewProject({.packages = 4, .requirements = requirements, .tagsPerRequirement = 8,
                                   .relations = 0, .historyPerRequirement = 0});
    // A new manager: its version-control count is not the one a recent open already read.
    RestartManager();
    statements = 0;
    EXPECT_TRUE(Open(path)) << manager_->GetLastError();
    EXPECT_EQ(manager_->GetLastError(), "");
    int64_t count = statements;
    manager_->CloseProject(false);
    return count;
  }
};

TEST_F(OpenQueryCount, DoesNotGrowWithTheRequirements) {
  int64_t small = StatementsOfAnOpen(100);
  int64_t large = StatementsOfAnOpen(10000);
  EXPECT_GT(small, 0);
  EXPECT_EQ(large, small) << "100 requirements: " << small << " statements, 10000: " << large;
}

}  // namespace
}  // namespace tessaly::testing
