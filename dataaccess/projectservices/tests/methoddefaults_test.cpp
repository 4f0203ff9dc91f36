// USDM defaults, diagram images and glossary terms made classes, over an opened fixture.
#include <gtest/gtest.h>

#include <fstream>

#include "idmap/idfuctory.h"
#include "manager/globalvariables.h"
#include "modeltool/collection.h"
#include "modeltool/diagram.h"
#include "package/tests/treebackends.h"
#include "projectservices/tests/servicesfixture.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// Checks three manager services on a small project opened in SetUp: filling in missing USDM
// options, saving a diagram as an image, and making classes from glossary terms. Each test
// prepares its rows or model objects first, calls the manager, and reads the outcome back from the
// tables, the file or the model. Options are stored as properties of the project's info element,
// which is where the helper looks for them.
class MethodDefaultsTest : public OnBackends<ServicesFixture> {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    OpenProject({.packages = 1, .requirements = 2, .tagsPerRequirement = 1, .relations = 0,
                 .historyPerRequirement = 0});
  }
  std::string Option(const std::string& name) {
    return Value("select \"Value\" from t_objectproperties where Object_ID = " +
                 std::to_string(fixture_.infoElementId) + " and Property = '" + name + "'");
  }
};

TEST_P(MethodDefaultsTest, UsdmOptionsAreAddedOnlyWhereMissingAndOnlyForUsdmProjects) {
  // The same call is made in three states: without a settings row, with a row that does not switch
  // USDM on, and with UseUSDM=True. Only the last may write options.
  manager_->CheckAndSetUSDMSettings();
  EXPECT_EQ(Option("RequirementListName"), "") << "no USDM_Options row";
  Exec("insert into t_xref(XrefID, Name, Type, Description) values('{X}', 'USDM_Options', 'Settings', 'False')");
  manager_->CheckAndSetUSDMSettings();
  EXPECT_EQ(Option("RequirementListName"), "") << "the row does not say True";

  Exec("update t_xref set Description = 'UseUSDM=True;' where XrefID = '{X}'");
  // Set before the call that adds the defaults, so that the loop can show a value already present
  // being kept.
  ASSERT_TRUE(manager_->SetOption("InitialType", "Mine"));
  manager_->CheckAndSetUSDMSettings();
  struct Case {
    const char* option;
    const char* value;
  };
  for (const Case& c : {Case{"InitialType", "Mine"}, Case{"AutoAddRelTypeFlag", "true"}, Case{"AutoAddRelType", "2"},
                        Case{"AddIDInDescription", "false"},
                        Case{"RequirementListItemList_USDMビュー", "664,177,218,65715,65716,65759,125537,125538,125539,"},
                        Case{"RequirementListName", "USDMビュー"}}) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(Option(c.option), c.value);
    // Read through the manager as well as from the table, so that a default which reached only one
    // of them is noticed.
    EXPECT_EQ(manager_->GetOptionByName(c.option), c.value);
  }
}

TEST_P(MethodDefaultsTest, ADiagramIsSavedAsAnImageAndOtherHandlesAreRefused) {
  auto package = Repository().GetPackageByID(static_cast<int32_t>(fixture_.rootPackageId));
  auto diagram = package->get_Diagrams()->AddNew("Overview", "Logical").As<tool::IDiagram>();
  ASSERT_TRUE(diagram->Update());
  // SaveDiagram takes a handle that carries the item type along with the key, not the bare diagram
  // ID.
  TLAID handle = IDFuctory::NewTLAID(TypeItemDiagram, IDFuctory::ToolKey(diagram->get_DiagramID()));
  std::string file = (valdo::testsupport::NewFolder("diagram") / "overview.png").string();
  ASSERT_TRUE(manager_->SaveDiagram(handle, file)) << manager_->GetLastError();
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // The first byte of a PNG file is not a letter; the name stands in bytes 1 to 3.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  manager_->SetOption("", "");  // leaves a last error to be kept
  std::string before = manager_->GetLastError();
  int32_t requirement = manager_->GetElementTLAIDByGUID(Requirement(0)->get_ElementGUID());
  // A requirement's handle and an empty file name are both refused with false alone: the earlier
  // error text must survive.
  EXPECT_FALSE(manager_->SaveDiagram(requirement, file));
  EXPECT_FALSE(manager_->SaveDiagram(handle, ""));
  EXPECT_EQ(manager_->GetLastError(), before);
}

TEST_P(MethodDefaultsTest, GlossaryTermsBecomeClasses) {
  auto terms = Repository().get_Terms();
  struct Term {
    const char* name;
    const char* meaning;
  };
  // No label, all labels, and only the English label. Mode 1 takes the alias from the 英語表記 line
  // and starts the notes after "説明: ", running on to the end of the text; without that label the
  // whole meaning is kept.
  const std::vector<Term> glossary = {
      {"Actor", "Someone outside"},
      {"Ledger", "読み: レジャー\r\n説明: The book of accounts\r\n英語表記: Ledger book\r\nother"},
      {"Tail", "英語表記: Tail end"},
  };
  for (const Term& t : glossary) {
    auto term = terms->AddNew(t.name, "Business").As<tool::ITerm>();
    term->put_Meaning(t.meaning);
    ASSERT_TRUE(term->Update());
  }
  int32_t packageId = static_cast<int32_t>(fixture_.packageIds[0]);
  // Both modes run over all terms, so each term yields two classes of the same name; the second
  // call does not reuse the first one's class.
  ASSERT_TRUE(manager_->MakeClassFromTerm(packageId, 0));
  ASSERT_TRUE(manager_->MakeClassFromTerm(packageId, 1));

  struct Case {
    const char* name;
    const char* rows;  // alias|notes of the two classes (mode 0, then mode 1)
  };
  for (const Case& c : {Case{"Actor", "|Someone outside;|Someone outside"},
                        Case{"Ledger", "|読み: レジャー\r\n説明: The book of accounts\r\n英語表記: Ledger book\r\nother;"
                                       "Ledger book|The book of accounts\r\n英語表記: Ledger book\r\nother"},
                        Case{"Tail", "|英語表記: Tail end;Tail end|英語表記: Tail end"}}) {
    SCOPED_TRACE(c.name);
    std::string rows;
    auto elements = Repository().GetPackageByID(packageId)->get_Elements();
    for (int32_t i = 0; i < elements->get_Count(); ++i) {
      auto e = elements->GetAt(i).As<tool::IElement>();
      if (e->get_Name() != c.name || e->get_Type() != "Class") continue;
      // Joined in collection order, mode 0 before mode 1. Notes are converted to plain text first,
      // because the expected values hold no formatting.
      rows += (rows.empty() ? "" : ";") + e->get_Alias() + "|" +
              Repository().GetFormatFromField("TXT", e->get_Notes());
    }
    EXPECT_EQ(rows, c.rows);
  }
}

VALDO_ON_BOTH_BACKENDS(MethodDefaultsTest);

}  // namespace
}  // namespace tessaly::testing
