// The manager's security, tagged-value definition, SysML, statistics and glossary members
// over real projects on a file and on a server, with user security on and off.
#include <gtest/gtest.h>

#include "connection/dbconnection.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/repository.h"
#include "options/tests/managerproject.h"
#include "package/tests/treebackends.h"
#include "refdata/tagattribute.h"
#include "services/termconvert.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

class Services : public OnBackends<ManagerProject> {};

// A project whose user security is on, with the users alice and bob; alice is logged in.
class SecureServices : public OnBackends<ManagerProject> {
 protected:
  // Sets up security in a separate repository session: the fixture's own is closed first, the
  // users and both flags are written, that session ends, and the project is reopened with alice's
  // login. The users are added before security is switched on, so that there is an account to log
  // in with.
  void SetUp() override {
    Open(false);
    CloseLibraryRepository();
    auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(path_)) << admin->GetLastError();
    auto security = admin->get_Security();
    aliceId_ = security->AddUser("alice", "Alice", "Archer", "a-pass");
    bobId_ = security->AddUser("bob", "Bob", "Baker", "b-pass");
    security->put_Enabled(true);
    security->put_RequireLock(true);
    admin->Exit();
    Reopen(";User=alice;Password=a-pass");
  }
  std::string aliceId_, bobId_;
};

TEST_P(Services, WithSecurityOffThereIsNoLoginUserAndNoLockPolicy) {
  CapturedDebugOutput log;
  EXPECT_FALSE(manager_->GetEnableUserSecurityStatus(false));
  EXPECT_TRUE(Logged(log, "TLManager::GetEnableUserSecurityStatus STATUS [False]"));
  // Sets the global flag to match the project before the login user is asked for. The empty last
  // error below shows that having no login user is an answer and not a failure.
  Globals().UserSecurityEnabled = false;
  EXPECT_EQ(manager_->GetLoginUserID(), "");
  EXPECT_FALSE(manager_->GetSecurityPolicyRequireLockStatus());
  EXPECT_EQ(manager_->GetLastError(), "");
}

TEST_P(SecureServices, WithSecurityOnTheFlagsAndTheLoginUserComeFromTheProject) {
  // The direct pass comes second, because the connection stays set once it is opened.
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct" : "tool");
    if (direct) Globals().DirectConnection = OpenDirectConnection(path_);
    EXPECT_TRUE(manager_->GetEnableUserSecurityStatus(direct));
    EXPECT_TRUE(manager_->GetSecurityPolicyRequireLockStatus());
    Globals().UserSecurityEnabled = true;
    CapturedDebugOutput log;
    EXPECT_EQ(manager_->GetLoginUserID(), aliceId_);
    EXPECT_TRUE(Logged(log, "TLManager::GetLoginUserID STATUS 1 [" + aliceId_ + "]"));
  }
}

// The wrong password is tried first, so the test also shows that a failed change does not stand in
// the way of a later correct one.
TEST_P(SecureServices, ALoginChangeKeepsTheUserOnAWrongPasswordAndSwitchesOnTheRightOne) {
  GlobalVariables& g = Globals();
  g.UserSecurityEnabled = true;
  // Starts from alice, so that a failed change has a known value to leave untouched.
  g.LoginUserID = manager_->GetLoginUserID();
  CapturedDebugOutput log;
  EXPECT_FALSE(manager_->ChangeLoginUserEx("bob", "wrong"));
  EXPECT_EQ(manager_->GetLastError(), "WrongPassword");
  EXPECT_EQ(g.LoginUserID, aliceId_);
  // Checked after the failed and after the successful change: neither may leave the dialog
  // suppression switched on.
  EXPECT_FALSE(Repository().get_SuppressSecurityDialog());

  EXPECT_TRUE(manager_->ChangeLoginUserEx("bob", "b-pass"));
  EXPECT_EQ(g.LoginUserID, bobId_);
  // The repository's own session must have changed user too, not just the global that holds the
  // ID.
  EXPECT_EQ(Repository().GetCurrentLoginUser(true), bobId_);
  EXPECT_FALSE(Repository().get_SuppressSecurityDialog());
  EXPECT_EQ(manager_->GetLoginUserName(), Repository().GetCurrentLoginUser(false));
  // Goes through the captured lines, since the password given to the call must not turn up in the
  // debug output.
  for (const std::string& line : log.lines) EXPECT_EQ(line.find("b-pass"), std::string::npos) << line;
}

TEST_P(SecureServices, TheLockCountOfTheLoginUserIsLoggedOverTheDirectConnection) {
  GlobalVariables& g = Globals();
  g.LoginUserID = aliceId_;
  {
    // A log of its own in an inner scope, so that the lines of this call are not mixed with those
    // of the second one.
    CapturedDebugOutput log;
    manager_->OutputLogSecurityLock();  // no direct connection: nothing
    EXPECT_FALSE(Logged(log, "TLManager::OutputLogSecurityLock ["));
  }
  // The lock is taken through the session in which alice is logged in, so the count logged for her
  // ID must be 1.
  auto model = Repository().get_Models()->GetAt(0).As<tool::IPackage>();
  auto package = model->get_Packages()->AddNew("Locked", "Package").As<tool::IPackage>();
  ASSERT_TRUE(package->Update());
  ASSERT_TRUE(package->ApplyUserLock()) << package->GetLastError();
  // From here on the same call has a connection to count over; its absence was what kept the first
  // call silent.
  g.DirectConnection = OpenDirectConnection(path_);
  CapturedDebugOutput log;
  manager_->OutputLogSecurityLock();
  EXPECT_TRUE(Logged(log, "TLManager::OutputLogSecurityLock [" + aliceId_ + "][1]"));
}

TEST_P(Services, SetTagAttributeReplacesOnlyItsEntryAndWritesOnlyChanges) {
  TagAttribute::Reset();
  // The first call leaves a definition whose detail text holds just this one entry.
  ASSERT_TRUE(manager_->SetTagAttribute("Weight", "Const", "Type="));
  std::string detail = "select Notes from t_propertytypes where Property = 'Weight'";
  EXPECT_EQ(Value(detail), "Type=Const;");
  EXPECT_EQ(manager_->GetTagAttribute("Weight", {}), "Const");

  // Puts the Type entry between two others, so that the next call shows that only its value
  // changes while the order and the line breaks stay.
  Repository().Execute(
      "update t_propertytypes set Notes = 'Values=a,b;\r\nType=Enum;\r\nDefault=a;' where Property = 'Weight'");
  ASSERT_TRUE(manager_->SetTagAttribute("Weight", "Memo", "Type="));
  EXPECT_EQ(Value(detail), "Values=a,b;\r\nType=Memo;\r\nDefault=a;");
  // A key that the text does not hold yet is appended on a line of its own.
  ASSERT_TRUE(manager_->SetTagAttribute("Weight", "1", "Size="));
  EXPECT_EQ(Value(detail), "Values=a,b;\r\nType=Memo;\r\nDefault=a;\r\nSize=1;");
  EXPECT_EQ(manager_->GetTagAttribute("Weight", {"Size="}), "1");
  // For an unknown property the answer depends on the request: "String" when no key is given, an
  // empty text when one is.
  EXPECT_EQ(manager_->GetTagAttribute("Unknown", {}), "String");
  EXPECT_EQ(manager_->GetTagAttribute("Unknown", {"Size="}), "");

  // The same values again store nothing: a changed row stays as it was changed outside.
  Repository().Execute("update t_propertytypes set Description = 'marked' where Property = 'Weight'");
  ASSERT_TRUE(manager_->SetTagAttribute("Weight", "1", "Size="));
  EXPECT_EQ(Value("select Description from t_propertytypes where Property = 'Weight'"), "marked");
  // The repeated calls must also not have added a second definition of the same name.
  EXPECT_EQ(Value("select count(*) from t_propertytypes where Property = 'Weight'"), "1");
}

TEST_P(Services, UserAttributesOfOtherCopiesGetTheFirstFreeNumber) {
  manager_->FindInfoPackage();
  // Leaves 60002 free between two numbers in use, so that the first gap can be told from the next
  // number after the highest.
  ASSERT_TRUE(manager_->SetOption("ExAttributes", "60001,60003,"));
  ASSERT_TRUE(manager_->SetOption("60001", "Cost"));
  ASSERT_TRUE(manager_->SetOption("60003", "Risk level"));
  // Cost is already registered under 60001 and must not get a second number; only Owner is new.
  for (const char* name : {"Cost", "Owner"}) {
    auto definition = Repository().get_PropertyTypes()->AddNew(name, "PropertyType").As<tool::IPropertyType>();
    definition->put_Detail("Type=String;\r\nDorvaneUserDefinedAttribute=True;");
    ASSERT_TRUE(definition->Update());
  }
  manager_->SyncPropertyTypes();
  // The new number goes to the end of the list, which is not sorted: 60002 follows 60003.
  EXPECT_EQ(manager_->GetOptionByName("ExAttributes"), "60001,60003,60002,");
  EXPECT_EQ(manager_->GetOptionByName("60002"), "Owner");
  manager_->SyncPropertyTypes();  // nothing new
  EXPECT_EQ(manager_->GetOptionByName("ExAttributes"), "60001,60003,60002,");
}

TEST_P(Services, EveryNumberInUseRegistersNothing) {
  manager_->FindInfoPackage();
  std::string all;
  // Takes all 99 numbers from 60001 to 60099, so no gap is left for the new definition.
  for (int key = 60001; key <= 60099; ++key) all += std::to_string(key) + ",";
  ASSERT_TRUE(manager_->SetOption("ExAttributes", all));
  auto definition = Repository().get_PropertyTypes()->AddNew("Late", "PropertyType").As<tool::IPropertyType>();
  definition->put_Detail("DorvaneUserDefinedAttribute=True;");
  ASSERT_TRUE(definition->Update());
  CapturedDebugOutput log;
  manager_->SyncPropertyTypes();
  // The failure is logged and does not reach the caller. The list must stay as it was, and 60100,
  // the next number after the range, must not be used.
  EXPECT_TRUE(Logged(log, "TLManager::SyncPropertyTypes ErrHandler ["));
  EXPECT_EQ(manager_->GetOptionByName("ExAttributes"), all);
  EXPECT_EQ(manager_->GetOptionByName("60100"), "");
}

TEST_P(Services, SysMLModeAndProfileVersion) {
  struct Case {
    const char* option;
    const char* technology;
    bool mode;
    const char* version;
  };
  // The option is compared with its case: "true" switches the mode on, "True" does not, even with
  // a profile in the project. The middle case has no profile row, so the mode is on with an empty
  // version.
  const Case cases[] = {
      {"true", "SysML1.3", true, "SysML1.3"}, {"true", nullptr, true, ""}, {"True", "SysML1.4", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Each case needs a fresh project: the profile row and the "text" definition left by the case
    // before would otherwise spoil the expected version and the count of 0.
    Open(true);
    if (c.technology)
      Repository().Execute(std::string("insert into t_xref (XrefID, Name, Type, Description) values ('{X}', "
                                       "'Stereotypes', 'element property', 'FQName=") +
                           c.technology + "::requirement;')");
    manager_->SetIsSysML(c.option);
    manager_->DetectSysMLVersion();
    EXPECT_EQ(Globals().SysMLMode, c.mode);
    EXPECT_EQ(Globals().SysMLProfileVersion, c.version);
    // The list of stereotypes is expected to be filled whether the mode is on or off.
    EXPECT_EQ(Globals().SysMLRequirementStereotypes.size(), 7u);
    EXPECT_EQ(Value("select count(*) from t_propertytypes where Property = 'text'"), c.mode ? "1" : "0");
  }
  // Writing the option switches the mode as well.
  ASSERT_TRUE(manager_->SetOption("IsSysML", "true"));
  EXPECT_TRUE(Globals().SysMLMode);
  EXPECT_EQ(Globals().SysMLProfileVersion, "SysML1.4");
}

TEST_P(Services, SpecialStatusesAreReadOverTheDirectConnectionOnly) {
  manager_->FindInfoPackage();
  ASSERT_TRUE(manager_->SetOption("ApproveStatus", "Approved"));
  ASSERT_TRUE(manager_->SetOption("InitialStatus", "Proposed"));
  // Marker values that no option holds: finding one afterwards means that the call has not written
  // the field.
  Globals().SpecialStatuses = {"x", "y", "z"};
  EXPECT_FALSE(manager_->GetSpecialStatuses());
  EXPECT_EQ(Globals().SpecialStatuses.Approve, "x");
  Globals().DirectConnection = OpenDirectConnection(path_);
  EXPECT_TRUE(manager_->GetSpecialStatuses());
  EXPECT_EQ(Globals().SpecialStatuses.Approve, "Approved");
  // No option was set for this one, so its marker is replaced by an empty text and not kept.
  EXPECT_EQ(Globals().SpecialStatuses.Finish, "");
  EXPECT_EQ(Globals().SpecialStatuses.Initial, "Proposed");
}

TEST_P(Services, GlossaryTermsWithPackedNamesBecomeLabelledMeanings) {
  auto terms = Repository().get_Terms();
  auto add = [&](const char* name, const char* meaning) {
    auto term = terms->AddNew(name, "Business").As<tool::ITerm>();
    term->put_Meaning(meaning);
    ASSERT_TRUE(term->Update());
  };
  // Has all six fields. The third one, "misc", must come out on the fifth line, after the
  // abbreviations and the English name.
  add("Order##order-reading##misc##ORD##Purchase order##PO", "What a customer asks for.");
  // Has only two fields; the lines of the four missing ones are still written, with nothing after
  // their labels.
  add("Short##s-reading", "Few parts.");
  add("Plain", "Left alone.");
  TermConvertModule::TermConvert();
  // Ordering by the ID returns the rows in the order in which they were added above.
  auto rows = Rows("select Term, Meaning from t_glossary order by GlossaryID");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "Order");
  EXPECT_EQ(rows[0][1],
            "ふりがな: order-reading\r\n略語: ORD\r\n英語表記: Purchase order\r\n英語略語: PO\r\nその他: misc\r\n"
            "説明: What a customer asks for.");
  EXPECT_EQ(rows[1][0], "Short");
  EXPECT_EQ(rows[1][1], "ふりがな: s-reading\r\n略語: \r\n英語表記: \r\n英語略語: \r\nその他: \r\n説明: Few parts.");
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Plain", "Left alone."}));
  TermConvertModule::TermConvert();  // converted terms stay as they are
  EXPECT_EQ(Rows("select Term, Meaning from t_glossary order by GlossaryID"), rows);
}

TEST_P(Services, StatusStatisticsOfThePackageTreeAndTheDailySnapshot) {
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct" : "tool");
    // A fresh project for each path, so that the rows and the snapshot of the first pass cannot
    // count in the second.
    Open(true);
    if (direct) Globals().DirectConnection = OpenDirectConnection(path_);
    ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
    std::string first = std::to_string(fixture_.requirementIds[0]);
    Repository().Execute(
        "update t_object set Status = 'Approved', Stereotype = 'functional', "
        "Style = 'Locked=true;' where Object_ID = " +
        first);
    Repository().Execute("insert into t_objectproperties (Object_ID, Property, \"Value\") values (" + first +
                         ", 'IsApproved', 'True'), (" + first + ", 'TimeLimit', '2001-01-01')");
    // With the handle 0 the answer is about the root package, as the name at its start shows. The
    // true asks for the daily snapshot that is looked up further down.
    std::string text = manager_->GetNowStateCount(0, true);
    ASSERT_FALSE(text.empty()) << manager_->GetLastError();
    std::string rootName = Value("select Name from t_package where tl_guid = '" + fixture_.rootPackageGuid + "'");
    EXPECT_EQ(text.substr(0, rootName.size() + 1), rootName + ",");
    std::string date = text.substr(rootName.size() + 1, 10);
    EXPECT_EQ(date[4], '/');
    EXPECT_EQ(date[7], '/');
    // The text is the name, a comma, ten characters of date and another comma, so the statistics
    // start at the name's length + 1 + 10 + 1, that is + 12.
    std::string statistics = text.substr(rootName.size() + 12);
    // Only the start is compared. The four requirements give C312=4; the limit in 2001, the style
    // text and the IsApproved row give 1 each for C315, C400 and C402.
    EXPECT_EQ(statistics.rfind("C312=4,C313=0,C314=0,C315=1,C564=0,C400=1,C401=0,C402=1,", 0), 0u) << statistics;
    EXPECT_NE(statistics.find("C320=[functional=1,],"), std::string::npos) << statistics;
    // The list is left open here, because the other requirements may add further statuses after
    // Approved.
    EXPECT_NE(statistics.find("C321=[Approved=1,"), std::string::npos) << statistics;
    EXPECT_EQ(statistics.substr(statistics.size() - 2), "],");
    std::string rootElement = "(select Object_ID from t_object where tl_guid = '" + fixture_.rootPackageGuid + "')";
    // The snapshot is a property of the root package's own element: the date is its name, the
    // statistics stand in the notes, and the value holds only "<memo>".
    auto snapshot = Rows("select \"Value\", Notes from t_objectproperties where Object_ID = " + rootElement +
                         " and Property = '" + date + "'");
    EXPECT_EQ(snapshot, (std::vector<std::vector<std::string>>{{"<memo>", statistics}}));
    // Again on the same day: the one snapshot is replaced.
    manager_->GetNowStateCount(0, true);
    EXPECT_EQ(
        Rows("select 1 from t_objectproperties where Object_ID = " + rootElement + " and Property = '" + date + "'")
            .size(),
        1u);
  }
}

TEST_P(Services, StatisticsOfAnEmptySubPackageAreZeroAndStoreNothing) {
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
  auto empty = Repository()
                   .GetPackageByID(static_cast<int32_t>(fixture_.rootPackageId))
                   ->get_Packages()
                   ->AddNew("Empty", "Package")
                   .As<tool::IPackage>();
  ASSERT_TRUE(empty->Update());
  // The manager takes a handle that also carries the object type, so the plain package ID has to
  // be converted first.
  int32_t handle = manager_->packageTLIDtoTLAID(empty->get_PackageID());
  std::string text = manager_->GetNowStateCount(handle, true);
  // The search starts at 6, just behind "Empty,", so it finds the comma after the date; what
  // follows is the statistics alone.
  EXPECT_EQ(text.substr(text.find(',', 6) + 1),
            "C312=0,C313=0,C314=0,C315=0,C564=0,C400=0,C401=0,C402=0,C319=0,C492=0,C318=0,C316=0,C565=0,C317=0,"
            "C320=[],C321=[],");
  // An underscore matches exactly one character, so the pattern finds any property named like a
  // date, on any element. There must be none, although the call asked for a snapshot.
  EXPECT_EQ(Value("select count(*) from t_objectproperties where Property like '____/__/__'"), "0");
  // A handle for which there is no package gives an empty text, which a caller can tell from the
  // zeros of an empty package.
  EXPECT_EQ(manager_->GetNowStateCount(TypePackage | 4711, false), "");
}

// Both fixtures need their own instantiation, as GoogleTest does not run a TEST_P whose fixture
// has none.
VALDO_ON_BOTH_BACKENDS(Services);
VALDO_ON_BOTH_BACKENDS(SecureServices);

}  // namespace
}  // namespace tessaly::testing
