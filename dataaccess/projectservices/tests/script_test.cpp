// The script host takes and compares a baseline through the manager, out of process.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "modeltool/storage/fixture.h"
#include "platform/text/utf.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace {

// Starts the script host as a separate process on a freshly built project and lets the script take
// a baseline, rename a requirement and compare. The test then judges the run from outside: by its
// exit code, its captured output, and the comparison file it leaves behind.
TEST(BaselineScript, CreatesAndComparesABaseline) {
  std::filesystem::path folder = valdo::testsupport::NewFolder("script");
  std::string project = (folder / "project.qtl").string(), comparison = (folder / "compare.xml").string();
  auto fixture = valdo::modeltool::storage::BuildFixture(
      project, {.packages = 1, .requirements = 3, .tagsPerRequirement = 1, .relations = 0, .historyPerRequirement = 0});
  std::string output = (folder / "script-output.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = output;
  valdo::win::RunResult r = valdo::win::RunProcess(
      {SCRIPTHOST_PATH, BASELINE_SCRIPT_PATH, project, comparison, std::to_string(fixture.requirementIds[1])},
      std::chrono::seconds(120), options);
  // Checked before the exit code, which has a meaning only if the process ended by itself within
  // the 120 seconds.
  ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  std::string printed = valdo::testsupport::ReadFile(output);
  ASSERT_EQ(r.exitCode, 0) << printed;
  EXPECT_NE(printed.find("Open True \n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Compare True \n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("name=\"Script baseline\" version=\"1.0\" notes=\"made by a script\""), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Notes made by a script\nDone\n"), std::string::npos) << printed;

  std::ifstream in(comparison, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bytes.size(), 2u);
  // The comparison is UTF-16 little endian with a byte order mark. The mark is cut off before the
  // text is converted for the parser.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(valdo::text::Utf16LeBytesToUtf8(bytes.substr(2)).c_str()));
  pugi::xml_node changed = doc.select_node("//Element[@name='Changed by the script'][@status='Changed']").node();
  ASSERT_TRUE(changed);
  pugi::xml_node name = changed.child("Properties").find_child_by_attribute("Property", "name", "Name");
  EXPECT_STREQ(name.attribute("model").value(), "Changed by the script");
  // The model side has the new name while the baseline side keeps the earlier one, so the baseline
  // was taken before the rename.
  EXPECT_STRNE(name.attribute("baseline").value(), "Changed by the script");
}

}  // namespace
