// The baseline rows over the direct connection, against project files of the stand-in's fixture
// builder: project strings, the archive bytes in and out, the database's errors, and the
// records read from files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <regex>

#include "apptesting.h"
#include "baselines/accesser2.h"
#include "baselines/baselinedata.h"
#include "filetimes.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using valdo::testsupport::NewFolder;
using dorvane::testing::FixedFileTime;
using dorvane::testing::LocalTime;

// Checks CAccesser2 and its records against SQLite project files: how a project string becomes a
// connection string, how archive bytes survive writing and reading, and what is reported on
// errors. NewProject builds a project file, RecordFromFile makes a record for its root package,
// and the Storage fixture opens an accesser on it. Query looks at the same file with plain SQLite
// calls, so a mistake in the accesser cannot hide itself. DebugLines objects are created just
// before the calls whose log lines are compared.
struct Project {
  std::string path;
  std::string rootGuid;
};

// Each call builds its project in a folder obtained for it, so the row counts in a test do not
// include another test's records.
Project NewProject() {
  std::string path = (NewFolder("project") / "project.qtl").string();
  auto fixture = valdo::modeltool::storage::BuildFixture(
      path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 1, .relations = 0, .historyPerRequirement = 0});
  return {path, fixture.rootPackageGuid};
}

// The same seed gives the same bytes on each run, so a failing comparison can be repeated.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
  return bytes;
}

// A record of the root package holding the bytes, read from a file as the import does it.
std::unique_ptr<CDocumentData> RecordFromFile(const Project& p, const std::string& bytes) {
  fs::path file = NewFolder("source") / "archive.zip";
  valdo::testsupport::WriteFile(file, bytes);
  auto record = std::make_unique<CDocumentData>();
  EXPECT_TRUE(record->ReadFromFile(file.string()));
  // GetDocument matches the package as well as the record's GUID, so without this the record could
  // not be found again under the root package.
  record->SetElementGuid(p.rootGuid);
  record->SetName("Imported");
  record->SetVersion("2.0");
  record->SetNote("from a file");
  return record;
}

TEST(ProjectString, ConnectionStringOfEachKind) {
  // For a server string the connection is everything after the first "Connect="; the second one
  // inside Extended Properties stays untouched. A server string without it gives no value. A file
  // path becomes the Data Source as it stands, even with blanks and a semicolon in it.
  struct Case {
    const char* name;
    std::string projectString;
    std::optional<std::string> connection;
  } cases[] = {
      {"server_after_first_connect", "Team --- DBType=4;Connect=Provider=MSDASQL.1;Extended Properties=\"Connect=x\"",
       "Provider=MSDASQL.1;Extended Properties=\"Connect=x\""},
      {"server_without_connect", "Team --- DBType=4;Provider=MSDASQL.1", std::nullopt},
      {"file_path_unchanged", "/data/my projects/a;b.qtl",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/my projects/a;b.qtl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CAccesser2::MakeConnectionString(c.projectString), c.connection);
  }
}

TEST(ProjectString, AServerStringWithoutConnectLogsTheLineAndOpensNothing) {
  dorvane::testing::DebugLines log;
  CAccesser2 accesser;
  // The refusal comes while the string is being taken apart, so the log has its own wording,
  // unlike the "Can't connect database" line of a failed opening.
  EXPECT_FALSE(accesser.SetRepositoryString("Team --- DBType=4;Provider=MSDASQL.1"));
  EXPECT_FALSE(accesser.IsOpen());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"CAccesser2::SetRepositoryString ERROR Can't find [Connect=]"});
}

TEST(ProjectString, RepositoriesThatCannotBeOpenedGiveAClearReason) {
  fs::path folder = NewFolder("refused");
  // The length 19 is given because the literal holds zero bytes: 15 characters of text and 4
  // zeros. Without it the string would end after "DB". The 4000 further bytes make it more than a
  // bare header.
  valdo::testsupport::WriteFile(folder / "old.tlp", std::string("Standard Jet DB\0\0\0\0", 19) + std::string(4000, 'x'));
  struct Case {
    const char* name;
    std::string projectString;
    std::string reasonHas;
  } cases[] = {
      {"jet_file", (folder / "old.tlp").string(), "Jet project files"},
      {"missing_file", (folder / "none.qtl").string(), "does not exist"},
      {"postgresql_without_server", "Team --- DBType=4;Connect=Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Pwd=secret",
       "names no server"},
      {"other_server", "Team --- DBType=1;Connect=Provider=SQLOLEDB.1;Password=secret;Data Source=db1",
       "not PostgreSQL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log for each case keeps the lines of earlier cases out of the exact comparison below.
    dorvane::testing::DebugLines log;
    CAccesser2 accesser;
    EXPECT_FALSE(accesser.SetRepositoryString(c.projectString));
    EXPECT_FALSE(accesser.IsOpen());
    EXPECT_NE(accesser.GetErrorText().find(c.reasonHas), std::string::npos) << accesser.GetErrorText();
    EXPECT_EQ(accesser.GetErrorText().find("secret"), std::string::npos);
    // The whole line is compared and contains only the fixed wording and the error text. As the
    // error text was just found to lack the password, the log lacks it too.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CAccesser2::SetRepositoryString ERROR Can't connect database [" +
                                                    accesser.GetErrorText() + "]"});
  }
  // SQLite can create a missing file when it opens one, so the refusal must also leave the folder
  // as it was.
  EXPECT_FALSE(fs::exists(folder / "none.qtl")) << "opening never creates a project file";
}

// Gives each test its own project file and an accesser already connected to it; a failed
// connection in SetUp stops the test before its body.
class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = NewProject();
    ASSERT_TRUE(accesser_.SetRepositoryString(project_.path)) << accesser_.GetErrorText();
  }
  // Returns columns joined by "|" and a line break after each row, with NULL as a word. A
  // statement that does not compile gives an empty text, which then fails the comparison in the
  // calling test. The file is opened read-only, so looking at it cannot change it.
  std::string Query(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(project_.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          if (c) out += "|";
          // SQLite owns this text and may free it at the next step, so it is copied into out at
          // once.
          const unsigned char* t = sqlite3_column_text(st, c);
          out += t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        out += "\n";
      }
    // The statement has to be finalized first, as sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  Project project_;
  CAccesser2 accesser_;
};

TEST_F(Storage, ThreeMegabytesWrittenAreReadBackByteForByte) {
  std::string bytes = RandomBytes(3 * 1024 * 1024, 7);
  bytes[0] = '\0';  // a binary value, not a text
  auto record = RecordFromFile(project_, bytes);
  ASSERT_TRUE(accesser_.AddDocument(*record)) << accesser_.GetErrorText();

  // Only the GUID and the package are set, so the size and bytes compared below must have come
  // from the row.
  CDocumentData read(record->GetGuid());
  read.SetElementGuid(project_.rootGuid);
  ASSERT_TRUE(accesser_.GetDocument(read));
  ASSERT_EQ(read.GetSize(), bytes.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), read.GetSize()), bytes);

  // typeof shows that the column holds a blob and not a text, and 3145728 is 3 * 1024 * 1024. The
  // style and both types were not set by RecordFromFile and come from the write.
  EXPECT_EQ(Query("select DocName, Notes, Style, ElementType, DocType, \"Version\", typeof(BinContent), "
                  "length(BinContent) from t_document where DocID = '" + record->GetGuid() + "'"),
            "Imported|from a file|Zip=1;|Package|Baseline|2.0|blob|3145728\n");
}

TEST_F(Storage, AnUnknownGuidAnswersFalseQuietlyAndKeepsTheLastReason) {
  auto record = RecordFromFile(project_, "PK");
  ASSERT_TRUE(accesser_.AddDocument(*record));
  // Adding the record twice provokes an error on purpose, so that there is a reason which the
  // lookups below could wrongly clear or replace.
  ASSERT_FALSE(accesser_.AddDocument(*record)) << "the same DocID twice";
  std::string reason = accesser_.GetErrorText();
  ASSERT_FALSE(reason.empty());

  // Created after the provoked error, so its lines are not collected and the log can be expected
  // empty at the end.
  dorvane::testing::DebugLines log;
  struct Case {
    const char* name;
    // The second case uses the GUID of a stored record with a foreign package: a right GUID alone
    // is not enough. Neither miss is an error, so data stays null, the old reason remains and
    // nothing is logged.
    std::string element, guid;
  } cases[] = {
      {"unknown_guid", project_.rootGuid, "{00000000-0000-0000-0000-000000000001}"},
      {"other_package", "{00000000-0000-0000-0000-000000000002}", record->GetGuid()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDocumentData read(c.guid);
    read.SetElementGuid(c.element);
    EXPECT_FALSE(accesser_.GetDocument(read));
    EXPECT_EQ(read.GetData(), nullptr);
    EXPECT_EQ(accesser_.GetErrorText(), reason);
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Storage, TwoDatabaseErrorsGiveTwoLinesAndTheFirstAsTheReason) {
  auto record = RecordFromFile(project_, "PK\3\4");
  ASSERT_TRUE(accesser_.AddDocument(*record));
  dorvane::testing::DebugLines log;
  EXPECT_FALSE(accesser_.AddDocument(*record));
  // One failed insert gives two entries, numbered from 0. The first names the table and column and
  // becomes the error text; the second is only the general message.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"0 UNIQUE constraint failed: t_document.DocID", "1 constraint failed"}));
  EXPECT_EQ(accesser_.GetErrorText(), "UNIQUE constraint failed: t_document.DocID");
  EXPECT_EQ(Query("select count(*) from t_document"), "1\n");
}

TEST_F(Storage, AnotherUsersWriteLockIsWaitedForNotFailed) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(project_.path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // "begin immediate" takes the write lock at once, without waiting for a first write, so the lock
  // is surely held before AddDocument starts.
  ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is released after 300 ms from another thread, because this one is blocked inside
  // AddDocument by then. An accesser that gave up sooner would fail the test.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
  });
  auto record = RecordFromFile(project_, "PK");
  // This must stay an EXPECT: an ASSERT would return before the join, and destroying a thread that
  // is still joinable ends the program.
  EXPECT_TRUE(accesser_.AddDocument(*record)) << accesser_.GetErrorText();
  // The thread still uses the other connection, so it has to finish before that is closed.
  release.join();
  sqlite3_close(other);
}

TEST(StorageWithoutConnection, EachCallFailsWithTheCodeLine) {
  dorvane::testing::DebugLines log;
  CAccesser2 accesser;
  CDocumentData record("{00000000-0000-0000-0000-00000000000A}");
  EXPECT_FALSE(accesser.AddDocument(record));
  EXPECT_FALSE(accesser.GetDocument(record));
  EXPECT_EQ(accesser.TrashInfoGUID("{X}", "1"), "");
  // Read after all three calls and then expected in each line, so the three failures must share
  // one message and differ only in the method's name.
  std::string message = accesser.GetErrorText();
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "CAccesser2::AddDocument ERROR [Code = 80004003 Message=" + message + "]",
                             "CAccesser2::GetDocument ERROR [Code = 80004003 Message=" + message + "]",
                             "CAccesser2::TrashInfoGUID ERROR [Code = 80004003 Message=" + message + "]",
                         }));
}

TEST(DocumentData, FilesAreReadWithTheirCreationDate) {
  fs::path folder = NewFolder("files");
  valdo::testsupport::WriteFile(folder / "empty.dat", "");
  valdo::testsupport::WriteFile(folder / "one.dat", "x");
  {
    // The fixed time holds only inside this block. Month, day and hour are single digits to show
    // the padding: 7 March, 9:05:05 becomes "2024/03/07 09:05:05".
    FixedFileTime time(LocalTime(2024, 3, 7, 9, 5, 5));
    CDocumentData empty;
    // An empty file is a valid source: reading succeeds with size 0, unlike the missing file
    // further down.
    ASSERT_TRUE(empty.ReadFromFile((folder / "empty.dat").string()));
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.GetDate(), "2024/03/07 09:05:05");
  }
  {
    // The system's own time of a file just written: today.
    CDocumentData one;
    ASSERT_TRUE(one.ReadFromFile((folder / "one.dat").string()));
    EXPECT_EQ(one.GetSize(), 1u);
    EXPECT_TRUE(std::regex_match(one.GetDate(), std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})"))) << one.GetDate();
    // Only the first ten characters, the date, are compared, since the time of day moves on
    // between writing the file and this line.
    EXPECT_EQ(one.GetDate().substr(0, 10), DocumentDateText(std::time(nullptr)).substr(0, 10));
    ASSERT_TRUE(one.WriteToFile((folder / "copy.dat").string()));
    EXPECT_EQ(valdo::testsupport::ReadFile(folder / "copy.dat"), "x");
  }
  CDocumentData none;
  EXPECT_FALSE(none.ReadFromFile((folder / "missing.dat").string()));
  EXPECT_EQ(none.GetData(), nullptr);
  // Writing does not create missing folders; it answers false.
  EXPECT_FALSE(none.WriteToFile((folder / "no-such-folder" / "x.dat").string()));
}

TEST(DocumentData, RecordsCarryTheirBaselineAndANewGuid) {
  CBaselineData baseline("{11111111-2222-3333-4444-555555555555}");
  baseline.SetName("B1");
  baseline.SetVersion("1.0");
  baseline.SetNote("n");
  // Identity, name, version and note are taken over from the baseline, but the package and the
  // date stay empty and have to be set separately. The values are joined to check them in one go:
  // "B1", "1.0" and "n" give "B11.0n".
  CDocumentData copy(baseline);
  EXPECT_EQ(copy.GetGuid(), baseline.GetGuid());
  EXPECT_EQ(copy.GetName() + copy.GetVersion() + copy.GetNote(), "B11.0n");
  EXPECT_EQ(copy.GetElementGuid() + copy.GetDate(), "");
  CDocumentData fresh, other;
  // A default record gets a GUID in braces, with upper-case hex digits in groups of 8, 4, 4, 4 and
  // 12. Two records in a row must differ, as DocID is unique in the table.
  EXPECT_TRUE(std::regex_match(fresh.GetGuid(), std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")));
  EXPECT_NE(fresh.GetGuid(), other.GetGuid());
}

}  // namespace
}  // namespace dorvane
