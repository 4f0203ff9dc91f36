// The close of a project over the real module (what reaches the project, what the option map
// holds afterwards, a failed open that must leave the stored options alone), the SysML switch
// with its requirement types, the walks of the requirements tree and the use-case package.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/appsettings.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "platform/win/file_attributes.h"
#include "projectharness.h"
#include "resources/stringtable.h"
#include "tessaly/elementlist.h"
#include "tessaly/requirement.h"

using namespace dorvane;
using namespace dorvane::testing;
namespace com = valdo::com;
namespace tool = valdo::modeltool;

namespace {

// ---- The close -----------------------------------------------------------------------------

class ProjectClose : public ::testing::Test {
 protected:
  // Collects the message texts the close puts up, so a test can compare them exactly; it lives as
  // long as the fixture and so covers each harness a test creates.
  ScriptedBoxes boxes_;
};

// Changes one project option and one application setting in the same map, then reads the file
// directly. SaveProjectSettings also ends the session here: root package, GUID and attribute
// factory are gone afterwards, and the read-only flag is back to true.
TEST_F(ProjectClose, AChangedProjectOptionReachesTheProjectAndAnApplicationSettingDoesNot) {
  std::string path = NewFixture("close");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  h.session.OptionMap["CanDelete"] = "false";
  h.session.OptionMap["FontTree"] = "Courier";
  h.data->SaveProjectSettings();
  EXPECT_EQ(StoredOption(path, "CanDelete"), "false");
  // The count comes back as raw text with its line end, so no row at all reads as "0\n".
  EXPECT_EQ(Sqlite(path, "select count(*) from t_objectproperties where Property = 'FontTree'"), "0\n");
  EXPECT_FALSE(h.data->m_pRootPackage);
  EXPECT_TRUE(h.data->m_bReadOnly);
  EXPECT_EQ(h.data->GetProjectGUID(), "");
  EXPECT_FALSE(h.data->m_pRequirementAttributeFactory);
  // Size and keys are checked together: the right number of entries, each an application setting
  // key, leaves no room for a project option that outlived the close.
  ASSERT_EQ(h.session.OptionMap.size(), kAppSettingCount);
  for (const auto& [key, value] : h.session.OptionMap) EXPECT_TRUE(IsAppSettingKey(key)) << key;
  EXPECT_EQ(h.session.Option("FontTree"), "MS Shell Dlg") << "the registry's value, not the session's";
  h.data->SaveProjectSettings();
  EXPECT_EQ(h.session.OptionMap.size(), kAppSettingCount) << "a second close does nothing";
}

TEST_F(ProjectClose, TheStatisticsRecordIsStoredOnlyWhenTheProjectAsksForIt) {
  struct Case {
    const char* name;
    const char* value;  // nullptr: no entry
    // Whether GetState must find a record once the project has been closed and opened again.
    bool stored;
  } cases[] = {{"upper_true", "TRUE", true}, {"false", "false", false}, {"empty", "", false}, {"none", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = NewFixture(c.name);
    DataHarness h;
    ASSERT_TRUE(h.data->Open(path, false));
    // A missing entry and an entry with another value are separate cases, so nullptr removes the
    // key that the open may have put into the map.
    if (c.value)
      h.session.OptionMap["AutoSaveCountStatus"] = c.value;
    else
      h.session.OptionMap.erase("AutoSaveCountStatus");
    h.data->SaveProjectSettings();
    // Reopens through the manager alone. The data object's own Open does not run, so no options
    // are loaded and the check sees what the close left in the file. The manager is then closed
    // directly too, with no second save in between.
    ASSERT_TRUE(h.data->m_pManager->OpenProjectWithDialog(path));
    EXPECT_EQ(!h.data->GetState(true).empty(), c.stored);
    h.data->m_pManager->CloseProject(false);
  }
}

// The option map is incomplete after such an open. A close that wrote it back would damage the
// project's options, so the test compares both the options and the whole property table from
// before and after.
TEST_F(ProjectClose, AnOpenThatFailsWhileReadingTheOptionsLeavesTheStoredOptionsByteForByte) {
  std::string path = NewFixture("partial");
  StoreOptions(path, {{"CanDelete", "false"}, {"UseTrash", "false"}, {"InitialVersion", "2.5"}});
  std::string before = StoredOptions(path);
  std::string dumpBefore = Sqlite(path, ".dump t_objectproperties");
  // Guards the comparison at the end: without it, two equally empty option texts would pass as
  // unchanged.
  ASSERT_NE(before.find("InitialVersion|2.5"), std::string::npos) << before;
  DataHarness h;
  // Index 2 yields a null option and every other index is answered by the real library, so Open
  // breaks down in the middle of reading the options.
  h.manager->onGetOptionValue = [&h](int16_t i) {
    return i == 2 ? com::ComPtr<tessaly::_OptionValue>() : h.manager->Real().GetOptionValue(i);
  };
  EXPECT_FALSE(h.data->Open(path, false));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Can't Read Options"});
  EXPECT_TRUE(h.data->m_pRootPackage) << "the failure came after the root package was taken";
  // The close is still needed after the failed Open because the root package is already held. It
  // must let go of the project and reduce the map to the application settings without one
  // SetOption call.
  h.data->CloseProject();
  EXPECT_EQ(StoredOptions(path), before);
  EXPECT_EQ(Sqlite(path, ".dump t_objectproperties"), dumpBefore);
  EXPECT_EQ(h.manager->Count("SetOption"), 0);
  EXPECT_EQ(h.session.OptionMap.size(), kAppSettingCount);
}

// An option can change in two places: in the map, which is saved at close, or directly in the
// project. The close must not put the map's older value over one written directly. UseTrash shows
// it: the map keeps "true" from the open, the project gets "false", and "false" has to remain.
TEST_F(ProjectClose, AnOptionTheLibraryWroteDuringTheSessionKeepsItsNewValue) {
  std::string path = NewFixture("baseline");
  StoreOptions(path, {{"MembersTree", "Ada"}, {"UseTrash", "true"}});
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  EXPECT_EQ(h.session.Option("UseTrash"), "true");
  ASSERT_TRUE(h.data->SetBaselineName("Release 2"));
  ASSERT_TRUE(h.data->SetCasheMemberList("Ada;Grace"));
  // Written into the project at once, the map left as it was.
  ASSERT_TRUE(h.data->SetOption("UseTrash", "false"));
  // Changed in the map alone, this option proves that the close still saves real changes while
  // leaving the directly written ones as they are.
  h.session.OptionMap["CanDelete"] = "false";
  h.data->CloseProject();
  EXPECT_EQ(StoredOption(path, "MembersTree"), "Ada;Grace");
  EXPECT_EQ(StoredOption(path, "UseTrash"), "false");
  EXPECT_EQ(StoredOption(path, "CanDelete"), "false");
  // Opens the project again, since the baseline name should come from the file now and also reach
  // the shell's baseline pane.
  ASSERT_TRUE(h.data->Open(path, false));
  std::string baseline;
  h.data->GetBaselineName(baseline);
  EXPECT_EQ(baseline, "Release 2");
  EXPECT_EQ(h.shell.baselinePane.back(), "Release 2");
  h.data->CloseProject();
}

// Needs two sessions. The first close stores the defaults, so only in the second can a written key
// be put down to a change made by the user.
TEST_F(ProjectClose, AfterTheFirstCloseOnlyWhatChangedIsWritten) {
  std::string path = NewFixture("counted");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  h.data->CloseProject();  // the defaults become stored options
  ASSERT_TRUE(h.data->Open(path, false));
  h.session.OptionMap["ConfirmDelete"] = "false";
  std::vector<std::string> written;
  // Notes each key and still passes the write on, so the project is really saved while the calls
  // are being recorded.
  h.manager->onSetOption = [&](const std::string& key, const std::string& value) {
    written.push_back(key);
    return h.manager->Real().SetOption(key, value);
  };
  h.data->CloseProject();
  // The login time is written at every close whatever the user did, so it is taken out before the
  // comparison; otherwise the list could not be just ConfirmDelete.
  written.erase(std::remove(written.begin(), written.end(), "LastLoginDateTime_" + h.session.m_strLoginUserName),
                written.end());
  EXPECT_EQ(written, std::vector<std::string>{"ConfirmDelete"});
}

// Covers two ways for a save to fail. In the first case the library refuses ShowTrash alone, so
// only that is named; in the second the file is read-only, so both changed options are named and
// no write is tried. Either way the user sees a single message.
TEST_F(ProjectClose, OptionsThatCannotBeSavedAreNamedInOneMessage) {
  struct Case {
    const char* name;
    bool readOnly;
  } cases[] = {{"refused_write", false}, {"read_only", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case records its own messages, so the check for exactly one text does not count those
    // of the case before.
    ScriptedBoxes boxes;
    std::string path = SettledFixture(c.name);
    if (c.readOnly) {
      // The attribute is set before the open, because the project has to be opened as read-only
      // for the close to skip its writes.
      ASSERT_TRUE(valdo::win::SetFileAttributes(path, valdo::win::FILE_ATTRIBUTE_READONLY));
    }
    DataHarness h;
    ASSERT_TRUE(h.data->Open(path, false));
    h.session.OptionMap["CanDelete"] = "false";
    h.session.OptionMap["ShowTrash"] = "true";
    // Drops the calls made while opening, so that the SetOption count below covers the close
    // alone.
    h.manager->calls.clear();
    if (!c.readOnly)
      h.manager->onSetOption = [&h](const std::string& key, const std::string& value) {
        // CanDelete still goes through to the real library, which is why it must be absent from
        // the message in this case.
        return key == "ShowTrash" ? false : h.manager->Real().SetOption(key, value);
      };
    h.data->CloseProject();
    std::vector<std::string> texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the heading.
    EXPECT_EQ(texts[0].rfind("These options could not be saved in the project:\n", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("ShowTrash"), std::string::npos);
    EXPECT_EQ(texts[0].find("CanDelete") != std::string::npos, c.readOnly);
    if (c.readOnly) {
      EXPECT_EQ(h.manager->Count("SetOption"), 0);
    }
  }
}

// Here every write is refused. Three kinds of option are tried, namely the user's change, the
// login time and defaults not yet stored, but the message may name only the first kind.
TEST_F(ProjectClose, ARefusedCloseNamesOnlyWhatTheUserChangedAndStillTriesTheLoginTime) {
  std::string path = NewFixture("refused_all");  // its defaults were never stored
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  const std::string loginTime = "LastLoginDateTime_" + h.session.m_strLoginUserName;
  ASSERT_FALSE(h.session.Option(loginTime).empty());
  // Turns the value round whatever the default is, so that the option surely differs from what the
  // open loaded.
  h.session.OptionMap["ShowTrash"] = h.session.Option("ShowTrash") == "true" ? "false" : "true";
  std::vector<std::string> tried;
  h.manager->onSetOption = [&](const std::string& key, const std::string&) {
    tried.push_back(key);
    return false;
  };
  h.data->CloseProject();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"These options could not be saved in the project:\nShowTrash"});
  EXPECT_NE(std::find(tried.begin(), tried.end(), loginTime), tried.end()) << "the login time is written at every close";
  // ShowTrash and the login time account for two attempts, so a third or later one must be a
  // default being stored.
  EXPECT_GT(tried.size(), 2u) << "the defaults the project never stored are tried too";
}

// With no project open the close passes the request to the library and stops there. The map keeps
// its CanDelete entry, unlike after a real close, which leaves just the application settings.
TEST_F(ProjectClose, WithoutAnOpenProjectOnlyTheLibraryIsAskedToClose) {
  DataHarness h;
  h.session.OptionMap["CanDelete"] = "false";
  h.data->CloseProject();
  EXPECT_EQ(h.manager->Count("CloseProject"), 1);
  EXPECT_EQ(h.manager->Count("SaveSetting"), 0);
  EXPECT_EQ(h.manager->Count("SetOption"), 0);
  EXPECT_EQ(h.session.Option("CanDelete"), "false") << "nothing is saved or emptied";
  EXPECT_TRUE(h.data->Open(NewFixture("right_after"), false)) << "an open may follow at once";
  h.data->CloseProject();
}

TEST_F(ProjectClose, BaselineFilesAndVersionLinesGoToTheLibrary) {
  DataHarness h;
  ASSERT_TRUE(h.data->Open(NewFixture("versions"), false));
  h.data->OutputTessalyVersion();
  h.data->OutputTLVersion();
  EXPECT_EQ(h.manager->Count("OutputTessalyVersion"), 1);
  EXPECT_EQ(h.manager->Count("OutputTLVersion"), 1);
  // The folder is new and the file is never created in it, so OpenBaseLine has to fail and leave
  // the library's reason in GetLastError.
  std::string missing = (valdo::testsupport::NewFolder("baselinefile") / "nothing.xml").string();
  EXPECT_FALSE(h.data->OpenBaseLine(missing));
  EXPECT_NE(h.data->GetLastError().find("cannot be read"), std::string::npos) << h.data->GetLastError();
  h.data->CloseProject();
}

// ---- The SysML switch ----------------------------------------------------------------------

// Names and positions of the project's requirement types, as the library hands them out.
std::vector<std::pair<std::string, int32_t>> Types(CDorvaneData& data) {
  auto refInfo = data.GetReferenceInfo().As<tessaly::_RefInfo>();
  std::vector<std::pair<std::string, int32_t>> out;
  // Argument 1 starts the walk and argument 0 asks for the next item; a null item ends it.
  // Starting with 1 each time lets the function be called again on the same reference data.
  for (auto item = refInfo->GetReferenceInfoObject(1); item; item = refInfo->GetReferenceInfoObject(0)) {
    auto type = item.As<tessaly::_RequirementType>();
    out.emplace_back(type->get_Name(), type->get_Tpos());
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

// In the order the switch gives them: the name at index k gets position k + 1 on a first run, so
// designConstraint at index 6 gets 7.
const char* const kSysMLNames[] = {"requirement",          "extendedRequirement", "functionalRequirement",
                                   "interfaceRequirement", "performanceRequirement", "physicalRequirement",
                                   "designConstraint"};

struct SysMLRow {
  const char* name;
  std::vector<std::string> ownTypes;  // in their order
  // How many times the switch is run in a row on the same open project.
  int runs;
  // Names and positions after the last run, in the order of their positions as Types returns them.
  std::vector<std::pair<std::string, int32_t>> expected;
  // The message when a SysML type cannot be made; the switch then answers FALSE.
  const char* refusal = nullptr;
};
// GoogleTest finds this overload by the argument's type and shows the row's name in its reports
// instead of the bytes of the struct.
void PrintTo(const SysMLRow& row, std::ostream* os) { *os << row.name; }

class SysMLSwitch : public ::testing::TestWithParam<SysMLRow> {};

// A refused row must leave types, options and initial type alone and send the shell no update. An
// accepted row must refill the type name cache, notify the shell and make "requirement" the
// initial type.
TEST_P(SysMLSwitch, TheSevenTypesComeFirstAndEveryOtherTypeKeepsItsOrderFromEight) {
  const SysMLRow& row = GetParam();
  ScriptedBoxes boxes;
  std::string path = NewFixture("sysml");
  // Removes the fixture's own types, so that the expected list depends on the row alone.
  Sqlite(path, "delete from t_requiretypes");
  for (const std::string& t : row.ownTypes)
    Sqlite(path, "insert into t_requiretypes(Requirement, Description) values('" + t + "', '')");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  h.session.OptionMap["InitialType"] = row.ownTypes.front();
  // A refused switch may not add to this count, whatever the shell was sent up to here.
  const size_t updatesBefore = h.shell.updates.size();
  // The seven options the switch writes, as the file and the option map hold them before it.
  const char* const switched[] = {"IsSysML",        "AddIDInDescription", "UseExFormat",   "DorvaneDBVersion",
                                  "AutoAddRealize", "AutoAddRelTypeFlag", "AutoAddRelType"};
  std::vector<std::string> storedBefore, mapBefore;
  // File and map are kept apart because the switch could change either without the other; a
  // refusal must have touched neither.
  for (const char* key : switched) {
    storedBefore.push_back(StoredOption(path, key));
    mapBefore.push_back(h.session.Option(key));
  }
  // Each run is checked by itself, so a second run that fails cannot hide behind a first that
  // worked. Rows with a refusal expect FALSE.
  for (int i = 0; i < row.runs; ++i) ASSERT_EQ(h.data->SetupSysMLRequirementTypes(false), !row.refusal) << i;
  EXPECT_EQ(Types(*h.data), row.expected);
  if (row.refusal) {
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{row.refusal});
    EXPECT_EQ(h.session.Option("InitialType"), row.ownTypes.front()) << "the initial type before the switch";
    EXPECT_EQ(h.shell.updates.size(), updatesBefore);
    for (size_t k = 0; k < std::size(switched); ++k) {
      EXPECT_EQ(StoredOption(path, switched[k]), storedBefore[k]) << switched[k];
      EXPECT_EQ(h.session.Option(switched[k]), mapBefore[k]) << switched[k];
    }
    // The type was put into the map before the switch, so it reaches the file only with this
    // close, and it must be the row's own type and not the SysML one.
    h.data->CloseProject();
    EXPECT_EQ(StoredOption(path, "InitialType"), row.ownTypes.front());
    return;
  }
  // The text after the check is evaluated only when the check fails, and then the list has a first
  // element to read.
  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
  EXPECT_EQ(h.data->m_aTypeNames.size(), row.expected.size()) << "the cache is refilled outside an open";
  ASSERT_FALSE(h.shell.updates.empty());
  EXPECT_EQ(h.shell.updates.back(), (std::pair<int, int64_t>(4096, 4)));
  EXPECT_EQ(h.session.Option("InitialType"), "requirement");
  h.data->CloseProject();
}

// Builds the expected list: the SysML types at 1 to 7 without the skipped indexes, then the
// project's own types from the given position on. With own types Functional and requirement, and
// index 0 skipped, it gives extendedRequirement 2 up to designConstraint 7, then Functional 8 and
// requirement 9.
std::vector<std::pair<std::string, int32_t>> SysMLThen(std::vector<std::string> own, int from = 8,
                                                       std::vector<int> sysmlSkip = {}) {
  std::vector<std::pair<std::string, int32_t>> out;
  // A skipped type leaves its position empty and the later ones do not move up. A project that
  // already has "requirement" keeps it among its own types, and position 1 stays free.
  for (int k = 0; k < 7; ++k)
    if (std::find(sysmlSkip.begin(), sysmlSkip.end(), k) == sysmlSkip.end()) out.emplace_back(kSysMLNames[k], k + 1);
  for (size_t i = 0; i < own.size(); ++i) out.emplace_back(own[i], from + static_cast<int32_t>(i));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Types, SysMLSwitch,
    ::testing::Values(SysMLRow{"own_requirement_type", {"Functional", "requirement"}, 1,
                               SysMLThen({"Functional", "requirement"}, 8, {0})},
                      // The library keys types without regard to case, so the SysML "requirement"
                      // cannot join a "Requirement": the switch is refused, names the type and
                      // changes no type and no option.
                      SysMLRow{"capital_requirement_is_another_type", {"Requirement"}, 1,
                               {{"Requirement", 0}},
                               "Error occurred.(The requirement type Requirement clashes with the SysML type "
                               "requirement)"},
                      SysMLRow{"a_clash_after_the_first_type", {"Functional", "DESIGNCONSTRAINT"}, 1,
                               {{"Functional", 0}, {"DESIGNCONSTRAINT", 0}},
                               "Error occurred.(The requirement type DESIGNCONSTRAINT clashes with the SysML type "
                               "designConstraint)"},
                      SysMLRow{"second_run",
                               {"Functional"},
                               2,
                               [] {
                                 std::vector<std::pair<std::string, int32_t>> out;
                                 // After the first run the seven stand at 1 to 7 and Functional at
                                 // 8. The second run finds them all as existing types and numbers
                                 // them from 8 in that order, so the seven get 8 to 14 and
                                 // Functional 15.
                                 for (int k = 0; k < 7; ++k) out.emplace_back(kSysMLNames[k], 8 + k);
                                 out.emplace_back("Functional", 15);
                                 return out;
                               }()}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the two routes an option takes: IsSysML is in the project as soon as the switch
// returns, while InitialType changes in the map and waits for the close. Forcing replaces an
// initial type that is already set.
TEST(SysMLOption, TheInitialTypeIsKeptUnlessForced) {
  ScriptedBoxes boxes;
  std::string path = NewFixture("initialtype");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  struct Case {
    bool force;
    const char* before;
    const char* after;
  } cases[] = {{false, "Functional", "Functional"}, {false, "", "requirement"}, {true, "Functional", "requirement"}};
  for (const Case& c : cases) {
    h.session.OptionMap["InitialType"] = c.before;
    ASSERT_TRUE(h.data->ChangeSysMLOption(c.force));
    EXPECT_EQ(h.session.Option("InitialType"), c.after) << c.force << " " << c.before;
  }
  EXPECT_EQ(h.data->m_pManager->GetOptionByName("IsSysML"), "true");
  EXPECT_EQ(h.data->m_pManager->GetOptionByName("InitialType"), "") << "reaches the project only at close";
  // Says yes to every other key without passing it on, so this run of the switch writes nothing to
  // the project.
  h.manager->onSetOption = [](const std::string& key, const std::string&) { return key != "UseExFormat"; };
  EXPECT_FALSE(h.data->ChangeSysMLOption(false)) << "a refused write stops the switch";
  // Gives the writes back to the real library before the close, which would otherwise go through
  // the refusing hook.
  h.manager->onSetOption = nullptr;
  h.data->CloseProject();
}

// The reference data with one stereotype refused.
class RefusingRefInfo final : public com::ComObject<tessaly::_RefInfo> {
 public:
  RefusingRefInfo(com::ComPtr<tessaly::_RefInfo> real, std::string refused)
      : real_(std::move(real)), refused_(std::move(refused)) {}
  com::HRESULT GetIDsOfNames(std::string_view n, com::DISPID& id) override { return real_->GetIDsOfNames(n, id); }
  // Calls by dispatch ID are run by the real object itself, so the refusal applies to direct calls
  // of AddString alone.
  com::HRESULT Invoke(com::DISPID id, uint16_t f, std::span<com::Variant> a, com::Variant* r,
                      com::ExcepInfo* e) override {
    return real_->Invoke(id, f, a, r, e);
  }
  std::string GetLastError() override { return real_->GetLastError(); }
  std::string GetReferenceInfo(int32_t k) override { return real_->GetReferenceInfo(k); }
  com::ComPtr<com::IDispatch> GetReferenceInfoObject(int32_t k) override { return real_->GetReferenceInfoObject(k); }
  com::ComPtr<com::IDispatch> AddNewObject(int32_t k, const std::string& n) override {
    return real_->AddNewObject(k, n);
  }
  // The comparison comes first, so the refused text never reaches the real object and cannot be
  // stored by it.
  bool AddString(int32_t k, const std::string& s) override { return s != refused_ && real_->AddString(k, s); }
  bool Update(int32_t k) override { return real_->Update(k); }
  bool Cancel(int32_t k) override { return real_->Cancel(k); }
  bool IsNotUseInfo(int32_t k, const std::string& i) override { return real_->IsNotUseInfo(k, i); }

 private:
  // Holds a reference, which keeps the real object alive once the wrapper has taken its place in
  // the data object.
  com::ComPtr<tessaly::_RefInfo> real_;
  std::string refused_;
};

TEST(RealisationStereotypes, OneRefusedTextIsLeftOutAndTheAnswerIsFalse) {
  ScriptedBoxes boxes;
  std::string path = NewFixture("stereotypes");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(path, false));
  // The wrapper is built from the old pointer before the assignment replaces it, so the real
  // object goes on serving behind it.
  h.data->m_pRefInfo = com::MakeCom<RefusingRefInfo>(h.data->m_pRefInfo, "bad");
  DebugLines log;
  EXPECT_TRUE(h.data->AddRealisationStereotypes({}));
  // The refused text stands in the middle on purpose: "refine" after it must still be added,
  // although the answer as a whole is false.
  EXPECT_FALSE(h.data->AddRealisationStereotypes({"trace", "bad", "refine"}));
  EXPECT_TRUE(log.Has("CDorvaneData::AddRealisationStereotypes warning [bad]"));
  const std::vector<std::string>& added = h.data->m_aRealisationStereotypes;
  ASSERT_GE(added.size(), 2u);
  // Compares just the last two entries, since the list may already hold stereotypes read at the
  // open.
  EXPECT_EQ(std::vector<std::string>(added.end() - 2, added.end()), (std::vector<std::string>{"trace", "refine"}));
  EXPECT_FALSE(log.Has("CDorvaneData::AddRealisationStereotypes warning2"));
  // Stored in the file, which gets no direct connection, and there at the next open.
  auto stored = [&] {
    return Sqlite(path, "select Stereotype from t_stereotypes where AppliesTo = 'Realisation' and Stereotype in "
                        "('trace', 'bad', 'refine', 'satisfy') order by Stereotype");
  };
  EXPECT_EQ(stored(), "refine\ntrace\n");
  EXPECT_TRUE(h.data->AddRealisationStereotypes({"satisfy"}));
  EXPECT_EQ(stored(), "refine\nsatisfy\ntrace\n");
  h.data->CloseProject();
  // A second harness starts with an empty cache, so what it finds must have been read from the
  // file.
  DataHarness again;
  ASSERT_TRUE(again.data->Open(path, false));
  const std::vector<std::string>& read = again.data->m_aRealisationStereotypes;
  for (const char* text : {"trace", "refine", "satisfy"})
    EXPECT_NE(std::find(read.begin(), read.end(), text), read.end()) << text;
  again.data->CloseProject();
}

// ---- Walks of the requirements tree ----------------------------------------------------------

// A fixture whose first package holds a requirement with a child requirement, whose second
// package counts its own IDs and holds a sub-package that does not, and an empty package.
struct TreeFixture {
  std::string path;
  valdo::modeltool::storage::FixtureProject project;
};

// Three packages share six requirements, two in each, with no relations and no history. Nested
// requirements, extra packages and the ID counting are written into the file by each test, and
// this has to happen before the project is opened.
TreeFixture NewTree() {
  TreeFixture t;
  t.path = (valdo::testsupport::NewFolder("tree") / "tree.qtl").string();
  t.project = valdo::modeltool::storage::BuildFixture(
      t.path, {.packages = 3, .requirements = 6, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
  return t;
}

std::vector<std::string> StoredNamesInTreeOrder(const std::string& path, int64_t packageId) {
  std::string out = Sqlite(path, "select Name from t_object where Object_Type = 'Requirement' and Package_ID = " +
                                     std::to_string(packageId) + " order by TPos, Name");
  std::vector<std::string> names;
  // Takes only names that end in a line break. For "A\nB\n" it cuts "A" from 0 to 1 and "B" from 2
  // to 3, then finds no break from 4 on and stops.
  for (size_t start = 0, nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    names.push_back(out.substr(start, nl - start));
  return names;
}

// Checks the order as well as the number: the walk must give each requirement once, with a child
// directly behind its parent, although both lie in the same package in the file.
TEST(SubtreeWalks, ChildRequirementsFollowTheirParentAndAnEmptyPackageGivesNothing) {
  ScriptedBoxes boxes;
  TreeFixture t = NewTree();
  std::vector<std::string> first = StoredNamesInTreeOrder(t.path, t.project.packageIds[0]);
  ASSERT_EQ(first.size(), 2u);
  // The second requirement of the first package hangs under the first one.
  Sqlite(t.path, "update t_object set ParentID = (select Object_ID from t_object where Name = '" + first[0] +
                     "') where Name = '" + first[1] + "'");
  int32_t emptyId = AddPackageUnder(t.path, t.project.rootPackageId, "Empty");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(t.path, false));
  std::vector<uint32_t> handles;
  h.data->CollectChildRequirements(handles, h.data->m_pRootPackage->GetChildList());
  ASSERT_EQ(handles.size(), 6u);
  // Looks up the stored ID by name, since the walk returns handles that differ from the IDs in the
  // file. The number conversion stops at the line end.
  auto idOf = [&](const std::string& name) {
    return std::stoi(Sqlite(t.path, "select Object_ID from t_object where Name = '" + name + "'"));
  };
  EXPECT_EQ(h.data->GetElementTLIDByTLAID(static_cast<int32_t>(handles[0])), idOf(first[0]));
  EXPECT_EQ(h.data->GetElementTLIDByTLAID(static_cast<int32_t>(handles[1])), idOf(first[1]))
      << "the child comes right after its parent";

  auto empty = h.data->GetPackageByTLID(emptyId);
  ASSERT_TRUE(empty);
  // Clears the six handles of the first walk, which would otherwise decide the check for an empty
  // result.
  handles.clear();
  h.data->CollectChildRequirements(handles, empty->GetChildList());
  EXPECT_TRUE(handles.empty());
  h.manager->calls.clear();
  EXPECT_FALSE(h.data->LockPackageRequirements(empty).empty()) << "nothing to lock is locked at once";
  EXPECT_EQ(h.manager->Count("LockRequirements"), 1) << "the library is asked with the empty array";
  // The same call on the root has requirements to lock and must succeed as well.
  EXPECT_FALSE(h.data->LockPackageRequirements(h.data->m_pRootPackage).empty());
  h.data->CloseProject();
}

// A requirement counts as outside when no package above it numbers its own IDs. In the second case
// the third package is left out, so its two requirements make the answer true.
TEST(SubtreeWalks, RequirementsOutsideCountingPackages) {
  ScriptedBoxes boxes;
  struct Case {
    const char* name;
    std::vector<int> countingPackages;  // indexes of the fixture's packages
    // The sub-package gets no AutoIDEnable entry, yet the expected answer is false because the
    // counting package above it covers the moved requirement.
    bool uncountedSubPackageInSecond;    // a requirement moved into a sub-package of package 1
    bool answer;
  } cases[] = {
      {"all_packages_count", {0, 1, 2}, false, false},
      {"one_package_does_not", {0, 1}, false, true},
      {"counted_package_skips_its_uncounted_sub_package", {0, 1, 2}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TreeFixture t = NewTree();
    // Switches counting on with a property row on the package's element, which is found through
    // PDATA1, where the package's ID is kept as text.
    for (int i : c.countingPackages)
      Sqlite(t.path, "insert into t_objectproperties(Object_ID, Property, \"Value\") select Object_ID, "
                     "'AutoIDEnable', 'True' from t_object where Object_Type = 'Package' and PDATA1 = '" +
                         std::to_string(t.project.packageIds[static_cast<size_t>(i)]) + "'");
    if (c.uncountedSubPackageInSecond) {
      int32_t sub = AddPackageUnder(t.path, t.project.packageIds[1], "Uncounted");
      Sqlite(t.path, "update t_object set Package_ID = " + std::to_string(sub) +
                         " where Object_ID = (select min(Object_ID) from t_object where Object_Type = 'Requirement' "
                         "and Package_ID = " +
                         std::to_string(t.project.packageIds[1]) + ")");
    }
    DataHarness h;
    ASSERT_TRUE(h.data->Open(t.path, false));
    EXPECT_EQ(h.data->HasRequirementWithoutPackageAutoID(), c.answer);
    h.data->CloseProject();
  }
  // All three packages count in this last case, so only the requirement moved directly under the
  // root can make the answer true.
  TreeFixture direct = NewTree();
  Sqlite(direct.path, "update t_object set Package_ID = " + std::to_string(direct.project.rootPackageId) +
                          " where Object_ID = (select min(Object_ID) from t_object where Object_Type = 'Requirement')");
  for (int64_t id : direct.project.packageIds)
    Sqlite(direct.path, "insert into t_objectproperties(Object_ID, Property, \"Value\") select Object_ID, "
                        "'AutoIDEnable', 'True' from t_object where Object_Type = 'Package' and PDATA1 = '" +
                            std::to_string(id) + "'");
  DataHarness h;
  ASSERT_TRUE(h.data->Open(direct.path, false));
  EXPECT_TRUE(h.data->HasRequirementWithoutPackageAutoID()) << "a requirement right under the root always counts";
  h.data->CloseProject();
}

// ---- The use-case package --------------------------------------------------------------------

TEST(UseCasePackage, InsideTheRootShows403AndTheDialogAgainThenCancelSetting) {
  ScriptedBoxes boxes;
  TreeFixture t = NewTree();
  DataHarness h;
  ASSERT_TRUE(h.data->Open(t.path, false));
  h.chooser->answers.push_back({valdo::win::IDOK, static_cast<int32_t>(t.project.packageIds[0])});
  h.chooser->answers.push_back({valdo::win::IDCANCEL, 0});
  EXPECT_FALSE(h.data->SelectUsecasePackage());
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{ResourceString(403), ResourceString(140)}));
  EXPECT_EQ(h.chooser->shown, 2);
  // The title is recorded once although the dialog is shown twice.
  EXPECT_EQ(h.chooser->titles, std::vector<uint32_t>{139});
  h.data->CloseProject();
}

}  // namespace
