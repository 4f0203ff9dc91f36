// Baselines, XMI files and the comparison document of the project interface, the glossary
// collection and the package call, over fixture projects on a file and on a server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "archive.h"
#include "modeltool/element_entries.h"
#include "modeltool/repository.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/error.h"
#include "platform/text/utf.h"
#include "testsupport/sandbox.h"
#include "backends.h"

namespace valdo::modeltool::testing {
namespace {

using com::ComPtr;
namespace storage = modeltool::storage;

// A single item with the word RestoreAll in place of a GUID. The merge tests rely on it to put
// changed rows back, bring deleted ones back and remove those added since the baseline.
constexpr const char* kRestoreAll =
    "<Merge><MergeItem guid=\"RestoreAll\" changed=\"true\" baselineOnly=\"true\" modelOnly=\"true\" "
    "moved=\"true\" fullRestore=\"false\" /></Merge>";

// BaselineFileTest on a project file, BaselineTest on a file and on a server (parameterised).
class BaselineFileTest : public ::testing::Test {
 protected:
  // SetUp asks this for the place of the project. It runs after construction, so the call reaches
  // the override of the derived class.
  virtual Backend backend() const { return Backend::File; }
  // The order matters: the fixture is built before the repository opens it, and the project
  // interface and root package come from the open repository. When the open fails, the test body
  // is skipped but TearDown still runs, which is why repo_ is set before the check.
  void SetUp() override {
    path_ = NewLocation(backend(), "baseline");
    // The tests count on these numbers: Requirement(3) is the last one, and a restored element is
    // expected to have its 2 tagged values.
    fixture_ = storage::BuildFixture(path_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 2,
                                             .relations = 2, .historyPerRequirement = 0});
    repo_ = CreateRepository();
    ASSERT_TRUE(repo_->OpenFile(path_)) << repo_->GetLastError();
    project_ = repo_->GetProjectInterface();
    root_ = repo_->GetPackageByID(static_cast<int32_t>(fixture_.rootPackageId));
  }
  void TearDown() override { repo_->Exit(); }

  // Reads the first column of the first row over a connection of its own, so it shows what was
  // stored and not what the repository's objects hold. No row, a null and an empty text all give
  // an empty string; tests that must tell them apart use count(*).
  std::string Value(const std::string& sql) {
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    auto st = db.prepare(sql, false);
    return st.step() && !st.isNull(0) ? st.text(0) : std::string();
  }
  // DocDate is a text of whole seconds, so two baselines made within one second are equal there,
  // and rowid decides.
  std::string NewestDocId() {
    return Value("select DocID from t_document order by DocDate desc, rowid desc limit 1");
  }
  // The index is checked: with the fixture's four requirements, an i of 4 or more throws.
  ComPtr<IElement> Requirement(size_t i) {
    return repo_->GetElementByID(static_cast<int32_t>(fixture_.requirementIds.at(i)));
  }
  // Restores the root package from the given baseline. Both GUIDs go through GUIDtoXML first. An
  // empty answer means success, while a refusal raises com::Error.
  std::string Merge(const std::string& docId) {
    return project_->DoBaselineMerge(project_->GUIDtoXML(root_->get_PackageGUID()), project_->GUIDtoXML(docId),
                                     kRestoreAll, "");
  }

  // Kept beside the open repository because Value and RestoredRows open the project a second time
  // by this string.
  std::string path_;
  storage::FixtureProject fixture_;
  // Members are destroyed in reverse order, so the package and the project interface are released
  // before the repository they came from.
  ComPtr<IRepository> repo_;
  ComPtr<IProjectInterface> project_;
  ComPtr<IPackage> root_;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one of BaselineFileTest.
class BaselineTest : public BaselineFileTest, public ::testing::WithParamInterface<Backend> {
 protected:
  Backend backend() const override { return GetParam(); }
};

TEST_P(BaselineTest, CreateWritesTheRowTheMainProgramReads) {
  // The apostrophe in the notes would end an SQL text literal early if the notes were pasted into
  // the statement unescaped.
  ASSERT_TRUE(project_->CreateBaseline(root_->get_PackageGUID(), "-----", "it's noted"));
  std::string doc = NewestDocId();
  EXPECT_EQ(Value("select DocName from t_document"), root_->get_Name());
  // Joining with || gives null as soon as one part is null, and Value turns that into an empty
  // string, so a single column left null fails the comparison. ElementID holds the package's GUID
  // here, not a number.
  EXPECT_EQ(Value("select \"Version\" || '|' || Notes || '|' || Style || '|' || ElementID || '|' || ElementType || "
                  "'|' || DocType from t_document"),
            "-----|it's noted|Zip=1;|" + root_->get_PackageGUID() + "|Package|Baseline");
  // The expected shape is yyyy/mm/dd hh:mm:ss: 19 characters, with slashes at 4 and 7 and the
  // first colon at 13.
  std::string date = Value("select DocDate from t_document");
  ASSERT_EQ(date.size(), 19u);
  EXPECT_EQ(date[4], '/');
  EXPECT_EQ(date[7], '/');
  EXPECT_EQ(date[13], ':');

  storage::Database db(path_, storage::Database::OpenMode::Existing);
  auto st = db.prepare("select BinContent from t_document", false);
  ASSERT_TRUE(st.step());
  // The blob is a packed archive; unpacked, it is the XMI text as UTF-16 bytes.
  std::string xmi = baselines::UnpackArchive(st.blob(0));
  ASSERT_GE(xmi.size(), 2u);
  // In little-endian order "<" is the byte 3C followed by 00. The length 2 has to be given, since
  // the string would otherwise end at the zero byte.
  EXPECT_EQ(xmi.substr(0, 2), std::string("<\0", 2)) << "UTF-16 LE without byte-order mark";
  std::string text = valdo::text::Utf16LeBytesToUtf8(xmi);
  EXPECT_NE(text.find("encoding=\"UTF-16\""), std::string::npos);
  // A GUID with its braces has 38 characters; the 36 from position 1 are the GUID without them.
  // The XMI id has underscores where the GUID has dashes.
  std::string id = root_->get_PackageGUID().substr(1, 36);
  for (char& c : id)
    if (c == '-') c = '_';
  EXPECT_NE(text.find("xmi.id=\"TLXMIPK_" + id + "\""), std::string::npos);
}

TEST_P(BaselineTest, ListsOnlyThePackagesBaselines) {
  auto other = repo_->GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]));
  // The ampersand has to come back escaped in the answer, or the list would not give back the same
  // notes when parsed.
  ASSERT_TRUE(project_->CreateBaseline(root_->get_PackageGUID(), "1.0", "a & b"));
  // A second package gets a baseline as well, so a list that ignored the package would have two
  // entries.
  ASSERT_TRUE(project_->CreateBaseline(other->get_PackageGUID(), "2.0", ""));
  pugi::xml_document list;
  ASSERT_TRUE(list.load_string(project_->GetBaselines(root_->get_PackageGUID(), "").c_str()));
  auto items = list.document_element().children();
  ASSERT_EQ(std::distance(items.begin(), items.end()), 1);
  pugi::xml_node b = list.document_element().first_child();
  EXPECT_STREQ(b.attribute("name").value(), root_->get_Name().c_str());
  EXPECT_STREQ(b.attribute("version").value(), "1.0");
  EXPECT_STREQ(b.attribute("notes").value(), "a & b");
  EXPECT_FALSE(std::string(b.attribute("guid").value()).empty());
}

// An unknown package makes CreateBaseline answer false with the reason in the last error, whereas
// DeleteBaseline raises for an unknown baseline.
TEST_P(BaselineTest, CreateOfAnUnknownPackageAnswersFalseAndWritesNothing) {
  EXPECT_FALSE(project_->CreateBaseline("{00000000-0000-0000-0000-000000000000}", "1", ""));
  EXPECT_NE(project_->GetLastError().find("No package"), std::string::npos);
  EXPECT_EQ(Value("select count(*) from t_document"), "0");
}

TEST_P(BaselineTest, MergeRestoresChangedAddedAndDeletedContent) {
  auto changed = Requirement(0);
  std::string changedGuid = changed->get_ElementGUID();
  std::string notesBefore = changed->get_Notes();
  // The GUID and ID are noted now, because the row they come from is deleted further down.
  auto deleted = Requirement(1);
  std::string deletedGuid = deleted->get_ElementGUID();
  std::string deletedId = std::to_string(deleted->get_ElementID());
  ASSERT_TRUE(project_->CreateBaseline(root_->get_PackageGUID(), "1", ""));
  std::string doc = NewestDocId();

  changed->put_Notes("new notes");
  ASSERT_TRUE(changed->Update());
  auto tags = changed->get_TaggedValues();
  auto tag = tags->GetAt(0).As<ITaggedValue>();
  std::string tagName = tag->get_Name(), tagValue = tag->get_Value();
  tag->put_Value("changed value");
  ASSERT_TRUE(tag->Update());
  // One addition goes into a subpackage and one directly under the root, so the restore has to
  // remove rows at both levels.
  auto sub = repo_->GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]));
  auto added = sub->get_Elements()->AddNew("Added later", "Requirement").As<IElement>();
  ASSERT_TRUE(added->Update());
  auto addedPackage = root_->get_Packages()->AddNew("Package later", "Package").As<IPackage>();
  ASSERT_TRUE(addedPackage->Update());
  repo_->Execute("delete from t_object where Object_ID = " + deletedId);
  // The tagged values are deleted along with the element, so the two counted at the end can only
  // come from the baseline.
  repo_->Execute("delete from t_objectproperties where Object_ID = " + deletedId);

  EXPECT_EQ(Merge(doc), "");
  EXPECT_EQ(Value("select coalesce(Note, '') from t_object where tl_guid = '" + changedGuid + "'"), notesBefore);
  // The restore has to update the existing row; deleting it and inserting it under a new number
  // would fail here.
  EXPECT_EQ(Value("select Object_ID from t_object where tl_guid = '" + changedGuid + "'"),
            std::to_string(changed->get_ElementID()))
      << "a matched element keeps its ID";
  EXPECT_EQ(Value("select p.\"Value\" from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID "
                  "where o.tl_guid = '" + changedGuid + "' and p.Property = '" + tagName + "'"),
            tagValue);
  EXPECT_EQ(Value("select count(*) from t_object where Name = 'Added later'"), "0");
  EXPECT_EQ(Value("select count(*) from t_package where Name = 'Package later'"), "0");
  // A package has a row in t_package and an element row in t_object, and the restore must remove
  // both.
  EXPECT_EQ(Value("select count(*) from t_object where Name = 'Package later'"), "0");
  EXPECT_EQ(Value("select count(*) from t_object where tl_guid = '" + deletedGuid + "'"), "1");
  EXPECT_EQ(Value("select count(*) from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID where "
                  "o.tl_guid = '" + deletedGuid + "'"),
            "2")
      << "the restored element has its tagged values again";
}

// The archive and the XMI file are written a piece at a time: a long text of characters one to
// four bytes wide, cut wherever a piece ends, comes back as it was, from both.
TEST_P(BaselineTest, ALongTextOfEveryCharacterWidthComesBackWhole) {
  // One round is 16 bytes: 1 + 2 + 3 + 4 for the characters of each width and 6 for " & <b>".
  // After 18750 rounds the text has exactly 300,000 bytes. In UTF-16 the four-byte character
  // becomes a surrogate pair, which a cut could split too.
  std::string notes;
  while (notes.size() < 300'000) notes += "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80 & <b>";
  auto req = Requirement(0);
  const std::string guid = req->get_ElementGUID();
  req->put_Notes(notes);
  ASSERT_TRUE(req->Update());
  const std::string noteOf = "select Note from t_object where tl_guid = '" + guid + "'";
  // Makes sure the long text was stored whole in the first place, so a later difference must come
  // from the baseline or the XMI file.
  ASSERT_EQ(Value(noteOf), notes);
  ASSERT_TRUE(project_->CreateBaseline(root_->get_PackageGUID(), "1", ""));
  const std::string file = (valdo::testsupport::NewFolder("xmi") / "root.xml").string();
  ASSERT_TRUE(project_->ExportPackageXMI(root_->get_PackageGUID(), 0, 0, -1, 0, 0, file));

  req->put_Notes("short");
  ASSERT_TRUE(req->Update());
  EXPECT_EQ(Merge(NewestDocId()), "");
  EXPECT_EQ(Value(noteOf), notes) << "from the baseline";

  // The note is shortened again before the import; otherwise the last check would pass on what the
  // merge had just restored.
  req->put_Notes("short");
  ASSERT_TRUE(req->Update());
  ASSERT_TRUE(project_->ImportPackageXMI(root_->get_PackageGUID(), file, 0, 0));
  EXPECT_EQ(Value(noteOf), notes) << "from the XMI file";
}

// Every row of the tables a baseline of the root package restores, a line each, keys included.
std::string RestoredRows(const std::string& path) {
  storage::Database db(path, storage::Database::OpenMode::Existing);
  std::string all;
  for (const char* table : {"t_package", "t_object", "t_objectproperties", "t_objectconstraint", "t_objectresource",
                            "t_objectfiles", "t_objecttests", "t_objectproblems", "t_connector", "t_xref"}) {
    // The order by the first column gives two dumps of the same rows the same sequence, so they
    // can be compared as text.
    auto st = db.prepare(std::string("select * from ") + table + " order by 1", false);
    while (st.step()) {
      all += table;
      // A null gets a text of its own, so that a null restored as an empty string, or the reverse,
      // shows up as a difference.
      for (int i = 0; i < st.columnCount(); ++i) all += "|" + (st.isNull(i) ? std::string("<null>") : st.text(i));
      all += "\n";
    }
  }
  return all;
}

// What refers to a row by its number (a relation, the library's maps of a reopened project)
// finds it again after a restore: the rows come back under their own numbers, those of an
// element deleted since the baseline too.
TEST_P(BaselineTest, MergeGivesBackEveryRowUnderItsOwnNumber) {
  // Requirement 0 is changed later and requirement 1 deleted. Both get a test, a file, an issue
  // and a resource, so these tables have rows to restore in either case.
  for (size_t i : {0, 1}) {
    auto e = Requirement(i);
    ASSERT_TRUE(e->get_Tests()->AddNew("Login works", "Unit").As<ITest>()->Update());
    ASSERT_TRUE(e->get_Files()->AddNew("/tmp/spec.txt", "File").As<IFile>()->Update());
    ASSERT_TRUE(e->get_Issues()->AddNew("Slow login", "Issue").As<IIssue>()->Update());
    ASSERT_TRUE(e->get_Resources()->AddNew("Ann", "").As<IResource>()->Update());
  }
  ASSERT_TRUE(project_->CreateBaseline(root_->get_PackageGUID(), "1", ""));
  const std::string doc = NewestDocId();
  const std::string atBaseline = RestoredRows(path_);

  auto changed = Requirement(0);
  // The three edits cover a child row removed, one added and one altered.
  changed->get_Files()->DeleteAt(0, true);
  ASSERT_TRUE(changed->get_Tests()->AddNew("Logout works", "Unit").As<ITest>()->Update());
  auto tag = changed->get_TaggedValues()->GetAt(0).As<ITaggedValue>();
  tag->put_Value("changed value");
  ASSERT_TRUE(tag->Update());
  const int32_t deletedId = Requirement(1)->get_ElementID();
  auto elements = repo_->GetPackageByID(Requirement(1)->get_PackageID())->get_Elements();
  bool deleted = false;
  // DeleteAt takes a position, not an ID, so the collection is searched for it. The loop ends with
  // the deletion, after which the positions no longer hold.
  for (int32_t i = 0; i < elements->get_Count() && !deleted; ++i)
    if (elements->GetAt(i).As<IElement>()->get_ElementID() == deletedId) {
      elements->DeleteAt(i, true);
      deleted = true;
    }
  ASSERT_TRUE(deleted);
  // Added after the deletion, so if the project hands out a freed number again, the restore has to
  // win it back for the deleted element.
  ASSERT_TRUE(root_->get_Elements()->AddNew("Added later", "Requirement").As<IElement>()->Update());
  // Proves that the edits reached the project; without them the equality at the end would say
  // nothing about the merge.
  ASSERT_NE(RestoredRows(path_), atBaseline);

  EXPECT_EQ(Merge(doc), "");
  const std::string restored = RestoredRows(path_);
  EXPECT_EQ(restored, atBaseline);
}

TEST_P(BaselineTest, MergeRefusesALockedPackageAndAWrongInstruction) {
  ASSERT_TRUE(project_->CreateBaseline(root_->get_PackageGUID(), "1", ""));
  std::string doc = NewestDocId();
  EXPECT_THROW(project_->DoBaselineMerge(root_->get_PackageGUID(), doc, "<Merge/>", ""), com::Error);
  // The lock is set on the package's element and takes effect without an Update.
  root_->get_Element()->put_Locked(true);
  EXPECT_THROW(Merge(doc), com::Error);
  EXPECT_NE(project_->GetLastError().find("locked"), std::string::npos);
  root_->get_Element()->put_Locked(false);
  // The same call succeeds once the lock is gone, so the refusal was due to the lock alone and
  // left nothing behind that blocks a later merge.
  EXPECT_EQ(Merge(doc), "");
}

TEST_P(BaselineTest, CompareNamesTheChangedRequirementAndTaggedValue) {
  auto changed = Requirement(0);
  ASSERT_TRUE(project_->CreateBaseline(root_->get_PackageGUID(), "1", ""));
  std::string doc = NewestDocId();
  auto tag = changed->get_TaggedValues()->GetAt(0).As<ITaggedValue>();
  std::string tagName = tag->get_Name(), before = tag->get_Value();
  tag->put_Value("after");
  ASSERT_TRUE(tag->Update());
  // Named like a section of the comparison document, to check that the two are kept apart.
  auto links = root_->get_Elements()->AddNew("Links", "Requirement").As<IElement>();
  ASSERT_TRUE(links->Update());

  std::string answer = project_->DoBaselineCompare(root_->get_PackageGUID(), doc, "");
  pugi::xml_document cmp;
  ASSERT_TRUE(cmp.load_string(answer.c_str())) << answer;
  pugi::xml_node top = cmp.document_element().first_child().first_child();
  // The test edits only what lies below the root package, yet the root itself is reported as
  // changed.
  EXPECT_STREQ(top.attribute("status").value(), "Changed");
  pugi::xml_node element =
      cmp.select_node(("//Element[@name='" + changed->get_Name() + "']").c_str()).node();
  ASSERT_TRUE(element) << answer;
  EXPECT_STREQ(element.attribute("status").value(), "Changed");
  EXPECT_STREQ(element.child("Properties").first_child().attribute("name").value(), "Type");
  // Finds the tagged value by the model side of its Name property, since the name is not an
  // attribute of the TaggedValue node.
  pugi::xml_node tv =
      element.select_node(("Section[@name='Tagged Values']/TaggedValue[Props/Property[@name='Name'][@model='" +
                           tagName + "']]").c_str())
          .node();
  ASSERT_TRUE(tv) << answer;
  EXPECT_STREQ(tv.attribute("status").value(), "Changed");
  std::vector<std::string> order;
  for (pugi::xml_node p : tv.child("Props").children()) order.push_back(p.attribute("name").value());
  // Pins the exact set and order of the properties, not just their presence.
  EXPECT_EQ(order, (std::vector<std::string>{"Name", "Notes", "Value"}));
  pugi::xml_node value = tv.child("Props").find_child_by_attribute("Property", "name", "Value");
  // The attribute "model" holds the project's present value and "baseline" the stored one.
  EXPECT_STREQ(value.attribute("model").value(), "after");
  EXPECT_STREQ(value.attribute("baseline").value(), before.c_str());

  // The bytes E2 80 8B are U+200B, a zero-width space. The comparison appends it to the element's
  // name, which looks the same but no longer equals the section name.
  pugi::xml_node added = top.find_child_by_attribute("Element", "name", "Links\xE2\x80\x8B");
  ASSERT_TRUE(added) << "a requirement named like a section stays an element";
  EXPECT_STREQ(added.attribute("status").value(), "Model only");
  // Requirement 3 was not touched and serves as the counterpart: it is listed too, as identical.
  pugi::xml_node other = cmp.select_node(
      ("//Element[@name='" + Requirement(3)->get_Name() + "']").c_str()).node();
  ASSERT_TRUE(other);
  EXPECT_STREQ(other.attribute("status").value(), "Identical");
}

TEST_P(BaselineTest, XmiExportAndImportRoundTrip) {
  std::string file = (valdo::testsupport::NewFolder("xmi") / "root.xml").string();
  auto req = Requirement(2);
  std::string guid = req->get_ElementGUID(), name = req->get_Name();
  ASSERT_TRUE(project_->ExportPackageXMI(root_->get_PackageGUID(), 0, 0, -1, 0, 0, file));
  {
    // The exported file starts with FF FE, the UTF-16 LE byte-order mark, which the XMI inside a
    // baseline does not have. Binary mode keeps the bytes as they are.
    std::ifstream in(file, std::ios::binary);
    char bom[2] = {};
    in.read(bom, 2);
    EXPECT_EQ(std::string(bom, 2), "\xFF\xFE");
  }
  req->put_Name("renamed");
  ASSERT_TRUE(req->Update());
  ASSERT_TRUE(project_->ImportPackageXMI(root_->get_PackageGUID(), file, 0, 0));
  EXPECT_EQ(Value("select Name from t_object where tl_guid = '" + guid + "'"), name);

  // The temporary stream is closed at the end of the statement, so the import reads the finished
  // file.
  std::ofstream(file, std::ios::trunc) << "not xml";
  EXPECT_THROW(project_->ImportPackageXMI(root_->get_PackageGUID(), file, 0, 0), com::Error);
  EXPECT_THROW(project_->ImportPackageXMI(root_->get_PackageGUID(), file + ".missing", 0, 0), com::Error);
}

// Column names of an XMI file reach SQL only when the table has them: an edited file is
// refused whole and the project keeps what it held. File-only: its hostile names carry
// SQLite's own functions.
TEST_F(BaselineFileTest, HostileXmiColumnNamesAreRefusedAndNothingChanges) {
  std::string file = (valdo::testsupport::NewFolder("xmi") / "root.xml").string();
  ASSERT_TRUE(project_->ExportPackageXMI(root_->get_PackageGUID(), 0, 0, -1, 0, 0, file));
  std::string exported;
  {
    // The exported bytes stay in memory, so each case edits a fresh copy and not the file left by
    // the case before.
    std::ifstream in(file, std::ios::binary);
    exported.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Folds alias, name and note of every element into one string. The coalesce calls matter: a null
  // would make the whole text of its row null, and group_concat would leave that row out.
  const std::string everything = "select group_concat(coalesce(Alias, '') || '|' || Name || '|' || coalesce(Note, ''), "
                                 "';') from (select * from t_object order by Object_ID)";
  const std::string before = Value(everything);
  // The first two names contain a double quote. Placed between quotes in an update, the first
  // would read as an assignment to Alias from a subquery, followed by the column Note.
  struct Case {
    const char* name;
    const char* column;
    bool newRow;  // the edited row gets a GUID of its own, so that it is inserted
  } cases[] = {
      {"subquery_in_an_update", "Alias\" = (select group_concat(Name) from t_package), \"Note", false},
      {"subquery_in_an_insert", "Alias\") select (select group_concat(Name) from t_package) --", true},
      {"unknown_column", "NoSuchColumn", false},
      {"column_twice", "Name", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    // Without parse_eol, line ends inside values stay as exported, so the added column is the only
    // edit, apart from the new GUID where a case asks for one.
    ASSERT_TRUE(doc.load_buffer(exported.data(), exported.size(), pugi::parse_default & ~pugi::parse_eol));
    pugi::xml_node row = doc.select_node("//Table[@name='t_object']/Row[2]").node();
    ASSERT_TRUE(row);
    // The row already has its own Name column, so appending Name again makes the case of a column
    // given twice.
    row.append_child("c").append_attribute("n") = c.column;
    if (c.newRow)
      for (pugi::xml_node col : row.children("c"))
        if (std::string(col.attribute("n").value()) == "tl_guid")
          col.text() = "{00000000-0000-0000-0000-0000000000AA}";
    // Raw format adds no indentation, and the encoding with its byte-order mark is the one the
    // export writes.
    doc.save_file(file.c_str(), "", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf16_le);
    EXPECT_THROW(project_->ImportPackageXMI(root_->get_PackageGUID(), file, 0, 0), com::Error);
    EXPECT_NE(project_->GetLastError().find("column"), std::string::npos) << project_->GetLastError();
    // Checked after each case, so a partial import is blamed on the right one.
    EXPECT_EQ(Value(everything), before);
  }
}

TEST_P(BaselineTest, DeleteRemovesTheRowAndRefusesAnUnknownOne) {
  ASSERT_TRUE(project_->CreateBaseline(root_->get_PackageGUID(), "1", ""));
  std::string doc = NewestDocId();
  EXPECT_TRUE(project_->DeleteBaseline(doc));
  EXPECT_EQ(Value("select count(*) from t_document"), "0");
  // The row is already gone, so the second delete with the same ID raises instead of answering
  // false.
  EXPECT_THROW(project_->DeleteBaseline(doc), com::Error);
}

TEST_P(BaselineTest, GlossaryPackageCallAndInstanceIdentity) {
  auto terms = repo_->get_Terms();
  auto term = terms->AddNew("Actor", "Business").As<ITerm>();
  term->put_Meaning("Someone outside");
  ASSERT_TRUE(term->Update());
  // The count and the term below are read after a refresh of the collection, not from the object
  // just added.
  terms->Refresh();
  ASSERT_EQ(terms->get_Count(), 1);
  auto read = terms->GetAt(0).As<ITerm>();
  EXPECT_EQ(read->get_Term() + "|" + read->get_Type() + "|" + read->get_Meaning(), "Actor|Business|Someone outside");

  // The call returns nothing to inspect: a known package must simply not raise, and an unknown ID
  // must.
  EXPECT_NO_THROW(repo_->PreparePackage(static_cast<int32_t>(fixture_.rootPackageId)));
  EXPECT_THROW(repo_->PreparePackage(999999), com::Error);
  std::string identity = repo_->get_InstanceGUID();
  // 32 hex digits, 4 dashes and 2 braces make 38 characters.
  EXPECT_EQ(identity.size(), 38u);
  // The identity belongs to the repository object: a second one, with no project open, has a
  // different one.
  EXPECT_NE(CreateRepository()->get_InstanceGUID(), identity);
}

// Runs each BaselineTest once per backend. BaselineFileTest takes no parameter, so its own test
// runs once, on a file.
VALDO_ON_BOTH_BACKENDS(BaselineTest);

}  // namespace
}  // namespace valdo::modeltool::testing
