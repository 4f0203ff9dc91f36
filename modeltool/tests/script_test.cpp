// The script host drives login, user locks and a diagram export through "TL.Repository".
#include <gtest/gtest.h>

#include <cstdlib>

#include "security_fixture.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {
namespace {

#ifdef SCRIPTHOST_PATH
// Runs the script in a process of its own, so the calls go through CreateObject and not through
// the C++ interfaces.
TEST_P(SecureProjectTest, ScriptHostDrivesLoginLocksAndADiagramExport) {
  auto folder = testsupport::NewFolder("script");
  std::string image = (folder / "map.png").string();
  // The arguments are alice's login, the image path, the project without a login and bob's login,
  // in that order. Bob is refused the lock while alice holds it and gets it after her release.
  // Both boxes start on the same rectangle, and the layout runs before the export.
  std::string script = R"(
let alice = CreateObject("TL.Repository")
assert alice.OpenFile(arg(1))
assert alice.ChangeLoginUser("bob", "not bob's") == false
assert alice.GetLastError() == "WrongPassword"
assert alice.GetCurrentLoginUser(false) == "alice"
let bob = CreateObject("TL.Repository")
assert bob.OpenFile(arg(3)) == false
assert bob.GetLastError() == "WrongPassword"
assert bob.OpenFile(arg(4))
let model = alice.Models.GetAt(0)
let req = model.Elements.AddNew("REQ001 - Locked", "Requirement")
req.Update
let other = model.Elements.AddNew("REQ002 - Related", "Requirement")
other.Update
let link = req.Connectors.AddNew("", "Dependency")
link.SupplierID = other.ElementID
link.Update
assert req.ApplyUserLock()
let theirs = bob.GetElementByID(req.ElementID)
assert theirs.ApplyUserLock() == false
print theirs.GetLastError()
assert req.ReleaseUserLock()
assert theirs.ApplyUserLock()
let diagram = model.Diagrams.AddNew("Map", "Custom")
diagram.Update
let a = diagram.DiagramObjects.AddNew("l=10;r=170;t=-10;b=-52;", "")
a.ElementID = req.ElementID
a.Update
let b = diagram.DiagramObjects.AddNew("l=10;r=170;t=-10;b=-52;", "")
b.ElementID = other.ElementID
b.Update
let project = alice.GetProjectInterface()
assert project.LayoutDiagram(diagram.DiagramGUID, 131072, 4, 20, 20, true)
assert project.ExportDiagramImage(diagram.DiagramGUID, arg(2), 0)
print "done"
)";
  testsupport::WriteFile(folder / "run.txt", script);
  std::string out = (folder / "out.txt").string();
  // The single quotes keep the semicolons of the project strings from ending the shell command.
  // Error output joins the same file, so a failed assert shows in the message below.
  std::string command = std::string(SCRIPTHOST_PATH) + " " + (folder / "run.txt").string() + " '" + WithLogin("alice", "a-pass") +
                        "' '" + image + "' '" + path_ + "' '" + WithLogin("bob", "b-pass") + "' > " + out + " 2>&1";
  int rc = std::system(command.c_str());
  std::string output = testsupport::ReadFile(out);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("The Element is locked by Alice Archer."), std::string::npos) << output;
  EXPECT_NE(output.find("done"), std::string::npos) << output;
  // A PNG file begins with these eight bytes. The escape \x89 ends before the P, which is no
  // hexadecimal digit.
  EXPECT_EQ(testsupport::ReadFile(image).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}
#endif

}  // namespace
}  // namespace valdo::modeltool::testing
