// Translation settings from usys_system and their attribute numbers, and the cache of
// tagged-value definitions.
#include <stdlib.h>

#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "projectfixture.h"
#include "refdata/multilanguagesettings.h"
#include "refdata/tagattribute.h"

using namespace tessaly;
using tessaly::testing::BothPaths;
using tessaly::testing::CapturedDebugOutput;
using tessaly::testing::CasesOnBackends;
using tessaly::testing::ErrorNumberOf;
using tessaly::testing::OnBackends;
using tessaly::testing::ProjectFixture;

namespace {

// The library version is set above 1520, below which translation is off, so a test sees the effect
// of its settings alone.
class TranslationProject : public ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    Globals().ToolLibraryVersion = 1628;
  }
  // Only the value is escaped; the property goes into the SQL as it stands and must hold no
  // apostrophe.
  void Setting(const std::string& property, const std::string& value) {
    Sql("insert into usys_system (Property, [Value]) values ('" + property + "', '" +
        GlobalFunctions::EscapeSQLString(value) + "')");
  }
  // Each call loads a new object, so a second call in a test shows what the first one left in the
  // table.
  com::ComPtr<MultiLanguageSettings> Loaded() {
    auto settings = com::MakeCom<MultiLanguageSettings>();
    settings->Load();
    return settings;
  }
  std::string StoredList() { return Value("select [Value] from usys_system where Property = 'DorvaneTransLang'"); }
};

class Translations : public OnBackends<TranslationProject> {};

}  // namespace

TEST_P(Translations, WithoutSettingsNothingIsEnabledOrWritten) {
  auto settings = Loaded();
  EXPECT_FALSE(settings->DorvaneTransEnabled());
  EXPECT_EQ(settings->DorvaneTranslateLangages(), ";");
  EXPECT_EQ(Value("select count(*) from usys_system where Property = 'DorvaneTransLang'"), "0");
}

// Numbers follow from positions in the stored list: base = 50000 + 3 * position, with three
// numbers to a language. Cutting ";L1;L2;" at the separators gives an empty piece at 0, L1 at 1,
// L2 at 2 and an empty piece at 3, hence 50003 for L1 and 50006 to 50008 for L2.
TEST_P(Translations, NewLanguagesAreInsertedFromIndexOne) {
  Setting("TransEnabled", "1");
  Setting("TranslateSecondary", "L1;L2;");
  CapturedDebugOutput log;
  auto settings = Loaded();
  EXPECT_TRUE(settings->DorvaneTransEnabled());
  EXPECT_EQ(settings->DorvanTranslateSecondary(), "L1;L2;");
  EXPECT_EQ(StoredList(), ";L1;L2;");
  EXPECT_EQ(settings->GetAttrNumBaseByLang("L1"), 50003);
  EXPECT_EQ(settings->GetAttrNumBaseByLang("L2"), 50006);
  // Languages are compared with letter case, and an unknown one gives 0.
  EXPECT_EQ(settings->GetAttrNumBaseByLang("l2"), 0);
  for (int32_t n : {50006, 50007, 50008}) EXPECT_EQ(settings->GetLangByAttrNum(n), "L2");
  // Positions 0 and 3 are the empty pieces around the list, so their numbers give an empty text
  // without an error.
  for (int32_t n : {50000, 50001, 50002, 50009}) EXPECT_EQ(settings->GetLangByAttrNum(n), "");
  // (50012 - 50000) / 3 is 4, one past the last piece, so this raises error 9.
  EXPECT_EQ(ErrorNumberOf([&] { settings->GetLangByAttrNum(50012); }), 9);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "MultiLanguageSettings::Load [TransEnabled][1]"),
            log.lines.end());
}

// As numbers depend on positions, a merge may only append: L1 keeps position 2 (50006) though the
// new setting names it first, and L3 takes position 3 (50009).
TEST_P(Translations, TheListOnlyGrowsAndKeepsItsNumbers) {
  Setting("TransEnabled", "1");
  Setting("TranslateSecondary", "L1;L3;");
  Setting("DorvaneTransLang", ";L2;L1;");
  auto settings = Loaded();
  EXPECT_EQ(StoredList(), ";L2;L1;L3;");
  EXPECT_EQ(settings->GetAttrNumBaseByLang("L1"), 50006);
  EXPECT_EQ(settings->GetAttrNumBaseByLang("L3"), 50009);
  EXPECT_EQ(settings->GetAttrNumBaseByLang("L2"), 50003);

  Sql("update usys_system set [Value] = 'L3;' where Property = 'TranslateSecondary'");
  Sql("update usys_system set [Value] = 'unchanged' where Property = 'TransPrimary'");
  auto later = Loaded();
  EXPECT_EQ(later->DorvaneTranslateLangages(), ";L2;L1;L3;");
  EXPECT_EQ(later->GetAttrNumBaseByLang("L2"), 50003);
}

struct SecondaryCase {
  const char* secondary;
  bool enabled;
  const char* list;
};

class SecondaryLanguages : public CasesOnBackends<SecondaryCase, TranslationProject> {};

// The text is cut at ";" and the last piece is dropped: "L1;L2" adds only L1 and stays disabled,
// while "L1;L2;" adds both and enables.
TEST_P(SecondaryLanguages, NeedTwoSeparatorsToEnableAndMergeAllButTheLastPiece) {
  Setting("TransEnabled", "1");
  Setting("TranslateSecondary", Param().secondary);
  auto settings = Loaded();
  EXPECT_EQ(settings->DorvaneTransEnabled(), Param().enabled);
  EXPECT_EQ(settings->DorvaneTranslateLangages(), Param().list);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondaryLanguages,
    ::testing::Combine(::testing::Values(SecondaryCase{"L1;", false, ";L1;"}, SecondaryCase{"L1;L2", false, ";L1;"},
                                         SecondaryCase{"L1;L2;", true, ";L1;L2;"}, SecondaryCase{"", false, ";"},
                                         SecondaryCase{"O'Neil;X;", true, ";O'Neil;X;"}),
                       valdo::modeltool::testing::BothBackends()));

// Translation is not enabled here, yet the list is still merged and stored. The apostrophe must be
// escaped in that write too, or the statement would break.
TEST_P(Translations, ALanguageWithAnApostropheIsStoredUnchanged) {
  Setting("TranslateSecondary", "O'Neil;");
  Loaded();
  EXPECT_EQ(StoredList(), ";O'Neil;");
}

// The version is looked at when the question is asked, not at Load: the same object answers
// differently once the global changes.
TEST_P(Translations, BelowLibraryVersion1520TranslationIsOff) {
  Setting("TransEnabled", "1");
  Setting("TranslateSecondary", "L1;L2;");
  auto settings = Loaded();
  Globals().ToolLibraryVersion = 1519;
  EXPECT_FALSE(settings->DorvaneTransEnabled());
  Globals().ToolLibraryVersion = 1520;
  EXPECT_TRUE(settings->DorvaneTransEnabled());
}

TEST_P(Translations, NumbersOutsideTheTranslationRangeRaise999) {
  auto settings = Loaded();
  for (int32_t n : {49999, 60000}) {
    try {
      settings->GetLangByAttrNum(n);
      // Reached only when nothing was raised; without it a missing error would go unnoticed.
      ADD_FAILURE() << n;
    } catch (const valdo::com::Error& e) {
      EXPECT_EQ(ErrorNumber(e.Code()), 999);
      EXPECT_EQ(e.Description(), "Innner Error.");
    }
  }
}

class TagDefinitions : public BothPaths {
 protected:
  void Define(const std::string& tag, const std::string& notes) {
    Sql("insert into t_propertytypes (Property, Notes) values ('" + tag + "', '" + notes + "')");
  }
};

// Tags and keys are matched with letter case, so "memo" is unknown and falls back to String. A
// value runs from the first "Type=" in the notes to the next ";", which for the tag Ends is the
// one within "MyType=" and gives Boolean. Of two rows for one tag, the later counts.
TEST_P(TagDefinitions, AreReadWithTheirTypesAndStringIsTheDefault) {
  Define("Memo", "Type=Memo;");
  Define("Level", "Values=a,b;\r\nType=Enum;");
  Define("Empty", "");
  Define("Twice", "Type=Integer;");
  Define("Twice", "Type=Memo;");
  Define("Ends", "MyType=Boolean;Type=Integer;");
  // The cache is static and outlives a test, so it is emptied before the read.
  ASSERT_TRUE(TagAttribute::Reset());
  CapturedDebugOutput log;
  ASSERT_TRUE(TagAttribute::ReadDatas(Connection()));
  EXPECT_EQ(log.lines.front(), std::string("TagAttribute::ReadDatas(") + (Param() ? "conn" : "nothing") +
                                   ") Memo Type=Memo;");
  EXPECT_EQ(TagAttribute::GetTagType("Memo"), "Memo");
  EXPECT_EQ(TagAttribute::GetTagType("memo"), "String");
  EXPECT_EQ(TagAttribute::GetTagNotesValue("Memo", "type="), "");
  EXPECT_EQ(TagAttribute::GetTagType("Level"), "Enum");
  EXPECT_EQ(TagAttribute::GetTagNotesValue("Level", "Values="), "a,b");
  EXPECT_EQ(TagAttribute::GetTagType("Empty"), "String");
  EXPECT_EQ(TagAttribute::GetTagType("Twice"), "Memo");
  EXPECT_EQ(TagAttribute::GetTagType("Ends"), "Boolean");
  EXPECT_EQ(TagAttribute::GetTagNotesValue("Nothing", "Values="), "");
}

VALDO_ON_BOTH_PATHS(TagDefinitions);
VALDO_ON_BOTH_BACKENDS(Translations);

TEST(TagAttributeCache, RenameSetRemoveAndAKeyWithoutItsEnd) {
  TagAttribute::Reset();
  TagAttribute::SetAttribute("Open", "Type=Memo");
  // A value with no ";" after it raises error 5 instead of giving the rest of the text.
  EXPECT_EQ(ErrorNumberOf([] { TagAttribute::GetTagType("Open"); }), 5);
  TagAttribute::Rename("Missing", "New");
  // Renaming a tag that is not there still makes an entry, of type String; a tag without an entry
  // would give an empty text here.
  EXPECT_EQ(TagAttribute::GetTagNotesValue("New", "Type="), "String");
  TagAttribute::SetAttribute("A", "Type=Memo;");
  TagAttribute::Rename("A", "B");
  EXPECT_EQ(TagAttribute::GetTagType("B"), "Memo");
  EXPECT_EQ(TagAttribute::GetTagType("A"), "String");
  TagAttribute::Remove("B");
  EXPECT_EQ(ErrorNumberOf([] { TagAttribute::Remove("B"); }), 32811);
  TagAttribute::Reset();
  EXPECT_EQ(TagAttribute::GetTagType("New"), "String");
}
