// Requirement rows and the rows of the other list kinds over the fixture project: colours,
// editable flags, flag cells, sorting and in-place edits under the exclusive lock.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "lists/itemlistdatas.h"
#include "lists/requirementlistdatas.h"
#include "listfixture.h"
#include "platform/com/variant.h"
#include "shell/dorvanehint.h"

#include <cmath>
#include <tuple>

#include "search/searchrecord.h"
#include "ui/report/reportrecorditems.h"

namespace dorvane {
namespace {

namespace com = valdo::com;
namespace storage = valdo::modeltool::storage;

// Builds list rows over the fixture project, alone or inside a list control, and checks what their
// cells show, allow, compare and store. Row makes a single row for chosen attribute IDs, while
// Provider and Control give a whole list for tests that click, type or commit. Options and cache
// settings are set before the row or list that reads them is built. Stored results are read back
// through separate connections or an outside dump, and the broadcast and change hooks are replaced
// to count or record calls. Tests that take the exclusive lock to prove it is free give it back at
// once.
class Rows : public testing::ListFixture {
 protected:
  // This is the factory's own item, not a copy: a formula or sort mode set through it also reaches
  // rows that already exist. The ID must be known, as the pointer is not checked.
  CAttributeItem& Attribute(int32_t id) { return *data_->m_pRequirementAttributeFactory->AllItems().GetAttrByID(id); }
  // A one-row list of the requirement with the given columns.
  std::unique_ptr<CListRequirementRecord> Row(const std::string& name, std::initializer_list<int32_t> ids) {
    // The row keeps a plain pointer to this list, and each call replaces it. A test that needs two
    // rows at once must move columns_ out before the second call.
    columns_ = std::make_unique<CAttributeList>();
    columns_->SetRequirementList(true);
    for (int32_t id : ids) columns_->Add(&Attribute(id));
    return std::make_unique<CListRequirementRecord>(services_, Requirement(name), columns_.get(), cache_.get());
  }
  std::string StoredTag(const std::string& name, const char* tag) {
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    // A name matches alone or behind a prefix, so "Plain" also finds "PK-R1 - Plain".
    auto st = db.prepare("select p.\"Value\" from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID "
                         "where (o.Name = ?1 or o.Name like '% - ' || ?1) and p.Property = ?2");
    st.bind(1, name).bind(2, tag);
    // "(none)" keeps a missing tag apart from one stored with an empty value.
    return st.step() ? st.text(0) : std::string("(none)");
  }
  void LockedByAnotherInstance(const std::string& name) {
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    // This writes past the open data layer, so objects already loaded do not learn of the lock
    // until they read the file. It replaces the whole Style value.
    db.prepare("update t_object set Style = 'Locked=true;' where Name = ?").bind(1, name).run();
  }
  std::unique_ptr<CAttributeList> columns_;
};

TEST_F(Rows, TheRowColourFollowsTheRulesInOrder) {
  // Each rule gets its own non-zero colour, so the number returned names the rule that won; 0
  // means that none applied.
  cache_->m_clrConsidered = 1;
  cache_->m_clrApproved = 2;
  cache_->m_clrMustReview = 3;
  cache_->m_clrTimeLimit = 4;
  cache_->m_clrModified = 5;
  cache_->m_clrCurrentLoginModified = 6;
  // A fixed clock keeps the due dates below from depending on the day of the run.
  const double today = com::OleDateFromParts(2030, 6, 15, 10, 0, 0);
  services_.now = [&] { return DateTimeFromOle(today); };
  data_->m_mapStatusColor["Proposed"] = 77;
  // The rows show which rule wins. Finished, approved and overdue gives 2, because being overdue
  // no longer counts once finished; overdue and changed by another gives 5, because the later rule
  // overrides. A status colour, 77, beats finished, while a status without one still lets
  // reconsider give 3.
  struct Case {
    const char* name;
    bool finished, approved, reconsider;
    // Overdue goes by whole days: midnight of today lies before the 10:00 clock and still gives 0,
    // while midnight of yesterday gives 4.
    double due;               // 0: none
    const char* login;        // the session's login user
    // 2000 lies before the fixture's changes, so they count as new since the last login; 2100 lies
    // after them, so they do not.
    int lastLoginYear;        // 0: invalid
    bool useTLColor;
    const char* status;
    uint32_t colour;
  } cases[] = {
      {"nothing", false, false, false, 0, "", 0, false, "Proposed", 0},
      {"finished", true, false, false, 0, "", 0, false, "Proposed", 1},
      {"finished_approved", true, true, false, 0, "", 0, false, "Proposed", 2},
      {"finished_approved_overdue", true, true, false, today - 10, "", 0, false, "Proposed", 2},
      {"reconsider", false, false, true, 0, "", 0, false, "Proposed", 3},
      {"reconsider_but_finished", true, false, true, 0, "", 0, false, "Proposed", 1},
      {"overdue", false, false, false, today - 2, "", 0, false, "Proposed", 4},
      {"due_today_not_overdue", false, false, false, std::floor(today), "", 0, false, "Proposed", 0},
      {"due_yesterday_overdue", false, false, false, std::floor(today) - 1, "", 0, false, "Proposed", 4},
      {"overdue_and_modified_by_another", false, false, false, today - 2, "alice", 2000, false, "Proposed", 5},
      {"modified_before_the_last_login", false, false, false, 0, "alice", 2100, false, "Proposed", 0},
      {"modified_by_the_login_user", false, false, false, 0, "bob", 2000, false, "Proposed", 6},
      {"tl_colour", true, false, false, 0, "", 0, true, "Proposed", 77},
      {"tl_without_colour_keeps_the_later_rules", false, false, true, 0, "", 0, true, "Other", 3},
      {"tl_without_colour", true, false, false, 0, "", 0, true, "Other", 0},
  };
  auto back = Requirement("Back");
  for (const Case& c : cases) {
    // The values are set in memory without an Update. Row looks the requirement up again and must
    // get this same object to see them.
    back->put_IsFinished(c.finished);
    back->put_IsApproved(c.approved);
    back->put_IsReconsider(c.reconsider);
    back->put_TimeLimit(c.due);
    back->put_Status(c.status);
    session_.m_strLoginUserName = c.login;
    // An invalid login still needs some date, so 2000 is filled in and the status alone marks it
    // as unusable.
    const QDateTime since(QDate(c.lastLoginYear ? c.lastLoginYear : 2000, 1, 1), QTime(0, 0));
    const auto status = c.lastLoginYear ? SessionDateTime::Status::Valid : SessionDateTime::Status::Invalid;
    session_.m_dtLastLogin = {status, since};
    session_.m_dtLogin = {status, since};
    cache_->m_bUseTLColor = c.useTLColor;
    EXPECT_EQ(Row("Back", {178})->GetTextColor(), c.colour) << c.name;
  }
  back->put_IsFinished(true);
  back->put_IsApproved(true);
  cache_->m_bUseTLColor = false;
  // Finished and approved would give the approved colour; with that at 0, the finished colour 1
  // set before it remains.
  cache_->m_clrApproved = 0;
  session_.m_strLoginUserName.clear();
  EXPECT_EQ(Row("Back", {178})->GetTextColor(), 1u) << "a colour option of 0 keeps the colour found so far";
}

TEST_F(Rows, EditableFlagsOfRowsAndCells) {
  cache_->m_bAutoIDEnabled = true;
  auto row = Row("Plain", {177, 178, 244, 365});
  // Four columns plus the selection cell make five, so the cell of the first column is item 1, not
  // 0.
  ASSERT_EQ(row->itemCount(), 5) << "the selection cell first";
  EXPECT_TRUE(dynamic_cast<CListRecordItemCheckBox*>(row->item(0)));
  EXPECT_FALSE(row->item(1)->isEditable()) << "automatic IDs";
  EXPECT_TRUE(row->item(2)->isEditable());
  EXPECT_FALSE(row->item(3)->isEditable()) << "computed";
  EXPECT_TRUE(dynamic_cast<CListRequirementRecordItemCheck*>(row->item(4)));
  EXPECT_TRUE(row->isEditable());
  cache_->m_bAutoIDEnabled = false;
  EXPECT_TRUE(Row("Plain", {177})->item(1)->isEditable());

  Requirement("Plain")->put_IsLocked(true);
  // A new row is built after each change, so the answer does not depend on what an earlier row has
  // kept.
  EXPECT_FALSE(Row("Plain", {178})->isEditable()) << "locked";
  Requirement("Plain")->put_IsLocked(false);
  cache_->m_bVersionControl = true;
  // The expectation follows the fixture's own lock state, so the test holds whichever way that is
  // set.
  const bool vcLocked = Requirement("Plain")->GetIsLockByVersionControl();
  EXPECT_EQ(Row("Plain", {178})->isEditable(), !vcLocked);
  cache_->m_bVersionControl = false;
  EXPECT_TRUE(Row("Plain", {178})->isEditable()) << "the version-control lock counts only under version control";
}

// A row makes its cells when one is first asked for; what it answers of a cell's editing before
// must be what the cell answers once made.
TEST_F(Rows, CellsEditableBeforeTheyAreMadeAsOnceMade) {
  struct Case {
    const char* name;
    bool checkBox, autoId, exFormat;
  } cases[] = {
      {"plain", false, false, false},
      {"selection_cell", true, false, false},
      {"automatic_ids", true, true, false},
      {"external_format_detail", false, false, true},
      {"all", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_.OptionMap["ListCheckBox"] = c.checkBox ? "true" : "false";
    cache_->m_bAutoIDEnabled = c.autoId;
    session_.bUseExFormat = c.exFormat;
    auto deferred = Row("Plain", {177, 178, 185, 244, 365});
    // The second row shares columns_ with the first. Calling Row again would replace the list that
    // the first one still points to.
    auto made = std::make_unique<CListRequirementRecord>(services_, Requirement("Plain"), columns_.get(), cache_.get());
    ASSERT_TRUE(deferred->itemsDeferred());
    // Counting the cells makes them, which is why this is asked of the second row only.
    ASSERT_EQ(made->itemCount(), c.checkBox ? 6 : 5);
    ASSERT_FALSE(made->itemsDeferred());
    // The range runs one past each end. With six cells it covers -1 to 6, and both outer indexes
    // must count as not editable.
    for (int i = -1; i <= made->itemCount(); ++i) {
      const valdo::ui::ReportRecordItem* cell = made->item(i);
      EXPECT_EQ(deferred->isItemEditable(i), cell && cell->isEditable()) << "cell " << i;
    }
    EXPECT_TRUE(deferred->itemsDeferred()) << "asking made no cells";
    // Asking for the first column makes the cells, so this has to come after the check that they
    // are still deferred.
    EXPECT_EQ(deferred->FirstColumnItem(), c.checkBox ? 1 : 0);
    EXPECT_FALSE(deferred->itemsDeferred());
  }
  session_.bUseExFormat = false;
}

TEST_F(Rows, PriorityValueIsComputedAndFailsAsError) {
  const struct {
    const char* formula;
    const char* text;
  } rows[] = {{"$Priority*10+$Risk", "22"}, {"$Priority/0", "ERROR"}, {"99999*99999*99999", "ERROR"}};
  // With both values at 2 the first formula gives 2*10+2 = 22. The last would be 999970000299999,
  // far beyond 32 bits, and must show as an error, not as a wrapped number.
  for (const auto& r : rows) {
    Attribute(244).SetFormula(r.formula);
    auto row = Row("Plain", {244});
    auto* cell = dynamic_cast<CListRequirementRecordItemCalcValue*>(row->item(1));
    ASSERT_TRUE(cell) << r.formula;
    EXPECT_EQ(cell->Text(), r.text) << r.formula << " (Priority Medium 2, Risk Medium 2)";
  }
}

TEST_F(Rows, TextsAreReadWhenFirstAskedAndThePackageIdPrefixIsTypedBack) {
  // The package ID becomes the prefix of the shown IDs once AddPackageID is on; both are set
  // before the list is built.
  Package("P1")->put_ID("PK-");
  ASSERT_TRUE(Package("P1")->Update()) << Package("P1")->GetLastError();
  session_.OptionMap["AddPackageID"] = "true";
  // With automatic IDs the ID cell is not editable and the edit request below would be refused.
  cache_->m_bAutoIDEnabled = false;
  auto provider = Provider(ListDataKind::Requirement, Handle("P1"));
  auto control = Control(*provider);
  CListRequirementRecord* row = RowOf(*control, "Plain");
  ASSERT_TRUE(row);
  // FirstColumnItem skips a selection cell if there is one, so the cell is the ID either way.
  auto* id = dynamic_cast<CListRequirementRecordItemText*>(row->item(row->FirstColumnItem()));
  ASSERT_TRUE(id);
  EXPECT_EQ(id->caption().toStdString(), "PK-R1");
  valdo::ui::ReportColumn* column = control->findColumn("177");
  ASSERT_TRUE(column);
  auto args = control->itemArgs(row, column);
  ASSERT_TRUE(id->onRequestEdit(args));
  EXPECT_TRUE(id->HoldsLock());
  int updates = 0;
  // A commit must announce itself once, as kind 4 with the requirement's handle; the check of
  // updates below catches a missing or doubled call.
  services_.broadcast = [&](QObject*, int kind, CDorvaneHint& hint) {
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(hint.GetValue(), Handle("Plain"));
    ++updates;
  };
  services_.runChangeCommand = [](int32_t) {};
  // The text comes back with its prefix, as the user sees it: "PK-R9" is stored as "R9" and shown
  // as "PK-R9" again.
  id->onEditChanged(args, "PK-R9");
  EXPECT_FALSE(id->HoldsLock()) << "released on commit";
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(StoredTag("Plain", "RequirementID"), "R9") << "only the requirement's own ID is stored";
  EXPECT_EQ(id->caption().toStdString(), "PK-R9");

  ASSERT_TRUE(id->onRequestEdit(args));
  id->onEditCanceled(args);
  EXPECT_FALSE(id->HoldsLock()) << "released on cancel";
  // This edit is left open on purpose, so that destroying the control has to release the lock. The
  // row, cell and column pointers are invalid after the reset.
  ASSERT_TRUE(id->onRequestEdit(args));
  control.reset();
  EXPECT_TRUE(Requirement("Plain")->SetExclusiveLock(true)) << "a destroyed editor left no lock behind";
  Requirement("Plain")->SetExclusiveLock(false);
}

// A summary clicked into and left as it was, by Enter or by a click into the next row, writes
// nothing: the file's dump from another process stays the same, and no update is broadcast and
// no change hook runs. A changed summary is one revision, one broadcast, one hook.
TEST_F(Rows, ASummaryLeftAsItWasWritesNothing) {
  auto provider = Provider(ListDataKind::Requirement, Handle("P2"));
  auto control = Control(*provider);
  control->setEditOnClick(true);
  control->resize(800, 300);
  // Key events need a focused editor, so the control must be a shown and active window before the
  // clicks start.
  control->show();
  control->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(control.get()));
  valdo::ui::ReportColumn* summary = control->findColumn("178");
  ASSERT_TRUE(summary);
  CListRequirementRecord* back = RowOf(*control, "Back");
  CListRequirementRecord* traced = RowOf(*control, "Traced");
  ASSERT_TRUE(back && traced);
  int broadcasts = 0, hooks = 0;
  services_.broadcast = [&](QObject*, int, CDorvaneHint&) { ++broadcasts; };
  services_.runChangeCommand = [&](int32_t) { ++hooks; };
  // The click lands in the middle of the summary cell. Pending events are then run, so that an
  // editor has opened or closed before the next check.
  auto click = [&](CListRequirementRecord* row) {
    QTest::mouseClick(control->viewport(), Qt::LeftButton, {}, control->cellRect(row, summary).center());
    QApplication::processEvents();
  };
  auto editor = [&]() -> QLineEdit* {
    // Only a visible editor counts, as a finished one may still be among the children.
    for (auto* line : control->viewport()->findChildren<QLineEdit*>())
      if (line->isVisible()) return line;
    return nullptr;
  };
  // A failed ASSERT here leaves only the lambda, not the test.
  auto key = [&](Qt::Key k) {
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), k);
    QApplication::processEvents();
  };
  // Each saved change adds a row to t_objectconstraint, so the count of these rows is the number
  // of revisions.
  const std::string revisions = "select count(*) from t_objectconstraint c join t_object o on o.Object_ID = "
                                "c.Object_ID where o.Name like '%Back%'";
  // The dump must be taken after the list is filled and before the first click, so that any
  // difference comes from the edits alone.
  const std::string before = testing::RunSqlite(path_, ".dump");
  const std::string revisionsBefore = testing::RunSqlite(path_, revisions);

  click(back);
  ASSERT_TRUE(control->isEditing()) << "a click into the cell begins the edit";
  key(Qt::Key_Return);
  EXPECT_FALSE(control->isEditing());
  click(back);
  ASSERT_TRUE(control->isEditing());
  // The click commits the unchanged text of Back and opens an editor in the next row, which Escape
  // then closes.
  click(traced);
  key(Qt::Key_Escape);
  EXPECT_FALSE(control->isEditing());
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{});
  EXPECT_EQ(broadcasts, 0);
  EXPECT_EQ(hooks, 0);
  EXPECT_TRUE(testing::RunSqlite(path_, ".dump") == before) << "an unchanged commit writes nothing";
  EXPECT_EQ(UpdatedToday(), "0");
  EXPECT_TRUE(Requirement("Back")->SetExclusiveLock(true)) << "the lock was released";
  Requirement("Back")->SetExclusiveLock(false);

  click(back);
  ASSERT_TRUE(control->isEditing());
  // End puts the cursor behind the text, so that typing adds to the summary and does not replace a
  // selection.
  key(Qt::Key_End);
  QTest::keyClicks(editor(), " again");
  key(Qt::Key_Return);
  EXPECT_EQ(broadcasts, 1);
  EXPECT_EQ(hooks, 1);
  // The count is compared with the one before, so revisions already in the fixture do not matter.
  EXPECT_EQ(std::stoi(testing::RunSqlite(path_, revisions)), std::stoi(revisionsBefore) + 1);
  EXPECT_EQ(testing::RunSqlite(path_, "select count(*) from t_object where Name like '%Back again'"), "1");
  EXPECT_EQ(UpdatedToday(), "1");
}

TEST_F(Rows, AnotherInstancesExclusiveLockStopsAnEditRequest) {
  auto provider = Provider(ListDataKind::Requirement, Handle("P2"));
  auto control = Control(*provider);
  CListRequirementRecord* row = RowOf(*control, "Back");
  // The row is editable while nobody holds the lock, so the refusal below can only come from the
  // lock written afterwards.
  ASSERT_TRUE(row && row->isEditable());
  valdo::ui::ReportColumn* summary = control->findColumn("178");
  ASSERT_TRUE(summary);
  auto* cell = row->item(summary->itemIndex());
  LockedByAnotherInstance("Back");
  // The cell and the control are asked separately: the cell must refuse, and the control must then
  // open no editor.
  EXPECT_FALSE(cell->onRequestEdit(control->itemArgs(row, summary)));
  EXPECT_FALSE(control->editItem(row, summary));
  EXPECT_FALSE(control->isEditing());
}

TEST_F(Rows, FlagCellsShowTrueInAnyCaseAndStoreTrueOrFalse) {
  cache_->m_bAutoIDEnabled = false;
  auto upper = Row("Traced", {365});
  auto* flag = dynamic_cast<CListRequirementRecordItemCheck*>(upper->item(1));
  ASSERT_TRUE(flag);
  EXPECT_TRUE(flag->isChecked()) << "stored as TRUE";
  EXPECT_TRUE(dynamic_cast<CListRequirementRecordItemCheck*>(Row("Deep", {365})->item(1))->isChecked());
  EXPECT_FALSE(dynamic_cast<CListRequirementRecordItemCheck*>(Row("Plain", {365})->item(1))->isChecked());

  // The package's tag names the column set, and the option with that name as its ending lists the
  // columns. Both must be set before the provider is made, or column 365 may be absent.
  Package("P2")->SetTagValue("RequirementListName", "Flags");
  session_.OptionMap["RequirementListItemList_Flags"] = "177,178,365,";
  auto provider = Provider(ListDataKind::Requirement, Handle("P2"));
  auto control = Control(*provider);
  CListRequirementRecord* row = RowOf(*control, "Traced");
  valdo::ui::ReportColumn* column = control->findColumn("365");
  ASSERT_TRUE(row && column);
  auto* cell = dynamic_cast<CListRequirementRecordItemCheck*>(row->item(column->itemIndex()));
  ASSERT_TRUE(cell);
  services_.runChangeCommand = [](int32_t) {};
  // The flag was stored as TRUE, so the first click clears it and writes "False", and the second
  // writes "True".
  EXPECT_TRUE(cell->onClick(control->itemArgs(row, column)));
  EXPECT_FALSE(cell->isChecked());
  EXPECT_EQ(StoredTag("Traced", "IsReconsider"), "False");
  cell->onClick(control->itemArgs(row, column));
  EXPECT_EQ(StoredTag("Traced", "IsReconsider"), "True");

  // A write the repository refuses: the message, then the stored value again, not the click.
  {
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    // The triggers abort every write to the tag table while reads still work, so the cell can
    // fetch the stored value again after the failure.
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
      db.prepare(std::string("CREATE TRIGGER refuse_") + event + " BEFORE " + event +
                 " ON t_objectproperties BEGIN SELECT RAISE(ABORT, 'disk refused'); END")
          .run();
  }
  boxes_.Clear();
  // The click counts as handled even though the write fails. It would have cleared the flag, so a
  // checked cell proves that the stored value was restored.
  EXPECT_TRUE(cell->onClick(control->itemArgs(row, column)));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0].rfind("Error occurred.(", 0), 0u) << boxes_.Texts()[0];
  EXPECT_TRUE(cell->isChecked()) << "shows what is stored";
  EXPECT_EQ(StoredTag("Traced", "IsReconsider"), "True");
  EXPECT_TRUE(Requirement("Traced")->SetExclusiveLock(true)) << "the lock was released";
  Requirement("Traced")->SetExclusiveLock(false);
}

TEST_F(Rows, IdsSortAsNumbersOrAsText) {
  // 10 and 2 are chosen because their order differs: as numbers 2 comes first, as text "10" does.
  for (auto [name, id] : {std::pair{"Plain", "10"}, std::pair{"Done", "2"}}) {
    auto r = Requirement(name);
    r->put_RequirementID(id);
    ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  }
  auto ten = Row("Plain", {177});
  // Keeps the first row's column list alive, as the next call of Row replaces columns_.
  auto columns = std::move(columns_);
  auto two = Row("Done", {177});
  auto* a = dynamic_cast<CListRequirementRecordItemText*>(ten->item(1));
  auto* b = dynamic_cast<CListRequirementRecordItemText*>(two->item(1));
  ASSERT_TRUE(a && b);
  // The key a sort reads once orders as the cells compare, the mode changed in between too.
  auto byKeys = [](const valdo::ui::ReportRecordItem& x, const valdo::ui::ReportRecordItem& y) {
    const valdo::ui::ReportSortKey kx = x.sortKey(), ky = y.sortKey();
    // Keys can be compared only if both cells name the same compare function.
    EXPECT_TRUE(kx.compare && kx.compare == ky.compare);
    const int order = kx.compare ? kx.compare(kx.key, ky.key) : 0;
    // Reduced to -1, 0 or 1, since a compare function need only get the sign right.
    return (order > 0) - (order < 0);
  };
  // The mode is changed on the shared attribute, and the cells made above must follow without
  // being rebuilt.
  Attribute(177).SetSortMode(64);
  EXPECT_GT(a->compare(*b), 0) << "as a number 2 sorts before 10";
  EXPECT_EQ(byKeys(*a, *b), 1);
  Attribute(177).SetSortMode(1);
  EXPECT_LT(a->compare(*b), 0) << "as text 10 sorts before 2";
  EXPECT_EQ(byKeys(*a, *b), -1);

  // Status by its position in the project's list, unknown ones last.
  data_->m_aStatusNames = {"Proposed", "Approved"};
  // The cache takes over the status names here, so the list has to be set before.
  cache_->Load();
  Requirement("Plain")->put_Status("Approved");
  Requirement("Done")->put_Status("Proposed");
  Requirement("Deep")->put_Status("Elsewhere");
  auto approved = Row("Plain", {180});
  auto keep = std::move(columns_);
  auto proposed = Row("Done", {180});
  auto keep2 = std::move(columns_);
  auto other = Row("Deep", {180});
  auto status = [](CListRequirementRecord& r) { return dynamic_cast<CListRequirementRecordItemText*>(r.item(1)); };
  // Proposed is first in the list and Approved second, the reverse of the alphabet, so a plain
  // text sort would fail here. Elsewhere is not in the list and comes last.
  EXPECT_GT(status(*approved)->compare(*status(*proposed)), 0);
  EXPECT_GT(status(*other)->compare(*status(*approved)), 0);
  EXPECT_EQ(byKeys(*status(*approved), *status(*proposed)), 1);
  EXPECT_EQ(byKeys(*status(*other), *status(*approved)), 1);
  EXPECT_EQ(byKeys(*status(*proposed), *status(*approved)), -1);
}

TEST_F(Rows, TheOtherRowKindsAnswerTheirIdsAndTexts) {
  auto relations = Provider(ListDataKind::Relation, Handle("P2"));
  ListFill fill = ListFiller(*relations).Fill();
  ASSERT_EQ(fill.rows.size(), 2u);
  auto* relation = dynamic_cast<CListRelationRecord*>(fill.rows[0].get());
  ASSERT_TRUE(relation);
  // A relation row stands for two requirements, so it answers 0 for a single one and is found by
  // its pair through IsRelationOf.
  EXPECT_EQ(relation->GetElementId(), 0);
  EXPECT_EQ(relation->GetRequirementId(), 0);
  EXPECT_EQ(relation->GetLocateId(), 0);
  EXPECT_TRUE(relation->IsRelationOf(Handle("Back"), Handle("Traced")));
  EXPECT_EQ(relation->item(3)->caption().toStdString(), "<-");
  EXPECT_EQ(relation->itemCount(), 7);

  // The option is switched on to show that a comment list ignores it.
  session_.OptionMap["ListCheckBox"] = "true";
  auto comments = Provider(ListDataKind::Comment, Handle("Plain"));
  ListFill c = ListFiller(*comments).Fill();
  ASSERT_EQ(c.rows.size(), 1u);
  EXPECT_EQ(c.rows[0]->itemCount(), 4) << "no selection cell outside requirement lists";
  EXPECT_EQ(c.rows[0]->item(0)->caption().toStdString(), "R1") << "ID first by default (173)";
  EXPECT_EQ(c.rows[0]->GetRequirementId(), Handle("Plain"));
  EXPECT_EQ(c.rows[0]->GetContextMenu(false).popup, 8);
  // The search record is reached through the base row and must lead to the same comment and
  // requirement as the row's own IDs.
  const CSearchRecord* found = SearchRecordOf(c.rows[0].get());
  ASSERT_TRUE(found && found->GetCommentItem()) << "the filter dialogs reach the row's comment";
  EXPECT_EQ(found->GetCommentItem()->get_TLAID(), c.rows[0]->GetElementId());
  EXPECT_EQ(found->GetRequirement()->get_TLAID(), Handle("Plain"));

  auto tests = Requirement("Plain")->GetTestItemList();
  ASSERT_TRUE(tests);
  // Of the three classes only 2 gives a category text here, so the expected result has it between
  // two empty ones.
  for (int cls : {0, 2, 6}) {
    auto t = tests->AddNew();
    ASSERT_TRUE(t);
    t->put_Name("T" + std::to_string(cls));
    t->put_Class(cls);
    ASSERT_TRUE(t->Update()) << t->GetLastError();
  }
  auto testList = Provider(ListDataKind::TestItem, Handle("Plain"));
  ListFill t = ListFiller(*testList).Fill();
  ASSERT_EQ(t.rows.size(), 3u);
  CAttributeItem category(554, 1, 0, 40, "", 0);
  std::vector<std::string> categories;
  for (auto& row : t.rows) categories.push_back(row->GetItemText(category));
  EXPECT_EQ(categories, (std::vector<std::string>{"", "Integration", ""})) << "classes 0 and 6 show nothing";
}

TEST_F(Rows, OpeningARowGoesToTheEditorPaneOrTheRequirementWindow) {
  auto comments = Provider(ListDataKind::Comment, Handle("Plain"));
  ListFill fill = ListFiller(*comments).Fill();
  ASSERT_EQ(fill.rows.size(), 1u);
  CListDorvaneRecord& row = *fill.rows[0];
  // Both ways of opening are written to one list, so their order and number are checked too. Kind
  // 0 is this test's own mark for the requirement window.
  std::vector<std::tuple<int, int32_t, int32_t>> seen;
  services_.broadcast = [&](QObject*, int kind, CDorvaneHint& hint) { seen.emplace_back(kind, hint.GetValue(), hint.GetParam()); };
  services_.openRequirementWindow = [&](int32_t requirement, int32_t element) {
    seen.emplace_back(0, requirement, element);
    return true;
  };
  bool threePane = true;
  // The variable is captured by reference, so changing it below switches the mode between the two
  // calls.
  services_.threePane = [&] { return threePane; };
  row.OpenProperties(nullptr);
  threePane = false;
  row.OpenProperties(nullptr);
  using T = std::tuple<int, int32_t, int32_t>;
  // With three panes a hint of kind 9 goes out; otherwise the window is opened. Both carry the
  // requirement and the element.
  EXPECT_EQ(seen, (std::vector<T>{T{9, Handle("Plain"), row.GetElementId()}, T{0, Handle("Plain"), row.GetElementId()}}));
}

TEST_F(Rows, UpdateLogRowsShareOneElementIdAndSortByNumberAndTime) {
  auto plain = Requirement("Plain");
  // Eleven saves, with versions "0" to "10", give enough log rows for revisions 9 and 10 both to
  // exist.
  for (int i = 0; i < 11; ++i) {
    plain->put_Version(std::to_string(i));
    ASSERT_TRUE(plain->UpdateWithRelation(false)) << plain->GetLastError();
  }
  auto logs = Provider(ListDataKind::RequirementLog, Handle("Plain"));
  ListFill fill = ListFiller(*logs).Fill();
  ASSERT_GE(fill.rows.size(), 10u);
  // All log rows answer the same ID, so it cannot be used to tell one from another.
  const int32_t shared = fill.rows[0]->GetElementId();
  EXPECT_EQ(shared, tessaly::TypeUpdateLog);
  for (auto& row : fill.rows) EXPECT_EQ(row->GetElementId(), shared);
  auto revision = [&](size_t i) {
    return dynamic_cast<valdo::ui::ReportRecordItemNumber*>(fill.rows[i]->item(0));
  };
  valdo::ui::ReportRecordItemNumber *nine = nullptr, *ten = nullptr;
  // The rows are searched by value, so the test does not depend on the order in which the list was
  // filled.
  for (size_t i = 0; i < fill.rows.size(); ++i) {
    ASSERT_TRUE(revision(i)) << "Revision is a number cell";
    if (revision(i)->value() == 9) nine = revision(i);
    if (revision(i)->value() == 10) ten = revision(i);
  }
  ASSERT_TRUE(nine && ten);
  // As text "10" would come before "9", so this holds only if the cells compare as numbers.
  EXPECT_LT(nine->compare(*ten), 0) << "9 before 10";
  EXPECT_TRUE(dynamic_cast<valdo::ui::ReportRecordItemDateTime*>(fill.rows[0]->item(1))) << "Updated sorts by time";
}

}  // namespace
}  // namespace dorvane
