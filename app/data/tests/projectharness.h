// What the open and close tests drive the central data object with: the real module behind a
// manager that passes its calls on (interceptingmanager.h), message boxes answered by script,
// a main window that records what it is told, a package chooser that answers by script, and
// project files made by the stand-in's fixture builder.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/packagechooser.h"
#include "data/projectshell.h"
#include "interceptingmanager.h"
#include "modeltool/collection.h"
#include "modeltool/ids.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "platform/win/message_box.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

// Message boxes answered by script (apptesting.h).
using ScriptedBoxes = MessageBoxes;

// The main window as the open sees it.
class RecordingShell : public ProjectShell {
 public:
  std::vector<std::string> titles;
  std::vector<std::string> recent;
  std::vector<std::string> baselinePane;
  std::vector<std::pair<int, int64_t>> updates;
  bool recentListFails = false;

  void SetProjectTitle(const std::string& title) override { titles.push_back(title); }
  void AddToRecentFileList(const std::string& projectString) override {
    if (recentListFails) throw std::runtime_error("recent list is full");
    recent.push_back(projectString);
  }
  int64_t MainWindowHandle() const override { return 0; }
  void SetBaselinePaneText(const std::string& name) override { baselinePane.push_back(name); }
  void UpdateAllViews(int kind, int64_t hintValue) override { updates.emplace_back(kind, hintValue); }
};

// A package chooser that answers DoModal from a script of (button, tool package id) pairs;
// an empty script cancels.
class ScriptedChooser : public PackageChooser {
 public:
  struct Script {
    std::deque<std::pair<int, int32_t>> answers;
    std::vector<uint32_t> titles;
    int shown = 0;
  };
  explicit ScriptedChooser(std::shared_ptr<Script> script) : script_(std::move(script)) {}

  void SetTitle(uint32_t stringId) override { script_->titles.push_back(stringId); }
  void EnableAddNew(bool) override {}
  void SetCheckText(uint32_t) override {}
  void SetCheck(bool) override {}
  void AllowModelRoot() override {}
  void SetRootPackage(valdo::com::ComPtr<tessaly::_Package>) override {}
  void SetInitialPackage(int32_t) override {}
  void SetSelectionPath(std::vector<int32_t>) override {}
  int DoModal() override {
    ++script_->shown;
    if (script_->answers.empty()) return valdo::win::IDCANCEL;
    auto [button, id] = script_->answers.front();
    script_->answers.pop_front();
    if (button == valdo::win::IDOK) selected_ = id;
    return button;
  }
  int32_t GetSelectedPackageID() const override { return selected_; }
  bool GetCheck() const override { return false; }

 private:
  std::shared_ptr<Script> script_;
  int32_t selected_ = 0;
};

// The central data object over the real module, its manager seen through an
// InterceptingManager, with a recording main window and a scripted chooser.
class DataHarness {
 public:
  DataHarness() {
    CDorvaneData::Startup startup;
    startup.createManager = [this] {
      auto real = valdo::com::CreateInstance<tessaly::_TLManager>(tessaly::kProgIdTLManager);
      manager = valdo::com::MakeCom<InterceptingManager>(real);
      return valdo::com::ComPtr<tessaly::_TLManager>(manager.Get());
    };
    startup.is64BitTool = [] { return false; };
    data = std::make_unique<CDorvaneData>(session, std::move(startup));
    data->SetShell(&shell);
    data->m_dialogs.createPackageChooser = [script = chooser](CDorvaneData&) {
      return std::make_unique<ScriptedChooser>(script);
    };
    data->LoadAppSettings();
  }
  ~DataHarness() {
    data.reset();
    manager.Reset();
  }

  DorvaneSession session;
  RecordingShell shell;
  std::shared_ptr<ScriptedChooser::Script> chooser = std::make_shared<ScriptedChooser::Script>();
  valdo::com::ComPtr<InterceptingManager> manager;
  std::unique_ptr<CDorvaneData> data;
};

inline std::string NewFixture(const std::string& name, valdo::modeltool::storage::FixtureSpec spec = {
                                                           .packages = 2, .requirements = 6, .tagsPerRequirement = 2,
                                                           .relations = 0, .historyPerRequirement = 0}) {
  std::string path = (valdo::testsupport::NewFolder(name) / (name + ".qtl")).string();
  valdo::modeltool::storage::BuildFixture(path, spec);
  return path;
}

// A project the tool made on its own: one model "Model", no information package.
inline std::string NewToolProject(const std::string& name, const std::string& ending = ".qtl") {
  std::string path = (valdo::testsupport::NewFolder(name) / (name + ending)).string();
  valdo::modeltool::storage::CreateBaseProject(path);
  return path;
}

// Options written into a project through the library alone, before a test opens it. The
// library's first open of a fixture adds its work and trash packages; this one stores them.
inline void StoreOptions(const std::string& path,
                         std::initializer_list<std::pair<const char*, const char*>> options) {
  DataHarness h;
  ASSERT_TRUE(h.data->m_pManager->OpenProjectWithDialog(path)) << h.data->GetLastError();
  for (const auto& [key, value] : options) EXPECT_TRUE(h.data->m_pManager->SetOption(key, value)) << key;
  h.data->m_pManager->SaveSetting();
  h.data->m_pManager->CloseProject(false);
}

// A fixture the library has opened once, so that opening it writes nothing by itself.
inline std::string SettledFixture(const std::string& name) {
  std::string path = NewFixture(name);
  StoreOptions(path, {});
  return path;
}

// A package made below another (parent 0: in the first model) through the tool; its id.
inline int32_t AddPackageUnder(const std::string& path, int64_t parentId, const std::string& name) {
  namespace tool = valdo::modeltool;
  auto repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
  EXPECT_TRUE(repository->OpenFile(path));
  auto parent = parentId ? repository->GetPackageByID(static_cast<int32_t>(parentId))
                         : repository->get_Models()->GetAt(0).As<tool::IPackage>();
  auto package = parent->get_Packages()->AddNew(name, "Package").As<tool::IPackage>();
  package->Update();
  int32_t id = package->get_PackageID();
  repository->Exit();
  return id;
}
inline int32_t AddModelPackage(const std::string& path, const std::string& name) { return AddPackageUnder(path, 0, name); }

// One SQL statement run by the sqlite3 shell; its output.
inline std::string Sqlite(const std::string& path, const std::string& sql) {
  std::filesystem::path out = valdo::testsupport::NewFolder("sqlite") / "out.txt";
  valdo::win::ProcessOptions options;
  options.outputFile = out.string();
  valdo::win::RunResult r = valdo::win::RunProcess({"sqlite3", path, sql}, std::chrono::seconds(30), options);
  EXPECT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  EXPECT_EQ(r.exitCode, 0) << valdo::testsupport::ReadFile(out);
  return valdo::testsupport::ReadFile(out);
}

// The project options as stored: the information package element's tagged values.
inline std::string StoredOptions(const std::string& path) {
  return Sqlite(path, "select Property, \"Value\", Notes from t_objectproperties where Object_ID = (select Object_ID "
                      "from t_object where Name = '##DorvaneInfo##') order by Property");
}

inline int CountPackagesNamed(const std::string& path, const std::string& name) {
  return std::stoi(Sqlite(path, "select count(*) from t_package where Name = '" + name + "'"));
}

inline std::string StoredOption(const std::string& path, const std::string& name) {
  std::string out = Sqlite(path, "select \"Value\" from t_objectproperties where Property = '" + name +
                                     "' and Object_ID = (select Object_ID from t_object where Name = '##DorvaneInfo##')");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace dorvane::testing
