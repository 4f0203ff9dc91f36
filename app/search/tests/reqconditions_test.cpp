// The find dialog's condition set over requirements of a real project: the test of each
// condition kind, the connective, Exclude, the presets and the condition line.
#include <QLocale>
#include <cctype>
#include <functional>

#include "search/reqconditionset.h"
#include "searchproject.h"

using namespace dorvane;

namespace {

// The rows every case runs over.
struct ConditionRow {
  const char* name;
  const char* status;
  int effort;
  bool locked;
  bool review;
  int dueHour;  // on 10 January 2025; -1: no due date
  const char* author;
  const char* created;
  const char* modifiedBy;
  const char* modified;
};


// The position in this table is the position in the expected strings: "100100" means that rows 0
// and 3 match. There must be at least kRequirements rows, since the loops index by that count.
// Changing a value here can change the expected string of several cases.
const ConditionRow kRows[] = {
    {"Login screen", "Proposed", 10, false, false, -1, "alice", "2024-03-10 08:00:00", "bob", "2024-03-15 14:05:09"},
    {"login timeout", "", 100, true, false, -1, "alice", "2024-03-11 08:00:00", "carol", "2024-03-15 09:00:00"},
    {"Export", "Done", 210, false, true, 12, "bob", "2024-03-12 08:00:00", "bob", "2024-03-16 10:00:00"},
    {"Login", "Review", 5, false, false, 8, "carol", "2024-03-15 07:30:00", "alice", "2024-03-15 18:00:00"},
    {"Report", "Proposed", 0, true, true, -1, "dave", "2024-03-20 08:00:00", "dave", "2024-03-20 08:00:00"},
    {"LOGIN audit", "Proposed", 1000, false, false, -1, "erin", "2024-03-21 08:00:00", "erin", "2024-03-21 08:00:00"},
};

class RequirementConditions : public dorvane::testing::SearchProject {
 protected:
  // Author, creation and change go into the project file, so they are written before Open. The
  // other values are set on requirement objects, which can be fetched only once Open has filled
  // the handles.
  void SetUp() override {
    SearchProject::SetUp();
    for (int i = 0; i < kRequirements; ++i)
      Stored(i, kRows[i].author, kRows[i].created, kRows[i].modifiedBy, kRows[i].modified);
    Open();
    for (int i = 0; i < kRequirements; ++i) {
      auto r = Requirement(i);
      ASSERT_TRUE(r);
      r->put_Name(kRows[i].name);
      r->put_Status(kRows[i].status);
      r->put_WorkAmount(kRows[i].effort);
      r->put_IsLocked(kRows[i].locked);
      r->put_IsReconsider(kRows[i].review);
      // Without a due hour the time limit is 0.0, the zero date that the due date cases below rely
      // on. Rows 2 and 3 fall on the same day at 12:00 and 8:00, so a test by day must find both.
      r->put_TimeLimit(kRows[i].dueHour < 0 ? 0.0 : Date(2025, 1, 10, kRows[i].dueHour));
    }
  }
  // "1" for each row that matches, "0" for the others.
  std::string Matches(const ReqConditionSet& set) {
    std::string out;
    for (int i = 0; i < kRequirements; ++i) out += MatchRequirement(set, Requirement(i)) ? '1' : '0';
    return out;
  }
};

struct MatchCase {
  const char* name;
  // Changes a default set, so whatever it leaves alone keeps its default; the cases that combine
  // two fields without touching useAnd expect both to hold.
  std::function<void(ReqConditionSet&)> configure;
  const char* expected;
};

// A condition that is on, even with an empty text. Empty is a search of its own: it finds the rows
// whose value is empty.
TextCondition On(std::string text) { return {true, std::move(text)}; }

TEST_F(RequirementConditions, EachKindOverTheRows) {
  // SetCondition reads a preset's date in the system locale, so the text is written in that locale
  // too instead of being fixed here.
  const std::string dueDay = QLocale::system().toString(QDate(2025, 1, 10), QLocale::ShortFormat).toStdString();
  // Effort is compared as text: "10" is found in 10, 100, 210 and 1000 but not in 5 or 0, which
  // gives "111001"; with exactMatch only row 0 remains. A missing due date counts as 0.0, so it
  // lies before any limit used here that is valid and never after one: rows 0, 1, 4 and 5 answer
  // the before case, rows 2 and 3 the after case.
  const std::vector<MatchCase> cases = {
      {"summary_contains", [](auto& s) { s.Field(ReqTextField::Summary) = On("Login"); }, "100100"},
      {"summary_ignore_case", [](auto& s) { s.Field(ReqTextField::Summary) = On("Login"), s.ignoreCase = true; },
       "110101"},
      {"summary_exact", [](auto& s) { s.Field(ReqTextField::Summary) = On("Login"), s.exactMatch = true; },
       "000100"},
      {"empty_status_only_empty", [](auto& s) { s.Field(ReqTextField::Status) = On(""); }, "010000"},
      {"id_or_status_either",
       [](auto& s) {
         // The id belongs to row 0 and the status to row 2, so either condition alone finds one
         // row. Joined by "or" they give both rows; the next case joins them by "and" and gives
         // none.
         s.Field(ReqTextField::Id) = On("REQ00001"), s.Field(ReqTextField::Status) = On("Done"), s.useAnd = false;
       },
       "101000"},
      {"id_and_status_both",
       [](auto& s) { s.Field(ReqTextField::Id) = On("REQ00001"), s.Field(ReqTextField::Status) = On("Done"); },
       "000000"},
      {"and_holds_on_both",
       [](auto& s) { s.Field(ReqTextField::Id) = On("REQ00001"), s.Field(ReqTextField::Status) = On("Propos"); },
       "100000"},
      {"created_and_updated_by",
       [](auto& s) { s.Field(ReqTextField::CreatedBy) = On("alice"), s.Field(ReqTextField::UpdatedBy) = On("carol"); },
       "010000"},
      {"effort_as_text", [](auto& s) { s.Field(ReqTextField::Effort) = On("10"); }, "111001"},
      {"effort_exact", [](auto& s) { s.Field(ReqTextField::Effort) = On("10"), s.exactMatch = true; }, "100000"},
      {"zero_due_before_every_date",
       [](auto& s) { s.dateKind = kDateDue, s.before = {true, {valdo::com::OleDateFromParts(2025, 1, 1), true}}; },
       "110011"},
      {"zero_due_not_after",
       [](auto& s) { s.dateKind = kDateDue, s.after = {true, {valdo::com::OleDateFromParts(2025, 1, 1), true}}; },
       "001100"},
      {"after_counts_time_of_day",
       [](auto& s) {
         // Noon separates two changes of the same day: row 1 at 09:00 is refused while row 0 at
         // 14:05:09 and row 3 at 18:00 are accepted. A comparison by day alone could not tell them
         // apart.
         s.dateKind = kDateModified, s.after = {true, {valdo::com::OleDateFromParts(2024, 3, 15, 12, 0, 0), true}};
       },
       "101111"},
      {"before_is_strict",
       [](auto& s) {
         // The limit is exactly the creation time of row 2, which therefore must not match; rows 0
         // and 1 are earlier.
         s.dateKind = kDateRegistered, s.before = {true, {valdo::com::OleDateFromParts(2024, 3, 12, 8, 0, 0), true}};
       },
       "110000"},
      {"invalid_limit_never_holds",
       [](auto& s) { s.dateKind = kDateDue, s.before = {true, {valdo::com::OleDateFromParts(2030, 1, 1), false}}; },
       "000000"},
      {"preset_due_from_empty_text_finds_zero_dates", [](auto& s) { ASSERT_TRUE(s.SetCondition(184, "")); },
       "110011"},
      {"preset_created_from_empty_text", [](auto& s) { ASSERT_TRUE(s.SetCondition(675, "")); }, "000000"},
      {"preset_due_same_day_any_time", [&](auto& s) { ASSERT_TRUE(s.SetCondition(184, dueDay)); }, "001100"},
      {"review_required", [](auto& s) { s.review = {true, 0, true}; }, "001010"},
      {"exclude_locked_finds_the_unlocked", [](auto& s) { s.lock = {true, 0, true}, s.exclude = true; }, "101101"},
      {"unlocked", [](auto& s) { s.lock = {true, 1, false}; }, "101101"},
      {"no_condition_on", [](auto& s) { s.useAnd = false; }, "000000"},
      {"exclude_without_condition_matches_all", [](auto& s) { s.exclude = true; }, "111111"},
  };
  for (const MatchCase& c : cases) {
    ReqConditionSet set;
    // An ASSERT inside a configure function leaves only that function. The failure is recorded,
    // and the matching below still runs with the set as far as it was filled.
    c.configure(set);
    EXPECT_EQ(Matches(set), c.expected) << c.name;
  }
}

// The text fields the table above does not read, each through its own property.
struct FieldCase {
  const char* name;
  ReqTextField field;
  // Writes the property that the field is expected to read, so a field tied to another property
  // shows up as a failed match.
  std::function<void(tessaly::_Requirement&, const std::string&)> put;
};

TEST_F(RequirementConditions, EveryTextFieldReadsItsOwnProperty) {
  using R = tessaly::_Requirement;
  const std::vector<FieldCase> cases = {
      {"detail", ReqTextField::Detail, [](R& r, const std::string& v) { r.put_DetailText(v); }},
      {"type", ReqTextField::Type, [](R& r, const std::string& v) { r.put_RequirementType(v); }},
      {"keywords", ReqTextField::KeyWords, [](R& r, const std::string& v) { r.put_KeyWords(v); }},
      {"version", ReqTextField::Version, [](R& r, const std::string& v) { r.put_Version(v); }},
      {"phase", ReqTextField::Phase, [](R& r, const std::string& v) { r.put_Phase(v); }},
      {"priority", ReqTextField::Priority, [](R& r, const std::string& v) { r.put_Priority(v); }},
      {"difficulty", ReqTextField::Difficulty, [](R& r, const std::string& v) { r.put_Difficulty(v); }},
      {"risk", ReqTextField::Risk, [](R& r, const std::string& v) { r.put_RiskLevel(v); }},
      {"stability", ReqTextField::Stability, [](R& r, const std::string& v) { r.put_Stability(v); }},
  };
  for (const FieldCase& c : cases) {
    // The field's name is part of the value, so no two fields share a whole text. For "detail",
    // row 2 gets "qx-detail" and row 4 gets "QX-DETAIL".
    const std::string value = std::string("qx-") + c.name;
    std::string upper = value;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    c.put(*Requirement(2), value);
    c.put(*Requirement(4), upper);
    ReqConditionSet set;
    set.Field(c.field) = On("qx-");
    EXPECT_EQ(Matches(set), "001000") << c.name;
    set.ignoreCase = true;
    EXPECT_EQ(Matches(set), "001010") << c.name << ", ignoring case";
    // The whole upper-case text equals row 4 exactly and row 2 only when case is ignored, so the
    // two checks that follow differ just in row 2.
    set.Field(c.field) = On(upper);
    set.exactMatch = true;
    EXPECT_EQ(Matches(set), "001010") << c.name << ", whole text ignoring case";
    set.ignoreCase = false;
    EXPECT_EQ(Matches(set), "000010") << c.name << ", whole text";
    // Both rows are emptied again so that a later field reading this property by mistake finds no
    // leftover "qx-" text.
    c.put(*Requirement(2), "");
    c.put(*Requirement(4), "");
  }
  // A category is chosen from the project's, not written: every row here reads the same one.
  const std::string category = Requirement(0)->get_RequirementCategoryName();
  // An empty category would match an empty search text and the next check would prove nothing.
  ASSERT_FALSE(category.empty());
  ReqConditionSet set;
  set.Field(ReqTextField::Category) = On(category);
  EXPECT_EQ(Matches(set), "111111") << category;
  // Longer than the stored value, so it cannot be contained in it.
  set.Field(ReqTextField::Category) = On(category + "qx");
  EXPECT_EQ(Matches(set), "000000") << category;
}

TEST_F(RequirementConditions, CheckBoxAndRowsWithoutARequirement) {
  ReqConditionSet checked;
  checked.checkBox = {true, 0, true};
  auto r = Requirement(0);
  // The check state comes from the row and is passed beside the requirement. MatchRequirement has
  // no row, so it answers as if the box were clear.
  EXPECT_TRUE(checked.Matches(r.Get(), true));
  EXPECT_FALSE(checked.Matches(r.Get(), false));
  EXPECT_FALSE(MatchRequirement(checked, r)) << "a requirement tested without a row is never checked";
  ReqConditionSet unchecked;
  unchecked.checkBox = {true, 1, false};
  EXPECT_TRUE(MatchRequirement(unchecked, r));

  // A row that holds no requirement: the conditions that need one fail, nothing crashes.
  EXPECT_TRUE(checked.Matches(nullptr, true)) << "the check box alone still matches";
  ReqConditionSet both = checked;
  // Each condition added here is one that a default value would satisfy: an empty text matches an
  // empty summary, review wants false, and the zero date lies before day 1000000. They must fail
  // all the same when there is no requirement to read.
  both.Field(ReqTextField::Summary) = On("");
  both.review = {true, 1, false};
  both.dateKind = kDateDue;
  both.before = {true, {1e6, true}};
  EXPECT_FALSE(both.Matches(nullptr, true));
  // With "or", the check box is enough for a match. Once the row is unchecked the answer turns
  // false, which shows that none of the other three conditions holds.
  both.useAnd = false;
  EXPECT_TRUE(both.Matches(nullptr, true));
  EXPECT_FALSE(both.Matches(nullptr, false));
  // Reverses the false answer of the line before, although no requirement was there to test.
  both.exclude = true;
  EXPECT_TRUE(both.Matches(nullptr, false)) << "Exclude applies to the combined answer";
  EXPECT_FALSE(MatchRequirement(ReqConditionSet{}, nullptr));
}

TEST_F(RequirementConditions, UserAttributeByItsNumber) {
  DefineUserAttributes({{60001, "Cost"}, {60002, "Owner"}});
  auto r = Requirement(2);
  // Written by name and read back by number, which works only when the definitions are loaded;
  // this guards the checks below against passing for the wrong reason.
  ASSERT_TRUE(r->SetExtendedAttribute("Cost", "1250"));
  ASSERT_EQ(r->GetAttributeString(60001), "1250");
  ReqConditionSet set;
  // "125" is a part of "1250", so row 2 matches; the other rows hold no value for the attribute.
  ASSERT_TRUE(set.SetCondition(60001, "125"));
  EXPECT_EQ(Matches(set), "001000");
  EXPECT_EQ(set.BuildConditionText(session_.m_pUserAttributes.get()), "Cost ~ \"125\"");
  // Number 60003 was not defined above, so there is no name to look up and the text falls back to
  // the digits.
  set.userAttr.number = 60003;
  EXPECT_EQ(set.BuildConditionText(session_.m_pUserAttributes.get()), "60003 ~ \"125\"")
      << "an attribute without a definition is named by its number";
}

struct PresetCase {
  int number;
  const char* value;
  // Whether SetCondition knows the number. It does not say that a condition was set: some numbers
  // are accepted and leave the set as it was.
  bool accepted;
  // What HasCondition answers afterwards. It stays false when only the preset date was set, as
  // with 184, 674 and 675, although that date does take part in matching.
  bool hasCondition;
  std::function<void(const ReqConditionSet&)> check;
};

TEST(RequirementPresets, SetConditionByAttributeNumber) {
  const std::string day = QLocale::system().toString(QDate(2024, 3, 15), QLocale::ShortFormat).toStdString();
  const double dayValue = valdo::com::OleDateFromParts(2024, 3, 15);
  auto textIs = [](ReqTextField f, const char* text) {
    // Captures by copy because the returned function outlives the parameters f and text; the
    // copied pointer stays valid since each text is a string literal.
    return [=](const ReqConditionSet& s) {
      EXPECT_TRUE(s.Field(f).on);
      EXPECT_EQ(s.Field(f).text, text);
    };
  };
  auto nothing = [](const ReqConditionSet&) {};
  // The numbers of user attributes run from 60001 to 60099: both ends are accepted, and 60000 and
  // 60100 just outside are refused. The dates go two ways: 182 and 183 fill the before limit,
  // which counts as a condition, while 184, 674 and 675 fill the preset date.
  const std::vector<PresetCase> cases = {
      {177, "REQ1", true, true, textIs(ReqTextField::Id, "REQ1")},
      {178, "Login", true, true, textIs(ReqTextField::Summary, "Login")},
      {185, "shall", true, true, textIs(ReqTextField::Detail, "shall")},
      {652, "Functional", true, true, textIs(ReqTextField::Category, "Functional")},
      {218, "T", true, true, textIs(ReqTextField::Type, "T")},
      {180, "Done", true, true, textIs(ReqTextField::Status, "Done")},
      {222, "bob", true, true, textIs(ReqTextField::UpdatedBy, "bob")},
      {272, "alice", true, true, textIs(ReqTextField::CreatedBy, "alice")},
      {526, "k", true, true, textIs(ReqTextField::KeyWords, "k")},
      {217, "1.0", true, true, textIs(ReqTextField::Version, "1.0")},
      {379, "2", true, true, textIs(ReqTextField::Phase, "2")},
      {179, "High", true, true, textIs(ReqTextField::Priority, "High")},
      {223, "Low", true, true, textIs(ReqTextField::Difficulty, "Low")},
      {225, "Med", true, true, textIs(ReqTextField::Risk, "Med")},
      {224, "St", true, true, textIs(ReqTextField::Stability, "St")},
      {181, "10", true, true, textIs(ReqTextField::Effort, "10")},
      {60001, "v", true, true,
       [](auto& s) { EXPECT_TRUE(s.userAttr.on); EXPECT_EQ(s.userAttr.number, 60001); EXPECT_EQ(s.userAttr.text, "v"); }},
      {60099, "w", true, true, [](auto& s) { EXPECT_EQ(s.userAttr.number, 60099); }},
      {182, day.c_str(), true, true,
       [&](auto& s) {
         // Comparing doubles for equality works here because a date without a time of day is a
         // whole number of days.
         EXPECT_TRUE(s.before.on); EXPECT_TRUE(s.before.date.valid); EXPECT_EQ(s.before.date.value, dayValue);
         EXPECT_EQ(s.dateKind, kDateRegistered);
       }},
      {183, "no date", true, true,
       [](auto& s) { EXPECT_TRUE(s.before.on); EXPECT_FALSE(s.before.date.valid); EXPECT_EQ(s.dateKind, kDateModified); }},
      {184, day.c_str(), true, false,
       [&](auto& s) {
         EXPECT_TRUE(s.preset.on); EXPECT_EQ(s.preset.date.value, dayValue); EXPECT_EQ(s.dateKind, kDateDue);
       }},
      {675, "", true, false,
       [](auto& s) {
         // An empty text still turns the preset on, with the zero date marked invalid. For the due
         // date, the table of matches shows the effect: the rows without a due date are found.
         EXPECT_TRUE(s.preset.on); EXPECT_FALSE(s.preset.date.valid); EXPECT_EQ(s.preset.date.value, 0.0);
         EXPECT_EQ(s.dateKind, kDateRegistered);
       }},
      {674, day.c_str(), true, false,
       [](auto& s) { EXPECT_TRUE(s.preset.date.valid); EXPECT_EQ(s.dateKind, kDateModified); }},
      {365, "True", true, true, [](auto& s) { EXPECT_TRUE(s.review.on); EXPECT_TRUE(s.review.wanted); }},
      {365, "", true, true, [](auto& s) { EXPECT_TRUE(s.review.on); EXPECT_FALSE(s.review.wanted); }},
      {220, "Locked", true, false, nothing},
      {221, "True", true, false, nothing},
      {244, "3", true, false, nothing},
      {344, "P", true, false, nothing},
      {364, "True", true, false, nothing},
      {371, "x", true, false, nothing},
      {374, "2", true, false, nothing},
      {60000, "x", false, false, nothing},
      {60100, "x", false, false, nothing},
      {186, "x", false, false, nothing},
      {0, "", false, false, nothing},
  };
  for (const PresetCase& c : cases) {
    // A new set for each case, so a condition from one number cannot hide that another number set
    // nothing.
    ReqConditionSet set;
    EXPECT_EQ(set.SetCondition(c.number, c.value), c.accepted) << c.number;
    EXPECT_EQ(set.HasCondition(), c.hasCondition) << c.number;
    c.check(set);
  }
}

TEST(RequirementConditionText, TermsConnectivesAndExclusion) {
  ReqConditionSet set;
  set.Field(ReqTextField::Id) = On("REQ1");
  set.Field(ReqTextField::Status) = On("Open");
  // The terms keep the order of the fields whichever connective joins them; exactMatch below
  // changes the sign of every text term from ~ to =.
  set.useAnd = false;
  EXPECT_EQ(set.BuildConditionText(nullptr), "ID ~ \"REQ1\" or Status ~ \"Open\"");
  set.useAnd = true;
  set.exactMatch = true;
  EXPECT_EQ(set.BuildConditionText(nullptr), "ID = \"REQ1\" and Status = \"Open\"");

  ReqConditionSet all;
  // Taken by reference, so the loop turns on each text field of the set itself. A text field added
  // later appears in the expected line below.
  for (TextCondition& t : all.text) t = On("x");
  all.review = {true, 1, false};
  all.lock = {true, 0, true};
  all.checkBox = {true, 0, true};
  all.preset = {true, {1.0, true}};
  // Puts the whole joined line into "not (...)" instead of negating the single terms.
  all.exclude = true;
  EXPECT_EQ(all.BuildConditionText(nullptr),
            "not (ID ~ \"x\" and Summary ~ \"x\" and Detail ~ \"x\" and Category ~ \"x\" and Type ~ \"x\" and "
            "Status ~ \"x\" and Updated By ~ \"x\" and Author ~ \"x\" and KeyWords ~ \"x\" and Version ~ \"x\" and "
            "Phase ~ \"x\" and Priority ~ \"x\" and Difficulty ~ \"x\" and Risk ~ \"x\" and Stability ~ \"x\" and "
            "Effort ~ \"x\" and Review Required ~ \"False\" and Lock ~ \"Locked\")")
      << "the check box and the preset date are not written";

  ReqConditionSet dates;
  dates.dateKind = kDateDue;
  dates.before = {true, {valdo::com::OleDateFromParts(2025, 1, 10, 12), true}};
  dates.after = {true, {valdo::com::OleDateFromParts(2024, 1, 10, 12), true}};
  const std::string text = dates.BuildConditionText(nullptr);
  // The rfind call with position 0 tests whether the line starts with this text. The date between
  // the quotes is not compared; what is fixed is the field name, the two signs and that the before
  // term comes first.
  EXPECT_EQ(text.rfind("Date Due < \"", 0), 0u) << text;
  EXPECT_NE(text.find("\" and Date Due > \""), std::string::npos) << text;
  ReqConditionSet none;
  none.exclude = true;
  EXPECT_EQ(none.BuildConditionText(nullptr), "") << "an empty line is not negated";
}

}  // namespace
