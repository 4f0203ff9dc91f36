// GUID renewal of a copied project file: new GUIDs everywhere, every reference still resolving.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>

#include "modeltool/collection.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "open/tests/openfixture.h"
#include "platform/com/factory.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// Every GUID-bearing column of a project file.
const std::vector<std::pair<const char*, const char*>> kGuidColumns = {
    {"t_attribute", "tl_guid"},  {"t_attributetag", "tl_guid"},     {"t_connector", "tl_guid"},
    {"t_connectortag", "tl_guid"}, {"t_diagram", "tl_guid"},        {"t_object", "tl_guid"},
    {"t_objectproperties", "tl_guid"}, {"t_objectscenarios", "tl_guid"}, {"t_operation", "tl_guid"},
    {"t_operationparams", "tl_guid"}, {"t_operationtag", "tl_guid"}, {"t_package", "tl_guid"},
    {"t_stereotypes", "tl_guid"}, {"usys_system", "\"Value\""},
};

// File-only: RenewGUID renews a project file named by its path, here a copy of the file.
class RenewGuidTest : public OpenFixture {
 protected:
  // Makes a project in which GUIDs are referred to in several ways: by stored package options, a
  // tagged value, a stereotype row and a baseline row. The file is complete before it is copied,
  // so original_ and copy_ start with the same GUIDs. Tests renew the copy and compare it with the
  // original, which RenewGUID never receives.
  void SetUp() override {
    OpenFixture::SetUp();
    original_ = NewProject({.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 2,
                            .historyPerRequirement = 0});
    auto repo = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(repo->OpenFile(original_)) << repo->GetLastError();
    auto model = repo->get_Models()->GetAt(0).As<tool::IPackage>();
    for (const char* name : {"Trash", "Use Cases", "Work"}) {
      auto p = model->get_Packages()->AddNew(name, "Package").As<tool::IPackage>();
      ASSERT_TRUE(p->Update());
      packages_[name] = p->get_PackageGUID();
    }
    auto useCase = repo->GetPackageByGuid(packages_["Use Cases"])->get_Elements()->AddNew("UC1", "UseCase");
    auto uc = useCase.As<tool::IElement>();
    // The stereotype gives UC1 a row in t_xref whose Client is the element's GUID, one of the
    // references checked after the renewal.
    uc->put_Stereotype("usecase");
    ASSERT_TRUE(uc->Update());
    auto req = repo->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
    auto tag = req->get_TaggedValues()->AddNew("UseCaseRefID", "TaggedValue").As<tool::ITaggedValue>();
    // A reference held as plain text in a tag value: a renewal that changed only the GUID columns
    // would leave it pointing at nothing.
    tag->put_Value(uc->get_ElementGUID());
    ASSERT_TRUE(tag->Update());
    // The repository is closed before the file is changed by direct SQL and then copied.
    repo->Exit();
    SetStoredOption(original_, "RootPackageID", fixture_.rootPackageGuid.c_str());
    SetStoredOption(original_, "TrashPackageID", packages_["Trash"].c_str());
    SetStoredOption(original_, "UseCasePackageID", packages_["Use Cases"].c_str());
    SetStoredOption(original_, "WorkPackageID", packages_["Work"].c_str());
    // The row refers to the root package by GUID in ElementID. It has no BinContent, which tells
    // it apart from a baseline with real content.
    Exec(original_, "insert into t_document (DocID, DocName, ElementID, ElementType, DocType, \"Version\", DocDate) "
                    "values ('{D0C00000-0000-0000-0000-000000000001}', 'B', '" + fixture_.rootPackageGuid +
                        "', 'Package', 'Baseline', '1', '2024/01/01 00:00:00')");
    copy_ = (std::filesystem::path(original_).parent_path() / "copy.qtl").string();
    std::filesystem::copy_file(original_, copy_);
  }

  static void Exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // Opened without the create flag, so a wrong path fails and does not leave an empty database
    // behind.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Gathers the GUIDs of all listed columns into one set, so that two files can be compared
  // whatever the row order or table.
  static std::set<std::string> Guids(const std::string& path) {
    std::set<std::string> out;
    for (const auto& [table, column] : kGuidColumns) {
      // usys_system is a list of properties, of which only the ProjectGUID row is read here.
      std::string where = std::string(table) == "usys_system" ? " where Property = 'ProjectGUID'" : "";
      std::string rows = Rows(path, std::string("select ") + column + " from " + table + where);
      // Splits the joined rows: "A;B;" gives A from 0 to 1, then B from 2 to 3. Empty pieces,
      // which come from null columns, are skipped.
      for (size_t start = 0, end; start < rows.size(); start = end + 1) {
        end = rows.find(';', start);
        if (end == std::string::npos) end = rows.size();
        if (end > start) out.insert(rows.substr(start, end - start));
      }
    }
    return out;
  }
  // Answers the first column of each row, each followed by a semicolon, with null as empty text. A
  // statement that cannot be prepared leaves st null and gives an empty result.
  static std::string Rows(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out += std::string(t ? reinterpret_cast<const char*>(t) : "") + ";";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  // The info element is found by its Object_ID, which the renewal keeps, so the same query serves
  // the original and the copy.
  std::string Option(const std::string& path, const std::string& name) {
    return Value(path, "select \"Value\" from t_objectproperties where Object_ID = " +
                           std::to_string(fixture_.infoElementId) + " and Property = '" + name + "'");
  }

  std::string original_, copy_;
  // Package name to GUID as it was before any renewal.
  std::map<std::string, std::string> packages_;
};

TEST_F(RenewGuidTest, EveryGuidIsNewAndEveryReferenceStillResolves) {
  ASSERT_TRUE(manager_->RenewGUID(copy_)) << manager_->GetLastError();
  std::set<std::string> before = Guids(original_), after = Guids(copy_);
  // With an empty set the loop below would check nothing and pass.
  ASSERT_FALSE(after.empty());
  for (const std::string& g : after) EXPECT_EQ(before.count(g), 0u) << g << " was kept";
  // A package's element holds the package ID as text in pdata1, hence the cast. Packages with
  // Parent_ID 0 are left out; for the others an element with the same ID and the same GUID must
  // exist.
  EXPECT_EQ(Value(copy_, "select count(*) from t_package p where Parent_ID <> 0 and not exists (select 1 from "
                         "t_object o where o.Object_Type = 'Package' and o.pdata1 = cast(p.Package_ID as text) and "
                         "o.tl_guid = p.tl_guid)"),
            "0")
      << "a package and its element share their GUID";

  struct Reference {
    const char* name;
    std::string select;  // a select that answers 1 when the reference resolves
  };
  // Reads the option from the copy after the renewal and looks for a package with that GUID. An
  // option that kept its old value would count 0.
  auto packageOption = [&](const char* option) {
    return "select count(*) from t_package where tl_guid = '" + Option(copy_, option) + "'";
  };
  const std::vector<Reference> references = {
      {"RootPackageID", packageOption("RootPackageID")},
      {"TrashPackageID", packageOption("TrashPackageID")},
      {"UseCasePackageID", packageOption("UseCasePackageID")},
      {"WorkPackageID", packageOption("WorkPackageID")},
      {"UseCaseRefID", "select count(*) from t_objectproperties p join t_object o on o.tl_guid = p.\"Value\" "
                       "where p.Property = 'UseCaseRefID' and o.Object_Type = 'UseCase'"},
      {"stereotype row", "select count(*) from t_xref x join t_object o on o.tl_guid = x.Client where "
                         "x.Name = 'Stereotypes' and o.Name = 'UC1'"},
      {"baseline row", "select count(*) from t_document d join t_package p on p.tl_guid = d.ElementID"},
  };
  // Exactly 1: a dangling reference gives 0, and a GUID shared by several rows would give more.
  for (const Reference& r : references) EXPECT_EQ(Value(copy_, r.select), "1") << r.name;
  // Finding some package is not enough: the root option must still lead to the same one, known by
  // its name.
  EXPECT_EQ(Value(copy_, "select count(*) from t_package where tl_guid = '" + Option(copy_, "RootPackageID") +
                             "' and Name = 'Requirements'"),
            "1");
}

// A baseline of the copy froze the source's rows: after the renewal, restoring it in the copy
// brings back the copy's own rows (same IDs, new GUIDs), never a GUID of the source.
TEST_F(RenewGuidTest, BaselinesFollowTheRenewal) {
  constexpr const char* kRestoreAll =
      "<Merge><MergeItem guid=\"RestoreAll\" changed=\"true\" baselineOnly=\"true\" modelOnly=\"true\" "
      "moved=\"true\" fullRestore=\"false\" /></Merge>";
  // SetUp's copy was made before the baseline existed. It has to go first, since copy_file by
  // default fails on an existing target.
  std::filesystem::remove(copy_);
  {
    auto repo = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(repo->OpenFile(original_)) << repo->GetLastError();
    // Taken in the original, so the stored content holds the source's GUIDs. The copy inherits it,
    // and the renewal has to deal with it there.
    ASSERT_TRUE(repo->GetProjectInterface()->CreateBaseline(fixture_.rootPackageGuid, "1.0", "before the copy"));
    repo->Exit();
  }
  std::filesystem::copy_file(original_, copy_);
  // All object IDs in ascending order as one text, so a single comparison shows added, lost or
  // renumbered rows.
  const std::string elements = "select group_concat(Object_ID) from (select Object_ID from t_object order by 1)";
  const std::string idsBefore = Value(copy_, elements);
  ASSERT_TRUE(manager_->RenewGUID(copy_)) << manager_->GetLastError();

  auto repo = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
  ASSERT_TRUE(repo->OpenFile(copy_)) << repo->GetLastError();
  auto project = repo->GetProjectInterface();
  const std::string root = Option(copy_, "RootPackageID");
  // Skips the row that SetUp inserted, which has no content, and finds the baseline made above.
  std::string docId = Value(copy_, "select DocID from t_document where BinContent is not null");
  ASSERT_FALSE(docId.empty());
  project->DoBaselineMerge(project->GUIDtoXML(root), project->GUIDtoXML(docId), kRestoreAll, "");
  EXPECT_EQ(project->GetLastError(), "");
  repo->Exit();
  // If the baseline still named the source's GUIDs, its rows would find no partner in the copy and
  // would come in as new elements with other IDs.
  EXPECT_EQ(Value(copy_, elements), idsBefore) << "the rows were matched, not made anew";
  std::set<std::string> source = Guids(original_);
  for (const std::string& g : Guids(copy_)) EXPECT_EQ(source.count(g), 0u) << g << " came back from the source";
}

TEST_F(RenewGuidTest, AFileWithoutRootOptionIsRenewedToo) {
  SetStoredOption(copy_, "RootPackageID", nullptr);
  ASSERT_TRUE(manager_->RenewGUID(copy_)) << manager_->GetLastError();
  // fixture_ still holds the GUID from before the renewal, so a difference proves that the root
  // package was renewed without the option's help.
  EXPECT_NE(Value(copy_, "select tl_guid from t_package where Name = 'Requirements'"), fixture_.rootPackageGuid);
}

TEST_F(RenewGuidTest, FilesThatCannotBeRenewedAnswerFalseAndStayAsTheyWere) {
  struct Case {
    const char* name;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"jet_file", (std::filesystem::path(copy_).parent_path() / "copy.tlp").string()},
      {"missing_file", (std::filesystem::path(copy_).parent_path() / "none.qtl").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(manager_->RenewGUID(c.path));
    EXPECT_NE(manager_->GetLastError(), "");
  }
  // A file of another kind fails without a change.
  std::string damaged = (std::filesystem::path(copy_).parent_path() / "half.qtl").string();
  std::filesystem::copy_file(copy_, damaged);
  // The dropped table is one of those whose GUIDs are renewed, so the work cannot be completed on
  // this file.
  Exec(damaged, "drop table t_stereotypes");
  EXPECT_FALSE(manager_->RenewGUID(damaged));
  // The old GUID is still there: a failed renewal must not leave some tables with new GUIDs and
  // others with old ones.
  EXPECT_EQ(Value(damaged, "select tl_guid from t_package where Name = 'Requirements'"), fixture_.rootPackageGuid);
}

}  // namespace
}  // namespace tessaly::testing
