// The "List Fields" page: its rules as a table, then the page offscreen in both sheets over a
// project of the stand-in: named requirement sets made, refused and deleted, the question on a
// change of kind, grey marks, and the saved choices as the option map, the project file and the
// registry file of the test's folder hold them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "controls/entername.h"
#include "controls/tests/modal.h"
#include "controls/xchecklistbox.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "options/listfieldrules.h"
#include "options/optionlistitem.h"
#include "sheetharness.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using testing::Sqlite;

// Covers the rules without a page: the saved text, the option keys, the refused names and which
// columns can be marked.
TEST(ListFieldRules, SavedTextsKeysNamesAndMarks) {
  using R = ListFieldRules;
  // A marked column is saved as its id plus 65536, so 178 becomes 65714. Each entry ends with a
  // comma, the last one too.
  EXPECT_EQ(R::SavedItemList({{177, false}, {178, true}}), "177,65714,");
  EXPECT_EQ(R::SavedItemList({{177, false}, {178, true}, {180, false}}), "177,65714,180,");
  EXPECT_EQ(R::SavedItemList({}), "");

  // The bare key is the local setting and the key ending in X lacks the underscore, so neither is
  // a named set. Alpha counts although its value is empty.
  ColumnOptionMap map{{"RequirementListItemList", "177,"},
                      {"RequirementListItemList_Alpha", ""},
                      {"RequirementListItemList_beta", "178,"},
                      {"RequirementListItemListX", "1,"}};
  EXPECT_EQ(R::NamedSets(map), (std::vector<std::string>{"Alpha", "beta"}));

  R rules(map, nullptr);
  // Only kind 0 puts a set's name into the key; kind 1 ignores "Review". An empty name and "[Local
  // Setting]" both lead to the bare key.
  const struct {
    int kind;
    const char* name;
    const char* key;
  } keys[] = {{0, "Review", "RequirementListItemList_Review"}, {0, "", "RequirementListItemList"},
              {0, "[Local Setting]", "RequirementListItemList"}, {1, "Review", "ItemReferenceListItemList"},
              {2, "", "FileListItemList"},      {3, "", "AssignedMemberListItemList"},
              {4, "", "TestItemListItemList"}, {5, "", "CommentListItemList"}};
  for (const auto& k : keys) EXPECT_EQ(rules.SettingKey(k.kind, k.name), k.key) << k.kind << " " << k.name;
  // Kinds run from 0 to 5, so 6 is the first one refused.
  EXPECT_THROW(rules.SettingKey(6, ""), std::invalid_argument);

  // Both the reserved name and the names already taken are compared without regard to case. The
  // brackets belong to the reserved name, so "Local Setting" without them is free.
  const struct {
    const char* name;
    bool refused;
  } names[] = {{"[local setting]", true}, {"[LOCAL SETTING]", true}, {"review", true},
               {"Review", true},          {"Review2", false},       {"Local Setting", false}};
  for (const auto& n : names) EXPECT_EQ(R::IsRefusedName(n.name, {"Review"}), n.refused) << n.name;

  const CAttributeList& all = rules.Factory(0).AllItems();
  EXPECT_TRUE(R::CanMark(true, *all.GetAttrByID(177)));
  EXPECT_FALSE(R::CanMark(false, *all.GetAttrByID(177))) << "a list without marks";
  EXPECT_FALSE(R::CanMark(true, *all.GetAttrByID(374))) << "read-only";
  EXPECT_FALSE(R::CanMark(true, *all.GetAttrByID(220))) << "not editable in the list";
}

// Opens a fresh project for each test and offers helpers that work the page through its widgets,
// as a user would.
class ListFieldsPage : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = testing::NewFixture("listfields");
    Open(path_);
    SeedStatusOptions();
  }
  // page_ points into the returned sheet, so a test has to keep that sheet alive while it uses the
  // page. It can be null, which is why the tests assert it first.
  std::unique_ptr<COptionDialog> Sheet(int mode) {
    auto sheet = std::make_unique<COptionDialog>(Context(), mode);
    sheet->show();
    page_ = testing::PageOf<COptionListitem>(*sheet);
    return sheet;
  }
  // Reads the project file directly, past the session's option map, which shows whether a change
  // has really been written. A found value comes back with a line break at its end, a missing one
  // as an empty text.
  std::string ProjectOption(const std::string& key) {
    return Sqlite(path_, "select Value from t_objectproperties where Property = '" + key + "'");
  }
  // Types the name into the dialog that "New" opens and confirms it.
  void NewSet(const std::string& name) {
    // The handler has to be in place before the click below, because that click does not return
    // until the modal dialog has closed.
    testing::OnNextModal<CEnterName>([name](CEnterName& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Add list");
      QTest::keyClicks(dialog.findChild<QLineEdit*>("1006"), QString::fromStdString(name));
      QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    QTest::mouseClick(page_->NewButton(), Qt::LeftButton);
  }
  // The ids in row order, so comparing them also checks the order of the columns.
  std::vector<int32_t> Ids(QListWidget* list) {
    std::vector<int32_t> ids;
    for (int i = 0; i < list->count(); ++i) ids.push_back(list->item(i)->data(Qt::UserRole).toInt());
    return ids;
  }
  // Null when the list lacks the column, which the tests also use to prove that a column is
  // absent.
  QListWidgetItem* Row(QListWidget* list, int32_t id) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toInt() == id) return list->item(i);
    return nullptr;
  }
  // "Selected:" emptied, then the columns added in order (each checked where it can be).
  void Choose(std::initializer_list<int32_t> ids) {
    // Starts from an empty list, so the result holds the given ids alone, in the order given. A
    // failed assertion ends this helper but not the test that called it.
    page_->SelectedList()->selectAll();
    QTest::mouseClick(page_->RemoveButton(), Qt::LeftButton);
    for (int32_t id : ids) {
      QListWidgetItem* item = Row(page_->AvailableList(), id);
      ASSERT_TRUE(item) << id;
      // Drops what is still selected, so that Add takes over this one column and keeps the order.
      page_->AvailableList()->clearSelection();
      item->setSelected(true);
      QTest::mouseClick(page_->AddButton(), Qt::LeftButton);
    }
  }

  COptionListitem* page_ = nullptr;
};

// The project sheet offers named sets of one kind; with none stored there is nothing to edit or
// delete until New has made one.
TEST_F(ListFieldsPage, WithoutNamedSetsOnlyNewIsOffered) {
  auto sheet = Sheet(COptionDialog::kProjectOptions);
  ASSERT_TRUE(page_);
  EXPECT_EQ(sheet->Page(7), page_) << "tab 7 of the project sheet";
  EXPECT_EQ(page_->GetMode(), 0);
  EXPECT_EQ(page_->KindBox()->count(), 1);
  EXPECT_FALSE(page_->KindBox()->isEnabled());
  EXPECT_EQ(page_->NameBox()->count(), 0);
  EXPECT_FALSE(page_->NameBox()->isEnabled());
  EXPECT_FALSE(page_->SelectedList()->isEnabled());
  EXPECT_FALSE(page_->AvailableList()->isEnabled());
  EXPECT_FALSE(page_->DeleteSetButton()->isEnabled());
  EXPECT_TRUE(page_->NewButton()->isEnabled());
}

TEST_F(ListFieldsPage, ANewSetStoresTheDefaultColumnsAndReservedOrTakenNamesAreRefused) {
  // A reference to the session's live map, so the checks after Apply see what the page stored
  // there. The local value is copied now to compare it later.
  auto& map = h_->session.OptionMap;
  const std::string local = map["RequirementListItemList"];
  auto sheet = Sheet(COptionDialog::kProjectOptions);
  ASSERT_TRUE(page_);
  NewSet("Review");
  EXPECT_EQ(page_->NameBox()->currentText(), "Review");
  EXPECT_TRUE(page_->SelectedList()->isEnabled());
  EXPECT_EQ(Ids(page_->SelectedList()), (std::vector<int32_t>{664, 177, 218, 178, 179, 180, 225, 223, 224}));
  EXPECT_EQ(page_->SelectedList()->item(0)->checkState(), Qt::PartiallyChecked) << "664 cannot be marked";
  auto* checks = qobject_cast<CXCheckListBox*>(page_->SelectedList());
  ASSERT_NE(checks, nullptr) << "the program's check list";
  // GetCheck numbers the states differently from Qt: grey is 2 and checked is 1, while
  // Qt::PartiallyChecked is 1 and Qt::Checked is 2.
  EXPECT_EQ(checks->GetCheck(0), 2);
  EXPECT_EQ(checks->GetCheck(1), 1);
  EXPECT_EQ(page_->SelectedList()->item(1)->checkState(), Qt::Checked);
  // A chosen column leaves the available list, while 374, which is not among the defaults, is
  // still offered.
  EXPECT_EQ(Row(page_->AvailableList(), 178), nullptr);
  ASSERT_NE(Row(page_->AvailableList(), 374), nullptr);
  EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
  ASSERT_TRUE(sheet->Apply());
  // 664 cannot be marked and keeps its plain id; the others carry the mark, such as 177 + 65536 =
  // 65713.
  EXPECT_EQ(map["RequirementListItemList_Review"], "664,65713,65754,65714,65715,65716,65761,65759,65760,");
  EXPECT_EQ(map["RequirementListItemList"], local) << "the local choice is not touched";
  EXPECT_EQ(OptionHints(), std::vector<int>{2});

  for (const char* refused : {"[local setting]", "[LOCAL SETTING]", "review"}) {
    NewSet(refused);
    EXPECT_EQ(Shown("Duplicate names."), 1) << refused;
    // Without clearing, the count of 1 would fail in the second round.
    boxes_.Clear();
  }
  EXPECT_EQ(page_->NameBox()->count(), 1);
  EXPECT_FALSE(page_->IsChanged());
}

TEST_F(ListFieldsPage, ADeletedSetLeavesTheProjectAtOnceWithoutAQuestion) {
  auto& map = h_->session.OptionMap;
  // The set goes into both the project file and the session's map, because the page shows the map
  // while ProjectOption reads the file. "Wide" is put into the map alone.
  ASSERT_TRUE(h_->data->SetOption("RequirementListItemList_Old", "177,178,"));
  ASSERT_EQ(ProjectOption("RequirementListItemList_Old"), "177,178,\n");
  map["RequirementListItemList_Old"] = "177,178,";
  map["RequirementListItemList_Wide"] = "177,178,185,";
  auto sheet = Sheet(COptionDialog::kProjectOptions);
  ASSERT_TRUE(page_);
  EXPECT_EQ(page_->NameBox()->currentText(), "Old");
  EXPECT_EQ(Ids(page_->SelectedList()), (std::vector<int32_t>{177, 178}));
  QTest::mouseClick(page_->DeleteSetButton(), Qt::LeftButton);
  EXPECT_TRUE(boxes_.Shown().empty());
  // The deletion shows on the page at once by moving on to the next set, although the project
  // still holds the old one.
  EXPECT_EQ(page_->NameBox()->currentText(), "Wide");
  EXPECT_EQ(Ids(page_->SelectedList()), (std::vector<int32_t>{177, 178, 185}));
  EXPECT_EQ(ProjectOption("RequirementListItemList_Old"), "177,178,\n") << "kept until apply";
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(ProjectOption("RequirementListItemList_Old"), "");
  EXPECT_EQ(map.count("RequirementListItemList_Old"), 0u);
  EXPECT_EQ(map["RequirementListItemList_Wide"], "177,178,185,") << "no edit, nothing rewritten";
  EXPECT_EQ(OptionHints(), std::vector<int>{2});
}

TEST_F(ListFieldsPage, AReadOnlySheetStillShowsEachSet) {
  auto& map = h_->session.OptionMap;
  map["RequirementListItemList_A"] = "177,";
  map["RequirementListItemList_B"] = "178,";
  // Built by hand instead of through Sheet(), because the page has to be made read-only before the
  // sheet is shown.
  auto sheet = std::make_unique<COptionDialog>(Context(), COptionDialog::kProjectOptions);
  sheet->Page(7)->SetReadOnly();
  sheet->show();
  page_ = testing::PageOf<COptionListitem>(*sheet);
  ASSERT_TRUE(page_ && page_->IsReadOnly());
  for (QWidget* w : std::initializer_list<QWidget*>{page_->SelectedList(), page_->AvailableList(), page_->NewButton(),
                                                    page_->DeleteSetButton(), page_->AddButton()})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // The name box stays usable, as it is the way to look at the other sets. Choosing one must not
  // turn the column lists on again, which the last check proves.
  EXPECT_TRUE(page_->NameBox()->isEnabled());
  page_->NameBox()->setCurrentIndex(1);
  EXPECT_EQ(Ids(page_->SelectedList()), std::vector<int32_t>{178});
  EXPECT_FALSE(page_->SelectedList()->isEnabled());
}

TEST_F(ListFieldsPage, AKindSwitchAfterAnEditAsksAndCancelGoesBack) {
  auto& map = h_->session.OptionMap;
  // An empty choice makes the page show default columns for this kind. It also lets the later
  // checks prove that merely looking at them stores nothing.
  map["FileListItemList"] = "";
  auto sheet = Sheet(COptionDialog::kLocalOptions);
  ASSERT_TRUE(page_);
  EXPECT_EQ(sheet->Page(3), page_) << "tab 3 of the local sheet";
  EXPECT_EQ(page_->KindBox()->count(), 6);
  EXPECT_EQ(page_->KindBox()->itemText(1), "UML Item List");
  EXPECT_EQ(page_->NameBox()->currentText(), "[Local Setting]");
  EXPECT_FALSE(page_->NameBox()->isEnabled());
  EXPECT_FALSE(page_->NewButton()->isEnabled());

  page_->KindBox()->setCurrentIndex(1);
  EXPECT_EQ(Ids(page_->SelectedList()), (std::vector<int32_t>{173, 174, 279, 480, 481, 482}));
  // Row 1 is column 174; moving it up puts it in front of 173 and makes the edit that the question
  // is about.
  page_->SelectedList()->item(1)->setSelected(true);
  EXPECT_TRUE(page_->UpButton()->isEnabled());
  QTest::mouseClick(page_->UpButton(), Qt::LeftButton);
  EXPECT_EQ(Ids(page_->SelectedList()), (std::vector<int32_t>{174, 173, 279, 480, 481, 482}));
  EXPECT_FALSE(page_->UpButton()->isEnabled()) << "now the first";

  // Cancel has to undo the change of kind itself: the box returns to 1 and the moved column stays
  // moved.
  boxes_.Answer("Change noted. Apply change?", win::IDCANCEL);
  page_->KindBox()->setCurrentIndex(2);
  EXPECT_EQ(Shown("Change noted. Apply change?"), 1);
  EXPECT_EQ(page_->KindBox()->currentIndex(), 1);
  EXPECT_EQ(Ids(page_->SelectedList()), (std::vector<int32_t>{174, 173, 279, 480, 481, 482})) << "edits kept";

  boxes_.Answer("Change noted. Apply change?", win::IDYES);
  page_->KindBox()->setCurrentIndex(2);
  // The box already stands at kind 2 when the question is answered, so the edit must go under the
  // key of the kind that was left.
  EXPECT_EQ(map["ItemReferenceListItemList"], "174,173,279,480,481,482,") << "stored for the kind edited";
  EXPECT_EQ(map["FileListItemList"], "");
  EXPECT_EQ(Ids(page_->SelectedList()), (std::vector<int32_t>{229, 230, 231, 232, 173, 174}));
  EXPECT_FALSE(page_->IsChanged());

  page_->SelectedList()->selectAll();
  QTest::mouseClick(page_->RemoveButton(), Qt::LeftButton);
  page_->KindBox()->setCurrentIndex(5);  // No (the default answer) drops the edits
  // The count runs over the whole test: Cancel, Yes and now No make three.
  EXPECT_EQ(Shown("Change noted. Apply change?"), 3);
  EXPECT_EQ(map["FileListItemList"], "");
  EXPECT_EQ(Ids(page_->SelectedList()), (std::vector<int32_t>{173, 170, 171, 172}));
}

TEST_F(ListFieldsPage, AGreyMarkCannotChangeAndMarksAreSavedInTheRegistry) {
  auto& map = h_->session.OptionMap;
  auto sheet = Sheet(COptionDialog::kLocalOptions);
  ASSERT_TRUE(page_);
  page_->KindBox()->setCurrentIndex(5);
  QListWidgetItem* comment = page_->SelectedList()->item(0);
  EXPECT_EQ(comment->checkState(), Qt::PartiallyChecked) << "a comment list has no marks";
  // The page sets the grey state back, and this must not count as a change.
  comment->setCheckState(Qt::Checked);  // what a click on the check does
  EXPECT_EQ(comment->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(page_->IsChanged());

  page_->KindBox()->setCurrentIndex(0);
  // 177 and 178 arrive marked, while 374 is read-only and arrives grey.
  Choose({177, 178, 374});
  EXPECT_EQ(Row(page_->SelectedList(), 374)->checkState(), Qt::PartiallyChecked);
  Row(page_->SelectedList(), 177)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(Row(page_->SelectedList(), 177)->checkState(), Qt::Unchecked);
  // Column 374 has to be the only one selected, or Remove would take others along with it.
  page_->SelectedList()->clearSelection();
  Row(page_->SelectedList(), 374)->setSelected(true);
  QTest::mouseClick(page_->RemoveButton(), Qt::LeftButton);
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  // 177 lost its mark and is saved plain; 178 kept it and is saved as 178 + 65536 = 65714.
  EXPECT_EQ(map["RequirementListItemList"], "177,65714,");
  EXPECT_NE(Registry().find("\"RequirementListItemList\"=\"177,65714,\""), std::string::npos) << Registry();
  EXPECT_EQ(OptionHints(), std::vector<int>{2});
}

TEST_F(ListFieldsPage, ASetSortedInFrontAndASetMadeAgainAfterItsDeletionAreShownAndKept) {
  auto& map = h_->session.OptionMap;
  map["RequirementListItemList_B"] = "177,";
  map["RequirementListItemList_C"] = "178,";
  auto sheet = Sheet(COptionDialog::kProjectOptions);
  ASSERT_TRUE(page_);
  // "A" sorts in front of "B" and takes index 0, so a page that kept its old index would show the
  // wrong set.
  NewSet("A");
  EXPECT_EQ(page_->NameBox()->itemText(0), "A");
  EXPECT_EQ(page_->NameBox()->currentText(), "A");
  EXPECT_EQ(page_->SelectedList()->count(), 9) << "the new set shows the default columns, not B's";
  QTest::mouseClick(page_->DeleteSetButton(), Qt::LeftButton);
  EXPECT_EQ(page_->NameBox()->currentText(), "B");
  EXPECT_EQ(Ids(page_->SelectedList()), std::vector<int32_t>{177}) << "the first set after a deletion";
  // "B" is deleted but not yet applied, so its name is free again. Apply must not carry out that
  // earlier deletion on the set made anew.
  QTest::mouseClick(page_->DeleteSetButton(), Qt::LeftButton);
  NewSet("B");
  Choose({185});
  ASSERT_TRUE(sheet->Apply());
  // The new content is the marked column 185, saved as 185 + 65536 = 65721, and not the old
  // "177,".
  EXPECT_EQ(map["RequirementListItemList_B"], "65721,") << "made again after its deletion: kept";
  // "A" was made and deleted before any apply, so it leaves no entry behind.
  EXPECT_EQ(map.count("RequirementListItemList_A"), 0u);
  EXPECT_EQ(map["RequirementListItemList_C"], "178,");
}

}  // namespace
}  // namespace dorvane
