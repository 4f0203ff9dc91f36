// "TL.Repository" as other deliverables reach it: created by ProgID from the registered module,
// called by name and by the DISPIDs of the add-in contract, and driven by the script host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "modeltool/ids.h"
#include "platform/com/factory.h"
#include "repository_fixture.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {
namespace {

using com::Variant;

// Two independent tests, each on a fresh base project, look at the repository from outside its
// module. The first walks a chain in which every returned dispatch object is the target of the
// next call, then reaches the same package again by ID and by GUID, so that numbers and names
// check each other. The second leaves all calls to a child process and judges it by exit code and
// captured output; it is built only where SCRIPTHOST_PATH is defined.
TEST(ServerTest, CreatedByProgIdAndCalledByDispid) {
  std::string path = NewBaseProject("server");
  auto repo = com::CreateInstance<IRepository>(kProgIdRepository);
  com::IDispatch* d = repo.Get();
  EXPECT_TRUE(com::CallMethod(d, "OpenFile", {Variant(path)}).ToBool());
  // The typed interface and the DISPIDs are used on one object, so the GUID read through 98 must
  // equal what get_ProjectGUID returns.
  EXPECT_EQ(com::Invoke(d, 34, com::DISPATCH_PROPERTYGET).ToInt32(), kDefaultLibraryVersion);
  EXPECT_EQ(com::Invoke(d, 98, com::DISPATCH_PROPERTYGET).ToString(), repo->get_ProjectGUID());
  std::string xml = com::Invoke(d, 92, com::DISPATCH_METHOD, {Variant("select Name from t_package")}).ToString();
  EXPECT_NE(xml.find("<Name>Model</Name>"), std::string::npos) << xml;

  // Models (1) -> GetAt (0) -> package name (1) and child packages (2).
  auto models = com::Invoke(d, 1, com::DISPATCH_PROPERTYGET).ToDispatch();
  // DISPIDs belong to the object asked: 1 is Models on the repository, the count on this
  // collection and the name on a package.
  EXPECT_EQ(com::Invoke(models.Get(), 1, com::DISPATCH_PROPERTYGET).ToInt32(), 1);
  auto model = com::Invoke(models.Get(), 0, com::DISPATCH_METHOD, {Variant(int32_t{0})}).ToDispatch();
  EXPECT_EQ(com::Invoke(model.Get(), 1, com::DISPATCH_PROPERTYGET).ToString(), "Model");
  auto children = com::Invoke(model.Get(), 2, com::DISPATCH_PROPERTYGET).ToDispatch();
  auto pkg = com::CallMethod(children.Get(), "AddNew", {Variant("P"), Variant("Package")}).ToDispatch();
  // AddNew alone is not the end of the creation: Update comes before the element's ID and GUID are
  // read for the lookups below.
  com::CallMethod(pkg.Get(), "Update");
  auto pkgElement = com::Invoke(pkg.Get(), 26, com::DISPATCH_PROPERTYGET).ToDispatch();
  int32_t elementId = com::Invoke(pkgElement.Get(), 47, com::DISPATCH_PROPERTYGET).ToInt32();
  std::string guid = com::Invoke(pkgElement.Get(), 17, com::DISPATCH_PROPERTYGET).ToString();
  EXPECT_EQ(com::Invoke(pkgElement.Get(), 36, com::DISPATCH_PROPERTYGET).ToString(), "Package");

  // Element by ID (12) and by GUID (55), package by GUID (26).
  auto byId = com::Invoke(d, 12, com::DISPATCH_METHOD, {Variant(elementId)}).ToDispatch();
  // Reading by name what was fetched by number confirms that 47 was the ElementID and 17 the
  // ElementGUID.
  EXPECT_EQ(com::GetProperty(byId.Get(), "ElementGUID").ToString(), guid);
  auto byGuid = com::Invoke(d, 55, com::DISPATCH_METHOD, {Variant(guid)}).ToDispatch();
  EXPECT_EQ(com::GetProperty(byGuid.Get(), "ElementID").ToInt32(), elementId);
  // A package and its element share one GUID, so the value read from the element also finds the
  // package.
  auto pkgByGuid = com::Invoke(d, 26, com::DISPATCH_METHOD, {Variant(guid)}).ToDispatch();
  EXPECT_EQ(com::GetProperty(pkgByGuid.Get(), "packageGUID").ToString(), guid);

  // Tagged values (11) of the element: add, then find by name (5) and read (3, 4).
  auto tags = com::Invoke(byId.Get(), 11, com::DISPATCH_PROPERTYGET).ToDispatch();
  auto tag = com::CallMethod(tags.Get(), "AddNew", {Variant("RootPackageID"), Variant("TaggedValue")}).ToDispatch();
  com::PutProperty(tag.Get(), "Value", Variant("x"));
  com::CallMethod(tag.Get(), "Update");
  // The search runs on the collection fetched before AddNew, which must therefore show the later
  // addition.
  auto found = com::Invoke(tags.Get(), 5, com::DISPATCH_METHOD, {Variant("RootPackageID")}).ToDispatch();
  EXPECT_EQ(com::Invoke(found.Get(), 4, com::DISPATCH_PROPERTYGET).ToString(), "x");
  // An unknown name gives an empty object here, while an unknown element ID raises an error.
  EXPECT_FALSE(com::Invoke(tags.Get(), 5, com::DISPATCH_METHOD, {Variant("nothing")}).ToDispatch());

  // A raised error crosses by name with the tool's number and text.
  try {
    com::CallMethod(d, "GetElementByID", {Variant(int32_t{987654})});
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Code(), kToolError);
    EXPECT_NE(e.Description().find("987654"), std::string::npos);
  }
  // The text stays readable after the exception has been caught.
  EXPECT_NE(com::CallMethod(d, "GetLastError").ToString().find("987654"), std::string::npos);
  // Each kind answers only its own interface.
  EXPECT_TRUE(pkg.As<IPackage>());
  EXPECT_FALSE(pkg.As<IElement>());
  EXPECT_FALSE(byId.As<IPackage>());
}

#ifdef SCRIPTHOST_PATH
TEST(ServerTest, ScriptHostDrivesTheRepositoryByName) {
  std::string path = NewBaseProject("script");
  auto folder = testsupport::NewFolder("scriptrun");
  // The host gets the script file and then the project path, so arg(1) is the project.
  std::string script = R"(
let repo = CreateObject("TL.Repository")
assert repo.OpenFile(arg(1))
assert repo.RepositoryType == "SL3"
let model = repo.Models.GetAt(0)
let pkg = model.Packages.AddNew("Requirements", "Package")
pkg.Update
let req = pkg.Elements.AddNew("REQ001 - First", "Requirement")
req.Status = "Proposed"
req.Update
let tag = req.TaggedValues.AddNew("RequirementID", "TaggedValue")
tag.Value = "REQ001"
tag.Update
print repo.SQLQuery("select o.Name, t.Property, t.Value from t_object o, t_objectproperties t where t.Object_ID = o.Object_ID and o.Object_Type = 'Requirement'")
assert pkg.Element.ElementGUID == pkg.PackageGUID
print "done"
repo.CloseFile
)";
  testsupport::WriteFile(folder / "run.txt", script);
  std::string out = (folder / "out.txt").string();
  // Errors go into the same file as the output, so a failed run shows its reason in the assertion
  // message.
  std::string command = std::string(SCRIPTHOST_PATH) + " " + (folder / "run.txt").string() + " " +
                        path + " > " + out + " 2>&1";
  int rc = std::system(command.c_str());
  std::string output = testsupport::ReadFile(out);
  ASSERT_EQ(rc, 0) << output;
  // The closing Data tag directly after the single Row proves that the join found exactly one
  // tagged value.
  EXPECT_NE(output.find("<Result><Data><Row><Name>REQ001 - First</Name><Property>RequirementID"
                        "</Property><Value>REQ001</Value></Row></Data></Result>"),
            std::string::npos)
      << output;
  // The script prints this after its last assert, so the word shows that the GUID comparison
  // passed.
  EXPECT_NE(output.find("done"), std::string::npos) << output;
}
#endif

}  // namespace
}  // namespace valdo::modeltool::testing
