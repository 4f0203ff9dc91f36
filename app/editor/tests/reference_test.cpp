// The UML Items page in a real editor over a project file that holds model classes beside the
// requirements: ticks as links stored with the editor's save (read back by the sqlite3 shell),
// a link taken back and ticked again, a clear without a link, new stereotypes handed to the
// project once, the page without stereotypes, a save of a requirement the page never showed,
// and a refused link's message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "controls/dorvanecombobox.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestreference.h"
#include "editorfixture.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "projectharness.h"
#include "shell/dorvanehint.h"
#include "tessaly/attached.h"
#include "trees/picking/pickingtreemodel.h"
#include "trees/picking/projecttreepane.h"

namespace dorvane::testing {
namespace {

namespace tool = valdo::modeltool;

// The tree rows are looked up by these GUIDs, so the tests don't depend on the order of the rows.
// modelGuid belongs to the model root and serves the test of the refused link.
struct Design {
  std::string modelGuid, pumpGuid, valveGuid;
};

// A model package "Design" with the classes Pump and Valve, made through the tool.
Design AddDesign(const std::string& path) {
  // The project file must exist and must not yet be read by the session: SetUp creates the
  // fixture, then calls this, and Open comes later, so the page finds both classes.
  Design d;
  auto repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
  // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a value.
  EXPECT_TRUE(repository->OpenFile(path));
  auto model = repository->get_Models()->GetAt(0).As<tool::IPackage>();
  d.modelGuid = model->get_PackageGUID();
  auto package = model->get_Packages()->AddNew("Design", "Package").As<tool::IPackage>();
  package->Update();
  // The GUID is read after Update has stored the element. Both branches of the conditional are
  // lvalues, so it picks the string to assign to: Pump's GUID goes to pumpGuid, Valve's to
  // valveGuid.
  for (const char* name : {"Pump", "Valve"}) {
    auto e = package->get_Elements()->AddNew(name, "Class").As<tool::IElement>();
    e->Update();
    (std::string(name) == "Pump" ? d.pumpGuid : d.valveGuid) = e->get_ElementGUID();
  }
  // The tool lets go of the file before the session opens the same path.
  repository->Exit();
  return d;
}

// A test runs Open, then Show for a requirement, changes ticks through the model, saves with
// Controller().Update and reads the result from the file by SQL. Reading through the shell keeps
// the check independent of the objects the page holds.
class ReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No relations are generated, so a link that Links() finds comes from the test itself. Two
    // requirements are needed by the test that moves from one to the other.
    path_ = NewFixture("references", {.packages = 1, .requirements = 2, .tagsPerRequirement = 2, .relations = 0,
                                      .historyPerRequirement = 0});
    design_ = AddDesign(path_);
    // Registered before a test calls Open, because the editor made there needs the factory to
    // build this page. TearDown takes it back so that later tests don't inherit it.
    RegisterPageKind(PageKind::Reference, [](const PageRow& row, EditorController& e, QWidget* p) -> CRequestSheet* {
      return new CRequestReference(row.templateId, e, p);
    });
  }
  void Open(bool stereotypes) {
    h_.session.OptionMap["ViewMode2"] = "false";
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    if (stereotypes) h_.session.OptionMap["UseRealisationStereotype"] = "true";
    // The stereotype option is set before this call, while the editor is not yet built. modified_
    // collects the editor's notices of change, one bool for each.
    editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
  }
  void TearDown() override {
    // The editor goes first: it was built on the open project and the session, so its pages must
    // be gone before the project is closed.
    editor_.reset();
    RegisterPageKind(PageKind::Reference, nullptr);
    h_.data->CloseProject();
  }
  // Counts from 0 in the order of AllRequirements; at() throws for an n beyond the two
  // requirements of the fixture.
  int32_t Req(int n) { return AllRequirements(*h_.data).at(static_cast<size_t>(n))->get_TLAID(); }
  // The page shown for the requirement, its tree read whole.
  CRequestReference& Show(int32_t tlaid) {
    EditorController& c = editor_->Controller();
    c.SetRequirement(tlaid, false);
    c.InitData(false);
    // The page is found by its type, so the test holds no page number that a new page would shift.
    // -1 means that the editor has no such page.
    int index = -1;
    for (int i = 0; i < c.PageCount(); ++i)
      if (dynamic_cast<CRequestReference*>(editor_->Page(i))) index = i;
    EXPECT_GE(index, 0);
    // Selecting the sheet is what makes the page take over the requirement. The test of the page
    // that was never showed leaves out just this step.
    c.SelectSheet(index);
    auto* page = dynamic_cast<CRequestReference*>(editor_->Page(index));
    // Classes below unopened branches may not be in the model yet, and Tick and Select could then
    // not find them by GUID.
    page->Pane()->AllExpand();
    // Notices caused by loading are dropped, so what a test finds in modified_ comes from its own
    // actions.
    modified_.clear();
    return *page;
  }
  PickingTreeModel& Model(CRequestReference& p) { return p.Pane()->Model(); }
  // What the user's click on a check box does.
  void Tick(CRequestReference& p, const std::string& guid, bool on) {
    // Setting the check state role takes the path on which the page is told of the change and
    // makes or deletes the link. SetItemChecked on the pane sets a tick without that.
    QModelIndex i = Model(p).IndexOfGuid(guid);
    ASSERT_TRUE(i.isValid()) << guid;
    ASSERT_TRUE(Model(p).setData(i, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
  }
  // The stereotype combo and the note work on the current row, so a test selects the class before
  // it edits them.
  void Select(CRequestReference& p, const std::string& guid) {
    p.Pane()->Tree()->setCurrentIndex(Model(p).IndexOfGuid(guid));
  }
  // The linked class is the start of the connector. The shell ends each row with a newline: two
  // links give "Pump\nValve\n", none gives "". The sorting makes the result independent of the
  // order of the ticks.
  std::string Links() {
    return Sqlite(path_, "select o.Name from t_connector c join t_object o on o.Object_ID = c.Start_Object_ID "
                         "where c.Connector_Type = 'Realisation' order by o.Name");
  }
  std::string Sql(const std::string& sql) { return Sqlite(path_, sql); }
  // Sent straight to the widget, so the test needs no active window. sendEvent returns after
  // delivery, which is why the event may live on the stack. The focus-out is what makes the page
  // take over an edited text.
  static void Focus(QWidget* w, bool in) {
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut);
    QApplication::sendEvent(w, &e);
  }

  std::string path_;
  Design design_;
  DataHarness h_;
  MessageBoxes boxes_;
  std::unique_ptr<CRequest> editor_;
  std::vector<bool> modified_;
};

TEST_F(ReferenceTest, TicksAreLinksStoredWithTheSaveAndADeletedLinkIsTakenAgain) {
  Open(false);
  CRequestReference& page = Show(Req(0));
  Tick(page, design_.pumpGuid, true);
  Tick(page, design_.valveGuid, true);
  EXPECT_FALSE(modified_.empty()) << "a tick marks the editor modified";
  EXPECT_EQ(Links(), "") << "nothing is written before the save";
  ASSERT_TRUE(editor_->Controller().Update(true));
  EXPECT_EQ(Links(), "Pump\nValve\n");

  // Showing the requirement again after the save makes the page build its ticks from the stored
  // links.
  CRequestReference& again = Show(Req(0));
  EXPECT_TRUE(Model(again).IsChecked(design_.pumpGuid)) << "the stored links are ticked";
  // Unticking a stored link marks its reference deleted and keeps it in the collection. Ticking
  // again has to lift that mark; a second reference for the same class would raise this count.
  const int32_t count = again.References()->Count();
  Tick(again, design_.pumpGuid, false);
  Tick(again, design_.pumpGuid, true);
  EXPECT_EQ(again.References()->Count(), count) << "the deleted reference is reused, none added";
  EXPECT_FALSE(again.References()->GetByGUID(design_.pumpGuid)->IsDeleted());
  Tick(again, design_.valveGuid, false);
  ASSERT_TRUE(editor_->Controller().Update(true));
  EXPECT_EQ(Links(), "Pump\n");
}

TEST_F(ReferenceTest, RelatedOnlyKeepsTheLinkedBranchesAfterEveryLoad) {
  Open(false);
  CRequestReference& page = Show(Req(0));
  Tick(page, design_.pumpGuid, true);
  ASSERT_TRUE(editor_->Controller().Update(true));
  // The filter has to hold for each way the tree is filled: the click itself, the Reload button
  // "1298" and the next load of a requirement.
  CRequestReference& shown = Show(Req(0));
  QTest::mouseClick(shown.RelatedOnly(), Qt::LeftButton);
  EXPECT_TRUE(Model(shown).IndexOfGuid(design_.pumpGuid).isValid());
  EXPECT_FALSE(Model(shown).IndexOfGuid(design_.valveGuid).isValid()) << "an unlinked class is pruned";
  QTest::mouseClick(shown.findChild<QPushButton*>("1298"), Qt::LeftButton);
  EXPECT_FALSE(Model(shown).IndexOfGuid(design_.valveGuid).isValid()) << "and stays pruned after Reload";
  CRequestReference& again = Show(Req(0));
  EXPECT_FALSE(Model(again).IndexOfGuid(design_.valveGuid).isValid()) << "and after the next load";
  // The second click switches the filter off. The tree is then expanded again, so that Valve's row
  // is there to be found.
  QTest::mouseClick(again.RelatedOnly(), Qt::LeftButton);
  again.Pane()->AllExpand();
  EXPECT_TRUE(Model(again).IndexOfGuid(design_.valveGuid).isValid()) << "the whole tree again";
}

TEST_F(ReferenceTest, OnlyReloadedItemListsReloadThePageAndUnsavedTicksSurviveOtherUpdates) {
  Open(false);
  CRequestReference& page = Show(Req(0));
  Tick(page, design_.pumpGuid, true);
  CDorvaneHint other;
  // The hint names the very requirement on the page, so the page can't pass it over as belonging
  // to another one.
  other.SetValue(Req(0));
  editor_->SendToAllPages(hint::kRefreshElement, &other);
  ASSERT_TRUE(editor_->Controller().Update(true));
  EXPECT_EQ(Links(), "Pump\n") << "the tick made before the update is saved";

  CRequestReference& shown = Show(Req(0));
  Tick(shown, design_.valveGuid, true);
  CDorvaneHint reloaded;
  // This hint does reload the page: Pump's tick returns because it was saved, Valve's is lost
  // because it was not. The rebuilt tree must be expanded before the rows are looked up.
  editor_->SendToAllPages(hint::kBrowserItemsReloaded, &reloaded);
  shown.Pane()->AllExpand();
  EXPECT_TRUE(Model(shown).IsChecked(design_.pumpGuid));
  EXPECT_FALSE(Model(shown).IsChecked(design_.valveGuid)) << "read again from the project";
}

TEST_F(ReferenceTest, ClearingAnItemWithoutLinkOnlyMarksTheEditorModified) {
  Open(false);
  CRequestReference& page = Show(Req(0));
  page.Pane()->SetItemChecked(design_.valveGuid, true);  // a tick without link (another user's removal)
  const int32_t count = page.References()->Count();
  Tick(page, design_.valveGuid, false);
  // Exactly one notice, and it says modified. The count below shows that no reference was made
  // merely to be deleted.
  EXPECT_EQ(modified_, std::vector<bool>{true});
  EXPECT_EQ(page.References()->Count(), count);
  ASSERT_TRUE(editor_->Controller().Update(true));
  EXPECT_EQ(Links(), "");
}

TEST_F(ReferenceTest, ANewStereotypeIsAddedOnceAndHandedToTheProjectAtTheSave) {
  Open(true);
  CRequestReference& page = Show(Req(0));
  ASSERT_TRUE(page.UsesStereotypes());
  EXPECT_FALSE(page.Stereotypes()->isHidden());
  Tick(page, design_.pumpGuid, true);
  Select(page, design_.pumpGuid);
  ASSERT_TRUE(page.Stereotypes()->isEnabled()) << "a live link's stereotype is editable";
  EXPECT_GT(page.Note()->geometry().top(), page.Stereotypes()->geometry().bottom());
  // The same text is entered twice; the second round must find it known and add nothing.
  for (int round = 0; round < 2; ++round) {
    Focus(page.Stereotypes(), true);
    page.Stereotypes()->setEditText("refines");
    Focus(page.Stereotypes(), false);
  }
  EXPECT_EQ(page.NewStereotypes(), std::vector<std::string>{"refines"});
  // findText gives the index of the first match, or -1. The last index means that the new entry
  // was appended, and with the count below that it was appended once.
  EXPECT_EQ(page.Stereotypes()->findText("refines"), page.Stereotypes()->count() - 1);
  // The project's own list has not grown yet, so the combo holds one entry more. The save moves
  // the name over and empties the page's list.
  EXPECT_EQ(page.Stereotypes()->count(), static_cast<int>(h_.data->m_aRealisationStereotypes.size()) + 1);

  Focus(page.Note()->Edit(), true);
  page.Note()->Edit()->setPlainText("drives the flow");
  Focus(page.Note()->Edit(), false);
  ASSERT_TRUE(editor_->Controller().Update(true));
  EXPECT_TRUE(page.NewStereotypes().empty());
  const auto& known = h_.data->m_aRealisationStereotypes;
  EXPECT_EQ(std::count(known.begin(), known.end(), "refines"), 1);
  EXPECT_EQ(Sql("select c.Stereotype, c.Notes from t_connector c join t_object o on o.Object_ID = c.Start_Object_ID "
                "where o.Name = 'Pump'"),
            "refines|drives the flow\n");
  // The project keeps the new stereotype for the next open.
  EXPECT_EQ(Sql("select Stereotype from t_stereotypes where AppliesTo = 'Realisation' and Stereotype = 'refines'"),
            "refines\n");
}

TEST_F(ReferenceTest, WithoutStereotypesTheComboIsHiddenAndTheNoteTakesItsPlace) {
  Open(false);
  CRequestReference& page = Show(Req(0));
  EXPECT_TRUE(page.Stereotypes()->isHidden());
  EXPECT_TRUE(page.findChild<QLabel*>("1373")->isHidden());
  // QRect::bottom() is top + height - 1, so two widgets that touch give a gap of 1. Had the hidden
  // combo kept its place, the gap would be at least its height.
  const int gap = page.Note()->geometry().top() - static_cast<QWidget*>(page.findChild<QWidget*>("130"))->geometry().bottom();
  EXPECT_LT(gap, page.Stereotypes()->sizeHint().height()) << "the note begins where the combo would stand";
  Tick(page, design_.pumpGuid, true);
  ASSERT_TRUE(editor_->Controller().Update(true));
  // ifnull turns a missing stereotype into an empty text, so the stored link gives "\n". An empty
  // result would mean that there is no link at all.
  EXPECT_EQ(Sql("select ifnull(c.Stereotype, '') from t_connector c join t_object o on o.Object_ID = c.Start_Object_ID "
                "where o.Name = 'Pump'"),
            "\n");
}

TEST_F(ReferenceTest, ASaveOfARequirementThePageNeverShowedWritesNothing) {
  Open(false);
  CRequestReference& page = Show(Req(0));
  Tick(page, design_.pumpGuid, true);
  // Another requirement is set without showing the tab: the first one's tick is not its.
  editor_->Controller().SetRequirement(Req(1), false);
  editor_->Controller().InitData(false);
  // The page still holds the first requirement's tick at this save. Links() doesn't filter by
  // requirement, so the empty result proves that neither of the two got the link.
  ASSERT_TRUE(editor_->Controller().Update(true));
  EXPECT_EQ(Links(), "");
}

TEST_F(ReferenceTest, ALinkTheLibraryRefusesStopsTheSaveWithItsMessage) {
  Open(false);
  CRequestReference& page = Show(Req(0));
  const QModelIndex model = Model(page).IndexOfGuid(design_.modelGuid);
  ASSERT_TRUE(model.isValid());
  // The notice is handed to the page directly, without changing the check state in the model. The
  // page accepts the root as a link, and the library refuses it only at the save.
  page.OnTreeItemNotify(QString::fromStdString(design_.modelGuid), Model(page).ItemAt(model), kItemChecked);
  boxes_.Clear();
  EXPECT_FALSE(editor_->Controller().Update(false));
  ASSERT_FALSE(boxes_.Texts().empty());
  EXPECT_EQ(boxes_.Texts().back(), "Reference Update ERROR (Relationship to the Model Root package cannot be added.)");
}

}  // namespace
}  // namespace dorvane::testing
