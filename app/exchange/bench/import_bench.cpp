// The list import of 3,000 records (ID and summary, each a new requirement) into a package of
// projects of 3,000 and of 30,000 requirements: its growth from the one to the other, and each
// against the same rows written by SQL through SQLite (the element and the tagged values a save
// writes), one transaction per record as the import saves them. Each round on a fresh copy of
// the same opened project; both end with as many rows.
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
#include "testsupport/sqlreference.h"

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

// A copy of the built project opened by the program once and closed (untimed): what an open
// writes the first time (the trash and work packages, the tag definitions) is in it, so that
// the command and the reference start from the same rows.
std::string Opened(CDorvaneData& data, const Built& built) {
  const std::string path = Copy(built.path);
  if (!data.Open(path, false)) std::fprintf(stderr, "the project did not open: %s\n", data.GetLastError().c_str());
  data.CloseProject();
  return path;
}

double Ours(CDorvaneData& data, DorvaneSession& session, const Built& built, const std::string& opened,
            const std::string& file, std::string& result) {
  result = Copy(opened);
  if (!data.Open(result, false)) {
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

// The same new rows by SQL, each record in its own transaction as the import saves it: the
// element at the end of the package, named with its ID as the project's options want, and the
// tagged values a save of a new requirement writes.
double Raw(const Built& built, const std::string& opened, std::string& result) {
  result = Copy(opened);
  const auto start = Clock::now();
  sqlite3* db = valdo::testsupport::OpenAsProject(result);
  sqlite3_stmt* object = nullptr;
  sqlite3_stmt* tag = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into t_object (Object_Type, Name, Author, Version, Phase, Package_ID, TPos, ParentID, Classifier, "
                     "CreatedDate, ModifiedDate, Backcolor, BorderStyle, BorderWidth, Fontcolor, Bordercolor, pdata2, pdata3, "
                     "tl_guid) values ('Requirement', ?1, 'bench', '1.0', '1.0', ?2, ?4, 0, 0, "
                     "strftime('%Y/%m/%d %H:%M:%S', 'now'), datetime('now'), -1, 0, -1, -1, -1, 'Medium', 'Medium', ?3)",
                     -1, &object, nullptr);
  sqlite3_prepare_v2(db, "insert into t_objectproperties (Object_ID, Property, Value, Notes, tl_guid) values (?1, ?2, ?3, '', ?4)",
                     -1, &tag, nullptr);
  // The positions follow the package's last, as the list of its children knows it.
  int64_t position = 0;
  {
    sqlite3_stmt* last = nullptr;
    sqlite3_prepare_v2(db, "select coalesce(max(TPos), 0) from t_object where Package_ID = ?1", -1, &last, nullptr);
    sqlite3_bind_int64(last, 1, built.firstPackage);
    if (sqlite3_step(last) == SQLITE_ROW) position = sqlite3_column_int64(last, 0);
    sqlite3_finalize(last);
  }
  for (int i = 0; i < kRecords; ++i) {
    const std::string id = "IMP" + std::to_string(i), name = id + " - Imported requirement " + std::to_string(i);
    const std::string guid = "{00000000-0000-0000-0000-" + std::to_string(100000000000 + i) + "}";
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_bind_text(object, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(object, 2, built.firstPackage);
    sqlite3_bind_text(object, 3, guid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(object, 4, ++position);
    if (sqlite3_step(object) != SQLITE_DONE) std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(object);
    const int64_t element = sqlite3_last_insert_rowid(db);
    const std::pair<const char*, std::string> tags[] = {
        {"RequirementCategory", "Requirement"}, {"IsChange", "False"}, {"IsApproved", "False"},
        {"IsFinished", "False"}, {"IsReconsider", "False"}, {"RequirementID", id}, {"RiskLevel", "Medium"},
        {"Stability", "Medium"}, {"TimeLimit", "1899/Dec/30"}, {"WorkAmount", "0"}, {"ApprovedUser", ""},
        {"LastModifiedUser", "bench"}, {"LastModifiedDate", "2026/Dec/17 13:18:33"}, {"UseLinkedDocument", "False"}};
    int n = 0;
    for (const auto& [property, value] : tags) {
      const std::string tagGuid = guid.substr(0, guid.size() - 3) + std::to_string(10 + ++n) + "}";
      sqlite3_bind_int64(tag, 1, element);
      sqlite3_bind_text(tag, 2, property, -1, SQLITE_STATIC);
      sqlite3_bind_text(tag, 3, value.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(tag, 4, tagGuid.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(tag) != SQLITE_DONE) std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(db));
      sqlite3_reset(tag);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(object);
  sqlite3_finalize(tag);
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
    const std::string opened = Opened(data, built);
    figures[i] = {"import of 3,000 records into " + std::string(i ? "30,000" : "3,000") +
                      " requirements / the rows written by SQL",
                  "s", "3"};
    std::string raw, ours;
    valdo::testsupport::MeasureAlternating(
        figures[i], 2, [&] { return Raw(built, opened, raw); },
        [&] { return Ours(data, session, built, opened, file, ours); });
    if (!valdo::testsupport::SameRowCounts(ours, raw, "the import")) return 1;
    valdo::testsupport::PrintFigure(figures[i]);
  }
  Figure growth{"import of 3,000 records growth: into 30,000 / into 3,000 requirements", "s", "2"};
  growth.ours = figures[1].ours;
  growth.reference = figures[0].ours;
  valdo::testsupport::PrintFigure(growth);
  return 0;
}
