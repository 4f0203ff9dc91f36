// The requirement column set and the translation settings: names, setting keys, project
// defaults, hidden lists, the attribute page's rows and the translation columns.
#include <gtest/gtest.h>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/multilanguagesettings.h"
#include "platform/com/unknown.h"
#include "tessaly/multilanguage.h"

using namespace dorvane;
namespace com = valdo::com;

namespace {

std::vector<int32_t> Ids(const CAttributeList& list) {
  std::vector<int32_t> ids;
  for (CAttributeItem* item : list.Items()) ids.push_back(item->GetId());
  return ids;
}
bool Has(const CAttributeList& list, int32_t id) { return list.HasAttr(id); }

// The lookup compares names with case, but "Date  Due" with two spaces and "Date Due" with one
// both lead to 184. Code that normalises or folds names would break one of these answers.
TEST(RequirementSet, NamesFindTheirAttributeExactly) {
  ColumnOptionMap options;
  CAttributeListRequirementFactory set(options);
  EXPECT_EQ(set.AllItems().GetCount(), 52);
  // Asserted before it is used, because the next line dereferences the result and an unknown name
  // gives a null pointer.
  ASSERT_NE(set.GetAttrByName("Date  Due"), nullptr);
  EXPECT_EQ(set.GetAttrByName("Date  Due")->GetId(), 184);
  EXPECT_EQ(set.GetAttrByName("Date Due")->GetId(), 184);
  EXPECT_EQ(set.GetAttrByName("date due"), nullptr);
  EXPECT_EQ(set.GetAttrByName("優先度値")->GetId(), 244);
  EXPECT_EQ(set.AllItems().GetAttrByID(532)->GetCaption(), "Assigned member | role");
  EXPECT_EQ(set.AllItems().GetAttrByID(217)->GetDefaultValue(), "Success");
}

// "default", "#LocalSetting", the empty name and a numeric id share one key. Another name gets its
// own key with the name as suffix, and since case counts, "Default" is such a name.
TEST(RequirementSet, SharedAndNamedListsHaveTheirKeys) {
  ColumnOptionMap options;
  CAttributeListRequirementFactory set(options);
  EXPECT_EQ(set.GetSettingKey("default"), "RequirementListItemList");
  EXPECT_EQ(set.GetSettingKey("#LocalSetting"), "RequirementListItemList");
  EXPECT_EQ(set.GetSettingKey(""), "RequirementListItemList");
  EXPECT_EQ(set.GetSettingKey(455u), "RequirementListItemList");
  EXPECT_EQ(set.GetSettingKey("Default"), "RequirementListItemList_Default");
  // 65714 is 65536 + 178, so the shared choice is 177 without a mark and 178 with one. Unlike the
  // comment set, this set hands the marks on.
  options["RequirementListItemList"] = "177,65714,";
  auto shared = set.GetVisibleItems("#LocalSetting");
  EXPECT_EQ(Ids(*shared), (std::vector<int32_t>{177, 178}));
  EXPECT_TRUE(shared->IsColumnMarked(178));
  EXPECT_TRUE(shared->IsRequirementList());
  // Nothing is saved under RequirementListItemList_Default, so the defaults come back instead of
  // the shared choice stored above. The defaults carry marks of their own: 224 has one, 664 has
  // none.
  auto named = set.GetVisibleItems("Default");
  EXPECT_EQ(Ids(*named), (std::vector<int32_t>{664, 177, 218, 178, 179, 180, 225, 223, 224}));
  EXPECT_FALSE(named->IsColumnMarked(664));
  EXPECT_TRUE(named->IsColumnMarked(224));
}

// Ordinary columns collapse when repeated, but the placeholder 643 is kept at each place where it
// stands, so the list has three entries for two distinct ids. The separator is the caller's, here
// a semicolon.
TEST(RequirementSet, PlaceholdersRepeatInAChoice) {
  ColumnOptionMap options;
  CAttributeListRequirementFactory set(options);
  auto list = set.ParseItemList(';', "643;177;643;");
  EXPECT_EQ(Ids(*list), (std::vector<int32_t>{643, 177, 643}));
  EXPECT_EQ(list->GetAt(0)->GetCaption(), "[Empty/Ignore]");
}

// The sort mode of column 177 becomes 64 when the option reads "true"; a missing option and
// "FALSE" both give 1.
TEST(RequirementSet, ProjectDefaultsAndTheIdSortMode) {
  struct Row {
    const char* value;  // nullptr: missing
    int32_t mode;
  } rows[] = {{nullptr, 1}, {"FALSE", 1}, {"true", 64}};
  for (const Row& r : rows) {
    ColumnOptionMap options{{"InitialVersion", "false"}, {"InitialPhase", "2.0"}, {"InitialStatus", "Approved"}};
    // A null value leaves the key out of the map, which is a different case from a key with some
    // other text.
    if (r.value) options["ReqIDSortAsNumber"] = r.value;
    CAttributeListRequirementFactory set(options);
    // Column 379 takes its default from InitialPhase and 180 from InitialStatus, while 222 takes
    // the user name passed here. The lists become the choices of their columns, three for 225 and
    // two for 180. Column 217 keeps "Success" although InitialVersion is set to "false".
    set.ApplyProjectDefaults({"alice", {"High", "Medium", "Low"}, {"Proposed", "Approved"}, {"Functional"}});
    EXPECT_EQ(set.AllItems().GetAttrByID(177)->GetSortMode(), r.mode) << (r.value ? r.value : "missing");
    EXPECT_EQ(set.AllItems().GetAttrByID(217)->GetDefaultValue(), "Success");
    EXPECT_EQ(set.AllItems().GetAttrByID(379)->GetDefaultValue(), "2.0");
    EXPECT_EQ(set.AllItems().GetAttrByID(180)->GetDefaultValue(), "Approved");
    EXPECT_EQ(set.AllItems().GetAttrByID(218)->GetDefaultValue(), "Functional");
    EXPECT_EQ(set.AllItems().GetAttrByID(222)->GetDefaultValue(), "alice");
    EXPECT_EQ(set.AllItems().GetAttrByID(225)->GetChoices(), (std::vector<std::string>{"High", "Medium", "Low"}));
    EXPECT_EQ(set.AllItems().GetAttrByID(180)->GetChoices().size(), 2u);
  }
}

// With false as the second argument seven ids are held back from the hidden list; with true they
// are offered. Column 177 is missing from the first list for another reason: it is already
// visible.
TEST(RequirementSet, TheOptionsPageIsNotOfferedListFileColumns) {
  ColumnOptionMap options;
  CAttributeListRequirementFactory set(options);
  auto visible = set.GetVisibleItems("");
  auto page = set.GetHiddenItems(*visible, false);
  for (int32_t id : {289, 704, 705, 186, 719, 187, 643}) EXPECT_FALSE(Has(*page, id)) << id;
  EXPECT_TRUE(Has(*page, 185));
  EXPECT_FALSE(Has(*page, 177));
  EXPECT_TRUE(page->IsRequirementList());
  // Choosing the placeholder does not use it up. Of the 52 columns only 177 is taken away, so 643
  // is still offered and the count is 51.
  auto withPlaceholder = set.ParseItemList(',', "177,643,");
  auto dialog = set.GetHiddenItems(*withPlaceholder, true);
  for (int32_t id : {289, 704, 705, 186, 719, 187, 643}) EXPECT_TRUE(Has(*dialog, id)) << id;
  EXPECT_EQ(dialog->GetCount(), 51);
}

// The order list decides which rows come first, not which rows exist: 178 is named in it and is
// left out all the same. Passing true drops 711, while false keeps it, and a null order is
// accepted.
TEST(RequirementSet, TheAttributePageLeavesOutGroupTwoAndRelationColumnsWhenAsked) {
  ColumnOptionMap options;
  CAttributeListRequirementFactory set(options);
  auto order = set.ParseItemList(',', "180,177,178,");
  auto rows = set.GetItemsInListOrder(order.get(), true);
  EXPECT_EQ(rows->GetAt(0)->GetId(), 180);
  EXPECT_EQ(rows->GetAt(1)->GetId(), 177);
  for (int32_t id : {178, 717, 664, 652, 185, 623, 692, 198, 532, 711, 515}) EXPECT_FALSE(Has(*rows, id)) << id;
  EXPECT_TRUE(Has(*set.GetItemsInListOrder(nullptr, false), 711));
}

// The library's translation settings as a project would answer them.
class Translations final : public com::ComObject<tessaly::_MultiLanguageSettings> {
 public:
  // The secondary languages and the full language list are texts separated by semicolons, passed
  // on just as a test wrote them.
  Translations(bool on, std::string secondary, std::string languages)
      : on_(on), secondary_(std::move(secondary)), languages_(std::move(languages)) {}
  bool DorvaneTransEnabled() override { return on_; }
  std::string DorvanTranslateSecondary() override { return secondary_; }
  std::string DorvaneTranslateLangages() override { return languages_; }
  void Load() override {}
  // This gives the same 0 for every language, so the different numbers expected for "ja" and "en"
  // cannot come from here.
  int32_t GetAttrNumBaseByLang(const std::string&) override { return 0; }
  std::string GetLangByAttrNum(int32_t) override { return {}; }
  com::HRESULT GetIDsOfNames(std::string_view, com::DISPID&) override { return com::E_NOTIMPL; }
  com::HRESULT Invoke(com::DISPID, uint16_t, std::span<com::Variant>, com::Variant*, com::ExcepInfo*) override {
    return com::E_NOTIMPL;
  }

 private:
  bool on_;
  std::string secondary_, languages_;
};

// Holds what one load produced. The items are raw pointers owned by whoever holds them last, so
// the destructor deletes those still in aTransItems; a test that hands them on must empty that
// vector first.
struct Loaded {
  CMultiLanguageSettings settings;
  std::vector<int32_t> itemIds;
  std::vector<int32_t> kinds;
  ~Loaded() {
    for (CAttributeItem* item : settings.aTransItems) delete item;
  }
};

// A failed ASSERT leaves this helper but not the test that called it, which is why the ids and
// kinds are gathered here and stay empty on failure.
void Load(Loaded& l, bool on, const char* secondary, const char* languages) {
  ASSERT_TRUE(l.settings.Load(com::MakeCom<Translations>(on, secondary, languages)));
  for (CAttributeItem* item : l.settings.aTransItems) {
    l.itemIds.push_back(item->GetId());
    l.kinds.push_back(item->GetKind());
  }
}

// Each language takes three numbers in list order: "ja" has 50000 to 50002 and "en" 50003 to
// 50005. Headings exist for both, six in total, but only "en" is secondary and gets columns. The
// Detail column has kind 32, the other two have kind 1.
TEST(TranslationSettings, ColumnsOnlyForSecondaryLanguagesHeadingsForAll) {
  Loaded l;
  Load(l, true, "en;", "ja;en;");
  EXPECT_EQ(l.settings.mapTransCaptions.size(), 6u);
  EXPECT_EQ(l.settings.mapTransCaptions[50000], "Summary(ja)");
  EXPECT_EQ(l.settings.mapTransCaptions[50001], "Alias(ja)");
  EXPECT_EQ(l.settings.mapTransCaptions[50002], "Detail(ja)");
  EXPECT_EQ(l.settings.mapTransCaptions[50005], "Detail(en)");
  EXPECT_EQ(l.itemIds, (std::vector<int32_t>{50003, 50004, 50005}));
  EXPECT_EQ(l.kinds, (std::vector<int32_t>{1, 1, 32}));
  EXPECT_EQ(l.settings.aTransItems[0]->GetCaption(), "Summary(en)");
  EXPECT_TRUE(l.settings.aTransItems[0]->TestGroup(2));

  ColumnOptionMap options;
  CAttributeListRequirementFactory set(options);
  // From here the set and the settings point at the same items. Without the clear at the end, both
  // would delete them.
  set.AddTranslationColumns(l.settings);
  EXPECT_EQ(set.GetAttrByName("Alias(en)")->GetId(), 50004);
  // Translation columns belong to group 2, so the attribute page leaves them out even when
  // relation columns are kept.
  EXPECT_FALSE(Has(*set.GetItemsInListOrder(nullptr, false), 50003));
  l.settings.aTransItems.clear();  // the set owns them now
}

// The empty piece before the semicolon gets no heading but still uses up 50000 to 50002, so "en"
// starts at 50003 as it would after a real first language.
TEST(TranslationSettings, AnEmptyFirstLanguageKeepsItsNumbers) {
  Loaded l;
  Load(l, true, "en", ";en");
  EXPECT_EQ(l.itemIds, (std::vector<int32_t>{50003, 50004, 50005}));
  EXPECT_EQ(l.settings.mapTransCaptions.count(50000), 0u);
}

// Headings depend on the language list alone. The switch governs the columns and HasLanguage,
// which answers false although "en" is listed as secondary.
TEST(TranslationSettings, OffGivesHeadingsButNoColumns) {
  Loaded l;
  Load(l, false, "en", "ja;en");
  EXPECT_EQ(l.settings.mapTransCaptions.size(), 6u);
  EXPECT_TRUE(l.itemIds.empty());
  EXPECT_FALSE(l.settings.HasLanguage("en"));
}

// HasLanguage looks at the secondary languages, so "EN" is found though the full list spells it
// "en". The two spellings do not match, and no column is made.
TEST(TranslationSettings, LanguagesCompareWithCase) {
  Loaded l;
  Load(l, true, "EN", "en");
  EXPECT_TRUE(l.itemIds.empty());
  EXPECT_TRUE(l.settings.HasLanguage("EN"));
  EXPECT_FALSE(l.settings.HasLanguage("en"));
}

}  // namespace
