// The list window over the fixture project: its fill, the update table, the filter count,
// find, neighbours, checks, the copy in a new tab and the column settings.
#include <gtest/gtest.h>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "lists/listrequirementdialog.h"
#include "listfixture.h"
#include "search/searchreqdialog.h"
#include "shell/dorvanehint.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportpaintmanager.h"

namespace dorvane {
namespace {

using Names = std::vector<std::string>;

// Tests build windows from the services the base fixture holds, with no main frame, and send them
// notices by hand. Rows are compared by fixture name: `names_` maps a handle to its name and
// `handles_` does the reverse, so a test never spells out a handle. The status handler captures
// the fixture, so a window must not outlive its test.
class ListWindow : public testing::ListFixture {
 protected:
  // The target is set on the provider before the window takes ownership of it. An empty name sets
  // no target at all. The rows are already filled when this returns; the tests read them straight
  // away.
  std::unique_ptr<CListRequirementDialog> Window(ListDataKind kind, const std::string& target = "") {
    auto provider = CreateListRecordDatas(kind, services_);
    if (!target.empty()) provider->SetTarget(Handle(target));
    auto window = std::make_unique<CListRequirementDialog>(std::move(provider));
    window->SetStatusTextHandler([this](const std::string& text) { status_.push_back(text); });
    return window;
  }
  // The rows' requirement names in displayed order.
  Names Rows(CListRequirementDialog& w) {
    Names out;
    auto& control = *w.GetReportControl();
    for (int i = 0; i < control.rowCount(); ++i) {
      auto* row = dynamic_cast<CListDorvaneRecord*>(control.row(i));
      // The name comes from the fixture's map, not from the row's cell. A requirement renamed in a
      // test still shows up here under its old name, so this proves which rows are present and in
      // what order, not that their text was refreshed. An unknown handle yields "?" and keeps its
      // place.
      auto n = names_.find(row->GetRequirementId());
      out.push_back(n == names_.end() ? "?" : n->second);
    }
    return out;
  }
  // Matches by handle among the displayed rows, so a null result means the requirement has no
  // visible row. Several tests rely on that null to show that a row left or never joined.
  CListDorvaneRecord* RowOf(CListRequirementDialog& w, const std::string& name) {
    auto& control = *w.GetReportControl();
    for (int i = 0; i < control.rowCount(); ++i)
      if (auto* row = dynamic_cast<CListDorvaneRecord*>(control.row(i)); row->GetRequirementId() == Handle(name))
        return row;
    return nullptr;
  }
  // Plays the part of a broadcast from elsewhere in the program. What `value` and `param` mean
  // depends on the kind: element handles, a column and its width, or an option group. The hint
  // lives only for this call, and `data` is an untyped pointer that can carry a name in or an
  // answer out, so its type must suit the kind.
  void Update(CListRequirementDialog& w, int kind, int32_t value, int32_t param = 0, void* data = nullptr) {
    CDorvaneHint hint;
    hint.SetValue(value);
    hint.SetParam(param);
    hint.SetData(data);
    w.OnUpdateSheet(kind, &hint);
  }
  // A requirement saved below a package through the data layer, as the editor saves one.
  int32_t NewRequirement(const std::string& package, const std::string& id, const std::string& name) {
    // Saving does not tell any window about the new requirement; the test sends the notice itself.
    // Both maps are filled so that `Handle` and `Rows` know the newcomer. When adding fails, 0
    // comes back and nothing is registered.
    auto requirement = Package(package)->GetChildList()->AddNew(tessaly::TypeRequirement).As<tessaly::_Requirement>();
    EXPECT_TRUE(requirement);
    if (!requirement) return 0;
    requirement->put_Name(name);
    requirement->put_RequirementID(id);
    EXPECT_TRUE(requirement->UpdateWithRelation(false)) << requirement->GetLastError();
    const int32_t handle = requirement->get_TLAID();
    handles_[name] = handle;
    names_[handle] = name;
    return handle;
  }
  // A filter dialog of the window that keeps the rows whose summary holds text.
  void FilterBy(CListRequirementDialog& w, const char* text) {
    // Every call counts as one more filter pass for the window, which the filter count test
    // depends on. A failed ASSERT leaves only this helper, so the calling test goes on.
    auto* dialog = dynamic_cast<CSearchDialog*>(w.GetFilterDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->SetCondition(178, text));
    w.ApplyFilter();
  }
  // Status texts of all windows of a test in order of arrival; `back()` is the latest.
  std::vector<std::string> status_;
};

// Does not settle whether checks survive a reload or a refresh. It demands that the column's
// count, its header icon and the list of checked ids all agree with the cells as they stand
// afterwards.
TEST_F(ListWindow, TheCheckCountFollowsTheRowsAfterAReloadOrARefresh) {
  for (bool reload : {true, false}) {
    SCOPED_TRACE(reload ? "ReloadRows" : "RefreshAllRows");
    auto w = Window(ListDataKind::Requirement, "P1");
    CListColumnCheckBox* column = CListColumnCheckBox::Find(*w->GetReportControl());
    ASSERT_TRUE(column);
    column->CheckAll();
    ASSERT_EQ(column->GetCheckedCount(), w->GetReportControl()->recordCount());
    if (reload)
      w->ReloadRows();
    else
      w->RefreshAllRows();
    // Looked up again, as a pointer taken before the rows were rebuilt need not be the current
    // column.
    column = CListColumnCheckBox::Find(*w->GetReportControl());
    ASSERT_TRUE(column);
    int checked = 0;
    // Counting cell by cell gives a figure independent of the column's own counter. A row without
    // a check cell counts as unchecked.
    for (int i = 0; i < w->GetReportControl()->recordCount(); ++i)
      if (column->CellOf(i) && column->CellOf(i)->isChecked()) ++checked;
    EXPECT_EQ(column->GetCheckedCount(), checked);
    const int rows = w->GetReportControl()->recordCount();
    // With five rows, 0 checked expects the unchecked icon, 5 the checked one, and 1 to 4 the
    // mixed one. Zero is tested first, so an empty list expects the unchecked icon.
    EXPECT_EQ(column->headerIcon(), checked == 0 ? kIconUnchecked : checked == rows ? kIconChecked : kIconSomeChecked);
    // With nothing checked the window may return no list at all, which is counted as 0 here.
    const auto ids = w->GetCheckedRequirementIds();
    EXPECT_EQ(ids ? static_cast<int>(ids->size()) : 0, checked);
  }
}

TEST_F(ListWindow, FillsOnceAndFollowsTheUpdateTable) {
  auto w = Window(ListDataKind::Requirement, "P1");
  ASSERT_EQ(Rows(*w), (Names{"Deep", "Plain", "Change", "Done", "Finished"}));
  // 3 and 11 focus the row; 2 and 5 take the first row away and refresh the parameter's row.
  Update(*w, hint::kSelectElement, Handle("Done"));
  EXPECT_EQ(w->GetReportControl()->focusedRecord(), RowOf(*w, "Done"));
  Update(*w, hint::kSelectFromOutside, Handle("Plain"));
  EXPECT_EQ(w->GetReportControl()->focusedRecord(), RowOf(*w, "Plain"));
  // Each kind gets a window of its own, because the notice takes a row away. Nothing is deleted in
  // the project: the row goes on the strength of the hint alone, and `w` keeps all five rows for
  // the steps below.
  for (int kind : {hint::kElementDeleted, hint::kElementTrashed}) {
    SCOPED_TRACE(kind);
    auto again = Window(ListDataKind::Requirement, "P1");
    Requirement("Plain")->put_Name("Plain renamed");
    Update(*again, kind, Handle("Done"), Handle("Plain"));
    EXPECT_EQ(Rows(*again), (Names{"Deep", "Plain", "Change", "Finished"}));
    EXPECT_FALSE(again->IsShown(Handle("Done")));
    // Both rounds share one project, so the name is put back before the next.
    Requirement("Plain")->put_Name("Plain");
  }
  // 13, 14 and 15: checks by handle, and the answer to another view's question.
  Update(*w, hint::kCheckRow, Handle("Finished"));
  // Starts at a value that is none of the three answers, so an untouched variable cannot pass. The
  // list writes through the hint's data pointer: 1 for checked, 0 for unchecked, -1 when it has no
  // such row.
  int answer = -5;
  Update(*w, hint::kAskRowCheck, Handle("Finished"), 0, &answer);
  EXPECT_EQ(answer, 1);
  Update(*w, hint::kUncheckRow, Handle("Finished"));
  Update(*w, hint::kAskRowCheck, Handle("Finished"), 0, &answer);
  EXPECT_EQ(answer, 0);
  Update(*w, hint::kAskRowCheck, Handle("Traced"), 0, &answer);
  EXPECT_EQ(answer, -1) << "no row of that requirement";
  // 1: a new requirement in the target joins, one elsewhere does not.
  const int32_t fresh = NewRequirement("P1", "R8", "Fresh");
  // Both are saved before either notice goes out, so the list has to judge by the handle it is
  // given. Five rows plus "Fresh" make six; "Away" lies in P2 and stays out.
  const int32_t away = NewRequirement("P2", "R9", "Away");
  Update(*w, hint::kElementChanged, fresh);
  Update(*w, hint::kElementChanged, away);
  EXPECT_EQ(Rows(*w).size(), 6u);
  EXPECT_TRUE(w->IsShown(fresh));
  EXPECT_FALSE(w->IsShown(away));
  // 19 reloads from the provider; the fill lists each requirement once.
  Update(*w, hint::kRowsImported, 0);
  // Still six after the reload: "Fresh", which had already joined through its notice, is not
  // listed a second time.
  EXPECT_EQ(Rows(*w).size(), 6u);
}

TEST_F(ListWindow, KindFourRefreshesOneRowOrMovesItInOrOut) {
  auto w = Window(ListDataKind::Requirement, "P1");
  // The record pointer is kept so that the check after the notice can tell a refreshed row from
  // one that was removed and added again.
  auto* plain = RowOf(*w, "Plain");
  ASSERT_NE(plain, nullptr);
  const int rows = w->GetReportControl()->rowCount();
  Requirement("Plain")->put_Name("Plain two");
  Update(*w, hint::kRefreshElement, Handle("Plain"));
  EXPECT_EQ(RowOf(*w, "Plain"), plain) << "the same row, refreshed in place";
  EXPECT_EQ(w->GetReportControl()->rowCount(), rows);
  // Leaving the target: moved to P2.
  auto done = Requirement("Done");
  // The move is saved first and announced afterwards. One kind of notice covers all three cases:
  // the list compares whether the requirement belongs to its target with whether it has a row,
  // then refreshes, removes or adds.
  done->put_ParentTLAID(Handle("P2"));
  ASSERT_TRUE(done->UpdateWithRelation(false)) << done->GetLastError();
  Update(*w, hint::kRefreshElement, Handle("Done"));
  EXPECT_EQ(RowOf(*w, "Done"), nullptr);
  EXPECT_FALSE(w->IsShown(Handle("Done")));
  // And back in.
  done->put_ParentTLAID(Handle("P1"));
  ASSERT_TRUE(done->UpdateWithRelation(false)) << done->GetLastError();
  Update(*w, hint::kRefreshElement, Handle("Done"));
  EXPECT_NE(RowOf(*w, "Done"), nullptr);
  // An update-log list takes no notice.
  auto log = Window(ListDataKind::RequirementLog);
  const int logRows = log->GetReportControl()->rowCount();
  Update(*log, hint::kRefreshElement, Handle("Plain"));
  EXPECT_EQ(log->GetReportControl()->rowCount(), logRows);
}

TEST_F(ListWindow, RelationChangesReachRelationRowsAndTraces) {
  auto relations = Window(ListDataKind::Relation);
  ASSERT_EQ(relations->GetReportControl()->rowCount(), 2);
  // Only the notice is sent; the relation itself stays in the project. The pair is given as Back,
  // Traced here and the other way round for the trace below, since the order of the two ends must
  // not matter.
  Update(*relations, hint::kRelationDeleted, Handle("Back"), Handle("Traced"));
  EXPECT_EQ(relations->GetReportControl()->rowCount(), 1) << "one row, either direction";
  auto trace = Window(ListDataKind::Depend, "Traced");
  ASSERT_EQ(Rows(*trace), (Names{"Back", "Traced"}));
  Update(*trace, hint::kRelationDeleted, Handle("Traced"), Handle("Back"));
  // Both rows of the trace hang on this one relation, so the list drops from two rows to none.
  EXPECT_EQ(trace->GetReportControl()->rowCount(), 0);
}

TEST_F(ListWindow, NewRequirementsAfterFilteringFollowTheFilterCount) {
  // New rows must not slip past a filter. Unfiltered, both join. After one pass the kept dialog
  // can still test a newcomer, so only the matching one joins. With the dialog released there is
  // nothing to test with, and after two passes even a matching requirement stays out.
  struct Case {
    const char* name;
    int passes;
    bool keepDialog;
    Names added;  // of "Fresh Plain" (matches) and "Other" (does not)
  } cases[] = {
      {"unfiltered", 0, true, {"Fresh Plain", "Other"}},
      {"one pass with the dialog", 1, true, {"Fresh Plain"}},
      {"one pass, dialog gone", 1, false, {}},
      {"two passes", 2, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an untouched project, as the previous one saved R8 and R9. Tearing down
    // first and then setting up keeps the calls paired with the ones the test framework makes
    // around the whole test. The window of the previous round is already gone by then.
    TearDown();
    SetUp();
    auto w = Window(ListDataKind::Requirement, "P1");
    for (int i = 0; i < c.passes; ++i) FilterBy(*w, "Plain");
    if (c.passes) {
      EXPECT_EQ(Rows(*w), Names{"Plain"});
    }
    if (!c.keepDialog) w->ReleaseFilterDialog();
    const int32_t matching = NewRequirement("P1", "R8", "Fresh Plain");
    const int32_t other = NewRequirement("P1", "R9", "Other");
    Update(*w, hint::kElementChanged, matching);
    Update(*w, hint::kElementChanged, other);
    Names added;
    // Asked in a fixed order, so the result does not depend on where the list places the new rows.
    for (const char* n : {"Fresh Plain", "Other"})
      if (RowOf(*w, n)) added.push_back(n);
    EXPECT_EQ(added, c.added);
  }
}

TEST_F(ListWindow, FindNextSelectionChecksAndTheCopy) {
  auto w = Window(ListDataKind::Requirement, "P1");
  auto& control = *w->GetReportControl();
  // The dialog is never shown; it only carries the condition and the direction for the search.
  CSearchReqDialog find(kListFilterMode, session_);
  ASSERT_TRUE(find.SetCondition(178, "Done"));
  EXPECT_TRUE(w->FindNext(find));
  EXPECT_EQ(control.focusedRecord(), RowOf(*w, "Done"));
  EXPECT_EQ(status_.back(), "Found.");
  // "Done" is the fourth of five rows, so this search tests only "Finished". A miss reports
  // through the status text and leaves the focus where it was.
  EXPECT_FALSE(w->FindNext(find)) << "the focused row itself is not tested; no wrap";
  EXPECT_EQ(status_.back(), "Not found.");
  EXPECT_EQ(control.focusedRecord(), RowOf(*w, "Done"));
  // From "Done" upward the search passes "Change" and "Plain" and reaches "Deep", the first row.
  find.SetSearchUpward(true);
  ASSERT_TRUE(find.SetCondition(178, "Deep"));
  EXPECT_TRUE(w->FindNext(find));
  EXPECT_EQ(control.focusedRecord(), RowOf(*w, "Deep"));

  // Selection and neighbours.
  control.clearSelection();
  control.setRecordSelected(RowOf(*w, "Plain"), true);
  EXPECT_EQ(w->GetSelectedElementId(), Handle("Plain"));
  // The first argument picks the row above, the second restricts the answer to finished
  // requirements. In the order Deep, Plain, Change, Done, Finished, the neighbours of "Plain" are
  // "Change" and "Deep"; asking for a finished one skips "Change" and lands on "Done".
  EXPECT_EQ(w->GetAdjacentRequirementId(false, false), Handle("Change"));
  EXPECT_EQ(w->GetAdjacentRequirementId(true, false), Handle("Deep"));
  EXPECT_EQ(w->GetAdjacentRequirementId(false, true), Handle("Done")) << "the next finished one";
  control.setRecordSelected(RowOf(*w, "Done"), true);
  // The single-element getters answer 0 for an ambiguous selection rather than picking one of the
  // rows, so callers must treat 0 as "no one row".
  EXPECT_EQ(w->GetSelectedElementId(), 0) << "two rows selected";
  EXPECT_EQ(w->GetSelectedRequirementId(), 0);

  // Checks and the copy in a new tab.
  EXPECT_FALSE(w->GetCheckedRequirementIds().has_value());
  w->SetCheckById(Handle("Change"), true);
  w->SetCheckById(Handle("Finished"), true);
  EXPECT_EQ(w->GetCheckedRequirementIds(), (std::vector<int32_t>{Handle("Change"), Handle("Finished")}));
  FilterBy(*w, "Finished");
  // The copy is taken while the list is filtered and "Finished" is checked, so it has to bring
  // along both the reduced rows and the check.
  auto copy = w->CloneWindow();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Rows(*copy), Names{"Finished"});
  EXPECT_EQ(copy->IsCheckedById(Handle("Finished")), 1);
  EXPECT_EQ(Window(ListDataKind::Package)->CloneWindow(), nullptr) << "only requirement lists copy";
}

// With no focused row every row is tested: from the first downward, from the last upward.
TEST_F(ListWindow, FindNextWithoutAFocusedRowTestsTheRowItStartsAt) {
  for (bool upward : {false, true}) {
    SCOPED_TRACE(upward ? "upward" : "downward");
    auto w = Window(ListDataKind::Requirement, "P1");
    auto& control = *w->GetReportControl();
    // The case under test needs a new window in which nothing has the focus yet.
    ASSERT_EQ(control.focusedRecord(), nullptr);
    const Names rows = Rows(*w);
    ASSERT_GE(rows.size(), 3u);
    // The condition matches the very row at which the search starts. Were that row skipped, as a
    // focused row is, the search would run away from it to the other end and find nothing.
    const std::string& end = upward ? rows.back() : rows.front();
    CSearchReqDialog find(kListFilterMode, session_);
    find.SetSearchUpward(upward);
    ASSERT_TRUE(find.SetCondition(178, end));
    EXPECT_TRUE(w->FindNext(find));
    EXPECT_EQ(control.focusedRecord(), control.row(upward ? control.rowCount() - 1 : 0));
    EXPECT_EQ(status_.back(), "Found.");
  }
}

TEST_F(ListWindow, ColumnSettings) {
  auto column = [](CListRequirementDialog& w, int32_t attribute) {
    return w.GetReportControl()->findColumn(QString::number(attribute));
  };
  // Status: neither the finish nor the approve status can be chosen.
  session_.OptionMap["FinishStatus"] = "Done";
  session_.OptionMap["ApproveStatus"] = "Approved";
  session_.OptionMap["RequirementListItemList_Custom"] = "177,178,180,";
  session_.OptionMap["ListColumnWidthAutoResize"] = "false";
  data_->m_pRequirementAttributeFactory->AllItems().GetAttrByID(180)->SetChoices({"Proposed", "Done", "Approved", "Validated"});
  auto w = Window(ListDataKind::Requirement, "P1");
  ASSERT_NE(column(*w, 180), nullptr);
  const QStringList choices = column(*w, 180)->editOptions().choices;
  EXPECT_FALSE(choices.contains("Done"));
  EXPECT_FALSE(choices.contains("Approved"));
  EXPECT_EQ(choices, (QStringList{"Proposed", "Validated"}));
  EXPECT_EQ(w->GetReportControl()->column(0)->internalName(), "_ColumnCheckBox");

  // Kind 17 from another list sets the width here.
  Update(*w, hint::kColumnWidth, 178, 222);
  EXPECT_EQ(column(*w, 178)->width(), 222);

  // Width changes: saved only with "false", passed on by the option, Shift inverting it.
  struct Case {
    const char* autoResize;  // nullptr: missing
    const char* applyOther;
    bool shift;
    bool saved, passed;
  } cases[] = {
      {nullptr, "true", false, false, true}, {"false", "false", false, true, false},
      {"false", "true", true, true, false},  {"yes", "false", true, false, true},
  };
  // A width is passed on when exactly one of two things holds: the option is "true", or Shift is
  // down. So "true" with Shift sends nothing, while "false" with Shift sends. Saving does not look
  // at Shift, and "yes" saves no more than a missing option does.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.autoResize ? c.autoResize : "(missing)") + " " + c.applyOther + (c.shift ? " shift" : ""));
    if (c.autoResize)
      session_.OptionMap["ListColumnWidthAutoResize"] = c.autoResize;
    else
      session_.OptionMap.erase("ListColumnWidthAutoResize");
    session_.OptionMap["ListColumnWidthChangeApplyOtherList"] = c.applyOther;
    std::vector<std::pair<int, int>> sent;
    // Takes the place of the real broadcast and keeps only width notices, so that other kinds
    // cannot disturb the comparison.
    services_.broadcast = [&](QObject*, int kind, CDorvaneHint& hint) {
      if (kind == hint::kColumnWidth) sent.emplace_back(hint.GetValue(), hint.GetParam());
    };
    auto list = Window(ListDataKind::Requirement, "P1");
    list->SetShiftHandler([&] { return c.shift; });
    CAttributeItem& summary = *list->GetAttributeList()->GetAttrByID(178);
    const int before = summary.GetWidth(false);
    column(*list, 178)->setWidth(before + 17);
    // Read back from the column instead of assumed to be `before + 17`, so the test compares with
    // the width the column really took.
    const int after = column(*list, 178)->width();
    // Emitted by hand in place of a user's drag. When widths are passed on, exactly one entry is
    // expected, so a second notice for the same change would fail the test.
    emit list->GetReportControl()->columnWidthChanged(column(*list, 178));
    // The check column is never saved nor passed on.
    emit list->GetReportControl()->columnWidthChanged(list->GetReportControl()->column(0));
    EXPECT_EQ(summary.GetWidth(false) == after, c.saved);
    using Sent = std::vector<std::pair<int, int>>;
    const Sent expected = c.passed ? Sent{{178, after}} : Sent{};
    EXPECT_EQ(sent, expected);
    if (c.saved) {
      // Building another window runs the column setup once more, which must not replace the saved
      // width.
      auto next = Window(ListDataKind::Requirement, "P1");
      EXPECT_EQ(summary.GetWidth(false), after) << "the saved width is read back";
    }
    // The saved width outlasts the window, so it is put back to give the next case the same start.
    summary.SaveWidth(before);
  }
}

TEST_F(ListWindow, MembersRelationsAndOptionGroupsReachTheRows) {
  session_.OptionMap["RequirementListItemList_Custom"] = "177,178,198,";
  auto w = Window(ListDataKind::Requirement, "P1");
  auto& control = *w->GetReportControl();
  // Gives "-" when the row or the column is missing, so that an absent cell differs from an empty
  // caption. The checks that "dave" is absent would pass on "-" too; the later check that he is
  // present shows that the column exists.
  auto text = [&](const char* row, const char* column) {
    valdo::ui::ReportColumn* c = control.findColumn(column);
    return c && RowOf(*w, row) ? RowOf(*w, row)->item(c->itemIndex())->caption().toStdString() : std::string("-");
  };
  // 10 with an assigned-member column: the rows read their members again.
  EXPECT_EQ(text("Deep", "198").find("dave"), std::string::npos);
  auto dave = Requirement("Deep")->GetMemberItemList()->AddNew("dave");
  ASSERT_TRUE(dave);
  dave->put_Role("Assigned member");
  ASSERT_TRUE(dave->Update()) << dave->GetLastError();
  // The member is already saved, yet the caption is unchanged: a row keeps the members it has read
  // until kind 10 tells it to read them again.
  EXPECT_EQ(text("Deep", "198").find("dave"), std::string::npos) << "read once, kept";
  Update(*w, hint::kMembersChanged, 0);
  EXPECT_NE(text("Deep", "198").find("dave"), std::string::npos) << text("Deep", "198");
  // 6 refreshes both requirements' rows.
  Requirement("Done")->put_Name("Done again");
  // The changed name belongs to the second requirement of the pair, so this shows that the
  // parameter's row is refreshed as well as the value's.
  Update(*w, hint::kRelationAdded, Handle("Plain"), Handle("Done"));
  EXPECT_EQ(text("Done", "178"), "Done again");

  // 4096 by group: 2 rebuilds the columns, 18 takes another set by name, 9 refreshes the texts,
  // 14 the font, 1 the status colours.
  session_.OptionMap["RequirementListItemList_Custom"] = "177,178,180,";
  // For option changes the value is the number of an option group, not an element, and the window
  // re-reads what belongs to that group.
  Update(*w, hint::kOptionsChanged, 2);
  EXPECT_NE(control.findColumn("180"), nullptr);
  EXPECT_EQ(control.findColumn("198"), nullptr);
  session_.OptionMap["RequirementListItemList_Short"] = "178,";
  std::string layout = "Short";
  // The name travels as a pointer to a std::string and picks the option whose key ends in it:
  // "Short" leads to `RequirementListItemList_Short`.
  Update(*w, hint::kOptionsChanged, 18, 0, &layout);
  EXPECT_EQ(control.findColumn("177"), nullptr);
  EXPECT_NE(control.findColumn("178"), nullptr);
  session_.OptionMap["RequirementListItemList_Short"] = "177,178,";
  // The same set is sent again with other contents, so the window has to read the option afresh
  // and not stop at an unchanged name. The rows must still find their cells in the rebuilt
  // columns.
  Update(*w, hint::kOptionsChanged, 18, 0, &layout);
  EXPECT_EQ(text("Plain", "178"), "Plain");
  Requirement("Plain")->put_Name("Plain, read again");
  Update(*w, hint::kOptionsChanged, 9);
  EXPECT_EQ(text("Plain", "178"), "Plain, read again");
  session_.OptionMap["FontListSize"] = "17";
  Update(*w, hint::kOptionsChanged, 14);
  EXPECT_EQ(control.paintManager()->textFont().pointSize(), 17);
  // Fetched after the last change of columns and used for both colour groups below.
  auto* finished = dynamic_cast<CListRequirementRecord*>(RowOf(*w, "Finished"));
  ASSERT_TRUE(finished);
  session_.OptionMap["UseTLColor"] = "false";
  session_.OptionMap["ConsideredColor"] = "255";
  Update(*w, hint::kOptionsChanged, 1);
  EXPECT_EQ(finished->GetTextColor(), 255u);
  // A second, different colour proves that group 10 reads the option again; with the old value the
  // check would pass on what group 1 had left.
  session_.OptionMap["ConsideredColor"] = "65280";
  Update(*w, hint::kOptionsChanged, 10);
  EXPECT_EQ(finished->GetTextColor(), 65280u);
}

TEST_F(ListWindow, ThreePaneAlwaysEditsOnDoubleClick) {
  for (bool threePane : {false, true}) {
    session_.OptionMap["ListDoubleClickForEdit"] = "false";
    // Set before the window is built, which asks for it while setting up its control. The option
    // stays "false" in both rounds, so only the pane layout can turn editing on a single click
    // off.
    services_.threePane = [threePane] { return threePane; };
    auto w = Window(ListDataKind::Requirement, "P1");
    EXPECT_EQ(w->GetReportControl()->editOnClick(), !threePane);
  }
}

}  // namespace
}  // namespace dorvane

namespace dorvane {
namespace {

// Runs the window's commands with recorders in place of the dialogs and the broadcast. Notices are
// only written down, never handed back to a window, so a test that wants the list to react has to
// pass them on itself.
class ListCommands : public ListWindow {
 protected:
  void SetUp() override {
    // The base goes first, so that the options and the recorder set here are the ones in force.
    ListWindow::SetUp();
    session_.OptionMap["CanDelete"] = "true";
    session_.OptionMap["NotDeleteRequirement"] = "false";
    session_.OptionMap["ConfirmDelete"] = "false";
    services_.broadcast = [this](QObject*, int kind, CDorvaneHint& hint) {
      sent_.push_back({kind, hint.GetValue(), hint.GetParam()});
    };
  }
  std::unique_ptr<CListRequirementDialog> Checked(std::initializer_list<const char*> names) {
    // No target, so that rows outside P1, such as "Traced", can be checked too.
    auto w = Window(ListDataKind::Requirement, "");
    ListCommandHooks hooks;
    // The hooks read the fixture's fields when they are called, so a test can still change the
    // answers after the window is built.
    hooks.deleteItems = [this](int32_t element, int mode) {
      deletes_.emplace_back(element, mode);
      // The call is recorded before it is counted, so `cancelAt_` counts from 1: with 3, the third
      // call answers 3 (cancel) and the others 1. At 0 it matches no call.
      return static_cast<int>(deletes_.size()) == cancelAt_ ? 3 : 1;
    };
    hooks.chooseCategory = [this](const std::string& current, const std::string& label) {
      labels_.push_back(current + "|" + label);
      return category_;
    };
    hooks.editAttributes = [this](const std::vector<int32_t>& ids) { edited_ = ids; };
    w->SetCommandHooks(std::move(hooks));
    for (const char* n : names) w->SetCheckById(Handle(n), true);
    return w;
  }
  struct Sent {
    int kind;
    int32_t value, param;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent_;
  std::vector<std::pair<int32_t, int>> deletes_;
  int cancelAt_ = 0;
  // Empty means that the user cancelled the choice.
  std::optional<std::string> category_;
  std::vector<std::string> labels_;
  std::vector<int32_t> edited_;
};

TEST_F(ListCommands, CheckedRowCommandsRefuseWithoutCheckedOrWithUneditableRows) {
  const uint32_t commands[] = {32951, 32975, 32952};
  for (uint32_t command : commands) {
    SCOPED_TRACE(command);
    boxes_.Clear();
    auto w = Checked({});
    // A refused command still returns true: the window has dealt with it by showing the message.
    EXPECT_TRUE(w->OnCommand(command));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No Checked Item."});
  }
  // A finished requirement is locked against edits.
  for (uint32_t command : {32951u, 32975u}) {
    SCOPED_TRACE(command);
    boxes_.Clear();
    // A real answer is prepared so that a wrongly opened choice would not pass for a cancelled
    // one. One locked row among three refuses the command as a whole, before any hook is asked.
    category_ = "Other";
    auto w = Checked({"Plain", "Done", "Traced"});
    w->OnCommand(command);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Uneditable items are checked."});
    EXPECT_TRUE(edited_.empty());
    EXPECT_TRUE(labels_.empty());
  }
  boxes_.Clear();
  auto w = Checked({"Plain", "Traced"});
  w->OnCommand(32951);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{});
  EXPECT_EQ(edited_, (std::vector<int32_t>{Handle("Plain"), Handle("Traced")}));
}

TEST_F(ListCommands, ChangeCategoryWritesOnlyWhatChanges) {
  auto w = Checked({"Plain", "Traced"});
  const std::string current = Requirement("Plain")->get_RequirementCategoryName();
  // Both rows must share the category, or choosing `current` below would be a real change for one
  // of them.
  ASSERT_EQ(Requirement("Traced")->get_RequirementCategoryName(), current);
  category_.reset();  // Cancel
  w->OnCommand(32975);
  // Nothing stands before the bar: the hook gets an empty current category although both rows
  // share one.
  EXPECT_EQ(labels_, std::vector<std::string>{"|Change 2 requirements categories."});
  category_ = current;
  w->OnCommand(32975);
  EXPECT_TRUE(sent_.empty()) << "the same category writes nothing";
}

TEST_F(ListCommands, DeleteCheckedHonoursTheOptionsAndStopsAtCancel) {
  struct Refusal {
    const char* canDelete;
    const char* notDelete;
  } refusals[] = {{"false", "false"}, {"true", "TRUE"}};
  for (const Refusal& r : refusals) {
    boxes_.Clear();
    session_.OptionMap["CanDelete"] = r.canDelete;
    session_.OptionMap["NotDeleteRequirement"] = r.notDelete;
    Checked({"Plain"})->OnCommand(32952);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Unable to delete item by project option settings."});
  }
  EXPECT_TRUE(deletes_.empty());
  session_.OptionMap["CanDelete"] = "true";
  session_.OptionMap["NotDeleteRequirement"] = "false";
  cancelAt_ = 3;
  Checked({"Plain", "Change", "Done", "Finished", "Traced"})->OnCommand(32952);
  // Mode 1 first, then each answer; the third answer cancels the rest.
  ASSERT_EQ(deletes_.size(), 3u);
  EXPECT_EQ(deletes_[0].second, 1);
}

TEST_F(ListCommands, DeleteRelationshipOfARelationRowBroadcastsTheRelationChange) {
  session_.OptionMap["CanDelete"] = "false";
  auto w = Window(ListDataKind::Relation);
  auto& control = *w->GetReportControl();
  control.setRecordSelected(control.row(0), true);
  w->OnCommand(32859);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Unable to delete item by project option settings."});
  session_.OptionMap["CanDelete"] = "true";
  w->OnCommand(32859);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].kind, hint::kRelationDeleted);
  // Read from the project file by the sqlite3 shell, so this shows a stored deletion and not
  // merely a changed list.
  EXPECT_EQ(testing::RunSqlite(path_, "select count(*) from t_connector c join t_object s on s.Object_ID = Start_Object_ID where s.Name in ('Traced', 'Back')"), "0");
  // The broadcast reaches this list too and takes its row away.
  w->OnUpdateSheet(sent_[0].kind, [&] {
    static CDorvaneHint hint;
    hint.SetValue(sent_[0].value);
    hint.SetParam(sent_[0].param);
    return &hint;
  }());
  EXPECT_EQ(control.rowCount(), 1);
}

}  // namespace
}  // namespace dorvane

namespace dorvane {
namespace {

TEST_F(ListCommands, DeleteCheckedRefusesWhenTheFirstIsInTheTrash) {
  auto trash = data_->GetTrashPackage();
  ASSERT_TRUE(trash);
  // Checked before the move, and the window gets no notice of it, so the row stays listed and
  // checked when the command runs.
  auto w = Checked({"Plain", "Traced"});
  ASSERT_TRUE(Requirement("Plain")->Move(trash->get_TLAID())) << Requirement("Plain")->GetLastError();
  w->OnCommand(32952);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"The item is already in trash."});
  EXPECT_TRUE(deletes_.empty()) << "Traced is not in the trash, but it comes second";
}

// Change Category of checked rows in a project that numbers requirements by category.
TEST(ListCheckedCategory, UnderIdsByCategoryTheChangedRequirementsGetNewIds) {
  QtApartment apartment;
  testing::MessageBoxes boxes;
  const std::string path = (valdo::testsupport::NewFolder("category") / "ByCategory.qtlx").string();
  auto fixture = valdo::modeltool::storage::BuildFixture(
      path, {.packages = 1, .requirements = 3, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
  {
    DorvaneSession session;
    CDorvaneData data(session);
    data.LoadAppSettings();
    ASSERT_TRUE(data.m_pManager->OpenProjectWithDialog(path));
    ASSERT_TRUE(data.m_pManager->SetOption("AutoIDType", "2"));
    data.m_pManager->SaveSetting();
    data.m_pManager->CloseProject(false);
  }
  testing::RunSqlite(path,
                     "insert into t_xref (XrefID, Name, Type, Visibility, Behavior, [Partition], Namespace) values "
                     "('{00000000-0000-0000-0000-0000000000AB}', 'Other', 'DorvaneCategory', 'Requirement', '3', "
                     "'001', 'O-')");
  testing::RunSqlite(path, "update t_propertytypes set Notes = 'Type=Enum;' || char(13) || char(10) || "
                           "'Values=Requirement,Other;' where Property = 'RequirementCategory'");
  // A second session opens the project after those edits and therefore reads the added category
  // and its place among the allowed values.
  DorvaneSession session;
  CDorvaneData data(session);
  data.LoadAppSettings();
  ASSERT_TRUE(data.Open(path, false));
  session.OptionMap["ListCheckBox"] = "true";
  ListServices services;
  services.session = &session;
  services.data = &data;
  std::vector<int> kinds;
  services.broadcast = [&kinds](QObject*, int kind, CDorvaneHint&) { kinds.push_back(kind); };
  CListRequirementDialog w(CreateListRecordDatas(ListDataKind::Requirement, services));
  ListCommandHooks hooks;
  hooks.chooseCategory = [](const std::string&, const std::string&) { return std::optional<std::string>("Other"); };
  w.SetCommandHooks(hooks);
  // Asks the file itself for the stored id, using the database id from the fixture. The list works
  // with handles, which the next helper derives from the same database ids.
  auto id = [&](int i) {
    return testing::RunSqlite(path, "select Value from t_objectproperties where Property = 'RequirementID' and "
                                    "Object_ID = " + std::to_string(fixture.requirementIds.at(static_cast<size_t>(i))));
  };
  auto handle = [&](int i) {
    return data.m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement,
                                                  static_cast<int32_t>(fixture.requirementIds.at(static_cast<size_t>(i))));
  };
  // Taken before the command, as the reference for the first changed row and for the row left
  // unchecked.
  const std::string before0 = id(0), before2 = id(2);
  w.SetCheckById(handle(0), true);
  w.SetCheckById(handle(1), true);
  w.OnCommand(32975);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
  EXPECT_NE(id(0), before0);
  // The new category's counter numbers them in the order checked.
  EXPECT_EQ(id(0), "001");
  EXPECT_EQ(id(1), "002");
  EXPECT_EQ(id(2), before2) << "not checked";
  // One refresh notice for each changed requirement, so two here, and no other kind.
  EXPECT_EQ(kinds, (std::vector<int>{hint::kRefreshElement, hint::kRefreshElement}));
  data.CloseProject();
}

}  // namespace
}  // namespace dorvane
