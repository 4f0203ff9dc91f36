// The status snapshots as a CSV file: the forms of older snapshots, types and statuses that
// appear later, quoting, the file's encoding and line ends, and a file that cannot be made.
#include "shell/reports/statusreport.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

using Lines = std::vector<std::string>;
// Twelve names, each followed by a comma, so type and status names can be appended directly. Data
// rows carry no such trailing comma.
const std::string kHeader =
    "DateTime,Requirements,Requirements (updated today),Requirements (review required),Requirements (past due),"
    "assignments,Requirements (locked),Requirements (reviewed),Requirements (approved),comments,files,"
    "relationships (between requirements),";

TEST(StatusReport, NoSnapshotGivesTheHeaderOnly) { EXPECT_EQ(StatusReportLines({}), Lines{kHeader}); }

// Nearly every counter has its own value, so a swapped column shows. The output order is 312 to
// 316, 400 to 402, then 317 to 319. The first row lacks 400 to 402 and gets zeros there, while
// 564, 492 and 565 (11, 12 and 13) have no column and are dropped.
TEST(StatusReport, CountersMapByIdWhateverTheForm) {
  const Lines snapshots{
      // eight counters, 312 to 319
      "2026/01/01,C312=5,C313=1,C314=0,C315=2,C316=3,C317=4,C318=6,C319=7,C320=[],C321=[],",
      // eleven counters in their own order
      "2026/01/02,C312=5,C313=1,C314=0,C315=2,C316=3,C400=8,C401=9,C402=10,C317=4,C318=6,C319=7,C320=[],C321=[],",
      // the current fourteen
      "2026/01/03,C312=5,C313=1,C314=0,C315=2,C564=11,C400=8,C401=9,C402=10,C319=7,C492=12,C318=6,C316=3,C565=13,"
      "C317=4,C320=[],C321=[],"};
  EXPECT_EQ(StatusReportLines(snapshots), (Lines{kHeader, "2026/01/01,5,1,0,2,3,0,0,0,4,6,7",
                                                 "2026/01/02,5,1,0,2,3,8,9,10,4,6,7", "2026/01/03,5,1,0,2,3,8,9,10,4,6,7"}));
}

// The columns are the union over the whole list, types before statuses. Closed comes before Open
// although the snapshot stores Open first, so the order is not that of appearance. In the quoted
// name each inner quote is doubled and one more pair encloses the whole.
TEST(StatusReport, TypesAndStatusesOfAnySnapshotGetAColumnAndNamesWithCommasAreQuoted) {
  const Lines snapshots{"2026/02/01,C312=3,C320=[Functional=3,],C321=[Open=2,Closed=1,],",
                        "2026/02/02,C312=4,C320=[Functional=3,Quality=1,],C321=[Open=3,\"Done, \"really\"=1,],"};
  const Lines lines = StatusReportLines(snapshots);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kHeader + "Functional,Quality,\"\"\"Done, \"\"really\"\"\",Closed,Open,");
  // The count 3, ten zeros for counters the snapshot lacks, then 3,0 for the types and 0,1,2 for
  // the statuses. Quality and the quoted status exist only in the second snapshot.
  EXPECT_EQ(lines[1], "2026/02/01,3,0,0,0,0,0,0,0,0,0,0,3,0,0,1,2");
  EXPECT_EQ(lines[2], "2026/02/02,4,0,0,0,0,0,0,0,0,0,0,3,1,1,0,3");
  EXPECT_EQ(ParseStatusSnapshot("2026/3").date, "2026/3") << "a short line is taken whole";
}

TEST(StatusReport, TheFileHasItsByteOrderMarkAndEndsEveryLineWithCrLf) {
  std::deque<std::string> stored{"2026/02/01,C312=3,C320=[T=1,],C321=[S=1,],", "2026/02/02,C312=4,C320=[],C321=[],"};
  bool firstCall = false;
  // Each call consumes one snapshot, and an empty string ends the sequence.
  auto next = [&](bool first) {
    if (first) firstCall = true;
    if (stored.empty()) return std::string();
    std::string line = stored.front();
    stored.pop_front();
    return line;
  };
  const std::string path = (valdo::testsupport::NewFolder("csv") / "status.csv").string();
  std::string message;
  ASSERT_TRUE(ExportStatusReport(next, path, true, message));
  EXPECT_TRUE(firstCall);
  EXPECT_EQ(message, "Exported to CSV document successfully");
  // Binary mode keeps the byte order mark and the carriage returns exactly as written.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The second snapshot has empty lists, so its T and S columns are filled with 0.
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + kHeader + "T,S,\r\n2026/02/01,3,0,0,0,0,0,0,0,0,0,0,1,1\r\n2026/02/02,4,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
}

TEST(StatusReport, AFileThatCannotBeCreatedShows561AndNothingIsWritten) {
  // Only the outer folder exists. The export does not create the missing one, and its message
  // names the full path.
  const std::filesystem::path path = valdo::testsupport::NewFolder("csv") / "missing folder" / "status.csv";
  std::string message;
  EXPECT_FALSE(ExportStatusReport([](bool) { return std::string(); }, path.string(), false, message));
  EXPECT_EQ(message, "Failed to create file (" + path.string() + ").");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace dorvane
