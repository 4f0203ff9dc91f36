/*
 * Tests the helpers that work on project rows directly, without the automation objects. The first
 * two tests are pure string work: the lock mark inside a style string, and the parsing of
 * stereotype lists. The package tests insert rows into a new project inside a transaction, commit,
 * and then query the tables to see which rows were made or removed.
 */
#include "project_rows.h"

#include <gtest/gtest.h>

#include "modeltool/storage/database.h"
#include "test_files.h"

namespace valdo::modeltool::storage {
namespace {

using testing::Count;

// The mark is moved to the front and the other items keep their order. Unlocking writes
// Locked=false; instead of dropping the item. In "BCol=-1;Locked=true;LWth=1;" the old mark is
// taken out of the middle; in "X=1;Locked=true" it is recognised without a closing semicolon.
// Repeated marks shrink to one, so StyleHasLock has a single value to read.
TEST(LockMarkTest, MarkIsTheFirstItemAndReplacesAnOldOne) {
  struct Case {
    const char* style;
    bool locked;
    const char* result;
  } cases[] = {
      {"", true, "Locked=true;"},
      {"", false, "Locked=false;"},
      {"BCol=-1;LWth=1;", true, "Locked=true;BCol=-1;LWth=1;"},
      {"BCol=-1;Locked=true;LWth=1;", false, "Locked=false;BCol=-1;LWth=1;"},
      {"Locked=false;Locked=true;", true, "Locked=true;"},
      {"X=1;Locked=true", false, "Locked=false;X=1;"},
  };
  for (const auto& c : cases) {
    std::string s = StyleWithLock(c.style, c.locked);
    EXPECT_EQ(s, c.result) << c.style;
    EXPECT_EQ(StyleHasLock(s), c.locked) << c.style;
  }
}

TEST(StereotypeTest, ListAndDescription) {
  // Blanks around a name are trimmed and empty entries are dropped, so this text with three commas
  // yields two entries.
  auto entries = ParseStereotypeList(" functional , SysML1.4::requirement,,");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "functional");
  EXPECT_EQ(entries[0].qualified, "");
  // The name is what follows "::", and the full text is kept as the qualified name. Without a "::"
  // the qualified name stays empty, and the description then has no FQName item.
  EXPECT_EQ(entries[1].name, "requirement");
  EXPECT_EQ(entries[1].qualified, "SysML1.4::requirement");
  EXPECT_EQ(StereotypeDescription(entries),
            "@STEREO;Name=functional;Name=requirement;FQName=SysML1.4::requirement;@ENDSTEREO;");
}

TEST(PackageRowsTest, PackageBelowAParentHasItsElement) {
  Database db(testing::NewBaseProject("pkgrow"), Database::OpenMode::Existing);
  Transaction tx(db);
  // Parent 0 makes this package a model. The last argument is the position, checked below as the
  // element's TPos.
  int64_t model = InsertPackageRow(db, "Top", 0, 0);
  int64_t child = InsertPackageRow(db, "Child", model, 3);
  tx.commit();
  EXPECT_EQ(PackageElementId(db, model), 0) << "a model has no package element";
  int64_t el = PackageElementId(db, child);
  ASSERT_NE(el, 0);
  auto st = db.prepare(
      "select o.Name, o.Package_ID, o.TPos, o.tl_guid = p.tl_guid, o.pdata1 from t_object o, "
      "t_package p where o.Object_ID = ? and p.Package_ID = ?");
  st.bind(1, el).bind(2, child);
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "Child");
  EXPECT_EQ(st.int64(1), model);
  EXPECT_EQ(st.int64(2), 3);
  EXPECT_EQ(st.int64(3), 1) << "same GUID as the package";
  EXPECT_EQ(st.text(4), std::to_string(child));
}

TEST(PackageRowsTest, DeletingAPackageRemovesEverythingBelowIt) {
  Database db(testing::NewBaseProject("pkgdelete"), Database::OpenMode::Existing);
  Transaction tx(db);
  int64_t model = InsertPackageRow(db, "Top", 0, 0);
  int64_t keep = InsertPackageRow(db, "Keep", model, 0);
  int64_t gone = InsertPackageRow(db, "Gone", model, 0);
  int64_t inner = InsertPackageRow(db, "Inner", gone, 0);
  // Adds a requirement with one property and one constraint. The ID has to be read right after the
  // insert into t_object, before the next two inserts produce IDs of their own.
  auto add = [&](int64_t package, int64_t parent) {
    db.prepare("insert into t_object(Object_Type, Name, Package_ID, ParentID) values('Requirement', 'r', ?, ?)")
        .bind(1, package)
        .bind(2, parent)
        .run();
    int64_t id = db.lastInsertId();
    db.prepare("insert into t_objectproperties(Object_ID, Property) values(?, 'tag')").bind(1, id).run();
    db.prepare("insert into t_objectconstraint(Object_ID) values(?)").bind(1, id).run();
    return id;
  };
  int64_t kept = add(keep, 0);
  int64_t top = add(gone, 0);
  int64_t nested = add(inner, 0);
  // A child element of nested, in the same package.
  add(inner, nested);
  // One end of this connector survives the deletion and the other doesn't. The connector must go
  // all the same, together with its tag.
  db.prepare("insert into t_connector(Start_Object_ID, End_Object_ID) values(?, ?)").bind(1, kept).bind(2, top).run();
  // Here lastInsertId is the connector's ID, so this statement must directly follow the insert
  // above. The diagram and its object below depend on the same order.
  db.prepare("insert into t_connectortag(ElementID, Property) values(?, 'Dirty')").bind(1, db.lastInsertId()).run();
  db.prepare("insert into t_diagram(Package_ID) values(?)").bind(1, inner).run();
  db.prepare("insert into t_diagramobjects(Diagram_ID, Object_ID) values(?, ?)").bind(1, db.lastInsertId()).bind(2, nested).run();
  tx.commit();

  Transaction del(db);
  // Gone holds one requirement directly and two more in Inner, so of the four requirements only
  // the one in Keep is left.
  DeletePackageTree(db, gone);
  del.commit();

  EXPECT_EQ(Count(db, "select count(*) from t_package"), 3);  // Model, Top, Keep
  EXPECT_EQ(Count(db, "select count(*) from t_object where Object_Type = 'Requirement'"), 1);
  // The element of Keep. Top is a model and has none, and those of Gone and Inner are deleted.
  EXPECT_EQ(Count(db, "select count(*) from t_object where Object_Type = 'Package'"), 1);
  EXPECT_EQ(Count(db, "select count(*) from t_objectproperties"), 1);
  EXPECT_EQ(Count(db, "select count(*) from t_objectconstraint"), 1);
  EXPECT_EQ(Count(db, "select count(*) from t_connector"), 0);
  EXPECT_EQ(Count(db, "select count(*) from t_connectortag"), 0);
  EXPECT_EQ(Count(db, "select count(*) from t_diagram"), 0);
  EXPECT_EQ(Count(db, "select count(*) from t_diagramobjects"), 0);
  EXPECT_NE(PackageElementId(db, keep), 0);
}

}  // namespace
}  // namespace valdo::modeltool::storage
