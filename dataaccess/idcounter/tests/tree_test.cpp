// Renumbering, the ID mapper, child lists with their defaults, parent walks and package locks
// over real projects, on a file and on a server.
#include "elementlist/elementlist.h"
#include "idcounter/idmapper.h"
#include "idcounter/tests/counterproject.h"
#include "package/tests/treebackends.h"
#include "lock/lockfunctions.h"
#include "modeltool/security.h"
#include "modeltool/storage/baseproject.h"
#include "manager/referencetexts.h"

namespace tessaly::testing {
namespace {

using valdo::com::GetProperty;

// Reads the stored ID straight from the tool's property table, so a test can tell a saved ID from
// one that merely sits in the object. One row of one column comes back with its separators, which
// is why "KEEP" is expected as "KEEP|;".
std::string StoredID(int32_t elementId) {
  return Rows("select \"Value\" from t_objectproperties where Property = 'RequirementID' and Object_ID = " +
              std::to_string(elementId));
}

class Renumbering : public OnBackends<CounterProject> {};
class CounterTree : public OnBackends<CounterProject> {};

// Numbers inside an ID compare by value, so A-9 precedes A-10, although plain text order would
// reverse them. The empty ID comes first, upper case sorts before lower case (RB before Ra-1), and
// packages follow all requirements in the order they were added, P then Q.
TEST_P(Renumbering, SortPutsRequirementsFirstInTheOrderOfTheirIDs) {
  auto p = NewPackage(*root_, "P");
  auto q = NewPackage(*root_, "Q");
  auto list = valdo::com::MakeCom<ElementList>();
  list->Initialize(root_->get_TLAID());
  list->Add(AsDispatch(p.Get()));
  for (const char* id : {"A-9", "B", "A-10", "A-010x", "a-1"}) list->Add(AsDispatch(NewRequirement(*root_, id).Get()));
  list->Add(AsDispatch(q.Get()));
  list->Add(AsDispatch(NewRequirement(*root_, "").Get()));
  ASSERT_TRUE(list->SortByRequirementID());
  std::vector<std::string> order;
  for (int32_t i = 0; i < list->Count(); ++i) order.push_back(GetProperty(list->GetAt(i).Get(), "Name").ToString());
  EXPECT_EQ(order, (std::vector<std::string>{"R", "RA-9", "RA-10", "RA-010x", "RB", "Ra-1", "P", "Q"}));
}

// With automatic IDs off, ReAssignID must refuse before it touches anything: it returns false with
// an error text, and the old ID survives both in the object and in the database row.
TEST_P(Renumbering, RefusedWithoutAutomaticIDsAndNothingIsLost) {
  ids_->put_AutoIDType(AutoIDNone);
  auto p = NewPackage(*root_, "P");
  auto r = NewRequirement(*p, "KEEP");
  EXPECT_FALSE(p->ReAssignID());
  EXPECT_NE(p->GetLastError(), "");
  EXPECT_EQ(r->GetInnerRequirementID(), "KEEP");
  EXPECT_EQ(StoredID(ToolKeyOf(r->get_TLAID())), "KEEP|;");
}

// The new numbers follow the sorted old IDs: A-9 becomes 001 and A-10 becomes 002. A package with
// its own counter is left out of its parent's renumbering, so X-1 stays unchanged in memory and in
// the table.
TEST_P(Renumbering, ByPackageFollowsTheOldOrderAndSkipsASubPackageWithItsOwnCounter) {
  ids_->put_AutoIDType(AutoIDByPackage);
  auto p = NewPackage(*root_, "P");
  auto nine = NewRequirement(*p, "A-9");
  auto ten = NewRequirement(*p, "A-10");
  auto own = NewPackage(*p, "Own");
  ASSERT_TRUE(own->UpdatePackageAutoIDEnabled(true));
  auto kept = NewRequirement(*own, "X-1");
  ASSERT_TRUE(p->ReAssignID()) << p->GetLastError();
  EXPECT_EQ(nine->GetInnerRequirementID(), "001");
  EXPECT_EQ(ten->GetInnerRequirementID(), "002");
  EXPECT_EQ(StoredID(ToolKeyOf(ten->get_TLAID())), "002|;");
  EXPECT_EQ(kept->GetInnerRequirementID(), "X-1");
  EXPECT_EQ(StoredID(ToolKeyOf(kept->get_TLAID())), "X-1|;");
}

// The child is added through the tool's own interface and so starts without an ID.
// FillMissingDefaults supplies the category in either mode, but a number is drawn only when an
// automatic scheme is set.
TEST_P(CounterTree, ListedChildrenGetAnIDOnlyWhileAutomaticIDsAreOn) {
  auto parent = NewRequirement(*root_, "100");
  auto element = AddToolElement(root_->GetPackageTLID(), "child", "Requirement", ToolKeyOf(parent->get_TLAID()));
  ids_->put_AutoIDType(AutoIDNone);
  auto off = RequirementOf(element->get_ElementID());
  off->FillMissingDefaults();
  EXPECT_EQ(off->GetInnerRequirementID(), "");
  EXPECT_EQ(off->GetTagValue("RequirementCategory"), "Requirement");

  // Listing the children is not a pure read here: it gives the child an ID and saves it. The
  // number is 001 even though the parent carries 100, so the hand-set ID does not move the
  // category's counter.
  ids_->put_AutoIDType(AutoIDByCategory);
  auto children = parent->GetChildList();
  ASSERT_TRUE(children) << parent->GetLastError();
  ASSERT_EQ(children->Count(), 1);
  EXPECT_EQ(GetProperty(children->GetAt(0).Get(), "RequirementID").ToString(), "001");
  EXPECT_EQ(StoredID(element->get_ElementID()), "001|;");
  // A second call hands back the very same list object, so callers share one list per parent.
  EXPECT_EQ(parent->GetChildList().Get(), children.Get());
}

// Covers two parent walks that must both end when packages contain each other. Before the loop is
// made, the walk from B passes A and reaches the root, while a package outside that chain gives
// false. A TLAID of 0 counts as a parent of everything.
TEST_P(CounterTree, ParentWalksEndOnACycle) {
  auto a = NewPackage(*root_, "A");
  auto b = NewPackage(*a, "B");
  auto r = NewRequirement(*b, "1");
  EXPECT_TRUE(r->IsParentPackageTLID(root_->GetPackageTLID(), b->GetPackageTLID()));
  EXPECT_FALSE(r->IsParentPackageTLID(fixture_.packageIds[0], b->GetPackageTLID()));
  EXPECT_TRUE(r->IsSelfOrParentTLAID(0));

  // Makes A a child of B directly in the table, while B is already a child of A. The walk by
  // package ID then raises an error instead of running forever.
  Repository().Execute("update t_package set Parent_ID = " + std::to_string(b->GetPackageTLID()) +
                       " where Package_ID = " + std::to_string(a->GetPackageTLID()));
  EXPECT_THROW(r->IsParentPackageTLID(fixture_.packageIds[0], b->GetPackageTLID()), valdo::com::Error);
  // Closes the same loop on the objects, without saving. This walk does not raise: it answers
  // false for the root, which is no longer reachable, and still finds A, which lies on the loop.
  a->put_ParentTLAID(b->get_TLAID());
  EXPECT_FALSE(r->IsSelfOrParentTLAID(root_->get_TLAID()));
  EXPECT_TRUE(r->IsSelfOrParentTLAID(a->get_TLAID()));
}

// --- the ID mapper ---

class Mapper : public OnBackends<CounterProject> {
 protected:
  // Adds the category tag that InitRequirementIDMap depends on; a requirement without it gets no
  // entry in that map, as the "9" case below shows.
  valdo::com::ComPtr<Requirement> Categorised(const std::string& id) {
    auto r = NewRequirement(*root_, id);
    r->AddTagDirectly("RequirementCategory", "String", "Requirement");
    return r;
  }
  // Takes the prefix from the project's reference data, so the expected keys hold whatever prefix
  // the default category has.
  std::string Prefix() {
    return GetProperty(GlobalFunctions::FindRequirementCategory("", "", true).Get(), "Prefix").ToString();
  }
};

// Walks the mapper through its states: empty, ID map filled, GUID map filled, then one late
// addition. Before the first Init call, AddNewItemID refuses and lookups find nothing.
TEST_P(Mapper, FindsRequirementsByIDTextValueAndGUID) {
  auto one = Categorised("001");
  auto text = Categorised("A7");
  auto half = Categorised("2.5");
  auto uncategorised = NewRequirement(*root_, "9");
  auto mapper = valdo::com::MakeCom<IDMapper>();
  EXPECT_FALSE(mapper->AddNewItemID(one->get_TLAID()));
  EXPECT_FALSE(mapper->GetElementByRequirementID(Prefix() + "001"));

  // Fills the text and value keys together. "001" is found as 1 and "2.5" as 2, because values
  // round halves to even. GUID lookups stay empty until InitGUIDmap has run.
  ASSERT_TRUE(mapper->InitRequirementIDMap());
  EXPECT_EQ(mapper->GetElementByRequirementID(Prefix() + "001").Get(), AsDispatch(one.Get()).Get());
  EXPECT_EQ(mapper->GetElementByRequirementID(Prefix() + "A7").Get(), AsDispatch(text.Get()).Get());
  EXPECT_EQ(mapper->GetElementByRequirementIDValue(1).Get(), AsDispatch(one.Get()).Get());
  EXPECT_EQ(mapper->GetElementByRequirementIDValue(2).Get(), AsDispatch(half.Get()).Get());
  EXPECT_FALSE(mapper->GetElementByRequirementID(Prefix() + "9"));
  EXPECT_FALSE(mapper->GetElementByGUID(one->get_GUID()));

  // Unlike the ID map, the GUID map also holds requirements without a category. Keys match
  // exactly: neither the lower-case form nor the 36 characters without the enclosing braces are
  // found.
  ASSERT_TRUE(mapper->InitGUIDmap());
  EXPECT_EQ(mapper->GetElementByGUID(uncategorised->get_GUID()).Get(), AsDispatch(uncategorised.Get()).Get());
  std::string lower = one->get_GUID();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_FALSE(mapper->GetElementByGUID(lower));
  EXPECT_FALSE(mapper->GetElementByGUID(one->get_GUID().substr(1, 36)));

  // A requirement created after the maps were built is unknown until AddNewItemID registers it,
  // which adds both its text and its value key. No category tag is needed on this route.
  auto added = NewRequirement(*root_, "77");
  EXPECT_TRUE(mapper->AddNewItemID(added->get_TLAID()));
  EXPECT_EQ(mapper->GetElementByRequirementID(added->GetRequirementID()).Get(), AsDispatch(added.Get()).Get());
  EXPECT_EQ(mapper->GetElementByRequirementIDValue(77).Get(), AsDispatch(added.Get()).Get());
}

// Neither Init method is called here, yet plain ID and GUID lookups work afterwards, so
// AddPackageIDPrefixed fills those maps too. The package's ID goes in front of the full
// requirement ID, prefix included.
TEST_P(Mapper, PackagePrefixedKeysAreAddedBesideThePlainOnes) {
  auto p = NewPackage(*root_, "P");
  p->put_ID("PK");
  ASSERT_TRUE(p->Update()) << p->GetLastError();
  auto r = NewRequirement(*p, "001");
  r->AddTagDirectly("RequirementCategory", "String", "Requirement");
  auto mapper = valdo::com::MakeCom<IDMapper>();
  EXPECT_FALSE(mapper->AddPackageIDPrefixed());  // the fixture's requirements have no objects yet
  // Asking for each requirement creates its object, which is the precondition the refused call
  // above was lacking.
  for (int64_t id : fixture_.requirementIds) RequirementOf(id);
  ASSERT_TRUE(mapper->AddPackageIDPrefixed());
  EXPECT_EQ(mapper->GetElementByRequirementID("PK" + r->GetRequirementID()).Get(), AsDispatch(r.Get()).Get());
  EXPECT_EQ(mapper->GetElementByRequirementID(Prefix() + "001").Get(), AsDispatch(r.Get()).Get());
  EXPECT_EQ(mapper->GetElementByGUID(r->get_GUID()).Get(), AsDispatch(r.Get()).Get());
}

// One text and its expected value. Since -999 is the marker for "no value", a case cannot use it
// as a real expected number.
struct NumericCase {
  const char* name;
  const char* text;
  int32_t value;  // -999: not numeric
};
// GoogleTest finds this overload by its name and prints the case's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const NumericCase& c, std::ostream* out) { *out << c.name; }


class NumericIDs : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericIDs, ValueRoundsHalvesToEven) {
  std::optional<int32_t> value = NumericIDValue(GetParam().text);
  if (GetParam().value == -999)
    EXPECT_FALSE(value);
  else
    EXPECT_EQ(value, GetParam().value);
}

// The two halves pin the rounding rule: 2.5 goes down to 2 and 3.5 goes up to 4, each to the even
// neighbour. A hierarchical "1.2" reads as a decimal and gives 1, whereas "1-2" is not a number at
// all.
INSTANTIATE_TEST_SUITE_P(Texts, NumericIDs,
                         ::testing::Values(NumericCase{"zeros", "001", 1}, NumericCase{"half_down", "2.5", 2},
                                           NumericCase{"half_up", "3.5", 4}, NumericCase{"hierarchy", "1.2", 1},
                                           NumericCase{"blanks_sign", " -4 ", -4}, NumericCase{"letter", "A1", -999},
                                           NumericCase{"separator", "1-2", -999}, NumericCase{"empty", "", -999}),
                         [](const auto& info) { return std::string(info.param.name); });

// A number too large for int32_t raises an error; an empty result is kept for texts that are not
// numeric.
TEST(NumericIDsRange, BeyondThirtyTwoBitsRaises) { EXPECT_THROW(NumericIDValue("99999999999"), valdo::com::Error); }

// --- package locks ---

uint32_t g_now = 1;
// Stands in for the system clock, so the test can pass ten seconds without waiting. The value is
// never reset, so a second backend's run continues from where the first one ended.
uint32_t Now() { return g_now; }

// The answer is kept for ten seconds. It is first read at tick t with status 1; after the change
// to status 2 it is still true at t + 9999 and is worked out anew at t + 10001, giving false. The
// controlled package is the parent, so the state is inherited from above.
TEST_P(CounterTree, VersionControlAnswerStandsTenSecondsAndFollowsTheStatus) {
  Package::SetTickSourceForTests(&Now);
  auto controlled = AddToolPackage(root_->GetPackageTLID(), "VC");
  controlled->put_IsControlled(true);
  controlled->put_VersionControlStatus(1);
  ASSERT_TRUE(controlled->Update());
  auto inside = NewPackage(*PackageOf(controlled->get_PackageID()), "Inside");
  EXPECT_TRUE(inside->GetIsLockByVersionControl());
  controlled->put_VersionControlStatus(2);
  ASSERT_TRUE(controlled->Update());
  g_now += 9999;
  EXPECT_TRUE(inside->GetIsLockByVersionControl());
  g_now += 2;
  EXPECT_FALSE(inside->GetIsLockByVersionControl());

  auto outside = NewPackage(*root_, "Outside");
  EXPECT_FALSE(outside->GetIsLockByVersionControl());
  Package::SetTickSourceForTests(nullptr);
}

// Status 0 and an empty user name are the answers for "no lock", not signs of a failure.
TEST_P(CounterTree, WithoutUserSecurityEveryoneMayChangeAPackage) {
  auto p = NewPackage(*root_, "P");
  EXPECT_TRUE(p->IsCanAddDelChildBySecurity());
  EXPECT_EQ(p->GetSecurityLockStatus(), 0);
  EXPECT_EQ(p->GetSecurityLockedUser(), "");
}

// A project with user security: alice is the login user, bob a second user.
class SecurePackages : public ::testing::TestWithParam<valdo::modeltool::testing::Backend> {
 protected:
  // Order matters: an administrator's session creates the users, turns security on and closes, and
  // only then is the project opened as alice. Bob gets a separate repository object, so his locks
  // belong to another user.
  void SetUp() override {
    path_ = valdo::modeltool::testing::NewLocation(GetParam(), "secure", "secure.qtl");
    tool::storage::CreateBaseProject(path_);
    {
      auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
      ASSERT_TRUE(admin->OpenFile(path_)) << admin->GetLastError();
      auto security = admin->get_Security();
      security->AddUser("alice", "Alice", "Archer", "a-pass");
      security->AddUser("bob", "Bob", "Baker", "b-pass");
      security->put_Enabled(true);
      admin->Exit();
    }
    OpenAsLibraryRepository(valdo::modeltool::testing::WithProjectItems(path_, ";User=alice;Password=a-pass"));
    Globals().UserSecurityEnabled = true;
    Globals().LoginUserID = Repository().GetCurrentLoginUser(true);
    ProjectReference::ResetAtOpen();
    ProjectReference::ReadAtPreRead(nullptr);
    auto toolCounter = valdo::com::MakeCom<TLIDCounter>();
    toolCounter->Init("Requirement", "REQ", false);
    Globals().RequirementIDCounter = toolCounter.As<valdo::com::IDispatch>();
    auto ids = valdo::com::MakeCom<AutoIDCounter>();
    // Automatic IDs stay off, so the lock tests do not draw numbers.
    ids->put_AutoIDType(AutoIDNone);
    Globals().CurrentAutoIDCounter = ids.As<valdo::com::IDispatch>();
    bob_ = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(bob_->OpenFile(valdo::modeltool::testing::WithProjectItems(path_, ";User=bob;Password=b-pass")))
        << bob_->GetLastError();
    auto model = ItemAt<tool::IPackage>(Repository().get_Models(), 0);
    top_ = Registered(model->get_Packages()->AddNew("Top", "Package").As<tool::IPackage>());
    sub_ = Registered(top_->ToolPackage().get_Packages()->AddNew("Sub", "Package").As<tool::IPackage>());
    auto element = top_->ToolPackage().get_Elements()->AddNew("R", "Requirement").As<tool::IElement>();
    ASSERT_TRUE(element->Update());
    requirementGuid_ = element->get_ElementGUID();
  }
  // These globals outlive the fixture, so they are put back here or later tests would run with
  // security on. The counters are released before the repository closes.
  void TearDown() override {
    Globals().UserSecurityEnabled = false;
    Globals().RequireLockFlag = false;
    Globals().RequirementIDCounter.Reset();
    Globals().CurrentAutoIDCounter.Reset();
    ProjectReference::ReleaseAtClose();
    bob_->Exit();
    CloseLibraryRepository();
  }
  // The tool package is saved before it is wrapped, and the wrapper is then registered with
  // DataFactory so that library code can find this object.
  valdo::com::ComPtr<Package> Registered(const valdo::com::ComPtr<tool::IPackage>& package) {
    EXPECT_TRUE(package->Update());
    auto p = valdo::com::MakeCom<Package>();
    p->SetAttributes(package);
    DataFactory::RegisterObject(valdo::com::ComPtr<valdo::com::IDispatch>(static_cast<_Package*>(p.Get())));
    return p;
  }

  // The GUID belongs to a requirement lying directly in top_, used to see whether a package lock
  // reaches its elements.
  std::string path_, requirementGuid_;
  valdo::com::ComPtr<tool::IRepository> bob_;
  valdo::com::ComPtr<Package> top_, sub_;
};

// The second argument decides whether child packages are included; elements of the package itself
// are locked either way. Status 2 means held by the login user, 0 means free. The unlock in
// between makes sure the later result for Sub comes from the recursive call.
TEST_P(SecurePackages, ChangeSecurityLockWalksChildPackagesOnlyWhenAsked) {
  EXPECT_EQ(top_->ChangeSecurityLock(true, false), 0) << top_->GetLastError();
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(top_->get_GUID()), 2);
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(requirementGuid_), 2);
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(sub_->get_GUID()), 0);
  EXPECT_EQ(top_->ChangeSecurityLock(false, false), 0);
  EXPECT_EQ(top_->ChangeSecurityLock(true, true), 0);
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(sub_->get_GUID()), 2);
  EXPECT_EQ(top_->ChangeSecurityLock(false, true), 0);
  EXPECT_EQ(LockFunctions::GetSecurityLockStatus(sub_->get_GUID()), 0);
}

// Result 1 means another user holds the package itself, and the error text names that user. Result
// 2 means child packages are held, and the text lists them, each after a line break. Bob releases
// Top first so that only Sub blocks the second attempt.
TEST_P(SecurePackages, AnotherUsersLocksAreNamedAndListed) {
  ASSERT_TRUE(bob_->GetPackageByGuid(top_->get_GUID())->ApplyUserLock());
  EXPECT_EQ(top_->ChangeSecurityLock(true, true), 1);
  EXPECT_EQ(top_->GetLastError(), "Bob Baker");
  ASSERT_TRUE(bob_->GetPackageByGuid(top_->get_GUID())->ReleaseUserLock());

  ASSERT_TRUE(bob_->GetPackageByGuid(sub_->get_GUID())->ApplyUserLock());
  EXPECT_EQ(top_->ChangeSecurityLock(true, true), 2);
  EXPECT_EQ(top_->GetLastError(), "\r\nSub");
}

// While RequireLock is on, adding and deleting needs the user's own lock, taken through
// ChangeSecurityLock. SetExclusiveLock(false) then reports success but leaves that lock in place,
// as the status of 2 shows.
TEST_P(SecurePackages, AddingAndDeletingFollowsTheLockPolicy) {
  EXPECT_EQ(top_->GetSecurityLockStatus(), 0);  // RequireLock off
  EXPECT_TRUE(top_->IsCanAddDelChildBySecurity());
  Globals().RequireLockFlag = true;
  EXPECT_FALSE(top_->IsCanAddDelChildBySecurity());
  EXPECT_FALSE(top_->SetExclusiveLock(true));  // never locks while RequireLock is on
  ASSERT_EQ(top_->ChangeSecurityLock(true, false), 0);
  EXPECT_TRUE(top_->IsCanAddDelChildBySecurity());
  EXPECT_TRUE(top_->SetExclusiveLock(false));
  EXPECT_EQ(top_->GetSecurityLockStatus(), 2);
  EXPECT_EQ(top_->GetSecurityLockedUser(), "Alice Archer");
  Globals().RequireLockFlag = false;
  EXPECT_TRUE(top_->SetExclusiveLock(true));
}

// A TEST_P suite runs nothing until it is instantiated, so a new backend suite needs its own line
// here.
VALDO_ON_BOTH_BACKENDS(Renumbering);
VALDO_ON_BOTH_BACKENDS(CounterTree);
VALDO_ON_BOTH_BACKENDS(Mapper);
VALDO_ON_BOTH_BACKENDS(SecurePackages);

}  // namespace
}  // namespace tessaly::testing
