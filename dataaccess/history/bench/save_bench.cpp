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
#include <utility>
#include <vector>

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

// Saves of one requirement with 25 tags, each save changing its name and every tag. Timed as a
// session repeats them: two saves before the timing prepare what a connection prepares once, as
// the server reference prepares its statements before its timing.
double ChangedSave(bool direct, bool server = false) {
  Project project(direct ? "changed-direct.qtl" : "changed-tool.qtl", server);
  if (direct && server)
    Globals().DirectConnection = DbConnection::OnServer(ProjectString::MakeConnectionString(project.path));
  else if (direct)
    Globals().DirectConnection = std::make_shared<DbConnection>(project.path);
  auto r = project.New("Changed");
  for (int t = 0; t < kTags; ++t) r->SetExtendedAttribute("Attr" + std::to_string(t), "initial");
  if (!r->UpdateWithRelation(false)) std::fprintf(stderr, "save: %s\n", r->GetLastError().c_str());
  auto change = [&](const std::string& value) {
    r->put_Name("Changed " + value);
    for (int t = 0; t < kTags; ++t) r->SetExtendedAttribute("Attr" + std::to_string(t), value);
    if (!r->UpdateWithRelation(false)) std::fprintf(stderr, "save: %s\n", r->GetLastError().c_str());
  };
  change("w1");
  change("w2");
  return Millis([&] {
           for (int i = 0; i < kChangedSaves; ++i) change("v" + std::to_string(i));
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

// The changed save's writes sent to the server by libpq alone, as the save sends them: the
// element's row, its stereotypes cleared, every one of its tagged values in one statement (the 25
// changed and the 14 the save keeps on a requirement, written again as they stand) and one
// history constraint, in one transaction sent as one exchange (a pipeline of statements prepared
// once: the limit of the wire). The save's reads and its writer lock are not sent.
double RawServerChangedSave() {
  constexpr int kSaveTags = 14;
  auto& server = valdo::testsupport::PgServer::Get();
  const std::string database = server.NewDatabase("raw-save");
  auto fixture = valdo::modeltool::storage::BuildFixture(
      server.ProjectString(database), {.packages = 1, .requirements = 1, .tagsPerRequirement = kTags + kSaveTags});
  const std::string info =
      "host=" + server.SocketDir() + " dbname=" + database + " user=" + valdo::testsupport::PgServer::kTrustedUser;
  PGconn* c = PQconnectdb(info.c_str());
  auto check = [c](PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) std::fprintf(stderr, "%s", PQerrorMessage(c));
    return result;
  };
  const std::string id = std::to_string(fixture.requirementIds[0]);
  std::string guid;
  {
    PGresult* r = check(PQexec(c, ("select tl_guid from t_object where Object_ID = " + id).c_str()));
    if (PQntuples(r) == 1) guid = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  // The tagged values' keys and stored values, in the order of their keys.
  std::vector<std::string> keys, stored;
  {
    PGresult* r = check(PQexec(
        c, ("select PropertyID, Value from t_objectproperties where Object_ID = " + id + " order by PropertyID").c_str()));
    for (int row = 0; row < PQntuples(r); ++row) {
      keys.emplace_back(PQgetvalue(r, row, 0));
      stored.emplace_back(PQgetvalue(r, row, 1));
    }
    PQclear(r);
  }
  const int tags = static_cast<int>(keys.size());
  std::string tagsUpdate = "with tl_changed as (update t_objectproperties set Value = v.c1 from (values ";
  for (int t = 0; t < tags; ++t)
    tagsUpdate += (t ? ", ($" : "($") + std::to_string(2 * t + 1) + "::text, $" + std::to_string(2 * t + 2) + "::bigint)";
  tagsUpdate += ") as v(c1, k) where t_objectproperties.PropertyID = v.k returning 1) select 1 / (count(*) / " +
                std::to_string(tags) + ") from tl_changed";
  const std::pair<const char*, std::string> statements[] = {
      {"element",
       "with tl_changed as (update t_object set Object_Type = $1, Name = $2, Alias = $3, Version = $4, Note = $5, "
       "Status = $6, Phase = $7, TPos = $8, ModifiedDate = $9, pdata2 = $10, pdata3 = $11, pdata5 = $12 where "
       "Object_ID = $13 returning 1) select 1 / count(*) from tl_changed"},
      {"stereotypes", "delete from t_xref where Client = $1 and Name = 'Stereotypes'"},
      {"tags", tagsUpdate},
      {"history",
       "insert into t_objectconstraint (Object_ID, \"Constraint\", ConstraintType, Notes, HistoryUser, Revision, "
       "DateText) values ($1, $2, $3, $4, $5, $6, $7) returning constraintid"},
  };
  for (const auto& [name, sql] : statements) PQclear(check(PQprepare(c, name, sql.c_str(), 0, nullptr)));
  auto send = [c](const char* name, const std::vector<std::string>& values) {
    std::vector<const char*> pointers;
    for (const std::string& v : values) pointers.push_back(v.c_str());
    if (PQsendQueryPrepared(c, name, static_cast<int>(pointers.size()), pointers.data(), nullptr, nullptr, 0) != 1)
      std::fprintf(stderr, "%s", PQerrorMessage(c));
  };
  auto sendText = [c](const char* sql) {
    if (PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) std::fprintf(stderr, "%s", PQerrorMessage(c));
  };
  double ms = Millis([&] {
    for (int i = 0; i < kChangedSaves; ++i) {
      const std::string name = "Changed " + std::to_string(i);
      PQenterPipelineMode(c);
      sendText("begin");
      send("element", {"Requirement", name, "", "", "", "", "", "0", "2026-01-01 00:00:00", "Medium", "Medium", "", id});
      send("stereotypes", {guid});
      std::vector<std::string> values;
      for (int t = 0; t < tags; ++t) {
        values.push_back(t < kTags ? "v" + std::to_string(i) : stored[t]);
        values.push_back(keys[t]);
      }
      send("tags", values);
      send("history", {id, "RequirementLog" + std::to_string(i + 2), "Constraint",
                       "178##Changed " + std::to_string(i - 1) + "##" + name + "##", "bench", std::to_string(i + 2),
                       "46373.55087962963"});
      sendText("commit");
      PQpipelineSync(c);
      // Six answers, each ended by a null result, then the synchronisation point.
      for (int answer = 0; answer < 6; ++answer) {
        PQclear(check(PQgetResult(c)));
        while (PGresult* more = PQgetResult(c)) PQclear(more);
      }
      PGresult* sync = PQgetResult(c);
      if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC) std::fprintf(stderr, "no synchronisation point\n");
      PQclear(sync);
      PQexitPipelineMode(c);
    }
  });
  PQfinish(c);
  return ms / kChangedSaves;
}

// What the exchanges of a changed save on a server cost with no work in them: one transaction
// taking the project's writer lock, sent in two exchanges as the save sends it (its begin with
// the element's reads, then its writes with the commit).
double EmptyExchanges() {
  auto& server = valdo::testsupport::PgServer::Get();
  const std::string info = "host=" + server.SocketDir() + " dbname=" + server.NewDatabase("exchanges") +
                           " user=" + valdo::testsupport::PgServer::kTrustedUser;
  PGconn* c = PQconnectdb(info.c_str());
  auto exchange = [c](const char* sql) {
    PGresult* result = PQexec(c, sql);
    if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK)
      std::fprintf(stderr, "%s", PQerrorMessage(c));
    PQclear(result);
  };
  double ms = Millis([&] {
    for (int i = 0; i < kChangedSaves; ++i) {
      exchange("begin; select pg_advisory_xact_lock(1); select 1");
      exchange("select 1; commit");
    }
  });
  PQfinish(c);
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
  Figure exchanges{"two exchanges of no work, as a server save sends them / file through the tool (information)",
                   "ms"};
  valdo::testsupport::MeasureAlternating(exchanges, 3, [] { return ChangedSave(false); }, [] { return EmptyExchanges(); });
  for (const Figure& f : {server, serverTool, exchanges}) valdo::testsupport::PrintFigure(f);
}
