// The Attributes page in a real editor offscreen over a project file, edited through its
// property tree's own editors: both modes, the changed colour and computed values, the
// unlock that resets the status and saves once the tree's notice has returned, and from
// outside the requirement window's attribute, status and comment as the sqlite3 shell reads
// them, with the revision's differences on the Update Log.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "attributeproject.h"
#include "controls/colorref.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "editor/request.h"
#include "editor/requestattribute.h"
#include "editor/requestchangehistory.h"
#include "editor/requestcontent.h"
#include "editor/requestcomment.h"
#include "editor/requestdialog.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "shell/dorvanehint.h"
#include "tessaly/idcounter.h"
#include "tessaly/package.h"
#include "ui/optiontree/checkitem.h"
#include "ui/optiontree/optiontree.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportrecord.h"
#include "ui/report/reportrecorditem.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;
using valdo::ui::OptionTree;
using valdo::ui::OptionTreeItem;

// A value committed through the item's in-place editor, as the user commits it.
void CommitText(OptionTree& tree, int32_t id, const QString& text, OptionTreeItem* item = nullptr) {
  // The item is found by its number unless the caller passes one directly.
  if (!item) item = tree.FindItemByData(static_cast<uint32_t>(id));
  ASSERT_NE(item, nullptr) << id;
  ASSERT_TRUE(tree.OpenEditor(item)) << id;
  auto* edit = qobject_cast<QLineEdit*>(tree.Editor());
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  // Typing an empty text would send no key at all and leave the old value in place, so the
  // selected text is deleted with Backspace instead.
  if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
  else QTest::keyClicks(edit, text);
  tree.EndEdit();
}
void CommitChoice(OptionTree& tree, int32_t id, const QString& text) {
  OptionTreeItem* item = tree.FindItemByData(static_cast<uint32_t>(id));
  ASSERT_NE(item, nullptr) << id;
  ASSERT_TRUE(tree.OpenEditor(item)) << id;
  auto* combo = qobject_cast<QComboBox*>(tree.Editor());
  ASSERT_NE(combo, nullptr);
  // findText gives -1 for an unknown text, and setting that index would clear the combo's choice,
  // so the test stops here first.
  ASSERT_GE(combo->findText(text), 0) << text.toStdString();
  combo->setCurrentIndex(combo->findText(text));
  tree.EndEdit();
}
void CommitCheck(OptionTree& tree, int32_t id, bool checked) {
  OptionTreeItem* item = tree.FindItemByData(static_cast<uint32_t>(id));
  ASSERT_NE(item, nullptr) << id;
  ASSERT_TRUE(tree.OpenEditor(item)) << id;
  auto* box = qobject_cast<QCheckBox*>(tree.Editor());
  ASSERT_NE(box, nullptr);
  box->setChecked(checked);
  tree.EndEdit();
}

// Each test gets its own project file and edits the page in a real editor. Values are set up on
// the requirement objects and stored before Open, which builds the editor; afterwards the tests
// compare the page's items, the recorded notices and the file.
class AttributePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No relations and no history are generated, so links and revisions found later come from the
    // test's own steps.
    path_ = NewFixture("attrpage", {.packages = 1, .requirements = 2, .tagsPerRequirement = 2, .relations = 0,
                                    .historyPerRequirement = 0});
    // The statuses are written by path, straight into the file, before the project is opened on
    // it.
    AddStatuses(path_);
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    // The colour is stored as a number in text form; the tests compare a changed item's background
    // with ColorRefToQColor of the same 255.
    h_.session.OptionMap["ModifiedBkColor"] = "255";
    h_.session.m_strLoginUserName = "dana";
    RegisterPageKind(PageKind::Attribute, [](const PageRow& row, EditorController& e, QWidget* p) -> CRequestSheet* {
      return new CRequestAttribute(row.userAttributesOnly, row.templateId, e, p);
    });
    all_ = AllRequirements(*h_.data);
    boxes_.Clear();
  }
  void TearDown() override {
    // The editor goes first, while the project it works on is still open. The page kinds are
    // registered outside the fixture and would outlast it, so all three that the tests use are
    // reset, including the two that only the last test registers.
    editor_.reset();
    for (PageKind kind : {PageKind::Attribute, PageKind::Comment, PageKind::ChangeHistory}) RegisterPageKind(kind, nullptr);
    h_.data->CloseProject();
  }
  CRequestAttribute& Open(int32_t tlaid, bool viewMode2) {
    // The mode is set before the editor is made, because it decides the pages: the attributes are
    // page 1 in this mode and page 2 in the normal one.
    h_.session.OptionMap["ViewMode2"] = viewMode2 ? "true" : "false";
    // This assignment destroys the editor of an earlier call, so a page reference obtained from
    // that call must not be used any more.
    editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
    QObject::connect(editor_.get(), &CRequest::updateSheet, [this](int kind, int value) { hints_.emplace_back(kind, value); });
    EditorController& c = editor_->Controller();
    c.SetRequirement(tlaid, true);
    c.InitData(false);
    auto* page = dynamic_cast<CRequestAttribute*>(editor_->Page(viewMode2 ? 1 : 2));
    EXPECT_NE(page, nullptr);
    c.SelectSheet(viewMode2 ? 1 : 2);
    // Loading may raise notices of its own. Both records are emptied last, so that a test sees
    // only what its own edits cause.
    modified_.clear();
    hints_.clear();
    return *page;
  }
  std::string Sql(const std::string& sql) {
    // The shell ends its output with a newline; without it a single value can be compared directly
    // with a plain string.
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Reads the column from the file and takes only the GUID from the object, so a value changed in
  // memory but not stored does not show here.
  std::string Column(_Requirement& r, const std::string& column) {
    return Sql("select " + column + " from t_object where tl_guid = '" + r.get_GUID() + "'");
  }
  int Saves() const {
    int n = 0;
    // The comparison adds 1 for each refresh notice and 0 for any other; the tests take one such
    // notice as one save.
    for (const auto& [kind, value] : hints_) n += kind == hint::kRefreshElement;
    return n;
  }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  std::unique_ptr<CRequest> editor_;
  std::vector<bool> modified_;
  std::vector<std::pair<int, int>> hints_;
  std::vector<com::ComPtr<_Requirement>> all_;
};

TEST_F(AttributePageTest, TheNormalViewShowsTheUserAttributesOrTheNotice) {
  {
    CRequestAttribute& page = Open(all_[0]->get_TLAID(), false);
    EXPECT_TRUE(page.EmptyText()->isVisible());
    EXPECT_EQ(page.EmptyText()->text(), "No User-defined Attributes.");
    EXPECT_FALSE(page.Tree()->isVisible());
    EXPECT_EQ(editor_->Tabs()->tabText(2), "User-defined Attributes");
    EXPECT_EQ(page.GetImageIndex(), 6);
  }
  // The attributes are defined only now, after the project was shown without them. The second Open
  // makes a new editor, which picks them up.
  DefineUserAttributes(*h_.data, h_.session, {{60001, "Owner", 1, ""}, {60002, "Cost", 2, ""}});
  all_[0]->SetExtendedAttribute("Owner", "team A");
  ASSERT_TRUE(all_[0]->UpdateWithRelation(false));
  CRequestAttribute& page = Open(all_[0]->get_TLAID(), false);
  EXPECT_FALSE(page.EmptyText()->isVisible());
  ASSERT_TRUE(page.Tree()->isVisible());
  OptionTreeItem* top = page.Tree()->TopItem(0);
  EXPECT_EQ(top->Label(), "User-defined Attributes");
  ASSERT_EQ(top->ChildCount(), 2);
  EXPECT_EQ(top->Child(0)->Label(), "Owner");
  EXPECT_EQ(top->Child(0)->ValueText(), "team A");
  EXPECT_EQ(top->Child(1)->ValueText(), "0") << "a number without a value reads 0";
  // Item 180 is the status, which the other mode shows next to the user-defined attributes.
  EXPECT_EQ(page.Item(180), nullptr) << "only the user-defined attributes";
}

TEST_F(AttributePageTest, AnEditIsMarkedUnlessItRestoresTheStoredValueAndComputedValuesFollow) {
  DefineUserAttributes(*h_.data, h_.session, {{60001, "Cost", 2, ""}, {60002, "Double", 512, "$Cost*2"}});
  all_[0]->SetExtendedAttribute("Cost", "4");
  ASSERT_TRUE(all_[0]->UpdateWithRelation(false));
  CRequestAttribute& page = Open(all_[0]->get_TLAID(), true);
  EXPECT_EQ(page.Tree()->TopItem(0)->Label(), "Attributes");
  // The computed attribute follows its formula $Cost*2: the stored 4 gives 8, the 21 typed below
  // gives 42, and going back to 4 gives 8 again.
  EXPECT_EQ(page.Item(60002)->ValueText(), "8");
  EXPECT_EQ(page.Item(177)->ValueText().toStdString(), all_[0]->GetRequirementID());

  CommitText(*page.Tree(), 60001, "21");
  EXPECT_EQ(page.Item(60001)->Background(), ColorRefToQColor(255));
  EXPECT_EQ(page.Item(60002)->ValueText(), "42");
  // Exactly one notice is expected: the recalculated item changes as well but must not report a
  // second time.
  EXPECT_EQ(modified_, std::vector<bool>{true});
  CommitText(*page.Tree(), 60001, "4");
  EXPECT_FALSE(page.Item(60001)->Background().isValid()) << "back to the stored value";
  EXPECT_EQ(page.Item(60002)->ValueText(), "8");

  // The priority value over the page's own unsaved levels and Effort.
  ASSERT_EQ(h_.session.Option("PriorityValueCalcExpr"), "($Priority*5+$Risk*5)*$Effort");
  // The expected results hold only for this formula and this starting level. Raising Priority from
  // Medium to High takes its level from 2 to 3, which adds 5 * 3 = 15 and turns 60 into 75.
  // Nothing has been saved, so both results rest on what the page shows.
  ASSERT_EQ(page.Item(225)->ValueText(), "Medium");
  CommitText(*page.Tree(), 181, "3");
  EXPECT_EQ(page.Item(244)->ValueText(), "60") << "(2*5 + 2*5) * 3";
  CommitChoice(*page.Tree(), 225, "High");
  EXPECT_EQ(page.Item(244)->ValueText(), "75") << "(2*5 + 3*5) * 3";

  modified_.clear();
  // The item's editor still opens and takes the text in this state; what must be missing is the
  // changed colour and the modified notice. The record is emptied just before, so that the earlier
  // edits do not count.
  page.SetLockReadOnly(true);
  CommitText(*page.Tree(), 60001, "5");
  EXPECT_FALSE(page.Item(60001)->Background().isValid()) << "not tracked while the lock is read-only";
  EXPECT_TRUE(modified_.empty());
}

// A due date is a day: picking the stored day again, whatever time of day the file holds, is
// no change.
TEST_F(AttributePageTest, PickingTheStoredDueDayAgainIsNoChange) {
  all_[0]->put_TimeLimit(com::OleDateFromParts(2031, 5, 6));
  // Storing the date creates the property row that the statement below rewrites.
  ASSERT_TRUE(all_[0]->UpdateWithRelation(false));
  // Another program wrote the day with a time of day.
  Sql("update t_objectproperties set Value = '2031/May/06 09:00:00' where Property = 'TimeLimit' and Object_ID = "
      "(select Object_ID from t_object where tl_guid = '" + all_[0]->get_GUID() + "')");
  // The object still holds the date without a time, so it is read again from the file before the
  // page is opened.
  ASSERT_TRUE(all_[0]->Refresh());
  CRequestAttribute& page = Open(all_[0]->get_TLAID(), true);
  OptionTree& tree = *page.Tree();
  OptionTreeItem* day = tree.FindItemByData(kDueDateItemData);
  ASSERT_NE(day, nullptr);
  auto pick = [&](const QDate& date) {
    ASSERT_TRUE(tree.OpenEditor(day));
    auto* edit = qobject_cast<QDateEdit*>(tree.Editor());
    ASSERT_NE(edit, nullptr);
    edit->setDate(date);
    tree.EndEdit();
  };
  // Another day is picked first to show that changes of this item are noticed at all; otherwise
  // the missing colour at the end would mean nothing. The macro is needed because a failed ASSERT
  // inside the lambda leaves only the lambda.
  ASSERT_NO_FATAL_FAILURE(pick(QDate(2031, 5, 7)));
  EXPECT_EQ(day->Background(), ColorRefToQColor(255)) << "another day";
  ASSERT_NO_FATAL_FAILURE(pick(QDate(2031, 5, 6)));
  // An OLE date keeps the time as a fraction of a day, so the stored 09:00 is 0.375 past the
  // picked midnight. Only a comparison by day finds the two equal.
  EXPECT_FALSE(day->Background().isValid()) << "the stored day again";
}

TEST_F(AttributePageTest, TheContextMenuCopiesTheValueOrTheNameOfTheItem) {
  DefineUserAttributes(*h_.data, h_.session, {{60001, "Owner", 1, ""}});
  all_[0]->SetExtendedAttribute("Owner", "team A");
  ASSERT_TRUE(all_[0]->UpdateWithRelation(false));
  CRequestAttribute& page = Open(all_[0]->get_TLAID(), false);
  OptionTreeItem* owner = page.Item(60001);
  ASSERT_NE(owner, nullptr);
  for (const auto& [command, copied] : {std::pair{"cmd32945", "team A"}, std::pair{"cmd32944", "Owner"}}) {
    // Emptied on each round, so that the second command cannot pass on text left by the first.
    QApplication::clipboard()->clear();
    bool shown = false;
    // The menu runs its own event loop, so the emit below does not return while it is open. The
    // timer is set beforehand and fires inside that loop, where it triggers the action and closes
    // the menu.
    QTimer::singleShot(0, [&, command = command] {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_NE(popup, nullptr);
      auto* action = popup->findChild<QAction*>(command);
      ASSERT_NE(action, nullptr) << command;
      shown = true;
      action->trigger();
      popup->close();
    });
    emit page.Tree()->contextMenu(owner, page.Tree()->mapToGlobal(QPoint(5, 5)));
    // Fails when no menu came up or the action was not found, cases in which the clipboard check
    // alone would say little.
    EXPECT_TRUE(shown);
    EXPECT_EQ(page.Tree()->FocusItem(), owner);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), copied) << command;
  }
  bool shown = false;
  QTimer::singleShot(0, [&] { shown = QApplication::activePopupWidget() != nullptr; });
  emit page.Tree()->contextMenu(page.Tree()->TopItem(0), QPoint(5, 5));
  // With no menu there is no inner loop to fire the timer, so it runs here and finds no popup.
  QApplication::processEvents();
  EXPECT_FALSE(shown) << "the top item has no menu";
}

TEST_F(AttributePageTest, UnlockingAnApprovedRequirementResetsTheStatusAndSavesOnceAfterTheNotice) {
  com::ComPtr<_Requirement> r = all_[0];
  r->put_Status("Approved");
  r->put_IsApproved(true);
  r->put_IsLocked(true);
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  // Makes sure the file holds the approved state, since the check during the notice compares
  // against it.
  ASSERT_EQ(Column(*r, "Status"), "Approved");
  CRequestAttribute& page = Open(r->get_TLAID(), true);
  auto* lock = dynamic_cast<valdo::ui::CheckItem*>(page.Item(220));
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(lock->IsChecked());

  std::string statusDuringNotice;
  // Starts at -1, a count Saves never gives, so the 0 expected later also proves that the notice
  // arrived.
  int savesDuringNotice = -1;
  QObject::connect(page.Tree(), &OptionTree::itemChanged, [&](OptionTreeItem*) {
    statusDuringNotice = Column(*r, "Status");
    savesDuringNotice = Saves();
  });
  // The answer must be in place before the commit, because the question is asked while the check
  // box is being committed.
  boxes_.Answer("If you unlock this requirement", valdo::win::IDYES);
  CommitCheck(*page.Tree(), 220, false);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  // At this point the page already shows the reset status while the file still says Approved; the
  // two agree only after the save.
  EXPECT_EQ(page.Item(180)->ValueText(), "Proposed") << "the initial status, before the save";
  EXPECT_EQ(statusDuringNotice, "Approved") << "nothing saved inside the notice";
  EXPECT_EQ(savesDuringNotice, 0);
  // The save waits in the event queue until the tree has finished its notice. Running the events
  // here carries it out, and it must happen exactly once.
  QApplication::processEvents();
  EXPECT_EQ(Saves(), 1);
  EXPECT_EQ(Column(*r, "Status"), "Proposed");
  EXPECT_FALSE(r->get_IsApproved());
  EXPECT_FALSE(r->get_IsLocked());
  EXPECT_EQ(page.Item(180)->ValueText(), "Proposed") << "the page was loaded again";
}

TEST_F(AttributePageTest, ANewRequirementShowsItsPredictedIdReadOnlyAndGetsItFromTheCounter) {
  com::ComPtr<tessaly::_AutoIDCounter> counter = h_.data->GetAutoIDCounter();
  counter->put_AutoIDType(tessaly::AutoIDByCategory);
  h_.session.OptionMap["AddPackageID"] = "true";
  auto root = h_.data->GetRootPackage();
  root->put_ID("PK-");
  ASSERT_TRUE(root->Update());
  h_.session.OptionMap["ViewMode2"] = "true";
  editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
  EditorController& c = editor_->Controller();
  // Parent and category are set before the editor turns to the new requirement, since the
  // predicted ID depends on both: the category selects the counter, and the package gives the
  // prefix.
  c.SetParentTLAID(0);
  c.SetNewRequirementCategory(0);
  c.SetRequirement(0, false);
  c.InitData(false);
  auto* page = dynamic_cast<CRequestAttribute*>(editor_->Page(1));
  ASSERT_NE(page, nullptr);
  // Asking for the next number does not use it up: the requirement stored below is expected to
  // receive this same one.
  const std::string next = counter->GetNewCounter(0, c.GetNewRequirementCategory());
  OptionTreeItem* id = page->Item(177);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->ValueText().toStdString(), "PK-" + next);
  EXPECT_TRUE(id->IsReadOnly());
  // The tree refuses to open an editor on a read-only item, so the ID cannot be typed over.
  EXPECT_FALSE(page->Tree()->OpenEditor(id));
  EXPECT_EQ(page->Item(180)->ValueText(), "Proposed") << "the default";
  auto* description = dynamic_cast<CRequestContent*>(editor_->Page(0));
  ASSERT_NE(description, nullptr);
  TypeText(description->Summary(), "A new one");
  ASSERT_TRUE(c.Update(false)) << ::testing::PrintToString(boxes_.Texts());
  // A refused save gives its reason in a message box, so the collected texts are printed when this
  // fails.
  ASSERT_NE(c.GetTLAID(), 0);
  auto stored = h_.data->GetElementByTLAID(c.GetTLAID()).As<_Requirement>();
  // The prefix belongs to the display only: the page shows PK- followed by the number, while the
  // requirement stores the number alone.
  EXPECT_EQ(stored->GetRequirementID(), next) << "the counter's, without the prefix";
}

TEST_F(AttributePageTest, FromOutsideTheWindowStoresAttributeStatusAndCommentAndLogsTheRevision) {
  DefineUserAttributes(*h_.data, h_.session, {{60001, "Owner", 1, ""}});
  RegisterPageKind(PageKind::Comment, [](const PageRow& row, EditorController& e, QWidget* p) -> CRequestSheet* {
    return new CRequestComment(row.templateId, e, p);
  });
  RegisterPageKind(PageKind::ChangeHistory, [](const PageRow& row, EditorController& e, QWidget* p) -> CRequestSheet* {
    return new CRequestChangeHistory(row.templateId, e, p);
  });
  h_.session.OptionMap["ViewMode2"] = "true";
  com::ComPtr<_Requirement> r = all_[1];
  // The log is expected to show a change from Proposed to Reviewed, so the starting status is
  // checked first.
  ASSERT_EQ(Column(*r, "Status"), "Proposed");
  EditorContext context;
  context.data = h_.data.get();
  context.session = &h_.session;
  CRequestDialog d(0, context);
  ASSERT_TRUE(d.SetRequirement(r->get_TLAID()));
  d.show();
  CRequest& editor = *d.GetRequest();
  auto* page = dynamic_cast<CRequestAttribute*>(editor.Page(1));
  ASSERT_NE(page, nullptr);
  editor.Controller().SelectSheet(1);
  CommitText(*page->Tree(), 60001, "team A");
  CommitChoice(*page->Tree(), 180, "Reviewed");
  auto* apply = d.findChild<QPushButton*>("1422");
  // An enabled button shows that the page's edits have reached the window; a click on a disabled
  // one would do nothing.
  ASSERT_TRUE(apply->isEnabled());
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_TRUE(boxes_.Texts().empty()) << ::testing::PrintToString(boxes_.Texts());

  CRequestComment* comments = nullptr;
  CRequestChangeHistory* history = nullptr;
  // The comment page is searched by type, so the test does not rely on its position among the
  // tabs.
  for (int i = 0; i < editor.Controller().PageCount(); ++i) {
    if (auto* c = dynamic_cast<CRequestComment*>(editor.Page(i))) comments = c;
  }
  ASSERT_NE(comments, nullptr);
  editor.Controller().ShowSheet(comments);
  comments->Box()->SetText("looks good");
  ASSERT_TRUE(comments->findChild<QPushButton*>("1082")->isEnabled());
  QTest::mouseClick(comments->findChild<QPushButton*>("1082"), Qt::LeftButton);
  // The list gains its row from the page's own button, with no further save of the window.
  ASSERT_EQ(comments->List()->topLevelItemCount(), 1) << ::testing::PrintToString(boxes_.Texts());

  editor.Controller().SelectSheet(4096);
  // The page is taken from the controller after the selection, and the cast confirms that the log
  // is really the one shown.
  history = dynamic_cast<CRequestChangeHistory*>(editor.Page(editor.Controller().CurrentPage()));
  ASSERT_NE(history, nullptr);
  QTreeWidget& list = *history->List();
  ASSERT_GE(list.topLevelItemCount(), 2);
  // The differences belong to the selected revision, so the last row is chosen before the report
  // is read.
  list.setCurrentItem(list.topLevelItem(list.topLevelItemCount() - 1));
  QStringList differences;
  for (int i = 0; i < history->Report()->rowCount(); ++i) {
    const valdo::ui::ReportRecord* row = history->Report()->row(i);
    // Each row becomes name:old>new. An attribute that had no value before leaves the middle
    // empty, as in Owner:>team A.
    differences << row->item(0)->caption() + ":" + row->item(1)->caption() + ">" + row->item(2)->caption();
  }
  EXPECT_TRUE(differences.contains("Status:Proposed>Reviewed")) << differences.join("|").toStdString();
  EXPECT_TRUE(differences.contains("Owner:>team A")) << differences.join("|").toStdString();

  const std::string object = "(select Object_ID from t_object where tl_guid = '" + r->get_GUID() + "')";
  EXPECT_EQ(Column(*r, "Status"), "Reviewed");
  EXPECT_EQ(Sql("select \"Value\" from t_objectproperties where Property = 'Owner' and Object_ID = " + object), "team A");
  // The comment is stored as a Note element joined to the requirement by a NoteLink connector. The
  // query accepts the two in either direction, and the count of 1 also rules out a second copy.
  EXPECT_EQ(Sql("select count(*) from t_connector c join t_object n on n.Object_ID in (c.Start_Object_ID, "
                "c.End_Object_ID) where c.Connector_Type = 'NoteLink' and n.Object_Type = 'Note' and n.Note like "
                "'%looks good%' and " + object + " in (c.Start_Object_ID, c.End_Object_ID)"),
            "1");
}

}  // namespace
}  // namespace dorvane::testing
