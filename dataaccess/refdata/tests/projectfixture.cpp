/*
 * Gives each test a newly created project and points the library's globals at it, then clears them
 * again at the end. SetUp chooses the location, creates the base project there and opens it as
 * g_Repository, and the other methods rely on that order. Statements run through the open
 * repository, while results are read over a separate connection on path_, so a check sees what was
 * stored and not what the repository object holds.
 */
#include "projectfixture.h"

#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "modeltool/ids.h"
#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/database.h"
#include "platform/com/factory.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {

namespace storage = valdo::modeltool::storage;

std::string ProjectFixture::NewProjectLocation() {
  return (valdo::testsupport::NewFolder("project") / "project.qtl").string();
}

void ProjectFixture::SetUp() {
  path_ = NewProjectLocation();
  storage::CreateBaseProject(path_);
  GlobalVariables& g = Globals();
  g.g_Repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
  ASSERT_TRUE(g.g_Repository->OpenFile(path_)) << g.g_Repository->GetLastError();
  GlobalFunctions::SetDBTypeByRepositoryType();
  g.LocalizedTextTable[62] = "Requirement";
  g.LocalizedTextTable[66] = "Functional";
}

void ProjectFixture::TearDown() {
  GlobalVariables& g = Globals();
  // The globals outlive a test, so a connection, flag or type list left here would reach the next
  // one in the same process.
  g.DirectConnection.reset();
  g.ProjectReferenceData.reset();
  g.SysMLMode = false;
  g.TargetObjectTypes = "'Requirement'";
  direct_.reset();
  if (g.g_Repository) g.g_Repository->Exit();
  g.g_Repository.Reset();
}

void ProjectFixture::Sql(const std::string& statement) { Globals().g_Repository->Execute(statement); }

std::vector<std::vector<std::string>> ProjectFixture::Rows(const std::string& select) const {
  storage::Database db(path_, storage::Database::OpenMode::Existing);
  storage::Statement st = db.prepare(select, false);
  std::vector<std::vector<std::string>> rows;
  while (st.step()) {
    std::vector<std::string> row;
    // The marker keeps NULL apart from an empty text, which text() alone might not.
    for (int i = 0; i < st.columnCount(); ++i) row.push_back(st.isNull(i) ? "<null>" : st.text(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ProjectFixture::Value(const std::string& select) const {
  auto rows = Rows(select);
  return rows.empty() ? std::string() : rows.front().front();
}

DbConnection* ProjectFixture::Direct() {
  if (!direct_) direct_ = OpenDirectConnection(path_);
  return direct_.get();
}

}  // namespace tessaly::testing
