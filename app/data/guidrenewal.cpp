/*
 * Gives the rows of a project database new GUIDs in one SQLite transaction, so a file is renewed
 * whole or left as it was. The project GUID comes first, then the tables row by row, then the
 * packages with their elements, and the stereotypes last. Renewing the packages yields a map from
 * old to new GUIDs, which then repoints the information package's tags that refer to packages by
 * GUID. Failed statements and failed draws travel as RenewalFailure up to RenewProjectFileGuids,
 * which rolls back and answers false.
 */
#include "data/guidrenewal.h"

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/dorvanedata.h"
#include "data/guidfactory.h"
#include "data/projectshell.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace {

// The tables renewed row by row, in this order: each row's key, and the update that gives the
// row so keyed a new GUID. Keys are read whole before the first update.
struct RowRenewal {
  const char* select;
  const char* update;
};
// Elements of type Package are left out of the t_object entry, because RenewPackages must give
// them the same GUID as their t_package row.
constexpr RowRenewal kRowsBeforePackages[] = {
    {"select ID from t_attribute", "update t_attribute set tl_guid=? where ID=?"},
    {"select PropertyID from t_attributetag", "update t_attributetag set tl_guid=? where PropertyID=?"},
    {"select Connector_ID from t_connector", "update t_connector set tl_guid=? where Connector_ID=?"},
    {"select PropertyID from t_connectortag", "update t_connectortag set tl_guid=? where PropertyID=?"},
    {"select Diagram_ID from t_diagram", "update t_diagram set tl_guid=? where Diagram_ID=?"},
    {"select Object_ID from t_object where not object_type = 'Package'",
     "update t_object set tl_guid=? where Object_ID=?"},
    {"select PropertyID from t_objectproperties", "update t_objectproperties set tl_guid=? where PropertyID=?"},
    // Several scenarios of one element: each row its own GUID.
    {"select rowid from t_objectscenarios", "update t_objectscenarios set tl_guid=? where rowid=?"},
    {"select OperationID from t_operation", "update t_operation set tl_guid=? where OperationID=?"},
    {"select rowid from t_operationparams", "update t_operationparams set tl_guid=? where rowid=?"},
    {"select PropertyID from t_operationtag", "update t_operationtag set tl_guid=? where PropertyID=?"},
};
constexpr RowRenewal kStereotypes = {"select rowid from t_stereotypes", "update t_stereotypes set tl_guid=? where rowid=?"};

constexpr const char* kProjectGuidUpdate = "update usys_system set Value=? where property = 'ProjectGUID'";
constexpr const char* kRootPackageTag =
    "select t_package.Package_ID, t_objectproperties.PropertyID from t_object, t_objectproperties, t_package "
    "where t_object.Object_ID = t_objectproperties.Object_ID and t_objectproperties.value = t_package.tl_guid "
    "and t_object.name = '##DorvaneInfo##' and t_object.object_type = 'Package' "
    "and t_objectproperties.property = 'RootPackageID'";
constexpr const char* kPackages = "select Package_ID, tl_guid from t_package";
constexpr const char* kPackageUpdate = "update t_package set tl_guid=? where Package_ID=?";
constexpr const char* kPackageElementUpdate = "update t_object set tl_guid=? where PDATA1=?";
// Every tag of the information package that holds a package GUID.
constexpr const char* kInfoPackageTags =
    "select t_objectproperties.PropertyID, t_objectproperties.value from t_object, t_objectproperties "
    "where t_object.Object_ID = t_objectproperties.Object_ID and t_object.name = '##DorvaneInfo##' "
    "and t_object.object_type = 'Package'";
constexpr const char* kTagValueUpdate = "update t_objectproperties set value=? where PropertyID=?";

// A failed statement or GUID draw: the renewal rolls back.
struct RenewalFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Owns the connection. Each Statement must be gone before its Database, since sqlite3_close
// refuses to close a connection with statements still open.
class Database {
 public:
  ~Database() {
    if (db_) sqlite3_close(db_);
  }
  int Open(const std::string& path) {
    // Without the create flag a wrong path fails instead of leaving a new empty file. NOMUTEX
    // means the connection must not be used by two threads at once. SQLite may hand back a handle
    // even when opening fails, and the destructor closes that one too.
    return sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  sqlite3* Handle() const { return db_; }
  std::string Error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }
  void Execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw RenewalFailure(std::string(sql) + ": " + Error());
  }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(Database& db, const char* sql) : db_(db), sql_(sql) {
    int rc = sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr);
    // The destructor doesn't run when the constructor throws, but nothing leaks: a failed prepare
    // leaves stmt_ null.
    if (rc != SQLITE_OK) throw RenewalFailure(sql_ + ": " + db.Error());
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // True for a row, false at the end.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw RenewalFailure(sql_ + ": " + db_.Error());
  }
  // One run of an update: binds the new text and the row's key, steps to the end, resets.
  void Run(const std::string& text) {
    Bind(1, text);
    Finish();
  }
  template <class Key>
  void Run(const std::string& text, const Key& key) {
    Bind(1, text);
    Bind(2, key);
    Finish();
  }
  int64_t Integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, column)) : std::string();
  }

 private:
  void Bind(int index, const std::string& text) {
    // SQLITE_STATIC makes SQLite keep the pointer without a copy, so the text must outlive the
    // run. It does, because Run steps to the end before it returns, even when a caller passes a
    // temporary.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  void Finish() {
    while (Step()) {
    }
    // Without the reset the next Run could not bind new values to the same statement.
    sqlite3_reset(stmt_);
  }

  Database& db_;
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

std::string NewGuid() {
  std::string guid;
  valdo::com::HRESULT hr = CGUIDFactory::NewGuidString(guid);
  if (valdo::com::FAILED(hr)) throw RenewalFailure("no new GUID (" + std::to_string(hr) + ")");
  return guid;
}

// The rows done of all rows to renew, told every so many rows.
class RowCount {
 public:
  RowCount(const RenewalProgress& report, int64_t total) : report_(report), total_(total) {}
  void Step() {
    // With 450 rows the callback hears 200 and 400 from here, and End reports the closing 450.
    if (++done_ % kEvery == 0 && report_) report_(done_, total_);
  }
  void End() const {
    if (report_) report_(done_, total_);
  }

 private:
  static constexpr int64_t kEvery = 200;
  // Only a reference, so the callback must live as long as the count.
  const RenewalProgress& report_;
  int64_t total_;
  int64_t done_ = 0;
};

int64_t CountRows(Database& db, const std::string& select) {
  // The select is wrapped as a subquery, so the total counts exactly the rows the renewal will
  // walk. Statement copies the SQL, which lets the temporary string go.
  Statement s(db, ("select count(*) from (" + select + ")").c_str());
  return s.Step() ? s.Integer(0) : 0;
}

std::vector<int64_t> Keys(Database& db, const char* select) {
  std::vector<int64_t> keys;
  Statement s(db, select);
  while (s.Step()) keys.push_back(s.Integer(0));
  return keys;
}

void RenewRows(Database& db, const RowRenewal& rows, RowCount& count) {
  std::vector<int64_t> keys = Keys(db, rows.select);
  Statement update(db, rows.update);
  for (int64_t key : keys) {
    update.Run(NewGuid(), key);
    count.Step();
  }
}

// Packages and their elements; answers the new GUID of each old package GUID.
std::map<std::string, std::string> RenewPackages(Database& db, RowCount& count) {
  // IDs and old GUIDs are read before the first update, since the updates overwrite the GUIDs the
  // map needs as its keys.
  std::vector<std::pair<int64_t, std::string>> packages;
  {
    Statement s(db, kPackages);
    while (s.Step()) packages.emplace_back(s.Integer(0), s.Text(1));
  }
  Statement package(db, kPackageUpdate);
  Statement element(db, kPackageElementUpdate);
  std::map<std::string, std::string> renewed;
  for (const auto& [id, oldGuid] : packages) {
    std::string guid = NewGuid();
    package.Run(guid, id);
    // The element whose PDATA1 holds the package's ID gets the same GUID, so the two rows keep
    // matching.
    element.Run(guid, id);
    // An empty old GUID stays out of the map, or every tag with an empty value would be pointed at
    // that package. If two packages share an old GUID, the later one wins.
    if (!oldGuid.empty()) renewed[oldGuid] = guid;
    count.Step();
  }
  return renewed;
}

// Tags whose value is no old package GUID keep it. The matches are gathered first, so the table
// isn't updated while the select still runs over it.
void RepointInfoPackageTags(Database& db, const std::map<std::string, std::string>& renewed) {
  std::vector<std::pair<int64_t, std::string>> tags;
  {
    Statement s(db, kInfoPackageTags);
    while (s.Step()) {
      auto it = renewed.find(s.Text(1));
      if (it != renewed.end()) tags.emplace_back(s.Integer(0), it->second);
    }
  }
  Statement update(db, kTagValueUpdate);
  for (const auto& [propertyId, guid] : tags) update.Run(guid, propertyId);
}

void Renew(Database& db, const RenewalProgress& progress) {
  int64_t total = 0;
  // Counting costs one query per table, so it is done only when someone listens. The project GUID
  // and the repointed tags are in neither the total nor the steps, so the last report has done
  // equal to total.
  if (progress) {
    for (const RowRenewal& rows : kRowsBeforePackages) total += CountRows(db, rows.select);
    total += CountRows(db, kPackages) + CountRows(db, kStereotypes.select);
  }
  RowCount count(progress, total);
  {
    Statement project(db, kProjectGuidUpdate);
    project.Run(NewGuid());
  }
  for (const RowRenewal& rows : kRowsBeforePackages) RenewRows(db, rows, count);
  {
    // This must run before the packages are renewed: the query joins the tag's value to
    // t_package.tl_guid, and the two differ until the tags are repointed. The result is only
    // logged.
    Statement root(db, kRootPackageTag);
    if (root.Step()) TraceLog("TLManager::RenewGUID RootPackageID exist");
  }
  // The argument is evaluated first, so the packages already have their new GUIDs when the tags
  // are rewritten.
  RepointInfoPackageTags(db, RenewPackages(db, count));
  RenewRows(db, kStereotypes, count);
  count.End();
}

}  // namespace

bool RenewProjectFileGuids(const std::string& path, const RenewalProgress& progress) {
  Database db;
  if (int rc = db.Open(path); rc != SQLITE_OK) {
    TraceLog("RenewGUIDQTLX Open NG %d\n", rc);
    return false;
  }
  {
    // A file that is no project fails its first statement, before anything is begun.
    sqlite3_stmt* first = nullptr;
    // The statement is prepared but never stepped. Preparing it already fails if usys_system or
    // its columns don't exist, and nothing is written.
    int rc = sqlite3_prepare_v2(db.Handle(), kProjectGuidUpdate, -1, &first, nullptr);
    sqlite3_finalize(first);
    if (rc != SQLITE_OK) {
      TraceLog("RenewGUIDQTLX first update prepare NG %d\n", rc);
      return false;
    }
  }
  try {
    // IMMEDIATE takes the write lock at once, so a file another connection is writing to fails
    // here, not halfway through the updates.
    db.Execute("BEGIN IMMEDIATE");
    try {
      Renew(db, progress);
      db.Execute("COMMIT");
    } catch (...) {
      // Called directly and not through Execute, so a failing rollback cannot throw in place of
      // the first error. Exceptions of other types, such as one from the progress callback, are
      // rolled back too but pass on to the caller.
      sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  } catch (const RenewalFailure& e) {
    TraceLog("RenewGUIDQTLX NG [%s]", e.what());
    return false;
  }
  return true;
}

bool CDorvaneData::RenewGUIDQTLX(const std::string& path) {
  std::unique_ptr<ProjectShell::Progress> shown = m_pShell ? m_pShell->ShowProgress("New Project") : nullptr;
  if (!shown) return RenewProjectFileGuids(path);
  // Capturing shown by reference holds because the renewal calls back only before it returns.
  // Without a progress display the branch above passes no callback, which also skips the counting.
  return RenewProjectFileGuids(path, [&shown](int64_t done, int64_t total) {
    shown->Report(static_cast<int>(done), static_cast<int>(total));
  });
}

}  // namespace dorvane
