// The CSV import over the fixture project: records matched by each key, created, changed and
// deleted, the special columns, the refusals and the guards; what it did is read back with the
// sqlite3 shell.
#include <gtest/gtest.h>

#include "exchange/csvlistctrl.h"
#include "exchangefixture.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/tempfiles.h"
#include "tessaly/idcounter.h"
#include "tessaly/idmapper.h"
#include "tessaly/refinfo.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace dorvane {
namespace {

using Lines = std::vector<std::string>;

// Every test imports with P2 selected, while the fixture requirements it matches (R1, R2, R3, R5)
// lie in P1. A result row that ends in P1 was therefore changed in place, and one that ends in P2
// was newly made. Most results are read by SQL, so they show what was stored rather than what an
// object holds in memory.
class ListImport : public testing::ExchangeFixture {
 protected:
  // The base goes first, because Handle looks P2 up in the project that it prepares. The recorded
  // message boxes are cleared last, so that tests comparing boxes_.Texts() see only their own.
  void SetUp() override {
    ExchangeFixture::SetUp();
    selected_ = Handle("P2");
    boxes_.Clear();
  }
  // A UTF-8 file: the header line, then the lines given, each ended by CR LF.
  std::string File(const Lines& lines) {
    std::string bytes = "\xEF\xBB\xBF\"header\"\r\n";
    for (const std::string& line : lines) bytes += line + "\r\n";
    const std::string path = NewPath("in.csv");
    valdo::testsupport::WriteFile(path, bytes);
    return path;
  }
  // The key is 0 for none, 1 for the GUID, 2 for the ID text and 3 for the ID as a number. The
  // result is false only when the whole run is refused; a record that is skipped or fails still
  // leaves it true, so tests must look at the progress lines as well.
  bool Import(const std::vector<uint32_t>& ids, int key, const Lines& lines) {
    auto run = Run(ids);
    run->SetUpdateIdentifyItem(key);
    return run->InputFile(File(lines));
  }
  // "ID|name|package" of every requirement whose ID is given.
  std::string Row(const std::string& id) {
    // Gives an empty string when no requirement has the ID, which is how tests check that a record
    // was not taken. Two requirements with the same ID would give two lines.
    return Sql("select p.Value || '|' || o.Name || '|' || k.Name from t_objectproperties p join t_object o on "
               "o.Object_ID = p.Object_ID join t_package k on k.Package_ID = o.Package_ID where p.Property = "
               "'RequirementID' and p.Value = '" + id + "'");
  }
  std::string Tag(const std::string& id, const std::string& tag) {
    // The properties table is joined with itself: p finds the object by its ID, t reads the wanted
    // tag of that same object.
    return Sql("select t.Value from t_objectproperties t join t_objectproperties p on p.Object_ID = t.Object_ID "
               "where p.Property = 'RequirementID' and p.Value = '" + id + "' and t.Property = '" + tag + "'");
  }
  // The requirement of an ID, through a fresh ID map.
  valdo::com::ComPtr<tessaly::_Requirement> ById(const std::string& id) {
    // The map is built anew at each call, so that requirements made by an import just before are
    // found. An ID that is not found is recorded as a test failure and gives a null pointer.
    auto mapper = data_->GetIDMapper().As<tessaly::_IDMapper>();
    EXPECT_TRUE(mapper && mapper->InitRequirementIDMap());
    auto found = mapper->GetElementByRequirementID(id);
    auto requirement = found ? found.As<tessaly::_Requirement>() : valdo::com::ComPtr<tessaly::_Requirement>();
    if (!requirement) ADD_FAILURE() << "no requirement " << id;
    return requirement;
  }
  // Counts over the whole project and not per package, so an unchanged number also means that
  // nothing was made in the wrong package.
  int Requirements() { return std::stoi(Sql("select count(*) from t_object where Object_Type = 'Requirement'")); }
  // Compares whole lines, not parts of them. A check that a message is absent proves something
  // only if its text is spelled exactly, double spaces included.
  bool Has(const std::string& line) const {
    for (const std::string& l : progress_.lines)
      if (l == line) return true;
    return false;
  }
};

TEST_F(ListImport, WithoutAKeyEveryRecordIsNewAndADeleteMarkIsRefused) {
  const int before = Requirements();
  // R1 already exists in P1, but without a key nothing is looked up, so a second one is made. The
  // hyphen of the third record stands inside the quotes and still counts as a delete mark.
  ASSERT_TRUE(Import({177, 178}, 0, {"\"N1\",\"First new\"", "\"R1\",\"Also new\"", "\"-R2\",\"x\""}));
  EXPECT_EQ(Requirements(), before + 2);
  EXPECT_EQ(Row("N1"), "N1|N1 - First new|P2") << "the library keeps the ID in front of the name";
  // Searched by name, because the older R1 would also answer to a search by ID.
  EXPECT_EQ(Sql("select count(*) from t_object where Name = 'R1 - Also new'"), "1");
  EXPECT_EQ(Row("R2"), "R2|Done|P1") << "refused, not deleted";
  EXPECT_TRUE(deleted_.empty());
  EXPECT_EQ(progress_.lines, (Lines{"Make Items in P2 Package.", "[Processing line 1]", "Skip the header line.",
                                    "[Processing line 2]", "[Processing line 3]", "[Processing line 4]",
                                    "Not found \"Update Identify Item\". Can't delete a requirement."}));
  EXPECT_EQ(finished_, 1);
}

TEST_F(ListImport, ByIdTextANewRequirementTakesTheFilesIdAndLaterRecordsNameIt) {
  // The last record names N9 as its parent and in a relation, and N9 exists only since the record
  // before it. This works only if each new requirement is stored and can be found by ID before the
  // next record is read.
  ASSERT_TRUE(Import({177, 178, 344, 334}, 2,
                     {"\"R1\",\"Plain changed\",\"\",\"\"", "\"N9\",\"Made here\",\"\",\"\"",
                      "\"N10\",\"Below N9\",\"N9\",\"N9\""}));
  EXPECT_EQ(Row("R1"), "R1|R1 - Plain changed|P1") << "changed where it is";
  EXPECT_EQ(Row("N9"), "N9|N9 - Made here|P2");
  EXPECT_TRUE(Has("Requirement to be updated cannot be found.  Requirement will be created as a new."));
  const std::string n9 = Sql("select Object_ID from t_objectproperties where Property = 'RequirementID' and Value = 'N9'");
  EXPECT_EQ(Sql("select o.ParentID from t_object o join t_objectproperties p on p.Object_ID = o.Object_ID where "
                "p.Property = 'RequirementID' and p.Value = 'N10'"),
            n9);
  const std::string n10 = Sql("select Object_ID from t_objectproperties where Property = 'RequirementID' and Value = 'N10'");
  // Either direction of the connector is accepted; what counts is that there is exactly one
  // between the two.
  EXPECT_EQ(Sql("select count(*) from t_connector where (Start_Object_ID = " + n9 + " and End_Object_ID = " + n10 +
                ") or (Start_Object_ID = " + n10 + " and End_Object_ID = " + n9 + ")"),
            "1");
  EXPECT_EQ(ById("N10")->GetAttributeString(334), "N9") << "read back as the file wrote it";
  EXPECT_FALSE(Has("Failed to set parent ID, but Requirement will be created."));
  EXPECT_FALSE(Has("Failed to create relationship."));
}

TEST_F(ListImport, OneHyphenDeletesAndTwoImportAValueWithOne) {
  const int32_t done = Handle("Done");
  // The four marks are a hyphen before a bare value, two hyphens, a hyphen before the opening
  // quote, and a hyphen with an unknown ID. Of two hyphens one is taken off, so --R3 means the
  // value -R3; no requirement has that ID, and a new one is made.
  ASSERT_TRUE(Import({177, 178}, 2, {"-R2,\"gone\"", "--R3,\"kept\"", "-\"R5\",\"quoted mark\"", "-N404,\"none\""}));
  EXPECT_EQ(deleted_, (std::vector<int32_t>{done, Handle("Deep")}));
  EXPECT_EQ(Row("-R3"), "-R3|-R3 - kept|P2") << "a new one with the hyphen kept";
  EXPECT_EQ(Row("R3"), "R3|Finished|P1") << "untouched";
  EXPECT_TRUE(Has("Failed to find a requirement to be deleted."));
  // No progress line follows a deletion.
  const auto at = std::find(progress_.lines.begin(), progress_.lines.end(), "[Processing line 2]");
  ASSERT_NE(at, progress_.lines.end());
  EXPECT_EQ(*(at + 1), "[Processing line 3]");
}

TEST_F(ListImport, AFirstFieldThatBeginsWithAHyphenSurvivesExportAndImport) {
  auto plain = Requirement("Plain");
  // The summary is the first exported column here, so its hyphen lands just where the import looks
  // for a delete mark. The export has to write it in a form that the import turns back into a
  // single hyphen.
  ASSERT_TRUE(plain->SetAttributeString(178, "-starts with a hyphen", true));
  ASSERT_TRUE(plain->UpdateWithRelation(false)) << plain->GetLastError();
  const std::string guid = plain->get_GUID();
  const std::string stored = Sql("select Name from t_object where tl_guid = '" + guid + "'");
  const int before = Requirements();
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  const std::string path = NewPath("round.csv");
  auto out = Run({178, 226});
  out->SetOutputDateAndPerson(false);
  ASSERT_TRUE(out->OutputFile(rows, path));
  auto in = Run({178, 226});
  // The ID is not among the columns, so the GUID is what ties each record to its requirement.
  in->SetUpdateIdentifyItem(1);
  ASSERT_TRUE(in->InputFile(path));
  EXPECT_TRUE(deleted_.empty()) << "no record read as a deletion";
  EXPECT_FALSE(Has("Failed to find a requirement to be deleted."));
  // A record read as a deletion would lower the count, and one that failed to match would raise
  // it.
  EXPECT_EQ(Requirements(), before);
  EXPECT_EQ(Sql("select Name from t_object where tl_guid = '" + guid + "'"), stored);
  EXPECT_EQ(ById("R1")->GetAttributeString(178), "-starts with a hyphen");
}

TEST_F(ListImport, EmptyIdKeysWithoutAutomaticIdsMakeOneRequirementPerRecord) {
  auto counter = data_->GetAutoIDCounter();
  ASSERT_TRUE(counter);
  // With automatic IDs off the new requirements keep an empty ID. An empty key must then match
  // nothing: if it matched a requirement without an ID, the second record would overwrite the
  // first and only one would be left.
  counter->put_AutoIDType(0);
  ASSERT_FALSE(counter->get_Enabled());
  const int before = Requirements();
  ASSERT_TRUE(Import({177, 178}, 2, {"\"\",\"First\"", "\"\",\"Second\"", "\"\",\"Third\""}));
  EXPECT_EQ(Requirements(), before + 3);
  // The names carry no prefix, since there is no ID to put in front.
  for (const char* name : {"First", "Second", "Third"})
    EXPECT_EQ(Sql(std::string("select count(*) from t_object where Name = '") + name + "' and Package_ID = (select "
                  "Package_ID from t_package where Name = 'P2')"),
              "1")
        << name;
  EXPECT_EQ(std::count(progress_.lines.begin(), progress_.lines.end(),
                       "Requirement to be updated cannot be found.  Requirement will be created as a new."),
            3);
}

TEST_F(ListImport, ARecordThatFailsAtAColumnLeavesTheRequirementAsStored) {
  const std::string due = ById("R1")->GetAttributeString(184);
  // The columns are written from left to right: ID and summary go in, then the date is refused. It
  // is the third column, which is the number in the message. The import as a whole still succeeds.
  ASSERT_TRUE(Import({177, 178, 184}, 2, {"\"R1\",\"Half written\",\"not a date\""}));
  EXPECT_TRUE(Has("3 column setting failed."));
  // This is the object the rest of the program shares, so the failed record has to be undone in
  // memory too and not merely left unsaved.
  auto shared = Requirement("Plain");
  EXPECT_EQ(shared->GetAttributeString(178), "Plain") << "the summary written before the failure is gone";
  EXPECT_EQ(shared->GetAttributeString(184), due);
  // The next save of the shared object, for another reason, stores nothing of the record.
  ASSERT_TRUE(shared->SetAttributeString(185, "saved later", true));
  ASSERT_TRUE(shared->UpdateWithRelation(false)) << shared->GetLastError();
  EXPECT_EQ(Row("R1"), "R1|R1 - Plain|P1") << "the save puts the ID in front of the stored summary";
}

TEST_F(ListImport, ExportedDateColumnsImportAsTheyWere) {
  auto plain = Requirement("Plain");
  ASSERT_TRUE(plain->SetAttributeString(184, "2027/03/04", true));
  ASSERT_TRUE(plain->UpdateWithRelation(false)) << plain->GetLastError();
  // Created is written to new requirements only; Last Updated is never imported.
  const std::vector<uint32_t> columns = {177, 178, 182, 183, 184};
  std::map<std::string, std::string> due;
  // The texts are kept from before the export. R1 has the date just set, and the others have
  // whatever the fixture gives them.
  for (const char* id : {"R1", "R2", "R3"}) due[id] = ById(id)->GetAttributeString(184);
  ASSERT_EQ(due["R1"], "2027/03/04");
  const std::string created = ById("R1")->GetAttributeString(182);
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  const std::string path = NewPath("dates.csv");
  auto out = Run(columns);
  out->SetOutputDateAndPerson(false);
  ASSERT_TRUE(out->OutputFile(rows, path));
  // R1's line once more under a new ID, so that its Created text is imported too.
  std::string bytes = valdo::testsupport::ReadFile(path);
  const size_t at = bytes.find("\r\n\"R1\",");
  ASSERT_NE(at, std::string::npos) << bytes;
  // The length runs from at and not from at + 2, so the piece includes its own line end. With at =
  // 100 and the next CR LF at 150, it takes 50 characters from 102 on, up to and including 151.
  const std::string line = bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at);
  // The first four characters are the quoted R1, so what is left begins with the comma behind it
  // and fits after the new ID.
  valdo::testsupport::WriteFile(path, bytes + "\"N1\"" + line.substr(4));
  // Last Updated cannot be imported, so the run asks about that column; without a yes it would end
  // before the first record.
  boxes_.Answer("Unreadable attribute", valdo::win::IDYES);
  auto in = Run(columns);
  in->SetUpdateIdentifyItem(2);
  ASSERT_TRUE(in->InputFile(path));
  for (const std::string& l : progress_.lines) EXPECT_EQ(l.find("setting failed"), std::string::npos) << l;
  for (const auto& [id, text] : due) EXPECT_EQ(ById(id)->GetAttributeString(184), text) << id;
  auto n1 = ById("N1");
  ASSERT_TRUE(n1);
  EXPECT_EQ(n1->GetAttributeString(182), created);
  EXPECT_EQ(n1->GetAttributeString(184), "2027/03/04");
}

TEST_F(ListImport, ByGuidAndByIdValue) {
  const std::string guid = Requirement("Plain")->get_GUID();
  // The record is found by its GUID, so the ID column is free to change: R1 becomes R1x and the
  // requirement stays in P1.
  ASSERT_TRUE(Import({226, 177, 178}, 1, {"\"" + guid + "\",\"R1x\",\"By guid\""}));
  EXPECT_EQ(Row("R1x"), "R1x|R1x - By guid|P1") << "the GUID key writes the ID";
  EXPECT_EQ(Sql("select tl_guid from t_object where Name = 'R1x - By guid'"), guid);

  // The ID value is the number of a numeric ID; the field is read as a decimal number.
  auto done = Requirement("Done");
  done->put_RequirementID("42");
  ASSERT_TRUE(done->UpdateWithRelation(false)) << done->GetLastError();
  // Read as a number, 042 is 42 and finds the requirement; compared as text it would find none.
  // The stored ID stays 42 and does not take the leading zero from the file.
  ASSERT_TRUE(Import({177, 178}, 3, {"\"042\",\"By value\""}));
  EXPECT_EQ(Sql("select Name from t_object where Object_ID = (select Object_ID from t_objectproperties where "
                "Property = 'RequirementID' and Value = '42')"),
            "42 - By value");
  EXPECT_FALSE(Has("Requirement to be updated cannot be found.  Requirement will be created as a new."));
}

TEST_F(ListImport, AnEmptyGuidFailsItsColumnAndTheNewRequirementGoes) {
  const int before = Requirements();
  // An empty GUID and a malformed one both fail at column 2. The summary in column 1 has been
  // taken by then, so the new requirement has to be removed again for the count to hold.
  ASSERT_TRUE(Import({178, 226}, 0, {"\"Without guid\",\"\"", "\"Bad guid\",\"{1234}\""}));
  EXPECT_EQ(Requirements(), before);
  EXPECT_EQ(std::count(progress_.lines.begin(), progress_.lines.end(), "2 column setting failed."), 2);
  EXPECT_EQ(Sql("select count(*) from t_object where Name in ('Without guid', 'Bad guid')"), "0");
}

// Every importable column of P1's list, exported and imported again by another user: nothing in
// the file changes. A file with one field changed changes that requirement alone, by one revision.
TEST_F(ListImport, AnExportedListImportedUnchangedWritesNothing) {
  const std::vector<uint32_t> columns = {177, 178, 717, 217, 379, 184, 652, 218, 180, 220, 365, 221, 364, 371, 185,
                                         289, 179, 223, 225, 224, 181, 526, 344, 418, 182, 272, 226, 334, 383};
  // Exporting and importing as another user makes a needless save visible, since it would put this
  // name into LastModifiedUser.
  session_.m_strLoginUserName = "mallory";
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  ASSERT_EQ(rows.RowCount(), 5);
  const std::string path = NewPath("list.csv");
  ASSERT_TRUE(Run(columns)->OutputFile(rows, path));
  // Each requirement's revisions and stamps, one line per requirement.
  const std::string stamps =
      "select o.Name, o.ModifiedDate, (select count(*) from t_objectconstraint c where c.Object_ID = o.Object_ID), "
      "(select Value from t_objectproperties p where p.Object_ID = o.Object_ID and p.Property = 'LastModifiedDate'), "
      "(select Value from t_objectproperties p where p.Object_ID = o.Object_ID and p.Property = 'LastModifiedUser') "
      "from t_object o where o.Object_Type = 'Requirement' order by o.Object_ID";
  // Taken after the export and before the import, so any difference found later comes from the
  // import alone.
  const std::string dump = Sql(".dump");
  const std::string before = Sql(stamps);

  progress_.lines.clear();
  auto run = Run(columns);
  run->SetUpdateIdentifyItem(2);
  ASSERT_TRUE(run->InputFile(path));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{});
  EXPECT_EQ(progress_.lines, (Lines{"Make Items in P2 Package.", "[Processing line 1]", "Skip the header line.",
                                    "[Processing line 2]", "[Processing line 3]", "[Processing line 4]",
                                    "[Processing line 5]", "[Processing line 6]"}))
      << "an unchanged record adds no line to its own";
  EXPECT_EQ(Sql(stamps), before);
  // Compared as a plain truth value, so a failure does not print two whole database dumps.
  EXPECT_TRUE(Sql(".dump") == dump) << "an unchanged import writes nothing";
  EXPECT_EQ(UpdatedToday(), "0");

  // One summary changed in the file.
  std::string text = valdo::testsupport::ReadFile(path);
  // The quotes are part of the search text, so only a field that is exactly this word is replaced.
  const std::string deep = "\"Deep\"";
  const size_t at = text.find(deep);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, deep.size(), "\"Deeper\"");
  valdo::testsupport::WriteFile(path, text);
  auto again = Run(columns);
  again->SetUpdateIdentifyItem(2);
  ASSERT_TRUE(again->InputFile(path));
  const std::string after = Sql(stamps);
  std::istringstream was(before), is(after);
  std::string a, b;
  int changed = 0;
  // Both texts are ordered by Object_ID and the import adds or removes no requirement, so line n
  // is the same requirement in each.
  while (std::getline(was, a) && std::getline(is, b)) {
    if (a == b) continue;
    ++changed;
    EXPECT_NE(b.find("Deeper|"), std::string::npos) << b;
    // The revision count is the third field, behind the second bar. In a line such as R5 -
    // Deeper|2027-01-01|3|... the bars are at 11 and 22, so stoi starts at 23, reads 3 and stops
    // at the next bar.
    EXPECT_EQ(std::stoi(b.substr(b.find('|', b.find('|') + 1) + 1)),
              std::stoi(a.substr(a.find('|', a.find('|') + 1) + 1)) + 1)
        << "one revision: " << a << " -> " << b;
  }
  EXPECT_EQ(changed, 1) << before << "\n---\n" << after;
  EXPECT_EQ(UpdatedToday(), "1") << "the changed one is updated today";
}

TEST_F(ListImport, SetAtCreationColumnsOnlyReachNewRequirements) {
  // 272 is the author.
  const std::string author = ById("R1")->GetAttributeString(272);
  ASSERT_NE(author, "mallory");
  // Both records name an author, but only N7 is new. R1 keeps its author and its record still goes
  // through without a refusal.
  ASSERT_TRUE(Import({177, 178, 272}, 2, {"\"R1\",\"Plain\",\"mallory\"", "\"N7\",\"New\",\"carol\""}));
  EXPECT_EQ(ById("R1")->GetAttributeString(272), author);
  EXPECT_EQ(ById("N7")->GetAttributeString(272), "carol");
}

TEST_F(ListImport, AnUpdateWithoutCategoryColumnKeepsTheCategory) {
  // A second category of the project, without an ID prefix.
  auto made = data_->m_pRefInfo->AddNewObject(7, "Safety");
  ASSERT_TRUE(made);
  made.As<tessaly::_RequirementCategory>()->put_ObjectType("Requirement");
  ASSERT_TRUE(data_->m_pRefInfo->Update(7));
  // The list of names is loaded again once the new category is stored; the choice of a second
  // category further down needs both in it.
  data_->LoadRequirementCategories();
  ASSERT_GE(data_->m_aCategoryNames.size(), 2u);
  auto plain = Requirement("Plain");
  plain->put_RequirementCategoryName("");
  // Setting an empty name and reading it back shows which category the library falls back to. The
  // test then gives R1 the other one, because an import that reset the category could not be
  // noticed if R1 already had the fallback.
  const std::string emptyGives = plain->get_RequirementCategoryName();
  const std::string other = data_->m_aCategoryNames[0] == emptyGives ? data_->m_aCategoryNames[1] : data_->m_aCategoryNames[0];
  plain->put_RequirementCategoryName(other);
  ASSERT_TRUE(plain->UpdateWithRelation(false)) << plain->GetLastError();
  ASSERT_EQ(Tag("R1", "RequirementCategory"), other);
  ASSERT_TRUE(Import({177, 178}, 2, {"\"R1\",\"Renamed\"", "\"N8\",\"Fresh\""}));
  EXPECT_EQ(Row("R1"), "R1|R1 - Renamed|P1");
  EXPECT_EQ(Tag("R1", "RequirementCategory"), other);
  EXPECT_EQ(Tag("N8", "RequirementCategory"), emptyGives) << "a new one takes what an empty name gives";
}

TEST_F(ListImport, FinishStatusLocksAfterTheSave) {
  session_.OptionMap["FinishStatus"] = "Implemented";
  ASSERT_NE(ById("R1")->GetAttributeString(220), "true");
  ASSERT_NE(ById("R5")->GetAttributeString(220), "true");
  // R1 gets the finish status together with an explicit false for the lock, and the status must
  // win. R5 gets another status and an empty lock field, and must stay unlocked, which shows that
  // the lock comes from the status and not from the import itself.
  ASSERT_TRUE(Import({177, 178, 220, 180}, 2, {"\"R1\",\"Plain\",\"false\",\"Implemented\"", "\"R5\",\"Deep\",\"\",\"Proposed\""}));
  EXPECT_EQ(ById("R1")->GetAttributeString(220), "true") << "the status locks, whatever the Lock column says";
  EXPECT_EQ(ById("R1")->GetAttributeString(180), "Implemented");
  EXPECT_NE(ById("R5")->GetAttributeString(220), "true");
}

TEST_F(ListImport, ExportOnlyColumnsAreAskedAboutAndSkipped) {
  // 374 (revision) is never imported.
  boxes_.Answer("Unreadable attribute", valdo::win::IDNO);
  // Answering no ends the run before any record: the result is false, the only line is the abort,
  // and the finish hook is not called.
  EXPECT_FALSE(Import({177, 374, 178}, 0, {"\"Q1\",\"9\",\"Refused\""}));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0], "Unreadable attribute (" + ResourceString(374) + ") is included.  Ignore that?");
  EXPECT_EQ(progress_.lines, Lines{"Abort the import."});
  EXPECT_EQ(finished_, 0);

  progress_.lines.clear();
  boxes_.Answer("Unreadable attribute", valdo::win::IDYES);
  EXPECT_TRUE(Import({177, 374, 178}, 0, {"\"Q1\",\"9\",\"Taken\""}));
  EXPECT_EQ(Row("Q1"), "Q1|Q1 - Taken|P2");
  // The file's 9 is dropped with its column, while the fields on both sides of it still reach
  // their own columns.
  EXPECT_NE(ById("Q1")->GetAttributeString(374), "9");
}

// One refused run. With selectPackage false a requirement is selected instead of a package. With
// missingFile true the expected line is built from the path, so line stays empty.
struct RefusalCase {
  const char* name;
  std::vector<uint32_t> ids;
  int key;
  bool selectPackage;
  bool missingFile;
  std::string line;
};

class ImportRefusals : public ListImport, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ImportRefusals, EndTheRunBeforeAnyRecord) {
  const RefusalCase& c = GetParam();
  if (!c.selectPackage) selected_ = Handle("Plain");
  auto run = Run(c.ids);
  run->SetUpdateIdentifyItem(c.key);
  // The folder in this path is not created either, so the file cannot exist.
  const std::string path = c.missingFile ? NewPath("none") + "/missing.csv" : File({"\"Z1\",\"z\""});
  EXPECT_FALSE(run->InputFile(path));
  ASSERT_FALSE(progress_.lines.empty());
  // Only the last progress line is compared, so lines written before the refusal do not matter.
  EXPECT_EQ(progress_.lines.back(), c.missingFile ? "File Not Found. (" + path + ")" : c.line);
  EXPECT_EQ(finished_, 0);
  EXPECT_EQ(Row("Z1"), "");
}

// Key 1 needs the GUID column 226 and key 3 the ID column 177; the first two cases each leave out
// the one they need. The name becomes part of the test name, for which googletest allows only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRefusals,
    ::testing::Values(RefusalCase{"guid_key_without_guid_column", {177, 178}, 1, true, false,
                                  "Not found update unification attribute"},
                      RefusalCase{"id_key_without_id_column", {178, 226}, 3, true, false,
                                  "Not found update unification attribute"},
                      RefusalCase{"a_requirement_is_no_stored_package", {177, 178}, 0, false, false,
                                  "Not Specify a Stored Package."},
                      RefusalCase{"missing_file", {177, 178}, 0, true, true, ""}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(ListImport, RecordsOfTheWrongWidthAndEmptyLinesAreInvalid) {
  ASSERT_TRUE(Import({177, 178}, 0, {"\"W1\"", "", "\"W2\",\"two\nlines\",\"three\"", "\"W3\",\"ok\""}));
  EXPECT_TRUE(Has("Line 2 was ignored because of invalid syntax."));
  EXPECT_TRUE(Has("Line 3 was ignored because of invalid syntax."));
  EXPECT_TRUE(Has("Line 5 was ignored because of invalid syntax.")) << "the record of lines 4 and 5";
  EXPECT_EQ(Row("W3"), "W3|W3 - ok|P2");
}

// A spreadsheet saves every record as wide as the header, which has the date and the user
// behind the captions.
TEST_F(ListImport, EmptyFieldsBehindTheLastColumnArePaddingAndAnyOtherExtraFieldIsInvalid) {
  ASSERT_TRUE(Import({177, 178}, 0, {"\"W1\",\"padded\",,", "\"W2\",\"extra\",,x", "\"W3\",\"quoted\",\"\"", "W4"}));
  EXPECT_EQ(Row("W1"), "W1|W1 - padded|P2");
  EXPECT_EQ(Row("W3"), "W3|W3 - quoted|P2");
  EXPECT_TRUE(Has("Line 3 was ignored because of invalid syntax."));
  EXPECT_EQ(Row("W2"), "");
  EXPECT_TRUE(Has("Line 5 was ignored because of invalid syntax."));
  EXPECT_EQ(Row("W4"), "");
  EXPECT_FALSE(Has("Line 2 was ignored because of invalid syntax."));
  EXPECT_FALSE(Has("Line 4 was ignored because of invalid syntax."));
}

TEST_F(ListImport, ASpecificationWithoutColumnsTakesNoRecordNotEvenAnEmptyOne) {
  const int before = Requirements();
  // With no columns an empty line would have nothing missing and nothing extra, so it could pass
  // for a complete record and make an empty requirement. It has to be refused like the line with a
  // value.
  ASSERT_TRUE(Import({}, 0, {"", "\"x\""}));
  EXPECT_EQ(Requirements(), before);
  EXPECT_TRUE(Has("Line 2 was ignored because of invalid syntax."));
  EXPECT_TRUE(Has("Line 3 was ignored because of invalid syntax."));
}

TEST_F(ListImport, AOneLineFileImportsNothingAndStillBroadcasts) {
  const int before = Requirements();
  // The file holds only the header. That counts as a successful run, so the finish hook is still
  // called once.
  ASSERT_TRUE(Import({177, 178}, 0, {}));
  EXPECT_EQ(Requirements(), before);
  EXPECT_EQ(finished_, 1);
}

TEST_F(ListImport, AQuotedValueKeepsItsLineBreaksAndLaterLinesCountThem) {
  ASSERT_TRUE(Import({177, 178, 185}, 0, {"\"M1\",\"Multi\",\"first\r\nsecond\"", "\"M2\",\"After\",\"x\",\"extra\""}));
  EXPECT_EQ(ById("M1")->GetAttributeString(185), "first\r\nsecond");
  EXPECT_TRUE(Has("Line 4 was ignored because of invalid syntax.")) << "the record after the break is line 4";
}

TEST_F(ListImport, TheDetailRtfBecomesALinkedDocumentInTheProgramsOwnFolder) {
  // The second detail is not RTF, yet it is stored as a linked document with its text kept, not
  // refused.
  ASSERT_TRUE(Import({177, 178, 289}, 0, {"\"D1\",\"With detail\",\"{\\rtf1 Hello detail}\"", "\"D2\",\"Plain text\",\"not rtf\""}));
  auto d1 = ById("D1");
  ASSERT_TRUE(d1);
  EXPECT_TRUE(d1->IsUseLinkedDocument());
  EXPECT_NE(d1->GetLinkedDocumentString().find("Hello detail"), std::string::npos);
  EXPECT_NE(ById("D2")->GetLinkedDocumentString().find("not rtf"), std::string::npos);
  namespace fs = std::filesystem;
  const fs::path folder = ProcessTempFolder();
  // The folder must be open to its owner alone, with no rights at all for group or others.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Counts the .rtf files whose names begin with detail. They outlive the import, so the expected
  // two also depends on no earlier test in the same process having written one.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("detail", 0) == 0 && entry.path().extension() == ".rtf") ++files;
  EXPECT_EQ(files, 2) << "each in a new file, kept until the program ends";
}

// The list shows the detail as RTF through its own pane, in its own fonts; that text coming back
// unchanged leaves the requirement as it was, though the data layer's RTF of it differs.
TEST_F(ListImport, ADetailAsTheListShowsItIsNotWrittenAgain) {
  // The text contains no double quote, so it can be put between quotes in the CSV line without
  // escaping.
  const std::string shown = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Pane Font;}}\\pard{\\f0\\fs16 As the list shows it.}\\par}";
  auto r1 = ById("R1");
  ASSERT_TRUE(r1);
  ASSERT_FALSE(r1->IsUseLinkedDocument());
  const std::string name = r1->get_Name();
  r1.Reset();
  const std::string dump = Sql(".dump");
  auto run = Run({177, 178, 289});
  ImportHooks hooks;
  hooks.selectedTreeElement = [this] { return selected_; };
  hooks.importFinished = [this] { ++finished_; };
  // Gives the import the text the list would show for R1, to compare with the field in the file,
  // and the library's own RTF for any other requirement. The hooks are handed over as one struct,
  // so the selection and the finish counter are set here as well.
  hooks.detailRtf = [&](tessaly::_Requirement& requirement) {
    return requirement.get_Name() == name ? shown : requirement.get_RTFDetail();
  };
  run->SetImportHooks(std::move(hooks));
  run->SetUpdateIdentifyItem(2);
  ASSERT_TRUE(run->InputFile(File({"\"R1\",\"" + name + "\",\"" + shown + "\""})));
  EXPECT_FALSE(ById("R1")->IsUseLinkedDocument());
  EXPECT_TRUE(Sql(".dump") == dump) << "an unchanged detail writes nothing";

  // Changed in the file, it is written as before.
  auto again = Run({177, 178, 289});
  again->SetUpdateIdentifyItem(2);
  ASSERT_TRUE(again->InputFile(File({"\"R1\",\"" + name + "\",\"{\\rtf1 Another detail}\""})));
  EXPECT_TRUE(ById("R1")->IsUseLinkedDocument());
}

// A requirement whose stored status is the approval status without its approval, and one with
// the finish status left unlocked: the library shows them otherwise than stored, from the
// project's open on. What the list exports of them comes back by GUID and again by ID without a
// refusal, and nothing is written.
TEST_F(ListImport, SpecialStatusesReadAtOpenAsEveryLaterRead) {
  ASSERT_TRUE(data_->m_pManager->SetOption("ApproveStatus", "Approved"));
  ASSERT_TRUE(data_->m_pManager->SetOption("FinishStatus", "Validated"));
  ASSERT_TRUE(data_->m_pManager->SaveSetting());
  // The statuses are changed by SQL while the project is closed, so the following open has to read
  // them from the database and no loaded object still holds the old ones.
  data_->CloseProject();
  Sql("update t_object set Status = 'Approved' where Name = 'Plain'; "
      "update t_object set Status = 'Validated' where Name = 'Deep'");
  ASSERT_TRUE(data_->Open(path_, false)) << data_->GetLastError();
  // The fixture's options are put back after the open. The two statuses are set after this loop,
  // so an entry of the same name in options_ cannot replace them.
  for (const auto& [k, v] : options_) session_.OptionMap[k] = v;
  session_.OptionMap["ApproveStatus"] = "Approved";
  session_.OptionMap["FinishStatus"] = "Validated";
  {
    auto r1 = ById("R1"), r5 = ById("R5");
    ASSERT_TRUE(r1 && r5);
    const std::string status = r1->GetAttributeString(180), lock = r5->GetAttributeString(220);
    // Refresh reads both requirements again; the values taken before it are what the open had
    // loaded, and the two must agree.
    ASSERT_TRUE(r1->Refresh() && r5->Refresh());
    EXPECT_EQ(r1->GetAttributeString(180), status) << "read at the open as read again";
    EXPECT_EQ(r5->GetAttributeString(220), lock) << "read at the open as read again";
  }

  const std::vector<uint32_t> columns = {177, 178, 180, 220, 365, 221, 364, 371, 226};
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  ASSERT_EQ(rows.RowCount(), 5);
  const std::string path = NewPath("list.csv");
  ASSERT_TRUE(Run(columns)->OutputFile(rows, path));
  const std::string dump = Sql(".dump");
  // The columns include both the GUID and the ID, so the same file can be matched either way. Both
  // passes are compared with the one dump taken before the first, so a write in either would show.
  for (int key : {1, 2}) {
    progress_.lines.clear();
    auto run = Run(columns);
    run->SetUpdateIdentifyItem(key);
    ASSERT_TRUE(run->InputFile(path));
    for (const std::string& line : progress_.lines)
      EXPECT_EQ(line.find("failed"), std::string::npos) << line << " key " << key;
    EXPECT_TRUE(Sql(".dump") == dump) << "key " << key << "\n" << testing::Difference(dump, Sql(".dump"));
  }
}

}  // namespace
}  // namespace dorvane
