// Test helper: a manager object over a project made by the stand-in and opened as the
// library's repository, with the texts of the main program's table that the special packages
// use, a reader of the project's rows, and the library's per-project state put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends.h"
#include "debugcapture.h"
#include "manager/tlmanager.h"
#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "package/tests/openproject.h"
#include "requirement/projectsettings.h"

namespace tessaly::testing {

namespace storage = valdo::modeltool::storage;

// Whether some captured line contains the text.
inline bool Logged(const CapturedDebugOutput& log, std::string_view text) {
  for (const std::string& line : log.lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class ManagerProject : public ::testing::Test {
 protected:
  // Where the project goes: a new file here, a new server database in OnBackends.
  virtual std::string NewProjectLocation() { return (valdo::testsupport::NewFolder("manager") / "project.qtl").string(); }

  // A project with the model "Dorvane", its information package and the root package.
  void SetUp() override { Open(true); }
  void TearDown() override {
    manager_.Reset();
    GlobalVariables& g = Globals();
    g.WorkPackage.Reset();
    g.WorkPackageTLAID = 0;
    g.SpecialStatuses = {};
    g.AddIDInDescriptionFlag = g.DiagramFrameFlag = g.AddCategoryPrefixFlag = g.AddPackageIDFlag = false;
    g.SysMLMode = false;
    g.SysMLProfileVersion.clear();
    g.DirectConnection.reset();
    g.ActiveManager = nullptr;
    CloseLibraryRepository();
  }

  // withDorvane false: a base project with only the tool's first model.
  void Open(bool withDorvane, const std::string& login = {}) {
    if (manager_) TearDown();
    path_ = NewProjectLocation();
    if (withDorvane)
      fixture_ = storage::BuildFixture(path_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 2,
                                               .relations = 0, .historyPerRequirement = 0});
    else
      storage::CreateBaseProject(path_);
    Reopen(login);
  }
  void Reopen(const std::string& login = {}) {
    CloseLibraryRepository();
    OpenAsLibraryRepository(valdo::modeltool::testing::WithProjectItems(path_, login));
    GlobalVariables& g = Globals();
    g.LocalizedTextTable[4] = "Please don't delete or modify this package.";
    g.LocalizedTextTable[15] = "Trash";
    g.LocalizedTextTable[49] = "Requirements";
    g.LocalizedTextTable[50] = "Use Cases";
    manager_ = valdo::com::MakeCom<TLManager>();
  }

  std::vector<std::vector<std::string>> Rows(const std::string& select) const {
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    storage::Statement st = db.prepare(select, false);
    std::vector<std::vector<std::string>> rows;
    while (st.step()) {
      std::vector<std::string> row;
      for (int i = 0; i < st.columnCount(); ++i) row.push_back(st.isNull(i) ? "<null>" : st.text(i));
      rows.push_back(std::move(row));
    }
    return rows;
  }
  std::string Value(const std::string& select) const {
    auto rows = Rows(select);
    return rows.empty() ? std::string() : rows.front().front();
  }
  // Value and notes of the information element's tagged values of that name, in stored order.
  std::vector<std::vector<std::string>> StoredOption(const std::string& name) const {
    return Rows("select p.\"Value\", p.Notes from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID "
                "where o.Name = '##DorvaneInfo##' and p.Property = '" + name + "' order by p.PropertyID");
  }
  bool InfoElementLocked() const {
    return Value("select Style from t_object where Name = '##DorvaneInfo##'").find("Locked=true;") != std::string::npos;
  }

  std::string path_;
  storage::FixtureProject fixture_;
  valdo::com::ComPtr<TLManager> manager_;
};

}  // namespace tessaly::testing
