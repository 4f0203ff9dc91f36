// The Summary page in a shown editor over real project files: what a save checks, asks and
// stores, how status, lock, approval and review hang together, and the ID with its package
// prefix and with automatic IDs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "controls/colordatetimectrl.h"
#include "controls/dorvanecolorcheckbox.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/xedit.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestoutline.h"
#include "editorfixture.h"
#include "modeltool/element.h"
#include "modeltool/repository.h"
#include "platform/com/variant.h"
#include "projectharness.h"
#include "resources/stringtable.h"
#include "tessaly/idcounter.h"
#include "tessaly/package.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;
using valdo::win::IDYES;

// Every test gets its own project file and a shown editor whose page 0 is the Summary page. Tests
// change the page, save through the controller, then compare the file, the requirement objects and
// the message boxes with what they expect.
class SummaryTest : public ::testing::Test {
 protected:
  // SetUp asks this while preparing the file. GoogleTest calls SetUp after construction, so the
  // override of a derived fixture takes effect.
  virtual bool AutoIDs() const { return false; }
  void SetUp() override {
    path_ = NewFixture("summary", {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0,
                                   .historyPerRequirement = 0});
    // Written before the project is opened, so that the data object finds automatic IDs switched
    // off when it reads the file.
    if (!AutoIDs())
      Sqlite(path_, "insert into t_objectproperties(Object_ID, Property, Value) values((select Object_ID from "
                    "t_object where Name = '##DorvaneInfo##'), 'AutoIDType', '0')");
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    all_ = AllRequirements(*h_.data);
    // The fixture stores no statuses; the project's list as the data object caches it.
    h_.data->m_aStatusNames = {"Proposed", "Implemented", "Validated", "Approved"};
    const std::vector<std::string>& statuses = h_.data->m_aStatusNames;
    // The first, the last but one and the last name take three different roles, so at least three
    // are needed. With the four above they are Proposed, Validated and Approved.
    ASSERT_GE(statuses.size(), 3u);
    initial_ = statuses[0];
    finish_ = statuses[statuses.size() - 2];
    approve_ = statuses.back();
    h_.session.OptionMap["InitialStatus"] = initial_;
    h_.session.OptionMap["FinishStatus"] = finish_;
    h_.session.OptionMap["ApproveStatus"] = approve_;
    // Registered before the editor is made, so that the factory is in place when the editor
    // creates its pages.
    RegisterPageKind(PageKind::Outline, [](const PageRow& row, EditorController& editor, QWidget* parent) {
      return new CRequestOutline(row.templateId, editor, parent);
    });
    editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
    boxes_.Clear();
  }
  void TearDown() override {
    // The editor holds plain pointers to the data object and the session, so it goes before the
    // project is closed. The page factory is registered globally and is taken out so that it does
    // not reach into other tests.
    editor_.reset();
    RegisterPageKind(PageKind::Outline, nullptr);
    h_.data->CloseProject();
  }

  EditorController& C() { return editor_->Controller(); }
  // Looked up at each call and not kept, because a test may call CreateSheets and must then work
  // on the current page. Page 0 has to be the Summary page, or the dereference fails.
  CRequestOutline& Page() { return *dynamic_cast<CRequestOutline*>(editor_->Page(0)); }
  // The notices are cleared last, so Modified() speaks only of what happens after loading.
  void Open(int i) {
    C().SetRequirement(all_[i]->get_TLAID(), false);
    C().InitData(false);
    modified_.clear();
  }
  // TLAID 0 stands for a requirement that is not stored yet.
  void OpenNew() {
    C().SetRequirement(0, false);
    C().SetParentTLAID(0);
    C().SetNewRequirementCategory(0);
    C().InitData(false);
    modified_.clear();
  }
  // A user's pick in a list.
  static void Pick(CDorvaneColorComboBox& list, const std::string& text) {
    const int index = list.findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand with the same index.
    list.setCurrentIndex(index);
    emit list.activated(index);
  }
  // The new text arrives as key presses and not through setText, so the page sees the same edits
  // as from a user.
  static void Retype(CXEdit& edit, const QString& text) {
    edit.setFocus();
    edit.selectAll();
    edit.del();
    TypeText(&edit, text);
  }
  // Trailing newlines of the sqlite3 shell are cut so that results compare with plain strings such
  // as "0". An empty value and a missing row both come back as an empty string.
  std::string Sql(const std::string& sql) {
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Reads the project file itself, past the objects in memory, and so shows what was really saved.
  std::string Column(_Requirement& r, const char* column) {
    return Sql(std::string("select ") + column + " from t_object where tl_guid = '" + r.get_GUID() + "'");
  }
  // One true notice is enough; a later false one, as after a save, does not take it back.
  bool Modified() const { return std::find(modified_.begin(), modified_.end(), true) != modified_.end(); }
  com::ComPtr<_Requirement> Shared(int i) {
    return h_.data->GetElementByTLAID(all_[i]->get_TLAID()).As<_Requirement>();
  }

  std::string path_;
  DataHarness h_;
  // Boxes are answered No unless a test registers a Yes for part of the text, so a question nobody
  // expected tends to stop the save and fail the test.
  MessageBoxes boxes_{valdo::win::IDNO};
  std::vector<com::ComPtr<_Requirement>> all_;
  // The editor's signal handler writes here by reference, so this must outlive editor_. Being
  // declared first, it is destroyed later.
  std::vector<bool> modified_;
  std::unique_ptr<CRequest> editor_;
  std::string initial_, finish_, approve_;
};

TEST_F(SummaryTest, AnEmptySummaryIsRefusedWhenAskedAndNamedWhenQuiet) {
  Open(0);
  const std::string stored = Column(*all_[0], "Name");
  Page().Summary()->setText("");
  // Leaves the Summary page, since otherwise the check that the refusing page becomes current
  // would hold without any switch.
  C().SelectSheet(1);
  EXPECT_FALSE(C().Update(false));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(268)});
  EXPECT_EQ(C().CurrentPage(), 0) << "the page that refused becomes current";
  EXPECT_EQ(Column(*all_[0], "Name"), stored);

  boxes_.Clear();
  Page().Summary()->setText("");
  // The quiet save takes the same empty field, shows no box and stores a placeholder name.
  EXPECT_TRUE(C().Update(true));
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(Column(*all_[0], "Name"), "(no name)");
}

TEST_F(SummaryTest, ASummaryOverTheLimitIsStoredOnlyAfterAYes) {
  struct Case {
    const char* name;
    QString summary;
    int answer;
    bool asked;
    bool stored;
  };
  // The limit counts characters: 240 times U+00E9 takes 480 bytes in UTF-8 and is still stored
  // without a question, while 241 plain letters ask. Each text differs from the others, so one
  // left by an earlier case cannot pass for the current one.
  const Case cases[] = {
      {"240 characters", QString(240, 'x'), valdo::win::IDNO, false, true},
      {"240 characters of two bytes", QString(240, QChar(0xE9)), valdo::win::IDNO, false, true},
      {"241 characters, No", QString(241, 'y'), valdo::win::IDNO, true, false},
      {"241 characters, Yes", QString(241, 'z'), IDYES, true, true},
  };
  for (const Case& c : cases) {
    // Loads the requirement again, so a text refused in the previous case does not stay in the
    // field.
    Open(1);
    boxes_.Clear();
    if (c.answer == IDYES) boxes_.Answer("Summary exceeds 240 bytes.", IDYES);
    Page().Summary()->setText(c.summary);
    EXPECT_EQ(C().Update(false), c.stored) << c.name;
    EXPECT_EQ(boxes_.Shown().size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked) {
      EXPECT_EQ(boxes_.Texts()[0],
                "Summary exceeds 240 bytes. Characters exceeding 240 bytes may be deleted.\nDo you want to continue?");
    }
    EXPECT_EQ(Column(*all_[1], "Name") == c.summary.toStdString(), c.stored) << c.name;
  }
}

// Three saves of one new requirement: No stores nothing, Yes stores it with the finish status and
// a lock, and a third finds the status already stored and asks nothing. The typed summary and the
// picked status survive the No, so the second save needs no new input.
TEST_F(SummaryTest, TheFinishStatusAsksOnceAndLocks) {
  OpenNew();
  TypeText(Page().Summary(), "Finished one");
  Pick(*Page().Status(), finish_);
  EXPECT_FALSE(C().Update(false)) << "No to the question";
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(241)});
  EXPECT_EQ(Sql("select count(*) from t_object where Name = 'Finished one'"), "0");

  boxes_.Clear();
  boxes_.Answer("If you assign this status", IDYES);
  EXPECT_TRUE(C().Update(false));
  EXPECT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(Sql("select Status from t_object where Name = 'Finished one'"), finish_);
  // The lock is kept as a piece of text within the Style column, so the test searches for it and
  // does not compare the whole value.
  EXPECT_NE(Sql("select Style from t_object where Name = 'Finished one'").find("Locked=true;"), std::string::npos);
  EXPECT_EQ(Page().Lock()->GetCheck(), 1);

  boxes_.Clear();
  EXPECT_TRUE(C().Update(false));
  EXPECT_TRUE(boxes_.Shown().empty()) << "the stored finish status is not asked about again";
}

TEST_F(SummaryTest, TheApproveStatusWithoutApprovalChangesNothingInTheSharedRequirement) {
  Open(2);
  // Noted before any typing, to be compared with the same object after the refused save.
  const std::string name = all_[2]->get_Name(), version = all_[2]->get_Version(), status = all_[2]->get_Status();
  const std::string id = all_[2]->GetRequirementID();
  TypeText(Page().Summary(), " typed");
  Retype(*Page().Version(), "9.9");
  Retype(*Page().Id(), "NEW-1");
  Pick(*Page().Status(), approve_);
  C().SelectSheet(2);
  EXPECT_FALSE(C().Update(false));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(238)});
  EXPECT_EQ(C().CurrentPage(), 0);
  // Read without Refresh on purpose: reading the file again would hide values that the refused
  // save had already put into the object in memory.
  com::ComPtr<_Requirement> shared = Shared(2);
  EXPECT_EQ(shared->get_Name(), name);
  EXPECT_EQ(shared->get_Version(), version);
  EXPECT_EQ(shared->get_Status(), status);
  EXPECT_EQ(shared->GetRequirementID(), id);
  EXPECT_EQ(Column(*all_[2], "Status"), status);
}

// A project may name no approve or no finish status; a requirement without status is then
// neither approved nor finished for it.
TEST_F(SummaryTest, ARequirementWithoutStatusIsNotApprovedOrFinishedByAnEmptyOption) {
  struct Case {
    const char* option;
    int requirement;
  };
  // Each option gets its own requirement, so the text saved in the first round cannot affect the
  // second.
  for (const Case& c : {Case{"ApproveStatus", 1}, Case{"FinishStatus", 3}}) {
    SCOPED_TRACE(c.option);
    const std::string kept = h_.session.OptionMap[c.option];
    // With the option empty as well, a bare comparison of status and option would match and treat
    // the requirement as approved or finished.
    h_.session.OptionMap[c.option] = "";
    Sql("update t_object set Status = '' where tl_guid = '" + all_[c.requirement]->get_GUID() + "'");
    // The status was changed directly in the file, so the object must read it again before the
    // editor loads it.
    ASSERT_TRUE(all_[c.requirement]->Refresh());
    ASSERT_EQ(all_[c.requirement]->get_Status(), "");
    Open(c.requirement);
    EXPECT_FALSE(Page().Rules().m_bLockedByStatus);
    EXPECT_FALSE(Page().Rules().m_bLocked);
    TypeText(Page().Summary(), " typed");
    boxes_.Clear();
    EXPECT_TRUE(C().Update(false));
    EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
    EXPECT_EQ(Column(*all_[c.requirement], "Status"), "");
    EXPECT_EQ(Column(*all_[c.requirement], "Style").find("Locked=true;"), std::string::npos) << "nor locked by status";
    h_.session.OptionMap[c.option] = kept;
  }
}

TEST_F(SummaryTest, PickingTheStoredStatusIsNoChange) {
  Open(0);
  Pick(*Page().Status(), all_[0]->get_Status());
  EXPECT_FALSE(Modified());
  // Picks whichever of the two statuses is not stored, so that this is a real change.
  Pick(*Page().Status(), all_[0]->get_Status() == initial_ ? finish_ : initial_);
  EXPECT_TRUE(Modified());
}

// Requirement 1 gets the review flag and a relation to requirement 0 marked as dirty, while
// requirement 3 gets the flag alone. Clearing the flag therefore asks for the first and not for
// the second.
TEST_F(SummaryTest, ClearingTheReviewFlagAsksWhileReviewSourcesExist) {
  all_[3]->put_IsReconsider(true);
  ASSERT_TRUE(all_[3]->UpdateWithRelation(false));
  all_[1]->put_IsReconsider(true);
  ASSERT_TRUE(all_[1]->UpdateWithRelation(false));
  ASSERT_TRUE(all_[1]->AddRelation(all_[0]->get_TLAID(), 0));
  ASSERT_TRUE(all_[1]->SetRelationState(all_[0]->get_TLAID(), "Dirty", "1"));
  ASSERT_GT(all_[1]->GetRelatedRequirements(2)->Count(), 0);

  Open(1);
  ASSERT_EQ(Page().Review()->GetCheck(), 1);
  Page().Review()->click();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(503)});
  EXPECT_EQ(Page().Review()->GetCheck(), 1) << "No keeps the flag";
  EXPECT_FALSE(Modified());

  boxes_.Answer("\"Source Requirement List", IDYES);
  Page().Review()->click();
  EXPECT_EQ(Page().Review()->GetCheck(), 0);
  EXPECT_TRUE(Modified());

  Open(3);
  boxes_.Clear();
  Page().Review()->click();
  EXPECT_TRUE(boxes_.Shown().empty()) << "no review sources: nothing to ask";
  EXPECT_TRUE(Modified());
}

TEST_F(SummaryTest, UnlockingAnApprovedRequirementResetsItsStatusAndSavesAtOnce) {
  // Status, approval and approving user are all set here because unlocking has to undo all three.
  all_[2]->put_Status(approve_);
  all_[2]->put_IsApproved(true);
  all_[2]->put_ApprovedUser("boss");
  ASSERT_TRUE(all_[2]->UpdateWithRelation(false));
  Open(2);
  // Nothing locked this requirement explicitly; the page shows the lock because of its approval.
  ASSERT_EQ(Page().Lock()->GetCheck(), 1);
  ASSERT_TRUE(Page().Lock()->isEnabled());
  Page().Lock()->click();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(240)});
  EXPECT_EQ(Page().Lock()->GetCheck(), 1) << "No keeps the lock";
  EXPECT_EQ(Column(*all_[2], "Status"), approve_);

  boxes_.Answer("If you unlock this requirement", IDYES);
  // Starts collecting after the refused click, so the count below covers the confirmed one only.
  DebugLines debug;
  Page().Lock()->click();
  EXPECT_TRUE(debug.Containing("CRequest::Update START").empty()) << "not while the box delivers its click";
  // The click only queues the save, and running the event loop carries it out. A save inside the
  // click would already have shown in the log before this line.
  QCoreApplication::processEvents();
  EXPECT_EQ(debug.Containing("CRequest::Update START").size(), 1u);
  EXPECT_EQ(Column(*all_[2], "Status"), initial_) << "saved once the click is done";
  EXPECT_EQ(Column(*all_[2], "Style").find("Locked=true;"), std::string::npos);
  com::ComPtr<_Requirement> shared = Shared(2);
  ASSERT_TRUE(shared->Refresh());
  EXPECT_FALSE(shared->get_IsApproved());
  EXPECT_EQ(shared->get_ApprovedUser(), "");
  EXPECT_FALSE(shared->get_IsLocked());
  EXPECT_EQ(Page().Status()->GetText().toStdString(), initial_);
  EXPECT_EQ(Page().Approved()->GetCheck(), 0);
}

TEST_F(SummaryTest, ClearingAnotherUsersLockAsksFirst) {
  namespace tool = valdo::modeltool;
  {
    // The lock is set through a second repository on the same file, so it is not one the editor
    // holds itself. Exit closes that repository before the editor loads the requirement.
    auto repository = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(repository->OpenFile(path_));
    repository->GetElementByGuid(all_[3]->get_GUID())->put_Locked(true);
    repository->Exit();
  }
  Open(3);
  ASSERT_FALSE(C().IsLockHeld());
  ASSERT_EQ(Page().Lock()->GetCheck(), 1);
  ASSERT_TRUE(Page().Lock()->isEnabled());
  // A lock held elsewhere makes the fields read-only but leaves the lock box usable, since
  // clearing it is the way to edit.
  EXPECT_TRUE(Page().Summary()->isReadOnly());
  Page().Lock()->click();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{ResourceString(358)});
  EXPECT_EQ(Page().Lock()->GetCheck(), 1);
  EXPECT_FALSE(Modified());

  boxes_.Answer("Requirement is currently edited", IDYES);
  Page().Lock()->click();
  EXPECT_EQ(Page().Lock()->GetCheck(), 0);
  EXPECT_FALSE(Page().Summary()->isReadOnly());
  EXPECT_TRUE(Modified());
}

TEST_F(SummaryTest, ThePackagePrefixIsStrippedFromATypedID) {
  com::ComPtr<tessaly::_Package> package =
      h_.data->GetElementByTLAID(all_[0]->GetParentPackageTLAID()).As<tessaly::_Package>();
  package->put_ID("PK-");
  ASSERT_TRUE(package->Update());
  // Set before the requirement is loaded, because the ID field is filled with the prefix at that
  // point.
  h_.session.OptionMap["AddPackageID"] = "true";
  Open(0);
  EXPECT_EQ(Page().Id()->text().toStdString(), "PK-" + all_[0]->GetRequirementID());
  EXPECT_FALSE(Page().Id()->isReadOnly());
  struct Case {
    const char* typed;
    const char* stored;
  };
  // From "PK-X-9" the leading "PK-" is removed and "X-9" stored, while "Y-1" has no prefix and is
  // stored whole.
  for (const Case& c : {Case{"PK-X-9", "X-9"}, Case{"Y-1", "Y-1"}}) {
    Retype(*Page().Id(), c.typed);
    ASSERT_TRUE(C().Update(false)) << c.typed;
    com::ComPtr<_Requirement> shared = Shared(0);
    ASSERT_TRUE(shared->Refresh());
    EXPECT_EQ(shared->GetRequirementID(), c.stored) << c.typed;
  }
}

TEST_F(SummaryTest, ANewRequirementStartsFromTheInitialOptions) {
  // "False" as version leads to "1.0" and an empty type to "Functional", whereas "Draft" is taken
  // as it stands. The options must be set before OpenNew, which fills the fields.
  h_.session.OptionMap["InitialVersion"] = "False";
  h_.session.OptionMap["InitialPhase"] = "Draft";
  h_.session.OptionMap["InitialType"] = "";
  h_.session.m_strLoginUserName = "anna";
  OpenNew();
  EXPECT_EQ(Page().Version()->text(), "1.0");
  EXPECT_EQ(Page().Phase()->text(), "Draft");
  EXPECT_EQ(Page().Type()->GetText(), "Functional");
  EXPECT_EQ(Page().Status()->GetText().toStdString(), initial_);
  EXPECT_EQ(Page().CreatedBy()->text(), "anna");
  EXPECT_EQ(Page().Revision()->text(), "1");
  EXPECT_EQ(Page().Id()->text(), "") << "without automatic IDs the ID starts empty";
}

TEST_F(SummaryTest, TheDueDateIsStoredOnlyWhileItsBoxIsTicked) {
  Open(0);
  ASSERT_EQ(Page().DueDate()->GetCheck(), 0);
  EXPECT_FALSE(Page().DuePicker()->isEnabled());
  Page().DueDate()->click();
  EXPECT_TRUE(Page().DuePicker()->isEnabled());
  Page().DuePicker()->setDate(QDate(2030, 5, 17));
  ASSERT_TRUE(C().Update(false));
  ASSERT_TRUE(Shared(0)->Refresh());
  EXPECT_EQ(Shared(0)->get_TimeLimit(), valdo::com::OleDateFromParts(2030, 5, 17));

  Open(0);
  EXPECT_EQ(Page().DueDate()->GetCheck(), 1);
  EXPECT_EQ(Page().DuePicker()->date(), QDate(2030, 5, 17));
  EXPECT_FALSE(Modified()) << "loading the date is no change";
  Page().DueDate()->click();
  EXPECT_FALSE(Page().DuePicker()->isEnabled());
  ASSERT_TRUE(C().Update(false));
  ASSERT_TRUE(Shared(0)->Refresh());
  // An unticked box stores 0.0, whatever date the picker held before.
  EXPECT_EQ(Shared(0)->get_TimeLimit(), 0.0);
}

TEST_F(SummaryTest, TheAliasFieldComesWithTheAliasTemplate) {
  h_.session.OptionMap["ViewAlias"] = "false";
  // The option is read when the pages are created, so they are built again after each change and
  // the requirement is loaded anew.
  C().CreateSheets(false);
  Open(1);
  EXPECT_EQ(Page().Alias(), nullptr);
  EXPECT_EQ(Page().GetDialogID(), 107);
  h_.session.OptionMap["ViewAlias"] = "true";
  C().CreateSheets(false);
  Open(1);
  ASSERT_NE(Page().Alias(), nullptr);
  EXPECT_EQ(Page().GetDialogID(), 377);
  TypeText(Page().Alias(), "Nick");
  ASSERT_TRUE(C().Update(false));
  // The object gathered in SetUp is not refreshed, so the save must have reached both it and the
  // file.
  EXPECT_EQ(Column(*all_[1], "Alias"), all_[1]->get_Alias());
  EXPECT_NE(Column(*all_[1], "Alias").find("Nick"), std::string::npos);
}

TEST_F(SummaryTest, StatusColoursFollowTheColourOptions) {
  h_.data->m_mapStatusColor = {{"Implemented", 0x0000FF}};
  h_.data->m_mapSpecialStatusColor = {{"Approved", 0x00FF00}};
  struct Case {
    const char* useToolColors;
    const char* colored;
    bool colouring;
    uint32_t implemented, approved;
  };
  // UseTLColor chooses one of the two maps, and a status missing from the chosen map gets 0: in
  // the second case Implemented has no entry among the special colours. An empty ColoredStatus
  // leaves colouring on, while "FALSE" removes the colour from the items.
  const Case cases[] = {
      {"true", "", true, 0x0000FF, 0},
      {"false", "true", true, 0, 0x00FF00},
      {"true", "FALSE", false, 0, 0},
  };
  for (const Case& c : cases) {
    h_.session.OptionMap["UseTLColor"] = c.useToolColors;
    h_.session.OptionMap["ColoredStatus"] = c.colored;
    // Fills the list again from the options just set, without building a new page.
    Page().InitDataValue();
    CDorvaneColorComboBox& list = *Page().Status();
    const int implemented = list.findText("Implemented"), approved = list.findText("Approved");
    ASSERT_GE(implemented, 0);
    EXPECT_EQ(list.itemData(implemented, CColorComboBox::kTextColorRole).isValid(), c.colouring) << c.colored;
    if (!c.colouring) continue;
    EXPECT_EQ(list.GetItemTextColor(implemented), c.implemented) << c.useToolColors;
    EXPECT_EQ(list.GetItemTextColor(approved), c.approved) << c.useToolColors;
  }
}

// Runs the same setup but leaves out the row that switches automatic IDs off.
class AutoIDSummaryTest : public SummaryTest {
 protected:
  bool AutoIDs() const override { return true; }
};

TEST_F(AutoIDSummaryTest, TheCounterGivesTheIDAndThePageNeverWritesIt) {
  com::ComPtr<tessaly::_AutoIDCounter> counter = h_.data->GetAutoIDCounter();
  ASSERT_TRUE(counter && counter->get_Enabled());
  Open(1);
  EXPECT_TRUE(Page().Id()->isReadOnly());
  const std::string id = all_[1]->GetRequirementID();
  // Read-only in Qt stops the user but not setText, so the field really differs from the stored
  // ID. The text typed into the summary gives the save a genuine change to store.
  Page().Id()->setText("TYPED-7");
  TypeText(Page().Summary(), " more");
  ASSERT_TRUE(C().Update(false));
  ASSERT_TRUE(Shared(1)->Refresh());
  EXPECT_EQ(Shared(1)->GetRequirementID(), id);

  OpenNew();
  EXPECT_TRUE(Page().Id()->isReadOnly());
  // The page already shows the next ID, and asking the counter again must give the same one, so
  // showing a number does not use it up.
  EXPECT_EQ(Page().Id()->text().toStdString(), counter->GetNewCounter(0, C().GetNewRequirementCategory()));
  EXPECT_FALSE(Page().Id()->text().isEmpty());
}

}  // namespace
}  // namespace dorvane::testing
