// The rules of the Manage Baselines dialog without a window: sort, button states, the name
// checks, the failure text, and the creation under the baseline's own label over a real project.
#include <gtest/gtest.h>

#include <filesystem>

#include "apptesting.h"
#include "baselines/accesser2.h"
#include "baselines/baselinedialogrules.h"
#include "baselines/ziplibrary.h"
#include "data/dorvanedata.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;

// Checks the rules first as plain calls on literal values, then against a project built on disk.
// The plain tests cover row order, sort flags, button states, field limits, note line ends and the
// failure text. The OwnLabel tests open a project whose baseline name is "Before", so the label
// written into a snapshot can be told from the name left in the project. Record gives its rows one
// fixed GUID, so two rows can differ only in name, version or note.
CBaselineData Record(const std::string& name, const std::string& version = "", const std::string& note = "") {
  CBaselineData r("{G}");
  r.SetName(name);
  r.SetVersion(version);
  r.SetNote(note);
  return r;
}

TEST(BaselineSort, ComparesByUtf16CodeUnitsAscendingThenDescending) {
  // Flag 0 asks for ascending order and 1 reverses the sign: "A" (0x41) against "a" (0x61) gives
  // -1, then 1. Exactly -1, 0 or 1 is expected, so a raw difference such as -32 would fail.
  struct Row {
    const char* a;
    const char* b;
    int column;
    int flag;
    int expected;
  } rows[] = {
      {"A", "a", 0, 0, -1},        {"A", "a", 0, 1, 1},  {"b", "a", 0, 0, 1}, {"same", "same", 0, 0, 0},
      // U+FF21 (one unit) sorts above U+1F600 (a surrogate pair starting 0xD83D) by code unit,
      // though its code point is lower.
      {"\xEF\xBC\xA1", "\xF0\x9F\x98\x80", 0, 0, 1},
      {"x", "y", 3, 0, 0},  // a column outside the three compares equal
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CompareBaselineRows(Record(r.a), Record(r.b), r.column, r.flag), r.expected) << r.a << " " << r.b;
  }
  // Equal names leave the version in column 1 to decide; the next call leaves only the note in
  // column 2.
  EXPECT_EQ(CompareBaselineRows(Record("n", "1.0"), Record("n", "2.0"), 1, 0), -1);
  EXPECT_EQ(CompareBaselineRows(Record("n", "", "z"), Record("n", "", "a"), 2, 0), 1);
}

TEST(BaselineSort, FlagsAreSharedAndInvertPerColumn) {
  // The flags outlive a test, so without the reset the first expected 0 would depend on which
  // tests ran before.
  BaselineSortFlags::ResetForTest();
  // A click gets the current flag and leaves the opposite behind, so column 0 yields 0, 1, 0, and
  // column 1, clicked once, then holds 1.
  EXPECT_EQ(BaselineSortFlags::TakeForClick(0), 0);
  EXPECT_EQ(BaselineSortFlags::TakeForClick(0), 1);
  EXPECT_EQ(BaselineSortFlags::TakeForClick(1), 0) << "each column has its own flag";
  EXPECT_EQ(BaselineSortFlags::TakeForClick(0), 0);
  EXPECT_EQ(BaselineSortFlags::Flag(1), 1);
  EXPECT_EQ(BaselineSortFlags::TakeForClick(7), 0);
}

TEST(BaselineButtons, InitialStatesFollowTheProject) {
  BaselineButtonStates readOnly = InitialBaselineButtons(true, true, true);
  EXPECT_EQ(readOnly, BaselineButtonStates{}) << "a read-only project enables no button";
  BaselineButtonStates direct = InitialBaselineButtons(false, true, false);
  EXPECT_TRUE(direct.newBaseline);
  EXPECT_TRUE(direct.import);
  EXPECT_FALSE(direct.restoreTurnout);
  BaselineButtonStates plain = InitialBaselineButtons(false, false, true);
  EXPECT_TRUE(plain.newBaseline);
  EXPECT_FALSE(plain.import);
  EXPECT_TRUE(plain.restoreTurnout);
}

TEST(BaselineButtons, SelectionEnablesWhatTheProjectAllowsAndDeselectionDisablesTheFive) {
  struct Row {
    const char* name;
    bool readOnly;
    bool direct;
    bool exportFile;
    bool restore;
  } rows[] = {
      {"read-only, direct", true, true, true, false},
      {"read-only, no direct", true, false, false, false},
      {"writable, direct", false, true, true, true},
      {"writable, no direct", false, false, false, true},
  };
  for (const Row& r : rows) {
    // Both values contain bit 2, which marks selection; 3 adds the focus bit, which must not
    // change the outcome.
    for (unsigned selected : {2u, 3u}) {
      BaselineButtonStates b = InitialBaselineButtons(r.readOnly, r.direct, false);
      BaselineButtonStates initial = b;
      ApplyBaselineItemState(b, 0, selected, r.readOnly, r.direct);
      EXPECT_TRUE(b.diff) << r.name;
      EXPECT_EQ(b.exportFile, r.exportFile) << r.name;
      EXPECT_EQ(b.restore, r.restore) << r.name;
      EXPECT_EQ(b.remove, r.restore) << r.name;
      EXPECT_EQ(b.edit, r.restore) << r.name;
      EXPECT_EQ(b.newBaseline, initial.newBaseline) << r.name;

      // Moving to state 1 leaves the buttons alone although the row was selected before; it takes
      // the move to state 0 below to switch them off.
      BaselineButtonStates focusOnly = b;
      ApplyBaselineItemState(focusOnly, selected, 1, r.readOnly, r.direct);
      EXPECT_EQ(focusOnly, b) << "a focus change without selection changes nothing: " << r.name;

      ApplyBaselineItemState(b, selected, 0, r.readOnly, r.direct);
      EXPECT_EQ(b, initial) << "deselection disables the five row buttons: " << r.name;
    }
  }
}

// The limits are inclusive and the name is judged before the version: an empty name with 26
// version characters gives 144, not 588, and 51 with 26 gives 567.
TEST(BaselineNameChecks, LimitsAreFiftyAndTwentyFiveCharacters) {
  struct Row {
    std::string name;
    std::string version;
    uint32_t expected;
  } rows[] = {
      {std::string(50, 'n'), std::string(25, 'v'), 0},
      {std::string(51, 'n'), "", 567},
      {"n", std::string(26, 'v'), 588},
      {"", std::string(26, 'v'), 144},
      {std::string(51, 'n'), std::string(26, 'v'), 567},
      // Characters, not bytes: fifty three-byte characters pass.
      {[] { std::string s; for (int i = 0; i < 50; ++i) s += "\xE5\x90\x8D"; return s; }(), "", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(CheckBaselineFields(r.name, r.version), r.expected) << r.name.size();
}

// A lone \n gains a \r, while an existing \r\n is not turned into \r\r\n.
TEST(BaselineNote, LinesEndInCrLfAsStored) {
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"first\nsecond\n", "first\r\nsecond\r\n"},
      {"kept\r\nas it is", "kept\r\nas it is"},
      {"\n\nleading", "\r\n\r\nleading"},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredBaselineNote(c.typed), c.stored) << c.typed;
}

TEST(BaselineCompare, FailureTextPutsTheErrorInBracketsOnTheNextLine) {
  EXPECT_EQ(CompareFailedText("no such baseline"), "Failed to compare baselines.\n[no such baseline]");
}

// Widens ASCII to the UTF-16 little-endian bytes that the unpacked snapshot is searched for: "B1"
// becomes 42 00 31 00.
std::string SnapshotUnits(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

class OwnLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (NewFolder("project") / "project.qtl").string();
    fixture_ = valdo::modeltool::storage::BuildFixture(path_, {.packages = 1, .requirements = 2});
    data_ = std::make_unique<CDorvaneData>(session_);
    ASSERT_TRUE(data_->m_pManager->OpenProjectWithDialog(path_)) << data_->GetLastError();
    ASSERT_TRUE(data_->SetBaselineName("Before"));
  }
  // Runs even when SetUp stopped early, so data_ can still be null here.
  void TearDown() override {
    if (data_) data_->m_pManager->CloseProject(false);
  }
  std::string CurrentName() {
    std::string name;
    data_->GetBaselineName(name);
    return name;
  }
  // Works on the file from a separate process while data_ keeps the project open. The exit code is
  // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Sqlite(const std::string& sql) {
    fs::path out = NewFolder("sql") / "out.txt";
    valdo::win::ProcessOptions options;
    options.outputFile = out.string();
    auto r = valdo::win::RunProcess({"sqlite3", path_, sql}, std::chrono::seconds(30), options);
    EXPECT_EQ(r.exitCode, 0);
    return ReadFile(out);
  }

  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  std::unique_ptr<CDorvaneData> data_;
};

TEST_F(OwnLabel, TheSnapshotCarriesItsLabelAndTheLiveNameIsKept) {
  std::string guid = CreateBaselineUnderOwnLabel(*data_, "B1", "1.0", "note");
  ASSERT_FALSE(guid.empty()) << data_->GetLastError();
  EXPECT_EQ(CurrentName(), "Before");

  CAccesser2 accesser;
  ASSERT_TRUE(accesser.SetRepositoryString(path_)) << accesser.GetErrorText();
  CDocumentData row(guid);
  row.SetElementGuid(fixture_.rootPackageGuid);
  ASSERT_TRUE(accesser.GetDocument(row));
  fs::path folder = NewFolder("snapshot");
  ASSERT_TRUE(row.WriteToFile((folder / "b.zip").string()));
  // The second argument is a prefix, not a folder: "x_" and the entry str.dat make x_str.dat.
  ASSERT_TRUE(CZipLibrary::Decompress((folder / "b.zip").string(), (folder / "x_").string()));
  std::string entry = ReadFile(folder / "x_str.dat");
  EXPECT_NE(entry.find(SnapshotUnits("B1 1.0")), std::string::npos) << "the snapshot's own label";
  // Finding no "Before" shows that the snapshot was taken while the baseline's own label stood in
  // for the live name.
  EXPECT_EQ(entry.find(SnapshotUnits("Before")), std::string::npos);
}

TEST_F(OwnLabel, AFailedCreationStillPutsThePreviousNameBack) {
  // The trigger aborts each insert into t_document, so the baseline row cannot be stored. It goes
  // in after SetUp has set "Before", and the test then checks that the name returns on the failure
  // path too.
  Sqlite("create trigger refuse_baseline before insert on t_document begin select raise(abort, 'refused'); end;");
  std::string guid = CreateBaselineUnderOwnLabel(*data_, "B1", "1.0", "note");
  EXPECT_EQ(guid, "");
  EXPECT_EQ(CurrentName(), "Before");
}

}  // namespace
}  // namespace dorvane
