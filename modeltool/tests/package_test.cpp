/*
 * Exercises packages through the automation objects, above all the tie between a package and the
 * element stored for it. Update on a package has to create that element or bring it into line, and
 * deleting a package has to clear the whole tree below it. A model at the top is the exception, a
 * package without an element. Results are read back partly through the objects and partly with
 * SQL.
 */
#include <gtest/gtest.h>

#include "repository_fixture.h"

namespace valdo::modeltool::testing {
namespace {

TEST_P(RepositoryTest, CreatingAPackageCreatesItsElement) {
  auto model = Model();
  EXPECT_FALSE(model->get_Element()) << "a model has no package element";
  auto pkg = model->get_Packages()->AddNew("Requirements", "Package").As<IPackage>();
  EXPECT_FALSE(pkg->get_Element()) << "not stored yet";
  // Notes and alias are set before the first Update, so that one call must write them to the new
  // element as well.
  pkg->put_Notes("line 1\r\nline 2");
  pkg->put_Alias("REQ");
  pkg->Update();
  auto el = pkg->get_Element();
  ASSERT_TRUE(el);
  EXPECT_EQ(el->get_Type(), "Package");
  EXPECT_EQ(el->get_Name(), "Requirements");
  // Package and element share one GUID, which is why GetElementByGuid finds the element from the
  // package's GUID at the end. The element's PackageID is the parent package, not the package it
  // stands for.
  EXPECT_EQ(el->get_ElementGUID(), pkg->get_PackageGUID());
  EXPECT_EQ(el->get_PackageID(), model->get_PackageID());
  EXPECT_EQ(el->get_Alias(), "REQ");
  EXPECT_EQ(el->get_Notes(), "line 1\r\nline 2");
  // The link back from the element is pdata1, which holds the package's ID. It is checked both as
  // text and cast to a number.
  EXPECT_EQ(Body(Query("select pdata1, cast(pdata1 as int) = " + std::to_string(pkg->get_PackageID()) +
                       " as same from t_object where Object_Type = 'Package'")),
            "<Result><Data><Row><pdata1>" + std::to_string(pkg->get_PackageID()) +
                "</pdata1><same>1</same></Row></Data></Result>");
  EXPECT_EQ(repo_->GetElementByGuid(pkg->get_PackageGUID())->get_ElementID(), el->get_ElementID());
}

TEST_P(RepositoryTest, RenamingAndMovingAPackageKeepsItsElementInStep) {
  auto a = AddPackage(Model(), "A");
  auto b = AddPackage(Model(), "B");
  a->put_Name("A2");
  // A is moved below B by its parent ID alone. One Update has to carry name, parent and position
  // over to the element.
  a->put_ParentID(b->get_PackageID());
  a->put_TreePos(4);
  a->Update();
  auto el = a->get_Element();
  EXPECT_EQ(el->get_Name(), "A2");
  EXPECT_EQ(el->get_PackageID(), b->get_PackageID());
  EXPECT_EQ(el->get_TreePos(), 4);
  EXPECT_EQ(b->get_Packages()->get_Count(), 1);
}

TEST_P(RepositoryTest, DeletingAPackageRemovesWhatHangsBelowIt) {
  auto top = AddPackage(Model(), "Top");
  auto inner = AddPackage(top, "Inner");
  auto req = AddElement(inner, "R");
  AddTag(req, "t", "v");
  auto child = req->get_Elements()->AddNew("Child", "Requirement").As<IElement>();
  child->Update();
  auto models = Model()->get_Packages();
  // Top is the model's only package. Below it are an inner package, a requirement with a tag, and
  // a child element of that requirement.
  models->DeleteAt(0, true);
  // The count falls without a Refresh.
  EXPECT_EQ(models->get_Count(), 0);
  EXPECT_EQ(Body(Query("select count(*) as n from t_object")),
            "<Result><Data><Row><n>0</n></Row></Data></Result>");
  EXPECT_EQ(Body(Query("select count(*) as n from t_objectproperties")),
            "<Result><Data><Row><n>0</n></Row></Data></Result>");
  // The one row left is the model itself. It has no element, so t_object above is empty.
  EXPECT_EQ(Body(Query("select count(*) as n from t_package")),
            "<Result><Data><Row><n>1</n></Row></Data></Result>");
}

TEST_P(RepositoryTest, ModelsAreAddedAtTheTop) {
  auto models = repo_->get_Models();
  auto m = models->AddNew("Dorvane", "Package").As<IPackage>();
  m->Update();
  EXPECT_EQ(m->get_ParentID(), 0);
  EXPECT_TRUE(models->GetByName("Dorvane"));
  // After the Refresh there are two: the model the project started with and the new one.
  models->Refresh();
  EXPECT_EQ(models->get_Count(), 2);
}

// The refused Update throws and also leaves its message in GetLastError. The ID stays 0, as no row
// was created.
TEST_P(RepositoryTest, APackageNeedsAName) {
  auto p = Model()->get_Packages()->AddNew("", "Package").As<IPackage>();
  EXPECT_THROW(p->Update(), com::Error);
  EXPECT_EQ(p->GetLastError(), "A package needs a name.");
  EXPECT_EQ(p->get_PackageID(), 0);
}

}  // namespace
}  // namespace valdo::modeltool::testing
