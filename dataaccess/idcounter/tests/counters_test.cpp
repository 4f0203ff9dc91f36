// The requirement-ID counters over real projects, on a file and on a server: the tool's counter
// row, the five schemes behind the generator, the package counters and two users drawing at once.
#include <sqlite3.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "backends.h"
#include "connection/dbconnection.h"
#include "idcounter/autoidschemes.h"
#include "idcounter/halfwidth.h"
#include "idcounter/tests/counterproject.h"
#include "manager/savebatch.h"
#include "package/tests/treebackends.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/error.h"
#include "platform/com/factory.h"
#include "platform/win/process.h"

namespace tessaly::testing {
namespace {

using valdo::com::CallMethod;
using valdo::com::Variant;

class ToolCounterProject : public CounterProject {
 protected:
  // Puts the tool's counter row in place directly, so that a test chooses the exact text the
  // counter must parse. The escaping lets notes with apostrophes pass through the SQL literal.
  void StoreNotes(const std::string& notes) {
    Repository().Execute("insert into t_trxtypes(Description,NumericWeight,Notes,TRX) values('Autocount',1,'" +
                         GlobalFunctions::EscapeSQLString(notes) + "','Requirement')");
  }
};

class ToolCounter : public OnBackends<ToolCounterProject> {};

TEST_P(ToolCounter, MissingRowGivesTheDefaultsAndTheFirstDrawInsertsIt) {
  ASSERT_TRUE(tool_->GetNowCount());
  EXPECT_EQ(tool_->GetPrefix(), "REQ");
  EXPECT_EQ(tool_->GetSuffix(), " - ");
  EXPECT_EQ(tool_->GetCounter(), "001");
  ids_->put_AutoIDType(AutoIDByTL);
  EXPECT_EQ(ids_->CountUP(AsDispatch(RequirementOf(fixture_.requirementIds[0]).Get())), "001");
  // The stored counter is the next number to give, so drawing "001" leaves 002. The closing "|;"
  // is not part of the notes: Rows ends each column with "|" and each row with ";".
  EXPECT_EQ(Notes(), "prefix=REQ;suffix= - ;counter=002;active=0;prefix_a=;suffix_a=;counter_a=;active_a=0;|;");
  EXPECT_EQ(ids_->CountUP(nullptr), "002");
  // The second draw must update the row the first one inserted; a second insert would show here as
  // 2.
  EXPECT_EQ(Rows("select count(*) from t_trxtypes where Description = 'Autocount'"), "1|;");
}

// A number drawn inside a save's batch is stored with it: drawn again after a rollback, and
// taken for good by a commit.
TEST_P(ToolCounter, ANumberDrawnInABatchThatRollsBackIsDrawnAgain) {
  ids_->put_AutoIDType(AutoIDByTL);
  {
    // This batch leaves its scope without Commit, which rolls it back. Inside it the second draw
    // still sees the first, hence "001" and then "002".
    SaveBatch batch;
    EXPECT_EQ(ids_->CountUP(nullptr), "001");
    EXPECT_EQ(ids_->CountUP(nullptr), "002");
  }
  // The rollback takes away the inserted row itself and not just the count, so the next draw
  // starts from the defaults again.
  EXPECT_EQ(Rows("select count(*) from t_trxtypes where Description = 'Autocount'"), "0|;");
  {
    SaveBatch batch;
    EXPECT_EQ(ids_->CountUP(nullptr), "001");
    batch.Commit();
  }
  EXPECT_EQ(ids_->CountUP(nullptr), "002");
  EXPECT_EQ(Notes(), "prefix=REQ;suffix= - ;counter=003;active=0;prefix_a=;suffix_a=;counter_a=;active_a=0;|;");
}

// The counter text stored before the draw, the text the draw must answer and the text it must
// leave for the next one.
struct DrawCase {
  const char* name;
  const char* counter;
  const char* drawn;
  const char* left;
};
// GoogleTest finds this overload by its name and prints the case's name in messages in place of
// the struct's bytes.
void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }


class ToolCounterDraws : public CasesOnBackends<DrawCase, ToolCounterProject> {};

TEST_P(ToolCounterDraws, DrawsTheValueToItsWidthAndLeavesTheNext) {
  StoreNotes(std::string("prefix=R;suffix=:;counter=") + Param().counter + ";active=1;");
  EXPECT_EQ(tool_->CountUP(), Param().drawn);
  EXPECT_EQ(tool_->GetCounter(), Param().left);
  // The row was stored with four keys only; the draw writes it back with the full set, the absent
  // ones empty or 0.
  EXPECT_EQ(Notes(), std::string("prefix=R;suffix=:;counter=") + Param().left +
                         ";active=1;prefix_a=;suffix_a=;counter_a=;active_a=0;|;");
}

// The width comes from the stored text: "099" becomes "100" within three digits, while "999" grows
// to "1000" instead of wrapping. An empty text has no width to keep, so it draws "1" and leaves
// "2".
VALDO_CASES_ON_BOTH_BACKENDS(Texts, ToolCounterDraws, DrawCase{"three_digits", "001", "001", "002"},
                             DrawCase{"carry", "099", "099", "100"}, DrawCase{"wider", "999", "999", "1000"},
                             DrawCase{"empty", "", "1", "2"});

struct NotesCase {
  const char* name;
  const char* notes;
  const char* prefix;
  const char* counter;
  bool active;
};
void PrintTo(const NotesCase& c, std::ostream* out) { *out << c.name; }


class ToolCounterNotes : public CasesOnBackends<NotesCase, ToolCounterProject> {};

// Defaults differ between a missing row and a row that lacks a key: without a row the prefix is
// "REQ", but a row without a prefix gives an empty one. The counter is "001" in both cases.
TEST_P(ToolCounterNotes, ReadsTheKeysItKnows) {
  StoreNotes(Param().notes);
  ASSERT_TRUE(tool_->GetNowCount());
  EXPECT_EQ(tool_->GetPrefix(), Param().prefix);
  EXPECT_EQ(tool_->GetCounter(), Param().counter);
  EXPECT_EQ(tool_->GetActive(), Param().active);
}

// A pair counts only when a semicolon closes it, so counter=007 at the end is passed over and the
// default "001" stays. Keys match by exact case, unknown ones are skipped, and of the active
// values here just 1 turns the flag on.
VALDO_CASES_ON_BOTH_BACKENDS(
    Texts, ToolCounterNotes, NotesCase{"unclosed_last_pair_unread", "prefix=A;counter=007", "A", "001", false},
    NotesCase{"other_order_and_keys", "x=1;active=1;counter=042;junk;prefix=B;", "B", "042", true},
    NotesCase{"active_zero", "active=0;", "", "001", false}, NotesCase{"active_two", "active=2;", "", "001", false},
    NotesCase{"case_counts", "PREFIX=X;Counter=5;", "", "001", false});

// The values ending in _a have to survive a read and a write unchanged, including the leading
// zeros of 0009. Apostrophes are tried in a stored value first and then in a prefix set by code,
// that time with a direct connection open.
TEST_P(ToolCounter, WritesAliasValuesAsReadAndApostrophesIntact) {
  StoreNotes("prefix=it's;suffix=' ;counter=010;active=0;prefix_a=A';suffix_a=s;counter_a=0009;active_a=1;");
  ASSERT_TRUE(tool_->GetNowCount());
  ASSERT_TRUE(tool_->Update());
  EXPECT_EQ(Notes(), "prefix=it's;suffix=' ;counter=010;active=0;prefix_a=A';suffix_a=s;counter_a=0009;active_a=1;|;");
  Globals().DirectConnection = OpenDirectConnection(path_);
  tool_->SetPrefix("o'k");
  EXPECT_TRUE(tool_->Update());
  // The Update before this writes the new prefix without using up a number, so the draw still gets
  // 010 and leaves 011.
  EXPECT_EQ(tool_->CountUP(), "010");
  Globals().DirectConnection.reset();
  EXPECT_EQ(Notes(), "prefix=o'k;suffix=' ;counter=011;active=0;prefix_a=A';suffix_a=s;counter_a=0009;active_a=1;|;");
}

// Another writer's write lock on the project file, held by a connection of this test until
// Release.
class WriteLockHolder {
 public:
  explicit WriteLockHolder(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // A plain "begin" would take no lock until the first write; "immediate" takes the write lock
    // at once, so the lock is held when the constructor returns.
    EXPECT_EQ(sqlite3_exec(db_, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // May be called twice: the tests release from a thread and the destructor calls it again. The
  // second call finds a null handle, which sqlite3_close accepts as a no-op.
  void Release() {
    if (db_) sqlite3_exec(db_, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }
  ~WriteLockHolder() { Release(); }

 private:
  sqlite3* db_ = nullptr;
};

// A draw over the direct connection while the other writer keeps its lock for 15 s, longer than
// the connection's own wait of 10 s; what the draw gave, or its failure.
template <class Holder>
std::string DrawWhileHeldPastTheConnectionsWait(TLIDCounter& tool, const std::string& project, Holder& other) {
  Globals().DirectConnection = OpenDirectConnection(project);
  // The draw below blocks this thread, so the lock has to be released from another one.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::seconds(15));
    other.Release();
  });
  std::string drawn;
  // The error is caught so that the join below is still reached: destroying a thread that has not
  // been joined ends the whole process. Its text is returned, so a failed comparison shows why the
  // draw failed.
  try {
    drawn = tool.CountUP();
  } catch (const valdo::com::Error& e) {
    drawn = "failed: " + e.Description();
  }
  release.join();
  Globals().DirectConnection.reset();
  return drawn;
}

class DrawOnAFile : public ToolCounterProject {};

// A loaded machine may hold the other writer back for longer than the connection's 10 s: a
// draw waits for its lock up to a minute and then draws.
TEST_F(DrawOnAFile, WaitsForAnotherWritersLockLongerThanTheBusyTimeout) {
  WriteLockHolder other(path_);
  // The project has no counter row yet, so the draw that finally gets through answers the default
  // first number.
  EXPECT_EQ(DrawWhileHeldPastTheConnectionsWait(*tool_, path_, other), "001");
}

// A wait that runs out names the lock it waited for.
TEST_F(DrawOnAFile, AWaitThatRunsOutNamesTheOtherWritersLock) {
  WriteLockHolder other(path_);
  DbConnection connection(path_);
  std::string message;
  try {
    // Passing one second replaces the long wait and keeps the test short; the same figure must
    // appear in the message.
    connection.BeginTrans(std::chrono::seconds(1));
  } catch (const valdo::com::Error& e) {
    message = e.Description();
  }
  EXPECT_EQ(message, "Another writer holds the write lock of the project file \"" + path_ +
                         "\"; it was not released within 1 seconds (database is locked).");
  // A BeginTrans that fails must not leave the connection believing it is inside a transaction.
  EXPECT_FALSE(connection.InTransaction());
}

// The project's writer lock on a server, held by a second connection of this test (a write
// transaction of the library's own, which takes the lock with its first statement) until Release.
class ServerWriteLockHolder {
 public:
  // BeginTrans alone does not yet hold the lock here, so a statement has to follow; a plain count
  // is enough to take it.
  explicit ServerWriteLockHolder(const std::string& project) : connection_(OpenDirectConnection(project)) {
    connection_->BeginTrans();
    DbConnection::Recordset rs = connection_->Open("select count(*) from t_package");
    EXPECT_TRUE(rs.Next());
  }
  // Rolls back, as the holder changed nothing, and drops the connection, so that the destructor's
  // second call finds nothing to do.
  void Release() {
    if (connection_ && connection_->InTransaction()) connection_->RollbackTrans();
    connection_.reset();
  }
  ~ServerWriteLockHolder() { Release(); }

 private:
  std::shared_ptr<DbConnection> connection_;
};

class DrawOnAServer : public ToolCounterProject {
 protected:
  // Moves the whole tree fixture to a server database; path_ is then a server project string and
  // not a file path.
  std::string NewProjectLocation() override {
    return valdo::modeltool::testing::NewLocation(valdo::modeltool::testing::Backend::Server, "tree", "tree.qtl");
  }
};

// As on a file: the server's own wait of a connection is 10 s, a draw's a minute.
TEST_F(DrawOnAServer, WaitsForAnotherWritersLockLongerThanTheConnectionsWait) {
  ServerWriteLockHolder other(path_);
  EXPECT_EQ(DrawWhileHeldPastTheConnectionsWait(*tool_, path_, other), "001");
}

// A wait that runs out names the lock it waited for and the database; the transaction is
// given up and the connection writes again once the other writer is done.
TEST_F(DrawOnAServer, AWaitThatRunsOutNamesTheOtherWritersLock) {
  ServerWriteLockHolder other(path_);
  std::shared_ptr<DbConnection> connection = OpenDirectConnection(path_);
  std::string message;
  try {
    // On a server the wait happens at the first statement and not in BeginTrans, so both stand
    // inside the try.
    connection->BeginTrans(std::chrono::seconds(1));
    DbConnection::Recordset rs = connection->Open("select count(*) from t_package");
    rs.Next();
  } catch (const valdo::com::Error& e) {
    message = e.Description();
  }
  const std::string database = valdo::modeltool::storage::ParseServerProjectString(path_).database;
  // rfind with position 0 tests whether the message starts with this text. The server's name comes
  // next and depends on the environment, so it is left out and the end of the message is checked
  // separately.
  EXPECT_EQ(message.rfind("Another writer holds the write lock of the project database \"" + database + "\" on server ", 0),
            0u)
      << message;
  const std::string end = "; it was not released within 1 seconds (canceling statement due to lock timeout).";
  // The size is compared first because the subtraction would wrap around for a message shorter
  // than the expected end.
  EXPECT_TRUE(message.size() > end.size() && message.compare(message.size() - end.size(), end.size(), end) == 0)
      << message;
  connection->RollbackTrans();
  EXPECT_FALSE(connection->InTransaction());
  // The other writer has to be gone before the next statement, which would otherwise run into the
  // one-second limit again.
  other.Release();
  connection->BeginTrans(std::chrono::seconds(1));
  // No package has the ID -1, so the statement changes no row and answers 0, yet it still goes
  // through the lock as a write does.
  EXPECT_EQ(connection->Execute("update t_package set Notes = Notes where Package_ID = -1"), 0);
  connection->CommitTrans();
  EXPECT_FALSE(connection->InTransaction());
}

// Two users drawing at once, each a process of its own running the second user with the
// arguments after the project; every number either printed, each once.
std::set<std::string> DrawnByTwoUsers(const std::string& project, const std::vector<std::string>& arguments) {
  std::vector<std::unique_ptr<valdo::win::Process>> users;
  std::vector<std::string> outputs;
  for (int i = 0; i < 2; ++i) {
    outputs.push_back((valdo::testsupport::SandboxDir() / ("drawer" + std::to_string(i) + ".txt")).string());
    valdo::win::ProcessOptions options;
    options.outputFile = outputs.back();
    std::vector<std::string> command{SECOND_USER_PATH, project, "draw"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    users.push_back(valdo::win::Process::Start(command, options));
  }
  std::set<std::string> drawn;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(users[i]->Wait(std::chrono::seconds(300)), 0) << valdo::testsupport::ReadFile(outputs[i]);
    std::istringstream lines(valdo::testsupport::ReadFile(outputs[i]));
    // The set is shared by both users, so insert reports false for a number already printed by
    // either of them, and the check names that number.
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(drawn.insert(line).second) << line;
  }
  return drawn;
}

TEST_P(ToolCounter, TwoUsersDrawingAtOnceNeverGetTheSameNumber) {
  constexpr int kDraws = 200;
  std::set<std::string> drawn = DrawnByTwoUsers(path_, {std::to_string(kDraws)});
  ASSERT_EQ(drawn.size(), 2u * kDraws);
  // The set sorts as text, which matches number order here because each value from "001" to "400"
  // has three digits. With 400 different numbers and the highest being 400, none was skipped.
  EXPECT_EQ(*drawn.rbegin(), "400");
  ASSERT_TRUE(tool_->GetNowCount());
  EXPECT_EQ(tool_->GetCounter(), "401");
}

// Two users of one project drawing under the same scheme at the same time, each in a process
// of its own that opened the project as the main program does: no number is given twice.
struct SchemeRace {
  const char* name;
  const char* scheme;
  bool child;  // drawn for a child requirement: the parent's child counter
};
void PrintTo(const SchemeRace& c, std::ostream* out) { *out << c.name; }

// On a project file and on a server database alike.
class TwoUsersDrawing
    : public ::testing::TestWithParam<std::tuple<SchemeRace, valdo::modeltool::testing::Backend>> {};

TEST_P(TwoUsersDrawing, UnderEverySchemeNeverGetTheSameNumber) {
  constexpr int kDraws = 400;
  const SchemeRace& c = std::get<0>(GetParam());
  std::string path = valdo::modeltool::testing::NewLocation(std::get<1>(GetParam()), "race");
  auto fixture = valdo::modeltool::storage::BuildFixture(
      path, {.packages = 2, .requirements = 4, .tagsPerRequirement = 3, .relations = 0, .historyPerRequirement = 0});
  int32_t element = static_cast<int32_t>(fixture.requirementIds[0]);
  // The child is added below the fixture's first requirement and then drawn for, which makes the
  // parent's child counter the contested one. The repository is closed before the two processes
  // open the project.
  if (c.child) {
    auto repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(repository->OpenFile(path));
    auto child = repository->GetElementByID(element)->get_Elements()->AddNew("Child", "Requirement").As<tool::IElement>();
    ASSERT_TRUE(child->Update());
    element = child->get_ElementID();
    repository->Exit();
  }
  std::set<std::string> drawn =
      DrawnByTwoUsers(path, {std::to_string(kDraws), c.scheme, std::to_string(element)});
  // DrawnByTwoUsers has already checked for repeats; the size shows that no draw went missing. The
  // texts are not compared, since their form depends on the scheme.
  EXPECT_EQ(drawn.size(), 2u * kDraws);
}

// The hierarchy scheme appears twice because it has two counters: a requirement at the top draws
// from the master counter, a child from its parent's.
VALDO_CASES_ON_BOTH_BACKENDS(Schemes, TwoUsersDrawing, SchemeRace{"tool_counter", "tool", false},
                             SchemeRace{"by_category", "category", false},
                             SchemeRace{"by_package", "package", false},
                             SchemeRace{"by_hierarchy_master_counter", "hierarchy", false},
                             SchemeRace{"by_hierarchy_child_counter", "hierarchy", true});

// --- the generator and its schemes ---

class Schemes : public OnBackends<CounterProject> {};

// An unknown type such as 7 is kept and saved, but the scheme chosen before it stays in use.
// Setting m_iAutoIDType changes the stored value alone, without choosing a scheme, which is why
// even AutoIDNone leaves the counter in place there.
TEST_P(Schemes, AutoIDTypeSelectsTheSchemeAndKeepsUnknownValues) {
  EXPECT_EQ(ids_->get_AutoIDType(), AutoIDByCategory);
  auto* first = ids_->get_cAutoIDCounter().Get();
  ids_->put_AutoIDType(7);
  EXPECT_EQ(ids_->get_cAutoIDCounter().Get(), first);
  EXPECT_TRUE(ids_->get_Enabled());
  EXPECT_EQ(ids_->get_AutoIDType(), 7);
  ids_->put_m_iAutoIDType(AutoIDNone);
  EXPECT_EQ(ids_->get_cAutoIDCounter().Get(), first);
  ids_->put_m_iAutoIDType(7);
  EXPECT_TRUE(ids_->Update());
  EXPECT_EQ(manager_->DirectReadOption("AutoIDType"), "7");
  ids_->put_AutoIDType(AutoIDByHierarchy);
  EXPECT_EQ(ids_->get_cAutoIDCounter().Get(), ids_->get_cAutoIDCounterByHierarchy().As<valdo::com::IDispatch>().Get());
  ids_->put_AutoIDType(AutoIDNone);
  EXPECT_FALSE(ids_->get_Enabled());
  // With numbering off the two calls differ: asking for a renumbered ID answers an empty text,
  // while a draw raises an error.
  EXPECT_EQ(ids_->GetRenumberedID(root_->get_TLAID(), 0), "");
  EXPECT_THROW(ids_->CountUP(nullptr), valdo::com::Error);
}

TEST_P(Schemes, CategorySchemeDrawsFromTheCategoryRowAndNeverRenumbers) {
  auto r = RequirementOf(fixture_.requirementIds[0]);
  // GetNewCounter only looks at the next number: the draw after it still gets "001". The empty
  // answer to GetRenumberedID means that a move between packages gives no new ID.
  EXPECT_EQ(ids_->GetNewCounter(0, "Requirement"), "001");
  EXPECT_EQ(ids_->CountUP(AsDispatch(r.Get())), "001");
  EXPECT_EQ(ids_->CountUP(AsDispatch(r.Get())), "002");
  EXPECT_EQ(ids_->GetRenumberedID(root_->get_TLAID(), PackageOf(fixture_.packageIds[1])->get_TLAID()), "");
}

TEST_P(Schemes, ToolSchemeNeverRenumbersAndUpdateSwitchesTheToolsOwnNumbering) {
  ids_->put_AutoIDType(AutoIDByTL);
  // The counter is typed in full-width digits and must come back as plain "042", still three
  // digits wide.
  ids_->put_TLIDCounter("０４２");
  EXPECT_EQ(ids_->GetNewCounter(0, ""), "042");
  EXPECT_EQ(ids_->GetRenumberedID(root_->get_TLAID(), 5), "");
  EXPECT_TRUE(ids_->Update());
  // Update sets the active flag in the tool's row to 1 under this scheme and back to 0 once
  // another scheme is chosen, so the two do not number at the same time.
  EXPECT_TRUE(Notes().find(";active=1;") != std::string::npos) << Notes();
  ids_->put_AutoIDType(AutoIDByCategory);
  EXPECT_TRUE(ids_->Update());
  EXPECT_TRUE(Notes().find(";active=0;") != std::string::npos) << Notes();
  EXPECT_EQ(manager_->DirectReadOption("IDSuffix"), " - ");
}

// A child's ID is its parent's ID, a hyphen and the parent's own child count, so the parent must
// have its ID before the child is drawn: "001", then "001-1", then "001-1-1".
TEST_P(Schemes, HierarchyNumbersChildrenUnderTheirParents) {
  ids_->put_AutoIDType(AutoIDByHierarchy);
  auto top = NewRequirement(*root_, "");
  EXPECT_EQ(ids_->GetNewCounter(root_->get_TLAID(), ""), "001");
  top->put_RequirementID(ids_->CountUP(AsDispatch(top.Get())));
  EXPECT_EQ(top->GetInnerRequirementID(), "001");
  EXPECT_EQ(manager_->DirectReadOption("IDHierarchyMasterCounter"), "002");
  auto child = NewRequirement(*root_, "", top.Get());
  child->put_ParentTLAID(top->get_TLAID());
  EXPECT_EQ(ids_->GetNewCounter(top->get_TLAID(), ""), "001-1");
  child->put_RequirementID(ids_->CountUP(AsDispatch(child.Get())));
  EXPECT_EQ(child->GetInnerRequirementID(), "001-1");
  auto grandchild = NewRequirement(*root_, "", child.Get());
  grandchild->put_ParentTLAID(child->get_TLAID());
  EXPECT_EQ(ids_->CountUP(AsDispatch(grandchild.Get())), "001-1-1");

  ids_->put_HierarchyChildFormat("００");  // typed full-width
  EXPECT_EQ(ids_->get_HierarchyChildFormat(), "00");
  // The format sets the least number of digits. The parent's count stands at 2 after "001-1", so
  // this gives "001-02"; the loop then uses 3 to 99, and the next one widens to "001-100".
  EXPECT_EQ(ids_->CountUP(AsDispatch(child.Get())), "001-02");
  for (int i = 3; i < 100; ++i) ids_->CountUP(AsDispatch(child.Get()));
  EXPECT_EQ(ids_->CountUP(AsDispatch(child.Get())), "001-100");

  auto unnumbered = NewRequirement(*root_, "");
  auto under = NewRequirement(*root_, "", unnumbered.Get());
  under->put_ParentTLAID(unnumbered->get_TLAID());
  // A parent with an empty ID still has a child count, so the result is just the hyphen and the
  // number in the current format.
  EXPECT_EQ(ids_->CountUP(AsDispatch(under.Get())), "-01");
}

TEST_P(Schemes, HierarchyRenumbersOnlyWhenTheParentRequirementChanges) {
  ids_->put_AutoIDType(AutoIDByHierarchy);
  auto r = NewRequirement(*root_, "005");
  auto a = NewPackage(*root_, "A");
  auto b = NewPackage(*root_, "B");
  // Both packages hang under requirement 005, so a move between them keeps the parent requirement
  // and needs no new ID. Moving out to the root draws from the master counter.
  for (Package* p : {a.Get(), b.Get()}) p->put_ParentTLAID(r->get_TLAID());
  EXPECT_EQ(ids_->GetRenumberedID(a->get_TLAID(), b->get_TLAID()), "");
  EXPECT_EQ(ids_->GetRenumberedID(a->get_TLAID(), root_->get_TLAID()), "001");
  EXPECT_EQ(ids_->GetRenumberedID(root_->get_TLAID(), b->get_TLAID()), "005-1");
  // The same question asked again gives the next number: GetRenumberedID really draws, unlike
  // GetNewCounter. After "005-1" and "005-2" the child count stands at 3.
  EXPECT_EQ(ids_->GetRenumberedID(root_->get_TLAID(), b->get_TLAID()), "005-2");
  EXPECT_EQ(r->GetChildAutoIDCounter(), 3);
}

TEST_P(Schemes, PackageSchemeDrawsFromTheNearestPackageWithItsOwnCounter) {
  ids_->put_AutoIDType(AutoIDByPackage);
  auto own = NewPackage(*root_, "Own");
  auto inner = NewPackage(*own, "Inner");
  auto plain = NewPackage(*root_, "Plain");
  ASSERT_TRUE(own->UpdatePackageAutoIDEnabled(true));
  ASSERT_TRUE(own->UpdatePackageAutoIDCounter("010"));
  auto r = NewRequirement(*inner, "");
  // Inner has no counter switched on, so the search goes up to Own and finds 010. Plain has none
  // on its way up either and ends at the root.
  EXPECT_EQ(ids_->GetNewCounter(inner->get_TLAID(), ""), "010");
  EXPECT_EQ(ids_->CountUP(AsDispatch(r.Get())), "010");
  EXPECT_EQ(ids_->GetNewCounter(plain->get_TLAID(), ""), "001");  // the root's
  // Inner and Own share one counter, so a move between them needs no new ID. The other two moves
  // change counters and draw: 011 is what the draw above left in Own, and 001 is the root's first.
  EXPECT_EQ(ids_->GetRenumberedID(inner->get_TLAID(), own->get_TLAID()), "");
  EXPECT_EQ(ids_->GetRenumberedID(plain->get_TLAID(), inner->get_TLAID()), "011");
  EXPECT_EQ(ids_->GetRenumberedID(inner->get_TLAID(), plain->get_TLAID()), "001");
  EXPECT_EQ(root_->GetPackageAutoIDCounter(), "002");
}

// --- the package counter ---

struct PackageCountCase {
  const char* name;
  const char* stored;  // nullptr: no tag
  const char* answered;
  const char* left;
};
void PrintTo(const PackageCountCase& c, std::ostream* out) { *out << c.name; }


class PackageCounter : public CasesOnBackends<PackageCountCase, CounterProject> {};

TEST_P(PackageCounter, CountUpAnswersTheTextBeforeCounting) {
  auto p = NewPackage(*root_, "P");
  if (Param().stored) {
    ASSERT_TRUE(p->UpdatePackageAutoIDCounter(Param().stored));
  }
  EXPECT_EQ(p->CountUpAutoIDCounter(), Param().answered);
  EXPECT_EQ(p->GetPackageAutoIDCounter(), Param().left);
}

// An empty tag and a missing one differ: the empty text is answered as it is and leaves "2", while
// a missing tag counts from "001". The tool's own counter answers "1" for an empty text.
VALDO_CASES_ON_BOTH_BACKENDS(Texts, PackageCounter, PackageCountCase{"first", "001", "001", "002"},
                             PackageCountCase{"carry", "099", "099", "100"},
                             PackageCountCase{"wider", "999", "999", "1000"},
                             PackageCountCase{"four_digits", "0042", "0042", "0043"},
                             PackageCountCase{"one_digit", "7", "7", "8"}, PackageCountCase{"empty", "", "", "2"},
                             PackageCountCase{"absent", nullptr, "001", "002"});

class PackageSettings : public OnBackends<CounterProject> {};

TEST_P(PackageSettings, PackageAutoIDSettingsAndResetOfTheWholeTree) {
  auto p = NewPackage(*root_, "P");
  // The root counts as enabled without being told so; other packages start switched off.
  EXPECT_TRUE(root_->GetPackageAutoIDEnable());
  EXPECT_FALSE(p->GetPackageAutoIDEnable());
  EXPECT_TRUE(p->UpdatePackageAutoIDEnabled(true));
  EXPECT_TRUE(p->GetPackageAutoIDEnable());
  EXPECT_TRUE(p->UpdatePackageAutoIDEnabled(false));
  EXPECT_FALSE(p->GetPackageAutoIDEnable());
  // Switching off stores the text False in the tag and does not remove the row.
  EXPECT_EQ(Rows("select p.\"Value\" from t_objectproperties p, t_object o where p.Object_ID = o.Object_ID and "
                 "o.tl_guid = '" + p->get_GUID() + "' and p.Property = 'AutoIDEnable'"),
            "False|;");

  ASSERT_TRUE(p->UpdatePackageAutoIDCounter("005"));
  auto r = NewRequirement(*p, "001");
  auto under = NewPackage(*p, "Under");
  // Under sits in P but belongs to requirement r, recorded both as its parent and in the PRGUID
  // tag. The reset has to reach such a package too, which the row count at the end checks.
  under->put_ParentTLAID(r->get_TLAID());
  under->SetTagValue("PRGUID", r->get_GUID());
  under->SaveTagValues();
  EXPECT_FALSE(manager_->ClearEachPackageAutoIDCounter());
  // The reset puts the counter back to "001" from 005; it does not delete it.
  EXPECT_EQ(p->GetPackageAutoIDCounter(), "001");
  EXPECT_EQ(root_->GetPackageAutoIDCounter(), "001");
  EXPECT_EQ(Rows("select count(*) from t_objectproperties p, t_object o where p.Object_ID = o.Object_ID and "
                 "o.tl_guid = '" + under->get_GUID() + "' and p.Property = 'AutoIDCounter'"),
            "1|;");
}

TEST(HalfWidth, TypedFullWidthFormsBecomeNarrow) {
  EXPECT_EQ(ToHalfWidth("０１２ＡＢｃ－　！"), "012ABc- !");
  // One full-width character can become two: a voiced kana splits into its base and a separate
  // mark, so the result may hold more characters than the input.
  EXPECT_EQ(ToHalfWidth("カ ガ。"), "ｶ ｶﾞ｡");
  // Characters without a narrow form, such as accented letters, pass through unchanged.
  EXPECT_EQ(ToHalfWidth("é-x"), "é-x");
}

// These suites have no cases of their own, so they are instantiated here with the backend as the
// only parameter. A TEST_P body runs only for an instantiated suite, so a new suite needs its line
// too.
VALDO_ON_BOTH_BACKENDS(ToolCounter);
VALDO_ON_BOTH_BACKENDS(Schemes);
VALDO_ON_BOTH_BACKENDS(PackageSettings);

}  // namespace
}  // namespace tessaly::testing
