// Sysbrace over the stand-in's repository: the repository check, the compartment text by tool
// build, new SysML diagrams and drops from the project tree.
#include <gtest/gtest.h>

#include <cstdlib>

#include "apptesting.h"
#include "modeltool/event_properties.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/storage/fixture.h"
#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "platform/win/executable_image.h"
#include "platform/win/registry.h"
#include "sysbrace.h"
#include "testsupport/sandbox.h"

namespace dorvane::sysbrace {
namespace {

namespace com = valdo::com;
namespace mt = valdo::modeltool;
namespace win = valdo::win;
using com::ComPtr;
using com::Variant;

// Test text is written in UTF-8, while WrapCompartmentText counts UTF-16 units, so both the input
// and the result are converted.
std::u16string U(const std::string& s) { return valdo::text::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return valdo::text::Utf16ToUtf8(s); }

TEST(WrapCompartmentTextTest, BreaksAsTheTextKindAsks) {
  // A Japanese system: kana take two bytes there, so their text is cut at fixed places.
  setenv("VALDO_ANSI_CODEPAGE", "932", 1);
  // With width 10, "aaaa bbbb" has 9 units and " cccc" would make 14, so the break goes before the
  // space, which then opens the next line. A word of 21 units stays whole and the break waits for
  // the space after it. " four five" has exactly 10 units and still fits. Thirteen kana at width 5
  // give lines of 5, 5 and 3.
  struct Case {
    const char* text;
    int width;
    const char* wrapped;
  } cases[] = {
      {"short", 10, "short"},
      {"aaaa bbbb cccc", 10, "aaaa bbbb\r\n cccc"},
      {"averyveryverylongwordwithoutspaces", 10, "averyveryverylongwordwithoutspaces"},
      {"averyveryverylongword then", 10, "averyveryverylongword\r\n then"},
      {"one\r\ntwo three four five", 10, "one\r\ntwo three\r\n four five"},
      // Multi-byte text is cut at fixed places, CR LF counted as an existing break.
      {"あいうえおかきくけこさしす", 5, "あいうえお\r\nかきくけこ\r\nさしす"},
      {"あい\r\nうえおかきくけ", 5, "あい\r\nうえおかき\r\nくけ"},
  };
  for (const Case& c : cases) EXPECT_EQ(N(WrapCompartmentText(U(c.text), c.width)), c.wrapped) << c.text;
  // EXPECT_EQ does not leave the test on a mismatch, so this line is still reached and later tests
  // in the process do not inherit code page 932.
  unsetenv("VALDO_ANSI_CODEPAGE");
}

// The debugger-output lines of the test that contain the text.
class DebugLines : public dorvane::testing::DebugLines {
 public:
  // Matches by substring, and the counts add up over the life of the object, so a later
  // expectation includes lines from earlier steps.
  int Count(const std::string& text) const { return static_cast<int>(Containing(text).size()); }
};

// Compared as a whole with the stored StyleEx, so the order of the names, the CR LF between them
// and the closing semicolon all matter.
const std::string kSuptag =
    "SUPTAG=IsChange\r\nIsApproved\r\nIsFinished\r\nIsReconsider\r\nRequirementID\r\nRiskLevel\r\nStability\r\n"
    "TimeLimit\r\nWorkAmount\r\nApprovedUser\r\nLastModifiedDate\r\nLastModifiedUser\r\nRequirementCategory\r\n"
    "UseLinkedDocument\r\nAutoIDCounter\r\nUseCaseRefID;";

// A fixture project with one SysML requirement on an open SysML diagram, marked "UCRect=1".
class SysbraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The add-in looks for "Version" when it is constructed, so the value has to be there before
    // Open makes the object.
    win::registry::SetString(win::Hive::CurrentUser, kMainProgramKey, "Version", "100");
    // Cases of this suite share a process and its registry: each starts at the default width.
    win::registry::DeleteValue(win::Hive::CurrentUser, kWidthKey, "Width");
    path_ = (valdo::testsupport::NewFolder("sysbrace") / "project.qtl").string();
    project_ = mt::storage::BuildFixture(path_, {.packages = 1, .requirements = 1, .tagsPerRequirement = 2,
                                                 .relations = 0, .historyPerRequirement = 0});
    // The risk value holds '=', ',' and ';' on purpose: these are the characters that the
    // compartment text has to replace.
    requirement_ = mt::storage::AddFixtureSysMLRequirement(
        path_, project_.rootPackageId, "Speed", "SysML1.4::requirement",
        {{"id", "R-1"}, {"text", "The car shall go fast"}, {"risk", "a=b,c;d"}});
  }
  void TearDown() override { unsetenv(mt::kLibraryVersionVariable); }

  // Opens the project with the tool at that build, a diagram of that type with the element.
  void Open(int build, const std::string& diagramType = "SysML Requirement", int64_t element = 0) {
    // Set before the repository is created, so the whole session runs at this build.
    setenv(mt::kLibraryVersionVariable, std::to_string(build).c_str(), 1);
    repo_ = mt::CreateRepository();
    ASSERT_TRUE(repo_->OpenFile(path_)) << repo_->GetLastError();
    // An element of 0 selects the requirement made in SetUp.
    element_ = repo_->GetElementByID(static_cast<int32_t>(element ? element : requirement_));
    auto package = repo_->GetPackageByID(static_cast<int32_t>(project_.rootPackageId));
    diagram_ = package->get_Diagrams()->AddNew("Diagram", diagramType).As<mt::IDiagram>();
    diagram_->Update();
    // This rectangle is 110 wide and 70 high, the same size as a dropped requirement; vertical
    // coordinates are negative and fall towards the bottom.
    object_ = diagram_->get_DiagramObjects()->AddNew("l=10;r=120;t=-10;b=-80;", "").As<mt::IDiagramObject>();
    object_->put_ElementID(element_->get_ElementID());
    object_->Update();
    object_->SetStyleEx("UCRect", "1");
    object_->Update();
    ASSERT_TRUE(repo_->OpenDiagram(diagram_->get_DiagramID()));
    // A new add-in for each Open matters because the repository check, the width and the
    // localization result are kept per object.
    addin_ = com::MakeCom<CMainClass>();
  }

  // Calls go through the DISPID, as the tool makes them. The result stays Empty when the add-in
  // does not write to the by-reference argument.
  Variant Compartments() {
    Variant out;
    com::Invoke(addin_.Get(), 1, com::DISPATCH_METHOD, {Variant(repo_.Get()), Variant::Ref(&out)});
    return out;
  }
  Variant Data(const std::string& guid, int32_t type = 4, const std::string& name = kCompartmentName) {
    Variant out;
    com::Invoke(addin_.Get(), 2, com::DISPATCH_METHOD,
                {Variant(repo_.Get()), Variant(name), Variant(guid), Variant(type), Variant::Ref(&out)});
    return out;
  }
  std::string Data() {
    Compartments();
    Variant v = Data(element_->get_ElementGUID());
    return v.IsString() ? v.ToString() : "<none>";
  }
  // The by-reference flag starts as false, so a true result can only have been set by the add-in.
  bool Event(com::DISPID id, mt::EventPropertyList values) {
    Variant handled(false);
    com::Invoke(addin_.Get(), id, com::DISPATCH_METHOD,
                {Variant(repo_.Get()), Variant(ComPtr<com::IDispatch>(mt::MakeEventProperties(std::move(values)))),
                 Variant::Ref(&handled)});
    return handled.ToBool();
  }
  bool Drop(int32_t id, int32_t x, int32_t y) {
    return Event(5, {{"Type", Variant(int32_t{4})}, {"ID", Variant(id)}, {"PositionX", Variant(x)},
                     {"PositionY", Variant(y)}});
  }
  // Passes the ID alone. Any position the add-in applies must therefore come from what it
  // remembered in the preceding Drop.
  bool PostObject(int32_t id) { return Event(4, {{"ID", Variant(id)}}); }
  // Fetches the diagram from the repository again, so the tests see what was stored and not the
  // state held in object_.
  ComPtr<mt::IDiagramObject> ReadObject() {
    return repo_->GetDiagramByID(diagram_->get_DiagramID())->GetDiagramObjectByID(element_->get_ElementID(), "");
  }

  std::string Prefix(const std::string& title = "") {
    return "Name=" + title + ";OwnerGUID=" + element_->get_ElementGUID() + ";Options=;CompartmentData=";
  }

  std::string path_;
  mt::storage::FixtureProject project_;
  int64_t requirement_ = 0;
  ComPtr<mt::IRepository> repo_;
  ComPtr<mt::IElement> element_;
  ComPtr<mt::IDiagram> diagram_;
  ComPtr<mt::IDiagramObject> object_;
  ComPtr<CMainClass> addin_;
};

TEST_F(SysbraceTest, RepositoryCheckSaysWhyAndIsKeptUntilFileOpen) {
  Open(1628);
  DebugLines debug;
  EXPECT_TRUE(addin_->IsDorvaneRepository(repo_.Get()));
  EXPECT_EQ(debug.Count("IsDorvaneRepository OK"), 1);
  // Removes what the check looks for while its result is kept. The next call still returns true,
  // and the unchanged count of OK lines shows that nothing was checked again.
  repo_->Execute("delete from t_objectproperties where Property = 'RootPackageID'");
  EXPECT_TRUE(addin_->IsDorvaneRepository(repo_.Get()));  // kept
  EXPECT_EQ(debug.Count("IsDorvaneRepository OK"), 1);

  // DISPID 6 is the file-open event, which drops the kept result; without it the next check would
  // still return true.
  com::Invoke(addin_.Get(), 6, com::DISPATCH_METHOD, {Variant(repo_.Get())});
  EXPECT_FALSE(addin_->IsDorvaneRepository(repo_.Get()));
  EXPECT_EQ(debug.Count("IsDorvaneRepository NG3"), 1);
  EXPECT_TRUE(Compartments().IsEmpty());

  // The steps break the conditions from last to first, leaving the later ones broken. NG2 and then
  // NG1 therefore show that the check reports the first condition that fails.
  repo_->Execute("update t_package set Name = 'Other' where Name = '##DorvaneInfo##'");
  addin_->TL_FileOpen(repo_.Get());
  EXPECT_FALSE(addin_->IsDorvaneRepository(repo_.Get()));
  EXPECT_EQ(debug.Count("IsDorvaneRepository NG2"), 1);

  // Only the case of the first letter changes, which is enough for a refusal: the model name is
  // compared with case.
  repo_->Execute("update t_package set Name = 'dorvane' where Name = 'Dorvane'");
  addin_->TL_FileOpen(repo_.Get());
  EXPECT_FALSE(addin_->IsDorvaneRepository(repo_.Get()));
  EXPECT_EQ(debug.Count("IsDorvaneRepository NG1"), 1);
  EXPECT_TRUE(Compartments().IsEmpty());
  // One line comes from the query after NG3 and one from the query just above. The event reports
  // NG1 for a foreign repository whatever the reason was.
  EXPECT_EQ(debug.Count("TL_QueryAvailableCompartments NG1"), 2);
  // A foreign repository still lets every drop go ahead.
  EXPECT_TRUE(Drop(element_->get_ElementID(), 1, 2));
}

TEST_F(SysbraceTest, WithoutTheMainProgramNoCompartmentIsOffered) {
  // Must come before Open, because deleting the value after the add-in is made would not change
  // its answer.
  win::registry::DeleteValue(win::Hive::CurrentUser, kMainProgramKey, "Version");
  Open(1628);
  DebugLines debug;
  EXPECT_TRUE(Compartments().IsEmpty());
  EXPECT_EQ(debug.Count("TL_QueryAvailableCompartments NG2"), 1);
  EXPECT_FALSE(Event(3, {{"DiagramID", Variant(diagram_->get_DiagramID())}}));
}

TEST_F(SysbraceTest, WidthSettingAbove9IsTakenOtherwise40) {
  // "9" and "10" pin the limit: 9 falls back to 40 and 10 is used as it stands. Text that is not a
  // number also gives 40.
  struct Case {
    const char* width;
    int expected;
  } cases[] = {{nullptr, 40}, {"9", 40}, {"10", 10}, {"abc", 40}, {"0", 40}, {"120", 120}};
  Open(1628);
  for (const Case& c : cases) {
    if (c.width)
      win::registry::SetString(win::Hive::CurrentUser, kWidthKey, "Width", c.width);
    else
      win::registry::DeleteValue(win::Hive::CurrentUser, kWidthKey, "Width");
    // The width is kept per object, so each case needs a new one to see its own registry value.
    addin_ = com::MakeCom<CMainClass>();
    EXPECT_EQ(Compartments().ToString(), kCompartmentName);
    EXPECT_EQ(addin_->WrapWidth(), c.expected) << (c.width ? c.width : "none");
    win::registry::SetString(win::Hive::CurrentUser, kWidthKey, "Width", "50");
    Compartments();
    EXPECT_EQ(addin_->WrapWidth(), c.expected);  // read once per object
  }
}

TEST_F(SysbraceTest, CompartmentTextEscapesAndWrapsEachValue) {
  win::registry::SetString(win::Hive::CurrentUser, kWidthKey, "Width", "10");
  Open(1628, "SysML Requirement");
  // At build 1628 the diagram type alone does not bring a compartment; this MetaType makes the
  // diagram qualify without any notes.
  diagram_->put_MetaType("SysML Tag Only");
  diagram_->Update();
  // Width 10 applies to the value without its label: "The car" has 7 units, " shall go" 9 and "
  // fast" 5, and each piece becomes an entry of its own. In "a=b,c;d" the equals sign and the
  // comma become escape sequences and the semicolon becomes a colon. Entries are joined by commas,
  // and the last one ends with a semicolon.
  EXPECT_EQ(Data(), Prefix() +
                        "Data&_eq_^id = \"R-1\"&_sc_^,"
                        "Data&_eq_^text = \"The car&_sc_^,Data&_eq_^ shall go&_sc_^,Data&_eq_^ fast\"&_sc_^,"
                        "Data&_eq_^risk = \"a&_eq_^b&_c_^c:d\"&_sc_^;");
}

TEST_F(SysbraceTest, EmptyValuesHaveNoQuotesAndNotesStandInForText) {
  auto element = mt::storage::AddFixtureSysMLRequirement(path_, project_.rootPackageId, "Bare", "SysML1.4::requirement",
                                                         {{"text", ""}});
  // Build 1399 is the last one where the SysML diagram type is enough, so no notes or MetaType are
  // needed here.
  Open(1399, "SysML Requirement", element);
  EXPECT_EQ(Data(), Prefix() + "Data&_eq_^id = &_sc_^,Data&_eq_^text = &_sc_^;");
  // This sentence only points to the tag and is not requirement text, so the entry stays empty
  // instead of showing it.
  element_->put_Notes("Please see the \"text\" Tagged Value.");
  element_->Update();
  EXPECT_EQ(Data(), Prefix() + "Data&_eq_^id = &_sc_^,Data&_eq_^text = &_sc_^;");
  element_->put_Notes("From notes");
  element_->Update();
  EXPECT_EQ(Data(), Prefix() + "Data&_eq_^id = &_sc_^,Data&_eq_^text = \"From notes\"&_sc_^;");
}

TEST_F(SysbraceTest, WhichDiagramsAndObjectsGetCompartments) {
  Open(1628, "SysML Requirement");
  EXPECT_EQ(Data(), "<none>");  // above 1399 the type alone is not enough
  diagram_->put_Notes("Dorvane SysML view");
  diagram_->Update();
  EXPECT_NE(Data(), "<none>");
  // ShowTags=1 on the diagram switches the compartment off, although the notes still qualify it.
  diagram_->put_ExtendedStyle("ShowTags=1;");
  diagram_->Update();
  EXPECT_EQ(Data(), "<none>");
  // Cleared again so that the refusals below come from the object type, the compartment name and
  // the GUID, not from ShowTags.
  diagram_->put_ExtendedStyle("");
  diagram_->Update();
  EXPECT_EQ(Data(element_->get_ElementGUID(), 8).IsEmpty(), true);
  EXPECT_EQ(Data(element_->get_ElementGUID(), 4, "Other").IsEmpty(), true);
  EXPECT_EQ(Data("{00000000-0000-0000-0000-000000000000}").IsEmpty(), true);
  object_ = ReadObject();
  // The same switch for a single object: its own Tag style suppresses the compartment while the
  // diagram still qualifies.
  object_->SetStyleEx("Tag", "1");
  object_->Update();
  EXPECT_EQ(Data(), "<none>");
}

TEST_F(SysbraceTest, FeatureIsServedButNotPlaced) {
  auto feature = mt::storage::AddFixtureSysMLRequirement(path_, project_.rootPackageId, "F", "SysML1.4::requirement",
                                                         {{"id", "F-1"}}, "Feature");
  // Build 1227 still places requirements, so the false result from PostObject below is due to the
  // element's type and not to the build.
  Open(1227, "SysML Requirement", feature);
  EXPECT_NE(Data(), "<none>");
  EXPECT_TRUE(Drop(element_->get_ElementID(), 5, 5));
  EXPECT_FALSE(PostObject(element_->get_ElementID()));
}

TEST_F(SysbraceTest, ToolBuildsDecideTitleLookupsAndObjectSearch) {
  struct Case {
    int build;
    std::string expected;
  } cases[] = {
      // Before 825 the title stays; up to 903 no qualified lookup (the plain "id" tag serves,
      // the qualified "text" is found by name) and no further tags.
      {824, "tags;Data&_eq_^id = \"R-1\"&_sc_^,Data&_eq_^text = \"The car shall go fast\"&_sc_^;"},
      {903, ";Data&_eq_^id = \"R-1\"&_sc_^,Data&_eq_^text = \"The car shall go fast\"&_sc_^;"},
      {904, ";Data&_eq_^id = \"R-1\"&_sc_^,Data&_eq_^text = \"The car shall go fast\"&_sc_^,"
            "Data&_eq_^risk = \"a&_eq_^b&_c_^c:d\"&_sc_^;"},
      {1000, ";Data&_eq_^id = \"R-1\"&_sc_^,Data&_eq_^text = \"The car shall go fast\"&_sc_^,"
             "Data&_eq_^risk = \"a&_eq_^b&_c_^c:d\"&_sc_^;"},
  };
  // Every case opens the same project file and adds another diagram to it; the new add-in from
  // Open keeps no result of the previous build.
  for (const Case& c : cases) {
    Open(c.build);
    // The part before the first semicolon is the expected title and the rest is the data. For
    // build 824 this gives "tags"; for the others the title is empty.
    std::string title = c.expected.substr(0, c.expected.find(';'));
    EXPECT_EQ(Data(), Prefix(title) + c.expected.substr(c.expected.find(';') + 1)) << c.build;
  }
}

TEST_F(SysbraceTest, FromBuild1200ASysMLRequirementOnASuppressedDiagramGetsNothing) {
  for (int build : {1199, 1200, 1399}) {
    Open(build);
    diagram_->put_StyleEx("SUPTAG=IsChange;");
    diagram_->Update();
    element_->put_StereotypeEx("SysML1.4::Requirement");
    element_->Update();
    // Compares two truth values, so the test fails both when 1199 gets nothing and when 1200 or
    // 1399 gets a compartment.
    EXPECT_EQ(Data() == "<none>", build >= 1200) << build;
  }
}

TEST_F(SysbraceTest, NewSysMLDiagramHidesTheSystemTagsAfterASeparator) {
  Open(1628);
  // A style without a closing semicolon makes the add-in insert one; otherwise the tag list would
  // run into the value "1".
  diagram_->put_StyleEx("A=1");
  diagram_->Update();
  EXPECT_TRUE(Event(3, {{"DiagramID", Variant(diagram_->get_DiagramID())}}));
  EXPECT_EQ(repo_->GetDiagramByID(diagram_->get_DiagramID())->get_StyleEx(), "A=1;" + kSuptag);

  auto logical = repo_->GetPackageByID(static_cast<int32_t>(project_.rootPackageId))
                     ->get_Diagrams()->AddNew("L", "Logical").As<mt::IDiagram>();
  logical->Update();
  EXPECT_FALSE(Event(3, {{"DiagramID", Variant(logical->get_DiagramID())}}));
  // An ID of 0 and a missing DiagramID both end as not handled, and neither raises an error.
  EXPECT_FALSE(Event(3, {{"DiagramID", Variant(int32_t{0})}}));
  EXPECT_FALSE(Event(3, {}));
}

TEST_F(SysbraceTest, DropPlacesTheRememberedElementAndMarksEveryOne) {
  Open(1227);
  int32_t id = element_->get_ElementID();
  // The drop stores the element and the point (200, 300). PostObject then sets left 200 and top
  // -300, and adds the fixed size: right is 200 + 110 = 310, bottom is -300 - 70 = -370.
  EXPECT_TRUE(Drop(id, 200, 300));
  EXPECT_TRUE(PostObject(id));
  auto placed = ReadObject();
  EXPECT_EQ(placed->get_Left(), 200);
  EXPECT_EQ(placed->get_Top(), -300);  // above 1200 the drop's y is negated
  EXPECT_EQ(placed->get_Right(), 310);
  EXPECT_EQ(placed->get_Bottom(), -370);
  EXPECT_NE(placed->get_Style().find("UCRect=1"), std::string::npos);

  // Another element was remembered: the position stays, the marker is set.
  object_ = ReadObject();
  // A tiny rectangle and a marker of 0 make both outcomes visible: a wrong placement would change
  // Left, and a missing mark would leave the 0.
  object_->put_Left(1);
  object_->put_Top(-1);
  object_->put_Right(2);
  object_->put_Bottom(-2);
  object_->SetStyleEx("UCRect", "0");
  object_->Update();
  // Remembers an ID that differs from the object posted next, so the stored point must not be
  // applied. The event still counts as handled because the marker is written.
  EXPECT_TRUE(Drop(id + 1000, 5, 5));
  EXPECT_TRUE(PostObject(id));
  placed = ReadObject();
  EXPECT_EQ(placed->get_Left(), 1);
  EXPECT_NE(placed->get_Style().find("UCRect=1"), std::string::npos);
}

TEST_F(SysbraceTest, NoPlacementAboveBuild1227OrOnALocalizedTool) {
  Open(1228);
  // The drop itself is allowed at any build tried here; only the placement afterwards depends on
  // it.
  EXPECT_TRUE(Drop(element_->get_ElementID(), 5, 5));
  EXPECT_FALSE(PostObject(element_->get_ElementID()));

  win::registry::SetString(win::Hive::CurrentUser, kToolKey, "Install Path", "/opt/tl");
  std::string asked;
  // Returning true reports the version entry as present, which makes the tool count as localized.
  // The lambda also records the path and the query, to check that the path is built from "Install
  // Path".
  win::SetVersionEntryReader([&](const std::string& path, const std::string& query) {
    asked = path + "|" + query;
    return true;
  });
  Open(1227);
  // No drop is needed first: at this build an object that was not remembered would still be marked
  // and handled, so false shows the effect of localization.
  EXPECT_FALSE(PostObject(element_->get_ElementID()));
  EXPECT_EQ(asked, "/opt/tl/tl.exe|\\StringFileInfo\\041104b0\\CompanyName");
  // The reader is set for the whole process, and this one refers to the local variable asked, so
  // it has to be removed before the test ends.
  win::SetVersionEntryReader({});
}

TEST_F(SysbraceTest, AGuidThatIsNotAGuidNeverReachesTheQuery) {
  // Unchecked, this GUID would widen the query to the SysML row of the other requirement.
  auto plain = mt::storage::AddFixtureSysMLRequirement(path_, project_.rootPackageId, "Plain", "", {});
  Open(1227, "SysML Requirement", plain);
  // The doubled quotes are SQL escapes; the stored value is x' or Name = 'Stereotypes, which would
  // close the literal if placed in a query unchecked.
  repo_->Execute("update t_object set tl_guid = 'x'' or Name = ''Stereotypes' where Object_ID = " +
                 std::to_string(plain));
  object_ = ReadObject();
  // Open sets the marker to 1, so it is reset here; otherwise the search for UCRect=1 below would
  // find the old mark.
  object_->SetStyleEx("UCRect", "0");
  object_->Update();
  EXPECT_FALSE(PostObject(static_cast<int32_t>(plain)));
  EXPECT_EQ(ReadObject()->get_Style().find("UCRect=1"), std::string::npos);
  // A well-formed GUID passes the format check, so this second half shows that the missing SysML
  // stereotype alone also prevents the mark.
  repo_->Execute("update t_object set tl_guid = '{11111111-2222-3333-4444-555555555555}' where Object_ID = " +
                 std::to_string(plain));
  EXPECT_FALSE(PostObject(static_cast<int32_t>(plain)));  // a real GUID without SysML: no mark either
}

}  // namespace
}  // namespace dorvane::sysbrace
