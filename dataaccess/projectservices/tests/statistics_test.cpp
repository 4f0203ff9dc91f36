// Status statistics by state, type and status, and the snapshot history read back.
#include <gtest/gtest.h>

#include "manager/globalvariables.h"
#include "open/tests/countingview.h"
#include "package/tests/treebackends.h"
#include "projectservices/tests/servicesfixture.h"

namespace tessaly::testing {
namespace {

// Tests change rows by SQL after the project is open, then ask the manager for its counts, so the
// expected numbers rest on the counts reading the project's current rows.
class StatisticsTest : public OnBackends<ServicesFixture> {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    OpenProject({.packages = 2, .requirements = 6, .tagsPerRequirement = 1, .relations = 0,
                 .historyPerRequirement = 0});
    // Tags hang on elements, not packages, so the root package's id is turned into the id of its
    // element row, whose pdata1 holds the package id.
    rootElement_ = Value("select Object_ID from t_object where Object_Type = 'Package' and pdata1 = '" +
                         std::to_string(fixture_.rootPackageId) + "'");
  }
  std::string Id(size_t i) { return std::to_string(fixture_.requirementIds.at(i)); }
  void Tag(size_t i, const std::string& name, const std::string& value) {
    Exec("insert into t_objectproperties(Object_ID, Property, \"Value\") values(" + Id(i) + ", '" + name + "', '" +
         value + "')");
  }
  void RootTag(const std::string& name, const std::string& value, const std::string& notes = "") {
    Exec("insert into t_objectproperties(Object_ID, Property, \"Value\", Notes) values(" + rootElement_ + ", '" + name +
         "', '" + value + "', '" + notes + "')");
  }
  // The statistics text of a GetNowStateCount answer ("name,date,text").
  static std::string StatisticsOf(const std::string& answer) {
    // Only the first two commas separate fields; the text has commas of its own.
    // "n,d,C312=6,C313=0," gives "C312=6,C313=0,". With fewer than two commas, npos + 1 wraps to 0
    // and the whole answer comes back.
    size_t first = answer.find(','), second = answer.find(',', first + 1);
    return answer.substr(second + 1);
  }
  static std::string Count(const std::string& text, const std::string& key) {
    // Takes what stands between "key=" and the next comma: in "C312=6,C313=0," the comma is at 6,
    // so the length is 6 - 0 - 4 - 1 = 1. An absent key gives "missing", which can't be mistaken
    // for a count of 0.
    size_t at = text.find(key + "=");
    return at == std::string::npos ? "missing" : text.substr(at + key.size() + 1, text.find(',', at) - at - key.size() - 1);
  }
  std::string rootElement_;
};

TEST_P(StatisticsTest, CountsByStateTypeAndStatus) {
  Exec("update t_object set Status = 'Approved', Stereotype = 'Functional' where Object_ID in (" + Id(0) + "," + Id(1) +
       ")");
  Exec("update t_object set Status = 'Rejected', Stereotype = 'Quality' where Object_ID = " + Id(2));
  Exec("update t_object set Style = 'Locked=true;' where Object_ID = " + Id(3));
  Tag(0, "IsApproved", "True");
  Tag(1, "IsApproved", "True");
  Tag(2, "IsFinished", "True");
  Tag(3, "IsReconsider", "True");
  Tag(4, "TimeLimit", "2001/01/02");
  Tag(5, "TimeLimit", "not a date");
  Exec("insert into t_objectresource(Object_ID, Resource) values(" + Id(0) + ", 'a'), (" + Id(0) + ", 'b')");

  std::string text = StatisticsOf(manager_->GetNowStateCount(0, false));
  struct Case {
    const char* key;
    const char* count;
  };
  for (const Case& c : {Case{"C312", "6"}, Case{"C402", "2"}, Case{"C401", "1"}, Case{"C314", "1"},
                        Case{"C315", "1"}, Case{"C400", "1"}, Case{"C316", "2"}, Case{"C564", "1"}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Count(text, c.key), c.count) << text;
  }
  // The closing bracket is part of the match, so the requirements given no stereotype here must
  // not appear as a further group.
  EXPECT_NE(text.find("C320=[Functional=2,Quality=1,]"), std::string::npos) << text;
  // Cutting at C321 keeps the stereotype groups out of the search. The leading "[" or "," makes a
  // whole status name match; 2 + 1 + 3 accounts for all six requirements.
  std::string statuses = text.substr(text.find("C321=["));
  EXPECT_NE(statuses.find("[Approved=2,"), std::string::npos) << text;
  EXPECT_NE(statuses.find(",Rejected=1,"), std::string::npos) << text;
  EXPECT_NE(statuses.find(",Proposed=3,"), std::string::npos) << text << " (the fixture's own status)";
}

TEST_P(StatisticsTest, AnEmptyPackageAnswersEveryKeyWithZero) {
  Exec("delete from t_object where Object_Type = 'Requirement'");
  std::string text = StatisticsOf(manager_->GetNowStateCount(0, false));
  EXPECT_EQ(text,
            "C312=0,C313=0,C314=0,C315=0,C564=0,C400=0,C401=0,C402=0,C319=0,C492=0,C318=0,C316=0,C565=0,C317=0,"
            "C320=[],C321=[],");
}

TEST_P(StatisticsTest, HistoryListsEachDayOnceAndJoinsSplitSnapshots) {
  // The first two tags are parts of one day and must come back joined in suffix order. "Other" is
  // no date and is left out, while a "<memo>" value means the text is in Notes.
  RootTag("2020/01/01/00", "C312=1,");
  RootTag("2020/01/01/01", "C313=2,");
  RootTag("2020/02/01/00", "C312=5,");
  RootTag("2020/03/0", "short");
  RootTag("Other", "x");
  RootTag("2020/04/01", "<memo>", "C312=9,");
  ASSERT_FALSE(manager_->GetNowStateCount(0, true).empty());
  ASSERT_FALSE(manager_->GetNowStateCount(0, true).empty()) << "the same day again replaces the snapshot";

  // InitGetStateCounter starts the reading; after it, each GetState hands out the next entry until
  // "" marks the end.
  ASSERT_TRUE(manager_->InitGetStateCounter());
  std::vector<std::string> entries;
  for (std::string e = manager_->GetState(); !e.empty(); e = manager_->GetState()) entries.push_back(e);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0], "2020/01/01,C312=1,C313=2,");
  EXPECT_EQ(entries[1], "2020/02/01,C312=5,");
  EXPECT_EQ(entries[2], "2020/03/0,short");
  EXPECT_EQ(entries[3], "2020/04/01,C312=9,");
  // Today's date isn't known here, so only the part behind its ten characters is compared:
  // position 10 is the comma after "yyyy/mm/dd".
  EXPECT_EQ(entries[4].substr(10, 6), ",C312=") << entries[4];
  EXPECT_EQ(manager_->GetState(), "");
}

TEST_P(StatisticsTest, ASubPackageCountStoresNothing) {
  // Three of the six requirements lie in this package, so a count of 6 would mean the package
  // argument was ignored.
  int32_t sub = manager_->packageTLIDtoTLAID(static_cast<int32_t>(fixture_.packageIds[0]));
  std::string answer = manager_->GetNowStateCount(sub, true);
  EXPECT_EQ(Count(StatisticsOf(answer), "C312"), "3") << answer;
  EXPECT_EQ(Value("select count(*) from t_objectproperties where Object_ID = " + rootElement_ +
                  " and Property like '____/__/__'"),
            "0");
}

// Each count reads over the whole package: a window showing the work repaints after each of
// its statements, not once at the end.
TEST_P(StatisticsTest, TheCountLetsTheWindowRepaintAfterEachStatement) {
  auto view = valdo::com::MakeCom<CountingView>();
  UserInterface::SetProgressView(view);
  const std::string text = StatisticsOf(manager_->GetNowStateCount(0, false));
  // The view is taken out before the checks, so later tests don't repaint it; the local pointer
  // keeps its pump count readable.
  UserInterface::SetProgressView(nullptr);
  EXPECT_EQ(Count(text, "C312"), "6");
  EXPECT_GE(view->pumps, 17) << "the requirements, 14 counts (one of two statements) and the two groupings";
}

VALDO_ON_BOTH_BACKENDS(StatisticsTest);

}  // namespace
}  // namespace tessaly::testing
