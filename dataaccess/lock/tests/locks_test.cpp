// Security locks over a real project file with user security on and two users (alice, the
// library's login user, and bob on a second repository object), and the lock rows of a
// project without security.
#include <gtest/gtest.h>

#include <algorithm>

#include "debugcapture.h"
#include "lock/lockitemlist.h"
#include "modeltool/storage/baseproject.h"
#include "package/tests/openproject.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& head) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
}

class SecureLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("locks") / "secure.qtl").string();
    tool::storage::CreateBaseProject(path_);
    {
      auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
      ASSERT_TRUE(admin->OpenFile(path_)) << admin->GetLastError();
      auto security = admin->get_Security();
      aliceId_ = security->AddUser("alice", "Alice", "Archer", "a-pass");
      security->AddUser("bob", "Bob", "Baker", "b-pass");
      security->put_Enabled(true);
      admin->Exit();
    }
    OpenAsLibraryRepository(path_ + ";User=alice;Password=a-pass");
    Globals().UserSecurityEnabled = true;
    Globals().LoginUserID = Repository().GetCurrentLoginUser(true);
    ASSERT_EQ(Globals().LoginUserID, aliceId_);
    bob_ = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(bob_->OpenFile(path_ + ";User=bob;Password=b-pass")) << bob_->GetLastError();

    auto model = ItemAt<tool::IPackage>(Repository().get_Models(), 0);
    package_ = model->get_Packages()->AddNew("P", "Package").As<tool::IPackage>();
    ASSERT_TRUE(package_->Update());
    element_ = package_->get_Elements()->AddNew("R1", "Requirement").As<tool::IElement>();
    ASSERT_TRUE(element_->Update());
    guid_ = element_->get_ElementGUID();
  }
  void TearDown() override {
    bob_->Exit();
    CloseLibraryRepository();
  }

  std::string path_, aliceId_, guid_;
  ComPtr<tool::IRepository> bob_;
  ComPtr<tool::IPackage> package_;
  ComPtr<tool::IElement> element_;
};

}  // namespace

TEST_F(SecureLocks, TwoTakesTwoReleasesAndAThirdReleaseWarns) {
  CapturedDebugOutput debug;
  ASSERT_TRUE(LockFunctions::SetSecurityLock(true, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 1);
  EXPECT_EQ(Rows("select UserID, EntityID from t_seclocks"), aliceId_ + "|" + guid_ + "|;");
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(guid_), LockStatusLoginUser);

  ASSERT_TRUE(LockFunctions::SetSecurityLock(true, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 2);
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

  EXPECT_TRUE(LockFunctions::SetSecurityLock(false, LockFunctions::LockElement, element_.Get()));
  EXPECT_TRUE(HasLineStartingWith(debug.lines,
                                  "LockFunctions::CheckLockCountStatus WARNING!! duplicate unlock req GUID =[" + guid_ +
                                      "] input=[False] sec=[True] result=[True] inner status=[0]"));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 0);
}

TEST_F(SecureLocks, AnotherUsersLockRefusesAndNamesTheHolder) {
  auto bobsElement = bob_->GetElementByID(element_->get_ElementID());
  ASSERT_TRUE(bobsElement->ApplyUserLock()) << bobsElement->GetLastError();

  EXPECT_FALSE(LockFunctions::SetSecurityLock(true, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 0);
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(guid_), LockStatusOtherUser);
  EXPECT_EQ(LockFunctions::GetSecurityLockedUser(guid_), "Bob Baker");
}

TEST_F(SecureLocks, ALockTheLoginUserAlreadyHeldCountsAsOneLevelOfItsOwn) {
  ASSERT_TRUE(element_->ApplyUserLock());
  ASSERT_TRUE(LockFunctions::SetSecurityLock(true, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 2);
  ASSERT_TRUE(LockFunctions::SetSecurityLock(false, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "1|;");
  ASSERT_TRUE(LockFunctions::SetSecurityLock(false, LockFunctions::LockElement, element_.Get()));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "0|;");
}

TEST_F(SecureLocks, PackagesLockByTheirGuidAndUnknownKindsAreRefused) {
  ASSERT_TRUE(LockFunctions::SetSecurityLock(true, LockFunctions::LockPackage, package_.Get()));
  EXPECT_EQ(LockFunctions::GetLockCount(package_->get_PackageGUID()), 1);
  EXPECT_FALSE(LockFunctions::SetSecurityLock(true, 4, element_.Get()));
  Globals().UserSecurityEnabled = false;
  EXPECT_TRUE(LockFunctions::SetSecurityLock(true, 4, element_.Get()));
}

TEST_F(SecureLocks, AGuidWithAnApostropheStaysInsideItsLiteral) {
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus("x' or '1'='1"), LockStatusNone);
  ASSERT_TRUE(element_->ApplyUserLock());
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus("x' or '1'='1"), LockStatusNone);
  EXPECT_EQ(LockFunctions::GetSecurityLockedUser("x' or '1'='1"), "Unspecified");
}

TEST_F(SecureLocks, TheLockListHoldsElementsThenPackagesWithTheirHolders) {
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
  std::sort(items.begin(), items.begin() + 2);
  EXPECT_EQ(items[0], std::make_pair(IDFuctory::NewTLAID(TypeRequirement, element_->get_ElementID()),
                                     int16_t{LockStatusLoginUser}));
  EXPECT_EQ(items[1], std::make_pair(IDFuctory::NewTLAID(TypeRequirement, second->get_ElementID()),
                                     int16_t{LockStatusOtherUser}));
  EXPECT_EQ(items[2], std::make_pair(IDFuctory::NewTLAID(TypePackage, package_->get_PackageID()),
                                     int16_t{LockStatusOtherUser}));

  EXPECT_FALSE(list->GetAt(3));
  EXPECT_FALSE(HasLineStartingWith(debug.lines, "LockItemList::GetAt ErrHandler"));
  for (int32_t bad : {-1, 4}) {
    debug.lines.clear();
    EXPECT_FALSE(list->GetAt(bad));
    EXPECT_EQ(debug.lines, std::vector<std::string>{"LockItemList::GetAt ErrHandler [9][Subscript out of range]"});
  }
}

TEST_F(SecureLocks, AProjectOpenEmptiesEveryCount) {
  LockFunctions::SetLockCount(guid_, 3);
  LockFunctions::SetLockCount("{other}", 1);
  LockFunctions::ResetLockCounts();
  EXPECT_EQ(LockFunctions::GetLockCount(guid_), 0);
  EXPECT_EQ(LockFunctions::GetLockCount("{other}"), 0);
}

class UnsecuredLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("locks") / "plain.qtl").string();
    tool::storage::CreateBaseProject(path_);
    OpenAsLibraryRepository(path_);
    other_ = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(other_->OpenFile(path_));
  }
  void TearDown() override {
    other_->Exit();
    CloseLibraryRepository();
  }
  std::string path_;
  ComPtr<tool::IRepository> other_;
};

TEST_F(UnsecuredLocks, ASecondLockOfTheSameGuidIsRefusedAndAReleaseWithoutARowSucceeds) {
  const std::string guid = "{11111111-2222-3333-4444-555555555555}";
  EXPECT_TRUE(LockFunctions::SetSecurityLockWithNoSecurityProject(false, guid));
  ASSERT_TRUE(LockFunctions::SetSecurityLockWithNoSecurityProject(true, guid));
  EXPECT_EQ(Rows("select UserID, EntityType, EntityID from t_seclocks"),
            Repository().get_CurrentUser() + "|Element|" + guid + "|;");
  EXPECT_FALSE(LockFunctions::SetSecurityLockWithNoSecurityProject(true, guid));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "1|;");
  EXPECT_TRUE(LockFunctions::SetSecurityLockWithNoSecurityProject(false, guid));
  EXPECT_EQ(Rows("select count(*) from t_seclocks"), "0|;");
}

TEST_F(UnsecuredLocks, AnotherUsersRowRefusesTheReleaseAndStays) {
  const std::string guid = "{11111111-2222-3333-4444-555555555555}";
  other_->Execute("insert into t_seclocks (UserID, EntityType, EntityID) values ('someone else', 'Element', '" +
                  guid + "')");
  EXPECT_FALSE(LockFunctions::SetSecurityLockWithNoSecurityProject(true, guid));
  EXPECT_FALSE(LockFunctions::SetSecurityLockWithNoSecurityProject(false, guid));
  EXPECT_EQ(Rows("select UserID from t_seclocks"), "someone else|;");
  // With security off every row is another user's, whoever wrote it.
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(guid), LockStatusOtherUser);
}
