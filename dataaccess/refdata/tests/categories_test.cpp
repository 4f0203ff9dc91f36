// Requirement categories over real projects on a file and on a server: the load and its
// repairs, the writer, and the counter draws, alone and by two users at once.
#include <set>
#include <sstream>

#include "manager/globalvariables.h"
#include "platform/win/process.h"
#include "projectfixture.h"
#include "refdata/refinfo.h"
#include "testsupport/sandbox.h"

using namespace tessaly;
using tessaly::testing::BothPaths;
using tessaly::testing::CapturedDebugOutput;
using tessaly::testing::CasesOnBackends;
using tessaly::testing::OnBackends;
using tessaly::testing::ProjectFixture;

namespace {

constexpr const char* kDefinition = "select Notes from t_propertytypes where Property='RequirementCategory'";

// Rows are planted with plain SQL before Load, so each test decides what the load finds. The texts
// are put between quotes unescaped and must not hold a single quote.
class Categories : public BothPaths {
 protected:
  void Define(const std::string& notes, const std::string& description = "PropertyType") {
    Sql("insert into t_propertytypes (Property, Notes, Description) values ('RequirementCategory', '" + notes +
        "', '" + description + "')");
  }
  // Behavior '3' and Namespace 'P-' differ from the '0' and '' that the load gives a row it
  // inserts itself, so the two kinds can be told apart.
  void AddRow(const std::string& xref, const std::string& name, const std::string& counter = "001") {
    Sql("insert into t_xref (XrefID, Name, Type, Visibility, Behavior, [Partition], Namespace) values ('" + xref +
        "', '" + name + "', 'DorvaneCategory', 'Requirement', '3', '" + counter + "', 'P-')");
  }
  // A registry loaded from the project.
  com::ComPtr<RefInfo> Load() {
    auto data = com::MakeCom<RefInfo>();
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; a failed load
    // is reported and the test goes on.
    EXPECT_TRUE(data->GetCategories(Connection())) << data->GetLastError();
    return data;
  }
  static std::vector<std::string> Names(RefInfo& data) {
    std::vector<std::string> names;
    for (size_t i = 0; i < data.CategoryList().Count(); ++i) names.push_back(data.CategoryList().At(i).get_Name());
    return names;
  }
  // The reference points into the registry's list, so the caller must keep the registry while
  // using it.
  static RequirementCategory& First(RefInfo& data) { return data.CategoryList().At(0); }
  // The XrefID is read along with the name to show which of several rows of one name has stayed.
  std::vector<std::vector<std::string>> XrefRows() {
    return Rows("select Name, XrefID from t_xref where Type = 'DorvaneCategory' order by rowid");
  }
};

}  // namespace

// The load itself writes here: the category is already stored when Load returns, so IsNew is
// false, and both the t_xref row and the definition can be read back.
TEST_P(Categories, AnEmptyProjectGetsTheDefaultCategoryAndItsDefinition) {
  auto data = Load();
  ASSERT_EQ(Names(*data), std::vector<std::string>{"Requirement"});
  RequirementCategory& c = First(*data);
  EXPECT_EQ(c.get_ObjectType(), "Requirement");
  EXPECT_EQ(c.get_IDCounter(), "001");
  EXPECT_EQ(c.get_Tpos(), 1);
  EXPECT_FALSE(c.IsNew());
  EXPECT_EQ(Value(kDefinition), "Type=Enum;\r\nValues=Requirement;");
  EXPECT_EQ(Value("select Description from t_propertytypes where Property='RequirementCategory'"), "PropertyType");
  EXPECT_EQ(Rows("select Name, Visibility, [Partition], Description from t_xref"),
            (std::vector<std::vector<std::string>>{{"Requirement", "Requirement", "001", "<null>"}}));
}

TEST_P(Categories, TheEnumerationOrdersTheRowsAndIsNotRewritten) {
  // The rows go in as A, B against the listed B, A, so the order can only come from the
  // enumeration. Positions count from 1, which puts A at 2. The description "mine" would be lost
  // if the load replaced the definition with its default one.
  Define("Type=Enum;\r\nValues=B,A;", "mine");
  AddRow("{A}", "A");
  AddRow("{B}", "B");
  auto data = Load();
  EXPECT_EQ(Names(*data), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(data->CategoryList().At(1).get_Tpos(), 2);
  EXPECT_EQ(Value(kDefinition), "Type=Enum;\r\nValues=B,A;");
  EXPECT_EQ(Value("select Description from t_propertytypes"), "mine");
}

// B is listed but has no row. The new row must stand between A and C in the list although it is
// the last one inserted.
TEST_P(Categories, AListedCategoryWithoutARowIsInsertedAndTheDefinitionRewritten) {
  Define("Type=Enum;\r\nValues=A,B,C;");
  AddRow("{A}", "A");
  AddRow("{C}", "C");
  auto data = Load();
  EXPECT_EQ(Names(*data), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Rows("select Visibility, Behavior, [Partition], Namespace, Description from t_xref where Name = 'B'"),
            (std::vector<std::vector<std::string>>{{"Requirement", "0", "001", "", "<null>"}}));
  // The new XrefID is not known beforehand, so only its length is checked.
  EXPECT_EQ(Value("select length(XrefID) from t_xref where Name = 'B'"), "38");
  EXPECT_EQ(Value(kDefinition), "Type=Enum;\r\nValues=A,B,C;");
}

// X is inserted first, so that its last place cannot come from the order of the rows.
TEST_P(Categories, AnUnlistedRowComesLastAndTheDefinitionStays) {
  Define("Type=Enum;\r\nValues=B,A;");
  AddRow("{X}", "X");
  AddRow("{A}", "A");
  AddRow("{B}", "B");
  auto data = Load();
  EXPECT_EQ(Names(*data), (std::vector<std::string>{"B", "A", "X"}));
  EXPECT_EQ(Value(kDefinition), "Type=Enum;\r\nValues=B,A;");
}

// The counters differ to show which row wins: the first one, with "007", is kept together with its
// value, and {A2} is deleted from the table.
TEST_P(Categories, ASecondRowOfOneNameIsRemoved) {
  Define("Type=Enum;\r\nValues=A;");
  AddRow("{A1}", "A", "007");
  AddRow("{A2}", "A", "001");
  auto data = Load();
  EXPECT_EQ(Names(*data), std::vector<std::string>{"A"});
  EXPECT_EQ(First(*data).get_IDCounter(), "007");
  EXPECT_EQ(XrefRows(), (std::vector<std::vector<std::string>>{{"A", "{A1}"}}));
}

// The list lacks its closing ";" and is not used: it would give B, A, but the result follows the
// rows, A, B.
TEST_P(Categories, ADefinitionWithoutItsEndGivesTheDatabaseOrder) {
  Define("Type=Enum;\r\nValues=B,A");
  AddRow("{A}", "A");
  AddRow("{B}", "B");
  auto data = Load();
  EXPECT_EQ(Names(*data), (std::vector<std::string>{"A", "B"}));
}

TEST_P(Categories, ANameDifferingInLetterCaseOnlyIsLeftOutWithoutStoppingTheLoad) {
  Define("Type=Enum;\r\nValues=A,B;");
  AddRow("{A}", "A");
  AddRow("{a}", "a");
  AddRow("{B}", "B");
  // The capture must exist before Load, because the line looked for is written during the load.
  CapturedDebugOutput log;
  auto data = Load();
  EXPECT_EQ(Names(*data), (std::vector<std::string>{"A", "B"}));
  // The row "a" is left out of the list only; all three rows are still in the table.
  EXPECT_EQ(Rows("select count(*) from t_xref").front().front(), "3");
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "RefInfo::GetCategories AddErrHandler [a]"), log.lines.end());
}

// One draw: the counter text in the row before it, the text CountUP returns and the text the row
// holds afterwards.
struct CounterCase {
  const char* stored;
  const char* drawn;
  const char* next;
};

class CategoryCounter : public CasesOnBackends<std::tuple<bool, CounterCase>, ProjectFixture> {};

TEST_P(CategoryCounter, DrawsTheStoredValueToItsWidthAndStoresTheNext) {
  auto [direct, c] = Param();
  // The connection must be open before GetCategories, which is handed the global one; without it
  // the load gets null and takes the tool's path.
  if (direct) Globals().DirectConnection = tessaly::testing::OpenDirectConnection(path_);
  Sql("insert into t_propertytypes (Property, Notes) values ('RequirementCategory', 'Type=Enum;\r\nValues=A;')");
  Sql(std::string("insert into t_xref (XrefID, Name, Type, Visibility, [Partition]) values ('{A}', 'A', "
                  "'DorvaneCategory', 'Requirement', '") +
      c.stored + "')");
  auto data = com::MakeCom<RefInfo>();
  ASSERT_TRUE(data->GetCategories(Globals().DirectConnection.get()));
  RequirementCategory& category = data->CategoryList().At(0);
  // The draw returns the value found, not the one after it. Object and row must then agree on the
  // next value.
  EXPECT_EQ(category.CountUP(), c.drawn);
  EXPECT_EQ(category.get_IDCounter(), c.next);
  EXPECT_EQ(Value("select [Partition] from t_xref where XrefID = '{A}'"), c.next);
}

// Two paths and four counters make eight runs on each backend. Leading zeros are kept ("0099" to
// "0100"), a full width grows ("999" to "1000"), and an empty counter draws "1".
INSTANTIATE_TEST_SUITE_P(Counters, CategoryCounter,
                         ::testing::Combine(::testing::Combine(::testing::Bool(),
                                                               ::testing::Values(CounterCase{"001", "001", "002"},
                                                                                 CounterCase{"0099", "0099", "0100"},
                                                                                 CounterCase{"999", "999", "1000"},
                                                                                 CounterCase{"", "1", "2"})),
                                            valdo::modeltool::testing::BothBackends()));

// The load accepts the counter "x1"; only the draw fails, and CountUP passes its error to the
// caller instead of handling it.
TEST_P(Categories, ACounterThatIsNoNumberFailsAndWritesNothing) {
  AddRow("{A}", "A", "x1");
  auto data = Load();
  EXPECT_THROW(data->CategoryList().At(0).CountUP(), valdo::com::Error);
  EXPECT_EQ(Value("select [Partition] from t_xref where XrefID = '{A}'"), "x1");
}

TEST_P(Categories, ARowRemovedByAnotherUserStartsAgainAtOneAndWritesNothing) {
  // Starts from no connection and opens one for the direct path only, as Param() is true there.
  Globals().DirectConnection.reset();
  if (Param()) Globals().DirectConnection = tessaly::testing::OpenDirectConnection(path_);
  AddRow("{A}", "A", "041");
  auto data = Load();
  Sql("delete from t_xref where XrefID = '{A}'");
  // The object was loaded with "041", so "001" shows that the draw goes by the table and not by
  // the loaded value. The count of 0 shows that the draw does not insert the row again.
  EXPECT_EQ(data->CategoryList().At(0).CountUP(), "001");
  EXPECT_EQ(Value("select count(*) from t_xref where Type = 'DorvaneCategory'"), "0");
}

// Two users opening a project without categories at once both make the default, and one of
// them stores it first: the other takes that row, its counter included, rather than a second.
TEST_P(Categories, ACategoryStoredMeanwhileByAnotherUserIsTakenNotStoredTwice) {
  Globals().DirectConnection.reset();
  if (Param()) Globals().DirectConnection = tessaly::testing::OpenDirectConnection(path_);
  AddRow("{A}", "A");
  auto data = Load();
  // Both objects are made while the table has no row of their names; the rows added below play the
  // other user, who stores first.
  auto saved = data->AddNewObject(RefTypeRequirementCategory, "Saved");
  auto drawn = data->AddNewObject(RefTypeRequirementCategory, "Drawn");
  ASSERT_TRUE(saved && drawn);
  valdo::com::PutProperty(saved.Get(), "Name", "Saved");
  valdo::com::PutProperty(drawn.Get(), "Name", "Drawn");
  AddRow("{S}", "Saved", "007");
  AddRow("{D}", "Drawn", "041");
  // AddNewObject returns the dispatch object, while CountUP is called on the class itself.
  auto* unstored = dynamic_cast<RequirementCategory*>(drawn.Get());
  ASSERT_TRUE(unstored);
  // The draw finds the row {D} by its name and continues its counter: 041 and 042 are drawn, and
  // 043 is left for the final check.
  EXPECT_EQ(unstored->CountUP(), "041");
  EXPECT_EQ(unstored->CountUP(), "042");
  valdo::com::PutProperty(saved.Get(), "Description", "mine");
  EXPECT_TRUE(data->UpdateCategories(Connection())) << data->GetLastError();
  EXPECT_EQ(valdo::com::GetProperty(saved.Get(), "IDCounter").ToString(), "007");
  // Three rows, one for each name, prove that neither the draw nor the update inserted a second
  // one.
  EXPECT_EQ(Rows("select XrefID, [Partition] from t_xref where Type = 'DorvaneCategory' order by XrefID"),
            (std::vector<std::vector<std::string>>{{"{A}", "001"}, {"{D}", "043"}, {"{S}", "007"}}));
}

class CategoryDraws : public OnBackends<ProjectFixture> {};

TEST_P(CategoryDraws, ACounterDrawnByAnotherUserIsSeenBeforeTheNextDraw) {
  Sql("insert into t_xref (XrefID, Name, Type, Visibility, [Partition]) values ('{A}', 'A', 'DorvaneCategory', "
      "'Requirement', '001')");
  auto mine = com::MakeCom<RefInfo>();
  auto theirs = com::MakeCom<RefInfo>();
  ASSERT_TRUE(mine->GetCategories(nullptr));
  ASSERT_TRUE(theirs->GetCategories(nullptr));
  // Three draws through the other registry leave "004" in the row.
  for (const char* expected : {"001", "002", "003"}) EXPECT_EQ(theirs->CategoryList().At(0).CountUP(), expected);
  // The loaded copy is not refreshed by the other user's draws. It still shows "001", yet the next
  // draw reads the row and returns "004".
  EXPECT_EQ(mine->CategoryList().At(0).get_IDCounter(), "001");
  EXPECT_EQ(mine->CategoryList().At(0).CountUP(), "004");
}

TEST_P(CategoryDraws, ADrawWritesTheCounterAloneAndLeavesPendingEditsPending) {
  Sql("insert into t_xref (XrefID, Name, Type, Visibility, [Partition], Description) values ('{A}', 'A', "
      "'DorvaneCategory', 'Requirement', '001', 'stored')");
  auto data = com::MakeCom<RefInfo>();
  ASSERT_TRUE(data->GetCategories(nullptr));
  RequirementCategory& category = data->CategoryList().At(0);
  category.put_Description("pending");
  // Delete only marks the object, so the row is still there for the draw to count on.
  category.Delete();
  EXPECT_EQ(category.CountUP(), "001");
  // The row keeps the description "stored" and only its counter moves to "002"; the edit stays in
  // the object.
  EXPECT_EQ(Rows("select Description, [Partition] from t_xref where XrefID = '{A}'"),
            (std::vector<std::vector<std::string>>{{"stored", "002"}}));
  EXPECT_EQ(category.get_Description(), "pending");
}

// Real processes are used, so that the draws compete in the database and not within one registry.
TEST_P(CategoryDraws, TwoUsersDrawingFromOneCategoryNeverGetTheSameNumber) {
  Sql("insert into t_xref (XrefID, Name, Type, Visibility, [Partition]) values ('{A}', 'A', 'DorvaneCategory', "
      "'Requirement', '0001')");
  constexpr int kDraws = 150;
  std::vector<std::unique_ptr<valdo::win::Process>> users;
  std::vector<std::string> outputs;
  // Both processes are started before either is waited for, which lets their draws overlap. Each
  // has its own output file, read only after it has ended.
  for (int i = 0; i < 2; ++i) {
    outputs.push_back((valdo::testsupport::SandboxDir() / ("user" + std::to_string(i) + ".txt")).string());
    valdo::win::ProcessOptions options;
    options.outputFile = outputs.back();
    users.push_back(
        valdo::win::Process::Start({CATEGORY_DRAWER_PATH, path_, "A", std::to_string(kDraws)}, options));
  }
  std::set<std::string> drawn;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(users[i]->Wait(std::chrono::seconds(300)), 0) << valdo::testsupport::ReadFile(outputs[i]);
    std::istringstream lines(valdo::testsupport::ReadFile(outputs[i]));
    int count = 0;
    // insert reports false for a text that is already in the set, so a number drawn twice fails
    // with that number in the message.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(drawn.insert(line).second) << line;
    EXPECT_EQ(count, kDraws);
  }
  EXPECT_EQ(drawn.size(), 2u * kDraws);
  // Texts of equal width sort like numbers, so the first and last entries are the lowest and
  // highest draws. 300 different values from 0001 to 0300 leave no gap, and 0301 is next.
  EXPECT_EQ(*drawn.begin(), "0001");
  EXPECT_EQ(*drawn.rbegin(), "0300");
  EXPECT_EQ(Value("select [Partition] from t_xref where XrefID = '{A}'"), "0301");
}

TEST_P(Categories, UpdateWritesTheEditsButNeverTheNameOfAStoredCategory) {
  AddRow("{A}", "A");
  auto data = Load();
  RequirementCategory& category = First(*data);
  // The apostrophe checks the quoting of values. The empty prefix must arrive as an empty text,
  // not as null, and the icon number lands in Behavior.
  category.put_Description("It's ours");
  category.put_Prefix("");
  category.put_IconID(12);
  EXPECT_TRUE(data->UpdateCategories(Connection())) << category.GetLastError();
  EXPECT_EQ(Rows("select Name, Description, Behavior, Namespace from t_xref"),
            (std::vector<std::vector<std::string>>{{"A", "It's ours", "12", ""}}));

  category.put_Name("B");
  CapturedDebugOutput log;
  // The refused rename must leave both the row and the enumeration as they were, with the reason
  // in the category's own GetLastError.
  EXPECT_FALSE(data->UpdateCategories(Connection()));
  EXPECT_EQ(category.GetLastError(), "The stored category \"A\" keeps its name; it cannot become \"B\".");
  EXPECT_EQ(XrefRows(), (std::vector<std::vector<std::string>>{{"A", "{A}"}}));
  EXPECT_EQ(Value(kDefinition), "Type=Enum;\r\nValues=A;");
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind with position 0 tests for a prefix, so only the start of the line is compared.
  EXPECT_EQ(log.lines[0].rfind("RequirementCategory::Update ErrHandler [5][", 0), 0u) << log.lines[0];
}

// The enumeration separates names by "," and ends at ";", so such a name would be read back as
// something else. It is refused at two points: when the object is added, and at the update when
// the name was set later.
TEST_P(Categories, ANameThatWouldSplitInTheEnumerationIsRefused) {
  auto data = Load();
  CapturedDebugOutput log;
  EXPECT_FALSE(data->AddNewObject(RefTypeRequirementCategory, "A,B"));
  EXPECT_EQ(data->GetLastError(), "The category name \"A,B\" cannot hold \",\", \";\", a line break.");
  auto added = data->AddNewObject(RefTypeRequirementCategory, "C");
  ASSERT_TRUE(added);
  valdo::com::PutProperty(added.Get(), "Name", "C;D");
  EXPECT_FALSE(data->UpdateCategories(Connection()));
  // The one row is the default category that the load stored in the empty project.
  EXPECT_EQ(Value("select count(*) from t_xref"), "1");
}

TEST_P(Categories, NewAndDeletedCategoriesReachTheRowsAndTheDefinition) {
  AddRow("{A}", "A");
  AddRow("{B}", "B");
  auto data = Load();
  auto added = data->AddNewObject(RefTypeRequirementCategory, "New");
  ASSERT_TRUE(added);
  valdo::com::PutProperty(added.Get(), "Name", "New");
  // Position 0 sorts the new category before B, which the load put at 2.
  valdo::com::PutProperty(added.Get(), "Tpos", 0);
  valdo::com::PutProperty(added.Get(), "Description", "O'Brien's");
  data->CategoryList().At(0).Delete();
  EXPECT_TRUE(data->UpdateCategories(Connection()));
  // After the update the deleted category is gone from the list as well as from the table and the
  // enumeration.
  EXPECT_EQ(Names(*data), (std::vector<std::string>{"New", "B"}));
  EXPECT_EQ(Value(kDefinition), "Type=Enum;\r\nValues=New,B;");
  EXPECT_EQ(Rows("select Name, Description from t_xref order by Name"),
            (std::vector<std::vector<std::string>>{{"B", "<null>"}, {"New", "O'Brien's"}}));
  EXPECT_FALSE(valdo::com::CallMethod(added.Get(), "IsNew").ToBool());
}

TEST_P(Categories, CancelBringsTheStoredValuesBackAndAnUnchangedUpdateWritesNothing) {
  AddRow("{A}", "A");
  auto data = Load();
  RequirementCategory& category = First(*data);
  EXPECT_TRUE(category.Update(Connection()));
  // A change made behind the object's back shows whether Update writes: it survives an update
  // without edits.
  Sql("update t_xref set Namespace = 'changed elsewhere'");
  EXPECT_TRUE(category.Update(Connection()));
  EXPECT_EQ(Value("select Namespace from t_xref"), "changed elsewhere");
  category.put_Prefix("Q-");
  EXPECT_TRUE(category.Cancel());
  EXPECT_EQ(category.get_Prefix(), "P-");
  EXPECT_TRUE(category.Update(Connection()));
  // Cancel restores the values but the object still counts as changed, so this update writes "P-"
  // over the other change.
  EXPECT_EQ(Value("select Namespace from t_xref"), "P-");
}

VALDO_ON_BOTH_PATHS(Categories);
// CategoryDraws varies only the backend, because its tests load with a null connection.
// CategoryCounter has its own instantiation above.
VALDO_ON_BOTH_BACKENDS(CategoryDraws);
