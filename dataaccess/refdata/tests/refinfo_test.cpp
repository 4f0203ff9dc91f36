// The registry RefInfo: reading the lists one entry per call, adding, writing and cancelling
// by kind, the usage check, the option texts and the category order.
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "projectfixture.h"
#include "refdata/optiontexts.h"
#include "refdata/refinfo.h"

using namespace tessaly;
using tessaly::testing::BothPaths;
using tessaly::testing::CapturedDebugOutput;
using tessaly::testing::CasesOnBackends;
using tessaly::testing::OnBackends;
using tessaly::testing::ProjectFixture;
using Table = std::vector<std::vector<std::string>>;

namespace {

// Adds to the project what the registry tests share: a registry with all its lists read, and
// elements whose status, stereotype and category count as uses of the names in those lists.
class RegistryProject : public ProjectFixture {
 protected:
  com::ComPtr<RefInfo> LoadAll(DbConnection* connection = nullptr) {
    auto data = com::MakeCom<RefInfo>();
    // The result is not checked, because one test loads without any repository. A load that fails
    // elsewhere shows up only as missing entries.
    data->ReadAll(connection);
    return data;
  }
  // An element of the tool that holds requirements, with its status, stereotype and category.
  void AddElement(const std::string& type, const std::string& status, const std::string& stereotype,
                  const std::string& category) {
    // Names such as O'Brien contain the SQL quote, so each value is escaped before it is put
    // between quotes.
    auto q = [](const std::string& text) { return "'" + GlobalFunctions::EscapeSQLString(text) + "'"; };
    Sql("insert into t_object (Object_Type, Name, Status, Stereotype) values (" + q(type) + ", 'e', " + q(status) +
        ", " + q(stereotype) + ")");
    // The highest Object_ID is that of the element inserted just above, so the two statements must
    // stay together and in this order.
    Sql("insert into t_objectproperties (Object_ID, Property, [Value]) values ((select max(Object_ID) from t_object), "
        "'RequirementCategory', " + q(category) + ")");
  }
};

class Registry : public OnBackends<RegistryProject> {};

}  // namespace

TEST_P(Registry, ATextListIsReadOneEntryPerCallAndAReadPastTheEndFails) {
  for (const char* role : {"Analyst", "Owner", "Tester"}) Sql(std::string("insert into t_projectroles (Role) values ('") + role + "')");
  auto data = LoadAll();
  EXPECT_EQ(data->GetReferenceInfo(RefTypeRole), "Analyst");
  EXPECT_EQ(data->GetReferenceInfo(RefTypeNextItem), "Owner");
  EXPECT_EQ(data->GetReferenceInfo(RefTypeNextItem), "Tester");
  // The first read after the last entry returns an empty text without an error; that is the normal
  // end of a walk. Only a further read, below, fails with error 91.
  EXPECT_EQ(data->GetReferenceInfo(RefTypeNextItem), "");
  EXPECT_EQ(data->GetLastError(), "");
  // Capturing starts here so that the log holds the line of the failing call alone.
  CapturedDebugOutput log;
  EXPECT_EQ(data->GetReferenceInfo(RefTypeNextItem), "");
  EXPECT_EQ(data->GetLastError(), "Object variable or With block variable not set");
  EXPECT_EQ(log.lines, std::vector<std::string>{
                           "RefInfo::GetReferenceInfo ErrHandler [91][Object variable or With block variable not set]"});
}

TEST_P(Registry, ObjectKindsAreNoTextsAndTextKindsNoObjects) {
  auto data = LoadAll();
  // These three kinds are lists of objects and can only be walked with GetReferenceInfoObject. The
  // text call returns "" for them, which looks like an empty list, so the caller needs
  // GetLastError to tell the two apart.
  for (int32_t kind : {RefTypeRequirementType, RefTypeRequirementStatus, RefTypeRequirementCategory}) {
    CapturedDebugOutput log;
    EXPECT_EQ(data->GetReferenceInfo(kind), "");
    EXPECT_EQ(data->GetLastError(), "ERROR");
    EXPECT_EQ(log.lines, std::vector<std::string>{"RefInfo::GetReferenceInfo ERROR [" + std::to_string(kind) + "]"});
  }
  CapturedDebugOutput log;
  EXPECT_FALSE(data->GetReferenceInfoObject(RefTypeTest));
  EXPECT_EQ(data->GetLastError(), "ERROR");
  // The 6 is the value of RefTypeTest, and the line carries the name of the inner method that
  // picks the list, not of the one called here.
  EXPECT_EQ(log.lines, std::vector<std::string>{"RefInfo::GetReferenceInfoObjectCollection ERROR [6]"});
}

TEST_P(Registry, AnEmptyTextEndsAListAndAnEmptyListAnswersAtOnce) {
  Sql("insert into t_projectroles (Role) values ('')");
  Sql("insert into t_projectroles (Role) values ('Later')");
  auto data = LoadAll();
  // Both entries are held, yet a caller that stops at the first empty text never gets to 'Later'.
  EXPECT_EQ(data->TextList(RefTypeRole).size(), 2u);
  EXPECT_EQ(data->GetReferenceInfo(RefTypeRole), "");
  EXPECT_EQ(data->GetReferenceInfo(RefTypeRTFTemplate), "");
  // Asking for the empty template list has replaced the walk over the roles; otherwise 'Later'
  // could come back here. Unlike a read beyond the end of a walk, this one leaves no error.
  EXPECT_EQ(data->GetReferenceInfo(RefTypeNextItem), "");
  EXPECT_EQ(data->GetLastError(), "");
}

TEST_P(Registry, TheTemplatesAreTheActiveStylesByName) {
  Sql("insert into t_document (DocID, DocName, ElementID, IsActive) values ('1', 'Zeta', 'VSDOCSTYLE', 1)");
  Sql("insert into t_document (DocID, DocName, ElementID, IsActive) values ('2', 'Alpha', 'VSDOCSTYLE', null)");
  Sql("insert into t_document (DocID, DocName, ElementID, IsActive) values ('3', 'Off', 'VSDOCSTYLE', 0)");
  Sql("insert into t_document (DocID, DocName, ElementID) values ('4', 'Baseline', 'Other')");
  auto data = LoadAll();
  // Zeta has IsActive 1 and Alpha has null, and both count as active; only 0 switches a style off.
  // Baseline is left out for its ElementID. Alpha comes first although it was inserted second.
  EXPECT_EQ(data->TextList(RefTypeRTFTemplate), (std::vector<std::string>{"Alpha", "Zeta"}));
}

TEST_P(Registry, ObjectListsAreReadByPositionFromTheLiveList) {
  Sql("insert into t_statustypes (Status) values ('Open')");
  auto data = LoadAll();
  com::ComPtr<com::IDispatch> first = data->GetReferenceInfoObject(RefTypeRequirementStatus);
  ASSERT_TRUE(first);
  EXPECT_EQ(valdo::com::GetProperty(first.Get(), "Name").ToString(), "Open");
  // The entry is added after the walk has begun and is still reached by the next call, since the
  // walk keeps a position in the list and no copy of it. The call after that ends the walk, and
  // one more sets the error.
  ASSERT_TRUE(data->AddNewObject(RefTypeRequirementStatus, "Added"));
  EXPECT_TRUE(data->GetReferenceInfoObject(RefTypeNextItem));
  EXPECT_FALSE(data->GetReferenceInfoObject(RefTypeNextItem));
  EXPECT_FALSE(data->GetReferenceInfoObject(RefTypeNextItem));
  EXPECT_EQ(data->GetLastError(), "Object variable or With block variable not set");
}

TEST_P(Registry, AddNewObjectRefusesATakenKeyAndIgnoresTextKinds) {
  Sql("insert into t_statustypes (Status) values ('open')");
  auto data = LoadAll();
  CapturedDebugOutput log;
  // Keys are compared without regard to letter case, so the stored 'open' blocks "Open". The
  // caller gets an empty pointer and the reason goes to the log.
  EXPECT_FALSE(data->AddNewObject(RefTypeRequirementStatus, "Open"));
  EXPECT_EQ(log.lines,
            std::vector<std::string>{
                "RefInfo::AddNewObject ErrHandler [457][This key is already associated with an element of this collection]"});
  data->GetReferenceInfo(RefTypeRequirementType);  // leaves "ERROR"
  // A text kind yields an empty pointer without touching the last error, so the "ERROR" left by
  // the call above is still there. GetLastError therefore says nothing about this refusal.
  EXPECT_FALSE(data->AddNewObject(RefTypeRole, "x"));
  EXPECT_EQ(data->GetLastError(), "ERROR");
}

TEST_P(Registry, AddStringTakesRealisationStereotypesOnlyAndStoresThemDirectly) {
  Sql("insert into t_stereotypes (Stereotype, AppliesTo) values ('trace', 'Realisation')");
  auto data = LoadAll();
  EXPECT_TRUE(data->AddString(RefTypeRealisationStereotype, "trace"));
  EXPECT_TRUE(data->AddString(RefTypeRealisationStereotype, "refine"));
  // A repeated text is still answered with true; it must not lead to a second row, which the query
  // at the end checks.
  EXPECT_TRUE(data->AddString(RefTypeRealisationStereotype, "refine"));
  EXPECT_FALSE(data->AddString(RefTypeRole, "x"));
  // The text lists that are only read have no writer, so Update answers false for them on either
  // backend.
  for (int32_t kind : {RefTypeRole, RefTypeRTFTemplate, RefTypeTest}) EXPECT_FALSE(data->Update(kind));

  if (OnServer()) {
    // A server project opened without the direct connection has no way to the table; a project
    // file, which never gets one, has a connection of its own opened on the file.
    CapturedDebugOutput log;
    EXPECT_FALSE(data->Update(RefTypeRealisationStereotype));
    EXPECT_EQ(data->GetLastError(), "Object variable or With block variable not set");
    EXPECT_EQ(log.lines.at(0).rfind("RefInfo::UpdateRealisationStereotype ErrHandler [91]", 0), 0u);
    Globals().DirectConnection = tessaly::testing::OpenDirectConnection(path_);
  }
  EXPECT_TRUE(data->Update(RefTypeRealisationStereotype)) << data->GetLastError();
  // 'trace' was stored already and 'refine' was added twice, yet each has one row.
  EXPECT_EQ(Rows("select Stereotype from t_stereotypes where AppliesTo = 'Realisation' order by rowid"),
            (Table{{"trace"}, {"refine"}}));
}

TEST_P(Registry, CancelRestoresTheEditsAndDropsTheNewEntries) {
  Sql("insert into t_requiretypes (Requirement) values ('Goal')");
  auto data = LoadAll();
  // An edited text and a deletion mark are two separate changes to one stored entry, and Cancel
  // has to undo both. The entry added below was never stored, so it is removed instead, which
  // brings the count back to 1.
  data->TypeList().At(0).put_Description("edited");
  data->TypeList().At(0).Delete();
  ASSERT_TRUE(data->AddNewObject(RefTypeRequirementType, "New"));
  EXPECT_TRUE(data->Cancel(RefTypeRequirementType));
  ASSERT_EQ(data->TypeList().Count(), 1u);
  EXPECT_EQ(data->TypeList().At(0).get_Description(), "");
  EXPECT_FALSE(data->TypeList().At(0).get_Deleted());
  EXPECT_FALSE(data->Cancel(RefTypeRole));
}

TEST_P(Registry, UpdateByKindWritesThroughTheListsWriter) {
  auto data = LoadAll();
  auto status = data->AddNewObject(RefTypeRequirementStatus, "Open");
  // AddNewObject takes the text as the key of the list; the name that is expected in the row is
  // put separately.
  valdo::com::PutProperty(status.Get(), "Name", "Open");
  // Called by name as a script would, with the kind alone: it selects the writer, and no
  // connection is handed over.
  EXPECT_TRUE(valdo::com::CallMethod(data.Get(), "Update", {RefTypeRequirementStatus}).ToBool());
  EXPECT_EQ(Rows("select Status from t_statustypes"), (Table{{"Open"}}));
}

// One question to the usage check: the kind, the name asked about, and the expected answer, where
// true means that no requirement uses the name.
struct UsageCase {
  int32_t kind;
  const char* info;
  bool unused;
};

class Usage : public CasesOnBackends<UsageCase, RegistryProject> {};

TEST_P(Usage, AnswersWhetherARequirementUsesTheName) {
  Sql("insert into t_requiretypes (Requirement, Notes) values ('requirement', 'Stereotype:SysML1.4::requirement')");
  Sql("insert into t_requiretypes (Requirement, Notes) values ('O''Brien', '')");
  AddElement("Requirement", "Men's", "O'Brien", "Cat's");
  AddElement("Requirement", "Open", "requirement", "Plain");
  // This element uses names that no requirement has. TargetObjectTypes is 'Requirement' here, so
  // its status and category must not count as uses.
  AddElement("Feature", "Feature's", "Feature'", "Feature's");
  auto data = LoadAll();
  const UsageCase& c = Param();
  EXPECT_EQ(data->IsNotUseInfo(c.kind, c.info), c.unused);
  // False also stands for a check that could not be made, so the error text matters: "User Info"
  // means the name is in use, while other texts report a failure.
  EXPECT_EQ(data->GetLastError(), c.unused ? "" : "User Info");
}

// O'Brien has no stereotype in its notes and is matched by its own name, while 'requirement' is
// matched although its notes hold SysML1.4::requirement and the element only the last part. An
// empty type name is reported as unused. Status names are compared exactly: "Men's" is in use,
// "men's" is not, unlike the keys of the lists, which ignore case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Usage,
    ::testing::Combine(::testing::Values(UsageCase{RefTypeRequirementType, "", true},
                                         UsageCase{RefTypeRequirementType, "O'Brien", false},
                                         UsageCase{RefTypeRequirementType, "requirement", false},
                                         UsageCase{RefTypeRequirementType, "Other", true},
                                         UsageCase{RefTypeRequirementStatus, "Men's", false},
                                         UsageCase{RefTypeRequirementStatus, "men's", true},
                                         UsageCase{RefTypeRequirementStatus, "Feature's", true},
                                         UsageCase{RefTypeRequirementCategory, "Cat's", false},
                                         UsageCase{RefTypeRequirementCategory, "Feature's", true}),
                       valdo::modeltool::testing::BothBackends()));

TEST_P(Registry, TheUsageCheckFollowsTheTargetTypesAndRefusesAListThatIsNoList) {
  AddElement("Feature", "Feature's", "x", "y");
  auto data = LoadAll();
  Globals().TargetObjectTypes = "'Requirement','Feature'";
  EXPECT_FALSE(data->IsNotUseInfo(RefTypeRequirementStatus, "Feature's"));
  // The setting has to be a list of quoted texts separated by commas. This value closes a bracket
  // and adds a condition, so it is refused with error 5 and the check answers false, the same as
  // for a name in use, although nothing uses "Nothing".
  Globals().TargetObjectTypes = "'Requirement') or (1=1";
  CapturedDebugOutput log;
  EXPECT_FALSE(data->IsNotUseInfo(RefTypeRequirementStatus, "Nothing"));
  EXPECT_EQ(data->GetLastError(), "MSG:502");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("RefInfo::IsUseInfo ErrHandler [5][Not a list of SQL texts", 0), 0u) << log.lines[0];
}

TEST_P(Registry, TheUsageCheckNeedsTheRepositoryAndAKindWithAQuery) {
  auto data = LoadAll();
  EXPECT_FALSE(data->IsNotUseInfo(RefTypeRole, "x"));
  EXPECT_EQ(data->GetLastError(), "ERROR");
  // The local pointer keeps the open repository alive while the global is empty. It is put back
  // right after the call, because TearDown has to close it through the global.
  auto repository = Globals().g_Repository;
  Globals().g_Repository.Reset();
  CapturedDebugOutput log;
  EXPECT_FALSE(data->IsNotUseInfo(RefTypeRequirementStatus, "x"));
  Globals().g_Repository = repository;
  EXPECT_EQ(data->GetLastError(), "g_Repository is nothing");
  EXPECT_EQ(log.lines, std::vector<std::string>{"RefInfo::IsNotUseInfo g_Repository is nothing"});
}

TEST_P(Registry, WithoutRepositoryOrConnectionTheLoadersAnswerFalseSilently) {
  auto repository = Globals().g_Repository;
  Globals().g_Repository.Reset();
  // Capturing begins before the load, so a line logged by any of the loaders would fail the test.
  CapturedDebugOutput log;
  auto data = LoadAll();
  Globals().g_Repository = repository;
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(data->TypeList().Count() + data->StatusList().Count() + data->CategoryList().Count(), 0u);
}

TEST_P(Registry, CategoriesSortByPositionAndEqualPositionsKeepTheirOrder) {
  KeyedList<RequirementCategory> list;
  int n = 0;
  for (int32_t tpos : {3, 1, 3, 2}) {
    auto c = com::MakeCom<RequirementCategory>();
    c->put_Name("c" + std::to_string(n++));
    c->put_Tpos(tpos);
    list.Add(c, c->get_Name());
  }
  KeyedList<RequirementCategory> sorted = RefInfo::SortCategoriesByTpos(list);
  std::vector<std::string> names;
  for (size_t i = 0; i < sorted.Count(); ++i) names.push_back(sorted.At(i).get_Name());
  // The positions 3, 1, 3, 2 belong to c0 to c3. Sorted, c1 (1) and c3 (2) come first, then c0 and
  // c2, which share 3 and stay in the order they were added.
  EXPECT_EQ(names, (std::vector<std::string>{"c1", "c3", "c0", "c2"}));
  // Sorting takes the entries out of the list it is given, so a caller must go on with the result
  // and not with its argument.
  EXPECT_TRUE(list.Empty());
}

// One option text, the format that selects its parser, and the entries expected from it. The name
// becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct ParseCase {
  const char* name;
  int format;
  const char* text;
  TextDictionary expected;
};

class OptionTextParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OptionTextParsing, GivesTheEntriesThatHaveBothParts) {
  const ParseCase& c = GetParam();
  TextDictionary parsed;
  if (c.format == StatusColourText)
    ConvertCollection(c.text, parsed);
  else
    ConvertCollection2(c.text, parsed);
  EXPECT_EQ(parsed, c.expected);
}

// An entry counts only with both parts: 'sName=Review' has no colour and 'performance' has no
// position, so both are dropped. In 'usability=3=4' the value ends at the second equals sign,
// giving 3. Keys are matched by exact case, so 'sname' is not taken for sName. When a part or an
// entry comes twice, the later one wins, as in sColor=1,sColor=2, which gives 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionTextParsing,
    ::testing::Values(
        ParseCase{"colour_and_name_without_colour", StatusColourText, "sName=Approved,sColor=16744512;sName=Review;",
                  {{"Approved", "16744512"}}},
        ParseCase{"empty_part_between", StatusColourText, "sName=A,,sColor=1;", {{"A", "1"}}},
        ParseCase{"later_part_wins", StatusColourText, "sName=A,sColor=1,sColor=2;", {{"A", "2"}}},
        ParseCase{"other_keys_ignored", StatusColourText, "sname=A,sColor=1;x=y;", {}},
        ParseCase{"positions", PositionListText, "functional=1;;performance;usability=3=4;",
                  {{"functional", "1"}, {"usability", "3"}}},
        ParseCase{"later_entry_replaces", PositionListText, "a=1;a=2;", {{"a", "2"}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

class OptionRows : public BothPaths {};

TEST_P(OptionRows, AreInsertedOnceUpdatedEverywhereAndReadFromTheFirst) {
  LastError last;
  // No row has this key yet, so the first write inserts one. The second row, added by hand below,
  // shows that a later write changes all rows of the key and inserts none.
  SetCollection(Connection(), "dv_status", "A=1;", last);
  EXPECT_EQ(Rows("select [Option] from t_genopt where AppliesTo = 'dv_status'"), (Table{{"A=1;"}}));
  Sql("insert into t_genopt (AppliesTo, [Option]) values ('dv_status', 'B=2;')");
  SetCollection(Connection(), "dv_status", "It's=3;", last);
  EXPECT_EQ(Rows("select [Option] from t_genopt where AppliesTo = 'dv_status'"), (Table{{"It's=3;"}, {"It's=3;"}}));
  // The two rows are equal by now, so the last is made different; reading It's=3 afterwards shows
  // that the first row is used and that the apostrophe was stored intact.
  Sql("update t_genopt set [Option] = 'B=2;' where rowid = (select max(rowid) from t_genopt)");
  TextDictionary read;
  GetCollection(Connection(), "dv_status", read, PositionListText, last);
  EXPECT_EQ(read, (TextDictionary{{"It's", "3"}}));
}

VALDO_ON_BOTH_PATHS(OptionRows);
VALDO_ON_BOTH_BACKENDS(Registry);
