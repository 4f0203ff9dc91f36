// The editor pane's decisions on an editor that records what it is asked, over a real
// project for what the pane reads of the tree's selection: the update-kind table, the
// switch with its questions, and where a new requirement goes.
#include <gtest/gtest.h>

#include <map>

#include "editor/requirementhost.h"
#include "editorfixture.h"
#include "resources/stringtable.h"
#include "projectharness.h"
#include "shell/dorvanehint.h"
#include "tessaly/package.h"
#include "tessaly/types.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using Log = std::vector<std::string>;

// Takes the editor's place under the host. Calls the tests care about leave a line in log, and
// questions are answered from the public fields, which a test sets beforehand. The tests compare
// whole lists in order, so a changed wording or a newly logged call here breaks their
// expectations.
class FakeEditor : public HostedEditor {
 public:
  // Not logged, so the host may ask for the shown id as often as it likes without disturbing an
  // expected list.
  int32_t GetTLAID() override { return shown; }
  // Logged before answering, so a refusal still leaves "Confirm" as its trace.
  bool ConfirmDiscardChanges() override {
    log.push_back("Confirm");
    return discard;
  }
  void EndEdit() override { log.push_back("EndEdit"); }
  // Left out of the log, which keeps the expected lists free of repaint handling.
  void SetRedraw(bool) override {}
  void SetRequirement(int32_t tlaid, bool notifyOld) override {
    // With R2 and notifyOld set the line reads "Set R2 notify". Moving shown along makes the next
    // GetTLAID answer with the new id, as the host's later decisions depend on it.
    log.push_back("Set " + Name(tlaid) + (notifyOld ? " notify" : ""));
    shown = tlaid;
  }
  void SetParentTLAID(int32_t parent) override {
    log.push_back("Parent " + Name(parent));
    this->parent = parent;
  }
  void SetNewRequirementCategory(int index) override { log.push_back("Category " + std::to_string(index)); }
  uint32_t GetParentLockMessage() override { return parentLock; }
  // Looks the number up in the real string table, so a test can compare the box with
  // ResourceString of what it put into parentLock.
  std::string GetParentLockText(uint32_t message) override { return ResourceString(message); }
  void InitData() override { log.push_back("InitData"); }
  void FocusCurrentPage() override { log.push_back("Focus"); }
  bool Update(bool quiet) override {
    log.push_back(quiet ? "Update quiet" : "Update");
    return saves;
  }
  std::string BuildCaption() override { return "caption of " + Name(shown); }
  void SelectElement(int32_t tlaid) override { log.push_back("Element " + Name(tlaid)); }
  void SelectSheet(int index) override { log.push_back("Sheet " + std::to_string(index)); }
  void CreateSheets() override { log.push_back("CreateSheets"); }
  void UpdateFont() override { log.push_back("UpdateFont"); }
  void ReloadLookups() override { log.push_back("ReloadLookups"); }
  void UpdateSheet(int kind, CDorvaneHint*) override { log.push_back("Sheets " + std::to_string(kind)); }

  // Ids come from the fixture's project, so the lists use labels instead. An id missing from the
  // map, such as a package's, is written in digits.
  std::string Name(int32_t tlaid) const {
    auto found = names.find(tlaid);
    return found != names.end() ? found->second : std::to_string(tlaid);
  }

  int32_t shown = 0;
  int32_t parent = 0;
  bool discard = true;
  bool saves = true;
  uint32_t parentLock = 0;
  // Zero means nothing is shown and is labelled from the start; SetUp adds R0 to R3.
  std::map<int32_t, std::string> names{{0, "none"}};
  Log log;
};

// Each test runs on its own project with R0 shown, an empty log and no recorded boxes. The host
// works on editor_ and the open project, so it is declared after both.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("host", {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0,
                                .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    all_ = AllRequirements(*h_.data);
    ASSERT_EQ(all_.size(), 4u);
    for (size_t i = 0; i < all_.size(); ++i) editor_.names[all_[i]->get_TLAID()] = "R" + std::to_string(i);
    RequirementHost::Services services;
    services.data = h_.data.get();
    // Reads the member when called, so a test moves the tree selection just by assigning
    // treeItem_.
    services.currentTreeItem = [this] { return treeItem_; };
    services.changed = [this] { ++changes_; };
    host_ = std::make_unique<RequirementHost>(editor_, services);
    Show(0);
    // Drops boxes from the set-up, so a test counts its own.
    boxes_.Clear();
  }
  void TearDown() override {
    // The host goes first, while the project it was given is still open.
    host_.reset();
    h_.data->CloseProject();
  }

  int32_t R(int i) { return all_[static_cast<size_t>(i)]->get_TLAID(); }
  // Brings a starting requirement into the pane and forgets the calls this took, so the next Take
  // begins with the step under test.
  void Show(int i) {
    host_->SwitchRequirement(R(i), false, false, -1);
    editor_.log.clear();
  }
  // Delivers an update the way the host receives it: a kind, and a hint carrying value and param.
  // What the two numbers mean depends on the kind; value may be an id, an option group or a frame
  // command.
  void Send(int kind, int32_t value, int32_t param = 0) {
    CDorvaneHint hint;
    hint.SetValue(value);
    hint.SetParam(param);
    host_->OnUpdate(kind, &hint);
  }
  // Empties the log as it hands it over, so each expectation covers the calls since the previous
  // one.
  Log Take() {
    Log out = editor_.log;
    editor_.log.clear();
    return out;
  }

  std::string path_;
  DataHarness h_;
  // A question is answered No unless a test has arranged another answer.
  MessageBoxes boxes_{valdo::win::IDNO};
  DebugLines debug_;
  std::vector<com::ComPtr<tessaly::_Requirement>> all_;
  FakeEditor editor_;
  std::unique_ptr<RequirementHost> host_;
  int32_t treeItem_ = 0;
  int changes_ = 0;
};

TEST_F(HostTest, TheDeletedRequirementGivesWayToANewOneWithoutAQuestion) {
  for (int kind : {hint::kElementDeleted, hint::kElementTrashed}) {
    // Needed in each round, because the deletion in the previous one left nothing shown.
    Show(1);
    // Unsaved changes are what would normally raise the save question. The expected list has no
    // "Confirm" and no "Update", so the edits go with the deleted element.
    host_->SetModified(true);
    Send(kind, R(2));
    EXPECT_EQ(Take(), Log{}) << "another requirement deleted: " << kind;
    Send(kind, R(1));
    EXPECT_EQ(Take(), (Log{"Category 0", "Set none", "InitData", "Focus"})) << kind;
    EXPECT_FALSE(host_->UpdateEnabled());
  }
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(HostTest, SelectingAnotherRequirementAsksToSaveWhatWasChanged) {
  Show(1);
  Send(hint::kSelectElement, R(1));
  EXPECT_EQ(Take(), Log{}) << "the shown one again: nothing";

  host_->SetModified(true);
  // Arranges Yes for the coming question; the next switch falls back to the default No.
  boxes_.Answer("Editing requirement has been changed.", valdo::win::IDYES);
  Send(hint::kSelectElement, R(2));
  // Saving runs after EndEdit and before the new requirement is set, so edits still in a field are
  // in and the old requirement is the one written. After a save the switch carries "notify"; after
  // No it does not.
  EXPECT_EQ(Take(), (Log{"Confirm", "EndEdit", "Update quiet", "Set R2 notify", "InitData"}));
  EXPECT_EQ(boxes_.Texts(), Log{"Editing requirement has been changed. Do you want to save it?"});

  host_->SetModified(true);
  Send(hint::kSelectElement, R(3));
  EXPECT_EQ(Take(), (Log{"Confirm", "EndEdit", "Set R3", "InitData"})) << "No: let go unsaved";

  // A refusal stops the switch at its first step: no EndEdit and no Set follow.
  editor_.discard = false;
  Send(hint::kSelectElement, R(0));
  EXPECT_EQ(Take(), Log{"Confirm"}) << "a refused discard keeps the shown requirement";
  EXPECT_EQ(editor_.shown, R(3));

  // The discard answer is still a refusal here, yet not even "Confirm" is logged, so the kind of
  // element is settled before the user is asked.
  const int32_t package = h_.data->GetRootPackage()->get_TLAID();
  Send(hint::kSelectElement, package);
  EXPECT_EQ(Take(), Log{}) << "a package is not shown";
}

TEST_F(HostTest, ARefreshOfTheShownRequirement) {
  Show(1);
  Send(hint::kRefreshElement, R(2));
  EXPECT_EQ(Take(), Log{});
  // The param names an attached item, its type bits and number in one value. Reloading the whole
  // requirement for it would go through the discard question, so the host writes a debug line and
  // leaves the pane alone.
  Send(hint::kRefreshElement, R(1), tessaly::TypeFile | 3);
  EXPECT_EQ(Take(), Log{}) << "an attached item's refresh";
  EXPECT_FALSE(debug_.Containing("CRequirementDialog::OnUpdate SubID NG[" + std::to_string(tessaly::TypeFile | 3) + "]")
                   .empty());
  Send(hint::kRefreshElement, R(1));
  EXPECT_EQ(Take(), (Log{"Confirm", "EndEdit", "Set R1", "InitData"}));

  // Trashed in the project first, so the refresh finds the shown requirement in the trash and lets
  // it go instead of loading it again.
  ASSERT_TRUE(all_[1]->Delete(true));
  host_->SetModified(true);
  Send(hint::kRefreshElement, R(1));
  EXPECT_EQ(Take(), (Log{"EndEdit", "Set none", "InitData", "Focus"})) << "in the trash: no discard question";
}

TEST_F(HostTest, TheOtherKindsOfTheTable) {
  struct Case {
    const char* name;
    int kind;
    int32_t value;
    int32_t param;
    Log expected;
  };
  Show(1);
  // Type bits and number share one integer, which is how the host can tell a comment from a
  // requirement by the value alone.
  const int32_t comment = tessaly::TypeComment | 7;
  const int32_t file = tessaly::TypeFile | 4;
  const Case cases[] = {
      {"a comment changed", hint::kElementChanged, comment, 0, {"Sheets 1"}},
      {"a requirement changed", hint::kElementChanged, R(1), 0, {}},
      {"attached item of the shown", hint::kOpenAtAttachedItem, R(1), file, {"Element " + std::to_string(file)}},
      {"members changed", hint::kMembersChanged, 0, 0, {"ReloadLookups"}},
      {"page of the shown", hint::kShowInEditorPane, R(1), 4, {"Sheet 4"}},
      {"browser items", hint::kBrowserItemsReloaded, 0, 0, {"Sheets 18"}},
      {"font", hint::kOptionsChanged, 14, 0, {"UpdateFont"}},
      {"unknown kind", 77, R(2), 0, {}},
      {"page of another", hint::kShowInEditorPane, R(2), 2, {"Confirm", "EndEdit", "Set R2", "InitData", "Sheet 2"}},
      {"attached item of another", hint::kOpenAtAttachedItem, R(1), file,
       {"Confirm", "EndEdit", "Set R1", "InitData", "Element " + std::to_string(file)}},
      {"select from outside", hint::kSelectFromOutside, R(3), 0, {"Confirm", "EndEdit", "Set none", "InitData", "Focus"}},
  };
  // The rows share one host and depend on their order: "page of another" leaves R2 shown, which is
  // why R1 counts as another in the row after it. A new row that switches must keep the following
  // ones true.
  for (const Case& c : cases) {
    Send(c.kind, c.value, c.param);
    EXPECT_EQ(Take(), c.expected) << c.name;
  }
}

TEST_F(HostTest, OptionGroupsRebuildReloadOrLeaveTheRequirement) {
  struct Case {
    int group;
    Log expected;
  };
  // Groups 1 and 16 let R1 go, rebuild the sheets and bring R1 back; 2 and 10 reload it in place;
  // 20 and 21 end with nothing shown; 11 is ignored.
  const Case cases[] = {
      {1, {"EndEdit", "Set none", "InitData", "Focus", "CreateSheets", "Confirm", "EndEdit", "Set R1", "InitData"}},
      {16, {"EndEdit", "Set none", "InitData", "Focus", "CreateSheets", "Confirm", "EndEdit", "Set R1", "InitData"}},
      {2, {"Confirm", "EndEdit", "Set R1", "InitData"}},
      {10, {"Confirm", "EndEdit", "Set R1", "InitData"}},
      {20, {"EndEdit", "Set none", "InitData", "Focus"}},
      {21, {"CreateSheets", "Category 0", "Confirm", "EndEdit", "Set none", "InitData", "Focus"}},
      {11, {}},
  };
  for (const Case& c : cases) {
    // Groups 20 and 21 leave the pane empty, so R1 is shown again for each row.
    Show(1);
    Send(hint::kOptionsChanged, c.group);
    EXPECT_EQ(Take(), c.expected) << "group " << c.group;
  }
}

TEST_F(HostTest, FrameCommandsOpenCloseAndNew) {
  Show(1);
  // The param is the category: it is reset to 0, and 2 is set once the old requirement is gone and
  // before InitData.
  Send(hint::kFrameCommand, hint::kNewRequirement, 2);
  EXPECT_EQ(Take(), (Log{"Category 0", "Confirm", "EndEdit", "Set none", "Category 2", "InitData", "Focus"}));
  Send(hint::kFrameCommand, hint::kProjectOpened);
  // Opening builds the sheets before anything else, closing builds them last, after the
  // requirement is let go.
  EXPECT_EQ(Take(), (Log{"CreateSheets", "Category 0", "Confirm", "EndEdit", "Set none", "Category 0", "InitData", "Focus"}));
  EXPECT_TRUE(host_->NewEnabled());
  EXPECT_EQ(host_->Caption(), "caption of none");
  Show(2);
  // Unsaved changes, so a question on closing would show up as "Confirm" or a box.
  host_->SetModified(true);
  Send(hint::kFrameCommand, hint::kProjectClosed, -1);
  EXPECT_EQ(Take(), (Log{"Category 0", "Set none", "InitData", "Focus", "CreateSheets"})) << "closing asks nothing";
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(HostTest, AUserLockOfTheHoldingPackageReleasesTheRequirementUntilItEnds) {
  Show(1);
  const int32_t holding = all_[1]->GetParentPackageTLAID();
  const int32_t other = all_[3]->GetParentPackageTLAID();
  // The fixture must put R1 and R3 into different packages, or the unrelated lock below would be
  // the holding one.
  ASSERT_NE(holding, other);
  Send(hint::kUserLockBegins, other, 1);
  EXPECT_EQ(Take(), Log{});
  EXPECT_EQ(host_->SuspendedTLAID(), 0);
  Send(hint::kUserLockBegins, holding, 0);
  EXPECT_EQ(Take(), Log{}) << "without the child packages the holding package is not asked about";
  Send(hint::kUserLockBegins, holding, 1);
  EXPECT_EQ(Take(), (Log{"EndEdit", "Set none", "InitData", "Focus", "CreateSheets"}));
  EXPECT_EQ(host_->SuspendedTLAID(), R(1));
  // The end of the lock brings back the remembered id through the ordinary switch, with its
  // discard question.
  Send(hint::kUserLockEnded, 0);
  EXPECT_EQ(Take(), (Log{"Confirm", "EndEdit", "Set R1", "InitData"}));

  Send(hint::kUserLockBegins, other, 1);
  // With the id cleared, the next end of a lock has nothing to bring back and R1 is not loaded a
  // second time.
  EXPECT_EQ(host_->SuspendedTLAID(), 0) << "an unrelated lock clears the suspension";
  Take();
  Send(hint::kUserLockEnded, 0);
  EXPECT_EQ(Take(), Log{});
}

TEST_F(HostTest, ANewRequirementGoesBelowTheTreeSelection) {
  // A change requirement: a new one goes where the change lies, not below it.
  all_[1]->put_IsChange(true);
  ASSERT_TRUE(all_[1]->UpdateWithRelation(false));
  // Reads the flag back from the project, so the test rests on what was stored and not on the
  // value just put.
  ASSERT_TRUE(all_[1]->Refresh());
  ASSERT_TRUE(all_[1]->get_IsChange());
  const int32_t changeParent = all_[1]->get_ParentTLAID();
  ASSERT_NE(changeParent, R(1));
  treeItem_ = R(1);
  host_->PrepareNewRequirement(true);
  EXPECT_EQ(Take(), (Log{"Parent " + std::to_string(changeParent), "Parent " + std::to_string(changeParent), "Category 0"}))
      << "its parent package, asked again as a package";

  treeItem_ = R(2);
  host_->PrepareNewRequirement(true);
  EXPECT_EQ(Take(), (Log{"Parent R2", "Category 0"}));

  // The package prescribes the second category of the project.
  h_.data->m_aCategoryNames.push_back("Safety");
  // The prescription sits on the package holding R3, so it is expected both when the package
  // itself is selected and when R3 is.
  com::ComPtr<tessaly::_Package> package =
      h_.data->GetElementByTLAID(all_[3]->GetParentPackageTLAID()).As<tessaly::_Package>();
  ASSERT_TRUE(package);
  package->SetTagValue("RequirementCategory", "Safety");
  ASSERT_TRUE(package->Update());
  treeItem_ = package->get_TLAID();
  host_->PrepareNewRequirement(true);
  // Categories are counted from 0, so the name added second gives index 1.
  EXPECT_EQ(Take(), (Log{"Parent " + std::to_string(treeItem_), "Category 1"}));
  treeItem_ = R(3);
  host_->PrepareNewRequirement(true);
  EXPECT_EQ(Take(), (Log{"Parent R3", "Category 1"}));

  ASSERT_TRUE(all_[2]->Delete(true));
  treeItem_ = R(2);
  host_->PrepareNewRequirement(true);
  EXPECT_EQ(Take(), (Log{"Parent none", "Category 0"})) << "in the trash: no parent";

  treeItem_ = R(3);
  // For either message the parent and category are first set as usual, then both fall back to none
  // and 0. The fake keeps reporting the lock after that, and still one box appears.
  for (uint32_t message : {621u, 676u}) {
    editor_.parentLock = message;
    boxes_.Clear();
    host_->PrepareNewRequirement(true);
    EXPECT_EQ(Take(), (Log{"Parent R3", "Category 1", "Parent none", "Category 0"})) << message;
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Texts()[0], ResourceString(message));
    boxes_.Clear();
    host_->PrepareNewRequirement(false);
    EXPECT_TRUE(boxes_.Shown().empty()) << "quiet at project open";
    // Drops the quiet call's lines, so the next message starts with an empty log.
    Take();
  }
}

TEST_F(HostTest, SaveAndTheButtonsFollowTheEditor) {
  Show(1);
  EXPECT_FALSE(host_->UpdateEnabled());
  host_->SetModified(true);
  EXPECT_TRUE(host_->UpdateEnabled());
  editor_.saves = false;
  host_->Save(false);
  EXPECT_TRUE(host_->UpdateEnabled()) << "a failed save leaves Update enabled";
  editor_.saves = true;
  host_->Save(false);
  EXPECT_FALSE(host_->UpdateEnabled());
  // One line for each Save, the failed one included, and neither is quiet.
  EXPECT_EQ(Take(), (Log{"Update", "Update"}));
  h_.data->m_bReadOnly = true;
  Show(2);
  EXPECT_FALSE(host_->NewEnabled()) << "a read-only project offers no New";
  // Put back before TearDown closes the project.
  h_.data->m_bReadOnly = false;
}

}  // namespace
}  // namespace dorvane::testing
