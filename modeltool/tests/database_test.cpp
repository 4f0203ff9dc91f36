#include "modeltool/storage/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/schema.h"
#include "modeltool/storage/server.h"
#include "backends.h"
#include "test_files.h"

namespace valdo::modeltool::storage {
namespace {

using testing::NewBaseProject;

// File-only: a file's path, bytes, marks and permissions, and SQLite's own locking.
TEST(DatabaseTest, MissingFileFailsWithItsName) {
  std::string path = (testsupport::NewFolder("missing") / "nothing.qtl").string();
  try {
    Database db(path, Database::OpenMode::Existing);
    FAIL() << "opened a missing file";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("nothing.qtl"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "a failed open must not create the file";
}

// A second user reading the file while a project is opened (two users opening at once): the
// open waits for the moment it needs the file to itself and works in the write-ahead journal,
// where readers and the writer do not wait for each other, instead of leaving the file in the
// rollback journal.
TEST(DatabaseTest, AnOpenBesideAReaderStillSwitchesToTheWriteAheadJournal) {
  const std::string path = (testsupport::NewFolder("beside") / "project.qtl").string();
  CreateBaseProject(path);
  auto journalMode = [&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "pragma journal_mode", -1, &st, nullptr);
    std::string mode = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    sqlite3_close(db);
    return mode;
  };
  ASSERT_EQ(journalMode(), "delete");
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "begin; select count(*) from t_package", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread done([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    sqlite3_exec(reader, "commit", nullptr, nullptr, nullptr);
  });
  {
    Database db(path, Database::OpenMode::Project);
    done.join();
    EXPECT_EQ(journalMode(), "wal");
  }
  sqlite3_close(reader);
}

TEST(DatabaseTest, FileThatIsNotADatabaseIsRefused) {
  std::string path = (testsupport::NewFolder("notadb") / "text.qtl").string();
  testsupport::WriteFile(path, "this is a plain text file, not a project\n");
  try {
    Database db(path, Database::OpenMode::Existing);
    FAIL();
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("not an SQLite database"), std::string::npos) << e.what();
  }
  EXPECT_EQ(testsupport::ReadFile(path), "this is a plain text file, not a project\n");
}

TEST(DatabaseTest, SqliteFileWithoutTheTablesIsNotAProject) {
  std::string path = (testsupport::NewFolder("noschema") / "other.qtl").string();
  {
    Database db(path, Database::OpenMode::Create);
    db.execScript("create table something(x)");
  }
  Database db(path, Database::OpenMode::Existing);
  try {
    CheckSchema(db);
    FAIL();
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("not a project file"), std::string::npos) << e.what();
  }
}

TEST(DatabaseTest, NewerFormatIsRefused) {
  std::string path = NewBaseProject("newer");
  {
    Database db(path, Database::OpenMode::Existing);
    db.execScript("pragma user_version=" + std::to_string(kFormatVersion + 1));
  }
  Database db(path, Database::OpenMode::Existing);
  EXPECT_THROW(CheckSchema(db), StorageError);
}

TEST(DatabaseTest, ReadOnlyFileOpensAndRefusesWrites) {
  std::string path = NewBaseProject("readonly");
  testing::MakeReadOnly(path);
  Database db(path, Database::OpenMode::Existing);
  EXPECT_TRUE(db.readOnly());
  EXPECT_THROW(Transaction tx(db), StorageError);
  EXPECT_THROW(db.prepare("delete from t_package").run(), StorageError);
  auto st = db.prepare("select count(*) from t_package");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.int64(0), 1);
}

// A second user: its write waits for the first one's transaction instead of failing.
TEST(DatabaseTest, SecondConnectionWaitsForTheWriter) {
  std::string path = NewBaseProject("twousers");
  Database first(path, Database::OpenMode::Existing);
  Database second(path, Database::OpenMode::Existing);
  std::thread writer;
  {
    Transaction tx(first);
    first.prepare("insert into t_genopt(AppliesTo) values('first')").run();
    writer = std::thread([&] {
      Transaction tx2(second);
      second.prepare("insert into t_genopt(AppliesTo) values('second')").run();
      tx2.commit();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tx.commit();
  }
  writer.join();
  auto st = first.prepare("select group_concat(AppliesTo, ',') from (select AppliesTo from t_genopt order by rowid)");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "first,second");
}

TEST(DatabaseTest, BusyTimeoutGivesUpWithSqlitesError) {
  std::string path = NewBaseProject("busy");
  Database first(path, Database::OpenMode::Existing);
  Database second(path, Database::OpenMode::Existing);
  second.setBusyTimeout(50);
  Transaction tx(first);
  try {
    Transaction tx2(second);
    FAIL() << "took a second write lock";
  } catch (const StorageError& e) {
    EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY);
  }
}

}  // namespace
}  // namespace valdo::modeltool::storage

namespace valdo::modeltool::storage {
namespace {

using testing::Backend;
using testing::Count;

class BatchTest : public ::testing::TestWithParam<Backend> {
 protected:
  std::vector<Statement> Updates(Database& db, std::initializer_list<const char*> names) {
    std::vector<Statement> list;
    for (const char* name : names) {
      list.push_back(db.prepare("update t_genopt set \"Option\" = 'seen' where AppliesTo = ?", false));
      list.back().bind(1, name);
    }
    return list;
  }
};

TEST_P(BatchTest, AnswersTheRowsEachStatementChangedInOrder) {
  Database db(testing::NewBaseProjectOn(GetParam(), "batch-counts"), Database::OpenMode::Existing);
  db.execScript("insert into t_genopt(AppliesTo) values('one'); insert into t_genopt(AppliesTo) values('two'); "
                "insert into t_genopt(AppliesTo) values('two')");
  Transaction tx(db);
  std::vector<Statement> list = Updates(db, {"two", "none", "one"});
  list.push_back(db.prepare("insert into t_package(Name, Parent_ID) values(?, 0)", false));
  list.back().bind(1, "batched");
  EXPECT_EQ(db.runAll(list), (std::vector<int>{2, 0, 1, 1}));
  tx.commit();
  EXPECT_EQ(Count(db, "select count(*) from t_genopt where \"Option\" = 'seen'"), 3);
  EXPECT_EQ(Count(db, "select Package_ID from t_package where Name = 'batched'"), db.lastInsertId());
  std::vector<Statement> none;
  EXPECT_TRUE(db.runAll(none).empty());
}

TEST_P(BatchTest, AFailureStopsTheRestRollsBackAndLeavesTheConnectionUsable) {
  Database db(testing::NewBaseProjectOn(GetParam(), "batch-failure"), Database::OpenMode::Existing);
  db.execScript("insert into t_genopt(AppliesTo) values('before'); insert into t_genopt(AppliesTo) values('after')");
  const int64_t model = Count(db, "select min(Package_ID) from t_package");
  {
    Transaction tx(db);
    std::vector<Statement> list = Updates(db, {"before"});
    list.push_back(db.prepare("insert into t_package(Package_ID, Name) values(?, 'twice')", false));
    list.back().bind(1, model);
    std::vector<Statement> rest = Updates(db, {"after"});
    list.push_back(std::move(rest.front()));
    EXPECT_THROW(db.runAll(list), StorageError);
  }
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(Count(db, "select count(*) from t_genopt where \"Option\" is not null"), 0);
  std::vector<Statement> again = Updates(db, {"after"});
  EXPECT_EQ(db.runAll(again), (std::vector<int>{1}));
  EXPECT_EQ(Count(db, "select count(*) from t_genopt where \"Option\" = 'seen'"), 1);
}

VALDO_ON_BOTH_BACKENDS(BatchTest);

class StatementTest : public ::testing::TestWithParam<Backend> {};

TEST_P(StatementTest, TransactionRollsBackUnlessCommitted) {
  std::string path = testing::NewBaseProjectOn(GetParam(), "rollback");
  Database db(path, Database::OpenMode::Existing);
  {
    Transaction tx(db);
    db.prepare("insert into t_genopt(AppliesTo, \"Option\") values('a', 'b')").run();
  }
  EXPECT_FALSE(db.inTransaction());
  auto st = db.prepare("select count(*) from t_genopt");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.int64(0), 0);
  if (GetParam() == Backend::File) {
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  }
}

TEST_P(StatementTest, NestedTransactionRollsBackOnlyItsOwnPart) {
  std::string path = testing::NewBaseProjectOn(GetParam(), "nested");
  Database db(path, Database::OpenMode::Existing);
  Transaction outer(db);
  db.prepare("insert into t_genopt(AppliesTo) values('kept')").run();
  {
    Transaction inner(db);
    db.prepare("insert into t_genopt(AppliesTo) values('dropped')").run();
  }
  outer.commit();
  auto st = db.prepare("select AppliesTo from t_genopt");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "kept");
  EXPECT_FALSE(st.step());
}

TEST_P(StatementTest, MoreThanOneStatementIsRefused) {
  std::string path = testing::NewBaseProjectOn(GetParam(), "twostatements");
  Database db(path, Database::OpenMode::Existing);
  EXPECT_THROW(db.prepare("delete from t_genopt; delete from t_package"), StorageError);
  EXPECT_NO_THROW(db.prepare("delete from t_genopt ;  "));
}

TEST_P(StatementTest, SameTextNestedGetsItsOwnStatement) {
  std::string path = testing::NewBaseProjectOn(GetParam(), "reuse");
  Database db(path, Database::OpenMode::Existing);
  const char* sql = "select Package_ID from t_package";
  auto a = db.prepare(sql);
  ASSERT_TRUE(a.step());
  auto b = db.prepare(sql);  // while a is still stepping
  ASSERT_TRUE(b.step());
  EXPECT_EQ(a.int64(0), b.int64(0));
}

// A table keyed by a text refuses a row without its key on a file as on a server.
TEST_P(StatementTest, ARowWithoutItsTextKeyIsRefused) {
  Database db(testing::NewBaseProjectOn(GetParam(), "textkey"), Database::OpenMode::Existing);
  EXPECT_THROW(db.prepare("insert into t_xref(Name, Type) values('Stereotypes', 'element property')").run(),
               StorageError);
  db.prepare("insert into t_xref(XrefID, Name) values('{X}', 'Stereotypes')").run();
  EXPECT_EQ(Count(db, "select count(*) from t_xref where Name = 'Stereotypes'"), 1);
}

VALDO_ON_BOTH_BACKENDS(StatementTest);

class WriterLockTest : public ::testing::TestWithParam<Backend> {};

// A transaction holds the project's one writer lock from its first statement to its end, and
// one that ran nothing leaves nothing held.
TEST_P(WriterLockTest, IsHeldFromTheFirstStatementToTheEndAndNotLeftByAnEmptyTransaction) {
  const std::string path = testing::NewBaseProjectOn(GetParam(), "writer-lock");
  Database a(path, Database::OpenMode::Existing), b(path, Database::OpenMode::Existing);
  b.setBusyTimeout(200);
  {
    Transaction empty(a);
    EXPECT_TRUE(a.inTransaction());
    empty.commit();
  }
  EXPECT_FALSE(a.inTransaction());
  { Transaction abandoned(a); }
  EXPECT_FALSE(a.inTransaction());
  {
    Transaction tb(b);
    b.prepare("insert into t_genopt(AppliesTo) values('b')").run();
    tb.commit();
  }
  Transaction ta(a);
  EXPECT_EQ(Count(a, "select count(*) from t_genopt"), 1);
  EXPECT_THROW(
      {
        Transaction tb(b);
        b.prepare("insert into t_genopt(AppliesTo) values('refused')").run();
        tb.commit();
      },
      StorageError);
  EXPECT_FALSE(b.inTransaction());
  a.prepare("insert into t_genopt(AppliesTo) values('a')").run();
  ta.commit();
  EXPECT_EQ(Count(b, "select count(*) from t_genopt"), 2);
}

VALDO_ON_BOTH_BACKENDS(WriterLockTest);

// On a server a transaction that ends before its first statement never asks for the lock, so it
// neither waits for nor fails on another writer.
TEST(ServerWriterLock, AnEmptyTransactionDoesNotWaitForAnotherWriter) {
  const std::string path = testing::NewBaseProjectOn(Backend::Server, "empty-writer");
  Database a(path, Database::OpenMode::Existing), b(path, Database::OpenMode::Existing);
  b.setBusyTimeout(200);
  Transaction ta(a);
  a.prepare("insert into t_genopt(AppliesTo) values('a')").run();
  ASSERT_EQ(Count(a, "select count(*) from t_genopt"), 1) << "a read sends the write: the lock is held from here";
  EXPECT_NO_THROW({
    Transaction committed(b);
    committed.commit();
  });
  EXPECT_NO_THROW({ Transaction abandoned(b); });
  b.beginWrite();
  EXPECT_NO_THROW(b.prepare("rollback").run()) << "as the direct connection ends one";
  EXPECT_FALSE(b.inTransaction());
  ta.commit();
  EXPECT_EQ(Count(b, "select count(*) from t_genopt"), 1);
}

// The statements of a begin are prepared on a connection with its first begin, in the same
// exchange: a first write that fails there (waiting out another writer) leaves them prepared,
// and the writes after it go as any other.
TEST(ServerWriterLock, AFirstWriteThatWaitsOutAnotherWriterLeavesTheNextWritesWorking) {
  const std::string path = testing::NewBaseProjectOn(Backend::Server, "first-begin");
  Database a(path, Database::OpenMode::Existing), b(path, Database::OpenMode::Existing);
  b.setBusyTimeout(200);
  auto write = [&](const char* appliesTo) {
    Transaction tb(b);
    b.prepare("insert into t_genopt(AppliesTo) values(?)").bind(1, appliesTo).run();
    tb.commit();
  };
  {
    Transaction ta(a);
    a.prepare("insert into t_genopt(AppliesTo) values('a')").run();
    ASSERT_EQ(Count(a, "select count(*) from t_genopt"), 1) << "a read sends the write: the lock is held from here";
    EXPECT_THROW(write("refused"), StorageError);
    EXPECT_FALSE(b.inTransaction());
    ta.commit();
  }
  for (const char* appliesTo : {"b1", "b2"}) EXPECT_NO_THROW(write(appliesTo)) << appliesTo;
  EXPECT_EQ(Count(a, "select count(*) from t_genopt where AppliesTo in ('a', 'b1', 'b2')"), 3);
  EXPECT_EQ(Count(a, "select count(*) from t_genopt where AppliesTo = 'refused'"), 0);
}

// Rows of a keyed update sent together after the begin go as one joined update, unprepared there
// (a refused preparation would end the transaction); the next begin prepares that form first, so
// that the same save again is not parsed each time.
TEST(ServerJoinedUpdate, AFormFirstSentAfterTheBeginIsPreparedBeforeTheNextBegin) {
  const std::string path = testing::NewBaseProjectOn(Backend::Server, "joined-form");
  Database db(path, Database::OpenMode::Existing);
  db.execScript("insert into t_genopt(AppliesTo) values('one'); insert into t_genopt(AppliesTo) values('two'); "
                "insert into t_genopt(AppliesTo) values('three')");
  auto save = [&](const char* option) {
    Transaction tx(db);
    ASSERT_EQ(Count(db, "select count(*) from t_genopt"), 3) << "the begin goes with this read";
    for (const char* appliesTo : {"one", "two", "three"})
      db.prepare("update t_genopt set \"Option\" = ? where AppliesTo = ?", false)
          .bind(1, option)
          .bind(2, appliesTo)
          .runChanging("gone");
    tx.commit();
  };
  // How often the joined form ran prepared on this connection.
  const std::string runs = "select coalesce(sum(generic_plans + custom_plans), -1) from pg_prepared_statements "
                           "where statement like 'with tl_changed as (update t_genopt set %'";
  save("a");
  EXPECT_EQ(Count(db, runs), -1) << "not prepared inside the first transaction";
  save("b");
  save("c");
  EXPECT_EQ(Count(db, runs), 2) << "the second and third saves run the prepared form";
  EXPECT_EQ(Count(db, "select count(*) from t_genopt where \"Option\" = 'c'"), 3);
}

// A write that may run again takes "security off" as the previous write read it: the server
// checks that with the begin, so that the write goes in one exchange. When another user switched
// security on in between, the transaction fails with kServerPolicyChanged, nothing of it is
// kept, and the next write reads the policy again.
TEST(ServerPolicyAssumption, ARepeatableWriteGoesInOneExchangeAndAChangedPolicyStopsIt) {
  const std::string path = testing::NewBaseProjectOn(Backend::Server, "assumed-policy");
  Database a(path, Database::OpenMode::Existing), b(path, Database::OpenMode::Existing);
  auto off = [](std::string_view value) { return value != "Enabled"; };
  auto write = [&](const char* appliesTo) {
    Transaction tx(a, true);
    std::string security = a.policyInWrite("UserSecurity", off).value_or("not answered");
    if (security != "Enabled") a.prepare("insert into t_genopt(AppliesTo) values(?)").bind(1, appliesTo).run();
    tx.commit();
    return security;
  };
  auto stored = [&](const char* appliesTo) {
    return Count(b, std::string("select count(*) from t_genopt where AppliesTo = '") + appliesTo + "'");
  };
  EXPECT_EQ(write("first"), "");
  uint64_t before = a.exchanges();
  EXPECT_EQ(write("second"), "");
  EXPECT_EQ(a.exchanges() - before, 1u) << "begin, lock, policies, the check, the write and the commit together";
  EXPECT_EQ(stored("second"), 1);

  b.execScript("delete from t_secpolicies where Property = 'UserSecurity'; "
               "insert into t_secpolicies(Property, \"Value\") values('UserSecurity', 'Enabled')");
  try {
    write("third");
    ADD_FAILURE() << "committed on a policy that had changed";
  } catch (const StorageError& e) {
    EXPECT_EQ(e.code(), kServerPolicyChanged) << e.what();
  }
  EXPECT_FALSE(a.inTransaction());
  EXPECT_EQ(stored("third"), 0);
  EXPECT_EQ(write("fourth"), "Enabled") << "read again, not assumed";
  EXPECT_EQ(stored("fourth"), 0);

  // A policy that would stop the write is never assumed.
  before = a.exchanges();
  EXPECT_EQ(write("fifth"), "Enabled");
  EXPECT_GT(a.exchanges() - before, 0u);
  b.execScript("update t_secpolicies set \"Value\" = 'Disabled' where Property = 'UserSecurity'");
  EXPECT_EQ(write("sixth"), "Disabled");
  EXPECT_EQ(stored("sixth"), 1);
}

// A group begun to be run again takes "security off" as the previous write read it for all its
// stores: its begin, the check, the writes and the commit go in one exchange. When another user
// changed the policy in between, its commit fails, nothing of it is kept, mustRepeat() answers
// true and puts the stored objects back (their undo runs, the last first); run again, it reads
// the policy.
TEST(ServerPolicyAssumption, AGroupThatMayRepeatGoesInOneExchangeAndAChangedPolicyRepeatsIt) {
  const std::string path = testing::NewBaseProjectOn(Backend::Server, "assumed-group");
  Database a(path, Database::OpenMode::Existing), b(path, Database::OpenMode::Existing);
  auto off = [](std::string_view value) { return value != "Enabled"; };
  std::string undone;
  auto store = [&](const char* appliesTo) {
    Transaction tx(a, true);
    const std::string security = a.policyInWrite("UserSecurity", off).value_or("not answered");
    if (security != "Enabled") a.prepare("insert into t_genopt(AppliesTo) values(?)").bind(1, appliesTo).run();
    tx.commit();
    a.keepForRepeat([&undone, appliesTo] { undone += appliesTo; });
    return security;
  };
  auto stored = [&](const char* appliesTo) {
    return Count(b, std::string("select count(*) from t_genopt where AppliesTo = '") + appliesTo + "'");
  };
  store("first");
  uint64_t before = a.exchanges();
  {
    WriteGroup group(a, true);
    EXPECT_EQ(store("g1"), "");
    EXPECT_EQ(store("g2"), "") << "assumed for the second store as well";
    group.commit();
    EXPECT_FALSE(group.mustRepeat());
  }
  EXPECT_EQ(a.exchanges() - before, 1u) << "begin, lock, policies, the check, both writes and the commit together";
  EXPECT_EQ(stored("g1") + stored("g2"), 2);
  EXPECT_EQ(undone, "") << "a group that committed undoes nothing";

  b.execScript("insert into t_secpolicies(Property, \"Value\") values('UserSecurity', 'Disabled')");
  bool repeated = false;
  {
    WriteGroup group(a, true);
    store("h1");
    store("h2");
    try {
      group.commit();
      ADD_FAILURE() << "committed on a policy that had changed";
    } catch (const StorageError& e) {
      EXPECT_EQ(e.code(), kServerPolicyChanged) << e.what();
      repeated = group.mustRepeat();
    }
  }
  EXPECT_TRUE(repeated);
  EXPECT_EQ(undone, "h2h1");
  EXPECT_FALSE(a.inTransaction());
  EXPECT_EQ(stored("h1") + stored("h2"), 0);
  {
    WriteGroup group(a, false);
    EXPECT_EQ(store("h1"), "Disabled") << "read again, not assumed";
    group.commit();
  }
  EXPECT_EQ(stored("h1"), 1);
}

class WaitingWriteTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    path_ = testing::NewBaseProjectOn(GetParam(), "waiting-writes");
    db_ = std::make_unique<Database>(path_, Database::OpenMode::Existing);
    db_->execScript("insert into t_genopt(AppliesTo) values('one'); insert into t_genopt(AppliesTo) values('two')");
  }
  void Set(const char* appliesTo, const char* option) {
    db_->prepare("update t_genopt set \"Option\" = ? where AppliesTo = ?", false).bind(1, option).bind(2, appliesTo).run();
  }
  int64_t Marked() { return Count(*db_, "select count(*) from t_genopt where \"Option\" is not null"); }
  std::string path_;
  std::unique_ptr<Database> db_;
};

// On a server the writes of a transaction wait for the exchange that needs an answer: a read
// and a row count see every write before them, and the commit carries the rest.
TEST_P(WaitingWriteTest, ReadsAndCountsSeeTheWritesBeforeThemAndTheCommitCarriesTheRest) {
  const uint64_t before = db_->exchanges();
  {
    Transaction tx(*db_);
    Set("one", "a");
    Set("two", "b");
    tx.commit();
  }
  if (GetParam() == Backend::Server)
    EXPECT_EQ(db_->exchanges() - before, 1u) << "begin, writer lock, both writes and the commit together";
  else
    EXPECT_EQ(db_->exchanges(), 0u);
  Database other(path_, Database::OpenMode::Existing);
  EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" in ('a', 'b')"), 2);

  Transaction tx(*db_);
  Set("one", "c");
  EXPECT_EQ(db_->changes(), 1);
  Set("nobody", "c");
  EXPECT_EQ(db_->changes(), 0);
  EXPECT_EQ(Count(*db_, "select count(*) from t_genopt where \"Option\" = 'c'"), 1);
  tx.commit();
  EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" = 'c'"), 1);
}

// A write that fails, or one that must change a row and changes none, fails the transaction
// where it ends at the latest: nothing of it is kept, also not what was written before it.
TEST_P(WaitingWriteTest, AFailingWriteFailsTheTransactionAndNothingOfItIsKept) {
  struct Case {
    const char* what;
    std::function<void(Database&)> write;
    const char* text;  // of the failure, when it is the stand-in's own
  };
  const Case cases[] = {
      {"refused by the schema",
       [](Database& db) { db.prepare("update t_package set Parent_ID = null", false).run(); }, nullptr},
      {"changing no row",
       [](Database& db) {
         db.prepare("update t_genopt set \"Option\" = 'x' where AppliesTo = ?", false).bind(1, "nobody").runChanging("gone");
       },
       "gone"},
  };
  for (const Case& c : cases) {
    try {
      Transaction tx(*db_);
      Set("one", "before");
      c.write(*db_);
      Set("two", "after");
      tx.commit();
      ADD_FAILURE() << c.what << ": committed";
    } catch (const StorageError& e) {
      if (c.text) {
        EXPECT_EQ(std::string(e.what()), c.text) << c.what;
      }
    }
    EXPECT_FALSE(db_->inTransaction()) << c.what;
    EXPECT_EQ(Marked(), 0) << c.what;
  }
  Transaction tx(*db_);
  db_->prepare("update t_genopt set \"Option\" = 'x' where AppliesTo = ?", false).bind(1, "one").runChanging("gone");
  tx.commit();
  EXPECT_EQ(Marked(), 1) << "the connection is usable after the failures";
}

// However many writes wait, they go out in exchanges of a bounded size (the answers to one are
// read only once all of it is sent).
TEST_P(WaitingWriteTest, ManyWritesGoOutInBoundedExchanges) {
  const uint64_t before = db_->exchanges();
  Transaction tx(*db_);
  for (int i = 0; i < 1000; ++i) Set("one", std::to_string(i).c_str());
  tx.commit();
  if (GetParam() == Backend::Server) {
    EXPECT_EQ(db_->exchanges() - before, 4u) << "three full ones, the rest with the commit";
  }
  EXPECT_EQ(Count(*db_, "select count(*) from t_genopt where \"Option\" = '999'"), 1);
}

// An insert whose key is read only after the commit goes with the commit on a server, and its
// key is there once the commit came back, as it is at once on a file; rolled back, it leaves no
// row and, on a server, no key.
TEST_P(WaitingWriteTest, AnInsertKeyedLaterGoesWithTheCommit) {
  const bool server = GetParam() == Backend::Server;
  const std::string insert = "insert into t_objectconstraint(Object_ID, \"Constraint\") values(?, ?)";
  int64_t key = -1;
  const uint64_t before = db_->exchanges();
  {
    Transaction tx(*db_);
    db_->prepare(insert, false).bind(1, 1).bind(2, "later").runInsert(key);
    if (server) EXPECT_EQ(key, 0) << "not sent before the commit";
    tx.commit();
  }
  if (server) EXPECT_EQ(db_->exchanges() - before, 1u) << "begin, writer lock, the insert and the commit together";
  EXPECT_GT(key, 0);
  EXPECT_EQ(key, Count(*db_, "select ConstraintID from t_objectconstraint where \"Constraint\" = 'later'"));
  int64_t lost = -1;
  {
    Transaction tx(*db_);
    db_->prepare(insert, false).bind(1, 1).bind(2, "lost").runInsert(lost);
  }
  if (server) EXPECT_EQ(lost, 0);
  EXPECT_EQ(Count(*db_, "select count(*) from t_objectconstraint where \"Constraint\" = 'lost'"), 0);
}

TEST_P(WaitingWriteTest, ARolledBackSavepointUndoesOnlyItsOwnWrites) {
  Transaction tx(*db_);
  Set("one", "outer");
  {
    Transaction inner(*db_);
    Set("two", "inner");
  }
  {
    Transaction kept(*db_);
    db_->execScript("insert into t_genopt(AppliesTo, \"Option\") values('three', 'kept')");
    kept.commit();
  }
  tx.commit();
  Database other(path_, Database::OpenMode::Existing);
  EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" = 'outer'"), 1);
  EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" = 'inner'"), 0);
  EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" = 'kept'"), 1);
}

// A group of stores, each a transaction of its own elsewhere, is one transaction: on a server
// its writes go with its commit, and a store that fails inside leaves none of them; on a file a
// store that fails undoes only its own writes, and the others commit together.
TEST_P(WaitingWriteTest, AGroupOfStoresGoesWithOneCommitAndAFailedStoreKeepsNoneOnAServer) {
  const bool server = GetParam() == Backend::Server;
  auto store = [&](const char* appliesTo, const char* option) {
    Transaction tx(*db_, true);
    Set(appliesTo, option);
    tx.commit();
  };
  Database other(path_, Database::OpenMode::Existing);
  const uint64_t before = db_->exchanges();
  {
    WriteGroup group(*db_);
    store("one", "a");
    store("two", "b");
    EXPECT_EQ(db_->exchanges(), before) << "nothing sent before the commit";
    EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" in ('a', 'b')"), 0)
        << "no store is committed before the group";
    group.commit();
  }
  if (server) EXPECT_EQ(db_->exchanges() - before, 1u) << "begin, writer lock, both writes and the commit together";
  EXPECT_FALSE(db_->inTransaction());
  EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" in ('a', 'b')"), 2);

  struct Case {
    const char* what;
    std::function<void()> fail;  // the second store of the group, failing
    const char* text;            // of the group's failure on a server
  };
  const Case cases[] = {
      {"a store failing before it writes",
       [&] {
         Transaction tx(*db_);
         throw StorageError(0, "refused");
       },
       "A write of the group failed; nothing of the group was written."},
      {"a store failing after it wrote",
       [&] {
         Transaction tx(*db_);
         Set("one", "lost");
         throw StorageError(0, "refused");
       },
       "A write of the group failed; nothing of the group was written."},
      {"a write changing no row, known only at the commit",
       [&] {
         Transaction tx(*db_);
         db_->prepare("update t_genopt set \"Option\" = 'x' where AppliesTo = ?", false).bind(1, "nobody").runChanging("gone");
         tx.commit();
       },
       "gone"},
  };
  for (const Case& c : cases) {
    std::string failure;
    try {
      WriteGroup group(*db_);
      store("one", "c");
      try {
        c.fail();
      } catch (const StorageError& e) {
        failure = e.what();
      }
      store("two", "d");
      group.commit();
    } catch (const StorageError& e) {
      failure = e.what();
    }
    EXPECT_FALSE(db_->inTransaction()) << c.what;
    const int64_t kept = Count(other, "select count(*) from t_genopt where \"Option\" in ('c', 'd')");
    if (server) {
      EXPECT_EQ(failure, c.text) << c.what;
      EXPECT_EQ(kept, 0) << c.what;
    } else {
      EXPECT_FALSE(failure.empty()) << c.what;
      EXPECT_EQ(kept, 2) << c.what << ": on a file only the failed store is undone";
    }
    EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" = 'lost'"), 0) << c.what;
    db_->execScript("update t_genopt set \"Option\" = null");
  }
  WriteGroup group(*db_);
  store("one", "e");
  group.commit();
  EXPECT_EQ(Count(other, "select count(*) from t_genopt where \"Option\" = 'e'"), 1) << "usable after the failures";
}

VALDO_ON_BOTH_BACKENDS(WaitingWriteTest);

}  // namespace
}  // namespace valdo::modeltool::storage
