// The list import of 3,000 records (ID and summary, each a new requirement) into a package of
// projects of 3,000 and of 30,000 requirements: its growth from the one to the other, and each
// against the same rows written by SQL through SQLite in one transaction (the element and its
// ID and category tags). Each round on a fresh copy of the project.
#include <QApplication>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "exchange/csvlistctrl.h"
#include "modeltool/storage/fixture.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace dorvane;
using valdo::testsupport::Clock;
using valdo::testsupport::Figure;
using valdo::testsupport::SecondsSince;

constexpr int kRecords = 3000;

struct Built {
  std::string path;
  int64_t firstPackage = 0;
};

Built Build(int requirements) {
  Built built;
  built.path = (valdo::testsupport::NewFolder("import") / ("p" + std::to_string(requirements) + ".qtl")).string();
  built.firstPackage = valdo::modeltool::storage::BuildFixture(built.path, {.packages = requirements / 150,
                                                                              .requirements = requirements,
                                                                              .tagsPerRequirement = 6,
                                                                              .relations = requirements / 10,
                                                                              .historyPerRequirement = 1})
                           .packageIds.front();
  return built;
}

std::string Copy(const std::string& path) {
  static int n = 0;
  const std::string copy = (valdo::testsupport::NewFolder("round") / ("r" + std::to_string(++n) + ".qtl")).string();
  fs::copy_file(path, copy);
  return copy;
}

double Ours(CDorvaneData& data, DorvaneSession& session, const Built& built, const std::string& file) {
  const std::string path = Copy(built.path);
  if (!data.Open(path, false)) {
    std::fprintf(stderr, "the project did not open: %s\n", data.GetLastError().c_str());
    return 0;
  }
  const int32_t handle = data.m_pManager->GetElementTLAIDByTLID(tessaly::TypePackage, static_cast<int32_t>(built.firstPackage));
  const auto start = Clock::now();
  CCsvListCtrl run(data, session);
  run.SetColumnIds({177, 178});
  ImportHooks hooks;
  hooks.selectedTreeElement = [handle] { return handle; };
  run.SetImportHooks(hooks);
  if (!run.InputFile(file)) std::fprintf(stderr, "the import failed\n");
  const double seconds = SecondsSince(start);
  data.CloseProject();
  return seconds;
}

// The same new rows by SQL: an element each in the package, with its two tags.
double Raw(const Built& built) {
  const std::string path = Copy(built.path);
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* object = nullptr;
  sqlite3_stmt* tag = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into t_object (Object_Type, Name, Package_ID, tl_guid, CreatedDate, ModifiedDate, TPos) "
                     "values ('Requirement', ?1, ?2, ?3, datetime('now'), datetime('now'), ?4)",
                     -1, &object, nullptr);
  sqlite3_prepare_v2(db, "insert into t_objectproperties (Object_ID, Property, Value, tl_guid) values (?1, ?2, ?3, ?4)", -1,
                     &tag, nullptr);
  for (int i = 0; i < kRecords; ++i) {
    const std::string id = "IMP" + std::to_string(i), name = "Imported requirement " + std::to_string(i);
    const std::string guid = "{00000000-0000-0000-0000-" + std::to_string(100000000000 + i) + "}";
    sqlite3_bind_text(object, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(object, 2, built.firstPackage);
    sqlite3_bind_text(object, 3, guid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(object, 4, i);
    sqlite3_step(object);
    sqlite3_reset(object);
    const int64_t element = sqlite3_last_insert_rowid(db);
    const std::pair<const char*, std::string> tags[] = {{"RequirementID", id}, {"RequirementCategory", ""}};
    int n = 0;
    for (const auto& [property, value] : tags) {
      const std::string tagGuid = guid.substr(0, guid.size() - 1) + std::to_string(++n) + "}";
      sqlite3_bind_int64(tag, 1, element);
      sqlite3_bind_text(tag, 2, property, -1, SQLITE_STATIC);
      sqlite3_bind_text(tag, 3, value.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(tag, 4, tagGuid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(tag);
      sqlite3_reset(tag);
    }
  }
  sqlite3_finalize(object);
  sqlite3_finalize(tag);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  valdo::testsupport::InitSandbox();
  QApplication app(argc, argv);
  DorvaneSession session;
  CDorvaneData data(session);
  data.LoadAppSettings();
  const std::string file = (valdo::testsupport::NewFolder("records") / "import.csv").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << "\xEF\xBB\xBF\"ID\",\"Summary\"\r\n";
    for (int i = 0; i < kRecords; ++i) out << "\"IMP" << i << "\",\"Imported requirement " << i << "\"\r\n";
  }
  const int sizes[2] = {3000, 30000};
  Figure figures[2];
  for (int i = 0; i < 2; ++i) {
    const Built built = Build(sizes[i]);
    figures[i] = {"import of 3,000 records into " + std::string(i ? "30,000" : "3,000") +
                      " requirements / the rows written by SQL",
                  "s", "3"};
    valdo::testsupport::MeasureAlternating(
        figures[i], i ? 1 : 2, [&] { return Raw(built); }, [&] { return Ours(data, session, built, file); });
    valdo::testsupport::PrintFigure(figures[i]);
  }
  Figure growth{"import of 3,000 records growth: into 30,000 / into 3,000 requirements", "s", "2"};
  growth.ours = figures[1].ours;
  growth.reference = figures[0].ours;
  valdo::testsupport::PrintFigure(growth);
  return 0;
}
