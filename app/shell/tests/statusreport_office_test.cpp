// The CSV of a project's stored snapshots read back by an office program (headless
// conversion): every row has the header's number of columns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "modeltool/storage/database.h"
#include "platform/win/process.h"
#include "projectharness.h"
#include "shell/reports/statusreport.h"

namespace dorvane::testing {
namespace {

namespace fs = std::filesystem;

// The fields of one CSV line, quotes understood.
size_t FieldCount(const std::string& line) {
  // One more than the commas outside quotes, so an empty line counts as one field and a trailing
  // comma adds an empty last one. A doubled quote flips the state twice and leaves it as it was.
  // For example, a,"b,c",d gives 3.
  size_t fields = 1;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++fields;
  }
  return fields;
}

TEST(StatusReportOffice, ThreeStoredSnapshotsOpenWithTheHeadersColumnsInEveryRow) {
  std::string office = "/usr/bin/soffice";
  if (::access(office.c_str(), X_OK) != 0) GTEST_SKIP() << "no office program installed";
  const std::string path = (valdo::testsupport::NewFolder("snapshots") / "shop.qtl").string();
  auto fixture = valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 1,
                                                                .relations = 0, .historyPerRequirement = 0});
  {
    namespace st = valdo::modeltool::storage;
    // The inner block destroys this connection and its statements before the harness opens the
    // same file.
    st::Database db(path, st::Database::OpenMode::Existing);
    auto find = db.prepare("select Object_ID from t_object where Object_Type = 'Package' and tl_guid = ?");
    find.bind(1, fixture.rootPackageGuid);
    ASSERT_TRUE(find.step());
    const int64_t element = find.int64(0);
    // The rows hold eight, eleven and fourteen counters. The status with a comma in its name first
    // appears in the second row, so the first one has to be widened to match a column it never
    // stored.
    const std::pair<const char*, const char*> snapshots[] = {
        {"2026/01/01", "C312=2,C313=0,C314=0,C315=0,C316=0,C317=0,C318=0,C319=0,C320=[Functional=2,],C321=[Open=2,],"},
        {"2026/01/02", "C312=3,C313=1,C314=0,C315=0,C316=0,C400=0,C401=1,C402=0,C317=0,C318=0,C319=0,"
                       "C320=[Functional=2,Quality=1,],C321=[Open=2,Done, really=1,],"},
        {"2026/01/03", "C312=3,C313=0,C314=0,C315=0,C564=1,C400=0,C401=1,C402=1,C319=0,C492=0,C318=0,C316=0,C565=0,"
                       "C317=0,C320=[Functional=2,Quality=1,],C321=[Open=1,Done, really=2,],"}};
    for (const auto& [date, text] : snapshots) {
      auto insert = db.prepare(
          "insert into t_objectproperties(Object_ID, Property, \"Value\", Notes, tl_guid) values(?, ?, ?, NULL, ?)");
      // The date is both the property's name and the row's tl_guid, which keeps the three rows
      // distinct in both columns.
      insert.bind(1, element).bind(2, std::string_view(date)).bind(3, std::string_view(text)).bind(4, std::string_view(date));
      insert.run();
    }
  }
  DataHarness h;
  MessageBoxes boxes;
  ASSERT_TRUE(h.data->Open(path, false)) << h.data->GetLastError();
  const fs::path csv = valdo::testsupport::NewFolder("export") / "status.csv";
  std::string message;
  // The export pulls the snapshots through this callback, so the project is closed only after it
  // returns.
  ASSERT_TRUE(ExportStatusReport([&](bool first) { return h.data->GetState(first); }, csv.string(), true, message));
  h.data->CloseProject();

  const fs::path out = valdo::testsupport::NewFolder("office");
  // The program parses the export and writes it anew under the same name, hence the separate
  // output folder. The lines checked below are its reading of the columns, not the exported bytes.
  auto result = valdo::win::RunProcess({office, "--headless", "--infilter=CSV:44,34,76,1", "--convert-to",
                                        "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", out.string(), csv.string()},
                                       std::chrono::seconds(180), {.workingDirectory = out.string(),
                                                                   .outputFile = (out / "office.log").string()});
  // Only the way the process ended is checked here. If no file was written, the stream below does
  // not open and the line count is zero.
  ASSERT_EQ(result.status, valdo::win::RunResult::Status::Exited);
  std::ifstream in(out / "status.csv");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // getline leaves the carriage return of a CR LF ending on the line, where it would become part
    // of the last field.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  // Has to stop the test on a mismatch, because the checks below index the first two lines.
  ASSERT_EQ(lines.size(), 4u) << "the header and three snapshots";
  EXPECT_NE(lines[0].find("\"Done, really\""), std::string::npos) << lines[0];
  // In the raw export the header ends with a comma and the rows do not, so the counts can agree
  // only in the rewritten table.
  for (const std::string& line : lines) EXPECT_EQ(FieldCount(line), FieldCount(lines[0])) << line;
  EXPECT_EQ(lines[1].substr(0, 10), "2026/01/01");
}

}  // namespace
}  // namespace dorvane::testing
