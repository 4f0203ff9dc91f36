// Project options over a real project, on a file and on a server: the memo rule, the option
// cache and list, the mirrored settings, the special-package options and the member-tree and
// baseline texts.
#include <gtest/gtest.h>

#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "options/tests/managerproject.h"
#include "package/tests/treebackends.h"
#include "platform/com/error.h"

namespace tessaly::testing {
namespace {

// Runs each test on a project whose location the backend supplies; SetUp has already opened it and
// made the manager.
class Options : public OnBackends<ManagerProject> {};

TEST_P(Options, TextsUpToTheValueLimitStayInTheValueLongerOnesGoToTheNotes) {
  struct Case {
    const char* name;
    std::string text;
    std::string storedValue;
    std::string storedNotes;
  };
  const std::string at128(128, 'a');
  const std::string at129(129, 'b');
  const std::string wide(128, 'x');
  std::string umlauts;
  for (int i = 0; i < 128; ++i) umlauts += "\xC3\xA4";  // 128 characters, 256 bytes
  // 128 characters sit exactly on the limit and 129 are one past it. The umlaut text would go to
  // the notes if its bytes were counted.
  const Case cases[] = {{"At128", at128, at128, ""},
                        {"At129", at129, "<memo>", at129},
                        {"Umlauts", umlauts, umlauts, ""},
                        {"Empty", "", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(manager_->SetOption(c.name, c.text)) << manager_->GetLastError();
    // Expecting exactly one row also shows that the write did not add a second tagged value of the
    // same name.
    EXPECT_EQ(StoredOption(c.name), (std::vector<std::vector<std::string>>{{c.storedValue, c.storedNotes}}));
    // The first read goes to the stored tagged value and the second to the manager's cache; both
    // must give the full text, not the marker.
    EXPECT_EQ(manager_->GetOptionByName(c.name), c.text);
    EXPECT_EQ(manager_->GetOptionByNameFromCache(c.name), c.text);
  }
  // A long text replaced by a short one leaves no notes behind.
  ASSERT_TRUE(manager_->SetOption("At129", "short"));
  EXPECT_EQ(StoredOption("At129"), (std::vector<std::vector<std::string>>{{"short", ""}}));
  // SetOption unlocks the information element to write, so the lock has to be back after the last
  // write.
  EXPECT_TRUE(InfoElementLocked());
  EXPECT_EQ(manager_->GetLastError(), "");
}

TEST_P(Options, TheTextMemoItselfReadsBackAsItsEmptyNotes) {
  ASSERT_TRUE(manager_->SetOption("Odd", "<memo>"));
  // The text is six characters long, so Store keeps it in the value with empty notes. Text then
  // takes it for the marker and returns those notes.
  EXPECT_EQ(StoredOption("Odd"), (std::vector<std::vector<std::string>>{{"<memo>", ""}}));
  EXPECT_EQ(manager_->GetOptionByName("Odd"), "");
}

TEST_P(Options, AMissingOptionReadsEmptyAndAMissingInformationPackageFails) {
  // GetOptionByName does not look for the information package itself, so it has to be found first.
  manager_->FindInfoPackage();
  EXPECT_EQ(manager_->GetOptionByName("NoSuchOption"), "");
  EXPECT_EQ(manager_->GetLastError(), "");

  // The new manager has not looked up its information package. ElementOf therefore raises the
  // object-not-set error, which the guard logs as 91 and turns into an empty result with the last
  // error set.
  Reopen();
  CapturedDebugOutput log;
  EXPECT_EQ(manager_->GetOptionByName("NoSuchOption"), "");
  EXPECT_NE(manager_->GetLastError(), "");
  EXPECT_TRUE(Logged(log, "TLManager::GetOptionByName ErrHandler [91]"));
}

TEST_P(Options, InitializeListsStoredOptionsCachesHiddenOnesAndPurgesDuplicates) {
  manager_->FindInfoPackage();
  ASSERT_TRUE(manager_->SetOption("Alpha", "1"));
  ASSERT_TRUE(manager_->SetOption("MembersTree", "tree"));
  ASSERT_TRUE(manager_->SetOption("Template_List", "t"));
  ASSERT_TRUE(manager_->SetOption("ApproveStatus", "Approved"));
  // A later duplicate of Alpha, as a second writer could leave it.
  auto tags = Repository().GetElementByID(static_cast<int32_t>(fixture_.infoElementId))->get_TaggedValues();
  // Added through the tool because SetOption would find the first Alpha and overwrite it instead
  // of adding another.
  auto duplicate = tags->AddNew("Alpha", "TaggedValue").As<valdo::modeltool::ITaggedValue>();
  duplicate->put_Value("2");
  ASSERT_TRUE(duplicate->Update());
  // The SetOption call above already filled the statuses; clearing them makes the later check
  // depend on InitializeOptionValue alone.
  Globals().SpecialStatuses = {};

  // A new manager starts without the cache that the writes above built, so what is read below
  // comes from the project.
  Reopen();
  manager_->FindInfoPackage();
  int16_t n = manager_->InitializeOptionValue();
  std::vector<std::string> listed;
  for (int16_t i = 0; i < n; ++i) {
    auto option = manager_->GetOptionValue(i);
    ASSERT_TRUE(option) << i;
    listed.push_back(option->get_Name() + "=" + option->get_Value());
  }
  // The fixture's own options come first; hidden names are not listed.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Alpha=1"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "ApproveStatus=Approved"), 1);
  for (const std::string& entry : listed) {
    EXPECT_NE(entry.rfind("MembersTree", 0), 0u);
    EXPECT_NE(entry.rfind("Template_", 0), 0u);
    EXPECT_NE(entry.rfind("RootPackageID", 0), 0u);
  }
  // The list ends in an empty slot at index n. Index n therefore answers nothing, while n + 1 lies
  // outside the list and raises.
  EXPECT_FALSE(manager_->GetOptionValue(n));
  EXPECT_THROW(manager_->GetOptionValue(static_cast<int16_t>(n + 1)), valdo::com::Error);
  // Options left out of the list must still be readable from the cache.
  EXPECT_EQ(manager_->GetOptionByNameFromCache("MembersTree"), "tree");
  EXPECT_EQ(manager_->GetOptionByNameFromCache("Template_List"), "t");
  EXPECT_EQ(manager_->GetOptionByNameFromCache("Alpha"), "1");
  EXPECT_EQ(Globals().SpecialStatuses.Approve, "Approved");
  // The first Alpha wins: the later one with the value 2 is gone from the project, not merely
  // skipped.
  EXPECT_EQ(StoredOption("Alpha"), (std::vector<std::vector<std::string>>{{"1", ""}}));
}

TEST_P(Options, InitializeWithoutInformationPackageListsNothing) {
  // The base project has no information package, so the list consists of its empty end slot alone.
  // That is why index 0 is valid here and answers nothing.
  Open(false);
  EXPECT_EQ(manager_->InitializeOptionValue(), 0);
  EXPECT_FALSE(manager_->GetOptionValue(0));
  EXPECT_EQ(manager_->GetOptionByNameFromCache("RootPackageID"), "");
}

TEST_P(Options, DeleteRemovesEveryTaggedValueOfTheName) {
  ASSERT_TRUE(manager_->SetOption("Gone", "1"));
  auto tags = Repository().GetElementByID(static_cast<int32_t>(fixture_.infoElementId))->get_TaggedValues();
  // With two tagged values of the same name, a delete that stopped at the first match would leave
  // the value 2 behind.
  auto duplicate = tags->AddNew("Gone", "TaggedValue").As<valdo::modeltool::ITaggedValue>();
  duplicate->put_Value("2");
  ASSERT_TRUE(duplicate->Update());
  ASSERT_TRUE(manager_->SetOption("Kept", "k"));

  EXPECT_TRUE(manager_->DelOption("Gone"));
  EXPECT_TRUE(StoredOption("Gone").empty());
  // The deleted option must also leave the cache, or a cached read would still return its old
  // text.
  EXPECT_EQ(manager_->GetOptionByNameFromCache("Gone"), "");
  EXPECT_EQ(manager_->GetOptionByName("Kept"), "k");

  Reopen();
  // DelOption runs without a guard, so the error reaches the caller instead of becoming a false
  // result.
  EXPECT_THROW(manager_->DelOption("Kept"), valdo::com::Error);  // no information package
}

TEST_P(Options, WrittenOptionsMirrorTheSharedSettings) {
  struct Case {
    const char* name;
    const char* value;
    bool addId;
  };
  // Only the exact text "false" turns IDs in names off, as the open reads the option.
  const Case cases[] = {{"AddIDInDescription", "true", true},
                        {"AddIDInDescription", "false", false},
                        {"AddIDInDescription", "True", true},
                        {"AddIDInDescription", "False", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Starting from the opposite value makes the check fail if SetOption leaves the flag alone.
    Globals().AddIDInDescriptionFlag = !c.addId;
    ASSERT_TRUE(manager_->SetOption(c.name, c.value));
    EXPECT_EQ(Globals().AddIDInDescriptionFlag, c.addId);
  }
  ASSERT_TRUE(manager_->SetOption("FinishStatus", "Done"));
  ASSERT_TRUE(manager_->SetOption("InitialStatus", "New"));
  EXPECT_EQ(Globals().SpecialStatuses.Finish, "Done");
  EXPECT_EQ(Globals().SpecialStatuses.Initial, "New");
  EXPECT_EQ(ProjectSettings::Option("FinishStatus"), "Done");

  // The next option is read back with this manager set as the active one; TearDown clears the
  // pointer again.
  Globals().ActiveManager = manager_.Get();
  ASSERT_TRUE(manager_->SetOption("InitialVersion", "1.0"));
  EXPECT_EQ(ProjectSettings::Option("InitialVersion"), "1.0");
}

TEST_P(Options, AnOptionSetToTheTextItHoldsIsNotWrittenAgain) {
  // The information element's stamp shows a write: it is set back to an old one before each.
  auto unstamped = [&] {
    // Writing straight to the database avoids the manager and the tool, which could stamp the
    // element themselves.
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    db.execScript("update t_object set ModifiedDate = '2001-01-01 00:00:00' where Object_ID = " +
                  std::to_string(fixture_.infoElementId));
  };
  auto stamped = [&] {
    return Value("select ModifiedDate from t_object where Object_ID = " + std::to_string(fixture_.infoElementId)) !=
           "2001-01-01 00:00:00";
  };
  // The short text lives in the value and the 300 characters live in the notes. The second case
  // fails if SetOption compares the new text with the raw value, which is only the marker.
  for (const std::string& text : {std::string("short"), std::string(300, 'l')}) {
    SCOPED_TRACE(text.size());
    ASSERT_TRUE(manager_->SetOption("Kept", text));
    unstamped();
    ASSERT_TRUE(manager_->SetOption("Kept", text)) << manager_->GetLastError();
    // SetOption returns before it unlocks the element when the stored text is equal, so the old
    // stamp must survive.
    EXPECT_FALSE(stamped());
    EXPECT_EQ(manager_->GetOptionByNameFromCache("Kept"), text);
    // A one-character change has to be written, which proves that the stamp check can detect a
    // write at all.
    ASSERT_TRUE(manager_->SetOption("Kept", text + "!"));
    EXPECT_TRUE(stamped());
    EXPECT_EQ(manager_->GetOptionByName("Kept"), text + "!");
    EXPECT_TRUE(InfoElementLocked());
  }
}

TEST_P(Options, SetOptionCreatesTheInformationPackageTheMemberTreeWriterDoesNot) {
  Open(false);
  // SetCasheMemberList refuses to work without an information package, whereas SetOption looks one
  // up and has it created.
  EXPECT_FALSE(manager_->SetCasheMemberList("members"));
  EXPECT_EQ(manager_->GetLastError(), "no data package");
  EXPECT_EQ(Value("select count(*) from t_package where Name = 'Dorvane'"), "0");

  ASSERT_TRUE(manager_->SetOption("First", "1")) << manager_->GetLastError();
  EXPECT_EQ(Value("select count(*) from t_package where Name = '##DorvaneInfo##'"), "1");
  // The package is now known to the manager, so the same call passes the check and stores the text
  // through SetOption.
  ASSERT_TRUE(manager_->SetCasheMemberList("members"));
  EXPECT_EQ(manager_->GetCasheMemberList(), "members");
  EXPECT_EQ(manager_->GetLastError(), "");
}

TEST_P(Options, SaveSettingWritesTheSpecialPackageGUIDs) {
  manager_->FindInfoPackage();
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
  // After the calls with "0" the project holds packages named Work and Trash, whose GUIDs the
  // saved options must carry.
  ASSERT_TRUE(manager_->SetWorkPackage("0"));
  ASSERT_TRUE(manager_->SetTrashPackage("0"));
  ASSERT_TRUE(manager_->SaveSetting()) << manager_->GetLastError();
  auto guidOf = [&](const char* name) {
    return Value(std::string("select tl_guid from t_package where Name = '") + name + "'");
  };
  EXPECT_EQ(StoredOption("RootPackageID")[0][0], fixture_.rootPackageGuid);
  ASSERT_EQ(StoredOption("WorkPackageID").size(), 1u);
  EXPECT_EQ(StoredOption("WorkPackageID")[0][0], guidOf("Work"));
  ASSERT_EQ(StoredOption("TrashPackageID").size(), 1u);
  EXPECT_EQ(StoredOption("TrashPackageID")[0][0], guidOf("Trash"));
  // No use-case package was set, and SaveSetting accepts that without storing an option for it.
  EXPECT_TRUE(StoredOption("UseCasePackageID").empty());
  EXPECT_TRUE(InfoElementLocked());

  // An option that names another package is written again, the others are left.
  {
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    // Changed behind the manager's back: SaveSetting has to refresh the tagged values to notice
    // that the GUID no longer matches.
    db.execScript("update t_objectproperties set \"Value\" = '{00000000-0000-0000-0000-000000000000}' where "
                  "Property = 'WorkPackageID'");
  }
  ASSERT_TRUE(manager_->SaveSetting()) << manager_->GetLastError();
  EXPECT_EQ(StoredOption("WorkPackageID")[0][0], guidOf("Work"));
  EXPECT_EQ(StoredOption("RootPackageID")[0][0], fixture_.rootPackageGuid);
  EXPECT_TRUE(InfoElementLocked());

  // A stored work-package option without a work package is an error.
  Globals().WorkPackage.Reset();
  CapturedDebugOutput log;
  EXPECT_FALSE(manager_->SaveSetting());
  EXPECT_TRUE(Logged(log, "TLManager::SaveSetting ErrHandler ["));
}

TEST_P(Options, TheBaselineNameIsATaggedValueOfTheRootPackage) {
  EXPECT_EQ(manager_->GetBaselineName(), "");
  EXPECT_NE(manager_->GetLastError(), "");  // no root package yet
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
  EXPECT_EQ(manager_->GetBaselineName(), "");
  // The name is longer than the 128-character option limit, but baseline names are written and
  // read directly as the value, without the memo rule.
  std::string longName(200, 'n');
  ASSERT_TRUE(manager_->SetBaselineName(longName)) << manager_->GetLastError();
  EXPECT_EQ(manager_->GetBaselineName(), longName);
  EXPECT_EQ(manager_->GetLastError(), "");
}

TEST_P(Options, RunTimeFlagsAnswerTheirFixedResults) {
  CapturedDebugOutput log;
  EXPECT_TRUE(manager_->SetDiagramFrameFlag(true));
  // Two of the setters answer an empty variant rather than true, so a caller cannot read success
  // from their result.
  EXPECT_TRUE(manager_->SetAddCategoryPrefixFlag(true).IsEmpty());
  EXPECT_TRUE(manager_->SetAddPackageIDFlag(false).IsEmpty());
  EXPECT_TRUE(Globals().DiagramFrameFlag);
  EXPECT_TRUE(Globals().AddCategoryPrefixFlag);
  EXPECT_TRUE(ProjectSettings::AddCategoryPrefixFlag());
  EXPECT_FALSE(Globals().AddPackageIDFlag);
  EXPECT_TRUE(Logged(log, "AddCategoryPrefix is [True]"));
  EXPECT_TRUE(Logged(log, "AddPackageID is [False]"));
}

// TEST_P cases run only once they are instantiated, here for both backends.
VALDO_ON_BOTH_BACKENDS(Options);

}  // namespace
}  // namespace tessaly::testing
