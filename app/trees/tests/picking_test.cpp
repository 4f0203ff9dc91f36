// Project items, their readers and factories, and the element-picking pane: the icon table,
// the direct reader's statements over an SQLite database with the repository's five tables,
// the data-layer cache and the pane over a real project file, offscreen.
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "modeltool/storage/fixture.h"
#include "pickingfixture.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"
#include "controls/viewimage.h"
#include "trees/picking/accesser.h"
#include "trees/picking/dbconnection.h"
#include "trees/picking/itemlistfactory.h"
#include "trees/picking/projecttreepane.h"

namespace dorvane {
namespace {

// The icon follows from the object type first, then for elements and diagrams from the type name,
// and for packages from whether the item is a root.
TEST(ProjectItemIcons, FollowTheObjectAndElementTypes) {
  struct Row {
    int32_t objectType;
    bool root;
    const char* elementType;
    const char* baseDiagram;
    int image;
  };
  // Type names are matched with their case: "Class" gives 5, while "class" gets 25 like the
  // unknown "Widget". For diagrams the element type goes before the original type, so
  // "Requirements Diagram" over "Sequence Diagram" gives 185 and not 13. The original type counts
  // when the element type is empty, as in the last row.
  const Row rows[] = {
      {kObjectPackage, true, "", "", 1},          {kObjectPackage, false, "", "", 4},
      {kObjectElement, false, "Class", "", 5},    {kObjectElement, false, "class", "", 25},
      {kObjectElement, false, "ProvidedInterface", "", 8}, {kObjectElement, false, "Interface", "", 8},
      {kObjectElement, false, "Risk", "", 238},   {kObjectElement, false, "Widget", "", 25},
      {kObjectAttribute, false, "", "", 23},      {kObjectOperation, false, "", "", 22},
      {kObjectDiagram, false, "Requirements Diagram", "Sequence Diagram", 185},
      {kObjectDiagram, false, "Sequence Diagram", "", 13},
      {kObjectDiagram, false, "", "Analysis Diagram", 189},
  };
  for (const Row& r : rows) {
    CProjectBrowserItem item;
    item.SetObjectType(r.objectType);
    // A package is a root when its parent ID is 0, which makes the difference between icon 1 and
    // icon 4. The 7 stands for just some other parent.
    item.SetParentItemID(r.root ? 0 : 7);
    item.SetElementType(r.elementType);
    item.SetDiagramOriginalType(r.baseDiagram);
    // The two start values differ from each other and from the icons in the table, so an output
    // that was not written fails the check.
    int image = -5, selected = -6;
    item.GetImageIndex(image, selected);
    EXPECT_EQ(image, r.image) << r.objectType << " " << r.elementType << " " << r.baseDiagram;
    EXPECT_EQ(selected, r.image);
  }
  CProjectBrowserItem other;
  other.SetObjectType(17);
  int image = 3, selected = 4;
  other.GetImageIndex(image, selected);
  EXPECT_EQ(image, 3) << "an object type without an icon leaves the outputs alone";
  EXPECT_EQ(selected, 4);
}

// The repository's five tables with what the reader reads of them.
std::unique_ptr<DbConnection> FiveTables() {
  // An in-memory SQLite database belongs to its connection, so each call returns separate tables
  // with the same rows, and no test sees another's changes.
  std::unique_ptr<DbConnection> db = OpenSqliteConnection(":memory:");
  // The statements run in this order, tables before their rows. The child counts and list orders
  // expected further down are worked out from these rows, so a row added here shifts those
  // numbers.
  for (const char* sql : {
           "create table t_package (Package_ID integer primary key, name text, Parent_ID integer, tl_guid text, tpos integer)",
           "create table t_object (Object_ID integer primary key, object_type text, Stereotype text, name text, alias text, "
           "Package_ID integer, ParentID integer, tl_guid text, tpos integer)",
           "create table t_diagram (Diagram_ID integer primary key, Package_ID integer, ParentID integer, diagram_type text, "
           "styleex text, name text, tl_guid text, tpos integer)",
           "create table t_attribute (ID integer primary key, Object_ID integer, Stereotype text, name text, style text, "
           "tl_guid text, pos integer)",
           "create table t_operation (OperationID integer primary key, Object_ID integer, Stereotype text, name text, "
           "style text, tl_guid text, pos integer)",
           // Top level: the product root "Dorvane" and a model; a deeper "Dorvane" package.
           "insert into t_package values (1, 'Dorvane', 0, '{ROOT}', 0)",
           "insert into t_package values (2, 'Model', 0, '{MODEL}', 1)",
           "insert into t_package values (3, 'Dorvane', 2, '{DEEP}', 0)",
           // Element 1 beside package 1: the two caches must not meet.
           "insert into t_object values (1, 'Class', 'entity', 'Pump', 'P1', 2, 0, '{C1}', 0)",
           "insert into t_object values (2, 'Note', '', 'n', '', 2, 1, '{N1}', 0)",
           "insert into t_object values (3, 'Class', '', 'Lonely', '', 2, 0, '{C3}', 1)",
           "insert into t_object values (4, 'Note', '', 'only a note', '', 2, 3, '{N2}', 0)",
           "insert into t_attribute values (10, 1, '', 'size', 'sz', '{A1}', 0)",
           "insert into t_operation values (20, 1, '', 'run', '', '{O1}', 0)",
           "insert into t_diagram values (30, 2, 0, 'Custom', 'X=1;KDGDgm=Extended::Requirements;Y=2', 'Reqs', '{D1}', 0)",
           "insert into t_diagram values (31, 2, 0, 'Custom', 'plain', 'Plain', '{D2}', 1)",
           "insert into t_diagram values (32, 2, 1, 'Sequence', null, 'Flow', '{D3}', 0)",
       })
    db->Prepare(sql)->Step();
  return db;
}

std::vector<std::string> Names(const BrowserItems& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i->GetName());
  return out;
}

// An accesser over the five tables, recording the connection strings it was asked to open.
struct ReaderUnderTest {
  std::vector<std::string> opened;
  // The opener notes the requested string and then ignores it, handing out the five tables
  // whatever was asked for. It captures this, so the struct has to stay where it was built. The
  // second function makes handles predictable: type times 1000 plus ID.
  CAccesser accesser{[this](const std::string& text) {
                       opened.push_back(text);
                       return FiveTables();
                     },
                     [](int32_t type, int32_t id) { return type * 1000 + id; }};
};

TEST(CAccesser, ChoosesTheConnectionStringByTheProjectString) {
  struct Row {
    const char* project;
    bool usable;
    const char* opened;
  };
  // Project names ending in .qtl or .qtlx are refused in either case, without opening anything.
  // For a server string, the connection text is what follows the first "Connect=", up to the end,
  // even if the word occurs again; without it the string is refused. A .tlp path is put in quotes
  // with its own quotes doubled, so a semicolon or "Provider=" inside the path remains part of the
  // file name.
  const Row rows[] = {
      {"/data/Model.QTLX", false, nullptr},
      {"/data/model.qtl", false, nullptr},
      {"Server --- DBType=4;Connect=Provider=PG;Server=h;Connect=again", true, "Provider=PG;Server=h;Connect=again"},
      {"Server --- DBType=4;Data Source=h", false, nullptr},
      {"/data/a;Provider=Evil;b.tlp", true, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/data/a;Provider=Evil;b.tlp\""},
      {"/data/say \"hi\".tlp", true, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/data/say \"\"hi\"\".tlp\""},
  };
  for (const Row& r : rows) {
    ReaderUnderTest t;
    EXPECT_EQ(t.accesser.SetRepositoryString(r.project), r.usable) << r.project;
    if (r.opened)
      EXPECT_EQ(t.opened, std::vector<std::string>{r.opened}) << r.project;
    else
      EXPECT_TRUE(t.opened.empty()) << r.project << ": no connection attempt";
  }
}

TEST(CAccesser, AConnectionThatCannotOpenIsLoggedAndRefused) {
  // Set up ahead of the accesser, so that the line logged by the failed open is among those
  // collected.
  testing::DebugLines debug;
  CAccesser accesser;  // the platform's opener: no Jet here
  EXPECT_FALSE(accesser.SetRepositoryString("/data/Model.tlp"));
  EXPECT_FALSE(accesser.HasConnection());
  // A null list means that nothing could be read. A parent that was read and has nothing to show
  // gives an empty list instead, as element 3 does in the next test.
  EXPECT_EQ(accesser.GetChildItems(kObjectPackage, 0), nullptr);
  EXPECT_EQ(debug.Containing("CAccesser::SetRepositoryString ERROR [Jet project files cannot be opened").size(), 1u);
}

TEST(CAccesser, ListsEachKindInOrderWithTheCountsAndTheDiagramRule) {
  ReaderUnderTest t;
  ASSERT_TRUE(t.accesser.SetRepositoryString("/data/Model.tlp"));
  EXPECT_EQ(t.accesser.ProductRootGuid(), "{ROOT}");

  auto top = t.accesser.GetChildItems(kObjectPackage, 0);
  ASSERT_TRUE(top);
  EXPECT_EQ(Names(*top), std::vector<std::string>{"Model"}) << "the product root is left out at the top only";
  EXPECT_TRUE((*top)[0]->IsRoot());
  // Below package 2 lie one package (3), two elements with ParentID 0 (1 and 3) and two diagrams
  // with ParentID 0 (30 and 31). Both notes and diagram 32 have an element as parent and count
  // there.
  EXPECT_EQ((*top)[0]->GetChildCount(), 1 + 2 + 2) << "packages, elements (ParentID 0) and diagrams";

  auto model = t.accesser.GetChildItems(kObjectPackage, 2);
  ASSERT_TRUE(model);
  EXPECT_EQ(Names(*model), (std::vector<std::string>{"Reqs", "Plain", "Dorvane", "Pump", "Lonely"}))
      << "diagrams, packages, elements; a deeper Dorvane is listed";
  const auto& reqs = *(*model)[0];
  // The KDGDgm entry in styleex, "Extended::Requirements", sets the shown type, while diagram_type
  // "Custom" remains readable as the original type. Diagram 31 has no such entry in its styleex,
  // so its shown type is taken from diagram_type.
  EXPECT_EQ(reqs.GetElementType(), "Requirements Diagram");
  EXPECT_EQ(reqs.GetDiagramOriginalType(), "Custom Diagram");
  EXPECT_EQ((*model)[1]->GetElementType(), "Custom Diagram");
  EXPECT_EQ(reqs.GetTLAID(), kObjectDiagram * 1000 + 30) << "handles come from the data object";
  const auto& pump = *(*model)[3];
  EXPECT_EQ(pump.GetAlias(), "P1");
  EXPECT_EQ(pump.GetStereotype(), "entity");
  // These are object 2, diagram 32, attribute 10 and operation 20, the rows that name element 1 as
  // their parent.
  EXPECT_EQ(pump.GetChildCount(), 1 + 1 + 1 + 1) << "a note, a diagram, an attribute, an operation";
  EXPECT_EQ((*model)[4]->GetChildCount(), 1) << "kept: the count includes the note the list leaves out";

  auto lonely = t.accesser.GetChildItems(kObjectElement, 3);
  ASSERT_TRUE(lonely);
  EXPECT_TRUE(lonely->empty()) << "an empty expander, as the counts are specified";

  auto element1 = t.accesser.GetChildItems(kObjectElement, 1);
  ASSERT_TRUE(element1);
  // Diagrams come first, then attributes, then operations. The note counted for this element is
  // missing from the list.
  EXPECT_EQ(Names(*element1), (std::vector<std::string>{"Flow", "size", "run"}));
  EXPECT_EQ((*element1)[0]->GetElementType(), "Sequence Diagram");
  EXPECT_EQ((*element1)[1]->GetAlias(), "sz") << "an attribute's style is its alias";
  EXPECT_EQ((*element1)[1]->GetObjectType(), kObjectAttribute);
  EXPECT_EQ((*element1)[2]->GetElementType(), "Operation");

  auto package1 = t.accesser.GetChildItems(kObjectPackage, 1);
  ASSERT_TRUE(package1);
  // Both parents have ID 1, so a cache keyed by the ID alone would return the same list for the
  // package and for the element.
  EXPECT_NE(package1, element1) << "package and element parents are cached apart";
  EXPECT_EQ(t.accesser.GetChildItems(kObjectElement, 1), element1) << "the same list twice";
  // Taken before the cache is cleared, to check afterwards that the item lives on while someone
  // holds it.
  ProjectItemHandle kept = (*element1)[0];
  EXPECT_TRUE(t.accesser.ClearCache());
  auto again = t.accesser.GetChildItems(kObjectElement, 1);
  EXPECT_NE(again, element1) << "read anew after ClearCache";
  EXPECT_EQ(kept->GetName(), "Flow") << "a handle held across the clear stays valid";
  // Clearing the cache drops the lists but not the connection: the second read did not open
  // another one.
  EXPECT_EQ(t.opened.size(), 1u);
}

// Every level below the top, as names with their child counts.
std::vector<std::string> Tree(CAccesser& accesser, int32_t type, int32_t id, int depth = 0) {
  std::vector<std::string> out;
  auto items = accesser.GetChildItems(type, id);
  // A failed read leaves a line of its own in the result, so it cannot pass for a parent without
  // children.
  if (!items) return {"<failed>"};
  for (const auto& item : *items) {
    // Two spaces per level put the nesting into the text, so an item under the wrong parent makes
    // two trees differ even when the names agree.
    out.push_back(std::string(depth * 2, ' ') + item->GetName() + " " + item->GetElementType() + " " +
                  std::to_string(item->GetChildCount()));
    // The recursion goes down through packages and elements; diagrams, attributes and operations
    // end a branch here.
    if (item->GetObjectType() != kObjectPackage && item->GetObjectType() != kObjectElement) continue;
    for (std::string& line : Tree(accesser, item->GetObjectType(), item->GetItemID(), depth + 1))
      out.push_back(std::move(line));
  }
  return out;
}

TEST(CAccesser, AServerRepositoryIsReadAsTheSameProjectInAFile) {
  // One shape builds both projects, so that any difference between the two trees comes from the
  // reading.
  const valdo::modeltool::storage::FixtureSpec shape{.packages = 2, .requirements = 3, .relations = 1};
  const std::string server = valdo::testsupport::PgServer::Get().NewProject("picking");
  valdo::modeltool::storage::BuildFixture(server, shape);
  const std::string file = (valdo::testsupport::NewFolder("picking-file") / "same.qtl").string();
  valdo::modeltool::storage::BuildFixture(file, shape);

  CAccesser onServer;  // the platform's opener
  ASSERT_TRUE(onServer.SetRepositoryString(server));
  // The accesser refuses a .qtl name, as the table of project strings shows. It is therefore given
  // a .tlp name that passes, and the opener ignores the resulting string and opens the real file.
  CAccesser onFile([&](const std::string&) { return OpenSqliteConnection(file); });
  ASSERT_TRUE(onFile.SetRepositoryString("/data/same.tlp"));
  std::vector<std::string> tree = Tree(onServer, kObjectPackage, 0);
  // Equal trees alone would not be enough: two failed reads give the same single line and would
  // match as well.
  EXPECT_GT(tree.size(), 6u);
  EXPECT_EQ(tree, Tree(onFile, kObjectPackage, 0));
}

TEST(CAccesser, ServersThatCannotBeReadAreLoggedWithoutThePassword) {
  struct Row {
    const char* name;
    std::string project;
    const char* reason;
  };
  // The first server is turned down for its kind, the second is a PostgreSQL database just created
  // and left without a project. Both strings carry the same marked password, which the logged line
  // is searched for below.
  const Row rows[] = {
      {"other_kind", "Team --- DBType=1;Connect=Provider=SQLOLEDB.1;Password=Zq-secret;Data Source=db1", "not PostgreSQL"},
      {"no_project",
       valdo::testsupport::PgServer::Get().ProjectString(valdo::testsupport::PgServer::Get().NewDatabase("picking-empty")) +
           "Password=Zq-secret;",
       "holds no project"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testing::DebugLines debug;
    CAccesser accesser;
    EXPECT_FALSE(accesser.SetRepositoryString(r.project));
    auto lines = debug.Containing("CAccesser::SetRepositoryString ERROR [");
    // An ASSERT, because the checks below read lines[0], which does not exist when nothing was
    // logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(r.reason), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("Zq-secret"), std::string::npos) << lines[0];
  }
}

TEST(ItemListFactories, ASqliteProjectHasNoBrowserFactory) {
  ItemListSource source;
  bool opened = false;
  source.openConnection = [&](const std::string&) {
    opened = true;
    return FiveTables();
  };
  // For a SQLite project the browser factory gives null and does not call the opener, which the
  // opened flag confirms. The .tlp name further down does get a factory from the same source.
  EXPECT_EQ(CProjectBrowserItemListFactory::GetInstance("/data/Model.QTLX", source), nullptr);
  EXPECT_EQ(CProjectBrowserItemListFactory::FindInstance(), nullptr) << "no singleton remains";
  EXPECT_FALSE(opened);
  CProjectBrowserItemListFactory* browser = CProjectBrowserItemListFactory::GetInstance("/data/Model.tlp", source);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(CProjectBrowserItemListFactory::FindInstance(), browser);
  // The factories take -1 as the parent of the top level, where the accesser itself is asked with
  // 0.
  std::unique_ptr<ProjectItemList> top = browser->GetList(kObjectPackage, -1);
  ASSERT_TRUE(top);
  // Just "Model": the product root "Dorvane" is left out at the top, and the deeper package of
  // that name is not on this level. Valid indexes end at count minus one, so 1 already throws.
  EXPECT_EQ(top->GetCount(), 1);
  EXPECT_THROW(top->GetAt(1), std::out_of_range);
  // FindInstance reaches the factory from anywhere, so it would outlast this test, whose opener
  // refers to the local opened flag. Releasing it gives the next test a clean start.
  ReleaseItemListFactories();
  EXPECT_EQ(CProjectBrowserItemListFactory::FindInstance(), nullptr);
}

// Runs the picking pane over a real project that is opened in SetUp. The pane is built on first
// use, which lets a test set checks, a filter or the root before Show() brings it up and its
// levels are read.
class PickingPane : public testing::MapProject {
 protected:
  void SetUp() override {
    MapProject::SetUp();
    Open();
  }
  void TearDown() override {
    // Torn down from the outside in: first the pane, which was built on the frame, then the shared
    // factories, and the project last.
    pane_.reset();
    ReleaseItemListFactories();
    MapProject::TearDown();
  }
  CProjectTreePane& Pane() {
    if (!pane_) {
      pane_ = std::make_unique<CProjectTreePane>(*frame_);
      pane_->resize(300, 400);
    }
    return *pane_;
  }
  void Show() {
    Pane().show();
    QApplication::processEvents();
  }
  PickingTreeModel& Model() { return Pane().Model(); }
  // Finds a row only once its level has been read. Until then the index is invalid, which the
  // tests use to tell whether a level has been loaded.
  QModelIndex Row(const std::string& guid) { return Model().IndexOfGuid(guid); }
  QStringList Texts(const QModelIndex& parent) {
    QStringList out;
    for (int r = 0; r < Model().rowCount(parent); ++r) out << Model().index(r, 0, parent).data().toString();
    return out;
  }
  // Expands the rows by GUID, in order.
  void Expand(std::initializer_list<std::string> guids) {
    // Parents have to come before their children, because a row cannot be found until its parent
    // has been expanded. A failed ASSERT leaves this helper only, and the calling test goes on.
    for (const std::string& g : guids) {
      QModelIndex i = Row(g);
      ASSERT_TRUE(i.isValid()) << g;
      Pane().Tree()->expand(i);
    }
  }
  std::unique_ptr<CProjectTreePane> pane_;
};

TEST_F(PickingPane, ReadsLevelsOnDemandWithLabelsIconsAndCheckBoxes) {
  // The check is kept by GUID, so it can be set for a row that the model does not know yet and
  // shows once the row is read.
  Pane().SetItemChecked(design_.p1Guid, true);  // before its level is read
  Show();
  const QModelIndex model = Row(design_.modelGuid);
  ASSERT_TRUE(model.isValid());
  EXPECT_EQ(model.data().toString(), "Design");
  EXPECT_EQ(model.data(PickingTreeModel::ImageIndexRole).toInt(), 1) << "a root model";
  EXPECT_FALSE(model.data(Qt::CheckStateRole).isValid()) << "no box at the top";
  // The state image is 0 for no box, 1 for unchecked and 2 for checked. When the pane is not
  // editable, the next test finds 3 for unchecked and 4 for checked.
  EXPECT_EQ(model.data(PickingTreeModel::StateImageRole).toInt(), 0);
  EXPECT_FALSE(Model().IsLoaded(model));
  EXPECT_TRUE(Model().hasChildren(model));
  EXPECT_FALSE(Row(design_.pkgGuid).isValid()) << "nothing below the top read yet";

  // Counted after the top level was read, so the two expansions that follow must add exactly one
  // read each.
  const int reads = Model().ListReads();
  Expand({design_.modelGuid, design_.pkgGuid});
  EXPECT_EQ(Model().ListReads(), reads + 2);
  const QModelIndex pkg = Row(design_.pkgGuid);
  EXPECT_EQ(Texts(pkg), (QStringList{"Overview", "Sub", "P1(Pump)", "C2", "S1"}))
      << "diagrams, packages, elements; the alias in brackets";
  EXPECT_EQ(Row(design_.p1Guid).data(Qt::CheckStateRole).toInt(), Qt::Checked) << "checked before it was read";
  EXPECT_EQ(Row(design_.p1Guid).data(PickingTreeModel::StateImageRole).toInt(), 2);
  EXPECT_EQ(Row(design_.p1Guid).data(PickingTreeModel::ImageIndexRole).toInt(), 5);
  EXPECT_EQ(Row(design_.signalGuid).data(PickingTreeModel::ImageIndexRole).toInt(), 196);
  EXPECT_EQ(Row(design_.diagramGuid).data(PickingTreeModel::ImageIndexRole).toInt(), 175);
  EXPECT_EQ(Row(design_.c2Guid).data(PickingTreeModel::StateImageRole).toInt(), 1);

  Expand({design_.c2Guid});
  EXPECT_EQ(Texts(Row(design_.c2Guid)), QStringList{"size"}) << "notes never shown";
  EXPECT_FALSE(Row(design_.noteGuid).isValid());
  Pane().Tree()->collapse(Row(design_.c2Guid));
  // C2 was expanded and collapsed just before, so opening it again has to use the rows already
  // there and leave the counter alone.
  const int after = Model().ListReads();
  Expand({design_.c2Guid});
  EXPECT_EQ(Model().ListReads(), after) << "a level is read once";
}

TEST_F(PickingPane, TheUserTogglesChecksOnlyBelowTheTopAndOnlyWhileEditable) {
  Show();
  // A notification carries the GUID at index 0, the item's handle at 1 and the kind of event at 2.
  QSignalSpy notes(&Pane(), &CProjectTreePane::itemNotify);
  Expand({design_.modelGuid, design_.pkgGuid});
  QTreeView* tree = Pane().Tree();

  // Space on a top-level row, which shows no box: nothing.
  tree->setCurrentIndex(Row(design_.modelGuid));
  // Moving the current row can itself send a notification, so the spy is emptied before the key
  // press under test.
  notes.clear();
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_TRUE(notes.isEmpty());
  EXPECT_FALSE(Model().IsChecked(design_.modelGuid));

  tree->setCurrentIndex(Row(design_.c2Guid));
  // Selecting a row sends exactly one notification and leaves its check alone.
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes[0][0].toString().toStdString(), design_.c2Guid);
  EXPECT_EQ(notes[0][2].toInt(), kItemSelected);
  notes.clear();
  QTest::keyClick(tree, Qt::Key_Space);
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes[0][2].toInt(), kItemChecked);
  EXPECT_EQ(notes[0][1].value<ProjectItemHandle>()->GetName(), "C2") << "the item's handle travels with it";
  EXPECT_TRUE(Model().IsChecked(design_.c2Guid));
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(notes.last()[2].toInt(), kItemUnchecked);
  EXPECT_FALSE(Model().IsChecked(design_.c2Guid));

  Pane().SetItemChecked(design_.p1Guid, true);
  Pane().SetEditable(false);
  Expand({design_.modelGuid, design_.pkgGuid});
  EXPECT_EQ(Row(design_.p1Guid).data(PickingTreeModel::StateImageRole).toInt(), 4);
  EXPECT_EQ(Row(design_.c2Guid).data(PickingTreeModel::StateImageRole).toInt(), 3);
  tree->setCurrentIndex(Row(design_.c2Guid));
  notes.clear();
  QTest::keyClick(tree, Qt::Key_Space);
  const QRect box = tree->visualRect(Row(design_.c2Guid));
  // Aims at the check box at the left end of the row: half the row height plus 2 across and half
  // the height down. In a row 20 high that is 12 across and 10 down.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.topLeft() + QPoint(box.height() / 2 + 2, box.height() / 2));
  // The click and the key may still select the row, so selection notifications are allowed here
  // and check notifications are not.
  for (const auto& n : notes) EXPECT_EQ(n[2].toInt(), kItemSelected) << "no check notification while read-only";
  EXPECT_FALSE(Model().IsChecked(design_.c2Guid));
  // The model refuses the change too, so the lock does not depend on the tree filtering keys and
  // clicks.
  EXPECT_FALSE(Model().setData(Row(design_.c2Guid), Qt::Checked, Qt::CheckStateRole));
}

TEST_F(PickingPane, TheTypeFilterHidesBelowItsRootAndIsKeptPerPane) {
  // Set before the pane is shown, so the filter already applies when the levels are read.
  Pane().SetRootAndTypeFilter(design_.pkgGuid, {"Class", "Package"});
  Show();
  Expand({design_.modelGuid, design_.pkgGuid});
  // Without a filter this level has five rows. "Sub" goes as a package, P1 and C2 go as classes,
  // and the diagram and the signal remain.
  EXPECT_EQ(Texts(Row(design_.pkgGuid)), (QStringList{"Overview", "S1"})) << "the root itself shows, its classes do not";

  // Another pane over the same cached items, without a filter, sees everything.
  CProjectTreePane other(*frame_);
  other.show();
  QApplication::processEvents();
  for (const std::string& g : {design_.modelGuid, design_.pkgGuid}) other.Tree()->expand(other.Model().IndexOfGuid(g));
  // All five rows again: the filter belongs to the first pane and must not alter the items that
  // both panes share.
  EXPECT_EQ(other.Model().rowCount(other.Model().IndexOfGuid(design_.pkgGuid)), 5);
}

TEST_F(PickingPane, RefreshKeepsChecksAndRemoveUncheckedKeepsOnlyLinkedBranches) {
  // The attribute lies three levels below the top, so one check is enough to test that the whole
  // branch above it survives the removal.
  Pane().SetItemChecked(design_.attrGuid, true);
  Show();
  EXPECT_TRUE(Pane().RefreshTree(true));
  Pane().AllExpand();
  EXPECT_TRUE(debug_.Has("CProjectTreePane::AllExpand start"));
  EXPECT_TRUE(Row("{D0000000-0000-0000-0000-00000000000A}").isValid()) << "every level read";
  EXPECT_EQ(Row(design_.attrGuid).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  Pane().RemoveUncheckedItems();
  // An empty index stands for the invisible root, so this lists the top level. "Design", its
  // package and C2 have no check of their own and stay because they lead to the checked "size".
  EXPECT_EQ(Texts({}), QStringList{"Design"});
  EXPECT_EQ(Texts(Row(design_.pkgGuid)), QStringList{"C2"});
  EXPECT_EQ(Texts(Row(design_.c2Guid)), QStringList{"size"});
  EXPECT_FALSE(Row(design_.p1Guid).isValid());
  Pane().SetItemChecked(design_.p1Guid, true);
  EXPECT_TRUE(Model().IsChecked(design_.p1Guid)) << "a removed row's GUID is only kept in the set";
  Pane().ClearChecks();
  EXPECT_TRUE(Model().CheckedGuids().empty());
  EXPECT_EQ(Row(design_.attrGuid).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(PickingPane, TheMenuViewsADiagramAndGreysWhatDoesNotApply) {
  Show();
  Expand({design_.modelGuid, design_.pkgGuid});
  auto enabled = [&](const std::string& guid, const char* command) {
    std::unique_ptr<QMenu> menu = Pane().ContextMenuFor(Row(guid));
    QAction* a = menu->findChild<QAction*>(command);
    EXPECT_TRUE(a) << command;
    // A missing action counts as disabled after its EXPECT has failed, so the test goes on without
    // using a null pointer.
    return a && a->isEnabled();
  };
  EXPECT_FALSE(enabled(design_.p1Guid, "cmd32908")) << "View only for diagrams";
  EXPECT_TRUE(enabled(design_.diagramGuid, "cmd32908"));
  // P1 has no children to show, while C2 has the attribute "size".
  EXPECT_FALSE(enabled(design_.p1Guid, "cmd32915")) << "nothing to expand";
  EXPECT_TRUE(enabled(design_.c2Guid, "cmd32915"));
  EXPECT_FALSE(enabled(design_.p1Guid, "cmd32950")) << "no selection add-in serves the project";

  // OnView takes no argument and works on the tree's current row, so the diagram is made current
  // first.
  Pane().Tree()->setCurrentIndex(Row(design_.diagramGuid));
  Pane().OnView();
  ASSERT_TRUE(Pane().LastViewer());
  EXPECT_EQ(Pane().LastViewer()->windowTitle(), "Overview");
  EXPECT_FALSE(Pane().LastViewer()->Map()->GetImage().isNull()) << "the diagram's picture";
  Pane().LastViewer()->close();
}

TEST_F(PickingPane, TheDataLayerFactoryReadsAParentOnceUntilItsCacheIsCleared) {
  int reads = 0;
  ItemListSource source = SourceOf(*data_);
  // The original function is copied before it is replaced. Calling source.getItemList inside the
  // new one would call itself without end.
  auto read = source.getItemList;
  source.getItemList = [&](int32_t parent) {
    ++reads;
    return read(parent);
  };
  CProjectItemListFactory& factory = ItemListFactoryFor(project_, source);
  EXPECT_EQ(CProjectBrowserItemListFactory::FindInstance(), nullptr) << "our SQLite files go through the data layer";
  ASSERT_TRUE(factory.GetList(kObjectPackage, -1));
  ASSERT_TRUE(factory.GetList(kObjectPackage, -1));
  // Two lists were requested and the data layer was asked once: the second came from the cache.
  // After ClearCache the count goes up to 2.
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(factory.ClearCache());
  std::unique_ptr<ProjectItemList> top = factory.GetList(kObjectPackage, -1);
  EXPECT_EQ(reads, 2);
  ASSERT_TRUE(top);
  bool design = false;
  for (int i = 0; i < top->GetCount(); ++i) {
    ProjectItemHandle item = top->GetAt(i);
    EXPECT_NE(item->GetName(), "Dorvane") << "the requirements' model is left out";
    if (item->GetName() == "Design") {
      design = true;
      EXPECT_TRUE(item->IsRoot());
      EXPECT_FALSE(item->IsBrowserItem());
    }
  }
  // The checks on "Design" run only if the loop meets it, so without this flag a list lacking the
  // model would pass.
  EXPECT_TRUE(design);
}

}  // namespace
}  // namespace dorvane
