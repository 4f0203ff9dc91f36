/*
 * Drives a repository object against a real project and checks what a caller sees: property
 * values, query results as XML, raised errors and the effect of raw SQL. The TEST_P cases take
 * their Backend from the registration near the end, and expectations that differ between backends
 * branch on GetParam(). The cases write through repo_ and its objects, or through Execute, then
 * read back by Refresh, by a new fetch, by SQLQuery or through a second repository opened on
 * path_. Objects hold the values they were loaded with, so the order of write, refresh and check
 * matters.
 */
#include <gtest/gtest.h>

#include <ctime>

#include <filesystem>

#include "modeltool/ids.h"
#include "repository_fixture.h"

namespace valdo::modeltool::testing {
namespace {

TEST_P(RepositoryTest, ReportsWhatTheLibraryChecks) {
  EXPECT_EQ(repo_->get_RepositoryType(), GetParam() == Backend::File ? "SL3" : "POSTGRES");
  EXPECT_EQ(repo_->get_ConnectionString(), path_);
  EXPECT_EQ(repo_->get_LibraryVersion(), kDefaultLibraryVersion);
  std::string guid = repo_->get_ProjectGUID();
  // 38 characters are 32 hexadecimal digits, 4 hyphens and the 2 braces.
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_EQ(guid.front(), '{');
  EXPECT_FALSE(repo_->get_CurrentUser().empty());
  auto models = repo_->get_Models();
  ASSERT_EQ(models->get_Count(), 1);
  EXPECT_EQ(Item<IPackage>(models, 0)->get_Name(), "Model");
  // After the close these two properties still answer, with empty text. That differs from calls
  // that need the project's data, which raise, as ObjectsOfAClosedProjectSayNoProjectIsOpen
  // checks.
  repo_->CloseFile();
  EXPECT_EQ(repo_->get_ConnectionString(), "");
  EXPECT_EQ(repo_->get_ProjectGUID(), "");
}

// The variable belongs to the whole process, so it has to be unset at the end:
// ReportsWhatTheLibraryChecks expects the default version. Text that is not a number falls back to
// that default instead of raising. A new repository is made for each value, so the test does not
// settle whether a living one follows a later change.
TEST(RepositoryVersionTest, LibraryVersionComesFromTheEnvironment) {
  ::setenv(kLibraryVersionVariable, "1499", 1);
  EXPECT_EQ(CreateRepository()->get_LibraryVersion(), 1499);
  ::setenv(kLibraryVersionVariable, "not a number", 1);
  EXPECT_EQ(CreateRepository()->get_LibraryVersion(), kDefaultLibraryVersion);
  ::unsetenv(kLibraryVersionVariable);
}

TEST_P(RepositoryTest, PackageAndElementWithTagQueriedBackAsXml) {
  auto pkg = AddPackage(Model(), "Requirements");
  auto req = AddElement(pkg, "REQ001 - First");
  AddTag(req, "RequirementID", "REQ001");
  // Two of the tables have a Name column, so the package's is renamed by "as Package", and the
  // alias becomes the tag in the XML. The two join conditions leave a single row, because the
  // project holds one requirement with one tag.
  std::string xml = Query(
      "select o.Name, p.Name as Package, t.Property, t.Value from t_object o, t_package p, "
      "t_objectproperties t where o.Package_ID = p.Package_ID and t.Object_ID = o.Object_ID "
      "and o.Object_Type = 'Requirement'");
  EXPECT_EQ(Body(xml),
            "<Result><Data><Row><Name>REQ001 - First</Name><Package>Requirements</Package>"
            "<Property>RequirementID</Property><Value>REQ001</Value></Row></Data></Result>");
}

TEST_P(RepositoryTest, ExecuteChangesAreSeenAfterRefreshOrANewFetch) {
  auto req = AddElement(Model(), "Old");
  // The SQL goes past req, which keeps the values it was loaded with. A fetch by the same id makes
  // an object with the new name while req still says "Old", until Refresh reloads it.
  repo_->Execute("update t_object set Name = 'New' where Object_ID = " +
                 std::to_string(req->get_ElementID()));
  EXPECT_EQ(req->get_Name(), "Old") << "an object is a snapshot";
  EXPECT_EQ(repo_->GetElementByID(req->get_ElementID())->get_Name(), "New");
  req->Refresh();
  EXPECT_EQ(req->get_Name(), "New");
}

TEST_P(RepositoryTest, SaveWritesOnlyWhatChangedSoRawWritesSurvive) {
  auto req = AddElement(Model(), "R");
  repo_->Execute("update t_object set TPos = 7 where Object_ID = " +
                 std::to_string(req->get_ElementID()));
  // At this point the row has TPos 7 but req still holds the position it had before the SQL. If
  // Update wrote back all of its fields, the old position would replace the 7; since it writes the
  // changed Status alone, both values are there in the new fetch.
  req->put_Status("Approved");
  req->Update();
  auto again = repo_->GetElementByID(req->get_ElementID());
  EXPECT_EQ(again->get_TreePos(), 7);
  EXPECT_EQ(again->get_Status(), "Approved");
}

TEST_P(RepositoryTest, ExecuteInsertIsFoundByGuid) {
  auto pkg = AddPackage(Model(), "P");
  const std::string guid = "{11111111-2222-3333-4444-555555555555}";
  // The insert names four columns, so the rest, the creation time among them, come from the
  // table's own defaults and not from the object model.
  repo_->Execute("insert into t_object(Object_Type, Name, Package_ID, tl_guid) values("
                 "'Requirement', 'raw', " + std::to_string(pkg->get_PackageID()) + ", '" + guid + "')");
  auto e = repo_->GetElementByGuid(guid);
  EXPECT_EQ(e->get_Name(), "raw");
  // Made without a creation time, the element was created at the insert, as one the tool makes.
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // std::tm counts years from 1900 and months from 0, so March 2024 is held as 124 and 2 and needs
  // both corrections. The comparison uses local time, as the stored creation time does.
  const double now = com::OleDateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                           local.tm_min, local.tm_sec);
  const double created = e->get_Created().ToDate();
  // An OLE date counts in days, so 120.0 / 86400 is two minutes, about 0.0014. The allowance
  // covers the time between the insert and the reading of the clock.
  EXPECT_NEAR(created, now, 120.0 / 86400) << "created " << created << ", now " << now;
  // The same lookup by GUID ran before this change. Running it again with equal text must fetch
  // the row anew and not answer from the earlier result.
  repo_->Execute("update t_object set Name = 'changed' where tl_guid = '" + guid + "'");
  EXPECT_EQ(repo_->GetElementByGuid(guid)->get_Name(), "changed") << "a repeated query sees new rows";
}

TEST_P(RepositoryTest, LookupsRaiseForUnknownIdsAndGuids) {
  EXPECT_THROW(repo_->GetElementByID(424242), com::Error);
  EXPECT_NE(repo_->GetLastError().find("424242"), std::string::npos);
  // A well-formed GUID that no row has and text that is no GUID at all end the same way, in a
  // com::Error; a caller never has to test for a null object here.
  EXPECT_THROW(repo_->GetElementByGuid("{00000000-0000-0000-0000-000000000000}"), com::Error);
  EXPECT_THROW(repo_->GetPackageByID(999), com::Error);
  EXPECT_THROW(repo_->GetPackageByGuid("nonsense"), com::Error);
  EXPECT_THROW(repo_->GetDiagramByID(1), com::Error);
  EXPECT_THROW(repo_->GetAttributeByID(1), com::Error);
  EXPECT_THROW(repo_->GetMethodByGuid("{x}"), com::Error);
  // A lookup that raised leaves the repository usable, so a known id is still found afterwards.
  EXPECT_NO_THROW(repo_->GetPackageByID(Model()->get_PackageID()));
}

TEST_P(RepositoryTest, GuidLookupIgnoresLetterCaseOfTheGuid) {
  auto pkg = AddPackage(Model(), "P");
  std::string lower = pkg->get_PackageGUID();
  // std::tolower is defined for values of unsigned char and EOF, so a plain char, which may be
  // negative, is cast first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(repo_->GetPackageByGuid(lower)->get_PackageID(), pkg->get_PackageID());
}

TEST_P(RepositoryTest, ExecuteRaisesWithSqlitesMessageAndMayNotLeaveATransactionOpen) {
  try {
    repo_->Execute("update t_nothing set x = 1");
    // Reached when Execute does not raise. FAIL() records the failure and returns from the test;
    // it throws no com::Error, so the handler below does not hide it.
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Code(), kToolError);
    // Each database words a missing table in its own way, so MissingTableText picks the expected
    // text by backend. The same text must be in the exception and in GetLastError.
    EXPECT_NE(e.Description().find(MissingTableText(GetParam(), "t_nothing")), std::string::npos) << e.Description();
  }
  EXPECT_NE(repo_->GetLastError().find(MissingTableText(GetParam(), "t_nothing")), std::string::npos);
  // A "begin" sent through Execute would leave a transaction open after the call returned, so it
  // is refused. The insert below then shows that ordinary statements still run.
  EXPECT_THROW(repo_->Execute("begin"), com::Error);
  if (GetParam() == Backend::File) {
    EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
  }
  EXPECT_NO_THROW(repo_->Execute("insert into t_genopt(AppliesTo) values('x')"));
  // Two statements in one text are refused. The count that follows is still 1, the model's own
  // package, so the second delete did not run.
  EXPECT_THROW(repo_->Execute("delete from t_genopt; delete from t_package"), com::Error);
  EXPECT_EQ(Body(Query("select count(*) as n from t_package")),
            "<Result><Data><Row><n>1</n></Row></Data></Result>");
}

// The writes of several calls in one batch: the batch reads its own writes, another user sees
// none of them before the commit, and a batch that rolls back (or is left open at the close)
// leaves nothing; the next batch stores all.
TEST_P(RepositoryTest, ABatchStoresAllOfItsCallsAtItsCommitOrNothing) {
  enum class End { Commit, Rollback, Close };
  struct Case {
    const char* what;
    End end;
  };
  const Case cases[] = {{"committed", End::Commit}, {"rolled back", End::Rollback}, {"left open at the close", End::Close}};
  // This second repository stays open through all the cases and plays the other user: what it
  // counts is what has been committed, whatever repo_ sees inside its batch.
  auto other = CreateRepository();
  ASSERT_TRUE(other->OpenFile(path_)) << other->GetLastError();
  auto count = [&](IRepository& r, const std::string& name) {
    return Body(r.SQLQuery("select count(*) as n from t_object where Name = '" + name + "'"));
  };
  const std::string none = "<Result><Data><Row><n>0</n></Row></Data></Result>";
  const std::string one = "<Result><Data><Row><n>1</n></Row></Data></Result>";
  for (const Case& c : cases) {
    // The cases share one project, so each puts its own words into the element's name. Without
    // that, the element committed by the first case would be counted in the later ones.
    const std::string name = std::string("batch ") + c.what;
    // The package is added before BeginBatch and so is stored however the batch ends; the element
    // and its changes are what the batch decides on.
    auto package = AddPackage(Model(), name + " package");
    EXPECT_FALSE(repo_->get_InBatch());
    repo_->BeginBatch();
    EXPECT_TRUE(repo_->get_InBatch()) << c.what;
    // Batches do not nest. The refused second call leaves the first batch open, as the writes and
    // the commit after it show.
    EXPECT_THROW(repo_->BeginBatch(), com::Error) << c.what;
    auto element = AddElement(package, name);
    element->put_Status("Approved");
    ASSERT_TRUE(element->Update()) << element->GetLastError();
    repo_->Execute("update t_object set Version = '2' where Object_ID = " + std::to_string(element->get_ElementID()));
    EXPECT_EQ(count(*repo_, name), one) << c.what << ": the batch reads its own writes";
    EXPECT_EQ(count(*other, name), none) << c.what << ": another user sees nothing before the commit";
    switch (c.end) {
      case End::Commit:
        repo_->CommitBatch();
        break;
      case End::Rollback:
        repo_->RollbackBatch();
        break;
      case End::Close:
        repo_->CloseFile();
        // The close has ended the batch, and the project is opened again so that the checks below
        // ask a repository with an open project.
        ASSERT_TRUE(repo_->OpenFile(path_)) << repo_->GetLastError();
        break;
    }
    EXPECT_FALSE(repo_->get_InBatch()) << c.what;
    const std::string stored = c.end == End::Commit ? one : none;
    EXPECT_EQ(count(*other, name), stored) << c.what;
    // The element was inserted, given a status by Update and a version by Execute. Asking for both
    // values in one row shows that the object's writes and the raw SQL were stored together, not
    // one without the other.
    EXPECT_EQ(Body(other->SQLQuery("select count(*) as n from t_object where Name = '" + name +
                                   "' and Status = 'Approved' and Version = '2'")),
              stored)
        << c.what;
  }
  EXPECT_THROW(repo_->CommitBatch(), com::Error);
  other->Exit();
}

TEST_P(RepositoryTest, SqlQueryRefusesOtherStatements) {
  EXPECT_THROW(repo_->SQLQuery("delete from t_package"), com::Error);
  EXPECT_NE(repo_->GetLastError().find("SELECT"), std::string::npos);
  EXPECT_THROW(repo_->SQLQuery("select * frm t_package"), com::Error);
  // SQLite and PostgreSQL both say "syntax error" for the misspelt "from", so one text serves both
  // backends.
  EXPECT_NE(repo_->GetLastError().find("syntax error"), std::string::npos);
  EXPECT_EQ(Model()->get_Name(), "Model");
}

TEST_F(RepositoryFileTest, NoJournalIsLeftBehindByAnyCall) {
  auto req = AddElement(Model(), "R");
  AddTag(req, "a", "b");
  req->put_Locked(true);
  repo_->Execute("update t_object set Alias = 'x'");
  // In its default mode SQLite deletes the -journal file when a transaction ends, so a file found
  // here would mean that one of the calls left its transaction open.
  EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
}

TEST_P(RepositoryTest, ObjectsOfAClosedProjectSayNoProjectIsOpen) {
  auto model = Model();
  repo_->CloseFile();
  // The model was fetched while the project was open, and it outlives the close as an object. Its
  // calls raise, and the message is read from the object itself.
  EXPECT_THROW(model->get_Packages(), com::Error);
  EXPECT_EQ(model->GetLastError(), "No project is open.");
  EXPECT_THROW(repo_->SQLQuery("select 1"), com::Error);
}

TEST_P(RepositoryTest, TwoRepositoriesOnOneFileSeeEachOthersWrites) {
  auto second = CreateRepository();
  ASSERT_TRUE(second->OpenFile(path_));
  auto pkg = AddPackage(Model(), "Shared");
  auto seen = second->GetPackageByGuid(pkg->get_PackageGUID());
  EXPECT_EQ(seen->get_Name(), "Shared");
  seen->put_Name("Renamed by the second user");
  seen->Update();
  // pkg was loaded before the second user's rename, so without the Refresh it would still be named
  // "Shared".
  pkg->Refresh();
  EXPECT_EQ(pkg->get_Name(), "Renamed by the second user");
  AddElement(pkg, "from the first");
  EXPECT_EQ(second->GetPackageByID(pkg->get_PackageID())->get_Elements()->get_Count(), 1);
}

TEST_P(RepositoryTest, PropertyTypesAndProjectMembers) {
  auto types = repo_->get_PropertyTypes();
  auto t = types->AddNew("Stability", "PropertyType").As<IPropertyType>();
  t->put_Detail("Type=Enum;\r\nValues=High,Low;");
  t->Update();
  types->Refresh();
  ASSERT_EQ(types->get_Count(), 1);
  EXPECT_EQ(Item<IPropertyType>(types, 0)->get_Detail(), "Type=Enum;\r\nValues=High,Low;");
  // The carriage return comes out as &#13; while the line feed stays as it is. An XML reader turns
  // a literal carriage return and line feed into a single line feed, so the escape is what keeps
  // the pair whole.
  EXPECT_EQ(Body(Query("select property, notes from t_propertytypes")),
            "<Result><Data><Row><Property>Stability</Property><Notes>Type=Enum;&#13;\n"
            "Values=High,Low;</Notes></Row></Data></Result>")
      << "a plain column is named as declared, whatever the letter case in the SELECT";
  auto members = repo_->get_ProjectMembers();
  auto m = members->AddNew("Alice", "Analyst").As<IProjectMember>();
  m->Update();
  members->Refresh();
  EXPECT_EQ(Item<IProjectMember>(members, 0)->get_Role(), "Analyst");
}

}  // namespace
}  // namespace valdo::modeltool::testing

namespace valdo::modeltool::testing {
namespace {

TEST_P(RepositoryTest, NoteConversionsBothWays) {
  const std::string note = "<b>Bold</b> &amp; plain\r\nsecond";
  std::string plain = repo_->GetFormatFromField("TXT", note);
  EXPECT_EQ(plain, "Bold & plain\r\nsecond");
  // TXT drops the tags, so the way back cannot restore bold text and has to escape the markup
  // characters. RTF keeps the formatting, which is why its round trip below must give the very
  // same note.
  EXPECT_EQ(repo_->GetFieldFromFormat("TXT", "a < b & c"), "a &lt; b &amp; c");
  std::string rtf = repo_->GetFormatFromField("RTF", note);
  // rfind with position 0 can match at the start alone, so this asks whether the text begins with
  // the RTF header.
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
  EXPECT_EQ(repo_->GetFieldFromFormat("RTF", rtf), note);
  EXPECT_THROW(repo_->GetFormatFromField("HTML", note), com::Error);
  EXPECT_THROW(repo_->GetFieldFromFormat("RTF", "not rtf at all"), com::Error);
  EXPECT_NE(repo_->GetLastError().find("not RTF"), std::string::npos) << repo_->GetLastError();
}

}  // namespace
// Gives the TEST_P cases of RepositoryTest their Backend values; without an instantiation
// GoogleTest has no parameters to run them with.
VALDO_ON_BOTH_BACKENDS(RepositoryTest);

}  // namespace valdo::modeltool::testing
