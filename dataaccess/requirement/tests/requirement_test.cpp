// The requirement object over real project files: its fields from a tool element and from a
// pre-read row, its tag cache and the extended attributes, the displayed ID and GUID checks.
#include <gtest/gtest.h>

#include "elementlist/elementlist.h"
#include "package/tests/treebackends.h"
#include "manager/referencedata.h"
#include "refdata/projectreference.h"
#include "requirement/datetext.h"
#include "requirement/projectsettings.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Runs each test on a project of its base fixture and puts right the two pieces of global state
// the tests here lean on. SetUp fills a text entry after the base has built the project, and
// TearDown empties the settings readers before the base takes it down.
class RequirementProject : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    // Entry 2 is the word an empty level falls back to: the test of the levels puts "" and reads
    // "Medium" back.
    Globals().LocalizedTextTable[2] = "Medium";
  }
  void TearDown() override {
    // The readers are static and outlive a test. Left in place, a FinishStatus option or a prefix
    // flag set by one test would change the results of the next one.
    ProjectSettings::SetReaders({});
    OnBackends::TearDown();
  }
  // Every property of the object, by name, as text.
  static std::map<std::string, std::string> PropertiesOf(Requirement& r) {
    // Goes through the dispatch table instead of a fixed list, so a property added to the table is
    // compared without a change here. Methods are skipped, as they are calls and not values to
    // read.
    std::map<std::string, std::string> values;
    for (const auto& member : Requirement::Table().Members())
      if (!member.isMethod) values[member.name] = valdo::com::GetProperty(static_cast<_Requirement*>(&r), member.name).ToString();
    return values;
  }
  // Ordering by PropertyID shows the rows in the order they were inserted. A cell ends in "|" and
  // a row in "|;", and a NULL note is spelled out, so "Mid||NULL|;" is an empty value with no
  // note.
  std::string TagRows(int64_t element) {
    return Rows("select Property, \"Value\", coalesce(Notes, 'NULL') from t_objectproperties where Object_ID = " +
                std::to_string(element) + " order by PropertyID");
  }
};

}  // namespace

// Reads the requirements through the tool first and keeps their properties as text, then drops the
// cached objects and reads the same IDs from the pre-read. Comparing whole maps makes a property
// that only one of the two ways fills fail the test.
TEST_P(RequirementProject, FieldsFromAToolElementAndFromAPreReadRowAreEqual) {
  // One requirement with ISO dates ("T" between date and time), as SQLite files may hold them.
  auto iso = AddToolElement(fixture_.packageIds[1], "REQ00009 - ISO dated");
  // Written by SQL, past the element's own setters, so that the column holds the text with its "T"
  // exactly as given.
  Repository().Execute("update t_object set CreatedDate = '2024-02-03T04:05:06', ModifiedDate = "
                       "'2024-02-03T07:08:09', Alias = 'al', pdata5 = 'kw' where Object_ID = " +
                       std::to_string(iso->get_ElementID()));
  // The tag holds a later date than the ModifiedDate column, with the month by name. The object is
  // expected to show the tag's 15 March 14:05:09, not the column's 3 February 07:08:09.
  auto modified = iso->get_TaggedValues()->AddNew("LastModifiedDate", "TaggedValue").As<tool::ITaggedValue>();
  modified->put_Value("2024/Mar/15 14:05:09");
  modified->Update();
  std::vector<int64_t> ids = fixture_.requirementIds;
  ids.push_back(iso->get_ElementID());

  std::map<int64_t, std::map<std::string, std::string>> fromTool;
  for (int64_t id : ids) fromTool[id] = PropertiesOf(*RequirementOf(id));

  // Without this the lookups below could hand back the objects already filled from the tool, and
  // the comparison would prove nothing.
  DataFactory::ResetObjectCache();
  PreRead pre;
  pre.Read();
  pre.FillAll();
  for (int64_t id : ids) {
    // The cast gives null for a missing object as well as for one of another type, so the
    // assertion covers both. The raw pointer holds no reference of its own: the object has to stay
    // owned elsewhere while it is used.
    auto* r = dynamic_cast<Requirement*>(
        DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, static_cast<int32_t>(id))).Get());
    ASSERT_TRUE(r) << "requirement " << id << " was dropped by the pre-read";
    EXPECT_EQ(PropertiesOf(*r), fromTool[id]) << "requirement " << id;
  }
  auto values = fromTool[fixture_.requirementIds[0]];
  EXPECT_EQ(values["Name"], "Requirement 1");
  EXPECT_EQ(values["RequirementID"], "REQ00001");
  EXPECT_EQ(values["Difficulty"], "Low");
  EXPECT_EQ(values["CreateUser"], "fixture");
  auto isoValues = fromTool[iso->get_ElementID()];
  // PropertiesOf turned the date into the text of its number, so it goes back through stod before
  // it can be formatted as a date.
  EXPECT_EQ(valdo::com::FormatOleDate(std::stod(isoValues["ModifiedDate"])), "2024-03-15 14:05:09");
  EXPECT_EQ(valdo::com::FormatOleDate(std::stod(isoValues["RegisteredDate"])), "2024-02-03 04:05:06");
  EXPECT_EQ(isoValues["Alias"], "al");
  EXPECT_EQ(isoValues["KeyWords"], "kw");
}

// A text of 128 characters stays in Value. One of 129 goes to Notes, with "<memo>" in Value as its
// mark. RequirementID is set last yet stays the first row, because setting a name that is already
// there keeps its place.
TEST_P(RequirementProject, SaveTagValuesWritesInInsertionOrderAndTheMemoRuleHolds) {
  auto r = RequirementOf(fixture_.requirementIds[0]);
  const std::string t128(128, 'x'), t129(129, 'y');
  r->SetTagValue("Zeta", t128);
  r->SetTagValue("Alpha", t129);
  r->SetTagValue("Mid", "");
  r->SetTagValue("RequirementID", "REQ00001");
  r->SaveTagValues();
  EXPECT_EQ(TagRows(fixture_.requirementIds[0]),
            "RequirementID|REQ00001|NULL|;RequirementCategory|Functional|NULL|;Zeta|" + t128 + "|NULL|;Alpha|<memo>|" +
                t129 + "|;Mid||NULL|;");
  // With the cache emptied the value has to come from the stored row, which shows that a reader
  // gets the text in Notes and not the "<memo>" mark.
  DataFactory::ResetObjectCache();
  EXPECT_EQ(RequirementOf(fixture_.requirementIds[0])->GetExtendedAttribute("Alpha"), t129);
}

// The tag cache gives one value per name while the table may hold several rows of it, so a delete
// has to go by name and not stop at the first row.
TEST_P(RequirementProject, DelExtendedAttributeRemovesEveryDuplicate) {
  auto element = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[1]));
  for (const char* v : {"a", "b", "c"}) {
    auto t = element->get_TaggedValues()->AddNew("RiskLevel", "TaggedValue").As<tool::ITaggedValue>();
    t->put_Value(v);
    t->Update();
  }
  auto r = RequirementOf(fixture_.requirementIds[1]);
  EXPECT_EQ(r->GetExtendedAttribute("RiskLevel"), "c");  // the row read last wins
  r->DelExtendedAttribute("RiskLevel");
  EXPECT_EQ(Rows("select count(*) from t_objectproperties where Property = 'RiskLevel'"), "0|;");
  EXPECT_EQ(r->GetExtendedAttribute("RiskLevel"), "");
  // A name that is gone gives an empty text, not an exception; the reason is left in GetLastError.
  EXPECT_EQ(r->GetLastError(), "Not Found Match Tag");

  auto fresh = valdo::com::MakeCom<Requirement>();
  fresh->SetExtendedAttribute("RiskLevel", "High");
  fresh->DelExtendedAttribute("RiskLevel");  // never saved: nothing changes, not even the cache
  EXPECT_EQ(fresh->GetExtendedAttribute("RiskLevel"), "High");
}

// An apostrophe ends an SQL text unless it is doubled, so both the old and the new name carry one.
// The value is then read under the new name from the same object, so the rename has to reach its
// cache as well as the table.
TEST_P(RequirementProject, RenameExtendedAttributeEscapesBothNames) {
  auto r = RequirementOf(fixture_.requirementIds[0]);
  r->SetTagValue("Owner's note", "kept");
  r->SaveTagValues();
  EXPECT_TRUE(r->RenameExtendedAttribute("Owner's note", "Reviewer's note"));
  EXPECT_EQ(Rows("select \"Value\" from t_objectproperties where Property = 'Reviewer''s note'"), "kept|;");
  EXPECT_EQ(r->GetExtendedAttribute("Reviewer's note"), "kept");
  // A name without a row also gives true, so the result does not tell whether anything was
  // renamed.
  EXPECT_TRUE(r->RenameExtendedAttribute("Nothing here", "Other"));
}

// The object stands alone here, with no element behind it, so these rules rest on the setters and
// the global settings only.
TEST_P(RequirementProject, LevelsDefaultToTheMiddleWordAndTheFinishStatusSetsFinished) {
  auto r = valdo::com::MakeCom<Requirement>();
  r->put_Difficulty("");
  r->put_RiskLevel("");
  EXPECT_EQ(r->get_Difficulty(), "Medium");
  EXPECT_EQ(r->get_RiskLevel(), "Medium");
  r->put_Status("Done");
  EXPECT_FALSE(r->get_IsFinished());
  r->put_IsFinished(true);
  r->put_Status("Open");
  EXPECT_TRUE(r->get_IsFinished());  // no FinishStatus option: untouched
  // Answers by option name and gives "" for the others. Once FinishStatus is "Done", a status put
  // moves the flag both ways: "Done" sets it and "Open" clears it.
  ProjectSettings::SetReaders(
      {.option = [](const std::string& n) { return std::string(n == "FinishStatus" ? "Done" : ""); },
       .addCategoryPrefix = {}});
  r->put_Status("Done");
  EXPECT_TRUE(r->get_IsFinished());
  r->put_Status("Open");
  EXPECT_FALSE(r->get_IsFinished());
}

// Two fallbacks for an element without a usable RequirementID tag. From an ID tag "SYS-1.2.3" the
// part after the hyphen is taken; from the name "REQ0042 - Named" come the ID "0042" and the name
// "Named". The ID is text, so its leading zeros stay.
TEST_P(RequirementProject, TheIdComesFromTheIdTagOrTheNameWhenTheRequirementIdTagIsEmpty) {
  auto sysml = AddToolElement(fixture_.packageIds[0], "Plain name");
  auto t = sysml->get_TaggedValues()->AddNew("ID", "TaggedValue").As<tool::ITaggedValue>();
  t->put_Value("SYS-1.2.3");
  t->Update();
  auto named = AddToolElement(fixture_.packageIds[0], "REQ0042 - Named");
  EXPECT_EQ(RequirementOf(sysml->get_ElementID())->GetInnerRequirementID(), "1.2.3");
  auto r = RequirementOf(named->get_ElementID());
  EXPECT_EQ(r->GetInnerRequirementID(), "0042");
  EXPECT_EQ(r->get_Name(), "Named");
  EXPECT_EQ(r->GetRequirementID(), "0042");  // no ID scheme: no prefix
}

// One text for the GUID check. A refused text has to raise error 999 and leave the object's GUID
// empty.
struct GuidCase {
  const char* name;
  const char* text;
  bool accepted;
};

class GuidFormat : public ::testing::TestWithParam<GuidCase> {};

// CheckGUIDFormat both checks and stores: an accepted text becomes the object's GUID. The check is
// on the shape alone, so letters past F pass.
TEST_P(GuidFormat, OnlyBracedGroupsOfEightFourFourFourTwelveLettersOrDigits) {
  auto r = valdo::com::MakeCom<Requirement>();
  int32_t number = ErrorNumberOf([&] { r->CheckGUIDFormat(GetParam().text); });
  EXPECT_EQ(number, GetParam().accepted ? 0 : 999);
  EXPECT_EQ(r->get_GUID(), GetParam().accepted ? GetParam().text : "");
}

// The short_group case has groups of 7 and 13 in place of 8 and 12, so its length is the same 38
// characters as a good one. A check of the length alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuidFormat,
    ::testing::Values(GuidCase{"hex", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true},
                      GuidCase{"any_letters", "{ZZZZZZZZ-yyyy-XXXX-wwww-VVVVVVVVVVVV}", true},
                      GuidCase{"no_braces", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", false},
                      GuidCase{"short_group", "{0A1B2C3-4E5F-6071-8293-A4B5C6D7E8F91}", false},
                      GuidCase{"punctuation", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F_}", false},
                      GuidCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Once a GUID is stored, a later call returns without looking at its text: "bad" raises nothing
// and does not replace the first one.
TEST(GuidFormatOnce, ASecondCallChangesNothing) {
  auto r = valdo::com::MakeCom<Requirement>();
  r->CheckGUIDFormat("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(ErrorNumberOf([&] { r->CheckGUIDFormat("bad"); }), 0);
  EXPECT_EQ(r->get_GUID(), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
}

// Builds requirement, child and grandchild in the tool, reads them downwards with GetChildList and
// then asks the grandchild for its way up. The walk passes through requirements into the package,
// so the package's ID "PK" and its TLAID are found from two levels below.
TEST_P(RequirementProject, ChildRequirementsAndParentWalks) {
  auto parent = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
  auto child = AddToolElement(fixture_.packageIds[0], "Child", "Requirement", parent->get_ElementID(), 1);
  auto grandchild = AddToolElement(fixture_.packageIds[0], "Grandchild", "Requirement", child->get_ElementID(), 1);
  PackageOf(fixture_.rootPackageId)->SetIsRootPackage(true);
  auto package = PackageOf(fixture_.packageIds[0]);
  package->put_ID("PK");
  auto r = RequirementOf(parent->get_ElementID());
  ComPtr<_ElementList> list = r->GetChildList();
  ASSERT_TRUE(list) << r->GetLastError();
  ASSERT_EQ(list->Count(), 1);
  auto c = list->GetAt(0).As<_Requirement>();
  EXPECT_EQ(c->get_Name(), "Child");
  ComPtr<_ElementList> below = c->GetChildList();
  ASSERT_EQ(below->Count(), 1);
  auto g = below->GetAt(0).As<_Requirement>();
  EXPECT_EQ(g->GetParentRequirementTlaid(), c->get_TLAID());
  EXPECT_TRUE(g->IsSelfOrParentTLAID(r->get_TLAID()));
  EXPECT_TRUE(g->IsSelfOrParentTLAID(package->get_TLAID()));
  EXPECT_EQ(g->GetParentPackageID(), "PK");
  EXPECT_EQ(g->GetParentPackageName(), "Package 1");
  // Only a requirement counts as a parent here: one that sits directly in a package gives 0, while
  // the grandchild gives its direct parent and not the topmost one.
  EXPECT_EQ(r->GetParentRequirementTlaid(), 0);
  EXPECT_EQ(g->get_TLAID(), IDFuctory::NewTLAID(TypeRequirement, grandchild->get_ElementID()));
}

// GetChildAutoIDCounter looks at the next number without using it up. GetChildAutoIDCountUP hands
// it out and stores the one after: from no row it returns 1 and leaves "2", and from 32768 it
// leaves "32769".
TEST_P(RequirementProject, TheHierarchyCounterCountsUpPast32767AndClearsEveryCopy) {
  auto r = RequirementOf(fixture_.requirementIds[0]);
  EXPECT_EQ(r->GetChildAutoIDCounter(), 1);
  auto counterRows = [&] {
    return Rows("select \"Value\" from t_objectproperties where Property = 'AutoIDCounter' and Object_ID = " +
                std::to_string(fixture_.requirementIds[0]) + " order by PropertyID");
  };
  EXPECT_EQ(r->GetChildAutoIDCountUP(), 1);
  EXPECT_EQ(counterRows(), "2|;");
  // Changed past the object, whose last stored number was 2. That the next call returns 32767
  // shows that the counter is read from the table each time and not kept in the object.
  Repository().Execute("update t_objectproperties set \"Value\" = '32767' where Property = 'AutoIDCounter'");
  // A 16-bit counter would hand out 32767 to every later child.
  EXPECT_EQ(r->GetChildAutoIDCountUP(), 32767);
  EXPECT_EQ(r->GetChildAutoIDCountUP(), 32768);
  EXPECT_EQ(counterRows(), "32769|;");

  // Puts a second row of the name beside the "32769" one. If the clear took only one of them, the
  // other would go on as the counter instead of a fresh start at 1.
  Repository().Execute("insert into t_objectproperties(Object_ID, Property, \"Value\") values(" +
                       std::to_string(fixture_.requirementIds[0]) + ", 'AutoIDCounter', '5')");
  r->ClearChildAutoIDCounter();
  EXPECT_EQ(counterRows(), "");
  EXPECT_EQ(r->GetChildAutoIDCounter(), 1);

  // A value that is no number does not reach the caller as an error: the method logs it and
  // answers 1, as it does when there is no row.
  Repository().Execute("insert into t_objectproperties(Object_ID, Property, \"Value\") values(" +
                       std::to_string(fixture_.requirementIds[0]) + ", 'AutoIDCounter', 'seven')");
  CapturedDebugOutput debug;
  EXPECT_EQ(r->GetChildAutoIDCounter(), 1);
  EXPECT_TRUE(AnyLineContains(debug.lines, "Requirement::GetChildAutoIDCounter ErrHandler [13]["));
}

// The child hangs under another requirement, not directly in the package, so the recursion has to
// go down through requirements too. The package stays the trash package throughout; only the state
// passed down changes, from 1 to -1.
TEST_P(RequirementProject, TheInTrashStateReachesEveryRequirementBelowAPackage) {
  auto parent = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[2]));
  auto child = AddToolElement(fixture_.packageIds[1], "Child", "Requirement", parent->get_ElementID(), 1);
  auto trash = PackageOf(fixture_.packageIds[1]);
  Globals().TrashPackageTLAID = trash->get_TLAID();
  trash->SetInTrashRecursive(1);
  auto childObject = dynamic_cast<Requirement*>(
      DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, child->get_ElementID())).Get());
  ASSERT_TRUE(childObject);
  EXPECT_TRUE(childObject->IsInTrash());
  trash->SetInTrashRecursive(-1);
  EXPECT_FALSE(childObject->IsInTrash());  // the state, not a walk, answers
  // This requirement lies outside the trash package and the test puts no state on it; the answer
  // still has to be false.
  auto elsewhere = RequirementOf(fixture_.requirementIds[0]);
  PackageOf(fixture_.packageIds[0]);
  EXPECT_FALSE(elsewhere->IsInTrash());
}

// No reference data is read here, so the element's stored category "Functional" matches nothing.
// The name then comes from text entry 62, and the prefix is empty.
TEST_P(RequirementProject, WithoutCategoriesTheNameIsTheWordForARequirementAndTheIconZero) {
  Globals().LocalizedTextTable[62] = "Requirement word";
  auto r = RequirementOf(fixture_.requirementIds[0]);
  EXPECT_EQ(r->get_RequirementCategoryName(), "Requirement word");
  EXPECT_EQ(r->get_RequirementCategoryIconID(), 0);
  EXPECT_EQ(r->GetCategoryObjectType(), "Requirement");
  EXPECT_EQ(r->GetCategoryPrefix(), "");
}

TEST_P(RequirementProject, TheCategoryPrefixIsCutFromAStoredIdAndShownWithAnIdScheme) {
  // The reset and the read fill the global reference data that the categories come from; the
  // release at the end of the test drops it again for the tests that expect none.
  ProjectReference::ResetAtOpen();
  ProjectReference::ReadAtPreRead(nullptr);
  ASSERT_TRUE(Globals().ProjectReferenceData);
  ASSERT_FALSE(Globals().ProjectReferenceData->Categories().empty());
  // This is a reference into the global category list, so it may be used only until
  // ReleaseAtClose.
  const CategoryEntry& first = Globals().ProjectReferenceData->Categories().front();
  valdo::com::PutProperty(first.object.Get(), "Prefix", valdo::com::Variant(std::string("RQ-")));

  auto r = RequirementOf(fixture_.requirementIds[0]);  // its "Functional" is no category: the first one
  EXPECT_EQ(r->get_RequirementCategoryName(), first.name);
  // The ID is kept without its prefix: "RQ-0007" becomes "0007". The prefix comes back for display
  // only when an ID scheme is set and the prefix flag is on, which the steps below switch on one
  // after the other. "XY-1" does not begin with the category's prefix and is kept whole.
  r->put_RequirementID("RQ-0007");
  EXPECT_EQ(r->GetInnerRequirementID(), "0007");
  EXPECT_EQ(r->GetRequirementID(), "0007");  // no ID scheme
  counters_->autoIDType = 2;
  EXPECT_EQ(r->GetRequirementID(), "0007");  // the prefix flag is off
  ProjectSettings::SetReaders({.option = {}, .addCategoryPrefix = [] { return true; }});
  EXPECT_EQ(r->GetRequirementID(), "RQ-0007");
  r->put_RequirementID("XY-1");
  EXPECT_EQ(r->GetInnerRequirementID(), "XY-1");
  ProjectReference::ReleaseAtClose();
}

// Without a history entry the revision is 1, and after one added entry it is 2. The object keeps
// its revision and fields until Refresh, so changes made straight on the element show only
// afterwards.
TEST_P(RequirementProject, TheRevisionCountsHistoryEntriesAndRefreshRereadsTheElement) {
  auto r = RequirementOf(fixture_.requirementIds[0]);
  EXPECT_EQ(r->get_Revision(), "1");
  auto element = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
  element->get_Constraints()->AddNew("RequirementLog2", "Constraint").As<tool::IConstraint>()->Update();
  EXPECT_EQ(r->get_Revision(), "1");  // kept until the next refresh
  element->put_Status("Approved");
  element->Update();
  ASSERT_TRUE(r->Refresh()) << r->GetLastError();
  EXPECT_EQ(r->get_Revision(), "2");
  EXPECT_EQ(r->get_Status(), "Approved");
}

TEST_P(RequirementProject, RefreshRefusesAGuidThatNowNamesAnotherElementAndKeepsTheFields) {
  auto r = RequirementOf(fixture_.requirementIds[0]);
  std::string guid = r->get_GUID();
  // The GUID is taken off its own element before the other one gets it, so no two rows hold it at
  // the same time.
  Repository().Execute("update t_object set tl_guid = '{moved}' where Object_ID = " +
                       std::to_string(fixture_.requirementIds[0]));
  Repository().Execute("update t_object set tl_guid = '" + guid + "' where Object_ID = " +
                       std::to_string(fixture_.requirementIds[1]));
  CapturedDebugOutput debug;
  EXPECT_FALSE(r->Refresh());
  EXPECT_EQ(debug.lines, std::vector<std::string>{"Requirement::Refresh ERROR WARNING can't match ElementID"});
  EXPECT_EQ(r->get_Name(), "Requirement 1");

  // Now the GUID names no element at all. Refresh refuses this as well, and leaves a text in
  // GetLastError.
  Repository().Execute("update t_object set tl_guid = '{gone}' where Object_ID = " +
                       std::to_string(fixture_.requirementIds[1]));
  EXPECT_FALSE(r->Refresh());
  EXPECT_FALSE(r->GetLastError().empty());
}

// Name and role are each followed by "##", so a list that is not empty also ends in "##", and a
// requirement without assignments gives "".
TEST_P(RequirementProject, TheMemberListTextJoinsNameAndRoleOfEachAssignment) {
  auto r = RequirementOf(fixture_.requirementIds[0]);
  EXPECT_EQ(r->GetUserListString(), "");
  auto element = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
  for (auto [name, role] : {std::pair{"A", "R"}, std::pair{"B", "S"}}) {
    auto assignment = element->get_Resources()->AddNew(name, role).As<tool::IResource>();
    assignment->put_Role(role);
    ASSERT_TRUE(assignment->Update());
  }
  EXPECT_EQ(r->GetUserListString(), "A##R##B##S##");
}

VALDO_ON_BOTH_BACKENDS(RequirementProject);

// Each text has to give the very date that ParseOleDate reads from its plain form. A month name
// alone does not make a date good: "2024/Feb/30" is refused because there is no such day.
TEST(DateText, AMonthByNameAndTheIsoTReadAsTheirDigitsAndABlank) {
  const struct {
    const char* text;
    const char* same;  // nullptr: refused
  } cases[] = {
      {"2024/Mar/15 14:05:09", "2024-03-15 14:05:09"},
      {"2024/mar/15", "2024-03-15"},
      {"2024/Jan/01", "2024-01-01"},
      {"2024/Oct/31 23:59", "2024-10-31 23:59"},
      {"2024/DEC/31", "2024-12-31"},
      {"2024-02-03T04:05:06", "2024-02-03 04:05:06"},
      {"2024/02/03", "2024/02/03"},
      {"2024/Feb/30", nullptr},
      {"2024/Foo/15", nullptr},
      {"2024/Mar/15 14:05:09 and a tail long enough to pass sixty-four characters", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    // The two start values differ, so a parse that returned true without writing its result could
    // not pass as equal.
    double date = -1, same = -2;
    EXPECT_EQ(ParseDateText(c.text, date), c.same != nullptr) << c.text;
    if (c.same) {
      ASSERT_TRUE(valdo::com::ParseOleDate(c.same, same)) << c.same;
      EXPECT_EQ(date, same) << c.text;
    }
  }
}
