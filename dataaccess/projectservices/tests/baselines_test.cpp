// Baselines through the manager over an opened fixture project: in the repository with the
// trash companion, as XMI files, and the comparison file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "manager/globalvariables.h"
#include "modeltool/collection.h"
#include "package/tests/treebackends.h"
#include "platform/text/controlescape.h"
#include "platform/text/utf.h"
#include "platform/win/process.h"
#include "projectservices/tests/servicesfixture.h"
#include "requirement/requirement.h"
#include "scripthostrun.h"
#include "testsupport/sandbox.h"
#include "tessaly/types.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// Opens a small project for each test and gives the tests two views of the result: the database
// rows, read with SQL, and the files the manager writes. Many tests change rows directly with
// Exec, past the manager, so that a restore or comparison has a known difference to find.
class BaselinesTest : public OnBackends<ServicesFixture> {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // The tests depend on these numbers: they use requirements 0 to 2 by index, and the large
    // comparison expects exactly four changed notes.
    OpenProject({.packages = 2, .requirements = 4, .tagsPerRequirement = 3, .relations = 1,
                 .historyPerRequirement = 0});
  }
  // A requirement's tagged value as the tool stores it.
  std::string Tag(int64_t element, const std::string& name) {
    // The name is put into the SQL text as it stands, so it must not contain a single quote.
    return Value("select \"Value\" from t_objectproperties where Object_ID = " + std::to_string(element) +
                 " and Property = '" + name + "'");
  }
  bool TrashLocked() {
    auto element = Globals().TrashPackage->get_Element();
    // The element is refreshed before the lock is read, so that the answer does not rest on a
    // state loaded before the call under test.
    element->Refresh();
    return element->get_Locked();
  }
  // The comparison file as text.
  static std::string ReadUtf16File(const std::string& path, bool* bom) {
    // Binary mode keeps the UTF-16 bytes from being altered by line-end translation. The caller
    // learns through bom whether the file began with FF FE; those two bytes are left out of the
    // returned text, so it starts with the first real character.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    *bom = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE";
    return valdo::text::Utf16LeBytesToUtf8(bytes.substr(*bom ? 2 : 0));
  }
};

TEST_P(BaselinesTest, CreatedListedRenamedComparedRestoredAndDeletedWithItsTrashCompanion) {
  // The steps below build on this one baseline and must stay in order. The quotes in the name and
  // notes would break a statement that pasted them in unescaped.
  std::string docId = manager_->CreateBaseline("First's", "1.0", "notes 'quoted'");
  ASSERT_FALSE(docId.empty()) << manager_->GetLastError();
  EXPECT_EQ(Rows("select DocName, \"Version\", Notes, ElementID from t_document where DocID = '" + docId + "'"),
            "First's|1.0|notes 'quoted'|" + RootGuid());
  // The companion is a second row of t_document, tied to the first through its Version column,
  // which holds the first row's DocID. Its ElementID is the trash package's GUID instead of the
  // root's.
  EXPECT_EQ(Rows("select DocName, Notes, ElementID from t_document where \"Version\" = '" + docId + "'"),
            "DorvaneTrash|notes 'quoted'|" + TrashGuid());
  EXPECT_TRUE(TrashLocked());

  pugi::xml_document list;
  ASSERT_TRUE(list.load_string(manager_->GetBaselineList().c_str()));
  auto items = list.document_element().children();
  ASSERT_EQ(std::distance(items.begin(), items.end()), 1) << "the companion is not in the root's list";
  EXPECT_STREQ(list.document_element().first_child().attribute("guid").value(), docId.c_str());
  EXPECT_STREQ(list.document_element().first_child().attribute("name").value(), "First's");

  ASSERT_TRUE(manager_->UpdateBaselineInfo(docId, "Renamed", "1.1", "new notes"));
  EXPECT_EQ(Rows("select DocName, \"Version\", Notes from t_document where DocID = '" + docId + "'"),
            "Renamed|1.1|new notes");
  EXPECT_EQ(manager_->GetBaselineNoteByGUID(docId), "new notes");
  EXPECT_EQ(manager_->GetTurnoutInfoGUID("Renamed"), docId);
  EXPECT_EQ(Value("select Notes from t_document where \"Version\" = '" + docId + "'"), "notes 'quoted'")
      << "the companion keeps its notes";

  // A change of one requirement's attribute.
  auto changed = Requirement(1);
  int64_t changedId = changed->get_ElementID();
  // The attribute with the lowest PropertyID is taken, so the test needs no fixed attribute name.
  // Its old value is kept because both the comparison and the restore are checked against it.
  std::string attribute = Value("select Property from t_objectproperties where Object_ID = " +
                                std::to_string(changedId) + " order by PropertyID limit 1");
  std::string before = Tag(changedId, attribute);
  Exec("update t_objectproperties set \"Value\" = 'changed' where Object_ID = " + std::to_string(changedId) +
       " and Property = '" + attribute + "'");

  std::string file = (valdo::testsupport::NewFolder("compare") / "diff.xml").string();
  ASSERT_TRUE(manager_->CompareBaseLine(docId, file)) << manager_->GetLastError();
  bool bom = false;
  std::string text = ReadUtf16File(file, &bom);
  EXPECT_TRUE(bom);
  pugi::xml_document cmp;
  ASSERT_TRUE(cmp.load_string(text.c_str()));
  // The element must be found by its name and also be marked as changed. The name goes into the
  // XPath between single quotes, so it must not contain one itself.
  pugi::xml_node element =
      cmp.select_node(("//Element[@name='" + changed->get_Name() + "'][@status='Changed']").c_str()).node();
  ASSERT_TRUE(element) << text;
  pugi::xml_node value = element
                             .select_node(("Section/TaggedValue[Props/Property[@name='Name'][@model='" + attribute +
                                           "']]/Props/Property[@name='Value']").c_str())
                             .node();
  ASSERT_TRUE(value) << text;
  // In the comparison, model carries the value the project has now and baseline the value at the
  // time the baseline was made.
  EXPECT_STREQ(value.attribute("model").value(), "changed");
  EXPECT_STREQ(value.attribute("baseline").value(), before.c_str());

  // The restore has to undo the direct update above and also leave the trash locked.
  ASSERT_TRUE(manager_->ReadBaseline(docId)) << manager_->GetLastError();
  EXPECT_EQ(Tag(changedId, attribute), before) << "the restore undid the change";
  EXPECT_TRUE(TrashLocked());

  ASSERT_TRUE(manager_->DeleteBaseline(docId)) << manager_->GetLastError();
  // Just the root's DocID was passed, so an empty table shows that the companion was found through
  // it and deleted as well.
  EXPECT_EQ(Value("select count(*) from t_document"), "0") << "the companion went too";
  EXPECT_TRUE(TrashLocked());
}

// What strict XML parsers refuse: a character XML 1.0 cannot carry, raw or as a reference.
std::string FirstForbiddenCharacter(const std::string& xml) {
  for (size_t i = 0; i < xml.size(); ++i) {
    // The raw bytes are tested one at a time. This works on UTF-8 because the bytes of a
    // multi-byte character are all 0x80 or higher and cannot be mistaken for a control character.
    if (valdo::text::IsXmlForbiddenControl(static_cast<unsigned char>(xml[i]))) return "raw at " + std::to_string(i);
    if (xml.compare(i, 2, "&#") != 0) continue;
    bool hex = i + 2 < xml.size() && xml[i + 2] == 'x';
    size_t end = xml.find(';', i);
    if (end == std::string::npos) return "unterminated reference at " + std::to_string(i);
    // The digits start after "&#x" or "&#". For "&#x1F;" at 0 the semicolon is at 5, so two digits
    // from position 3 are read in base 16 and give 31; "&#31;" reads two digits from position 2 in
    // base 10 and gives the same.
    unsigned long code = std::stoul(xml.substr(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2)), nullptr, hex ? 16 : 10);
    // The range test comes before the cast, which would otherwise fold a larger code into a
    // control character: 257 would turn into 1.
    if (code == 0 || (code < 0x20 && valdo::text::IsXmlForbiddenControl(static_cast<unsigned char>(code))))
      return xml.substr(i, end - i + 1) + " at " + std::to_string(i);
  }
  return "";
}

// A name with every control character XML cannot carry, a tab, non-ASCII text and a text that
// looks like the escape is kept byte for byte by the library's save, the pre-read of a new
// process and its save of another field, the comparison file and the restore of a baseline.
TEST_P(BaselinesTest, ControlCharactersInANameSurviveSavesReopenBaselineAndComparison) {
  std::string name = "Ctl";
  for (int c = 1; c < 0x20; ++c)
    if (valdo::text::IsXmlForbiddenControl(static_cast<unsigned char>(c))) name.push_back(static_cast<char>(c));
  // The literal is split after \x9F because a hex escape takes in all hex digits that follow, and
  // the "e" of the next word would become part of it.
  name += "\tGr\xC3\xBC\xC3\x9F" "e \xE5\x90\x8D\xE5\x89\x8D _x0041_ end";
  int64_t id = Requirement(0)->get_ElementID();
  // The element is fetched through the manager and saved with its own update method, so the
  // library's save is tested and not a plain SQL update. The cast gives null if the id belongs to
  // another kind of element.
  auto* requirement = dynamic_cast<tessaly::Requirement*>(
      manager_->GetElementByTLAID(manager_->GetElementTLAIDByTLID(TypeRequirement, static_cast<int32_t>(id))).Get());
  ASSERT_NE(requirement, nullptr);
  requirement->put_Name(name);
  ASSERT_TRUE(requirement->UpdateWithRelation(false)) << requirement->GetLastError();
  // The element's name is the requirement's ID, " - " and its name.
  const std::string nameSql = "select Name from t_object where Object_ID = " + std::to_string(id);
  const std::string stored = Value(nameSql);
  // The length is checked first, because the subtraction in the next line would wrap around if the
  // stored name were shorter.
  ASSERT_GT(stored.size(), name.size());
  ASSERT_EQ(stored.substr(stored.size() - name.size()), name);
  // The project is closed here so that the script host's process opens it afresh and has to read
  // the name from the database.
  manager_->CloseProject(false);

  std::string comparison = (valdo::testsupport::NewFolder("compare") / "controls.xml").string();
  std::string printed =
      RunScriptHost(SCRIPTHOST_PATH, {CONTROLNAME_SCRIPT_PATH, path_, std::to_string(id), name, comparison});
  // The printed text is the sole sign of how the other process fared, so a missing "Done" line
  // stops the test and shows the output.
  ASSERT_NE(printed.find("Done\n"), std::string::npos) << printed;
  EXPECT_EQ(Value(nameSql), stored) << "the second user's save kept the name";
  EXPECT_EQ(Value("select pdata5 from t_object where Object_ID = " + std::to_string(id)), "saved by the second user");

  bool bom = false;
  std::string text = ReadUtf16File(comparison, &bom);
  EXPECT_EQ(FirstForbiddenCharacter(text), "") << "the comparison file is not well-formed XML";
  pugi::xml_document cmp;
  ASSERT_TRUE(cmp.load_string(text.c_str()));
  bool found = false;
  for (pugi::xpath_node e : cmp.select_nodes("//Element"))
    if (valdo::text::UnescapeControls(e.node().attribute("name").value()) == stored) found = true;
  EXPECT_TRUE(found) << text;

  ASSERT_TRUE(Open(path_)) << manager_->GetLastError();
  // No call in this test creates a baseline named Controls; it is expected from the script host's
  // run, and the test stops here if it is absent.
  std::string docId = Value("select DocID from t_document where DocName = 'Controls'");
  ASSERT_FALSE(docId.empty());
  // The name is changed first, as otherwise the check after the restore would pass even if the
  // restore did nothing.
  Exec("update t_object set Name = 'renamed' where Object_ID = " + std::to_string(id));
  ASSERT_TRUE(manager_->ReadBaseline(docId)) << manager_->GetLastError();
  EXPECT_EQ(Value(nameSql), stored) << "the baseline's restore";

  std::string xmi = (valdo::testsupport::NewFolder("xmi") / "package.xml").string();
  ASSERT_TRUE(manager_->SaveBaseLine(xmi)) << manager_->GetLastError();
  bom = false;
  std::string exported = ReadUtf16File(xmi, &bom);
  EXPECT_EQ(FirstForbiddenCharacter(exported), "") << "the XMI export is not well-formed XML";
}

TEST_P(BaselinesTest, RestoreBringsBackARequirementMovedToTheTrash) {
  std::string docId = manager_->CreateBaseline("B", "1", "");
  ASSERT_FALSE(docId.empty());
  int64_t moved = Requirement(0)->get_ElementID();
  // Just the row's Package_ID is changed, which puts the requirement into the trash without the
  // manager knowing of it.
  Exec("update t_object set Package_ID = " + std::to_string(Globals().TrashPackage->get_PackageID()) +
       " where Object_ID = " + std::to_string(moved));
  ASSERT_TRUE(manager_->ReadBaseline(docId)) << manager_->GetLastError();
  // Requirement 1 was not moved, so its package serves as the expected one. This needs both
  // requirements to start in the same package.
  EXPECT_EQ(Value("select Package_ID from t_object where Object_ID = " + std::to_string(moved)),
            Value("select Package_ID from t_object where Object_ID = " +
                  std::to_string(Requirement(1)->get_ElementID())));
}

TEST_P(BaselinesTest, TheNewestOfTwoNamesakesIsTheTurnoutBaseline) {
  std::string first = manager_->CreateBaseline("TurnoutInfo", "", "");
  std::string second = manager_->CreateBaseline("TurnoutInfo", "", "");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  // Two baselines made one right after the other may carry the same time, so the first one's date
  // is set far back and then far ahead. The answer changes from second to first, which shows that
  // DocDate decides and not the order of creation.
  Exec("update t_document set DocDate = '2001/01/01 00:00:00' where DocID = '" + first + "'");
  EXPECT_EQ(manager_->GetTurnoutInfoGUID("TurnoutInfo"), second);
  Exec("update t_document set DocDate = '2999/01/01 00:00:00' where DocID = '" + first + "'");
  EXPECT_EQ(manager_->GetTurnoutInfoGUID("TurnoutInfo"), first);
  EXPECT_EQ(manager_->GetTurnoutInfoGUID("nobody"), "");
}

TEST_P(BaselinesTest, ABaselineWithoutCompanionChangesOnlyTheRoot) {
  std::string docId = manager_->CreateBaseline("B", "1", "");
  // Removing the companion row directly leaves a baseline with the root's part alone. Restoring
  // and deleting it must still succeed.
  Exec("delete from t_document where \"Version\" = '" + docId + "'");
  EXPECT_TRUE(manager_->ReadBaseline(docId));
  EXPECT_TRUE(manager_->DeleteBaseline(docId));
  EXPECT_EQ(Value("select count(*) from t_document"), "0");
}

TEST_P(BaselinesTest, UnknownRowsAndARefusedCreate) {
  // Of these three calls only the restore treats an unknown row as a failure. The update reports
  // success, and the note comes back empty.
  EXPECT_TRUE(manager_->UpdateBaselineInfo("{00000000-0000-0000-0000-000000000000}", "a", "b", "c"));
  EXPECT_EQ(manager_->GetBaselineNoteByGUID("{00000000-0000-0000-0000-000000000000}"), "");
  EXPECT_FALSE(manager_->ReadBaseline("{00000000-0000-0000-0000-000000000000}"));
  EXPECT_NE(manager_->GetLastError(), "");

  // The tool refuses a baseline of a package it no longer has.
  Exec("update t_package set tl_guid = '{11111111-1111-1111-1111-111111111111}' where tl_guid = '" + RootGuid() +
       "'");
  EXPECT_EQ(manager_->CreateBaseline("B", "1", ""), "");
  EXPECT_EQ(Value("select count(*) from t_document"), "0");
}

TEST_P(BaselinesTest, BaselineFilesRoundTripAndAMissingTrashFileLeavesTheTrash) {
  std::string path = (valdo::testsupport::NewFolder("files") / "baseline.xml").string();
  ASSERT_TRUE(manager_->SaveBaseLine(path)) << manager_->GetLastError();
  EXPECT_TRUE(std::filesystem::exists(path));
  // One save writes two files: the root's under the given path and the trash's under the same path
  // with this suffix.
  EXPECT_TRUE(std::filesystem::exists(path + ".#trash#"));

  int64_t id = Requirement(2)->get_ElementID();
  std::string name = Value("select Name from t_object where Object_ID = " + std::to_string(id));
  Exec("update t_object set Name = 'renamed' where Object_ID = " + std::to_string(id));
  ASSERT_TRUE(manager_->OpenBaseLine(path)) << manager_->GetLastError();
  EXPECT_EQ(Value("select Name from t_object where Object_ID = " + std::to_string(id)), name);
  EXPECT_TRUE(TrashLocked());

  // A file without its trash companion (one made by Import File) restores the root alone.
  Exec("update t_object set Name = 'renamed' where Object_ID = " + std::to_string(id));
  // With the trash file gone, OpenBaseLine must still succeed and bring the root back, and the
  // trash must stay locked.
  std::filesystem::remove(path + ".#trash#");
  EXPECT_TRUE(manager_->OpenBaseLine(path)) << manager_->GetLastError();
  EXPECT_EQ(Value("select Name from t_object where Object_ID = " + std::to_string(id)), name);
  EXPECT_TRUE(TrashLocked());

  // A damaged file, the root's or the companion's, fails before anything is restored.
  for (const char* damaged : {".#trash#", ""}) {
    SCOPED_TRACE(damaged);
    // Saving again at the start of each turn makes both files whole, so exactly one of them is
    // damaged when the open is tried: the trash's in the first turn, the root's in the second.
    ASSERT_TRUE(manager_->SaveBaseLine(path)) << manager_->GetLastError();
    Exec("update t_object set Name = 'renamed' where Object_ID = " + std::to_string(id));
    valdo::testsupport::WriteFile(path + damaged, "no XMI");
    EXPECT_FALSE(manager_->OpenBaseLine(path));
    EXPECT_NE(manager_->GetLastError().find(path + damaged), std::string::npos) << manager_->GetLastError();
    EXPECT_EQ(Value("select Name from t_object where Object_ID = " + std::to_string(id)), "renamed")
        << "the root was replaced although a file was damaged";
    EXPECT_TRUE(TrashLocked());
  }
}

TEST_P(BaselinesTest, CompareReplacesAnExistingFile) {
  std::string docId = manager_->CreateBaseline("B", "1", "");
  std::string file = (valdo::testsupport::NewFolder("compare") / "old.xml").string();
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // comparison has to replace it.
  std::ofstream(file) << std::string(100000, 'x');
  ASSERT_TRUE(manager_->CompareBaseLine(docId, file));
  bool bom = false;
  std::string text = ReadUtf16File(file, &bom);
  EXPECT_EQ(text.find('x' + std::string(50, 'x')), std::string::npos);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
}

// A comparison of several megabytes is written a piece at a time: a character that a piece's end
// would cut stays whole.
TEST_P(BaselinesTest, ALargeComparisonIsWrittenWithEveryCharacterWhole) {
  std::string docId = manager_->CreateBaseline("B", "1", "");
  ASSERT_FALSE(docId.empty()) << manager_->GetLastError();
  std::string note;
  // One turn adds characters of one, three and four UTF-8 bytes, 8 bytes in all, so the note has
  // 2400000 bytes. In UTF-16 the last one is a surrogate pair, which a cut between pieces could
  // split.
  for (int i = 0; i < 300000; ++i) note += "a\xE2\x82\xAC\xF0\x9D\x84\x9E";  // a, euro sign, G clef
  Exec("update t_object set Note = '" + note + "' where Object_Type = 'Requirement'");
  std::string file = (valdo::testsupport::NewFolder("compare") / "large.xml").string();
  ASSERT_TRUE(manager_->CompareBaseLine(docId, file)) << manager_->GetLastError();
  bool bom = false;
  std::string text = ReadUtf16File(file, &bom);
  // Four requirements carry the note, so the text must be longer than 9600000 bytes. A truncated
  // file stops the test here.
  ASSERT_GT(text.size(), 4u * note.size());
  pugi::xml_document cmp;
  ASSERT_TRUE(cmp.load_string(text.c_str()));
  int notes = 0;
  for (pugi::xpath_node p : cmp.select_nodes("//Element[@status='Changed'][Properties/Property[@name='Type'][@model="
                                             "'Requirement']]/Properties/Property[@name='Notes']")) {
    const std::string model = p.node().attribute("model").value();
    // The strings are compared inside EXPECT_TRUE so that a failure prints the two sizes and not
    // megabytes of text.
    EXPECT_TRUE(model == note) << "the notes read " << model.size() << " bytes, not " << note.size();
    ++notes;
  }
  // The count guards against an XPath that matches nothing, in which case the loop would check no
  // note at all.
  EXPECT_EQ(notes, 4);
}

// A TEST_P body does not run until its suite is instantiated, so the tests above depend on this
// line.
VALDO_ON_BOTH_BACKENDS(BaselinesTest);

}  // namespace
}  // namespace tessaly::testing
