// Requirement types over real projects on a file and on a server: the rows with their note
// lines, the row keys of at most 12 characters, the order option and the maps to stereotypes.
#include "manager/globalvariables.h"
#include "projectfixture.h"
#include "refdata/refinfo.h"

using namespace tessaly;
using tessaly::testing::BothPaths;
using tessaly::testing::CapturedDebugOutput;
using tessaly::testing::OnBackends;
using tessaly::testing::ProjectFixture;
using Table = std::vector<std::vector<std::string>>;

namespace {

class Types : public BothPaths {
 protected:
  // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value. A
  // failed load is reported with the library's own error text, and the test goes on.
  com::ComPtr<RefInfo> Load() {
    auto data = com::MakeCom<RefInfo>();
    EXPECT_TRUE(data->GetTypes(Connection())) << data->GetLastError();
    return data;
  }
  // A new type set by name, as the options page sets it.
  static com::ComPtr<com::IDispatch> Add(RefInfo& data, const std::string& name, const std::string& stereotype = "") {
    // The object is only in memory until UpdateTypes writes it. When no stereotype is given, the
    // library takes the name for it, which is what the tests with a single name rely on.
    com::ComPtr<com::IDispatch> type = data.AddNewObject(RefTypeRequirementType, name);
    EXPECT_TRUE(type) << data.GetLastError();
    valdo::com::PutProperty(type.Get(), "Name", name);
    if (!stereotype.empty()) valdo::com::PutProperty(type.Get(), "Stereotype", stereotype);
    return type;
  }
  // Writes a row past the library, as a project may already hold it. Both texts go in unescaped,
  // so they must hold no apostrophe.
  void AddRow(const std::string& key, const std::string& notes) {
    Sql("insert into t_requiretypes (Requirement, Notes) values ('" + key + "', '" + notes + "')");
  }
  // NumericWeight is a numeric column: the "1.0" written reads back as 1 from a file, as 1.0
  // from a server (which keeps the scale written).
  Table TypeRows() { return Rows("select Requirement, Description, NumericWeight, Notes from t_requiretypes order by Requirement"); }
  const char* One() const { return OnServer() ? "1.0" : "1"; }
};

}  // namespace

// Name, stereotype and key are all "Goal", so neither a Stereotype nor a DorvaneLabel line is
// needed and Notes stays null. The order option still gets its entry, with position 0.
TEST_P(Types, ANewTypeNamedAsItsKeyHasNoNotes) {
  auto data = Load();
  Add(*data, "Goal");
  ASSERT_TRUE(data->UpdateTypes(Connection())) << data->GetLastError();
  EXPECT_EQ(TypeRows(), (Table{{"Goal", "<null>", One(), "<null>"}}));
  EXPECT_EQ(Value("select [Option] from t_genopt where AppliesTo = 'dv_type'"), "Goal=0;");
}

// "Business Rule" has 13 characters and the key takes 12, which gives "Business Rul". The key
// alone could no longer give back the name or the stereotype, so both are written as note lines,
// and the second load reads them from there.
TEST_P(Types, ALongStereotypeIsCutForTheKeyAndKeptInTheNotes) {
  auto data = Load();
  Add(*data, "Business Rule");
  ASSERT_TRUE(data->UpdateTypes(Connection()));
  EXPECT_EQ(TypeRows(), (Table{{"Business Rul", "<null>", One(), "Stereotype:Business Rule\r\nDorvaneLabel:Business Rule"}}));
  auto again = Load();
  RequirementType& type = again->TypeList().At(0);
  EXPECT_EQ(type.get_Name(), "Business Rule");
  EXPECT_EQ(type.get_Stereotype(), "Business Rule");
  EXPECT_EQ(type.get_TypeKey(), "Business Rul");
}

// The key leaves out the profile: "SysML1.4::requirement" gives "requirement", 11 characters, so
// nothing is cut. The maps are not symmetrical: the type is found by the stereotype without its
// profile, but the way back gives the full stereotype.
TEST_P(Types, AProfileStereotypeKeepsItsNameAfterTheProfileAsKey) {
  auto data = Load();
  auto type = Add(*data, "Requirement", "SysML1.4::requirement");
  EXPECT_EQ(valdo::com::CallMethod(type.Get(), "GetProfile").ToString(), "SysML1.4");
  ASSERT_TRUE(data->UpdateTypes(Connection()));
  EXPECT_EQ(TypeRows(), (Table{{"requirement", "<null>", One(), "Stereotype:SysML1.4::requirement\r\nDorvaneLabel:Requirement"}}));
  EXPECT_EQ(data->TypeOfStereotype("requirement"), "Requirement");
  EXPECT_EQ(data->StereotypeOfType("Requirement"), "SysML1.4::requirement");
}

// Both stereotypes cut to "Business Rul". The second gets a digit in place of its last character,
// "Business Ru1", so the key stays within 12 characters; it sorts first because "1" comes before
// "l".
TEST_P(Types, TwoStereotypesSharingTheirFirstTwelveCharactersGetTwoRows) {
  auto data = Load();
  Add(*data, "Business Rule");
  Add(*data, "Business Rules");
  ASSERT_TRUE(data->UpdateTypes(Connection())) << data->TypeList().At(1).GetLastError();
  EXPECT_EQ(Rows("select Requirement from t_requiretypes order by Requirement"), (Table{{"Business Ru1"}, {"Business Rul"}}));
  auto again = Load();
  ASSERT_EQ(again->TypeList().Count(), 2u);
  EXPECT_EQ(again->StereotypeOfType("Business Rules"), "Business Rules");
  EXPECT_EQ(again->StereotypeOfType("Business Rule"), "Business Rule");
  // Deleting one leaves the other's row.
  for (size_t i = 0; i < again->TypeList().Count(); ++i)
    if (again->TypeList().At(i).get_Name() == "Business Rule") again->TypeList().At(i).Delete();
  // UpdateTypes also writes the order option anew, without the deleted type. Its entries carry the
  // full stereotype and not the cut key, so the two types cannot be mixed up there.
  ASSERT_TRUE(again->UpdateTypes(Connection()));
  EXPECT_EQ(Rows("select Requirement from t_requiretypes"), (Table{{"Business Ru1"}}));
  EXPECT_EQ(Value("select [Option] from t_genopt where AppliesTo = 'dv_type'"), "Business Rules=0;");
}

// A row without a label line is named after its key. For Aim, the empty Stereotype line falls back
// to the key, both marked lines are taken out of the note, and the lines around them are joined
// again with one line break. Positions are found in the option by the full stereotype, profile
// included.
TEST_P(Types, NoteLinesGiveTheNameAndTheStereotypeAndTheRestIsTheNote) {
  AddRow("requirement", "Stereotype:SysML1.4::requirement");
  AddRow("Aim", "first\r\nDorvaneLabel:Objective\r\nStereotype:\r\nsecond");
  Sql("insert into t_genopt (AppliesTo, [Option]) values ('dv_type', 'Aim=2;SysML1.4::requirement=1;')");
  auto data = Load();
  ASSERT_EQ(data->TypeList().Count(), 2u);
  RequirementType& sysml = data->TypeList().At(0);
  EXPECT_EQ(sysml.get_Name(), "requirement");
  EXPECT_EQ(sysml.get_Stereotype(), "SysML1.4::requirement");
  EXPECT_EQ(sysml.get_Tpos(), 1);
  RequirementType& aim = data->TypeList().At(1);
  EXPECT_EQ(aim.get_Name(), "Objective");
  EXPECT_EQ(aim.get_Stereotype(), "Aim");
  EXPECT_EQ(aim.get_Note(), "first\r\nsecond");
  EXPECT_EQ(aim.get_Tpos(), 2);
}

// The type is left out of the list only; the count at the end shows that its row stays in the
// table.
TEST_P(Types, InSysMLModeProfileTypesAreLeftOutOfTheList) {
  AddRow("requirement", "Stereotype:SysML1.4::requirement");
  AddRow("Goal", "");
  Globals().SysMLMode = true;
  auto data = Load();
  ASSERT_EQ(data->TypeList().Count(), 1u);
  EXPECT_EQ(data->TypeList().At(0).get_Name(), "Goal");
  EXPECT_EQ(Value("select count(*) from t_requiretypes"), "2");
}

// The key stays "Goal" after the rename, so what refers to the stereotype still finds the type
// under its new name.
TEST_P(Types, RenamingAStoredTypeChangesOnlyItsLabelLine) {
  AddRow("Goal", "");
  auto data = Load();
  data->TypeList().At(0).put_Name("Objective");
  ASSERT_TRUE(data->UpdateTypes(Connection()));
  EXPECT_EQ(Rows("select Requirement, Notes from t_requiretypes"), (Table{{"Goal", "DorvaneLabel:Objective"}}));
  EXPECT_EQ(data->StereotypeOfType("Objective"), "Goal");
}

// The clash is logged for the one row and the load still succeeds, as Load() checks; the other
// types are not lost with it.
TEST_P(Types, StereotypesDifferingInLetterCaseOnlyKeepTheFirst) {
  AddRow("Goal", "");
  AddRow("goal", "");
  CapturedDebugOutput log;
  auto data = Load();
  EXPECT_EQ(data->TypeList().Count(), 1u);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "RefInfo::GetTypes AddErrHandler [goal]"), log.lines.end());
}

// The flag is a global that GetTypes sets as a side effect, which is why the second Load() is
// called without using its result.
TEST_P(Types, TheDefaultTypeIsPresentWhenATypeCarriesItsName) {
  auto none = Load();
  EXPECT_FALSE(Globals().DefaultTypePresent);
  EXPECT_EQ(none->TypeList().Count(), 0u);
  AddRow("Functional", "");
  Load();
  EXPECT_TRUE(Globals().DefaultTypePresent);
}

// The order option is one text of the form "Goal=0;", so "=" or ";" in a stereotype would make it
// unreadable. A name is checked when the object is added; a stereotype put later is caught by
// UpdateTypes, before a row is written.
TEST_P(Types, AStereotypeThatWouldSplitTheOrderTextIsRefused) {
  auto data = Load();
  EXPECT_FALSE(data->AddNewObject(RefTypeRequirementType, "a=b"));
  auto type = Add(*data, "Fine");
  valdo::com::PutProperty(type.Get(), "Stereotype", "x;y");
  EXPECT_FALSE(data->UpdateTypes(Connection()));
  EXPECT_EQ(Value("select count(*) from t_requiretypes"), "0");
}

// File-only: the repair is for notes an SQLite file stored in one line.
TEST_F(ProjectFixture, OnSqliteNotesWrittenInOneLineAreRepairedBeforeTheLoad) {
  // Two blanks stand where the line break between the two note lines belongs.
  Sql("insert into t_requiretypes (Requirement, Notes) values ('requirement', "
      "'Stereotype:SysML1.4::requirement  DorvaneLabel:Requirement')");
  // Two blanks in ordinary text must survive: they do not stand before a marked note line.
  Sql("insert into t_requiretypes (Requirement, Notes) values ('Plain', 'two  blanks')");
  CapturedDebugOutput log;
  auto data = com::MakeCom<RefInfo>();
  ASSERT_TRUE(data->GetTypes(nullptr));
  EXPECT_EQ(log.lines.front(), "RefInfo::GetTypes Replace double space to crlf.");
  // The table itself is repaired, not just the objects loaded from it.
  EXPECT_EQ(Value("select Notes from t_requiretypes where Requirement = 'requirement'"),
            "Stereotype:SysML1.4::requirement\r\nDorvaneLabel:Requirement");
  EXPECT_EQ(Value("select Notes from t_requiretypes where Requirement = 'Plain'"), "two  blanks");
  EXPECT_EQ(data->StereotypeOfType("Requirement"), "SysML1.4::requirement");
}

class TypeMaps : public OnBackends<ProjectFixture> {};

// The row has no Stereotype line, so its key serves as the stereotype, and it must be found with a
// capital letter and with the "Project::" prefix as well.
TEST_P(TypeMaps, AKeyEqualToItsStereotypeRequirementIsFoundUnderItsThreeNames) {
  Sql("insert into t_requiretypes (Requirement, Notes) values ('requirement', 'DorvaneLabel:Req')");
  auto data = com::MakeCom<RefInfo>();
  ASSERT_TRUE(data->GetTypes(nullptr));
  for (const char* stereotype : {"requirement", "Project::Requirement", "Requirement"})
    EXPECT_EQ(data->TypeOfStereotype(stereotype), "Req") << stereotype;
}

// The second type is missing from both directions of the map: its stereotype B finds no type
// either. The load itself still succeeds.
TEST_P(TypeMaps, TwoTypesOfOneNameMapOnlyTheFirst) {
  Sql("insert into t_requiretypes (Requirement, Notes) values ('A', 'DorvaneLabel:Same')");
  Sql("insert into t_requiretypes (Requirement, Notes) values ('B', 'DorvaneLabel:Same')");
  CapturedDebugOutput log;
  auto data = com::MakeCom<RefInfo>();
  ASSERT_TRUE(data->GetTypes(nullptr));
  EXPECT_EQ(data->StereotypeOfType("Same"), "A");
  EXPECT_EQ(data->TypeOfStereotype("B"), "");
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "RefInfo::MakeTypeNameStereotypeMap AddErrHandler [B]"),
            log.lines.end());
}

// A TEST_P body runs only through an instantiation, so a new parameterised fixture needs its own
// line here.
VALDO_ON_BOTH_PATHS(Types);
VALDO_ON_BOTH_BACKENDS(TypeMaps);
