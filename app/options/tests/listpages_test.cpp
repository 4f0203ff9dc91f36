// The statuses and categories pages in the project sheet offscreen: a new status starts black
// and a cancelled colour dialog changes nothing, deletes refused because a status role or the
// default type names the entry, the category counter's edit, the reload message and icons that
// move with their rows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "controls/colorbutton.h"
#include "controls/smalliconcombobox.h"
#include "options/optiontype.h"
#include "options/optiontypecategory.h"
#include "options/optiontypestatus.h"
#include "sheetharness.h"
#include "tessaly/idcounter.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using testing::Sqlite;

// Drives the pages of a shown sheet with simulated mouse and keyboard input, then checks the
// result in the page's model, in the project file read back through Sqlite, and in the message
// boxes and hints the harness collects. SetUp gives each test its own fixture project. Sheet()
// builds the dialog, and the tests pick pages by index: 0 for types, 1 for statuses, 3 for
// categories. Where a test needs the stored state read afresh, it closes the sheet and builds
// another.
class ListPages : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = testing::NewFixture("listpages");
    Open(path_);
    SeedStatusOptions();
  }
  // Writes the scheme through the data layer, not through a page, so it has to run before Sheet()
  // for the page to start out with it.
  void SetScheme(int scheme) {
    auto counter = h_->data->GetAutoIDCounter();
    counter->put_AutoIDType(static_cast<int16_t>(scheme));
    counter->Update();
  }
  // The context is handed over here, so hooks such as chooseColor must be set on it before the
  // call.
  std::unique_ptr<COptionDialog> Sheet(OptionContext context) {
    auto sheet = std::make_unique<COptionDialog>(std::move(context), COptionDialog::kProjectOptions);
    sheet->show();
    return sheet;
  }
  // Sets the current item, which the Delete and Up buttons then act on. Callers make sure the row
  // exists first; an index out of range gives a null item.
  static void Select(RefListPage* page, int row) {
    page->List()->setCurrentItem(page->List()->topLevelItem(row));
  }
  // A new category saved through the page's fields.
  void AddCategory(COptionTypeCategory* page, const QString& name, int kind, int icon) {
    // New comes first: the name is typed, not set, so it would join whatever text the field still
    // held.
    QTest::mouseClick(page->NewButton(), Qt::LeftButton);
    QTest::keyClicks(page->NameEdit(), name);
    page->KindBox()->setCurrentIndex(kind);
    // The kind is picked by its position in the box but the icon by its value, which later comes
    // back as the stored Behavior number.
    page->IconBox()->SelectValue(static_cast<uint32_t>(icon));
    // ASSERT leaves this helper alone, not the calling test, so the test checks the model's count
    // after its first additions.
    ASSERT_TRUE(page->SaveButton()->isEnabled());
    QTest::mouseClick(page->SaveButton(), Qt::LeftButton);
  }
  // Asks for 16 by 15 like the comparisons below; images of different sizes would never compare
  // equal.
  QImage IconImage(int index) { return h_->data->m_imgCategoryIcons.Icon(index).pixmap(16, 15).toImage(); }
};

TEST_F(ListPages, ANewStatusIsBlackAndACancelledColourDialogChangesNothing) {
  // The hook holds pick and dialogs by reference: an empty pick plays a cancelled dialog, and a
  // value set later plays a chosen colour in the same sheet. Both are declared before the sheet
  // and so outlive it.
  std::optional<uint32_t> pick;
  int dialogs = 0;
  OptionContext context = Context();
  context.chooseColor = [&](uint32_t, QWidget*) {
    ++dialogs;
    return pick;
  };
  auto sheet = Sheet(context);
  auto* statuses = dynamic_cast<COptionTypeStatus*>(sheet->Page(1));
  sheet->SetActivePage(1);
  // A colour other than black is put in first, so black after New shows that New reset it.
  statuses->ColorButton()->SetBkColor(0x00FF00);
  QTest::mouseClick(statuses->NewButton(), Qt::LeftButton);
  EXPECT_EQ(statuses->ColorButton()->GetBkColor(), 0u) << "a new status starts black";
  QTest::keyClicks(statuses->NameEdit(), "Parked");
  // The entry is saved before the dialog is tried, because Save must be disabled beforehand for a
  // cancelled dialog to show that it left Save alone.
  QTest::mouseClick(statuses->SaveButton(), Qt::LeftButton);
  ASSERT_FALSE(statuses->SaveButton()->isEnabled());
  QTest::mouseClick(statuses->ColorButton(), Qt::LeftButton);
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(statuses->SaveButton()->isEnabled()) << "cancelled: Save as it was";
  EXPECT_EQ(statuses->ColorButton()->GetBkColor(), 0u);
  pick = 0x0000FFu;
  QTest::mouseClick(statuses->ColorButton(), Qt::LeftButton);
  EXPECT_TRUE(statuses->SaveButton()->isEnabled());
  QTest::mouseClick(statuses->SaveButton(), Qt::LeftButton);
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_statustypes where Status = 'Parked'"), "1\n");
  // Save was clicked twice but the sheet was confirmed once, and a single hint 5 is expected.
  EXPECT_EQ(OptionHints(), std::vector<int>{5});
}

TEST_F(ListPages, EntriesTheStatusPageNamesAreRefusedBeforeTheDataLayerIsAsked) {
  auto sheet = Sheet(Context());
  auto* types = dynamic_cast<COptionType*>(sheet->Page(0));
  auto* statuses = dynamic_cast<COptionTypeStatus*>(sheet->Page(1));
  // Each row holds the page, the tab to activate and the entry whose deletion must be refused.
  const struct {
    RefListPage* page;
    int tab;
    const char* name;
  } rows[] = {{types, 0, "Functional"}, {statuses, 1, "Approved"}, {statuses, 1, "Reviewed"}};
  for (const auto& r : rows) {
    sheet->SetActivePage(r.tab);
    int row = -1;
    for (int i = 0; i < r.page->List()->topLevelItemCount(); ++i)
      if (r.page->List()->topLevelItem(i)->text(0) == r.name) row = i;
    // The row stays -1 when the name is not listed; stopping here keeps the lines below from using
    // a null item.
    ASSERT_GE(row, 0) << r.name;
    Select(r.page, row);
    QTest::mouseClick(r.page->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(boxes_.Shown().back().text, "Failed to delete; it is currently in use.") << r.name;
    EXPECT_EQ(r.page->List()->topLevelItem(row)->text(0), r.name);
  }
  // A refused delete must leave both models unmodified, not merely keep the row on display.
  EXPECT_FALSE(types->Model().Changed());
  EXPECT_FALSE(statuses->Model().Changed());
  // A status no role names and no requirement carries goes.
  auto& ref = *h_->data->m_pRefInfo;
  auto spare = ref.AddNewObject(2, "Spare").As<tessaly::_RequirementStatus>();
  spare->put_Name("Spare");
  ASSERT_TRUE(ref.Update(2));
  // The open sheet was built before Spare existed, so it is dropped and a new one is built after
  // Update.
  sheet->done(QDialog::Rejected);
  auto again = Sheet(Context());
  auto* list = dynamic_cast<COptionTypeStatus*>(again->Page(1));
  again->SetActivePage(1);
  // Find gives -1 for a missing name. Its result is used as a list row, so model and list must
  // keep the same order.
  int spareRow = list->Model().Find("Spare", false);
  ASSERT_GE(spareRow, 0);
  Select(list, spareRow);
  QTest::mouseClick(list->DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(list->Model().Find("Spare", false), -1);
  again->done(QDialog::Rejected);
}

TEST_F(ListPages, TheCategoryCounterIsEditableOnlyWithNumberingByCategory) {
  const struct {
    int scheme;
    bool editable;
  } rows[] = {{2, true}, {1, false}, {3, false}};
  for (const auto& r : rows) {
    // The scheme is set before the sheet is built, and each row gets a sheet of its own. Of the
    // three schemes tried, 2 alone leaves the counter editable.
    SetScheme(r.scheme);
    auto sheet = Sheet(Context());
    sheet->SetActivePage(3);
    auto* categories = dynamic_cast<COptionTypeCategory*>(sheet->Page(3));
    EXPECT_EQ(categories->CounterEdit()->isReadOnly(), !r.editable) << r.scheme;
    QTest::mouseClick(categories->NewButton(), Qt::LeftButton);
    categories->CounterEdit()->clear();
    // Without the letters this is 12345678901, eleven digits, of which the first nine stay:
    // 123456789. In the read-only schemes the keys are sent too, but the text is not compared.
    QTest::keyClicks(categories->CounterEdit(), "12ab345678901");
    if (r.editable) {
      EXPECT_EQ(categories->CounterEdit()->text(), "123456789") << "digits only, at most nine";
    }
    sheet->done(QDialog::Rejected);
  }
}

TEST_F(ListPages, ANewElementKindAsksForAReloadAndIconsMoveWithTheirRows) {
  auto sheet = Sheet(Context());
  sheet->SetActivePage(3);
  auto* categories = dynamic_cast<COptionTypeCategory*>(sheet->Page(3));
  // The old count doubles as the row of the first new entry: Hazard lands at before and Chore at
  // before + 1.
  const int before = categories->Model().Count();
  AddCategory(categories, "Hazard", 5, 4);
  AddCategory(categories, "Chore", 6, 7);
  ASSERT_EQ(categories->Model().Count(), before + 2);
  QTreeWidget* list = categories->List();
  EXPECT_EQ(list->topLevelItem(before)->text(1), "Risk");
  // Moving Chore up swaps the last two rows, so icon 7 must now stand at before and icon 4 below
  // it. The icon box still shows 7 because the selection follows the moved entry.
  Select(categories, before + 1);
  QTest::mouseClick(categories->UpButton(), Qt::LeftButton);
  EXPECT_EQ(list->topLevelItem(before)->text(0), "Chore");
  EXPECT_EQ(list->topLevelItem(before)->icon(0).pixmap(16, 15).toImage(), IconImage(7));
  EXPECT_EQ(list->topLevelItem(before + 1)->icon(0).pixmap(16, 15).toImage(), IconImage(4));
  EXPECT_EQ(categories->IconBox()->GetSelectedValue(), 7u);
  ASSERT_TRUE(sheet->Apply());
  // Two categories of different kinds were added, yet one Apply shows the message once and sends
  // one hint 19.
  EXPECT_EQ(Shown("You must reload the project"), 1);
  EXPECT_EQ(OptionHints(), std::vector<int>{19});
  // Chore was added with kind 6 and icon 7; the row stores the kind as the text Task and the icon
  // number in Behavior.
  EXPECT_EQ(Sqlite(path_, "select Visibility || ':' || Behavior from t_xref where Name = 'Chore'"), "Task:7\n");

  // A category of a kind in use asks nothing.
  AddCategory(categories, "Hazard2", 5, 4);
  // Hazard already brought kind 5 into use. Neither this Apply nor the one in the reopened sheet
  // may add a message, so the running count is read once at the end and must still be 1.
  ASSERT_TRUE(sheet->Apply());
  sheet->done(QDialog::Accepted);
  auto again = Sheet(Context());
  again->SetActivePage(3);
  auto* reloaded = dynamic_cast<COptionTypeCategory*>(again->Page(3));
  AddCategory(reloaded, "Hazard3", 5, 4);
  ASSERT_TRUE(again->Apply());
  EXPECT_EQ(Shown("You must reload the project"), 1);
  again->done(QDialog::Accepted);
}

}  // namespace
}  // namespace dorvane
