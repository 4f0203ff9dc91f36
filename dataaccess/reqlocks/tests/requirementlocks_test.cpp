// The locks of a requirement over real project files: the exclusive lock with its nesting,
// through the tool's locked flag and over the direct connection, and the security locks of a
// project with user security and two users (alice, the library's login user, and bob on a
// second repository object).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "child_process.h"
#include "connection/dbconnection.h"
#include "debugcapture.h"
#include "manager/tlmanager.h"
#include "modeltool/storage/baseproject.h"
#include "package/tests/treebackends.h"
#include "platform/win/process.h"
#include "reqlocks/lockholders.h"
#include "tessaly/locks.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Combined with Bool() for the three suites below, so each of their tests runs four times: through
// the tool or directly, on a file or on a server.
const auto kBothBackends = ::testing::Values(Backend::File, Backend::Server);

// Makes the suffix of a test's name from its parameters: (true, Backend::Server) gives
// "direct_Server". Only letters, digits and underscores may stand in it, and no two parameter sets
// may share one.
std::string PathName(const ::testing::TestParamInfo<std::tuple<bool, Backend>>& info) {
  return std::string(std::get<0>(info.param) ? "direct" : "tool") +
         (std::get<1>(info.param) == Backend::File ? "_File" : "_Server");
}

// Over the direct connection or through the tool, on a file or on a server.
class ExclusiveLock : public TreeProject, public ::testing::WithParamInterface<std::tuple<bool, Backend>> {
 protected:
  // Follows the second test parameter only; the first, tool or direct, is dealt with in SetUp.
  std::string NewProjectLocation() override {
    return valdo::modeltool::testing::NewLocation(std::get<1>(GetParam()), "locks", "locks.qtl");
  }
  // The base goes first: path_ and fixture_, read right after it, are its members.
  void SetUp() override {
    TreeProject::SetUp();
    // Without this the global stays empty and the library works through the tool.
    if (std::get<0>(GetParam())) Globals().DirectConnection = OpenDirectConnection(path_);
    id_ = fixture_.requirementIds[0];
  }
  // The connection is a global: left set, it would turn a following "tool" run into a direct one.
  // It goes before the base ends, the reverse of SetUp.
  void TearDown() override {
    Globals().DirectConnection.reset();
    TreeProject::TearDown();
  }
  // Rows ends each column with "|" and each row with ";": a style "Locked=true;BCol=-1;" comes
  // back as "Locked=true;BCol=-1;|;", and no row at all as "".
  std::string Style() { return Rows("select Style from t_object where Object_ID = " + std::to_string(id_)); }
  // Writes the row past the requirement objects, as another program would. The style stands
  // between apostrophes in the statement, so those within it, as in Note='quoted';, must be
  // escaped first.
  void SetStyle(const std::string& style) {
    Repository().Execute("update t_object set Style = '" + GlobalFunctions::EscapeSQLString(style) +
                         "' where Object_ID = " + std::to_string(id_));
  }
  int64_t id_ = 0;
};

}  // namespace

// The nesting count runs 1, 2, 1, 0. The style changes on the steps from 0 to 1 and from 1 to 0,
// and on no other.
TEST_P(ExclusiveLock, NestedTakesAndGiveBacksChangeTheRepositoryOnlyAtTheOuterOnes) {
  // Made before the first lock call, so that the trace line of that call is caught as well.
  CapturedDebugOutput debug;
  SetStyle("Locked=false;BCol=-1;");
  auto r = RequirementOf(id_);
  const std::string guid = r->get_GUID();

  ASSERT_TRUE(r->SetExclusiveLock(true));
  // Only the Locked entry is rewritten; BCol stays as it was.
  EXPECT_EQ(Style(), "Locked=true;BCol=-1;|;");
  EXPECT_TRUE(AnyLineContains(debug.lines, "Requirement::SetExclusiveLock req guid =[" + guid +
                                               "] input=[True] sec=[False] result=[True] inner status=[1]"));
  // The new BCol is a witness: a nested call that wrote back the style of the first take would
  // bring -1 back.
  SetStyle("Locked=true;BCol=-2;");  // an outer change the nested calls must not touch
  ASSERT_TRUE(r->SetExclusiveLock(true));
  EXPECT_EQ(LockFunctions::GetLockCount(guid), 2);
  ASSERT_TRUE(r->SetExclusiveLock(false));
  EXPECT_EQ(Style(), "Locked=true;BCol=-2;|;");
  EXPECT_EQ(LockFunctions::GetLockCount(guid), 1);
  // Count 1 to 0: the mark is cleared in the style as it is now, with BCol=-2, not by restoring
  // the text found at the first take.
  ASSERT_TRUE(r->SetExclusiveLock(false));
  EXPECT_EQ(Style(), "Locked=false;BCol=-2;|;");
  EXPECT_EQ(LockFunctions::GetLockCount(guid), 0);

  // One give-back too many still answers true; it leaves the style alone and only the trace tells
  // of it.
  EXPECT_TRUE(r->SetExclusiveLock(false));
  EXPECT_TRUE(AnyLineContains(debug.lines,
                              "LockFunctions::CheckLockCountStatus WARNING!! duplicate unlock req GUID =[" + guid + "]"));
  EXPECT_EQ(Style(), "Locked=false;BCol=-2;|;");
}

// Plays two programs in one process: the first take stays in the repository while everything the
// library remembers of it is dropped.
TEST_P(ExclusiveLock, AnotherProcessFindsTheMarkAndIsRefused) {
  SetStyle("Locked=false;Note='quoted';");
  auto r = RequirementOf(id_);
  ASSERT_TRUE(r->SetExclusiveLock(true));
  // The apostrophes of the style are kept: the style is bound, not spliced into the statement.
  EXPECT_EQ(Style(), "Locked=true;Note='quoted';|;");

  // A second process: its own nesting counts and its own object of the same element.
  LockFunctions::ResetLockCounts();
  // Were the count of 1 from the first take kept, the next take would be a nested one and succeed.
  DataFactory::ResetObjectCache();
  auto other = RequirementOf(id_);
  // Refused, since the holder on record is this very process, which still runs.
  EXPECT_FALSE(other->SetExclusiveLock(true));
  // A refused take must leave no count, or a later give-back would pass for a real one and could
  // clear the holder's mark.
  EXPECT_EQ(LockFunctions::GetLockCount(other->get_GUID()), 0);
  EXPECT_EQ(Style(), "Locked=true;Note='quoted';|;");
}

// A requirement that is itself locked when the editor lets go keeps its mark: the give-back
// succeeds and the count falls to 0, but the lock has become a lasting one.
TEST_P(ExclusiveLock, AGiveBackOnALockedRequirementLeavesTheMark) {
  auto r = RequirementOf(id_);
  ASSERT_TRUE(r->SetExclusiveLock(true));
  // Sets the object's flag only; the mark in the style is still the one made by the take.
  r->put_IsLocked(true);
  EXPECT_TRUE(r->SetExclusiveLock(false));
  // rfind with position 0 can match at the very start only, so this asks whether the style begins
  // with the mark.
  EXPECT_EQ(Style().rfind("Locked=true;", 0), 0u) << Style();
  EXPECT_EQ(LockFunctions::GetLockCount(r->get_GUID()), 0);
}

// With user security off, the security questions get neutral answers: adding is allowed, the
// status is 0 and no user is named.
TEST_P(ExclusiveLock, WithoutUserSecurityEverythingMayBeAddedBelow) {
  auto r = RequirementOf(id_);
  EXPECT_TRUE(r->IsCanAddDelChildBySecurity());
  EXPECT_FALSE(r->GetEnableUserSecurity());
  EXPECT_EQ(r->GetSecurityLockStatus(), 0);
  EXPECT_EQ(r->GetSecurityLockedUser(), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, ExclusiveLock, ::testing::Combine(::testing::Bool(), kBothBackends), PathName);

namespace {

// The exclusive lock after its holder crashed: a program killed while its editor held a
// requirement left the mark for every user for ever.
class CrashLock : public ExclusiveLock {
 protected:
  // Also decides what tells a living holder from a gone one: the process on a file, the database
  // session on a server.
  bool OnServer() const { return std::get<1>(GetParam()) == Backend::Server; }
  // A new program's view of the project: no nesting counts, no objects of its own yet.
  ComPtr<Requirement> Fresh() {
    // A count left from an earlier take would let the next one through as nested, whatever the
    // mark says.
    LockFunctions::ResetLockCounts();
    DataFactory::ResetObjectCache();
    return RequirementOf(id_);
  }
  // The holder row as "<process>|<start>|;", or "" when the mark has no holder.
  std::string Holder() {
    return Rows("select ProcessID, ProcessStart from tl_lockholders where ElementGUID = '" + guid_ + "'");
  }
  // guid_ is the key of the holder rows. It is read through id_, which the base SetUp has to set
  // first.
  void SetUp() override {
    ExclusiveLock::SetUp();
    guid_ = RequirementOf(id_)->get_GUID();
  }
  std::string guid_;
};

// A process id that no process has now.
int64_t GonePid() {
  // The child ends at once and exists only to have had an id.
  pid_t pid = ::fork();
  // _exit, not exit: the child must not run the test program's exit handlers or write out its
  // copied buffers.
  if (pid == 0) _exit(0);
  ::waitpid(pid, nullptr, 0);
  // The id is free only now that waitpid has reaped the child; until then a dead process still
  // keeps it.
  return pid;
}

}  // namespace

// Each case puts a mark and a holder row into the repository by hand, then tries to take the lock
// as a new program. A holder that can't be shown to be gone keeps it.
TEST_P(CrashLock, AMarkIsTakenOverOnlyWhenItsHolderIsGone) {
  // Describes this program as a holder, on a server with its session too; the living rows below
  // are made from it.
  const LockHolder me = ThisHolder("", OnServer());
  // The part of the start text before the slash. With it and another second part, "/1", the row
  // pid_used_again has this process's id but not its start, so it means an earlier process.
  const std::string boot = me.processStart.substr(0, me.processStart.find('/'));
  const int64_t gone = GonePid();
  const struct {
    const char* name;
    std::optional<LockHolder> row;  // none: a lasting lock, or a mark made before holders were kept
    // The answers differ by backend: gone_process_here is taken over on a file, but not on a
    // server, where backend 0 names no session; live_session is the reverse, its process gone but
    // its session alive.
    bool takenOnFile, takenOnServer;
  } cases[] = {
      {"no_holder", std::nullopt, false, false},
      {"gone_process_here", LockHolder{"bob", me.machine, gone, boot + "/123", 0, ""}, true, false},
      {"live_process_here", LockHolder{"bob", me.machine, me.process, me.processStart, 0, ""}, false, false},
      {"pid_used_again", LockHolder{"bob", me.machine, me.process, boot + "/1", 0, ""}, true, false},
      {"gone_process_elsewhere", LockHolder{"bob", "elsewhere", gone, boot + "/123", 0, ""}, false, false},
      {"gone_session", LockHolder{"bob", "elsewhere", gone, boot + "/123", 2, "2001-02-03 04:05:06+00"}, false, true},
      {"live_session", LockHolder{"bob", me.machine, gone, boot + "/123", me.backend, me.backendStart}, true, false},
  };
  // With a backend of 0 the row live_session would name no session, and its refusal would prove
  // nothing about living ones.
  if (OnServer()) ASSERT_NE(me.backend, 0) << "the tool's session is named";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Mark and holder table are set anew for each case, as the case before may have cleared or
    // replaced them.
    SetStyle("Locked=true;BCol=-1;");
    Repository().Execute("delete from tl_lockholders");
    if (c.row)
      Repository().Execute("insert into tl_lockholders values ('" + guid_ + "', 'bob', '" + c.row->machine + "', " +
                           std::to_string(c.row->process) + ", '" + c.row->processStart + "', " +
                           std::to_string(c.row->backend) + ", '" + c.row->backendStart + "')");
    const std::string before = Holder();
    auto r = Fresh();
    const bool taken = OnServer() ? c.takenOnServer : c.takenOnFile;
    EXPECT_EQ(r->SetExclusiveLock(true), taken);
    // Holds for both outcomes: a takeover changes the holder row, while the mark just stays.
    EXPECT_EQ(Style(), "Locked=true;BCol=-1;|;");
    if (!taken) {
      EXPECT_EQ(Holder(), before);
      continue;
    }
    EXPECT_EQ(Holder(), std::to_string(me.process) + "|" + me.processStart + "|;");
    // Reading the element had set IsLocked from the old holder's mark. The takeover has to clear
    // it, or the give-back would leave the mark as a lasting lock.
    EXPECT_FALSE(r->get_IsLocked()) << "the editor may change it";
    EXPECT_FALSE(Fresh()->SetExclusiveLock(true)) << "the new holder is alive";
    // The editor that took it over gives it back.
    LockFunctions::SetLockCount(guid_, 1);
    // Fresh() had dropped the counts; with the count put back to 1 this is the outer give-back and
    // not a duplicate one.
    EXPECT_TRUE(r->SetExclusiveLock(false));
    EXPECT_EQ(Style(), "Locked=false;BCol=-1;|;");
    EXPECT_EQ(Holder(), "");
  }
}

// The same takeover with a real second program, killed before it can give anything back.
TEST_P(CrashLock, AKilledEditorsLockGoesToTheNextProgramAndALastingLockStays) {
  valdo::modeltool::testing::ChildProcess editor({LOCK_HOLDER_PATH, "--exclusive", path_, std::to_string(id_)});
  // The helper prints 1 once it has the lock and then waits for input, so from this line on the
  // lock is held.
  ASSERT_EQ(editor.ReadLine(std::chrono::seconds(120)), std::optional<std::string>("1"));
  EXPECT_EQ(Style().rfind("Locked=true;", 0), 0u) << Style();
  EXPECT_FALSE(Fresh()->SetExclusiveLock(true)) << "held by a program that runs";
  ::kill(editor.Pid(), SIGKILL);
  // The killed program must have ended before the takeover is tried, else it would still count as
  // alive.
  ASSERT_NE(editor.Wait(std::chrono::seconds(60)), -1);
  // The server ends the killed program's session once it sees the socket closed.
  bool taken = false;
  // At most 300 tries 100 ms apart, about 30 seconds, each as a new program without counts.
  for (int i = 0; i < 300 && !(taken = Fresh()->SetExclusiveLock(true)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(taken);
  // Process and start alone are compared, so the session is not asked for.
  EXPECT_EQ(Holder(), std::to_string(ThisHolder("", false).process) + "|" + ThisHolder("", false).processStart + "|;");

  // Made lasting by its holder: the mark stays without a holder, and nobody takes it over.
  auto r = RequirementOf(id_);
  r->put_IsLocked(true);
  // The takeover left the count at 1, so this is the outer give-back. As IsLocked is set, only the
  // holder row goes.
  EXPECT_TRUE(r->SetExclusiveLock(false));
  EXPECT_EQ(Holder(), "");
  EXPECT_EQ(Style().rfind("Locked=true;", 0), 0u) << Style();
  // A mark without a holder is never taken over, as in the case no_holder above.
  EXPECT_FALSE(Fresh()->SetExclusiveLock(true));
}

INSTANTIATE_TEST_SUITE_P(Paths, CrashLock, ::testing::Combine(::testing::Bool(), kBothBackends), PathName);

namespace {

// Over the direct connection or through the tool, on a file or on a server.
class SecureRequirement : public ::testing::TestWithParam<std::tuple<bool, Backend>> {
 protected:
  // Users and security are set up through a repository object of their own, which is closed before
  // the library logs in as alice. Bob gets a second repository object, so two users work on one
  // project within one process.
  void SetUp() override {
    path_ = valdo::modeltool::testing::NewLocation(std::get<1>(GetParam()), "reqlocks", "secure.qtl");
    tool::storage::CreateBaseProject(path_);
    {
      auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
      ASSERT_TRUE(admin->OpenFile(path_)) << admin->GetLastError();
      auto security = admin->get_Security();
      // Kept to count her rows in t_seclocks and to log her in again after bob's turn.
      aliceId_ = security->AddUser("alice", "Alice", "Archer", "a-pass");
      security->AddUser("bob", "Bob", "Baker", "b-pass");
      security->put_Enabled(true);
      admin->Exit();
    }
    OpenAsLibraryRepository(valdo::modeltool::testing::WithProjectItems(path_, ";User=alice;Password=a-pass"));
    counters_ = valdo::com::MakeCom<TestCounters>();
    Globals().RequirementIDCounter = counters_.As<valdo::com::IDispatch>();
    Globals().CurrentAutoIDCounter = counters_.As<valdo::com::IDispatch>();
    Globals().UserSecurityEnabled = true;
    Globals().RequireLockFlag = true;
    Globals().LoginUserID = Repository().GetCurrentLoginUser(true);
    if (std::get<0>(GetParam())) Globals().DirectConnection = OpenDirectConnection(path_);
    bob_ = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(bob_->OpenFile(valdo::modeltool::testing::WithProjectItems(path_, ";User=bob;Password=b-pass")))
        << bob_->GetLastError();

    auto model = ItemAt<tool::IPackage>(Repository().get_Models(), 0);
    package_ = model->get_Packages()->AddNew("P", "Package").As<tool::IPackage>();
    ASSERT_TRUE(package_->Update());
    parent_ = AddElement("Parent", 0);
    // AddElement saves each element, so parent_ already has the id that its children refer to.
    first_ = AddElement("First child", parent_->get_ElementID());
    second_ = AddElement("Second child", parent_->get_ElementID());
  }
  // Undoes the globals set in SetUp: tests of the other suites in this program count on user
  // security being off.
  void TearDown() override {
    Globals().DirectConnection.reset();
    Globals().RequirementIDCounter.Reset();
    Globals().CurrentAutoIDCounter.Reset();
    Globals().UserSecurityEnabled = false;
    Globals().RequireLockFlag = false;
    bob_->Exit();
    CloseLibraryRepository();
  }
  // A parent of 0 puts the element directly into the package.
  ComPtr<tool::IElement> AddElement(const std::string& name, int32_t parent) {
    auto e = package_->get_Elements()->AddNew(name, "Requirement").As<tool::IElement>();
    e->put_ParentID(parent);
    EXPECT_TRUE(e->Update());
    return e;
  }
  // Makes a new object at each call and reads it through the library's current repository, which
  // one test below switches between the two users.
  ComPtr<Requirement> RequirementOf(const ComPtr<tool::IElement>& element) {
    auto r = valdo::com::MakeCom<Requirement>();
    r->SetAttributes(Repository().GetElementByID(element->get_ElementID()));
    DataFactory::RegisterObject(ComPtr<valdo::com::IDispatch>(static_cast<_Requirement*>(r.Get())));
    return r;
  }
  // Locks through the tool on bob's repository, past the library. A failed ASSERT here leaves only
  // this helper; the test itself goes on.
  void BobLocks(const ComPtr<tool::IElement>& element) {
    auto e = bob_->GetElementByID(element->get_ElementID());
    ASSERT_TRUE(e->ApplyUserLock()) << e->GetLastError();
  }
  // Ordered, so that the text compared does not hang on the order of the rows; "" means that
  // nobody holds a lock.
  std::string LockRows() { return Rows("select EntityID from t_seclocks order by EntityID"); }

  std::string path_, aliceId_;
  ComPtr<TestCounters> counters_;
  ComPtr<tool::IRepository> bob_;
  ComPtr<tool::IPackage> package_;
  ComPtr<tool::IElement> parent_, first_, second_;
};

}  // namespace

// Under this policy SetExclusiveLock takes nothing itself: it answers false until the login user
// holds the user lock, and its give-back leaves that lock in place.
TEST_P(SecureRequirement, UnderTheRequireLockPolicyTheExclusiveLockOnlyReportsTheUserLock) {
  auto r = RequirementOf(parent_);
  EXPECT_FALSE(r->SetExclusiveLock(true));
  EXPECT_EQ(LockRows(), "");
  ASSERT_TRUE(Repository().GetElementByID(parent_->get_ElementID())->ApplyUserLock());
  EXPECT_TRUE(r->SetExclusiveLock(true));
  EXPECT_TRUE(r->SetExclusiveLock(false));
  EXPECT_EQ(LockRows(), parent_->get_ElementGUID() + "|;");  // nothing given back
  EXPECT_EQ(r->GetSecurityLockStatus(), LockStatusLoginUser);
}

// One object answers differently before and after the flag changes, so the policy is looked up at
// each call.
TEST_P(SecureRequirement, WithoutTheRequireLockPolicyNoLockStatusIsReported) {
  BobLocks(parent_);
  Globals().RequireLockFlag = false;
  auto r = RequirementOf(parent_);
  EXPECT_EQ(r->GetSecurityLockStatus(), 0);
  EXPECT_EQ(r->GetSecurityLockedUser(), "");
  Globals().RequireLockFlag = true;
  EXPECT_EQ(r->GetSecurityLockStatus(), LockStatusOtherUser);
  EXPECT_EQ(r->GetSecurityLockedUser(), "Bob Baker");
}

// Answer 1: the requirement itself is held, and the last error names the holder. Bob's row stays
// the only one, so no child was locked on the way.
TEST_P(SecureRequirement, ARequirementHeldByAnotherUserAnswersOneAndChangesNothingBelow) {
  BobLocks(parent_);
  auto r = RequirementOf(parent_);
  EXPECT_EQ(r->ChangeSecurityLock(true, false), 1);
  EXPECT_EQ(r->GetLastError(), "Bob Baker");
  EXPECT_EQ(LockRows(), parent_->get_ElementGUID() + "|;");
}

// Answer 2: the requirement was locked but some children were not. Each name follows its own line
// break, so the text starts with one.
TEST_P(SecureRequirement, ChildrenHeldByAnotherUserAreNamedOneLineEach) {
  BobLocks(first_);
  BobLocks(second_);
  auto r = RequirementOf(parent_);
  EXPECT_EQ(r->ChangeSecurityLock(true, false), 2);
  EXPECT_EQ(r->GetLastError(), "\r\nFirst child\r\nSecond child");
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(parent_->get_ElementGUID()), LockStatusLoginUser);
}

TEST_P(SecureRequirement, ALockAndAReleaseCoverTheRequirementAndItsChildren) {
  auto r = RequirementOf(parent_);
  EXPECT_EQ(r->ChangeSecurityLock(true, false), 0);
  EXPECT_EQ(r->GetLastError(), "");
  // Three rows: the parent and its two children.
  EXPECT_EQ(Rows("select count(*) from t_seclocks where UserID = '" + aliceId_ + "'"), "3|;");
  EXPECT_FALSE(r->IsCanAddDelChildBySecurity());  // the package is not held
  ASSERT_TRUE(package_->ApplyUserLock());
  EXPECT_TRUE(r->IsCanAddDelChildBySecurity());
  EXPECT_EQ(r->ChangeSecurityLock(false, false), 0);
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "1|;");  // the package's own
}

// The parent has no lock to give back, yet the child's lock goes all the same.
TEST_P(SecureRequirement, AReleaseOfAnUnheldRequirementStillWalksItsChildren) {
  ASSERT_TRUE(Repository().GetElementByID(first_->get_ElementID())->ApplyUserLock());
  auto r = RequirementOf(parent_);
  EXPECT_EQ(r->ChangeSecurityLock(false, false), 0);
  EXPECT_EQ(LockRows(), "");
}

TEST_P(SecureRequirement, ARequirementLockedThroughOneRepositoryCannotBeSavedThroughAnother) {
  // With the policy on, SetExclusiveLock would only report the user lock; off, the refusal below
  // comes from a real attempt to take it.
  Globals().RequireLockFlag = false;
  auto manager = valdo::com::MakeCom<TLManager>();
  Globals().ActiveManager = manager.Get();
  // Bob's repository object takes the lock through the library.
  ComPtr<tool::IRepository> alice = Globals().g_Repository;
  // Repository and login user are switched together, since the library tells own locks from
  // foreign ones by both.
  Globals().g_Repository = bob_;
  Globals().LoginUserID = bob_->GetCurrentLoginUser(true);
  auto bobs = RequirementOf(parent_);
  ASSERT_EQ(bobs->ChangeSecurityLock(true, false), 0) << bobs->GetLastError();

  // Alice's repository object: a new identity map, her own lock counts.
  Globals().g_Repository = alice;
  Globals().LoginUserID = aliceId_;
  DataFactory::ResetObjectCache();
  LockFunctions::ResetLockCounts();
  auto holder = valdo::com::MakeCom<Package>();
  holder->SetAttributes(Repository().GetPackageByID(package_->get_PackageID()));
  DataFactory::RegisterObject(ComPtr<valdo::com::IDispatch>(static_cast<_Package*>(holder.Get())));
  auto alices = RequirementOf(parent_);
  EXPECT_FALSE(alices->SetExclusiveLock(true));
  alices->put_Name("Changed by Alice");
  EXPECT_FALSE(alices->UpdateWithRelation(false));
  EXPECT_NE(alices->GetLastError(), "") << "the tool's refusal";
  // Asks the database, as the object already carries the new name.
  EXPECT_EQ(Rows("select Name from t_object where Object_ID = " + std::to_string(parent_->get_ElementID())), "Parent|;");

  // Once Bob gives the lock back, Alice's save goes through.
  Globals().g_Repository = bob_;
  Globals().LoginUserID = bob_->GetCurrentLoginUser(true);
  ASSERT_EQ(bobs->ChangeSecurityLock(false, false), 0) << bobs->GetLastError();
  Globals().g_Repository = alice;
  Globals().LoginUserID = aliceId_;
  // The same object as before: the name refused the first time is still in it and needs no second
  // put_Name.
  EXPECT_TRUE(alices->UpdateWithRelation(false)) << alices->GetLastError();
  EXPECT_EQ(Rows("select Name from t_object where Object_ID = " + std::to_string(parent_->get_ElementID())),
            "Changed by Alice|;");
  // The local manager ends with the test, so the global has to let go of it.
  Globals().ActiveManager = nullptr;
}

// Here bob's lock comes from a program that has already ended: a user lock, unlike the exclusive
// one, outlives its process.
TEST_P(SecureRequirement, ARequirementLockedByAnotherProcessCannotBeSaved) {
  Globals().RequireLockFlag = false;
  auto manager = valdo::com::MakeCom<TLManager>();
  Globals().ActiveManager = manager.Get();
  const std::string answer = (valdo::testsupport::SandboxDir() / "lock-holder.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = answer;
  valdo::win::RunResult run = valdo::win::RunProcess(
      {LOCK_HOLDER_PATH, path_, "bob", "b-pass", std::to_string(parent_->get_ElementID())}, std::chrono::seconds(60),
      options);
  ASSERT_EQ(run.status, valdo::win::RunResult::Status::Exited);
  ASSERT_EQ(run.exitCode, 0) << valdo::testsupport::ReadFile(answer);
  // The helper prints the answer of ChangeSecurityLock; 0 means that the requirement and its
  // children were locked.
  EXPECT_EQ(valdo::testsupport::ReadFile(answer), "0\n");

  auto holder = valdo::com::MakeCom<Package>();
  holder->SetAttributes(Repository().GetPackageByID(package_->get_PackageID()));
  DataFactory::RegisterObject(ComPtr<valdo::com::IDispatch>(static_cast<_Package*>(holder.Get())));
  auto r = RequirementOf(parent_);
  EXPECT_EQ(r->ChangeSecurityLock(true, false), 1);
  EXPECT_EQ(r->GetLastError(), "Bob Baker");
  r->put_Name("Changed by Alice");
  EXPECT_FALSE(r->UpdateWithRelation(false));
  EXPECT_EQ(Rows("select Name from t_object where Object_ID = " + std::to_string(parent_->get_ElementID())), "Parent|;");
  Globals().ActiveManager = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Paths, SecureRequirement, ::testing::Combine(::testing::Bool(), kBothBackends), PathName);
