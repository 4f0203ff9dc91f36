// A small project opened by the real data-access module, whose requirements the search tests
// give values of their own: the stored columns and tags are written before the open, the
// rest is set on the objects in memory (nothing is saved).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "apptesting.h"
#include "data/columns/userattributes.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/variant.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

class SearchProject : public ::testing::Test {
 protected:
  static constexpr int kRequirements = 6;

  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "project.qtlx").string();
    fixture_ = valdo::modeltool::storage::BuildFixture(
        path_, {.packages = 1, .requirements = kRequirements, .tagsPerRequirement = 6, .relations = 0,
                .historyPerRequirement = 1});
  }
  void TearDown() override {
    if (open_) {
      if (session_.m_pUserAttributes) session_.m_pUserAttributes->Attach(nullptr);
      data_.m_pManager->CloseProject(false);
    }
  }

  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::string ObjectId(int row) const { return std::to_string(fixture_.requirementIds.at(row)); }
  // Stored values the objects cannot be given in memory: author, creation and change.
  void Stored(int row, const std::string& author, const std::string& created, const std::string& modifiedBy,
              const std::string& modified) {
    Sql("update t_object set Author = '" + author + "', CreatedDate = '" + created + "' where Object_ID = " +
        ObjectId(row));
    Sql("update t_objectproperties set Value = '" + modifiedBy +
        "' where Property = 'LastModifiedUser' and Object_ID = " + ObjectId(row));
    Sql("update t_objectproperties set Value = '" + modified +
        "' where Property = 'LastModifiedDate' and Object_ID = " + ObjectId(row));
  }
  void Open() {
    ASSERT_TRUE(data_.m_pManager->OpenProjectWithDialog(path_)) << data_.GetLastError();
    open_ = true;
    for (int64_t id : fixture_.requirementIds)
      handles_.push_back(data_.m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(id)));
  }
  // User-defined attributes of the open project, loaded into the session.
  void DefineUserAttributes(const std::vector<std::pair<int32_t, std::string>>& definitions) {
    std::vector<std::unique_ptr<CUserAttribute>> owned;
    std::vector<const CUserAttribute*> list;
    for (auto& [number, name] : definitions) {
      owned.push_back(std::make_unique<CUserAttribute>(number));
      owned.back()->SetName(name);
      list.push_back(owned.back().get());
    }
    session_.m_pUserAttributes->Attach(data_.m_pManager);
    session_.m_pUserAttributes->SaveDefinitions(list);
  }
  valdo::com::ComPtr<tessaly::_Requirement> Requirement(int row) {
    return data_.GetElementByTLAID(handles_.at(row)).As<tessaly::_Requirement>();
  }
  static double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return valdo::com::OleDateFromParts(y, mo, d, h, mi, s);
  }

  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  DorvaneSession session_;
  MessageBoxes boxes_;
  CDorvaneData data_{session_};
  std::vector<int32_t> handles_;
  bool open_ = false;
};

}  // namespace dorvane::testing
