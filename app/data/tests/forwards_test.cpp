// The forwarding members and the ones that do more than forward, against a manager that
// records its calls and answers or raises as a test sets.
#include <gtest/gtest.h>

#include "apptesting.h"
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/editablemenu.h"
#include "fakemanager.h"

using namespace dorvane;
using dorvane::testing::FakeManager;
namespace com = valdo::com;

namespace {

// An item begins enabled, so one that the code under test never greys or enables reads as enabled.
struct MenuItem {
  std::string text;
  bool hasIcon;
  unsigned id;
  bool enabled = true;
};

// Keeps appended items for comparison. Inserting fails the test, since the code under test is
// expected to append; removing and checking are answered with false and change nothing.
class RecordingMenu final : public valdo::ui::EditableMenu {
 public:
  // Pretends that items were there before: they count in ItemCount but do not appear in items or
  // Ids.
  explicit RecordingMenu(int existing = 0) : existing_(existing) {}
  int ItemCount() const override { return existing_ + static_cast<int>(items.size()); }
  void AppendItem(unsigned id, const QString& text, const QIcon& icon) override {
    items.push_back({text.toStdString(), !icon.isNull(), id});
  }
  void InsertItem(int, unsigned, const QString&, const QIcon&) override { ADD_FAILURE() << "only appends"; }
  bool RemoveItem(unsigned) override { return false; }
  // Changes all items with the id and answers true even when there is none, so the result says
  // nothing about a match.
  bool Enable(unsigned id, bool enabled) override {
    for (MenuItem& i : items)
      if (i.id == id) i.enabled = enabled;
    return true;
  }
  bool Check(unsigned, bool) override { return false; }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const MenuItem& i : items) ids.push_back(i.id);
    return ids;
  }
  std::vector<MenuItem> items;

 private:
  int existing_;
};

class Forwards : public ::testing::Test {
 protected:
  // Each test gets a fresh fake and a started data object whose start-up calls are already
  // cleared, so calls holds only what the test causes.
  void SetUp() override {
    fake_ = com::MakeCom<FakeManager>();
    data_ = dorvane::testing::StartDataOver(session_, fake_);
  }
  // Appends to the names already present, so a test that wants an exact count clears them first.
  // Icon numbers wrap at 14: Category13 gets 13 and Category14 gets 0 again.
  void Categories(int count) {
    for (int i = 0; i < count; ++i) {
      std::string name = "Category" + std::to_string(i);
      data_->m_aCategoryNames.push_back(name);
      data_->m_mapCategoryIcon[name] = i % 14;
    }
  }

  // Declared before the data object, which keeps a reference to it: members are destroyed in
  // reverse order, so the session outlives its user.
  DorvaneSession session_;
  com::ComPtr<FakeManager> fake_;
  std::unique_ptr<CDorvaneData> data_;
  dorvane::testing::MessageBoxes boxes_;
};

}  // namespace

TEST_F(Forwards, AFailedCallRaisesDataCallErrorWithItsCodeAndText) {
  fake_->raises.emplace("GetBaselineList", com::Error(com::MakeHResult(0x800A005B), "Object variable not set"));
  try {
    data_->GetBaselineList();
    FAIL() << "no exception";
  } catch (const DataCallError& e) {
    EXPECT_EQ(e.Code(), com::MakeHResult(0x800A005B));
    EXPECT_EQ(e.Text(), "Object variable not set");
    EXPECT_EQ(e.Interface(), tessaly::_TLManager::kIID);
  }
  fake_->raises.emplace("GetRootPackage", com::Error(com::E_OUTOFMEMORY));
  EXPECT_THROW(data_->GetRootPackage(), DataCallError);
}

// A refusal that comes back as a value stays a value: false or a null pointer reaches the caller,
// and only a raised error turns into DataCallError.
TEST_F(Forwards, AFailureTheLibraryAnswersIsNoException) {
  fake_->answers["GetLastError"] = "MSG:264";
  fake_->answers["CreateNewExcelDocument"] = false;
  EXPECT_FALSE(data_->WriteExcel("out.xlsx", {}));
  EXPECT_EQ(data_->GetLastError(), "MSG:264") << "the library's text comes back unchanged";
  EXPECT_EQ(data_->GetRootPackage().Get(), nullptr);
}

TEST_F(Forwards, NewRequirementItemsByCategory) {
  struct Case {
    const char* name;
    int categories;
    uint32_t firstId;
    std::string filter;
    std::vector<uint32_t> ids;
  } cases[] = {
      {"twenty_categories_give_fifteen", 20, 40000, "",
       {40000, 40001, 40002, 40003, 40004, 40005, 40006, 40007, 40008, 40009, 40010, 40011, 40012, 40013, 40014}},
      {"filter_on_the_third", 20, 40000, "Category2", {40002}},
      {"filter_matching_nothing", 20, 40000, "Unknown", {}},
      {"first_id_zero", 2, 0, "", {30030, 30031}},
      {"filter_beyond_fifteen", 20, 0, "Category16", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Categories appends, so without the clear the second case would see forty names.
    data_->m_aCategoryNames.clear();
    Categories(c.categories);
    RecordingMenu menu(3);
    // The result is the menu's item count after appending, not the number appended: twenty
    // categories give 3 + 15 = 18. A filtered item keeps the id of its position, so Category2 has
    // 40002, and Category16 at position 16 lies past the fifteen and gives nothing. A first id of
    // 0 stands for 30030.
    EXPECT_EQ(data_->AppendNewRequirementMenu(menu, c.firstId, 0, c.filter), 3 + static_cast<int>(c.ids.size()));
    EXPECT_EQ(menu.Ids(), c.ids);
  }
}

TEST_F(Forwards, NewRequirementItemsCarryTextIconAndFlags) {
  Categories(3);
  // Takes away the icon number but not the name, so the item must still appear, just without an
  // icon.
  data_->m_mapCategoryIcon.erase("Category1");
  RecordingMenu menu;
  data_->AppendNewRequirementMenu(menu, 0, MF_GRAYED);
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0].text, "New Category0");
  EXPECT_TRUE(menu.items[2].hasIcon);
  EXPECT_FALSE(menu.items[1].hasIcon) << "a category without an icon number";
  for (const MenuItem& i : menu.items) EXPECT_FALSE(i.enabled);
  RecordingMenu enabled;
  data_->AppendNewRequirementMenu(enabled);
  for (const MenuItem& i : enabled.items) EXPECT_TRUE(i.enabled);
  RecordingMenu byId;
  data_->m_aCategoryNames.push_back("Requirement");
  // The filter can also be given as a string id. "Requirement" is the fourth name, at position 3,
  // hence 30030 + 3 = 30033.
  data_->AppendNewRequirementMenu(byId, 0, 0, 592u);  // string 592: "Requirement"
  EXPECT_EQ(byId.Ids(), std::vector<uint32_t>{30033});
}

// The text "16.0" is cut to 16, and the second call is answered without asking the manager.
TEST_F(Forwards, TheSpreadsheetVersionIsAskedOnceItIsKnown) {
  fake_->answers["GetExcelVersion"] = "16.0";
  EXPECT_EQ(data_->GetExcelVersion(), 16);
  EXPECT_EQ(data_->GetExcelVersion(), 16);
  EXPECT_EQ(fake_->Count("GetExcelVersion"), 1u);
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A result of 0 is not remembered, so a program installed meanwhile would be found; the price is a
// message on each call. The key "MSG:264" is shown as its string, not as it came.
TEST_F(Forwards, WithoutASpreadsheetProgramEveryCallAsksAndShowsWhy) {
  fake_->answers["GetExcelVersion"] = "";
  fake_->answers["GetLastError"] = "MSG:264";
  EXPECT_EQ(data_->GetExcelVersion(), 0);
  EXPECT_EQ(data_->GetExcelVersion(), 0);
  EXPECT_EQ(fake_->Count("GetExcelVersion"), 2u);
  std::string why = "Failed to run application.\nPlease confirm necessary application is installed correctly.";
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{why, why}));
}

TEST_F(Forwards, WriteExcelStopsWhenTheSheetHasNoNextRow) {
  fake_->answers["CreateNewExcelDocument"] = true;
  fake_->answers["WriteExcelDocument"] = true;
  fake_->answers["WriteExcelDocumentNextLine"] = false;
  fake_->answers["SaveAndCloseExcelDocument"] = true;
  EXPECT_FALSE(data_->WriteExcel("out.xlsx", {{"a", "b"}, {"c"}}));
  // One call is made per cell, so 2 stands for "a" and "b"; a third would mean "c" was written.
  EXPECT_EQ(fake_->Count("WriteExcelDocument"), 2u) << "the second row is not written over the first";
  EXPECT_EQ(fake_->Count("SaveAndCloseExcelDocument"), 0u);

  // After the last row there is nothing left to lose.
  fake_->calls.clear();
  // The next-line call still answers false here, yet the result is true, because the failure
  // matters only when another row follows.
  EXPECT_TRUE(data_->WriteExcel("out.xlsx", {{"only"}}));
  EXPECT_EQ(fake_->calls, (std::vector<std::string>{"CreateNewExcelDocument", "WriteExcelDocument",
                                                    "WriteExcelDocumentNextLine", "SaveAndCloseExcelDocument"}));
}

TEST_F(Forwards, OptionPermissionNeedsBothAndAsksBoth) {
  struct Case {
    const char* name;
    std::set<int16_t> granted;
    bool permitted;
  } cases[] = {{"both", {3, 7}, true}, {"only_3", {3}, false}, {"only_7", {7}, false}, {"none", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_->grantedPermissions = c.granted;
    fake_->askedPermissions.clear();
    EXPECT_EQ(data_->HasOptionPermission(), c.permitted);
    // Both ids are asked in this order even when 3 is refused, so the check must not stop at the
    // first refusal.
    EXPECT_EQ(fake_->askedPermissions, (std::vector<int16_t>{3, 7}));
  }
  fake_->grantedPermissions = {2};
  EXPECT_TRUE(data_->HasUserLockPermission());
  EXPECT_FALSE(data_->HasBaselinePermission());
  fake_->grantedPermissions = {33};
  EXPECT_TRUE(data_->HasBaselinePermission());
}

TEST_F(Forwards, APackageThatCannotBeMadeShowsTheReasonAndAnswersZero) {
  // The manager's -1 must reach the caller as 0, so callers have one value to test for.
  fake_->answers["CreatePackage"] = -1;
  fake_->answers["GetLastError"] = "The parent package does not exist.";
  EXPECT_EQ(data_->CreatePackage(999, "New"), 0);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"The parent package does not exist."});
  fake_->answers["CreatePackage"] = 42;
  EXPECT_EQ(data_->CreatePackage(1, "New"), 42);
  // The error text is still set in the fake, so the unchanged count shows that the result, not the
  // text, decides about the message.
  EXPECT_EQ(boxes_.Shown().size(), 1u);
}

TEST_F(Forwards, ListsShowTheReasonOnlyWhenThereIsOne) {
  // Starts with old content to show that the output is overwritten even when the answer is empty.
  std::string list = "stale";
  fake_->answers["GetPackageList"] = "";
  data_->GetPackageList(5, list);
  EXPECT_EQ(list, "");
  EXPECT_TRUE(boxes_.Shown().empty()) << "a package without child packages";
  fake_->answers["GetLastError"] = "no such package";
  data_->GetPackageList(5, list);
  EXPECT_EQ(data_->GetCasheMemberList(), "");
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"no such package", "no such package"}));
}

// Only "ERR:" followed by nothing but digits, with a number the string table knows, is replaced by
// that string. Other texts, such as "ERR:403x" or "ERR:99999", are shown whole, so no reason gets
// lost.
TEST_F(Forwards, ARefusedUseCasePackageShowsTheKeysStringOrTheTextAsItCame) {
  const struct {
    const char* name;
    const char* error;
    const char* shown;
  } cases[] = {
      {"key_403", "ERR:403", "Cannot Specify Use Cases Package under Requirements Package ."},
      {"key_477", "ERR:477", "Parent Package of Requirement Package cannot be specified as Use Cases Package."},
      {"key_without_number", "ERR:", "ERR:"},
      {"key_with_text", "ERR:no such package", "ERR:no such package"},
      {"number_and_text", "ERR:403x", "ERR:403x"},
      {"number_not_in_the_table", "ERR:99999", "ERR:99999"},
      {"plain_text", "The package is gone.", "The package is gone."},
  };
  fake_->answers["SetUsecasePackage"] = false;
  for (const auto& c : cases) {
    fake_->answers["GetLastError"] = c.error;
    EXPECT_FALSE(data_->SetUsecasePackage(7)) << c.name;
    ASSERT_FALSE(boxes_.Texts().empty()) << c.name;
    EXPECT_EQ(boxes_.Texts().back(), c.shown) << c.name;
  }
  EXPECT_EQ(boxes_.Texts().size(), std::size(cases));
}

TEST_F(Forwards, ALoginChangeKeepsTheNewUserOnlyWhenItSucceeded) {
  session_.m_strLoginUserName = "alice";
  fake_->answers["GetLoginUserName"] = "bob";
  fake_->answers["ChangeLoginUserEx"] = false;
  EXPECT_FALSE(data_->ChangeLoginUserEx("bob", "wrong"));
  EXPECT_EQ(session_.m_strLoginUserName, "alice");
  // After a refusal the manager is not even asked for the name, so the session's user cannot
  // change by accident.
  EXPECT_EQ(fake_->Count("GetLoginUserName"), 0u);
  fake_->answers["ChangeLoginUserEx"] = true;
  EXPECT_TRUE(data_->ChangeLoginUserEx("bob", "right"));
  EXPECT_EQ(session_.m_strLoginUserName, "bob");
  // The session takes the name the manager reports after the change, which is the only source here
  // because this call passes no name.
  fake_->answers["GetLoginUserName"] = "carol";
  fake_->answers["ChangeLoginUser"] = true;
  EXPECT_TRUE(data_->ChangeLoginUser());
  EXPECT_EQ(session_.m_strLoginUserName, "carol");
}

TEST_F(Forwards, TheImportTakesItsFlagsFromTheOptionMap) {
  fake_->answers["ImportInnerRequirements"] = 4;
  session_.OptionMap["ExternizeImportedRequirements"] = "TRUE";
  const struct {
    const char* externize;  // nullptr: no entry
    const char* onlyUseCase;
    std::pair<bool, bool> flags;
  } cases[] = {
      {"TRUE", nullptr, {true, false}},
      {nullptr, "true", {false, true}},
      {"true", "True", {true, true}},
      {"false", "yes", {false, false}},
  };
  for (const auto& c : cases) {
    // Both entries are removed first, so that nullptr really means a missing key and not the value
    // of the previous case.
    session_.OptionMap.erase("ExternizeImportedRequirements");
    session_.OptionMap.erase("ImportOnlyUsecaseInternalRequirements");
    if (c.externize) session_.OptionMap["ExternizeImportedRequirements"] = c.externize;
    if (c.onlyUseCase) session_.OptionMap["ImportOnlyUsecaseInternalRequirements"] = c.onlyUseCase;
    EXPECT_EQ(data_->ImportInnerRequirements(), 4);
    ASSERT_FALSE(fake_->importFlags.empty());
    EXPECT_EQ(fake_->importFlags.back(), c.flags) << (c.externize ? c.externize : "-") << " "
                                                  << (c.onlyUseCase ? c.onlyUseCase : "-");
  }
  // Four cases give exactly four import calls: the flags come from the session's map, with no
  // option read through the manager.
  EXPECT_EQ(fake_->calls, std::vector<std::string>(std::size(cases), "ImportInnerRequirements"));
}

TEST_F(Forwards, TheStatisticsReaderStartsOnlyWhenAsked) {
  fake_->answers["GetState"] = "2026/12/01,C312=3,";
  EXPECT_EQ(data_->GetState(true), "2026/12/01,C312=3,");
  EXPECT_EQ(data_->GetState(false), "2026/12/01,C312=3,");
  // InitGetStateCounter precedes the first read only. It answers false by default, and the state
  // is read all the same.
  EXPECT_EQ(fake_->calls, (std::vector<std::string>{"InitGetStateCounter", "GetState", "GetState"}));
}


TEST_F(Forwards, WithoutAManagerEveryForwardRaisesEPointer) {
  // Keeps the manager alive while the data object has none, so that it can be put back before the
  // fixture is torn down.
  com::ComPtr<tessaly::_TLManager> kept = data_->m_pManager;
  data_->m_pManager.Reset();
  try {
    data_->GetLastError();
    FAIL() << "no exception";
  } catch (const DataCallError& e) {
    EXPECT_EQ(e.Code(), com::E_POINTER);
  }
  data_->m_pManager = kept;
}

TEST_F(Forwards, AStreamNeedsTheApartmentOfTheUserInterfaceThread) {
  dorvane::testing::DebugLines debug;
  EXPECT_EQ(data_->GetNewStream().Get(), nullptr);
  // The code 800401f0 is CO_E_NOTINITIALIZED: without an apartment on this thread the call gives
  // null and a debug line instead of raising.
  EXPECT_EQ(debug.Lines(), std::vector<std::string>{"CDorvaneData::GetNewStream [0][800401f0]"});
  com::CallQueue queue;
  // The scope lasts to the end of the test and uses the queue's poster, so the queue is declared
  // first and destroyed last.
  com::ApartmentScope apartment(queue.Poster());
  EXPECT_NE(data_->GetNewStream().Get(), nullptr);
}

TEST_F(Forwards, TheItemsLandInTheOwnerDrawnMenuOfTheUiKit) {
  Categories(3);
  valdo::ui::CommandMenu menu;
  menu.AppendItem(32800, "&Requirement");
  // One item was there and three are added, so the count is 4 and the categories sit at positions
  // 1 to 3. The grey flag must touch only the new items, which is why 32800 is checked too.
  EXPECT_EQ(data_->AppendNewRequirementMenu(menu, 0, MF_GRAYED), 4);
  EXPECT_EQ(menu.ItemId(1), 30030u);
  EXPECT_EQ(menu.ItemText(3), "New Category2");
  EXPECT_FALSE(menu.IsEnabled(30031));
  EXPECT_TRUE(menu.IsEnabled(32800));
  EXPECT_FALSE(menu.Icon(30032).isNull());
}
