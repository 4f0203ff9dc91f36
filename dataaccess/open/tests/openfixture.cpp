/*
 * Builds fixture projects, as SQLite files or server databases, and gives each test a manager
 * ready to open them. SetUp fills the shared Globals() before Init, and RestartManager closes and
 * quits the manager before it runs SetUp again. NewProject and NewServerProject keep the built
 * fixture in fixture_, and SetStoredOption takes its element ID from there, so a project must be
 * built before an option is written. Exec and Value open a connection of their own on each call,
 * apart from the manager's.
 */
#include "open/tests/openfixture.h"

#include <sqlite3.h>

#include <stdexcept>

#include "idmap/guidfactory.h"
#include "mainprogramtexts.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/server.h"
#include "platform/com/factory.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {

void OpenFixture::Exec(const std::string& path, const std::string& sql) {
  if (valdo::modeltool::storage::IsServerProjectString(path)) {
    valdo::modeltool::storage::Database db(path, valdo::modeltool::storage::Database::OpenMode::Existing);
    db.execScript(sql);
    return;
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // Copied before sqlite3_free releases the text; the throw waits until the handle is closed too.
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
}

namespace {

// Doubles each single quote so the text stays one SQL literal: it's becomes 'it''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace

void OpenFixture::SetUp() {
  manager_ = valdo::com::MakeCom<TLManager>();
  GlobalVariables& g = Globals();
  // Globals() outlives the manager, so a later SetUp that finds the texts there does not store
  // them twice.
  if (g.LocalizedTextCount == 0)
    for (int i = 0; i < kLocalizedTextSize; ++i) manager_->StoreString(MainProgramText(i));
  // The repository as the connector would hand it over (no connector library beside the tests).
  if (!g.g_Repository)
    g.g_Repository = valdo::com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
  ASSERT_TRUE(manager_->Init()) << manager_->GetLastError();
}

void OpenFixture::RestartManager() {
  manager_->CloseProject(false);
  manager_->Quit();
  SetUp();
}

void OpenFixture::TearDown() {
  manager_->CloseProject(false);
  manager_->Quit();
  Globals().ActiveManager = nullptr;
}

std::string OpenFixture::NewProjectLocation() { return (valdo::testsupport::NewFolder("open") / "project.qtl").string(); }

std::string OpenFixture::NewProject(const valdo::modeltool::storage::FixtureSpec& spec, const std::string& suffix) {
  std::string path =
      suffix == ".qtl" ? NewProjectLocation() : (valdo::testsupport::NewFolder("open") / ("project" + suffix)).string();
  // Describes the latest project only: after a second build, SetStoredOption uses the second
  // project's element ID, even for the first path.
  fixture_ = valdo::modeltool::storage::BuildFixture(path, spec);
  return path;
}

void OpenFixture::SetStoredOption(const std::string& path, const std::string& name, const char* value) {
  std::string element = std::to_string(fixture_.infoElementId);
  // Deleting first leaves one row at most for the option. A null value stops here; an empty string
  // still inserts a row.
  Exec(path, "delete from t_objectproperties where Object_ID = " + element + " and Property = " + Quoted(name));
  if (value)
    Exec(path, "insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) values(" + element + ", " +
                   Quoted(name) + ", " + Quoted(value) + ", " + Quoted(GUIDFactory::GetGUID()) + ")");
}

std::string OpenFixture::NewServerProject(const valdo::modeltool::storage::FixtureSpec& spec) {
  std::string location = valdo::testsupport::PgServer::Get().NewProject("open");
  fixture_ = valdo::modeltool::storage::BuildFixture(location, spec);
  return location;
}

std::string OpenFixture::Value(const std::string& path, const std::string& select) {
  if (valdo::modeltool::storage::IsServerProjectString(path)) {
    valdo::modeltool::storage::Database db(path, valdo::modeltool::storage::Database::OpenMode::Existing);
    auto st = db.prepare(select, false);
    return st.step() ? st.text(0) : std::string();
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    // An SQL NULL comes back as a null pointer, which std::string cannot take, so it reads as ""
    // like a missing row.
    out = text ? reinterpret_cast<const char*>(text) : "";
  }
  // Finalized before the close, because sqlite3_close refuses a connection that still has open
  // statements.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

}  // namespace tessaly::testing
