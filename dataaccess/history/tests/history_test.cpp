// The change history over real project files: the stored form of the differences, the list
// of entries with its creation entry, the date texts of constraints, and the roll-back of a
// requirement object to an earlier revision.
#include <gtest/gtest.h>

#include "debugcapture.h"
#include "history/requirementloglist.h"
#include "package/tests/treebackends.h"
#include "requirement/projectsettings.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;
using valdo::com::Variant;

namespace {

struct TextCase {
  const char* name;
  std::string before, after;
};

class StoredForm : public ::testing::TestWithParam<TextCase> {};

}  // namespace

// The text under test is followed by a second difference, so a separator leaking out of it would
// shift the later fields or change the count of 2.
TEST_P(StoredForm, TextsReadBackUnchanged) {
  auto entry = valdo::com::MakeCom<RequirementLog>();
  entry->AddDifference(178, GetParam().before, GetParam().after);
  // An empty last field leaves two separators in a row at the end of Notes, which must still parse
  // as an empty text.
  entry->AddDifference(526, "k", "");
  entry->ParseDifferences();
  ASSERT_EQ(entry->GetDifferenceCount(), 2);
  Variant term, before, after;
  ASSERT_TRUE(entry->GetDifference(0, term, before, after));
  EXPECT_EQ(term.ToInt32(), 178);
  EXPECT_EQ(before.ToString(), GetParam().before);
  EXPECT_EQ(after.ToString(), GetParam().after);
  ASSERT_TRUE(entry->GetDifference(1, term, before, after));
  EXPECT_EQ(term.ToInt32(), 526);
  EXPECT_EQ(after.ToString(), "");
  ASSERT_TRUE(entry->GetDifference(2, term, before, after));  // the count itself: empty
  EXPECT_EQ(term.ToInt32(), 0);
  // Beyond the count itself the call raises, and the error reaches the caller.
  EXPECT_THROW(entry->GetDifference(3, term, before, after), valdo::com::Error);
}

// The texts put # and apostrophes where escape and data could be confused. The escaped_form case
// starts out as what a stored # looks like, so reading must take off exactly the one level of
// escaping that storing added. The lambda supplies the test name suffix, which googletest limits
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, StoredForm,
                         ::testing::Values(TextCase{"hash", "#", "a#b"}, TextCase{"separator", "##", "x##y##"},
                                           TextCase{"escaped_form", "'#'", "''#''"},
                                           TextCase{"apostrophes_around", "it's'", "'#"},
                                           TextCase{"empty", "", ""}, TextCase{"multiline", "a\r\nb#", "#\r\n#"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A # inside a text is stored as '#', so two of them never touch there: a#b becomes a'#'b and ##
// becomes '#''#'. A bare ## is therefore a field end, and the last field has one too.
TEST(StoredFormNotes, SeparatorsOnlyBetweenFields) {
  auto entry = valdo::com::MakeCom<RequirementLog>();
  entry->AddDifference(178, "a#b", "##");
  EXPECT_EQ(entry->get_Notes(), "178##a'#'b##'#''#'##");
}

// Term 183 alone does not count as a change, but 183 together with 178 does. HasDifferences parses
// Notes itself, so no ParseDifferences call is needed here.
TEST(StoredFormNotes, LastUpdatedAloneIsNoChange) {
  struct Case {
    std::vector<int32_t> terms;
    bool changed;
  };
  for (const Case& c : {Case{{}, false}, Case{{183}, false}, Case{{183, 178}, true}, Case{{180}, true}}) {
    auto entry = valdo::com::MakeCom<RequirementLog>();
    for (int32_t t : c.terms) entry->AddDifference(t, "a", "b");
    EXPECT_EQ(entry->HasDifferences(), c.changed) << c.terms.size();
  }
}

// GetDifferenceCount does not parse on demand: before a parse it logs error 91 and returns 0,
// although Notes already holds a difference.
TEST(StoredFormNotes, AnEntryNeverParsedCountsNoDifferenceAndLogs) {
  CapturedDebugOutput debug;
  auto entry = valdo::com::MakeCom<RequirementLog>();
  entry->AddDifference(178, "a", "b");
  EXPECT_EQ(entry->GetDifferenceCount(), 0);
  EXPECT_TRUE(AnyLineContains(debug.lines, "RequirementLog::GetDifferenceCount ErrHandler [91]"));
}

namespace {

// Keeps the same requirement twice, as the tool's element and as the library's object. Tests store
// entries through one list and then ask for a new list to see what was really stored.
class History : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    Globals().LocalizedTextTable[2] = "Medium";
    element_ = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
    requirement_ = RequirementOf(fixture_.requirementIds[0]);
  }
  void TearDown() override {
    // The readers are set for the whole process, so those installed by one test must not reach the
    // next.
    ProjectSettings::SetReaders({});
    OnBackends::TearDown();
  }
  // The concrete class is needed for EntryAt, which the interface does not offer.
  ComPtr<RequirementLogList> ListOf(Requirement& r) {
    auto list = r.GetRequirementLogList();
    return ComPtr<RequirementLogList>(dynamic_cast<RequirementLogList*>(list.Get()));
  }
  // A stored entry with the differences given as (term, before, after).
  void AddEntry(int32_t revision, std::initializer_list<RequirementLog::Difference> differences,
                const std::string& user = "writer") {
    // AddNew names the entry by the size of the list; the name is then set again from the
    // revision. Update comes last because it writes the fields as they stand at that moment. A
    // failing ASSERT leaves only this helper, not the calling test.
    auto list = ListOf(*requirement_);
    auto added = list->AddNew();
    auto* entry = dynamic_cast<RequirementLog*>(added.Get());
    ASSERT_TRUE(entry);
    for (const auto& d : differences) entry->AddDifference(d.term, d.before, d.after);
    entry->put_Revision(revision);
    entry->put_Name("RequirementLog" + std::to_string(revision));
    entry->put_ModifiedUser(user);
    entry->put_ModifiedDate(valdo::com::OleDateFromParts(2024, 5, 6, 7, 8, 9));
    ASSERT_TRUE(entry->Update()) << entry->GetLastError();
  }
  // Without a where clause this changes every constraint in the project, which suits a test that
  // has stored a single entry.
  void SetDateText(const std::string& text) {
    Repository().Execute("update t_objectconstraint set " + std::string("DateText") + " = '" + text + "'");
  }

  ComPtr<tool::IElement> element_;
  ComPtr<Requirement> requirement_;
};

}  // namespace

// No constraint exists yet, so the only entry is the creation at revision 1, with its user taken
// from the requirement and its date from the element.
TEST_P(History, ANeverChangedRequirementHasOnlyItsCreation) {
  auto list = ListOf(*requirement_);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Count(), 1);
  auto creation = list->GetAt(0);
  EXPECT_EQ(creation->get_Revision(), 1);
  EXPECT_EQ(creation->get_ModifiedUser(), "fixture");
  EXPECT_EQ(creation->get_ParentTLAID(), requirement_->get_TLAID());
  EXPECT_EQ(creation->get_ModifiedDate(), element_->get_Created().ToDate());
  EXPECT_EQ(requirement_->GetRequirementCurrentRevision(), 1);
  EXPECT_FALSE(list->GetAt(1));  // Count itself: quietly none
  CapturedDebugOutput debug;
  EXPECT_FALSE(list->GetAt(-1));
  EXPECT_TRUE(AnyLineContains(debug.lines, "RequirementLogList::GetAt ErrHandler [9]"));
  EXPECT_EQ(list->GetLastError(), "Subscript out of range");
}

TEST_P(History, AStoredEntryReadsBackWithItsFields) {
  AddEntry(2, {{178, "Old #1", "New ##1"}, {180, "Draft", "Open"}});
  auto list = ListOf(*requirement_);
  ASSERT_EQ(list->Count(), 2);
  // Index 0 is the creation entry, so the stored one is at 1. Its differences can be counted at
  // once because reading it from the constraint has parsed them.
  RequirementLog* entry = list->EntryAt(1);
  EXPECT_EQ(entry->get_Name(), "RequirementLog2");
  EXPECT_EQ(entry->get_Revision(), 2);
  EXPECT_EQ(entry->get_ModifiedUser(), "writer");
  EXPECT_EQ(valdo::com::FormatOleDate(entry->get_ModifiedDate()), "2024-05-06 07:08:09");
  EXPECT_EQ(entry->get_ParentTLAID(), requirement_->get_TLAID());
  ASSERT_EQ(entry->GetDifferenceCount(), 2);
  Variant term, before, after;
  entry->GetDifference(0, term, before, after);
  EXPECT_EQ(before.ToString(), "Old #1");
  EXPECT_EQ(after.ToString(), "New ##1");
  EXPECT_EQ(requirement_->GetRequirementCurrentRevision(), 2);
}

TEST_P(History, DateTextsOfEitherDecimalSeparatorRead) {
  AddEntry(2, {{178, "a", "b"}});
  // Noon makes the day number 45418.5, so its text surely has a decimal point to exchange for the
  // comma.
  const double when = valdo::com::OleDateFromParts(2024, 5, 6, 12, 0, 0);
  struct Case {
    std::string text;
    bool logged;
    double date;
  };
  const std::string dot = RequirementLog::DateText(when);
  std::string comma = dot;
  comma[comma.find('.')] = ',';
  // The comma text fails the first read, is logged and then reads after the swap. The slashed date
  // reads directly, without a log line, as midnight.
  for (const Case& c : {Case{dot, false, when}, Case{comma, true, when}, Case{"2024/05/06", false, valdo::com::OleDateFromParts(2024, 5, 6)}}) {
    SetDateText(c.text);
    // The capture must exist before the list is asked for, since the date is parsed while the list
    // is built.
    CapturedDebugOutput debug;
    auto list = ListOf(*requirement_);
    EXPECT_DOUBLE_EQ(list->EntryAt(1)->get_ModifiedDate(), c.date) << c.text;
    EXPECT_EQ(AnyLineContains(debug.lines, "RequirementLog::SetAttributes DateErrHandler data = [" + c.text + "]"),
              c.logged)
        << c.text;
  }
}

TEST_P(History, AConstraintOfTheUserIsAnEntryWithoutDifferencesOrDate) {
  // This constraint comes from outside the history, yet it takes a place in the list like any
  // stored entry.
  auto constraint = element_->get_Constraints()->AddNew("Reviewed by QA", "Constraint").As<tool::IConstraint>();
  constraint->put_Notes("free text");
  constraint->put_DateText("not a date");
  ASSERT_TRUE(constraint->Update());
  CapturedDebugOutput debug;
  auto list = ListOf(*requirement_);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->EntryAt(1)->GetDifferenceCount(), 0);
  EXPECT_EQ(list->EntryAt(1)->get_ModifiedDate(), 0);
  // The first failed read logs the text itself. Swapping separators does not make it a date
  // either, so error 13 follows and the date stays 0, while the entry is kept.
  EXPECT_TRUE(AnyLineContains(debug.lines, "RequirementLog::SetAttributes DateErrHandler data = [not a date]"));
  EXPECT_TRUE(AnyLineContains(debug.lines, "RequirementLog::SetAttributes ErrHandler [13]"));
}

TEST_P(History, ARollBackUndoesTheNewerEntriesNewestFirst) {
  ProjectSettings::SetReaders(
      {.option = [](const std::string& n) { return std::string(n == "ApproveStatus" ? "Approved" : ""); },
       .addCategoryPrefix = {}});
  // Revision 2 renamed the requirement, revision 3 renamed it again and took the approval back.
  AddEntry(2, {{178, "Original", "Middle"}});
  AddEntry(3, {{178, "Middle", "Requirement 1"}, {180, "Approved", "Draft"}});
  // AddEntry writes history only, so the stored status is set by hand to the one at which revision
  // 3 ends.
  Repository().Execute("update t_object set Status = 'Draft' where Object_ID = " + std::to_string(element_->get_ElementID()));
  requirement_->put_IsLocked(true);
  ASSERT_EQ(requirement_->GetRequirementCurrentRevision(), 3);

  struct Case {
    int32_t target;
    std::string name, status;
  };
  // Target 2 undoes entry 3, giving Middle and Approved. Target 1 then undoes entry 2 as well,
  // giving Original; undone oldest first, the name would end as Middle. For 0, 3 and 7 there is
  // nothing newer to undo, so the current values stay.
  for (const Case& c : {Case{2, "Middle", "Approved"}, Case{1, "Original", "Approved"}, Case{0, "Requirement 1", "Draft"},
                        Case{3, "Requirement 1", "Draft"}, Case{7, "Requirement 1", "Draft"}}) {
    auto copy = requirement_->GetRequirementByRevision(c.target);
    ASSERT_TRUE(copy) << c.target;
    EXPECT_EQ(copy->get_Name(), c.name) << c.target;
    EXPECT_EQ(copy->get_Status(), c.status) << c.target;
    // Revision 0 means "not known yet": it reads as the current revision.
    EXPECT_EQ(copy->get_Revision(), std::to_string(c.target == 0 ? 3 : c.target));
    EXPECT_FALSE(copy->get_IsLocked());
  }
  EXPECT_EQ(requirement_->get_Name(), "Requirement 1");  // the object asked is not touched
  EXPECT_TRUE(requirement_->get_IsLocked());
  // Unlike GetRequirementByRevision, this rolls back the object itself and clears its lock.
  ASSERT_TRUE(requirement_->SetRequirementByRevision(2));
  EXPECT_EQ(requirement_->get_Name(), "Middle");
  EXPECT_FALSE(requirement_->get_IsLocked());
}

VALDO_ON_BOTH_BACKENDS(History);
