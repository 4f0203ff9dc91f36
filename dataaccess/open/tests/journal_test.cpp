// The open's journal check against real writers in other processes: a writer killed in the
// middle of its saves leaves a project that opens with every completed save, and an open
// during another program's write waits for it instead of refusing the file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "debugcapture.h"
#include "open/openproject.h"
#include "open/projectstring.h"
#include "open/tests/openfixture.h"
#include "platform/win/file_attributes.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {
namespace {

namespace storage = valdo::modeltool::storage;
using std::chrono::milliseconds;

const storage::FixtureSpec kProject{.packages = 2, .requirements = 10, .tagsPerRequirement = 4, .relations = 0,
                                    .historyPerRequirement = 0};

// The other user: tessaly_project_writer with its output in a file of its own.
class Writer {
 public:
  Writer(const std::string& path, const std::string& mode, const std::string& argument)
      : output_((valdo::testsupport::NewFolder("writer") / "out.txt").string()) {
    valdo::win::ProcessOptions options;
    options.outputFile = output_;
    process_ = valdo::win::Process::Start({PROJECT_WRITER_PATH, path, mode, argument}, options);
  }
  ~Writer() {
    process_->Terminate();
    process_->Wait(milliseconds(5000));
  }
  std::string Output() const {
    std::ifstream in(output_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits until the output holds text (at most 30 s).
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 1500; ++i) {
      if (Output().find(text) != std::string::npos) return true;
      if (process_->Wait(milliseconds(0))) return Output().find(text) != std::string::npos;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }
  void Kill() {
    process_->Terminate();
    process_->Wait(milliseconds(5000));
  }
  // The numbers of the saves it reported as completed.
  std::set<int> Saved() const {
    std::istringstream lines(Output());
    std::set<int> saved;
    std::string word;
    int n = 0;
    while (lines >> word >> n)
      if (word == "saved") saved.insert(n);
    return saved;
  }

 private:
  std::string output_;
  std::unique_ptr<valdo::win::Process> process_;
};

class JournalCheck : public OpenFixture {};

// Killed at three points of its run, the writer's completed saves are all there, whole, and
// the file is sound; the open does not refuse it.
TEST_F(JournalCheck, KilledWriterLeavesAProjectThatOpens) {
  for (int kills : {1, 7, 25}) {
    std::string path = NewProject(kProject);
    std::set<int> saved;
    {
      Writer writer(path, "save", std::to_string(fixture_.packageIds[0]));
      ASSERT_TRUE(writer.WaitFor("saved " + std::to_string(kills) + "\n")) << writer.Output();
      writer.Kill();
      saved = writer.Saved();
    }
    ASSERT_GE(saved.size(), static_cast<size_t>(kills));
    EXPECT_EQ(Value(path, "pragma integrity_check"), "ok");
    for (int n : saved) {
      std::string name = "'Saved " + std::to_string(n) + "'";
      EXPECT_EQ(Value(path, "select count(*) from t_object where Name = " + name), "1") << n;
      EXPECT_EQ(Value(path, "select count(*) from t_objectproperties where \"Value\" = " + name), "5") << n;
    }
    EXPECT_TRUE(Open(path)) << manager_->GetLastError();
    EXPECT_EQ(manager_->GetLastError(), "");
    EXPECT_EQ(Value(path, "pragma integrity_check"), "ok");
    RestartManager();
  }
}

// On a file and on a server database alike, a writer killed with SIGKILL loses none of the
// saves it reported.
class KilledWriter : public OpenFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledWriter, LosesNothingThatWasCommitted) {
  const bool server = GetParam();
  std::string path = server ? NewServerProject(kProject) : NewProject(kProject);
  std::set<int> saved;
  {
    Writer writer(path, "save", std::to_string(fixture_.packageIds[0]));
    ASSERT_TRUE(writer.WaitFor("saved 12\n")) << writer.Output();
    writer.Kill();
    saved = writer.Saved();
  }
  ASSERT_GE(saved.size(), 12u);
  const std::string all = Value(path, "select count(*) from t_object where Name like 'Saved %'");
  // Beyond the reported saves at most the one the kill cut short (each call commits on its own).
  EXPECT_TRUE(all == std::to_string(saved.size()) || all == std::to_string(saved.size() + 1)) << all;
  for (int n : saved) {
    std::string name = "'Saved " + std::to_string(n) + "'";
    EXPECT_EQ(Value(path, "select count(*) from t_object where Name = " + name), "1") << n;
    EXPECT_EQ(Value(path, "select count(*) from t_objectproperties where \"Value\" = " + name), "5") << n;
  }
  EXPECT_TRUE(Open(path)) << manager_->GetLastError();
}

INSTANTIATE_TEST_SUITE_P(Backends, KilledWriter, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Server" : "File"); });

// A writer in the rollback journal killed inside its transaction leaves a hot "-journal": the
// open rolls it back and goes on.
TEST_F(JournalCheck, HotJournalOfAKilledWriterIsRolledBack) {
  std::string path = NewProject(kProject);
  std::string before = Value(path, "select group_concat(Name) from t_object where Object_Type = 'Requirement'");
  {
    Writer writer(path, "hold", "60000");
    ASSERT_TRUE(writer.WaitFor("writing")) << writer.Output();
    writer.Kill();
  }
  ASSERT_TRUE(valdo::win::FileExists(path + "-journal"));
  EXPECT_TRUE(Open(path)) << manager_->GetLastError();
  EXPECT_EQ(manager_->GetLastError(), "");
  EXPECT_EQ(Value(path, "select group_concat(Name) from t_object where Object_Type = 'Requirement'"), before);
  EXPECT_EQ(Value(path, "pragma integrity_check"), "ok");
}

// The open waits for a write that ends within the check's wait and sees what it wrote.
TEST_F(JournalCheck, OpenDuringAnotherProcessWriteWaitsAndSucceeds) {
  std::string path = NewProject(kProject);
  Writer writer(path, "hold", "1000");
  ASSERT_TRUE(writer.WaitFor("writing")) << writer.Output();
  EXPECT_TRUE(Open(path)) << manager_->GetLastError();
  EXPECT_EQ(manager_->GetLastError(), "");
  EXPECT_NE(writer.Output().find("done"), std::string::npos) << "the open did not wait for the write";
}

// A journal that no writer holds is removed; only a writer that keeps the file past the wait
// refuses it, and only for ".qtl" files.
TEST_F(JournalCheck, OnlyAHeldQtlFileIsRefused) {
  std::string qtl = NewProject(kProject);
  std::ofstream(qtl + "-journal") << "";
  EXPECT_EQ(ErrorNumberOf([&] { CheckJournalFile(qtl); }), 0);
  EXPECT_FALSE(valdo::win::FileExists(qtl + "-journal"));
  for (const auto& [project, raised] : {std::pair{qtl + ";DorvaneRoot=Model", -1},
                                        std::pair{NewProject(kProject, ".qtlx"), 0}}) {
    std::string file = ProjectString::FilePath(project);
    Writer writer(file, "hold", "20000");
    ASSERT_TRUE(writer.WaitFor("writing")) << writer.Output();
    EXPECT_EQ(ErrorNumberOf([&project = project] { CheckJournalFile(project); }), raised) << project;
  }
}

}  // namespace
}  // namespace tessaly::testing
