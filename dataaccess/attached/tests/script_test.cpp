// The script host adds a comment and a file to a requirement through the built module and
// lists them.
#include <gtest/gtest.h>

#include <fstream>

#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace {

struct ScriptRun {
  int exitCode = -1;
  std::string printed;
};

// Runs the script host with the script and its arguments, waits up to 60 seconds and returns the
// exit code with everything printed. A run that does not exit by itself is recorded as a failure,
// but the output is still returned so the caller can show it.
ScriptRun RunScript(const char* script, std::vector<std::string> arguments) {
  // Every run writes to this one path, so the output is read back before the next run starts.
  std::string output = (valdo::testsupport::SandboxDir() / "attached-script-output.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = output;
  std::vector<std::string> command{SCRIPTHOST_PATH, script};
  command.insert(command.end(), arguments.begin(), arguments.end());
  valdo::win::RunResult r = valdo::win::RunProcess(command, std::chrono::seconds(60), options);
  EXPECT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  return {r.exitCode, valdo::testsupport::ReadFile(output)};
}

// Each name gets its own folder, so the tests share no project. One requirement is enough for the
// scripts.
std::string NewProject(const char* name) {
  std::string project = (valdo::testsupport::NewFolder(name) / "project.qtl").string();
  valdo::modeltool::storage::BuildFixture(
      project, {.packages = 1, .requirements = 1, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
  return project;
}

TEST(AttachedScript, AddsACommentToARequirementAndListsIt) {
  ScriptRun run = RunScript(COMMENTS_SCRIPT_PATH, {NewProject("comments-script")});
  EXPECT_EQ(run.exitCode, 0) << run.printed;
  // Comparing the whole output also checks the order of the steps and reading beyond the last
  // comment, which yields Nothing and an error text.
  EXPECT_EQ(run.printed,
            "before 0\n"
            "saved True []\n"
            "listed 1\n"
            "comment script [Too vague: which users?] 0\n"
            "beyond Nothing Subscript out of range\n"
            "reopened 1 script [Too vague: which users?]\n");
}

TEST(AttachedScript, AddsAFileToARequirementAndListsIt) {
  const std::string project = NewProject("files-script");
  const std::string file = (valdo::testsupport::SandboxDir() / "specification.txt").string();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // script runs. Its 12 bytes are the 12 that ends the last expected line.
  std::ofstream(file) << "twelve bytes";
  ScriptRun run = RunScript(FILES_SCRIPT_PATH, {project, file});
  EXPECT_EQ(run.exitCode, 0) << run.printed;
  EXPECT_EQ(run.printed,
            "before 0\n"
            "saved True [] False\n"
            "reopened 1 Specification D-12 [chapter 2] 12\n");
}

}  // namespace
