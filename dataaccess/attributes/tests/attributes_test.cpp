// Attributes of a requirement by number over real projects on a file and on a server: the read
// and write table, the refusals under lock and approval, the derived texts and the date and
// entity forms.
#include <gtest/gtest.h>

#include "attributes/attributetexts.h"
#include "package/tests/treebackends.h"
#include "testsupport/sandbox.h"
#include "refdata/projectreference.h"
#include "relations/tests/relationsfixture.h"
#include "richtext/requirementtxdata.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Prepares a project in which each kind of column has something to work on: a text for the missing
// due date, an approving status, one user attribute named "Owner" and two translation languages.
// The tests act mainly on r_, the first requirement of the base fixture.
class AttributeProject : public RelationsProject {
 protected:
  void SetUp() override {
    RelationsProject::SetUp();
    // Index 17 is the entry that column 184 shows for a zero date and recognises when it is
    // written.
    Globals().LocalizedTextTable[17] = "Not defined";
    // Options not named here read as empty. "ApproveStatus" turns the approval rule on, and
    // "60001" gives the tagged value behind that number its name.
    ProjectSettings::SetReaders({.option =
                                     [](const std::string& n) {
                                       if (n == "ApproveStatus") return std::string("Approved");
                                       if (n == "60001") return std::string("Owner");
                                       return std::string();
                                     },
                                 .addCategoryPrefix = {}});
    // The order of the languages fixes the numbers: ja takes 50000 to 50002 and de 50003 to 50005.
    // The row must be in place before the settings are loaded on the next line.
    Repository().Execute("insert into usys_system (Property, \"Value\") values ('DorvaneTransLang', 'ja;de;')");
    ProjectReference::LoadTranslationSettings();
    PackageOf(fixture_.packageIds[1]);
    r_ = reqs_[0];
  }
  // The translation settings and the requirement are let go before the base fixture takes down the
  // project they came from.
  void TearDown() override {
    ProjectReference::ReleaseAtClose();
    r_.Reset();
    RelationsProject::TearDown();
  }
  ComPtr<Requirement> r_;
};

class AttributesProject : public OnBackends<AttributeProject> {};

// One write and what the column shows afterwards. The expected reading is checked for refused
// writes too, so a row also proves that a refusal changes nothing visible.
struct WriteCase {
  const char* name;
  int32_t num;
  const char* text;
  bool result;
  const char* readBack;
};

class AttributeTable : public CasesOnBackends<WriteCase, AttributeProject> {};

// Each row runs against a freshly set up project, so no row sees what another one wrote.
TEST_P(AttributeTable, AWrittenValueReadsBackInItsReadForm) {
  const WriteCase& c = Param();
  EXPECT_EQ(r_->SetAttributeString(c.num, c.text, false), c.result) << r_->GetLastError();
  EXPECT_EQ(r_->GetAttributeString(c.num), c.readBack);
}

// The reading often differs from the text written: effort loses its blanks, a due date loses its
// time, and an empty risk level becomes "Medium". Number 244 succeeds but reads empty because it
// can only be written. Number 50005 has offset 5, which is remainder 2, the note, of the second
// language.
VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, AttributeTable,
    WriteCase{"id", 177, "REQ00042", true, "REQ00042"},
    WriteCase{"summary_with_apostrophe", 178, "Users' login", true, "Users' login"},
    WriteCase{"created_date_and_time", 182, "2024/03/15 14:05:09", true, "2024/03/15 14:05:09"},
    WriteCase{"created_date_alone", 182, "2024-03-15", true, "2024/03/15"},
    WriteCase{"due_date", 184, "2025/01/31 10:00:00", true, "2025/01/31"},
    WriteCase{"due_date_not_defined", 184, "Not defined", true, "Not defined"},
    WriteCase{"level", 223, "High", true, "High"},
    WriteCase{"level_empty_is_the_middle_word", 225, "", true, "Medium"},
    WriteCase{"priority_value_column", 244, "Low", true, ""},
    WriteCase{"effort", 181, " 12 ", true, "12"},
    WriteCase{"boolean_any_case", 219, "TRUE", true, "true"},
    WriteCase{"boolean_other_text_is_false", 365, "no", true, ""},
    WriteCase{"detail_plain_text", 185, "a < b & c", true, "a < b & c"},
    WriteCase{"user_attribute", 60001, "kim", true, "kim"},
    WriteCase{"translated_alias_of_the_first_language", 50001, "Ali", true, "Ali"},
    WriteCase{"translated_note_of_the_second_language", 50005, "x < y", true, "x < y"},
    WriteCase{"package_name_is_not_writable", 418, "Other", false, ""},
    WriteCase{"list_is_not_writable", 186, "x", false, ""},
    WriteCase{"unknown_number", 999, "x", false, ""},
    WriteCase{"member_names_take_anything", 198, "x", true, ""});

// Looks past the column texts at the object itself, through the getters that other code uses, to
// show that a write lands in the right field and in the right form.
TEST_P(AttributesProject, WritesStayInTheObjectWhereTheReadersOfOtherPartsFindThem) {
  ASSERT_TRUE(r_->SetAttributeString(60001, "kim", false));
  EXPECT_EQ(r_->GetExtendedAttribute("Owner"), "kim");
  // Another requirement is used here, and its package name is compared afterwards to show that the
  // refused write left it alone.
  EXPECT_FALSE(reqs_[2]->SetAttributeString(418, "Other", false));
  EXPECT_EQ(reqs_[2]->GetAttributeString(418), "Package 2");
  ASSERT_TRUE(r_->SetAttributeString(50001, "Ali", false));
  // Number 50002 is the note of the first language. The markup characters must arrive escaped, as
  // the note form needs them.
  ASSERT_TRUE(r_->SetAttributeString(50002, "<b>", false));
  auto ja = r_->TranslationOf("ja");
  EXPECT_EQ(ja->get_TXAlias(), "Ali");
  EXPECT_EQ(ja->GetTXNoteText(), "&lt;b&gt;");
  EXPECT_TRUE(ja->get_bAliasModified());
  ASSERT_TRUE(r_->SetAttributeString(184, "2025/01/31", false));
  EXPECT_EQ(valdo::com::FormatOleDate(r_->get_TimeLimit()), "2025-01-31");
  // The word for no due date has to turn back into zero and not stay behind as the date set just
  // before.
  ASSERT_TRUE(r_->SetAttributeString(184, "Not defined", false));
  EXPECT_EQ(r_->get_TimeLimit(), 0);
  // Without display a Boolean reads "True" or "False"; the list form would give "true" or an empty
  // text.
  EXPECT_EQ(r_->GetTargetValue(219, false), "False");
  ASSERT_TRUE(r_->SetAttributeString(219, "tRuE", false));
  EXPECT_EQ(r_->GetTargetValue(219, false), "True");
}

TEST_P(AttributesProject, DateColumnsTakeWhatTheyHandOutAndFailOnOtherTexts) {
  // Gives column 184 a real date, which the later loops need: they write back what it shows and
  // check that bad texts leave it alone.
  r_->put_TimeLimit(valdo::com::OleDateFromParts(2025, 1, 31));
  // Day, day and time, and a time on no day: each form the columns write.
  for (double date : {valdo::com::OleDateFromParts(2024, 3, 15), valdo::com::OleDateFromParts(2024, 3, 15, 14, 5, 9),
                      valdo::com::OleDateFromParts(1899, 12, 30, 8, 30, 0)}) {
    SCOPED_TRACE(AttributeTexts::GeneralDate(date));
    for (int32_t num : {182, 183}) {
      // The text comes from the same function as the column's reading, so the loop proves a round
      // trip and not just that some date is accepted.
      ASSERT_TRUE(r_->SetAttributeString(num, AttributeTexts::GeneralDate(date), false)) << r_->GetLastError();
      EXPECT_EQ(r_->GetAttributeString(num), AttributeTexts::GeneralDate(date));
    }
  }
  const std::string due = r_->GetAttributeString(184);
  ASSERT_EQ(due, "2025/01/31");
  EXPECT_TRUE(r_->SetAttributeString(184, due, false)) << r_->GetLastError();
  EXPECT_EQ(valdo::com::FormatOleDate(r_->get_TimeLimit()), "2025-01-31");

  for (int32_t num : {182, 183, 184}) {
    SCOPED_TRACE(num);
    const std::string before = r_->GetAttributeString(num);
    EXPECT_TRUE(r_->SetAttributeString(num, "", false)) << "an empty text keeps the date";
    EXPECT_EQ(r_->GetAttributeString(num), before);
    // Each text fails for its own reason: no date at all, a day that February does not have, an
    // hour above 23, and a valid date with text after it. The stored date must survive each of
    // them.
    for (const char* text : {"not a date", "2024/02/30", "25:00:00", "2024/03/15 x"}) {
      EXPECT_FALSE(r_->SetAttributeString(num, text, false)) << text;
      EXPECT_EQ(r_->GetLastError(), "Type mismatch") << text;
      EXPECT_EQ(r_->GetAttributeString(num), before) << text;
    }
  }
}

// The log is captured for the whole test, because a refusal is an ordinary answer and must not
// look like an error to whoever reads the log.
TEST_P(AttributesProject, LockAndApprovalRefuseWritesWithoutALogLine) {
  CapturedDebugOutput log;
  r_->put_IsLocked(true);
  EXPECT_FALSE(r_->SetAttributeString(178, "locked", false));
  EXPECT_EQ(r_->get_Name(), "Requirement 1");
  // The lock also covers user attributes, which are kept as tagged values and not in fields of
  // their own.
  EXPECT_FALSE(r_->SetAttributeString(60001, "locked", false));
  EXPECT_TRUE(r_->SetAttributeString(178, "forced", true));
  EXPECT_EQ(r_->get_Name(), "forced");
  r_->put_IsLocked(false);
  // Force is set and the lock is off, so the approval rule alone can be what refuses this write.
  EXPECT_FALSE(r_->SetAttributeString(180, "Approved", true));
  EXPECT_FALSE(r_->SetAttributeString(180, "Approved", false));
  EXPECT_NE(r_->get_Status(), "Approved");
  EXPECT_TRUE(r_->SetAttributeString(180, "approved", false));  // the comparison is exact
  EXPECT_EQ(r_->get_Status(), "approved");
  EXPECT_FALSE(AnyLineContains(log.lines, "ErrHandler"));
}

TEST_P(AttributesProject, AFailedConversionIsLoggedAndKeptAsTheLastError) {
  CapturedDebugOutput log;
  EXPECT_FALSE(r_->SetAttributeString(181, "twelve", false));
  EXPECT_EQ(r_->GetLastError(), "Type mismatch");
  // Error 13 is the type mismatch raised for a text that is no number. The line names the guarded
  // method that caught it, not the conversion where it arose.
  EXPECT_TRUE(AnyLineContains(log.lines, "Requirement::SetAttributeString ErrHandler [13][Type mismatch]"));
  std::string guid = r_->get_GUID();
  EXPECT_TRUE(r_->SetAttributeString(226, "not a guid", false));  // a GUID is set once only
  EXPECT_EQ(r_->get_GUID(), guid);
  // A new object has no GUID yet, so here the format is really checked and the same text fails.
  auto fresh = valdo::com::MakeCom<Requirement>();
  EXPECT_FALSE(fresh->SetAttributeString(226, "not a guid", false));
  EXPECT_EQ(fresh->GetLastError(), "GUID Format Error.");
}

// Column 334 follows relations that start at r_ and column 383 those that end there; the two must
// stay apart in reading, counting and removing.
TEST_P(AttributesProject, RelationColumnsListAndWriteTheRelatedRequirementIDs) {
  r_->SetIDMapper(valdo::com::MakeCom<TestIDMapper>().As<valdo::com::IDispatch>());
  // Links the third requirement to the first, so REQ00003 is expected in 383 and not in 334.
  Connect(2, 0);
  EXPECT_TRUE(r_->SetAttributeString(334, "REQ00002 REQ00004", false)) << r_->GetLastError();
  EXPECT_EQ(r_->GetAttributeString(334), "REQ00002 REQ00004");
  EXPECT_EQ(r_->GetAttributeString(383), "REQ00003");
  EXPECT_EQ(r_->GetAttributeString(519), "2");
  EXPECT_EQ(r_->GetAttributeString(520), "1");
  // The leading minus removes the named relation. REQ00002 is not mentioned and must remain.
  EXPECT_TRUE(r_->SetAttributeString(334, "-REQ00004", false));
  EXPECT_TRUE(r_->SetAttributeString(383, "-REQ00003", false));
  EXPECT_EQ(r_->GetAttributeString(334), "REQ00002");
  EXPECT_EQ(r_->GetAttributeString(383), "");

  // The flag is global. The column is read while it is set, and it is cleared again before the
  // checks so that it does not reach other tests.
  Globals().AddPackageIDFlag = true;
  PackageOf(fixture_.packageIds[0])->put_ID("PA");
  PackageOf(fixture_.packageIds[1])->put_ID("PB");
  std::string shown = r_->GetAttributeString(334);
  Globals().AddPackageIDFlag = false;
  EXPECT_EQ(shown, reqs_[1]->GetParentPackageID() + "REQ00002");
  // Pins the literal form as well, since the check before it builds its expectation from the same
  // package ID that the code uses.
  EXPECT_TRUE(shown == "PAREQ00002" || shown == "PBREQ00002") << shown;
}

TEST_P(AttributesProject, ParentAndChildIDsAndTheirAbsence) {
  // The child is created below the first requirement, which makes its parent a requirement; the
  // parent of r_ is not one, so r_ shows an empty parent ID without an error.
  auto child = AddToolElement(fixture_.packageIds[0], "REQ00077 - Child", "Requirement", ElementIdOf(0), 1);
  auto c = RequirementOf(child->get_ElementID());
  EXPECT_EQ(c->GetAttributeString(344), "REQ00001");
  EXPECT_EQ(r_->GetAttributeString(344), "");
  EXPECT_EQ(r_->GetAttributeString(711), c->GetRequirementID());
  DataFactory::ResetObjectCache();  // the parent has no object any more: the reading fails
  CapturedDebugOutput log;
  EXPECT_EQ(c->GetAttributeString(344), "");
  // Error 91 is the missing object raised by RequirementOrRaise. The empty text alone would not
  // tell this case from a requirement without such a parent, but the log line does.
  EXPECT_TRUE(AnyLineContains(log.lines, "Requirement::GetTargetValue ErrHandler [91]"));
}

TEST_P(AttributesProject, MemberListsQuoteEachEntryAndNameEachMemberOnce) {
  auto element = Repository().GetElementByID(ElementIdOf(0));
  // The same member comes twice with different roles, which separates the three columns: 198 names
  // kim once, 532 keeps both entries because the roles differ, and 517 counts 3 assignments.
  for (auto [member, role] : {std::pair{"kim", "Analyst"}, {"lee", "Tester"}, {"kim", "Reviewer"}}) {
    auto assignment = element->get_Resources()->AddNew(member, "").As<tool::IResource>();
    assignment->put_Role(role);
    ASSERT_TRUE(assignment->Update());
  }
  EXPECT_EQ(r_->GetAttributeString(198), "\"kim\",\"lee\"");
  EXPECT_EQ(r_->GetAttributeString(532), "\"kim|Analyst\",\"lee|Tester\",\"kim|Reviewer\"");
  EXPECT_EQ(r_->GetAttributeString(517), "3");
  EXPECT_EQ(r_->GetTargetValue(532, false), "");  // lists are built for display only
  // A requirement without members gives an empty text for the list but "0" for the count.
  EXPECT_EQ(reqs_[1]->GetAttributeString(198), "");
  EXPECT_EQ(reqs_[1]->GetAttributeString(517), "0");
}

// Columns 624 and 623 read the same detail text; the second alone replaces entities.
TEST_P(AttributesProject, PlainDetailFormsAndTheEntityReplacement) {
  ASSERT_TRUE(r_->SetAttributeString(185, "5 &euro; &trade; &amp;euro;", false));
  EXPECT_EQ(r_->GetAttributeString(624), "5 &euro; &trade; &amp;euro;");
  const valdo::testsupport::ScopedEnvironment ansi("VALDO_ANSI_CODEPAGE", "1252");
  // The escaped "&amp;euro;" must stay, because the replacement looks for the whole name beginning
  // with its ampersand.
  EXPECT_EQ(r_->GetAttributeString(623), "5 \u20AC \u2122 &amp;euro;");
}

// Only a Western single-byte code page gives the bytes of the entities a character.
TEST_P(AttributesProject, TheEntitiesStayWhereTheAnsiCodePageGivesTheirBytesNoCharacter) {
  ASSERT_TRUE(r_->SetAttributeString(185, "5 &euro; &trade;", false));
  // 65001 is UTF-8, where 0x82 alone is no character, and in 932 that byte begins a double-byte
  // character. In both the probe finds nothing and the text comes back untouched.
  for (const char* codePage : {"65001", "932"}) {
    const valdo::testsupport::ScopedEnvironment ansi("VALDO_ANSI_CODEPAGE", codePage);
    EXPECT_EQ(r_->GetAttributeString(623), "5 &euro; &trade;") << codePage;
  }
}

struct DateCase {
  const char* name;
  double date;
  const char* general;
  const char* shortForm;
};

// The date forms depend on their argument alone, so these cases run without a project or a
// backend.
class DateForms : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateForms, ZeroPartsAreLeftOut) {
  EXPECT_EQ(AttributeTexts::GeneralDate(GetParam().date), GetParam().general);
  EXPECT_EQ(AttributeTexts::ShortDate(GetParam().date), GetParam().shortForm);
}

// Midnight drops the time from the general form. The time alone drops the day there, while the
// short form still writes day 0 as 1899/12/30, since ShortDate makes no exception for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateForms,
    ::testing::Values(DateCase{"date_and_time", valdo::com::OleDateFromParts(2024, 3, 5, 7, 8, 9), "2024/03/05 07:08:09",
                               "2024/03/05"},
                      DateCase{"midnight", valdo::com::OleDateFromParts(2024, 3, 5), "2024/03/05", "2024/03/05"},
                      DateCase{"time_alone", valdo::com::OleDateFromParts(1899, 12, 30, 12, 0, 0), "12:00:00",
                               "1899/12/30"}),
    [](const auto& info) { return std::string(info.param.name); });

// AttributeTable gets its backends together with its cases, so just the plain tests are named
// here.
VALDO_ON_BOTH_BACKENDS(AttributesProject);

}  // namespace
