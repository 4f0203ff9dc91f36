// The save of the requirement editor over real project files: pages that record what they
// are asked and write what a test tells them, the real data-access module below, and the
// project file read back with the sqlite3 shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "editor/requirementsaver.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "resources/stringtable.h"
#include "shell/executecommand.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/types.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

// The editor around the save: pages that run what a test gives them, every call recorded.
class RecordingHost : public SaveHost {
 public:
  // Keeps a reference to the state the saver works on, so a page gets whichever requirement the
  // saver has placed there by then. The state must outlive the host.
  explicit RecordingHost(EditorSaveState& state) : state_(state) {}

  std::vector<std::string> calls;
  // One function for each page; their number is also the page count the saver sees, so a test
  // shapes the editor by filling this list. A page returns false to refuse the save.
  std::vector<std::function<bool(_Requirement&)>> pages;
  bool lockAnswer = true;

  int PageCount() const override { return static_cast<int>(pages.size()); }
  bool ApplyPage(int index, bool silent) override {
    // Recorded before the page runs, so a refusing page is the last "Apply" in the list.
    calls.push_back("Apply " + std::to_string(index) + (silent ? " silent" : ""));
    return pages[index](*state_.requirement);
  }
  bool ResetPageLoaded(int index) override {
    calls.push_back("ResetLoaded " + std::to_string(index));
    return false;
  }
  void InitPageData(int index) override { calls.push_back("InitData " + std::to_string(index)); }
  bool SetExclusiveLock(bool value, bool ignore) override {
    // The digits are value and then ignore, so "Lock 11" is a request for the lock with ignore
    // set.
    calls.push_back(std::string("Lock ") + (value ? "1" : "0") + (ignore ? "1" : "0"));
    // A granted request goes on to the real requirement, whose own answer counts. With lockAnswer
    // false the element is never touched, which plays a lock held elsewhere; giving a lock back
    // succeeds.
    if (value && lockAnswer && state_.requirement) return state_.requirement->SetExclusiveLock(true);
    return value ? lockAnswer : true;
  }
  void SetModified(bool m) override { calls.push_back(std::string("Modified ") + (m ? "1" : "0")); }
  void SetReadOnly(bool r) override { calls.push_back(std::string("ReadOnly ") + (r ? "1" : "0")); }
  void NotifyUpdateSheet(int kind, int32_t tlaid) override {
    calls.push_back("Sheet " + std::to_string(kind));
    // Ids are kept apart from the calls because a new requirement's id is not known when the
    // expected list is written.
    sheetHints.push_back(tlaid);
  }
  void UpdateAllViews(int kind, int32_t tlaid) override {
    calls.push_back("Views " + std::to_string(kind));
    viewHints.push_back(tlaid);
  }
  void AppendHiddenTabs(int from) override { calls.push_back("Tabs from " + std::to_string(from)); }
  void ShowCurrentSheet() override { calls.push_back("Show"); }

  std::vector<int32_t> sheetHints;
  std::vector<int32_t> viewHints;

 private:
  EditorSaveState& state_;
};

// Makes a page that writes a name and agrees. The name is captured by value, so the page may
// outlive the argument.
std::function<bool(_Requirement&)> Names(std::string name) {
  return [name](_Requirement& r) {
    r.put_Name(name);
    return true;
  };
}
// A page with nothing to change that lets the save go on.
bool Keeps(_Requirement&) { return true; }
// A page that turns the save down.
bool Refuses(_Requirement&) { return false; }

// Opens a fresh project for each test and runs the saver on state_ and host_. What a test puts
// into state_ decides the save: a zero tlaid makes a new requirement, a stored requirement with
// its tlaid is updated.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("save", {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0,
                                .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    boxes_.Clear();
  }
  void TearDown() override { h_.data->CloseProject(); }

  // The requirements of the project in tree order, as the data layer gives them.
  std::vector<com::ComPtr<_Requirement>> Requirements() { return AllRequirements(*h_.data); }
  // Goes to the project file through the sqlite3 shell, past the data layer, so it shows what was
  // really written. It also serves to change the file behind the program's back. Trailing line
  // ends are cut so that a single value compares directly.
  std::string Sql(const std::string& sql) {
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // Connectors and tags refer to the numeric Object_ID, so the GUID is turned into it by a
  // subquery that fits into a larger statement.
  std::string ObjectId(_Requirement& r) { return "(select Object_ID from t_object where tl_guid = '" + r.get_GUID() + "')"; }
  int RequirementRows() { return std::stoi(Sql("select count(*) from t_object where Object_Type = 'Requirement'")); }

  bool Save(bool silent = false) {
    // A new saver for each call: what carries over from one save to the next lives in state_ and
    // host_. A second Save after an add is therefore an update of the same requirement.
    RequirementSaver saver(*h_.data, h_.session, state_, host_);
    return saver.Update(silent);
  }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  EditorSaveState state_;
  // Built from state_, so it has to stay declared after it.
  RecordingHost host_{state_};
};

TEST_F(SaveTest, NewRequirementWithParentZeroGoesBelowTheRootPackageInTheRecordedOrder) {
  const int before = RequirementRows();
  host_.pages = {Names("Brake pressure"), Keeps, Keeps};
  ASSERT_TRUE(Save());

  ASSERT_NE(state_.tlaid, 0);
  EXPECT_EQ(RequirementRows(), before + 1);
  const std::string rootId = std::to_string(h_.data->GetRootPackage()->get_TLAID());
  // Matched by the end of the name, because the stored name begins with the requirement's id, as
  // in "id - Brake pressure".
  EXPECT_EQ(Sql("select p.Name from t_object o join t_package p on p.Package_ID = o.Package_ID "
                "where o.Name like '%Brake pressure'"),
            Sql("select p.Name from t_package p where p.tl_guid = '" +
                h_.data->GetRootPackage()->get_GUID() + "'"))
      << rootId;
  // The order matters: all pages are applied before the views hear of the element, the lock is
  // taken after that, and the pages are loaded again before the read-only and modified marks are
  // cleared.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"Apply 0", "Apply 1", "Apply 2", "Views 1", "Lock 11",
                                                   "ResetLoaded 0", "InitData 0", "ResetLoaded 1", "InitData 1",
                                                   "ResetLoaded 2", "InitData 2", "Show", "ReadOnly 0", "Modified 0"}));
  // One announcement, since the parent is a package; a requirement as parent adds a second.
  EXPECT_EQ(host_.viewHints, std::vector<int32_t>{state_.tlaid});
  EXPECT_TRUE(boxes_.Texts().empty());
}

// The project's hook after a save: a program that writes the data file's first line (UTF-16
// read back) where the test looks.
TEST_F(SaveTest, TheProjectsPostChangeCommandRunsAfterAnAddAndAnUpdate) {
  std::filesystem::path folder = valdo::testsupport::NewFolder("hook");
  std::filesystem::path seen = folder / "seen.txt";
  std::filesystem::path script = folder / "hook.sh";
  {
    // The inner block closes the stream, so the script is complete on disk and no longer open for
    // writing when it is run.
    std::ofstream out(script);
    // The shell's $(...) strips the line ends of the converted text and printf adds one back, so
    // each run appends exactly one line to count.
    out << "#!/bin/sh\nprintf '%s\\n' \"$(iconv -f UTF-16LE -t UTF-8 \"$1\")\" >> '" << seen.string() << "'\n";
  }
  // A newly written file is not executable; the owner needs that right to run it.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  h_.session.OptionMap["ExecuteCommandFlag"] = "3";
  h_.session.OptionMap["ExecuteCommand"] = script.string();
  // Hands the data file's path to the script, which reads it as its first argument.
  h_.session.OptionMap["ExecuteCommandParameter"] = "$datafile$";
  // Change type and summary make the line tell an add from an update: "add Hooked", then "update
  // Hooked again".
  h_.session.OptionMap["DataFileTemplate"] = "$Change Type$ $Summary$";
  // Given for this project, this command and this parameter text, so the three must match the
  // options above.
  SetExecuteCommandApproval(h_.data->GetProjectGUID(), script.string(), "$datafile$", true);
  // The command runs beside the program: wait for its lines.
  auto seenLines = [&](size_t n) {
    // Up to 200 looks 50 ms apart, about ten seconds in all. Counting line ends rather than text
    // keeps a half-written line from being taken as finished.
    for (int i = 0; i < 200; ++i) {
      std::string text = std::filesystem::exists(seen) ? valdo::testsupport::ReadFile(seen) : "";
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= n) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Out of time: the empty text fails the comparison instead of leaving the test hanging.
    return std::string();
  };
  host_.pages = {Names("Hooked")};
  ASSERT_TRUE(Save());
  EXPECT_EQ(seenLines(1), "add Hooked\n");
  // state_ still holds the requirement just added, so this save takes the update path.
  host_.pages = {Names("Hooked again")};
  ASSERT_TRUE(Save());
  EXPECT_EQ(seenLines(2), "add Hooked\nupdate Hooked again\n");
}

TEST_F(SaveTest, NewRequirementInTheThreePaneLayoutGetsItsHiddenTabs) {
  state_.threePane = true;
  host_.pages = {Names("Three panes")};
  ASSERT_TRUE(Save());
  // The 3 does not come from the pages, of which there is one here. The position among the other
  // calls is left open.
  EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(), "Tabs from 3"), host_.calls.end());
}

TEST_F(SaveTest, APageRefusingANewRequirementLeavesNoElement) {
  const int before = RequirementRows();
  // The first page has already named the new element when the second refuses, so there is
  // something to take back. The third page is not reached.
  host_.pages = {Names("Refused one"), Refuses, Keeps};
  EXPECT_FALSE(Save());
  // Id and requirement are both empty again, so another save would start as a new requirement and
  // not write to one that is gone.
  EXPECT_EQ(state_.tlaid, 0);
  EXPECT_FALSE(state_.requirement);
  EXPECT_EQ(RequirementRows(), before);
  EXPECT_EQ(Sql("select count(*) from t_object where Name like '%Refused one'"), "0");
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"Apply 0", "Apply 1"}));
}

TEST_F(SaveTest, ANewChildOfARequirementAnnouncesTheParentToo) {
  auto parent = Requirements().front();
  state_.parentTlaid = parent->get_TLAID();
  host_.pages = {Names("Child")};
  ASSERT_TRUE(Save());
  ASSERT_EQ(host_.viewHints.size(), 2u);
  // The new child is announced first, then the requirement above it.
  EXPECT_EQ(host_.viewHints[1], parent->get_TLAID());
}

struct RealizeCase {
  const char* name;
  const char* option;  // nullptr: missing
  int mode;
  // Connectors expected at the new requirement, counted at either end.
  int connectors;
};
class AutoAddRealize : public SaveTest, public ::testing::WithParamInterface<RealizeCase> {};

// Each row saves one requirement below another and counts its connectors in the file. The option's
// value is read without regard to case, and a missing option counts as false.
TEST_P(AutoAddRealize, RelatesTheNewRequirementToItsParentOnlyWhenAskedAndNeverForAChange) {
  auto parent = Requirements().front();
  if (GetParam().option) h_.session.OptionMap["AutoAddRealize"] = GetParam().option;
  else h_.session.OptionMap.erase("AutoAddRealize");
  // A requirement as parent, since the relation in question runs between the two.
  state_.parentTlaid = parent->get_TLAID();
  state_.mode = GetParam().mode;
  host_.pages = {Names("Realizing")};
  ASSERT_TRUE(Save());
  EXPECT_EQ(Sql("select count(*) from t_connector where Start_Object_ID = " + ObjectId(*state_.requirement) +
                " or End_Object_ID = " + ObjectId(*state_.requirement)),
            std::to_string(GetParam().connectors));
}

// In the change row the option is on and the count is still 1: the trace from the source, with no
// second connector for the option. The last argument names each test after its row, so row names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, AutoAddRealize,
                         ::testing::Values(RealizeCase{"True", "true", 0, 1}, RealizeCase{"UpperCase", "TRUE", 0, 1},
                                           RealizeCase{"False", "false", 0, 0}, RealizeCase{"Missing", nullptr, 0, 0},
                                           RealizeCase{"ChangeGetsOnlyItsTrace", "true", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, AChangeIsRelatedFromItsSourceAndMarksTheSourcesDependantsDirty) {
  auto all = Requirements();
  auto source = all[0];
  auto dependant = all[1];
  // Made before the save, so the source already has a dependant that the change can affect.
  ASSERT_TRUE(dependant->AddRelation(source->get_TLAID(), 0));
  // Mode 1 makes the new requirement a change, and the parent is then the source it changes.
  state_.mode = 1;
  state_.parentTlaid = source->get_TLAID();
  host_.pages = {Names("Change of the first")};
  ASSERT_TRUE(Save());

  EXPECT_TRUE(state_.requirement->get_IsChange());
  // The trace from the source to the change, and the source's dependant marked.
  EXPECT_EQ(Sql("select count(*) from t_connector where (End_Object_ID = " + ObjectId(*state_.requirement) +
                " and Start_Object_ID = " + ObjectId(*source) + ") or (Start_Object_ID = " +
                ObjectId(*state_.requirement) + " and End_Object_ID = " + ObjectId(*source) + ")"),
            "1") << Sql("select Start_Object_ID, End_Object_ID, Connector_Type from t_connector");
  // The mark is kept on the relation and read from the source's side, with the dependant's id as
  // the key.
  EXPECT_EQ(source->GetRelationState(dependant->get_TLAID(), "Dirty"), "1");
  // The date noted with the mark is the source's own modified date, in the text form used for
  // relations.
  EXPECT_EQ(source->GetRelationState(dependant->get_TLAID(), "Date"),
            RequirementSaver::RelationDateText(source->get_ModifiedDate()));
}

TEST_F(SaveTest, AStoredRequirementIsWrittenAndReportedWithKindFour) {
  auto r = Requirements()[2];
  // Id and requirement set together make this an update of a stored element.
  state_.tlaid = r->get_TLAID();
  state_.requirement = r;
  state_.loaded = true;
  host_.pages = {Names("Renamed"), Keeps};
  ASSERT_TRUE(Save());
  // The page gives the bare name; the stored one has the requirement's id and " - " in front.
  EXPECT_EQ(Sql("select Name from t_object where tl_guid = '" + r->get_GUID() + "'"), r->GetRequirementID() + " - Renamed");
  // Two pages fill places 0 and 1 of the list, so the calls after them start at 2. A third page
  // would shift both checks.
  EXPECT_EQ(host_.calls.at(2), "Modified 0");
  EXPECT_EQ(host_.calls.at(3), "Sheet 4");
  EXPECT_FALSE(state_.loaded);
}

TEST_F(SaveTest, AnOwedLockRefusedLeavesTheRequirementReadOnlyAndUnwritten) {
  auto r = Requirements()[1];
  // Read from the file beforehand, to show later that the name did not move.
  const std::string stored = Sql("select Name from t_object where tl_guid = '" + r->get_GUID() + "'");
  state_.tlaid = r->get_TLAID();
  state_.requirement = r;
  // The lock is still to be taken, so the save has to ask for it before any page runs.
  state_.lockOwed = true;
  host_.lockAnswer = false;
  host_.pages = {Names("Written without lock")};
  EXPECT_FALSE(Save());
  // No "Apply" in the list: the refused lock ends the save before the pages could change the
  // requirement in memory.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"Lock 11", "ReadOnly 1"}));
  EXPECT_EQ(Sql("select Name from t_object where tl_guid = '" + r->get_GUID() + "'"), stored);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(154)}) << "nothing stored, and why";
}

TEST_F(SaveTest, AFailedStoreShowsTheReasonOnce) {
  auto r = Requirements()[3];
  state_.tlaid = r->get_TLAID();
  state_.requirement = r;
  state_.loaded = true;
  // Another program removes the element under the editor.
  Sql("delete from t_object where tl_guid = '" + r->get_GUID() + "'");
  host_.pages = {Names("Lost")};
  EXPECT_FALSE(Save());
  // A fatal check, because the next line reads the first text.
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  // Compares the beginning alone; the reason in the brackets comes from the layers below.
  EXPECT_EQ(boxes_.Texts()[0].rfind("Error occurred.(", 0), 0u) << boxes_.Texts()[0];
  EXPECT_EQ(Sql("select count(*) from t_object where Name like '%Lost'"), "0");
}

TEST(SaveErrorMessage, FillsString287WithTheReadableReason) {
  // "MSG:" and a number is looked up in the string table before it goes into the frame of string
  // 287. An empty reason becomes the internal error, and other text is passed through as it is.
  EXPECT_EQ(SaveErrorMessage("MSG:453"), FormatText(ResourceString(287).c_str(), ResourceString(453).c_str()));
  EXPECT_EQ(SaveErrorMessage("MSG:453"), "Error occurred.(Failed to create Requirement.)");
  EXPECT_EQ(SaveErrorMessage(""), "Error occurred.(An internal error)");
  EXPECT_EQ(SaveErrorMessage("disk full"), "Error occurred.(disk full)");
}

TEST(RelationDate, MonthNamesAreEnglishWhateverTheLocale) {
  // Single-digit day, hour and second show the padding with zeros: 7 becomes 07 and 9 becomes 09.
  const double date = valdo::com::OleDateFromParts(2024, 3, 7, 14, 5, 9);
  EXPECT_EQ(RequirementSaver::RelationDateText(date), "2024/Mar/07 14:05:09");
  // The last second of a year: a rounding slip in the date's fraction would turn day, month and
  // year along with it.
  EXPECT_EQ(RequirementSaver::RelationDateText(valdo::com::OleDateFromParts(1999, 12, 31, 23, 59, 59)),
            "1999/Dec/31 23:59:59");
}

// Approved as the program approves: approved, locked, stored; the lasting lock is the
// "Locked=true;" mark of the element's style.
void ApproveAndLock(_Requirement& r) {
  r.put_IsApproved(true);
  r.put_ApprovedUser("carol");
  r.put_IsLocked(true);
  // A fatal check here leaves this helper but not the test that called it.
  ASSERT_TRUE(r.UpdateWithRelation(false)) << r.GetLastError();
}

// Unlocking an approved requirement A and saving: B depends on A, C on B, A on C (a cycle);
// B and C are approved and locked, so the change travels through both and both go back to
// review; D depends on C, is not approved and is being edited by another user.
TEST_F(SaveTest, UnlockPropagationWalksACycleOnceAndReportsTheLockedDependantOnce) {
  auto all = Requirements();
  auto a = all[0], b = all[1], c = all[2], d = all[3];
  // The requirement calling AddRelation is the one that depends on the argument. Starting at A,
  // the walk reaches B, then C, then A again and D.
  ASSERT_TRUE(b->AddRelation(a->get_TLAID(), 0));
  ASSERT_TRUE(c->AddRelation(b->get_TLAID(), 0));
  ASSERT_TRUE(a->AddRelation(c->get_TLAID(), 0));
  ASSERT_TRUE(d->AddRelation(c->get_TLAID(), 0));
  // D is left out, so it is neither approved nor locked by this helper.
  for (auto& r : {a, b, c}) ApproveAndLock(*r);
  // The status that requirements sent back to review are expected to get.
  h_.session.OptionMap["InitialStatus"] = "Proposed";
  // Set in the file directly, so D carries a lock that this session did not take.
  Sql("update t_object set Style = 'Locked=true;' where tl_guid = '" + d->get_GUID() + "'");

  state_.tlaid = a->get_TLAID();
  state_.requirement = a;
  // Asks the save to carry the unlock on to the dependants. The page changes nothing, so what
  // follows comes from this flag.
  state_.unlockPropagation = true;
  host_.pages = {Keeps};
  ASSERT_TRUE(Save());

  // A loses its own approval and approver as the start of the walk.
  EXPECT_FALSE(a->get_IsApproved());
  EXPECT_EQ(a->get_ApprovedUser(), "");
  // Used up by the save, so the next one does not send the dependants back again.
  EXPECT_FALSE(state_.unlockPropagation);
  for (auto& r : {b, c}) {
    // These objects were loaded before the save, so they are read again from the project.
    ASSERT_TRUE(r->Refresh());
    EXPECT_TRUE(r->get_IsReconsider()) << r->get_Name();
    EXPECT_FALSE(r->get_IsApproved()) << r->get_Name();
    EXPECT_EQ(r->get_Status(), "Proposed") << r->get_Name();
  }
  ASSERT_TRUE(d->Refresh());
  EXPECT_FALSE(d->get_IsReconsider()) << "edited by another user: left as it was";
  EXPECT_EQ(a->GetRelationState(b->get_TLAID(), "Dirty"), "1");
  EXPECT_EQ(b->GetRelationState(c->get_TLAID(), "Dirty"), "1");
  // The relation that closes the cycle is marked too, although A is not walked a second time.
  EXPECT_EQ(c->GetRelationState(a->get_TLAID(), "Dirty"), "1");
  // Marked even though D itself was refused: the mark belongs to the relation as seen from C.
  EXPECT_EQ(c->GetRelationState(d->get_TLAID(), "Dirty"), "1");
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  const std::string box = boxes_.Texts()[0];
  EXPECT_NE(box.find("not sent back to review"), std::string::npos) << box;
  EXPECT_NE(box.find(d->get_Name()), std::string::npos) << box;
  EXPECT_EQ(box.find(b->get_Name()), std::string::npos) << box;
  EXPECT_EQ(box.find(c->get_Name()), std::string::npos) << box;
  // Each reset dependant announced once, the refused one never.
  EXPECT_EQ(std::count(host_.sheetHints.begin(), host_.sheetHints.end(), b->get_TLAID()), 1);
  // A second trip round the cycle would make this 2.
  EXPECT_EQ(std::count(host_.sheetHints.begin(), host_.sheetHints.end(), c->get_TLAID()), 1);
  EXPECT_EQ(std::count(host_.sheetHints.begin(), host_.sheetHints.end(), d->get_TLAID()), 0);
}

// The everyday case: one approved, locked requirement depends on another; unlocking the
// other sends it back to review and its lasting lock goes with its approval.
TEST_F(SaveTest, UnlockingSendsAnApprovedLockedDependantBackToReview) {
  auto all = Requirements();
  auto source = all[0], dependant = all[1];
  ASSERT_TRUE(dependant->AddRelation(source->get_TLAID(), 0));
  ApproveAndLock(*source);
  ApproveAndLock(*dependant);
  const std::string guid = dependant->get_GUID();
  // Makes sure the mark is there to begin with; otherwise its absence after the save would prove
  // nothing.
  ASSERT_NE(Sql("select Style from t_object where tl_guid = '" + guid + "'").find("Locked=true;"), std::string::npos);

  state_.tlaid = source->get_TLAID();
  state_.requirement = source;
  state_.unlockPropagation = true;
  // The page itself takes the source's lock off, as the user's unlocking would.
  host_.pages = {[](_Requirement& r) {
    r.put_IsLocked(false);
    return true;
  }};
  ASSERT_TRUE(Save());

  // The streamed text is evaluated just when the check fails, and then there is a box to index.
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts()[0];
  EXPECT_EQ(Sql("select Style from t_object where tl_guid = '" + guid + "'").find("Locked=true;"), std::string::npos);
  // Reads a tagged value of the dependant from the file, where flags are stored as the words
  // "True" and "False".
  auto tag = [&](const char* name) {
    return Sql("select Value from t_objectproperties where Property = '" + std::string(name) +
               "' and Object_ID = (select Object_ID from t_object where tl_guid = '" + guid + "')");
  };
  EXPECT_EQ(tag("IsReconsider"), "True");
  EXPECT_EQ(tag("IsApproved"), "False");
  EXPECT_EQ(std::count(host_.sheetHints.begin(), host_.sheetHints.end(), dependant->get_TLAID()), 1);
}

// A change below a requirement, finished or not and with or without the relation from its
// source, keeps that requirement out of the reset.
struct ChangeChildCase {
  const char* name;
  bool finished;
  bool related;
};
class DependantWithAChange : public SaveTest, public ::testing::WithParamInterface<ChangeChildCase> {};

TEST_P(DependantWithAChange, IsLeftAsItIs) {
  auto all = Requirements();
  auto source = all[0], dependant = all[1];
  ASSERT_TRUE(dependant->AddRelation(source->get_TLAID(), 0));
  ApproveAndLock(*source);
  ApproveAndLock(*dependant);
  // Adding through the dependant's child list places the change below it, which is what the
  // pending-change check goes by when the relation is missing.
  com::ComPtr<com::IDispatch> added = dependant->GetChildList()->AddNew(tessaly::TypeRequirement);
  ASSERT_TRUE(added);
  auto change = added.As<_Requirement>();
  change->put_Name("Change of the dependant");
  change->put_IsChange(true);
  change->put_IsFinished(GetParam().finished);
  ASSERT_TRUE(change->UpdateWithRelation(false)) << change->GetLastError();
  // Ties the change to its source by a relation; the rows without it show that lying below the
  // requirement is enough.
  if (GetParam().related) ASSERT_TRUE(dependant->AddRelation(change->get_TLAID(), 3));
  // Checked before the save, for finished changes as well, so a failure further down points at the
  // propagation and not at the set-up.
  EXPECT_TRUE(HasPendingChange(*dependant));

  state_.tlaid = source->get_TLAID();
  state_.requirement = source;
  state_.unlockPropagation = true;
  host_.pages = {Keeps};
  ASSERT_TRUE(Save());

  // Read again, so the approval seen is the stored one and not what this object remembered.
  ASSERT_TRUE(dependant->Refresh());
  EXPECT_TRUE(dependant->get_IsApproved());
  EXPECT_FALSE(dependant->get_IsReconsider());
  // A dependant that is left alone is not announced to the sheets either.
  EXPECT_EQ(std::count(host_.sheetHints.begin(), host_.sheetHints.end(), dependant->get_TLAID()), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DependantWithAChange,
                         ::testing::Values(ChangeChildCase{"Finished", true, true},
                                           ChangeChildCase{"MadeWithoutTheRelation", false, false},
                                           ChangeChildCase{"FinishedWithoutTheRelation", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dorvane::testing
