/*
 * Checks a list of tab pages: how titles are built and cut for the tab, when a new page takes the
 * place of an open one, how closing and stepping move the current index, and which suffix a filter
 * adds to a title. The fixture makes each page around a real widget and passes it on as a
 * unique_ptr. A counter in the fixture rises when such a widget is destroyed, so the tests can
 * tell a freed page from one merely dropped from the list.
 */
#include "shell/pages/sheetproperty.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "shell/pages/sheetpage.h"

namespace dorvane {
namespace {

// A real widget as the page window; counts its own destruction.
struct CountedPage : QWidget, TreePage {
  explicit CountedPage(int* deaths) : deaths_(deaths) {}
  // The counter belongs to the fixture, which outlives the lists and pages local to a test body.
  ~CountedPage() override { ++*deaths_; }
  QWidget* Window() override { return this; }
  void OnUpdateSheet(int, CDorvaneHint*) override {}
  int* deaths_;
};

struct SheetFixture : ::testing::Test {
  int deaths = 0;
  std::unique_ptr<SheetProperty> Page(const std::string& title, const std::string& format = "") {
    return std::make_unique<SheetProperty>(title, format, std::make_unique<CountedPage>(&deaths), kTreePage);
  }
};

TEST_F(SheetFixture, TitlesFormatsAndTabCut) {
  auto formatted = Page("Reqs", "List of %s");
  // A format with %s takes the title at that place; one without it, as below, is appended to the
  // title.
  EXPECT_EQ(formatted->GetTitle(), "List of Reqs");
  auto appended = Page("Reqs", " [All]");
  appended->AppendSuffix(" (Filtered)");
  EXPECT_EQ(appended->GetTitle(), "Reqs [All] (Filtered)");
  // The title has 21 characters: the first fourteen, "Reqs [All] (Fi", are kept and dots added. A
  // title of exactly fourteen stays whole.
  EXPECT_EQ(appended->GetTabTitle(), "Reqs [All] (Fi...");
  EXPECT_EQ(Page("Fourteen chars")->GetTabTitle(), "Fourteen chars");
  // Characters, not bytes.
  EXPECT_EQ(Page("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4X")->GetTabTitle(),
            "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4...");
}

TEST_F(SheetFixture, TreePaneTitlesSharingFourteenCharactersShareATab) {
  SheetList list;
  list.AddByTabTitle(Page("Requirements by Type"));
  bool replaced = false;
  EXPECT_EQ(list.AddByTabTitle(Page("Member Tree")), 1);
  // Both titles cut to "Requirements b...", so this page takes tab 0 from the first one, whose
  // widget is destroyed, and becomes current.
  EXPECT_EQ(list.AddByTabTitle(Page("Requirements by Status"), &replaced), 0);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->GetTitle(), "Requirements by Status");
  EXPECT_EQ(list.Current(), 0);
}

TEST_F(SheetFixture, MainViewReplaceKeepsPositionAndWithoutFlagAddsATab) {
  SheetList list;
  list.Open(Page("A"), true);
  list.Open(Page("B"), true);
  list.Open(Page("C"), true);
  bool replaced = false;
  EXPECT_EQ(list.Open(Page("B"), true, &replaced), 1);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(list.Count(), 3);
  // With the flag false an equal title does not matter: the second "B" is added at the end, as
  // index 3.
  EXPECT_EQ(list.Open(Page("B"), false, &replaced), 3);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(list.Count(), 4);
}

TEST_F(SheetFixture, CloseSelectAndStepRules) {
  SheetList list;
  for (const char* t : {"one", "two", "three", "four", "five"}) list.Open(Page(t), false);
  EXPECT_TRUE(list.Select(kLastTab));
  EXPECT_EQ(list.Current(), 4);
  EXPECT_FALSE(list.Select(-1));
  EXPECT_FALSE(list.Select(5));
  EXPECT_EQ(list.Current(), 4);
  // The argument is the direction, true stepping back. At either end the step is refused with a
  // result naming that end.
  EXPECT_EQ(list.Next(false), SheetList::Step::PastLast);
  list.Select(0);
  EXPECT_EQ(list.Next(true), SheetList::Step::BeforeFirst);
  EXPECT_EQ(list.Next(false), SheetList::Step::Moved);
  EXPECT_EQ(list.Current(), 1);

  // Closing the first of three makes the new first current.
  list.Close(4);
  list.Close(3);
  ASSERT_EQ(list.Count(), 3);
  list.Select(0);
  EXPECT_TRUE(list.Close(0));
  EXPECT_EQ(list.Current(), 0);
  EXPECT_EQ(list.At(0)->GetTitle(), "two");
  // Closing the current tab when it is the last moves the selection to the one before it; closing
  // the only tab leaves -1.
  list.Select(1);
  list.Close(1);
  EXPECT_EQ(list.Current(), 0);
  list.Close(0);
  EXPECT_EQ(list.Current(), -1);
  EXPECT_EQ(list.Next(false), SheetList::Step::NoTabs);
  EXPECT_EQ(deaths, 5);
}

TEST(FilterSuffixTest, InPlaceThreeTimesAndNewTab) {
  std::string suffix;
  suffix += InPlaceFilterSuffix(suffix);
  EXPECT_EQ(suffix, " (Filtered)");
  // The function returns only the piece to add: "*" after " (Filtered)", and nothing once the star
  // is there, so filtering again does not pile up stars.
  suffix += InPlaceFilterSuffix(suffix);
  EXPECT_EQ(suffix, " (Filtered)*");
  suffix += InPlaceFilterSuffix(suffix);
  EXPECT_EQ(suffix, " (Filtered)*");
  EXPECT_EQ(InPlaceFilterSuffix(" [x]"), " (Filtered)");
  EXPECT_EQ(NewTabFilterSuffix(""), " (Filtered)");
  // A new tab gets one more star even when the suffix already ends in one.
  EXPECT_EQ(NewTabFilterSuffix(" (Filtered)*"), "*");
}

}  // namespace
}  // namespace dorvane
