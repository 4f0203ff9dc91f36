// A fixture project opened by the central data object on the real module, with the approve and
// finish statuses set, and a host that records view updates and walks a list of handles.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "apptesting.h"
#include "controls/dialoghost.h"
#include "data/dorvanedata.h"
#include "modeltool/storage/fixture.h"
#include "shell/dorvanehint.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

// The list window's walk over fixed rows: the next row below the focused one whose
// requirement is finished; a kind-3 update moves the focus. `stuck` keeps the focus still.
class RecordingHost : public DialogHost {
 public:
  explicit RecordingHost(CDorvaneData& data) : data_(data) {}
  void UpdateAllViews(int kind, int32_t handle) override {
    updates.emplace_back(kind, handle);
    if (kind != hint::kSelectElement || stuck) return;
    auto it = std::find(rows.begin(), rows.end(), handle);
    if (it != rows.end()) focus = static_cast<int>(it - rows.begin());
  }
  int32_t GetAdjacentListItem(int32_t, bool finishedOnly) override {
    ++asked;
    for (size_t i = focus + 1; i < rows.size(); ++i) {
      auto r = data_.GetElementByTLAID(rows[i]).As<tessaly::_Requirement>();
      if (answerAnyway || (r && (!finishedOnly || r->get_IsFinished()))) return rows[i];
    }
    return 0;
  }
  int Count(int kind) const {
    return static_cast<int>(std::count_if(updates.begin(), updates.end(), [&](auto& u) { return u.first == kind; }));
  }

  std::vector<int32_t> rows;
  int focus = -1;
  bool stuck = false;
  bool answerAnyway = false;  // answers rows whatever their state, as a list out of date does
  int asked = 0;
  std::vector<std::pair<int, int32_t>> updates;

 private:
  CDorvaneData& data_;
};

class DialogProject : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "project.qtlx").string();
    fixture_ = valdo::modeltool::storage::BuildFixture(
        path_, {.packages = 1, .requirements = 5, .tagsPerRequirement = 6, .relations = 0, .historyPerRequirement = 0});
  }
  void TearDown() override {
    if (open_) data_.m_pManager->CloseProject(false);
  }

  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::string SqlText(const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    std::string out;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* o, int n, char** v, char**) {
          auto& s = *static_cast<std::string*>(o);
          for (int i = 0; i < n; ++i) s += (s.empty() ? "" : "|") + std::string(v[i] ? v[i] : "");
          return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
  }
  // Statuses per requirement, in fixture order, before the project opens; the library reads
  // the finished flag of a project it opens from the element's tag. `finished` overrides which
  // rows carry it (by default those in the finish status "Done").
  void Statuses(const std::vector<std::string>& statuses, std::vector<bool> finished = {}) {
    for (size_t i = 0; i < statuses.size(); ++i) {
      const std::string id = std::to_string(fixture_.requirementIds[i]);
      const bool done = i < finished.size() ? finished[i] : statuses[i] == "Done";
      Sql("update t_object set Status = '" + statuses[i] + "' where Object_ID = " + id);
      Sql(std::string("update t_objectproperties set Value = '") + (done ? "True" : "False") +
          "' where Property = 'IsFinished' and Object_ID = " + id);
    }
  }
  void Open(const std::string& approve = "Approved", const std::string& finish = "Done") {
    ASSERT_TRUE(data_.m_pManager->OpenProjectWithDialog(path_)) << data_.GetLastError();
    open_ = true;
    ASSERT_TRUE(data_.m_pManager->SetOption("ApproveStatus", approve));
    ASSERT_TRUE(data_.m_pManager->SetOption("FinishStatus", finish));
    session_.OptionMap["ApproveStatus"] = approve;
    session_.OptionMap["FinishStatus"] = finish;
    session_.m_strLoginUserName = "reviewer";
    for (int64_t id : fixture_.requirementIds)
      host_.rows.push_back(data_.m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(id)));
  }
  valdo::com::ComPtr<tessaly::_Requirement> Requirement(int row) {
    return data_.GetElementByTLAID(host_.rows.at(row)).As<tessaly::_Requirement>();
  }
  std::string StatusOf(int row) {
    return SqlText("select Status from t_object where Object_ID = " + std::to_string(fixture_.requirementIds.at(row)));
  }
  std::vector<std::string> Boxes() const { return boxes_.Texts(); }

  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  DorvaneSession session_;
  MessageBoxes boxes_;
  CDorvaneData data_{session_};
  RecordingHost host_{data_};
  bool open_ = false;
};

}  // namespace dorvane::testing
