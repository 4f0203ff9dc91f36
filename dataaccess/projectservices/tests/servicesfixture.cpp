#include "projectservices/tests/servicesfixture.h"

#include <sqlite3.h>

#include <stdexcept>

#include "manager/globalvariables.h"

namespace tessaly::testing {

void ServicesFixture::SetUp() { OpenFixture::SetUp(); }

void ServicesFixture::OpenProject(const valdo::modeltool::storage::FixtureSpec& spec) {
  path_ = NewProject(spec);
  ASSERT_TRUE(Open(path_)) << manager_->GetLastError();
  ASSERT_TRUE(Globals().TrashPackage) << "the open sets the trash package";
}

std::string ServicesFixture::Rows(const std::string& select) const {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (!out.empty()) out += ";";
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* text = sqlite3_column_text(st, i);
        out += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

void ServicesFixture::Exec(const std::string& statement) const {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  char* error = nullptr;
  int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
}

valdo::com::ComPtr<valdo::modeltool::IElement> ServicesFixture::Requirement(size_t index) const {
  return Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds.at(index)));
}

std::string ServicesFixture::TrashGuid() const { return Globals().TrashPackage->get_PackageGUID(); }

}  // namespace tessaly::testing
