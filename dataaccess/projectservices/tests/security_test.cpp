// Permissions and locks of two users (alice logged in through the manager, bob's rows beside
// hers), and the project-options lock without user security.
#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "manager/globalvariables.h"
#include "modeltool/collection.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "package/tests/treebackends.h"
#include "platform/com/factory.h"
#include "platform/win/process.h"
#include "projectservices/tests/servicesfixture.h"
#include "tessaly/locks.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// Runs the manager as alice on a project with user security, where alice holds permission 2
// directly and 33 through the group Editors, while bob holds none. A separate repository stores
// users and grants and is closed before the manager opens the file. Locks are rows in t_seclocks.
// The tests read that table directly, and bob's locks are written straight into it, so no second
// session is needed.
class SecuredProject : public OnBackends<ServicesFixture> {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    path_ = NewProject({.packages = 1, .requirements = 4, .tagsPerRequirement = 1, .relations = 0,
                        .historyPerRequirement = 0});
    auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(path_));
    auto security = admin->get_Security();
    aliceId_ = security->AddUser("alice", "Alice", "Archer", "a-pass");
    bobId_ = security->AddUser("bob", "Bob", "Baker", "b-pass");
    security->AddGroup("Editors", "");
    security->AddUserToGroup("alice", "Editors");
    security->GrantUserPermission("alice", 2);
    security->GrantGroupPermission("Editors", 33);
    security->put_Enabled(true);
    admin->Exit();
    ASSERT_TRUE(Open(valdo::modeltool::testing::WithProjectItems(path_, ";User=alice;Password=a-pass")))
        << manager_->GetLastError();
  }
  int32_t Handle(size_t i) { return manager_->GetElementTLAIDByGUID(Requirement(i)->get_ElementGUID()); }
  // Turns requirement indexes into the array of handles that LockRequirements takes, in the given
  // order.
  valdo::com::Variant Batch(std::initializer_list<size_t> indexes) {
    valdo::com::VariantArray handles;
    for (size_t i : indexes) handles.emplace_back(Handle(i));
    return valdo::com::Variant(handles);
  }
  // One user ID per row, not distinct, so a lock written twice would show up as an extra entry.
  std::string LockRows() { return Rows("select UserID from t_seclocks order by UserID"); }
  // The element is named by its GUID, in the same columns the manager's own locks use. The stamp
  // is a parameter so that a test can choose the lock's age.
  void LockForBob(size_t i, const std::string& stamp) {
    Exec("insert into t_seclocks(UserID, EntityType, EntityID, \"Timestamp\") values('" + bobId_ + "', 'Element', '" +
         Requirement(i)->get_ElementGUID() + "', '" + stamp + "')");
  }
  std::string aliceId_, bobId_;
};

TEST_P(SecuredProject, PermissionsDirectAndThroughAGroup) {
  ASSERT_TRUE(manager_->GetEnableUserSecurity());
  struct Case {
    const char* name;
    int16_t permission;
    bool granted;
  };
  for (const Case& c : {Case{"direct", 2, true}, Case{"through_group", 33, true}, Case{"not_held", 7, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manager_->GetUserPermission(c.permission), c.granted);
  }
  EXPECT_FALSE(manager_->ChangeLoginUserEx("bob", "wrong"));
  EXPECT_EQ(Globals().LoginUserID, aliceId_) << "a refused login keeps the user";
  // Also after a refused login the repository must not be left with its security dialog
  // suppressed.
  EXPECT_FALSE(Repository().get_SuppressSecurityDialog());
  ASSERT_TRUE(manager_->ChangeLoginUserEx("bob", "b-pass")) << manager_->GetLastError();
  EXPECT_EQ(Globals().LoginUserID, bobId_);
  EXPECT_FALSE(manager_->GetUserPermission(2)) << "bob holds nothing";
  EXPECT_FALSE(manager_->ChangeLoginUser()) << "the tool's own dialog does not exist here";
  EXPECT_NE(manager_->GetLastError(), "");
}

TEST_P(SecuredProject, ABatchIsLockedForTheLoginUserAndReleasedByItsTime) {
  std::string time = manager_->LockRequirements(Batch({0, 1}));
  // The text has 20 characters with slashes at 4 and 8, unlike "2024/01/01 00:00:00", which has 19
  // and its second slash at 7. It is the key for the release, so it is handed back unchanged.
  ASSERT_EQ(time.size(), 20u) << manager_->GetLastError();
  EXPECT_EQ(time[4], '/');
  EXPECT_EQ(time[8], '/');
  EXPECT_EQ(LockRows(), aliceId_ + ";" + aliceId_);
  EXPECT_FALSE(manager_->LockRequirements(Batch({0, 1})).empty()) << "already held";
  EXPECT_EQ(LockRows(), aliceId_ + ";" + aliceId_) << "nothing written twice";

  // Bob's lock gets the very stamp of alice's, so a release that went by time alone would remove
  // it too.
  LockForBob(2, Value("select \"Timestamp\" from t_seclocks limit 1"));
  auto statuses = manager_->GetSecurityLockStatuses();
  ASSERT_EQ(statuses->Count(), 3);
  std::map<int32_t, int16_t> status;
  // Keyed by handle, because the test does not rely on the order of the statuses.
  for (int32_t i = 0; i < statuses->Count(); ++i) status[statuses->GetAt(i)->get_TLAID()] = statuses->GetAt(i)->get_Status();
  // 2 is the status of a lock the login user holds, 3 that of another user's lock.
  EXPECT_EQ(status[Handle(0)], 2);
  EXPECT_EQ(status[Handle(2)], 3);

  EXPECT_EQ(manager_->UnLockRequirements(time), "");
  EXPECT_EQ(LockRows(), bobId_) << "bob's lock of the same second stays";
}

TEST_P(SecuredProject, ABatchWithAnotherUsersLockLocksNothing) {
  LockForBob(1, "2024/01/01 00:00:00");
  // Bob holds only the middle one of three. The batch is all or nothing, so requirement 0, which
  // comes before it, must not stay locked either.
  EXPECT_EQ(manager_->LockRequirements(Batch({0, 1, 2})), "");
  EXPECT_EQ(LockRows(), bobId_);
}

TEST_P(SecuredProject, TheRequireLockPolicyAllowsOnlyWhatIsHeld) {
  // With this flag set the batch call does not take new locks: it answers empty until the
  // requirement is already locked by the user, as ApplyUserLock does below.
  Globals().RequireLockFlag = true;
  EXPECT_EQ(manager_->LockRequirements(Batch({0})), "");
  EXPECT_EQ(LockRows(), "");
  ASSERT_TRUE(Requirement(0)->ApplyUserLock());
  EXPECT_FALSE(manager_->LockRequirements(Batch({0})).empty());
}

TEST_P(SecuredProject, UnlockByElementIds) {
  ASSERT_TRUE(Requirement(0)->ApplyUserLock());
  ASSERT_TRUE(Requirement(1)->ApplyUserLock());
  // The same method that releases by time also takes element IDs joined by commas.
  std::string ids = std::to_string(Requirement(0)->get_ElementID()) + "," + std::to_string(Requirement(1)->get_ElementID());
  EXPECT_EQ(manager_->UnLockRequirements(ids), "");
  EXPECT_EQ(LockRows(), "");
  // The return value is empty on success as well as here, so only the last error tells the two
  // apart.
  EXPECT_EQ(manager_->UnLockRequirements("12,x"), "");
  EXPECT_NE(manager_->GetLastError(), "") << "an ID that is no number";
}

TEST_P(SecuredProject, OptionsLockKeepAliveWritesNothingWithSecurity) {
  // The argument selects the action: 2 keeps alive, 1 takes, 0 releases. With user security the
  // keep-alive answers true without a row, and a taken lock carries the login user's ID.
  EXPECT_TRUE(manager_->GetProjectOptionLock(2));
  EXPECT_EQ(LockRows(), "");
  EXPECT_TRUE(manager_->GetProjectOptionLock(1));
  EXPECT_EQ(LockRows(), aliceId_);
  EXPECT_TRUE(manager_->GetProjectOptionLock(0));
  EXPECT_EQ(LockRows(), "");
}

// Without user security the project options are still guarded by a row in t_seclocks, but its
// holder is the program instance. The row is tied to the info package, whose GUID SetUp reads so
// that tests can insert rows of other holders. The tests cover expiry, ownership across processes
// and the renaming of members.
class OpenProjectWithoutSecurity : public OnBackends<ServicesFixture> {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    OpenProject({.packages = 1, .requirements = 2, .tagsPerRequirement = 1, .relations = 0,
                 .historyPerRequirement = 0});
    info_ = Value("select tl_guid from t_package where Name = '##DorvaneInfo##'");
  }
  void OtherInstanceRow(const std::string& stamp) {
    Exec("insert into t_seclocks(UserID, EntityType, EntityID, \"Timestamp\") values('other instance', 'Element', '" +
         info_ + "', '" + stamp + "')");
  }
  // Local time in the form of the lock table, a number of minutes back: Stamp(4) lies 240 seconds
  // in the past.
  static std::string Stamp(double minutesAgo) {
    std::time_t t = std::time(nullptr) - static_cast<std::time_t>(minutesAgo * 60);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
    return buf;
  }
  std::string info_;
};

TEST_P(OpenProjectWithoutSecurity, EverythingIsPermittedAndNobodyIsLoggedIn) {
  EXPECT_FALSE(manager_->GetEnableUserSecurity());
  EXPECT_FALSE(manager_->GetRequireLockFlag());
  EXPECT_TRUE(manager_->GetUserPermission(33));
  EXPECT_EQ(Globals().LoginUserID, "");
}

TEST_P(OpenProjectWithoutSecurity, TheOptionsLockOfAnAbandonedInstanceExpires) {
  struct Case {
    const char* name;
    double minutesAgo;
    bool taken;
  };
  // A row one minute old still blocks, one of four minutes is taken over, so the limit lies
  // between them. The order matters: the second case leaves this instance as the holder, which the
  // steps after the loop build on.
  for (const Case& c : {Case{"young_row", 1, false}, Case{"abandoned_row", 4, true}}) {
    SCOPED_TRACE(c.name);
    Exec("delete from t_seclocks");
    OtherInstanceRow(Stamp(c.minutesAgo));
    EXPECT_EQ(manager_->GetProjectOptionLock(1), c.taken);
  }
  std::string own = Value("select \"Timestamp\" from t_seclocks where UserID <> 'other instance'");
  ASSERT_FALSE(own.empty());
  // A stamp far in the past makes the refresh visible even if the whole test runs within one
  // second.
  Exec("update t_seclocks set \"Timestamp\" = '2001/01/01 00:00:00'");
  EXPECT_TRUE(manager_->GetProjectOptionLock(2));
  EXPECT_NE(Value("select \"Timestamp\" from t_seclocks"), "2001/01/01 00:00:00") << "kept alive";
  EXPECT_TRUE(manager_->GetProjectOptionLock(0));
  // No row at all remains, so the abandoned instance's row went when its lock was taken over.
  EXPECT_EQ(Value("select count(*) from t_seclocks"), "0");
  EXPECT_TRUE(manager_->GetProjectOptionLock(0)) << "releasing without a row";
}

// A second program instance of the same login user is another holder: it neither keeps alive,
// releases nor takes the first one's options lock.
TEST_P(OpenProjectWithoutSecurity, TheOptionsLockBelongsToTheProgramInstance) {
  ASSERT_TRUE(manager_->GetProjectOptionLock(1));
  const std::string holder = Value("select UserID from t_seclocks");
  EXPECT_EQ(holder, Repository().get_InstanceGUID());
  // One minute back is young enough not to expire, yet different from the present time, so a
  // refresh by the other process would change the stamp.
  Exec("update t_seclocks set \"Timestamp\" = '" + Stamp(1) + "'");
  const std::string stamp = Value("select \"Timestamp\" from t_seclocks");

  const std::string output = (valdo::testsupport::SandboxDir() / "second-user.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = output;
  // The second process tries keep-alive, release and take, in that order, on the same project
  // while this one holds the lock.
  valdo::win::RunResult r =
      valdo::win::RunProcess({SECOND_USER_PATH, path_, "optionlock", "2", "0", "1"}, std::chrono::seconds(60), options);
  ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  ASSERT_EQ(r.exitCode, 0) << valdo::testsupport::ReadFile(output);
  // Keep-alive answers True even to an instance that is not the holder, but the next check shows
  // that it leaves the row and its stamp alone.
  EXPECT_EQ(valdo::testsupport::ReadFile(output), "2 True\n0 False\n1 False\n");
  EXPECT_EQ(Rows("select UserID || ' ' || \"Timestamp\" from t_seclocks"), holder + " " + stamp);

  // A row of an older version names the login user: it is another holder's lock too.
  ASSERT_TRUE(manager_->GetProjectOptionLock(0));
  Exec("insert into t_seclocks(UserID, EntityType, EntityID, \"Timestamp\") values('" +
       Repository().get_CurrentUser() + "', 'Element', '" + info_ + "', '" + Stamp(1) + "')");
  EXPECT_FALSE(manager_->GetProjectOptionLock(1));
  EXPECT_FALSE(manager_->GetProjectOptionLock(0));
  // Neither the refused take nor the refused release may touch the other holder's row.
  EXPECT_EQ(Value("select count(*) from t_seclocks"), "1");
}

TEST_P(OpenProjectWithoutSecurity, AMemberIsRenamedInEveryAssignment) {
  // Two assignments of the same member on different requirements, so renaming only the first would
  // be noticed. The doubled quote is SQL's way to write one apostrophe.
  for (size_t i = 0; i < 2; ++i)
    Exec("insert into t_objectresource(Object_ID, Resource, Role) values(" +
         std::to_string(Requirement(i)->get_ElementID()) + ", 'O''Brien', 'Author')");
  Exec("insert into t_objectresource(Object_ID, Resource, Role) values(" +
       std::to_string(Requirement(0)->get_ElementID()) + ", 'Other', 'Author')");
  // The names are passed with a single apostrophe. The manager has to cope with it in both the old
  // and the new name, and the member Other must stay as it is.
  ASSERT_TRUE(manager_->ChangeMemberName("O'Brien", "O'Neil"));
  EXPECT_EQ(Rows("select Resource from t_objectresource order by Resource"), "O'Neil;O'Neil;Other");
}

VALDO_ON_BOTH_BACKENDS(SecuredProject);
VALDO_ON_BOTH_BACKENDS(OpenProjectWithoutSecurity);

}  // namespace
}  // namespace tessaly::testing
