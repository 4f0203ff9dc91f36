// Requirement statuses over real projects on a file and on a server: built-in and stored
// colours, the order and colour options written back, descriptions by path, and the stored
// name kept.
#include "projectfixture.h"
#include "refdata/refinfo.h"

using namespace tessaly;
using tessaly::testing::BothPaths;
using Table = std::vector<std::vector<std::string>>;

namespace {

// Runs each test over the direct connection and through the tool; Connection() is null for the
// latter and is passed to both the loading and the storing call.
class Statuses : public BothPaths {
 protected:
  com::ComPtr<RefInfo> Load() {
    auto data = com::MakeCom<RefInfo>();
    // A fatal assertion cannot be used in a function that returns a value, so after a failed load
    // the test goes on with whatever the registry holds.
    EXPECT_TRUE(data->GetStatus(Connection())) << data->GetLastError();
    return data;
  }
  // The name is put between the quotes as it is, so it must not contain an apostrophe. The
  // description 'd' gives the tests something to clear.
  void AddRow(const std::string& name) { Sql("insert into t_statustypes (Status, Description) values ('" + name + "', 'd')"); }
  void Colours(const std::string& text) {
    Sql("insert into t_genopt (AppliesTo, [Option]) values ('Status', '" + text + "')");
  }
  static int32_t ColourOf(RefInfo& data, const std::string& name) {
    for (size_t i = 0; i < data.StatusList().Count(); ++i)
      if (data.StatusList().At(i).get_Name() == name) return data.StatusList().At(i).get_Color();
    // Marks the test as failed without stopping it; -1 is none of the colours the tests expect.
    ADD_FAILURE() << "no status " << name;
    return -1;
  }
  // A missing row gives "", which is how a test checks that no option was written.
  std::string Option(const std::string& key) {
    return Value("select [Option] from t_genopt where AppliesTo = '" + key + "'");
  }
};

struct ColourCase {
  const char* option;  // the stored colour text, "" for none
  const char* status;
  int32_t colour;
};

class StatusColours : public tessaly::testing::CasesOnBackends<ColourCase, tessaly::testing::ProjectFixture> {};

}  // namespace

TEST_P(StatusColours, ComeFromTheOptionElseFromTheBuiltInTable) {
  const ColourCase& c = Param();
  // For "" no row is inserted at all, so those cases cover a missing option and not an empty one.
  if (*c.option) Sql(std::string("insert into t_genopt (AppliesTo, [Option]) values ('Status', '") + c.option + "')");
  Sql(std::string("insert into t_statustypes (Status) values ('") + c.status + "')");
  auto data = com::MakeCom<RefInfo>();
  ASSERT_TRUE(data->GetStatus(nullptr));
  ASSERT_EQ(data->StatusList().Count(), 1u);
  EXPECT_EQ(data->StatusList().At(0).get_Color(), c.colour);
}

// Without an option, Approved and 承認済 share a built-in colour, while Open is not in the table and
// gets 0. A stored colour wins over the built-in one, so Approved becomes 255, with name and
// colour in either order. Review without a stored colour gets 0, and the empty part between two
// commas is skipped.
INSTANTIATE_TEST_SUITE_P(Cases, StatusColours,
                         ::testing::Combine(::testing::Values(ColourCase{"", "Approved", 16744512},
                                                              ColourCase{"", "承認済", 16744512},
                                                              ColourCase{"", "Mandatory", 4227327},
                                                              ColourCase{"", "Open", 0},
                                                              ColourCase{"sName=Approved,sColor=255;", "Approved", 255},
                                                              ColourCase{"sColor=255,sName=Approved;", "Approved", 255},
                                                              ColourCase{"sName=Review;", "Review", 0},
                                                              ColourCase{"sName=Review,,sColor=7;", "Review", 7}),
                                            valdo::modeltool::testing::BothBackends()));

// The statuses come from the rows of t_statustypes; an option entry such as Approved only adds to
// a status that has a row and never creates one.
TEST_P(Statuses, AnEmptyTableGivesNoStatusesWhateverTheOptionsHold) {
  Colours("sName=Approved,sColor=255;");
  auto data = Load();
  EXPECT_EQ(data->StatusList().Count(), 0u);
}

TEST_P(Statuses, StoringWritesTheOrderAndColourTexts) {
  auto data = Load();
  for (auto [name, tpos, colour] : {std::tuple{"A", 1, 255}, std::tuple{"B", 2, 0}}) {
    auto status = data->AddNewObject(RefTypeRequirementStatus, name);
    ASSERT_TRUE(status);
    valdo::com::PutProperty(status.Get(), "Name", name);
    valdo::com::PutProperty(status.Get(), "Tpos", tpos);
    valdo::com::PutProperty(status.Get(), "Color", colour);
  }
  ASSERT_TRUE(data->UpdateStatus(Connection())) << data->GetLastError();
  // Each status gives one name=position entry here and one name and colour entry in the text
  // below, where the colour 0 of B is written out too. B=2; is what the reload turns back into
  // position 2.
  EXPECT_EQ(Option("dv_status"), "A=1;B=2;");
  EXPECT_EQ(Option("Status"), "sName=A,sColor=255;sName=B,sColor=0;");
  // A description that was never set is stored as NULL on both paths, unlike one that was set and
  // then cleared.
  EXPECT_EQ(Rows("select Status, Description from t_statustypes order by Status"), (Table{{"A", "<null>"}, {"B", "<null>"}}));
  auto again = Load();
  EXPECT_EQ(ColourOf(*again, "A"), 255);
  EXPECT_EQ(again->StatusList().At(1).get_Tpos(), 2);
}

TEST_P(Statuses, AClearedDescriptionIsEmptyThroughTheToolAndNullDirectly) {
  AddRow("Open");
  auto data = Load();
  data->StatusList().At(0).put_Description("");
  ASSERT_TRUE(data->UpdateStatus(Connection()));
  // The two paths store a cleared text differently, so code that looks for missing descriptions
  // has to accept both NULL and "".
  EXPECT_EQ(Value("select Description from t_statustypes"), Param() ? "<null>" : "");
}

TEST_P(Statuses, ADeletedStatusLosesItsRowAndItsOptionEntries) {
  AddRow("Open");
  AddRow("Done");
  auto data = Load();
  data->StatusList().At(0).Delete();
  // This status is added and deleted before it was ever stored, so storing must leave neither a
  // row nor an option entry for it.
  auto never = data->AddNewObject(RefTypeRequirementStatus, "Never");
  valdo::com::PutProperty(never.Get(), "Name", "Never");
  valdo::com::CallMethod(never.Get(), "Delete");
  ASSERT_TRUE(data->UpdateStatus(Connection()));
  EXPECT_EQ(Rows("select Status from t_statustypes"), (Table{{"Done"}}));
  // Done never got a position, so it is written with 0.
  EXPECT_EQ(Option("dv_status"), "Done=0;");
  // Storing also takes the deleted entries out of the list in memory, both Open and Never.
  EXPECT_EQ(data->StatusList().Count(), 1u);
}

TEST_P(Statuses, AStoredStatusKeepsItsName) {
  AddRow("Open");
  auto data = Load();
  // The setter accepts the new name; the refusal comes when the status is stored. The message is
  // kept by the status itself, so it is read from there and not from the registry.
  data->StatusList().At(0).put_Name("Opened");
  EXPECT_FALSE(data->UpdateStatus(Connection()));
  EXPECT_EQ(data->StatusList().At(0).GetLastError(),
            "The stored status \"Open\" keeps its name; it cannot become \"Opened\".");
  EXPECT_EQ(Rows("select Status from t_statustypes"), (Table{{"Open"}}));
  // The order text is not written either when a status is refused.
  EXPECT_EQ(Option("dv_status"), "");
}

TEST_P(Statuses, NamesDifferingInLetterCaseOnlyKeepTheFirst) {
  AddRow("Open");
  AddRow("open");
  auto data = Load();
  // The rows differ only in case and so share one key. The second is left out, and the load still
  // succeeds, as Load expects.
  EXPECT_EQ(data->StatusList().Count(), 1u);
  EXPECT_FALSE(data->AddNewObject(RefTypeRequirementStatus, "OPEN"));
}

VALDO_ON_BOTH_PATHS(Statuses);
