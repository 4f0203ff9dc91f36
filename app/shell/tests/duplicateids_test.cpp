// The duplicate-ID check: counting over a real project, and the message's order and cut.
#include "shell/reports/duplicateids.h"

#include <gtest/gtest.h>

#include "projectharness.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane::testing {
namespace {

TEST(DuplicateIdMessage, SortsCutsAndSaysWhenThereIsNone) {
  EXPECT_EQ(DuplicateIdMessage({{"R-1", 2}, {"", 2}, {"R-2", 1}}), "Duplicate ID is ,R-1");
  RequirementIdCounts thirty;
  // Thirty keys from ID-A0 to ID-C9, the letter taken from the tens and the digit from the units,
  // so i = 12 gives ID-B2. A count of 2 makes each one a duplicate.
  for (int i = 0; i < 30; ++i) thirty[std::string("ID-") + char('A' + i / 10) + char('0' + i % 10)] = 2;
  // The cut falls between IDs: six of them, 35 characters with their commas, then the dots. The
  // single ID of 31 characters below is shown whole.
  EXPECT_EQ(DuplicateIdMessage(thirty), "Duplicate ID is ID-A0,ID-A1,ID-A2,ID-A3,ID-A4,ID-A5,..");
  const std::string longId(31, 'x');
  EXPECT_EQ(DuplicateIdMessage({{longId, 3}}), "Duplicate ID is " + longId);
  EXPECT_EQ(DuplicateIdMessage({{"b", 2}, {"B", 2}}), "Duplicate ID is B,b") << "case counts";
  EXPECT_EQ(DuplicateIdMessage({{"R-1", 1}}), "No Duplicate ID");
  EXPECT_EQ(DuplicateIdMessage({}), "No Duplicate ID");
}

TEST(DuplicateIds, AreCountedOverEveryPackageAndRequirement) {
  DataHarness h;
  MessageBoxes boxes;
  const std::string path = NewFixture("ids", {.packages = 2, .requirements = 6, .tagsPerRequirement = 0,
                                              .relations = 0, .historyPerRequirement = 0});
  ASSERT_TRUE(h.data->Open(path, false)) << h.data->GetLastError();
  std::vector<valdo::com::ComPtr<tessaly::_Requirement>> requirements;
  // Held in a std::function because the lambda calls itself for each package it meets, collecting
  // requirements at every depth.
  std::function<void(valdo::com::ComPtr<tessaly::_ElementList>)> walk = [&](auto list) {
    for (int32_t i = 0; i < list->Count(); ++i) {
      auto e = list->GetAt(i);
      if (auto r = e.template As<tessaly::_Requirement>()) requirements.push_back(r);
      if (auto p = e.template As<tessaly::_Package>()) walk(p->GetChildList());
    }
  };
  walk(h.data->GetRootPackage()->GetChildList());
  // The loop below indexes the first four without a bounds check.
  ASSERT_GE(requirements.size(), 4u);
  const char* ids[] = {"R-1", "R-1", "R-0", "R-0"};
  for (size_t i = 0; i < 4; ++i) {
    requirements[i]->put_RequirementID(ids[i]);
    ASSERT_TRUE(requirements[i]->UpdateWithRelation(false)) << requirements[i]->GetLastError();
  }
  RequirementIdCounts counts;
  CountRequirementIDs(h.data->GetRootPackage().Get(), counts);
  // The sum over all IDs must equal the walk's own tally, so a requirement skipped or counted
  // twice shows up even when its ID is unique.
  int total = 0;
  for (const auto& [id, n] : counts) total += n;
  EXPECT_EQ(total, static_cast<int>(requirements.size()));
  EXPECT_EQ(counts["R-1"], 2);
  EXPECT_EQ(DuplicateIdMessage(counts), "Duplicate ID is R-0,R-1");
  h.data->CloseProject();
}

}  // namespace
}  // namespace dorvane::testing
