// The project-wide requirement operations of the manager: IDs in element names, statuses from
// the approved and finished flags.
#include <gtest/gtest.h>

#include "manager/tlmanager.h"
#include "elementlist/elementlist.h"
#include "package/tests/treebackends.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"
#include "refdata/projectreference.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Runs the manager's project-wide rewrites on a fixture project, once per backend. SetUp reads the
// reference data, makes a manager, publishes it as the active one and points it at the fixture's
// root package. The tests then call the manager and compare what the repository and the database
// hold afterwards.
class ProjectWide : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    ProjectReference::ResetAtOpen();
    ProjectReference::ReadAtPreRead(nullptr);
    manager_ = valdo::com::MakeCom<TLManager>();
    manager_->FindInfoPackage();
    Globals().ActiveManager = manager_.Get();
    ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid)) << manager_->GetLastError();
    // Set directly rather than through the manager, so no walk runs here and the names stay as the
    // fixture wrote them.
    Globals().AddIDInDescriptionFlag = Globals().AddPackageIDInDescriptionFlag = false;
  }
  void TearDown() override {
    // The global is cleared while manager_ still holds the object, so it does not go on naming a
    // released manager.
    Globals().ActiveManager = nullptr;
    manager_.Reset();
    ProjectReference::ReleaseAtClose();
    OnBackends::TearDown();
  }

  // Reads the names from the repository in the order of the fixture's IDs, so index i is the same
  // requirement in two snapshots.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int64_t id : fixture_.requirementIds)
      names.push_back(Repository().GetElementByID(static_cast<int32_t>(id))->get_Name());
    return names;
  }

  ComPtr<TLManager> manager_;
};

TEST_P(ProjectWide, IdsGoIntoTheNamesAndComeOutExactly) {
  std::vector<std::string> original = Names();
  ASSERT_EQ(original[0], "REQ00001 - Requirement 1");
  // Both flags are already false, so the manager answers true without a walk and the IDs in the
  // names stay.
  EXPECT_TRUE(manager_->SetAddIDInDescriptionFlag(false, false));
  EXPECT_EQ(Names(), original);

  ASSERT_TRUE(manager_->SetAddIDInDescriptionFlag(true, false)) << manager_->GetLastError();
  std::vector<std::string> withIds = Names();
  ASSERT_TRUE(manager_->SetAddIDInDescriptionFlag(false, false)) << manager_->GetLastError();
  std::vector<std::string> summaries = Names();
  for (size_t i = 0; i < summaries.size(); ++i) EXPECT_EQ(summaries[i], "Requirement " + std::to_string(i + 1));
  ASSERT_TRUE(manager_->SetAddIDInDescriptionFlag(true, false));
  // Names that had lost their ID get the same text as names that still carried one, so nothing is
  // doubled or dropped.
  EXPECT_EQ(Names(), withIds);
  // The ID part is the category's prefix, the RequirementID tag and the counter's suffix.
  EXPECT_NE(withIds[0].find("REQ00001 - Requirement 1"), std::string::npos) << withIds[0];

  // The package prefix: the nearest package ID tag, none above the root.
  auto tag = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]))->get_Element()
                 ->get_TaggedValues()->AddNew("ID", "").As<tool::ITaggedValue>();
  tag->put_Value("PK-");
  tag->Update();
  // Only the package flag differs from the last call, which is enough to start a new walk. The
  // package prefix takes the place of the category's prefix.
  ASSERT_TRUE(manager_->SetAddIDInDescriptionFlag(true, true));
  std::vector<std::string> withPackage = Names();
  EXPECT_EQ(withPackage[0], "PK-REQ00001 - Requirement 1");
  EXPECT_EQ(withPackage[2], "REQ00003 - Requirement 3");
}

TEST_P(ProjectWide, ARetryAfterAFailedRewriteWritesTheNames) {
  std::vector<std::string> original = Names();
  ComPtr<valdo::com::IDispatch> counters = Globals().RequirementIDCounter;
  // Without a counter the suffix lookup raises at the first name to be built, before that element
  // is written.
  Globals().RequirementIDCounter.Reset();
  CapturedDebugOutput log;
  // The first call changes nothing and returns true, so && goes on to the second, the one that
  // walks and fails.
  EXPECT_FALSE(manager_->SetAddIDInDescriptionFlag(false, false) && manager_->SetAddIDInDescriptionFlag(true, false));
  EXPECT_TRUE(AnyLineContains(log.lines, "TLManager::SetAddIDInDescriptionFlag ErrHandler ["));
  Globals().RequirementIDCounter = counters;
  // Off again: the failed call gave the old flags back, so this call walks and writes.
  ASSERT_TRUE(manager_->SetAddIDInDescriptionFlag(false, false));
  // The stored flags are both false at this point, so switching on counts as a change and the
  // names are rewritten.
  ASSERT_TRUE(manager_->SetAddIDInDescriptionFlag(true, false)) << manager_->GetLastError();
  EXPECT_EQ(Names()[0].substr(Names()[0].size() - std::string("REQ00001 - Requirement 1").size()), "REQ00001 - Requirement 1");
  ASSERT_TRUE(manager_->SetAddIDInDescriptionFlag(false, false));
  EXPECT_EQ(Names()[0], "Requirement 1");
}

TEST_P(ProjectWide, StatusesFollowTheApprovedAndFinishedFlags) {
  Globals().SpecialStatuses.Approve = "Approved";
  Globals().SpecialStatuses.Finish = "Done";
  Globals().SpecialStatuses.Initial = "Proposed";
  ComPtr<_ElementList> list = manager_->GetRootPackage()->GetChildList();
  ASSERT_TRUE(list);
  std::vector<Requirement*> r;
  std::function<void(_ElementList&)> collect = [&](_ElementList& l) {
    // Goes down into packages only, not into requirements below requirements; the count check that
    // follows keeps the indexing of r by case within range.
    ForEachChild(l, [&](Requirement& req) { r.push_back(&req); }, [&](Package& p) { collect(*p.GetChildList()); });
  };
  collect(*list);
  ASSERT_EQ(r.size(), 4u);
  struct Case {
    bool approved, finished;
    const char* status;
    const char* expected;
  };
  // Approved wins over finished. With neither flag, a status equal to the finish text falls back
  // to the initial one, while an unrelated status is kept.
  const std::vector<Case> cases = {{true, true, "Mandatory", "Approved"},
                                   {false, true, "Mandatory", "Done"},
                                   {false, false, "Done", "Proposed"},
                                   {false, false, "Mandatory", "Mandatory"}};
  for (size_t i = 0; i < cases.size(); ++i) {
    r[i]->put_Status(cases[i].status);
    r[i]->put_IsApproved(cases[i].approved);
    r[i]->put_IsFinished(cases[i].finished);
  }
  // The last one is not saved: its stored status stays as the fixture wrote it.
  std::string storedBefore = Rows("select Status from t_object where Object_ID = " + std::to_string(ToolKeyOf(r[3]->get_TLAID())));
  ASSERT_TRUE(manager_->StatusChangeAllItem()) << manager_->GetLastError();
  // The new status must reach both the object in memory and its stored row, so both are compared.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r[i]->get_Status(), cases[i].expected) << i;
    EXPECT_EQ(Rows("select Status from t_object where Object_ID = " + std::to_string(ToolKeyOf(r[i]->get_TLAID()))),
              std::string(cases[i].expected) + "|;")
        << i;
  }
  EXPECT_EQ(Rows("select Status from t_object where Object_ID = " + std::to_string(ToolKeyOf(r[3]->get_TLAID()))),
            storedBefore);
}


VALDO_ON_BOTH_BACKENDS(ProjectWide);

}  // namespace
