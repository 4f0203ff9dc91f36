// Security locks over a real project (a file and a server) with user security on and two
// users (alice, the library's login user, and bob on a second repository object), and the lock
// rows of a project without security.
#include <gtest/gtest.h>

#include <algorithm>

#include "connection/dbconnection.h"
#include "debugcapture.h"
#include "lock/lockitemlist.h"
#include "modeltool/storage/baseproject.h"
#include "package/tests/treebackends.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// rfind with position 0 can match only at the start of the line, so this is a prefix test that
// does not search the rest.
bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& head) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
}

// Each case runs through the tool's SQL calls and over the direct connection, on a file and on a
// server.
class BothPathsAndBackends : public ::testing::TestWithParam<std::tuple<bool, Backend>> {
 protected:
  // The first test parameter selects the path, the second the backend on which NewProject places
  // the project.
  bool Direct() const { return std::get<0>(GetParam()); }
  std::string NewProject(const char* name) const {
    return valdo::modeltool::testing::NewLocation(std::get<1>(GetParam()), "locks", name);
  }
  static std::string WithLogin(const std::string& location, const std::string& login) {
    return valdo::modeltool::testing::WithProjectItems(location, login);
  }
};

class SecureLocks : public BothPathsAndBackends {
 protected:
  // Builds the project in a fixed order: users first, then security on, then one login for the
  // library (alice) and one for bob. The package P and the requirement R1 come last and are
  // created through alice's repository.
  void SetUp() override {
    path_ = NewProject("secure.qtl");
    tool::storage::CreateBaseProject(path_);
    {
      auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
      ASSERT_TRUE(admin->OpenFile(path_)) << admin->GetLastError();
      auto security = admin->get_Security();
      aliceId_ = security->AddUser("alice", "Alice", "Archer", "a-pass");
      security->AddUser("bob", "Bob", "Baker", "b-pass");
      // Security is enabled only after both users exist, and the administrator's repository is
      // closed before the two logins are opened.
      security->put_Enabled(true);
      admin->Exit();
    }
    OpenAsLibraryRepository(WithLogin(path_, ";User=alice;Password=a-pass"));
    counters_ = valdo::com::MakeCom<TestCounters>();
    Globals().RequirementIDCounter = counters_.As<valdo::com::IDispatch>();
    Globals().CurrentAutoIDCounter = counters_.As<valdo::com::IDispatch>();
    // The lock functions read the security state from Globals(), so the fixture sets it by hand.
    // LoginUserID must be the ID that AddUser returned, because it is compared with the UserID of
    // the lock rows; the assertion stops the case if it is not.
    Globals().UserSecurityEnabled = true;
    Globals().LoginUserID = Repository().GetCurrentLoginUser(true);
    ASSERT_EQ(Globals().LoginUserID, aliceId_);
    if (Direct()) Globals().DirectConnection = OpenDirectConnection(path_);
    // Bob works on a repository object of his own, so his locks carry his ID while Globals() still
    // names alice as the login user.
    bob_ = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(bob_->OpenFile(WithLogin(path_, ";User=bob;Password=b-pass"))) << bob_->GetLastError();

    auto model = ItemAt<tool::IPackage>(Repository().get_Models(), 0);
    package_ = model->get_Packages()->AddNew("P", "Package").As<tool::IPackage>();
    ASSERT_TRUE(package_->Update());
    element_ = package_->get_Elements()->AddNew("R1", "Requirement").As<tool::IElement>();
    // The element is stored before a case uses it, because bob's repository loads it by its ID.
    ASSERT_TRUE(element_->Update());
    guid_ = element_->get_ElementGUID();
  }
  void TearDown() override {
    // The direct connection and the counters are global state. They are dropped before the
    // repositories close, so that the next case does not start with those of this one.
    Globals().DirectConnection.reset();
    Globals().RequirementIDCounter.Reset();
    Globals().CurrentAutoIDCounter.Reset();
    bob_->Exit();
    CloseLibraryRepository();
  }

  std::string path_, aliceId_, guid_;
  ComPtr<TestCounters> counters_;
  ComPtr<tool::IRepository> bob_;
  ComPtr<tool::IPackage> package_;
  ComPtr<tool::IElement> element_;
};

}  // namespace

// Follows the count of one GUID through 0, 1, 2, 1, 0. The lock row appears with the first take
// and goes with the last release; the steps between change the count alone.
TEST_P(SecureLocks, TwoTakesTwoReleasesAndAThirdReleaseWarns) {
  CapturedDebugOutput debug;
  ASSERT_TRUE(LockFunctions::SetSecurityLock(true, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 1);
  // Rows ends each column with "|" and each row with ";", so one row of two columns reads
  // "user|guid|;".
  EXPECT_EQ(Rows("select UserID, EntityID from t_seclocks"), aliceId_ + "|" + guid_ + "|;");
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(guid_), LockStatusLoginUser);

  ASSERT_TRUE(LockFunctions::SetSecurityLock(true, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 2);
  // The inner status in the trace line is the count before the call changes it: 1 for the second
  // take, 2 for the first release and 0 for the surplus release.
  EXPECT_TRUE(HasLineStartingWith(debug.lines, "LockFunctions::CheckLockCountStatus INFO1 req GUID =[" + guid_ +
                                                   "] input=[True] sec=[True] result=[True] inner status=[1]"));

  ASSERT_TRUE(LockFunctions::SetSecurityLock(false, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 1);
  EXPECT_TRUE(HasLineStartingWith(debug.lines, "LockFunctions::CheckLockCountStatus INFO2 req GUID =[" + guid_ +
                                                   "] input=[False] sec=[True] result=[True] inner status=[2]"));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "1|;");

  ASSERT_TRUE(LockFunctions::SetSecurityLock(false, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 0);
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "0|;");

  // A release at count 0 still answers true and only writes the warning. The count must stay 0: at
  // -1, the next take would no longer bring it to 1.
  EXPECT_TRUE(LockFunctions::SetSecurityLock(false, LockFunctions::LockElement, element_.Get()));
  EXPECT_TRUE(HasLineStartingWith(debug.lines,
                                  "LockFunctions::CheckLockCountStatus WARNING!! duplicate unlock req GUID =[" + guid_ +
                                      "] input=[False] sec=[True] result=[True] inner status=[0]"));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 0);
}

// A refused lock must leave the count at 0. Were it counted, the next take would be settled by the
// count alone and answer true while bob still holds the row.
TEST_P(SecureLocks, AnotherUsersLockRefusesAndNamesTheHolder) {
  auto bobsElement = bob_->GetElementByID(element_->get_ElementID());
  ASSERT_TRUE(bobsElement->ApplyUserLock()) << bobsElement->GetLastError();

  EXPECT_FALSE(LockFunctions::SetSecurityLock(true, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 0);
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(guid_), LockStatusOtherUser);
  EXPECT_EQ(LockFunctions::GetSecurityLockedUser(guid_), "Bob Baker");
}

// The row is taken here through the tool, without the library's count. The first counted take
// finds it and goes to 2, one level for the existing lock and one for its own, so it needs two
// releases: 2 to 1 keeps the row, 1 to 0 deletes it.
TEST_P(SecureLocks, ALockTheLoginUserAlreadyHeldCountsAsOneLevelOfItsOwn) {
  ASSERT_TRUE(element_->ApplyUserLock());
  ASSERT_TRUE(LockFunctions::SetSecurityLock(true, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 2);
  ASSERT_TRUE(LockFunctions::SetSecurityLock(false, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "1|;");
  ASSERT_TRUE(LockFunctions::SetSecurityLock(false, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "0|;");
}

TEST_P(SecureLocks, PackagesLockByTheirGuidAndUnknownKindsAreRefused) {
  ASSERT_TRUE(LockFunctions::SetSecurityLock(true, LockFunctions::LockPackage, package_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(package_->get_PackageGUID()), 1);
  // 4 is no LockKind. With security on it is refused; with security off the same call answers
  // true, since no lock is needed then.
  EXPECT_FALSE(LockFunctions::SetSecurityLock(true, 4, element_.Get()));
  Globals().UserSecurityEnabled = false;
  EXPECT_TRUE(LockFunctions::SetSecurityLock(true, 4, element_.Get()));
}

// Pasted into the SQL unescaped, this text would close the literal and make the condition true for
// every row.
TEST_P(SecureLocks, AGuidWithAnApostropheStaysInsideItsLiteral) {
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus("x' or '1'='1"), LockStatusNone);
  // The check is repeated once a lock exists, because with an empty table even a condition that is
  // true for every row would find nothing.
  ASSERT_TRUE(element_->ApplyUserLock());
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus("x' or '1'='1"), LockStatusNone);
  EXPECT_EQ(LockFunctions::GetSecurityLockedUser("x' or '1'='1"), "Unspecified");
}

// Covers both holders among the elements and a package held by bob, so that order, handle kind and
// status can each be told apart.
TEST_P(SecureLocks, TheLockListHoldsElementsThenPackagesWithTheirHolders) {
  CapturedDebugOutput debug;
  ASSERT_TRUE(element_->ApplyUserLock());
  auto bobsPackage = bob_->GetPackageByID(package_->get_PackageID());
  ASSERT_TRUE(bobsPackage->ApplyUserLock()) << bobsPackage->GetLastError();
  auto second = package_->get_Elements()->AddNew("R2", "Requirement").As<tool::IElement>();
  ASSERT_TRUE(second->Update());
  ASSERT_TRUE(bob_->GetElementByID(second->get_ElementID())->ApplyUserLock());

  auto list = valdo::com::MakeCom<LockItemList>();
  list->Load();
  ASSERT_EQ(list->Count(), 3);
  std::vector<std::pair<int32_t, int16_t>> items;
  for (int32_t i = 0; i < 3; ++i) items.emplace_back(list->GetAt(i)->get_TLAID(), list->GetAt(i)->get_Status());
  // The element query has no order by, so the two element items are sorted before the comparison.
  // The third is left where it is, which shows that packages come after elements.
  std::sort(items.begin(), items.begin() + 2);
  // The expected handle is asked for again by kind and tool ID; NewTLAID has to give the one that
  // Load received.
  EXPECT_EQ(items[0], std::make_pair(IDFuctory::NewTLAID(TypeRequirement, element_->get_ElementID()),
                                     int16_t{LockStatusLoginUser}));
  EXPECT_EQ(items[1], std::make_pair(IDFuctory::NewTLAID(TypeRequirement, second->get_ElementID()),
                                     int16_t{LockStatusOtherUser}));
  EXPECT_EQ(items[2], std::make_pair(IDFuctory::NewTLAID(TypePackage, package_->get_PackageID()),
                                     int16_t{LockStatusOtherUser}));

  // Index 3 equals the count and is the spare slot: an empty answer, and no error line.
  EXPECT_FALSE(list->GetAt(3));
  EXPECT_FALSE(HasLineStartingWith(debug.lines, "LockItemList::GetAt ErrHandler"));
  for (int32_t bad : {-1, 4}) {
    // The captured lines are cleared for each index, so the comparison proves that one bad index
    // writes exactly one line.
    debug.lines.clear();
    EXPECT_FALSE(list->GetAt(bad));
    EXPECT_EQ(debug.lines, std::vector<std::string>{"LockItemList::GetAt ErrHandler [9][Subscript out of range]"});
  }
}

// Two GUIDs are counted, so that a reset which cleared only one of them would be noticed.
// "{other}" names no entity; the count functions do not look the GUID up in the project.
TEST_P(SecureLocks, AProjectOpenEmptiesEveryCount) {
  LockFunctions::SetLockCount(guid_, 3);
  LockFunctions::SetLockCount("{other}", 1);
  LockFunctions::ResetLockCounts();
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 0);
  EXPECT_EQ(LockFunctions::GetLockCount("{other}"), 0);
}

TEST_P(SecureLocks, UserLocksAreTakenAndReleasedOnEverythingBelowAPackage) {
  auto sub = package_->get_Packages()->AddNew("Sub", "Package").As<tool::IPackage>();
  ASSERT_TRUE(sub->Update());
  auto package = valdo::com::MakeCom<Package>();
  package->SetAttributes(package_);
  package->SetUserLockRecursive(true);
  // The three rows are P itself, its package Sub and the requirement R1. The release has to remove
  // all three, the starting package included.
  EXPECT_EQ(Rows("select count(*) from t_seclocks where UserID = '" + aliceId_ + "'"), "3|;");
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(sub->get_PackageGUID()), LockStatusLoginUser);
  package->SetUserLockRecursive(false);
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "0|;");
}

VALDO_ON_BOTH_PATHS(SecureLocks);

// The lock row of a project without security: through the tool's SQL calls, or over the direct
// connection (which refuses a lock for a row of any entity type).
class UnsecuredLocks : public BothPathsAndBackends {
 protected:
  // No user is added and security is never enabled here. The second repository object stands for
  // another instance that writes rows of its own.
  void SetUp() override {
    path_ = NewProject("plain.qtl");
    tool::storage::CreateBaseProject(path_);
    OpenAsLibraryRepository(path_);
    if (Direct()) Globals().DirectConnection = OpenDirectConnection(path_);
    other_ = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(other_->OpenFile(path_));
  }
  // Picks the function that belongs to the path under test, so that each case states its
  // expectations once for both.
  bool Write(bool lock, const std::string& guid) {
    return Direct() ? LockFunctions::SetSecurityLockWithNoSecurityProjectConn(lock, guid)
                      : LockFunctions::SetSecurityLockWithNoSecurityProject(lock, guid);
  }
  void TearDown() override {
    Globals().DirectConnection.reset();
    other_->Exit();
    CloseLibraryRepository();
  }
  std::string path_;
  ComPtr<tool::IRepository> other_;
};

TEST_P(UnsecuredLocks, ASecondLockOfTheSameGuidIsRefusedAndAReleaseWithoutARowSucceeds) {
  const std::string guid = "{11111111-2222-3333-4444-555555555555}";
  EXPECT_TRUE(Write(false, guid));
  ASSERT_TRUE(Write(true, guid));
  EXPECT_EQ(Rows("select UserID, EntityType, EntityID from t_seclocks"),
            LockFunctions::NoSecurityLockHolder() + "|Element|" + guid + "|;");
  // These functions keep no nesting count: a second lock is refused even for the instance that
  // holds the row, and one release is enough to remove it.
  EXPECT_FALSE(Write(true, guid));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "1|;");
  EXPECT_TRUE(Write(false, guid));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "0|;");
}

TEST_P(UnsecuredLocks, AnotherUsersRowRefusesTheReleaseAndStays) {
  const std::string guid = "{11111111-2222-3333-4444-555555555555}";
  other_->Execute("insert into t_seclocks (UserID, EntityType, EntityID) values ('someone else', 'Element', '" +
                  guid + "')");
  EXPECT_FALSE(Write(true, guid));
  EXPECT_FALSE(Write(false, guid));
  EXPECT_EQ(Rows("select UserID from t_seclocks"), "someone else|;");
  // With security off every row is another user's, whoever wrote it.
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(guid), LockStatusOtherUser);
}

VALDO_ON_BOTH_PATHS(UnsecuredLocks);
