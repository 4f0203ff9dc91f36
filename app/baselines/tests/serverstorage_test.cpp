// The baseline rows of a repository on a PostgreSQL server (the test process's own server):
// the archive bytes in and out, the trash companion, the server's errors, and a server that
// cannot be reached or refuses the password, named without the password.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "apptesting.h"
#include "baselines/accesser2.h"
#include "baselines/baselinedata.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using valdo::testsupport::PgServer;

// Stores baseline records in t_document of a PostgreSQL project through CAccesser2 and reads them
// back, also checking the failures. For each fixture test SetUp creates a project, fills it and
// connects; Record then builds a record from a file, and Row looks at the table over a separate
// connection. A record must be added before it can be fetched, by its own GUID together with its
// package's GUID. The last test uses no fixture, because its connections have to fail.
class ServerStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = PgServer::Get().NewProject("baselines");
    // The fixture's root package is the element each record is attached to, so its GUID is kept
    // for the later lookups.
    root_ = valdo::modeltool::storage::BuildFixture(
                project_, {.packages = 1, .requirements = 1, .tagsPerRequirement = 0, .relations = 0,
                           .historyPerRequirement = 0})
                .rootPackageGuid;
    // A fatal failure in SetUp keeps the test body from running, so no test works with an unopened
    // accesser.
    ASSERT_TRUE(accesser_.SetRepositoryString(project_)) << accesser_.GetErrorText();
  }
  // The bytes take the detour over a file because ReadFromFile is what fills the record's data.
  // EXPECT is used since ASSERT returns without a value and cannot stand in a function that
  // returns one.
  std::unique_ptr<CDocumentData> Record(const std::string& bytes, const std::string& version) {
    fs::path file = valdo::testsupport::NewFolder("source") / "archive.zip";
    valdo::testsupport::WriteFile(file, bytes);
    auto record = std::make_unique<CDocumentData>();
    EXPECT_TRUE(record->ReadFromFile(file.string()));
    record->SetElementGuid(root_);
    record->SetName("Imported");
    record->SetVersion(version);
    record->SetNote("from a file");
    return record;
  }
  std::string Row(const std::string& sql) {
    // A connection of its own sees only what has been committed, so the checks do not depend on
    // the accesser's view.
    valdo::modeltool::storage::Database db(project_, valdo::modeltool::storage::Database::OpenMode::Existing);
    auto st = db.prepare(sql, false);
    std::string out;
    // Each column ends in "|", NULL is written as a word, and rows are not separated: a single
    // count of one reads "1|".
    while (st.step())
      for (int c = 0; c < st.columnCount(); ++c) out += (st.isNull(c) ? std::string("NULL") : st.text(c)) + "|";
    return out;
  }
  std::string project_, root_;
  CAccesser2 accesser_;
};

TEST_F(ServerStorage, BinaryBytesWrittenAreReadBackByteForByteAndTheTrashCompanionIsFound) {
  // The seed is fixed, so a failure repeats with the same bytes. They cover the whole byte range,
  // which shows up any text conversion or escaping on the way.
  std::mt19937 gen(11);
  std::string bytes(1024 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
  // A zero as the first byte would leave an empty value if the data were treated as a C string
  // somewhere.
  bytes[0] = '\0';
  auto record = Record(bytes, "3.1");
  ASSERT_TRUE(accesser_.AddDocument(*record)) << accesser_.GetErrorText();

  // The second record starts with the two GUIDs alone, so its data can only come from the
  // database.
  CDocumentData read(record->GetGuid());
  read.SetElementGuid(root_);
  ASSERT_TRUE(accesser_.GetDocument(read)) << accesser_.GetErrorText();
  ASSERT_EQ(read.GetSize(), bytes.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), read.GetSize()), bytes);
  // "Version" is quoted because PostgreSQL folds unquoted names to lower case. Style, ElementType
  // and DocType are not set by Record, so they show what the write itself adds; 1048576 is 1024 *
  // 1024.
  EXPECT_EQ(Row("select DocName, Notes, Style, ElementType, DocType, \"Version\", length(BinContent) from t_document"),
            "Imported|from a file|Zip=1;|Package|Baseline|3.1|1048576|");
  // The lookup needs both package and version: 3.1 gives the stored GUID, 9.9 an empty text.
  EXPECT_EQ(accesser_.TrashInfoGUID(root_, "3.1"), record->GetGuid());
  EXPECT_EQ(accesser_.TrashInfoGUID(root_, "9.9"), "");

  CDocumentData unknown("{00000000-0000-0000-0000-000000000001}");
  unknown.SetElementGuid(root_);
  EXPECT_FALSE(accesser_.GetDocument(unknown));
}

TEST_F(ServerStorage, TheSameDocIdTwiceFailsWithTheServersReasonAndKeepsOneRow) {
  auto record = Record("PK\3\4", "1.0");
  ASSERT_TRUE(accesser_.AddDocument(*record));
  dorvane::testing::DebugLines log;
  EXPECT_FALSE(accesser_.AddDocument(*record));
  EXPECT_NE(accesser_.GetErrorText().find("duplicate key"), std::string::npos) << accesser_.GetErrorText();
  // The log starts after the first, successful insert, so it holds just the one server error, with
  // its number 0 in front of the reason.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"0 " + accesser_.GetErrorText()});
  EXPECT_EQ(Row("select count(*) from t_document"), "1|");
}

TEST(ServerStorageRefused, ServersThatCannotBeUsedAreNamedNeverWithThePassword) {
  PgServer& server = PgServer::Get();
  const std::string empty = server.NewDatabase("baselines-empty");
  const std::string wrong = "wrong-Secret-77";
  const std::string guarded = server.NewDatabase("baselines-password", PgServer::kPasswordUser);
  // Each string fails for another reason: a database without a project, a refused password, a
  // server that does not answer, a string without a Data Source, and a DBType of another server.
  // The last four carry the wrong password, so its absence from their error texts is a real check.
  struct Case {
    const char* name;
    std::string projectString;
    std::string reasonHas;
  } cases[] = {
      {"no_project", server.ProjectString(empty), "holds no project"},
      {"wrong_password", server.ProjectString(guarded, PgServer::kPasswordUser, &wrong), "WrongPassword"},
      {"unreachable", "Team --- DBType=4;Connect=Provider=PostgreSQL OLE DB Provider;Data Source=" +
                          valdo::testsupport::NewFolder("nowhere").string() + ";Database=x;User ID=u;Password=" + wrong + ";",
       "cannot be reached"},
      {"no_server_named", "Team --- DBType=4;Connect=Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Pwd=" + wrong,
       "names no server"},
      {"other_kind", "Team --- DBType=1;Connect=Provider=SQLOLEDB.1;Password=" + wrong + ";Data Source=db1",
       "not PostgreSQL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAccesser2 accesser;
    EXPECT_FALSE(accesser.SetRepositoryString(c.projectString));
    EXPECT_FALSE(accesser.IsOpen());
    EXPECT_NE(accesser.GetErrorText().find(c.reasonHas), std::string::npos) << accesser.GetErrorText();
    EXPECT_EQ(accesser.GetErrorText().find(wrong), std::string::npos);
  }
}

}  // namespace
}  // namespace dorvane
