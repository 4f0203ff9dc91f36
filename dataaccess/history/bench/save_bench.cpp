// The time of the save of a requirement beside raw SQLite writes of the same rows, one
// transaction per save, at the durability an open project has (write-ahead journal, normal
// sync); SQLite's defaults (rollback journal, full sync) give a second row for information. In one run: one changed requirement with 25 tagged
// values (through the tool's objects and over the direct connection), and 1,000 new
// requirements. Reference and ours alternate; the best of three counts. The same changed save
// on a project on a PostgreSQL server (a private one, on a Unix socket): over the direct
// connection, as the open sets it up for a server, and through the tool alone, each beside the
// same writes sent by libpq alone in one transaction of one exchange (the limit of the wire);
// for information, what the exchanges of such a save cost with no work in them.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "connection/dbconnection.h"
#include "open/projectstring.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/referencedata.h"
#include "manager/tlmanager.h"
#include "modeltool/storage/fixture.h"
#include "package/package.h"
#include "package/tests/openproject.h"
#include "refdata/projectreference.h"
#include "requirement/requirement.h"
#include "testsupport/figures.h"
#include "testsupport/pgserver.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace tessaly;
using valdo::com::ComPtr;

constexpr int kTags = 25;
constexpr int kChangedSaves = 20;
constexpr int kNewRequirements = 1000;

double Millis(const std::function<void()>& run) {
  auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), error);
    sqlite3_free(error);
  }
}

// The project's ID counters as an open without an ID scheme leaves them: the suffix " - ".
struct _BenchCounters : valdo::com::IDispatch {
  static constexpr valdo::com::IID kIID{0x1F4C9B22, 0x6D03, 0x4A7E, {0x8E, 0x55, 0x0B, 0x71, 0xC2, 0x9A, 0x3D, 0x64}};
  using Base = valdo::com::IDispatch;
};
class BenchCounters final : public valdo::com::DispatchObject<BenchCounters, _BenchCounters> {
 public:
  std::string GetSuffix() { return " - "; }
  std::string HierarchySeparator() { return "."; }
  int32_t AutoIDType() { return 0; }
  bool Enabled() { return false; }
  static const valdo::com::DispatchTable<BenchCounters>& Table() {
    static const valdo::com::DispatchTable<BenchCounters> table{
        valdo::com::Method("GetSuffix", 1, &BenchCounters::GetSuffix),
        valdo::com::Property("HierarchySeparator", 2, &BenchCounters::HierarchySeparator),
        valdo::com::Property("AutoIDType", 3, &BenchCounters::AutoIDType),
        valdo::com::Property("Enabled", 4, &BenchCounters::Enabled),
    };
    return table;
  }
};

struct Project {
  std::string path;
  valdo::modeltool::storage::FixtureProject fixture;
  ComPtr<TLManager> manager;
  ComPtr<Package> package;

  explicit Project(const std::string& name, bool server = false) {
    path = server ? valdo::testsupport::PgServer::Get().NewProject(name)
                  : (valdo::testsupport::NewFolder("save-bench") / name).string();
    fixture = valdo::modeltool::storage::BuildFixture(
        path, {.packages = 1, .requirements = 1, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    testing::OpenAsLibraryRepository(path);
    manager = valdo::com::MakeCom<TLManager>();
    Globals().ActiveManager = manager.Get();
    manager->SetAuthor("bench");
    auto counters = valdo::com::MakeCom<BenchCounters>().As<valdo::com::IDispatch>();
    Globals().CurrentAutoIDCounter = counters;
    Globals().RequirementIDCounter = counters;
    ProjectReference::ResetAtOpen();
    ProjectReference::ReadAtPreRead(nullptr);
    package = valdo::com::MakeCom<Package>();
    package->SetAttributes(Repository().GetPackageByID(static_cast<int32_t>(fixture.packageIds[0])));
    DataFactory::RegisterObject(ComPtr<valdo::com::IDispatch>(static_cast<_Package*>(package.Get())));
  }
  ~Project() {
    ProjectReference::ReleaseAtClose();
    Globals().DirectConnection.reset();
    Globals().ActiveManager = nullptr;
    Globals().CurrentAutoIDCounter.Reset();
    Globals().RequirementIDCounter.Reset();
    testing::CloseLibraryRepository();
  }
  ComPtr<Requirement> New(const std::string& name) {
    auto r = valdo::com::MakeCom<Requirement>();
    r->put_ParentTLAID(package->get_TLAID());
    r->put_Name(name);
    return r;
  }
};

// Saves of one requirement with 25 tags, each save changing its name and every tag.
double ChangedSave(bool direct, bool server = false) {
  Project project(direct ? "changed-direct.qtl" : "changed-tool.qtl", server);
  if (direct && server)
    Globals().DirectConnection = DbConnection::OnServer(ProjectString::MakeConnectionString(project.path));
  else if (direct)
    Globals().DirectConnection = std::make_shared<DbConnection>(project.path);
  auto r = project.New("Changed");
  for (int t = 0; t < kTags; ++t) r->SetExtendedAttribute("Attr" + std::to_string(t), "initial");
  if (!r->UpdateWithRelation(false)) std::fprintf(stderr, "save: %s\n", r->GetLastError().c_str());
  return Millis([&] {
           for (int i = 0; i < kChangedSaves; ++i) {
             r->put_Name("Changed " + std::to_string(i));
             for (int t = 0; t < kTags; ++t) r->SetExtendedAttribute("Attr" + std::to_string(t), "v" + std::to_string(i));
             if (!r->UpdateWithRelation(false)) std::fprintf(stderr, "save: %s\n", r->GetLastError().c_str());
           }
         }) /
         kChangedSaves;
}

// How the raw references write: as an open project does, or with SQLite's defaults.
enum class Durability { AsOpenProject, SqliteDefaults };

void SetDurability(sqlite3* db, Durability durability) {
  if (durability == Durability::AsOpenProject) {
    Exec(db, "pragma journal_mode=WAL");
    Exec(db, "pragma synchronous=NORMAL");
  } else {
    Exec(db, "pragma journal_mode=DELETE");
    Exec(db, "pragma synchronous=FULL");
  }
}

// The rows of that save written straight: the element, 25 tags, one history constraint.
double RawChangedSave(Durability durability) {
  std::string path = (valdo::testsupport::NewFolder("save-bench") / "changed-raw.qtl").string();
  auto fixture = valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 1, .tagsPerRequirement = kTags});
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  SetDurability(db, durability);
  const std::string id = std::to_string(fixture.requirementIds[0]);
  double ms = Millis([&] {
    for (int i = 0; i < kChangedSaves; ++i) {
      Exec(db, "begin");
      Exec(db, "update t_object set Name = 'Changed " + std::to_string(i) + "', ModifiedDate = datetime('now') where Object_ID = " + id);
      for (int t = 0; t < kTags; ++t)
        Exec(db, "update t_objectproperties set \"Value\" = 'v" + std::to_string(i) + "' where Object_ID = " + id +
                     " and PropertyID = (select min(PropertyID) + " + std::to_string(t) + " from t_objectproperties where Object_ID = " + id + ")");
      Exec(db, "insert into t_objectconstraint(Object_ID, \"Constraint\", ConstraintType, Notes, Status, HistoryUser, Revision, DateText) values(" +
                   id + ", 'RequirementLog" + std::to_string(i + 2) + "', 'Constraint', '178##a##b##', 'Approved', 'bench', " +
                   std::to_string(i + 2) + ", '0')");
      Exec(db, "commit");
    }
  });
  sqlite3_close(db);
  return ms / kChangedSaves;
}

double CreateMany(bool direct) {
  Project project(direct ? "many-direct.qtl" : "many-tool.qtl");
  if (direct) Globals().DirectConnection = std::make_shared<DbConnection>(project.path);
  return Millis([&] {
    for (int i = 0; i < kNewRequirements; ++i) {
      auto r = project.New("New " + std::to_string(i));
      if (!r->UpdateWithRelation(false)) std::fprintf(stderr, "save: %s\n", r->GetLastError().c_str());
    }
  });
}

// The rows of 1,000 new requirements written straight, one transaction each: the element and
// the 14 tagged values a save writes.
double RawCreateMany(Durability durability) {
  std::string path = (valdo::testsupport::NewFolder("save-bench") / "many-raw.qtl").string();
  auto fixture = valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 1});
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  SetDurability(db, durability);
  const std::string package = std::to_string(fixture.packageIds[0]);
  double ms = Millis([&] {
    for (int i = 0; i < kNewRequirements; ++i) {
      Exec(db, "begin");
      Exec(db, "insert into t_object(Object_Type, Name, Package_ID, ParentID, tl_guid, CreatedDate, ModifiedDate) values('Requirement', 'New " +
                   std::to_string(i) + "', " + package + ", 0, '{raw-" + std::to_string(i) + "}', datetime('now'), datetime('now'))");
      const std::string id = std::to_string(sqlite3_last_insert_rowid(db));
      for (int t = 0; t < 14; ++t)
        Exec(db, "insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) values(" + id + ", 'Tag" +
                     std::to_string(t) + "', 'value', '{raw-" + std::to_string(i) + "-" + std::to_string(t) + "}')");
      Exec(db, "commit");
    }
  });
  sqlite3_close(db);
  return ms;
}

// The rows of the changed save written to the server by libpq alone: the element, 25 tags and
// one history constraint, one transaction per save sent as one exchange (the limit of the wire).
// The server's columns are unquoted but for the reserved "Constraint".
double RawServerChangedSave() {
  auto& server = valdo::testsupport::PgServer::Get();
  const std::string database = server.NewDatabase("raw-save");
  auto fixture = valdo::modeltool::storage::BuildFixture(server.ProjectString(database),
                                                         {.packages = 1, .requirements = 1, .tagsPerRequirement = kTags});
  const std::string info =
      "host=" + server.SocketDir() + " dbname=" + database + " user=" + valdo::testsupport::PgServer::kTrustedUser;
  PGconn* c = PQconnectdb(info.c_str());
  const std::string id = std::to_string(fixture.requirementIds[0]);
  double ms = Millis([&] {
    for (int i = 0; i < kChangedSaves; ++i) {
      std::string sql = "begin; update t_object set Name = 'Changed " + std::to_string(i) +
                        "', ModifiedDate = current_timestamp where Object_ID = " + id + ";";
      for (int t = 0; t < kTags; ++t)
        sql += "update t_objectproperties set Value = 'v" + std::to_string(i) + "' where Object_ID = " + id +
               " and PropertyID = (select min(PropertyID) + " + std::to_string(t) +
               " from t_objectproperties where Object_ID = " + id + ");";
      sql += "insert into t_objectconstraint(Object_ID, \"Constraint\", ConstraintType, Notes, Status, HistoryUser, "
             "Revision, DateText) values(" +
             id + ", 'RequirementLog" + std::to_string(i + 2) + "', 'Constraint', '178##a##b##', 'Approved', 'bench', " +
             std::to_string(i + 2) + ", '0'); commit";
      PGresult* result = PQexec(c, sql.c_str());
      if (PQresultStatus(result) != PGRES_COMMAND_OK) std::fprintf(stderr, "%s", PQerrorMessage(c));
      PQclear(result);
    }
  });
  PQfinish(c);
  return ms / kChangedSaves;
}

// What the exchanges of a save over the direct connection cost with no work in them: on two
// connections, the three reads and the three write transactions (each taking the project's
// writer lock) that such a save sends, one after the other.
double EmptyExchanges() {
  auto& server = valdo::testsupport::PgServer::Get();
  const std::string info = "host=" + server.SocketDir() + " dbname=" + server.NewDatabase("exchanges") +
                           " user=" + valdo::testsupport::PgServer::kTrustedUser;
  PGconn* tool = PQconnectdb(info.c_str());
  PGconn* direct = PQconnectdb(info.c_str());
  auto exchange = [](PGconn* c, const char* sql) {
    PGresult* result = PQexec(c, sql);
    if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK)
      std::fprintf(stderr, "%s", PQerrorMessage(c));
    PQclear(result);
  };
  constexpr const char* kWrite = "begin; select pg_advisory_xact_lock(1); commit";
  double ms = Millis([&] {
    for (int i = 0; i < kChangedSaves; ++i) {
      exchange(tool, "select 1");
      exchange(direct, "select 1");
      exchange(tool, "select 1");
      exchange(tool, kWrite);
      exchange(direct, kWrite);
      exchange(tool, kWrite);
    }
  });
  PQfinish(tool);
  PQfinish(direct);
  return ms / kChangedSaves;
}

}  // namespace

int main() {
  using valdo::testsupport::Figure;
  Globals().LocalizedTextTable[2] = "Medium";
  Figure changed{"one changed requirement with 25 tags, UpdateWithRelation through the tool / raw SQLite", "ms",
                 "4"};
  Figure many{"1,000 new requirements, UpdateWithRelation through the tool / raw SQLite", "ms", "2"};
  valdo::testsupport::MeasureAlternating(
      changed, 3, [] { return RawChangedSave(Durability::AsOpenProject); }, [] { return ChangedSave(false); });
  valdo::testsupport::MeasureAlternating(
      many, 3, [] { return RawCreateMany(Durability::AsOpenProject); }, [] { return CreateMany(false); });
  Figure direct{"one changed requirement with 25 tags, over the direct connection / raw SQLite", "ms"};
  direct.ours = ChangedSave(true);
  direct.reference = changed.reference;
  Figure changedDefaults{"one changed requirement, through the tool / raw SQLite at its defaults (information)", "ms"};
  changedDefaults.ours = changed.ours;
  changedDefaults.reference = RawChangedSave(Durability::SqliteDefaults);
  Figure manyDefaults{"1,000 new requirements, through the tool / raw SQLite at its defaults (information)", "ms"};
  manyDefaults.ours = many.ours;
  manyDefaults.reference = RawCreateMany(Durability::SqliteDefaults);
  for (const Figure& f : {changed, many, direct, changedDefaults, manyDefaults}) valdo::testsupport::PrintFigure(f);

  Figure server{"one changed requirement with 25 tags, server over the direct connection / the writes by libpq alone",
                "ms", "2"};
  valdo::testsupport::MeasureAlternating(server, 3, [] { return RawServerChangedSave(); },
                                         [] { return ChangedSave(true, true); });
  Figure serverTool{"one changed requirement with 25 tags, server through the tool alone / the writes by libpq alone",
                    "ms", "2"};
  valdo::testsupport::MeasureAlternating(serverTool, 3, [] { return RawServerChangedSave(); },
                                         [] { return ChangedSave(false, true); });
  Figure exchanges{"six exchanges of no work, as a save over the direct connection sends them / file through the tool "
                   "(information)",
                   "ms"};
  valdo::testsupport::MeasureAlternating(exchanges, 3, [] { return ChangedSave(false); }, [] { return EmptyExchanges(); });
  for (const Figure& f : {server, serverTool, exchanges}) valdo::testsupport::PrintFigure(f);
}
