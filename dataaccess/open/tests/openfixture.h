// Test helper: a manager as the main program makes it (the 67 texts, Init) and project files
// (files or server databases) made by the stand-in to open with it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "manager/tlmanager.h"
#include "modeltool/storage/fixture.h"

namespace tessaly::testing {

class OpenFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Where NewProject puts a ".qtl" project: a new file here, a new server database in OnBackends.
  virtual std::string NewProjectLocation();
  // A new fixture project (FixtureSpec) at NewProjectLocation; with another suffix, a file in a
  // folder of its own whose path ends in it.
  std::string NewProject(const valdo::modeltool::storage::FixtureSpec& spec, const std::string& suffix = ".qtl");
  // A new fixture project in a new database of the test server; its server project string.
  std::string NewServerProject(const valdo::modeltool::storage::FixtureSpec& spec);
  // Writes an option of the information package directly (none deletes it).
  void SetStoredOption(const std::string& path, const std::string& name, const char* value);
  // The first column of the first row over a connection of its own ("" when none); the path
  // may be a server project string.
  static std::string Value(const std::string& path, const std::string& select);
  // Runs SQL of the backend's own dialect on the project (a file or a server project string).
  static void Exec(const std::string& path, const std::string& sql);

  // Quits the manager and makes a new one, as a new run of the main program does.
  void RestartManager();
  bool Open(const std::string& projectString) { return manager_->OpenProjectWithDialog(projectString); }

  valdo::com::ComPtr<TLManager> manager_;
  valdo::modeltool::storage::FixtureProject fixture_;
};

}  // namespace tessaly::testing
