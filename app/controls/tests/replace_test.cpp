// Replace All over a fixture project on the real module: what changes, what is kept, what is
// saved and announced; the text rules by a table.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "controls/replacedialog.h"
#include "controls/replacewalker.h"
#include "controls/xedit.h"
#include "modal.h"
#include "usersecurity.h"
#include "dialogfixture.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "platform/com/factory.h"
#include "platform/rtf/plaintext.h"
#include "resources/stringtable.h"

using namespace dorvane;
using dorvane::testing::DialogProject;

namespace {

// Checks replacing from the bottom up: the text functions, the options that allow a run,
// ReplaceWalker over a fixture project, and the dialog that starts it. The project tests prepare
// rows by SQL, open the project, set its root package and run the walker, which answers with the
// ids it saved and a message for each refused save. Results are then read from the database, from
// the shared objects in memory or through a second repository, because a refused save must leave
// all of these unchanged. The announcements are read from host_.
TEST(ReplaceText, ExactCaseSensitiveNonOverlappingOnce) {
  struct Row {
    std::string text, find, with, expected;
    size_t count;
  } rows[] = {
      {"a banana", "a", "aa", "aa baanaanaa", 4},
      {"Thing thing", "thing", "item", "Thing item", 1},
      {"something", "thing", "", "some", 1},
      {"aaa", "aa", "b", "ba", 1},
      {"none", "x", "y", "none", 0},
      {"text", "", "y", "text", 0},
  };
  for (Row row : rows) {
    std::string text = row.text;
    // Inserted text is not searched again, so doubling the four a's of "a banana" ends. In "aaa"
    // the match at 0 uses two letters and the search goes on at 2, where one a is too short,
    // giving "ba" and 1.
    EXPECT_EQ(ReplaceOccurrences(text, row.find, row.with), row.count) << row.text;
    EXPECT_EQ(text, row.expected) << row.text;
  }
}

TEST(ReplaceText, RtfIsRewrittenThroughItsText) {
  const std::string rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 The {\b old} value, old again.\par})";
  size_t count = 0;
  std::string out = ReplaceInRtf(rtf, "old", "new", &count);
  EXPECT_EQ(count, 2u);
  // Compared as plain text, since one hit stands in a bold group and the other outside it; how the
  // RTF around them is written is left open.
  EXPECT_NE(valdo::rtf::RtfToPlainText(out).find("The new value, new again."), std::string::npos)
      << valdo::rtf::RtfToPlainText(out);
  // An empty result means that nothing was found, not that the document became empty.
  EXPECT_EQ(ReplaceInRtf(rtf, "absent", "x"), "");
}

TEST(ReplaceText, DisabledWithoutFindTextOrTarget) {
  auto options = [](std::string find, bool summaries, bool details, bool packages) {
    ReplaceOptions o;
    o.find = std::move(find);
    o.summaries = summaries;
    o.details = details;
    o.packageNames = packages;
    return o;
  };
  EXPECT_TRUE(CanReplace(options("a", true, false, false)));
  // Both conditions must hold: a text to find and at least one target. Here all three targets are
  // set and the empty find text alone forbids the run.
  EXPECT_FALSE(CanReplace(options("", true, true, true)));
  EXPECT_FALSE(CanReplace(options("a", false, false, false)));
  EXPECT_TRUE(CanReplace(options("a", false, false, true)));
  EXPECT_TRUE(CanReplace(options("a", false, true, false)));
}

class Replace : public DialogProject {
 protected:
  // Reads the stored row, not the object in memory, so a change that was made but not saved does
  // not show here. Rows count from 0, and at() throws for one the fixture does not have.
  std::string NameOf(int row) {
    return SqlText("select Name from t_object where Object_ID = " + std::to_string(fixture_.requirementIds.at(row)));
  }
  std::string NoteOf(int row) {
    return SqlText("select Note from t_object where Object_ID = " + std::to_string(fixture_.requirementIds.at(row)));
  }
  // The requirement of a row takes an RTF file as its stored linked document.
  void Link(int row, const std::filesystem::path& file) {
    auto requirement = Requirement(row);
    // A failed ASSERT in a helper leaves just the helper and the calling test runs on, so a test
    // that depends on the link should check the document itself.
    ASSERT_TRUE(requirement->SetLoadLinkedDocumentFilename(file.string()));
    requirement->SetUseLinkedDocument(true);
    ASSERT_TRUE(requirement->UpdateWithRelation(false)) << requirement->GetLastError();
  }
  // The last argument supplies file names for rewriting linked documents. It is empty here, so the
  // tests that attach such a document build their own walker with a usable name.
  ReplaceOutcome Run(ReplaceOptions options) {
    ReplaceWalker walker(data_, host_, std::move(options), [] { return std::string(); });
    return walker.Run();
  }
};

TEST_F(Replace, ApprovedFinishedAndLockedKeepTheirTextsAndTheRootItsName) {
  Statuses({"Proposed", "Done", "Proposed", "Proposed", "Proposed"});
  // The third requirement is approved, the fourth locked; the fifth hangs below the second.
  Sql("update t_objectproperties set Value = 'True' where Property = 'IsApproved' and Object_ID = " +
      std::to_string(fixture_.requirementIds[2]));
  // Written before Open, like the other states, so that the project is loaded with them.
  Sql("update t_object set Style = 'Locked=true;' where Object_ID = " + std::to_string(fixture_.requirementIds[3]));
  Sql("update t_object set ParentID = " + std::to_string(fixture_.requirementIds[1]) +
      " where Object_ID = " + std::to_string(fixture_.requirementIds[4]));
  Open();
  // Fills in the root package if opening has not done so, and stops the test if there is none.
  ASSERT_TRUE(data_.m_pRootPackage || (data_.m_pRootPackage = data_.m_pManager->GetRootPackage()));
  ReplaceOutcome outcome = Run({.find = "Requirement", .replacement = "Need", .summaries = true, .details = true, .packageNames = true});
  EXPECT_EQ(NameOf(0), "REQ00001 - Need 1");
  EXPECT_EQ(NameOf(1), "REQ00002 - Requirement 2") << "finished";
  EXPECT_EQ(NameOf(2), "REQ00003 - Requirement 3") << "approved";
  EXPECT_EQ(NameOf(3), "REQ00004 - Requirement 4") << "locked";
  EXPECT_EQ(NameOf(4), "REQ00005 - Need 5") << "the child of a finished one";
  // "Requirements" contains the find text and package names are a target, so without an exception
  // for the root this would read "Needs".
  EXPECT_EQ(SqlText("select Name from t_package where Package_ID = " + std::to_string(fixture_.rootPackageId)),
            "Requirements");
  // Requirements passed over for their state are not failures, so they are missing from this list.
  // It holds refused saves.
  EXPECT_TRUE(outcome.notSaved.empty());
  // The first and the fifth requirement. The second is finished and keeps its name, but the walk
  // still goes down to its child.
  EXPECT_EQ(outcome.saved.size(), 2u);
  EXPECT_EQ(host_.Count(hint::kRefreshElement), 2) << "one announcement per saved requirement";
}

TEST_F(Replace, SummaryAndDetailChangeTogetherAreSavedOnce) {
  Open();
  data_.m_pRootPackage = data_.m_pManager->GetRootPackage();
  ReplaceOutcome outcome = Run({.find = "thing 1", .replacement = "item 1", .summaries = true, .details = true, .packageNames = false});
  EXPECT_EQ(outcome.saved, std::vector<int32_t>{host_.rows[0]});
  EXPECT_NE(NoteOf(0).find("item 1."), std::string::npos) << NoteOf(0);
  EXPECT_EQ(NoteOf(1).find("item"), std::string::npos);
  ReplaceOutcome both = Run({.find = "1", .replacement = "one", .summaries = true, .details = true, .packageNames = false});
  // After the first run both the summary and the detail "item 1." hold a 1, so two texts change
  // but the id may appear once.
  EXPECT_EQ(std::count(both.saved.begin(), both.saved.end(), host_.rows[0]), 1);
  // REQ00001 also ends in the find text. It stays, because the search covers just the part behind
  // the ID.
  EXPECT_EQ(NameOf(0), "REQ00001 - Requirement one") << "the ID is no part of the summary";
}

TEST_F(Replace, PackageNamesOnlyWhenAskedAndRefusedSavesAreListed) {
  Open();
  data_.m_pRootPackage = data_.m_pManager->GetRootPackage();
  Run({.find = "Package", .replacement = "Group", .summaries = true, .details = false, .packageNames = false});
  EXPECT_EQ(SqlText("select Name from t_package where Package_ID = " + std::to_string(fixture_.packageIds[0])),
            "Package 1");
  // A package marked as controlled but not checked out makes the library refuse to save the
  // requirements below it.
  Sql("update t_package set IsControlled = 1, VCStatus = 0 where Package_ID = " +
      std::to_string(fixture_.packageIds[0]));
  ReplaceOutcome outcome = Run({.find = "Requirement 2", .replacement = "Need 2", .summaries = true, .details = false, .packageNames = true});
  EXPECT_EQ(NameOf(1), "REQ00002 - Requirement 2");
  // The entry is the requirement's ID, a colon and the library's own error text.
  EXPECT_EQ(outcome.notSaved,
            std::vector<std::string>{"REQ00002: You need to checkout the parent package in Tarvolin."});
  EXPECT_EQ(host_.Count(hint::kRefreshElement), 0);
}

TEST_F(Replace, WhatARefusedSaveDidNotStoreLeavesTheSharedObjects) {
  namespace fs = std::filesystem;
  const fs::path folder = valdo::testsupport::NewFolder("refused");
  valdo::testsupport::WriteFile(folder / "linked.rtf", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 The plan 1.\par})");
  // The second requirement's plain detail holds the find text, its summary does not.
  Sql("update t_object set Note = 'Detail 1 as stored' where Object_ID = " + std::to_string(fixture_.requirementIds[1]));
  Open();
  Link(0, folder / "linked.rtf");
  // The link had to be saved while the package still took saves. The project is then closed, and
  // opened again once the flag below is stored.
  data_.m_pManager->CloseProject(false);
  open_ = false;
  host_.rows.clear();
  // The package under version control, not checked out: every save below it is refused.
  Sql("update t_package set IsControlled = 1, VCStatus = 0 where Package_ID = " + std::to_string(fixture_.packageIds[0]));
  Open();
  data_.m_pRootPackage = data_.m_pManager->GetRootPackage();
  // Taken before the run from the shared objects, while the two values read by SQL below are what
  // the file holds.
  const std::string name0 = Requirement(0)->get_Name(), document0 = Requirement(0)->GetLinkedDocumentString();
  const std::string detail1 = Requirement(1)->get_DetailText();
  const std::string storedName0 = NameOf(0), storedNote1 = NoteOf(1);
  // Without the find text in the document the later comparison would pass with nothing tried.
  ASSERT_NE(document0.find("plan 1"), std::string::npos);

  int n = 0;
  ReplaceWalker walker(data_, host_, {.find = "1", .replacement = "one", .summaries = true, .details = true,
                                      .packageNames = false},
                       [&] { return (folder / ("tmp" + std::to_string(++n) + ".rtf")).string(); });
  ReplaceOutcome outcome = walker.Run();
  EXPECT_TRUE(outcome.saved.empty());
  // The first requirement is hit in its summary and document, the second in its detail alone, so
  // each kind of text has to be put back after a refusal.
  EXPECT_EQ(outcome.notSaved, (std::vector<std::string>{"REQ00001: You need to checkout the parent package in Tarvolin.",
                                                        "REQ00002: You need to checkout the parent package in Tarvolin."}));
  // The shared objects, which the tree and the lists show and the next save stores.
  EXPECT_EQ(Requirement(0)->get_Name(), name0);
  EXPECT_EQ(Requirement(0)->GetLinkedDocumentString(), document0);
  EXPECT_EQ(Requirement(1)->get_DetailText(), detail1);
  // A second repository on the same file reads what is stored, untouched by the objects the first
  // one holds in memory.
  auto second = valdo::com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
  ASSERT_TRUE(second->OpenFile(path_));
  auto element0 = second->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
  EXPECT_EQ(element0->get_Name(), storedName0);
  EXPECT_NE(element0->GetLinkedDocument().find("plan 1"), std::string::npos) << element0->GetLinkedDocument();
  EXPECT_EQ(second->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[1]))->get_Notes(), storedNote1);
  second->Exit();
}

TEST_F(Replace, APackageWhoseSaveIsRefusedKeepsItsStoredName) {
  // The package's own element locked: the library refuses to write the package.
  Sql("update t_object set Style = 'Locked=true;' where Object_Type = 'Package' and PDATA1 = '" +
      std::to_string(fixture_.packageIds[0]) + "'");
  // Stops here if the update matched no row, since the package would then be saved and the test
  // would prove nothing.
  ASSERT_EQ(SqlText("select Style from t_object where Object_Type = 'Package' and Name = 'Package 1'"), "Locked=true;");
  Open();
  data_.m_pRootPackage = data_.m_pManager->GetRootPackage();
  // Fetched before the run, so the check afterwards looks at the same object and not at a freshly
  // loaded one.
  auto package = data_.GetElementByTLAID(
                          data_.m_pManager->GetElementTLAIDByTLID(tessaly::TypePackage, static_cast<int32_t>(fixture_.packageIds[0])))
                     .As<tessaly::_Package>();
  ASSERT_TRUE(package);
  ASSERT_EQ(package->get_Name(), "Package 1");
  ReplaceOutcome outcome = Run({.find = "Package", .replacement = "Group", .summaries = false, .details = false, .packageNames = true});
  ASSERT_EQ(outcome.notSaved.size(), 1u);
  // rfind with position 0 tests for a prefix. What follows the package name is the library's text
  // and is left open.
  EXPECT_EQ(outcome.notSaved[0].rfind("Package 1: ", 0), 0u) << outcome.notSaved[0];
  EXPECT_EQ(package->get_Name(), "Package 1") << "the shared object the tree shows";
  auto second = valdo::com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
  ASSERT_TRUE(second->OpenFile(path_));
  EXPECT_EQ(second->GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]))->get_Name(), "Package 1");
  second->Exit();
}

TEST_F(Replace, ALinkedDocumentThatCannotBeWrittenIsListedAndNothingStored) {
  namespace fs = std::filesystem;
  const fs::path folder = valdo::testsupport::NewFolder("unwritable");
  valdo::testsupport::WriteFile(folder / "linked.rtf", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 The old plan.\par})");
  Open();
  data_.m_pRootPackage = data_.m_pManager->GetRootPackage();
  Link(0, folder / "linked.rtf");
  // A file that opens for writing but takes no byte, and reads back as something else.
  ReplaceWalker walker(data_, host_, {.find = "old", .replacement = "new", .summaries = false, .details = true,
                                      .packageNames = false},
                       [] { return std::string("/proc/version"); });
  // Summaries are off, so the linked document is the one thing this run can change.
  ReplaceOutcome outcome = walker.Run();
  EXPECT_TRUE(outcome.saved.empty());
  EXPECT_EQ(outcome.notSaved, std::vector<std::string>{"REQ00001: " + ResourceString(502)});
  // The failed write must also leave the old document on the requirement, or a later save would
  // store the damaged text.
  EXPECT_NE(Requirement(0)->GetLinkedDocumentString().find("old plan"), std::string::npos);
  EXPECT_EQ(host_.Count(hint::kRefreshElement), 0);
}

TEST_F(Replace, TheDialogOpensWithSummariesOnlyAndRunsOnReplaceAll) {
  Open();
  data_.m_pRootPackage = data_.m_pManager->GetRootPackage();
  CReplaceDialog dialog(data_, host_, [] { return std::string(); });
  // The steps are queued first and run inside DoModal. The last one clicks Replace All, which does
  // the work and ends the dialog with IDOK.
  EXPECT_EQ(dorvane::testing::RunModal(dialog, [&] {
              auto* all = dialog.findChild<QPushButton*>("1");
              EXPECT_TRUE(dialog.findChild<QCheckBox*>("1303")->isChecked());
              EXPECT_FALSE(dialog.findChild<QCheckBox*>("1304")->isChecked());
              EXPECT_FALSE(dialog.findChild<QCheckBox*>("1305")->isChecked());
              EXPECT_FALSE(dialog.findChild<QCheckBox*>("1212")->isEnabled());
              EXPECT_FALSE(dialog.findChild<QCheckBox*>("1213")->isEnabled());
              EXPECT_FALSE(all->isEnabled()) << "no find text";
              QTest::keyClicks(dialog.findChild<CXEdit*>("1003"), "Requirement 3");
              EXPECT_TRUE(all->isEnabled());
              // The find text is still there, so the button goes off for want of a target alone.
              // The second click on the box brings the target back.
              QTest::mouseClick(dialog.findChild<QCheckBox*>("1303"), Qt::LeftButton);
              EXPECT_FALSE(all->isEnabled()) << "no target";
              QTest::mouseClick(dialog.findChild<QCheckBox*>("1303"), Qt::LeftButton);
              QTest::keyClicks(dialog.findChild<CXEdit*>("1007"), "Need 3");
              QTest::mouseClick(all, Qt::LeftButton);
            }),
            valdo::win::IDOK);
  EXPECT_EQ(NameOf(2), "REQ00003 - Need 3");
  // Comparing the whole list also proves that no other requirement was announced.
  EXPECT_EQ(host_.updates, (std::vector<std::pair<int, int32_t>>{{hint::kRefreshElement, host_.rows[2]}}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Replace, UnderUserSecurityALockedRequirementIsListedNotWrittenAndOwnLocksAreGivenBack) {
  {
    const std::vector<std::string> users = dorvane::testing::AddEditingUsers(path_, {"one", "two"});
    ASSERT_EQ(users.size(), 2u);
    // The second requirement is held by the other user.
    Sql("insert into t_seclocks(UserID, EntityType, EntityID, \"Timestamp\") select '" + users[1] +
        "', 'Element', tl_guid, '2026-01-01 00:00:00' from t_object where Object_ID = " +
        std::to_string(fixture_.requirementIds[1]));
  }
  const std::string file = path_;
  // The login is part of the path just for Open; path_ is the plain file again before anything is
  // read back.
  path_ = file + ";User=one;Password=pw";
  Open();
  path_ = file;
  ASSERT_TRUE(data_.GetEnableUserSecurity());
  data_.m_pRootPackage = data_.m_pManager->GetRootPackage();
  ReplaceOutcome outcome =
      Run({.find = "Requirement", .replacement = "Need", .summaries = true, .details = false, .packageNames = false});
  EXPECT_EQ(NameOf(0), "REQ00001 - Need 1");
  EXPECT_EQ(NameOf(1), "REQ00002 - Requirement 2") << "locked by the other user";
  EXPECT_EQ(NameOf(2), "REQ00003 - Need 3");
  EXPECT_EQ(outcome.notSaved, std::vector<std::string>{"REQ00002: " + ResourceString(679)});
  // One of the five requirements is held by the other user, and its refusal does not stop the walk
  // from saving the rest.
  EXPECT_EQ(outcome.saved.size(), 4u);
  EXPECT_EQ(host_.Count(hint::kRefreshElement), 4);
  // The run takes locks of its own under user security, and all of them must be gone at the end.
  EXPECT_EQ(SqlText("select count(*) from t_seclocks"), "1") << "only the other user's lock stays";
}

TEST_F(Replace, ALinkedDocumentIsRewrittenAndLibreOfficeReadsTheNewText) {
  namespace fs = std::filesystem;
  fs::path folder = valdo::testsupport::NewFolder("linked");
  valdo::testsupport::WriteFile(folder / "linked.rtf",
                                R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 The {\b old} plan, old again.\par Old stays.\par})");
  Open();
  data_.m_pRootPackage = data_.m_pManager->GetRootPackage();
  Link(0, folder / "linked.rtf");
  int n = 0;
  // The counter gives a new name at each call, tmp1.rtf, tmp2.rtf and so on, so no rewritten
  // document meets the file of an earlier one.
  ReplaceWalker walker(data_, host_, {.find = "old", .replacement = "new", .summaries = false, .details = true,
                                      .packageNames = false},
                       [&] { return (folder / ("tmp" + std::to_string(++n) + ".rtf")).string(); });
  ReplaceOutcome outcome = walker.Run();
  EXPECT_EQ(outcome.saved, std::vector<int32_t>{host_.rows[0]});
  // Takes the document back from the requirement, so the text read by the office program is what
  // was saved and not the temporary file.
  valdo::testsupport::WriteFile(folder / "stored.rtf", Requirement(0)->GetLinkedDocumentString());
  std::vector<std::string> texts = dorvane::testing::OfficeText({folder / "stored.rtf"}, folder / "txt");
  EXPECT_NE(texts[0].find("The new plan, new again."), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Old stays."), std::string::npos) << "case-sensitive: " << texts[0];
  // Holds although "Old stays." is kept, because this search is case-sensitive too.
  EXPECT_EQ(texts[0].find("old"), std::string::npos) << texts[0];
}

}  // namespace
