/*
 * Builds a project from a FixtureSpec on a given backend, then opens it again by its path and
 * counts rows with SQL. The expectations therefore rest on what was stored, not only on the IDs
 * that BuildFixture returned.
 */
#include "modeltool/storage/fixture.h"

#include <gtest/gtest.h>

#include "modeltool/storage/database.h"
#include "modeltool/storage/schema.h"
#include "backends.h"
#include "test_files.h"

namespace valdo::modeltool::storage {
namespace {

using testing::Backend;
using testing::Count;

class FixtureTest : public ::testing::TestWithParam<Backend> {};

TEST_P(FixtureTest, BuildsTheShapeItWasAskedFor) {
  std::string path = testing::NewLocation(GetParam(), "fixture");
  FixtureSpec spec;
  spec.packages = 4;
  spec.requirements = 10;
  spec.tagsPerRequirement = 8;
  spec.relations = 5;
  spec.historyPerRequirement = 2;
  FixtureProject p = BuildFixture(path, spec);
  Database db(path, Database::OpenMode::Existing);
  CheckSchema(db);
  EXPECT_EQ(p.packageIds.size(), 4u);
  EXPECT_EQ(p.requirementIds.size(), 10u);
  EXPECT_EQ(Count(db, "select count(*) from t_object where Object_Type = 'Requirement'"), 10);
  // 10 requirements with 8 tags each give 80. The join to t_object keeps out properties of other
  // objects, such as the version property of the information package looked up below.
  EXPECT_EQ(Count(db, "select count(*) from t_objectproperties o, t_object e where o.Object_ID = "
                      "e.Object_ID and e.Object_Type = 'Requirement'"),
            80);
  // Each history entry is stored as a constraint row: 10 requirements times 2 entries.
  EXPECT_EQ(Count(db, "select count(*) from t_objectconstraint"), 20);
  // A connector from an element to itself would not be counted, so each of the 5 relations must
  // join two different elements.
  EXPECT_EQ(Count(db, "select count(*) from t_connector where Start_Object_ID <> End_Object_ID"), 5);
  // The information package as the library finds it: by name, with its options.
  EXPECT_EQ(Count(db, "select count(*) from t_objectproperties, t_object where "
                      "t_objectproperties.Object_ID = t_object.Object_ID and t_object.object_type "
                      "= 'Package' and t_object.name = '##DorvaneInfo##' and "
                      "t_objectproperties.property = 'DorvaneDBVersion' and "
                      "t_objectproperties.value = '100'"),
            1);
  EXPECT_EQ(Count(db, "select count(*) from t_package where Name = 'Dorvane' and Parent_ID = 0"), 1);
  // The first returned ID must belong to requirement number 1, whose number is padded to five
  // digits in the name.
  auto st = db.prepare("select Name from t_object where Object_ID = ?");
  st.bind(1, p.requirementIds.front());
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "REQ00001 - Requirement 1");
}

VALDO_ON_BOTH_BACKENDS(FixtureTest);

}  // namespace
}  // namespace valdo::modeltool::storage
