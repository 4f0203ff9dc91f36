// The "User-Defined Attributes" page over a project of the stand-in: numbers, duplicates and
// the number range, renames recorded once and only for stored attributes, the calculation
// order warning, and the stored type words, as the sqlite3 shell then sees the project.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "data/columns/userattributes.h"
#include "options/optionuserattribute.h"
#include "options/userattributelist.h"
#include "sheetharness.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using testing::Sqlite;

// Drives the attributes page through its widgets, as a user would, and checks the page's model,
// the message boxes and the project file. SetUp prepares the file first, then opens it and loads
// the session's attributes. The other helpers work through page_, which only Sheet() sets, so each
// test calls Sheet() first and keeps the returned sheet alive while it uses them.
class UserAttributes : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = testing::NewFixture("userattributes");
    // A tagged value that merely shares a name with an attribute the user will name.
    Sqlite(path_, "insert into t_objectproperties(Object_ID, Property, Value) "
                  "select min(Object_ID), 'Cost', '12' from t_object where Object_Type = 'Requirement'");
    // Runs after the insert above and before the project is opened, so a derived fixture can still
    // remove or replace that row.
    BeforeOpen();
    Open(path_);
    SeedStatusOptions();
    h_->session.m_pUserAttributes->Attach(h_->data->m_pManager);
    h_->session.m_pUserAttributes->Load();
  }
  // What the project file holds before the library reads it.
  virtual void BeforeOpen() {}
  std::unique_ptr<COptionDialog> Sheet() {
    auto sheet = std::make_unique<COptionDialog>(Context(), COptionDialog::kProjectOptions);
    sheet->show();
    page_ = testing::PageOf<COptionUserAttribute>(*sheet);
    return sheet;
  }
  // A new attribute or the selected one saved through the fields.
  void Store(const QString& name, const QString& kind, const QString& value = {}) {
    // With the old text selected, the typed name replaces it instead of being added to it.
    page_->NameEdit()->selectAll();
    QTest::keyClicks(page_->NameEdit(), name);
    int i = page_->KindBox()->findText(kind);
    page_->KindBox()->setCurrentIndex(i);
    // QComboBox does not emit activated when the index is set from code, so the signal a user's
    // choice would send is emitted by hand.
    emit page_->KindBox()->activated(i);
    // An empty value leaves the value field untouched; it does not clear it.
    if (!value.isEmpty()) {
      page_->ValueEdit()->selectAll();
      QTest::keyClicks(page_->ValueEdit(), value);
    }
    QTest::mouseClick(page_->SaveButton(), Qt::LeftButton);
  }
  void New(const QString& name, const QString& kind, const QString& value = {}) {
    QTest::mouseClick(page_->NewButton(), Qt::LeftButton);
    Store(name, kind, value);
  }
  void Select(int row) { page_->List()->setCurrentItem(page_->List()->topLevelItem(row)); }
  // The numbers come in list order, not sorted, so back() is the number of the attribute added
  // last.
  std::vector<int32_t> Numbers() const {
    std::vector<int32_t> numbers;
    for (int i = 0; i < page_->Model().Count(); ++i) numbers.push_back(page_->Model().At(i).number);
    return numbers;
  }

  COptionUserAttribute* page_ = nullptr;
};

// Follows the numbers through adding, deleting and applying, then fills the list to its limit of
// 99.
TEST_F(UserAttributes, NumbersDuplicatesAndTheRange) {
  auto sheet = Sheet();
  ASSERT_TRUE(page_);
  EXPECT_EQ(page_->List()->topLevelItemCount(), 0) << "the project has none";
  EXPECT_EQ(page_->KindBox()->currentText(), "Enum");
  EXPECT_FALSE(page_->SaveButton()->isEnabled());
  EXPECT_FALSE(page_->DeleteButton()->isEnabled());
  EXPECT_FALSE(page_->ValueEdit()->isEnabled());
  New("Cost", "String");
  // Differs from "Cost" only in case and is refused without using up a number, which is why Weight
  // gets 60002 below.
  New("cost", "String");
  EXPECT_EQ(boxes_.Shown().back().text, "Duplicate names.");
  New("Weight", "Numeric");
  New("Risk", "Text");
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{60001, 60002, 60003}));
  Select(1);
  // The answer is set before the click, because the question comes up while the click is being
  // handled.
  boxes_.Answer("Are you sure you want to delete 'Weight'?", win::IDOK);
  QTest::mouseClick(page_->DeleteButton(), Qt::LeftButton);
  New("Effort", "Numeric");
  // The rows hold 60001 and 60003, and 60002 is still listed as deleted, so the next free number
  // is 60004.
  EXPECT_EQ(Numbers().back(), 60004) << "a deleted number waits for the apply";
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(OptionHints(), (std::vector<int>{20, 21, 6}));
  New("Later", "String");
  EXPECT_EQ(Numbers().back(), 60002) << "free again after the apply";
  // The file uses other type words than the page: Numeric is stored as Integer and Text as Memo.
  EXPECT_NE(Sqlite(path_, "select Notes from t_propertytypes where Property = 'Effort'").find("Type=Integer"),
            std::string::npos);
  EXPECT_NE(Sqlite(path_, "select Notes from t_propertytypes where Property = 'Risk'").find("Type=Memo"),
            std::string::npos);
  // Four attributes exist here, so 95 more fill the numbers 60001 to 60099. The bound on n ends
  // the loop if additions start to fail.
  for (int n = 0; page_->Model().Count() < 99 && n < 120; ++n) New(QString("A%1").arg(n), "String");
  ASSERT_EQ(page_->Model().Count(), 99);
  New("Hundredth", "String");
  // rfind with position 0 matches only at the start, so the rest of the message is left open.
  EXPECT_EQ(boxes_.Shown().back().text.rfind("Number of user-defined attributes is limited", 0), 0u);
  EXPECT_EQ(page_->Model().Count(), 99);
  sheet->done(QDialog::Rejected);
}

TEST_F(UserAttributes, RenamesAreRecordedOnceAndOnlyForStoredAttributes) {
  auto sheet = Sheet();
  New("Cost", "String");
  // Without New, the fields are saved into the attribute just added, so this is a rename and not a
  // second attribute.
  Store("Price", "String");
  EXPECT_TRUE(page_->Model().Renames().empty()) << "never stored: nothing to rename in the project";
  ASSERT_TRUE(sheet->Apply());
  // This is the row SetUp inserted. A recorded rename from Cost to Price would have changed its
  // name in the apply.
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_objectproperties where Property = 'Cost'"), "1\n")
      << "the unrelated tagged value keeps its name";
  Select(0);
  Store("Amount", "String");
  Store("Total", "String");
  // Two renames in a row leave one entry with the first old name, Price, since that is the name
  // the project still holds.
  ASSERT_EQ(page_->Model().Renames().size(), 1u);
  EXPECT_EQ(page_->Model().Renames().begin()->second, "Price");
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_propertytypes where Property = 'Total'"), "1\n");
  sheet->done(QDialog::Accepted);
}

// Deleting an attribute and giving its name to another in the same apply.
TEST_F(UserAttributes, ADeletedNameServesANewAttributeOfTheSameApply) {
  {
    // The block ends the sheet's life before the project is opened again below.
    auto sheet = Sheet();
    New("Cost", "String");
    ASSERT_TRUE(sheet->Apply());
    Select(0);
    boxes_.Answer("Are you sure you want to delete 'Cost'?", win::IDOK);
    QTest::mouseClick(page_->DeleteButton(), Qt::LeftButton);
    // The name is free as soon as the old row has left the list, but the old number is not, so the
    // new attribute takes 60002 while 60001 waits for the apply.
    New("Cost", "Enum", "x,y,z");
    ASSERT_TRUE(sheet->Apply());
    sheet->done(QDialog::Accepted);
  }
  Reopen();
  // Loaded afresh after the reopening, so the checks see what the project stored and not what the
  // page had in memory.
  CUserAttributes& attributes = *h_->session.m_pUserAttributes;
  attributes.Attach(h_->data->m_pManager);
  attributes.Load();
  ASSERT_EQ(attributes.GetCount(), 1);
  EXPECT_EQ(attributes.GetAt(0)->GetName(), "Cost");
  EXPECT_EQ(attributes.GetAt(0)->GetKind(), UserAttributeList::kEnum);
  EXPECT_EQ(attributes.GetAt(0)->GetValues(), (std::vector<std::string>{"x", "y", "z"}));
}

// Every requirement holds a value of "Cost" and one of "Price".
class UserAttributeValues : public UserAttributes {
 protected:
  void BeforeOpen() override {
    // Removes the Cost row from SetUp too; otherwise one requirement would start with two values
    // of that name.
    Sqlite(path_, "delete from t_objectproperties where Property in ('Cost', 'Price')");
    for (const char* name : {"Cost", "Price"})
      Sqlite(path_, std::string("insert into t_objectproperties(Object_ID, Property, Value) select Object_ID, '") +
                        name + "', '" + name + " of ' || Object_ID from t_object where Object_Type = 'Requirement'");
  }
};

// One apply both deletes Price and renames Cost to Price. The former Price values must be gone and
// the Cost values must take over the name, without a requirement ending up with both.
TEST_F(UserAttributeValues, ARenameOntoADeletedNameLeavesOneValuePerRequirement) {
  auto sheet = Sheet();
  New("Cost", "String");
  New("Price", "String");
  ASSERT_TRUE(sheet->Apply());
  Select(1);
  boxes_.Answer("Are you sure you want to delete 'Price'?", win::IDOK);
  QTest::mouseClick(page_->DeleteButton(), Qt::LeftButton);
  Select(0);
  // Passes the duplicate check only because the Price row was deleted before.
  Store("Price", "String");
  ASSERT_TRUE(sheet->Apply());
  sheet->done(QDialog::Accepted);

  std::string requirements = Sqlite(path_, "select count(*) from t_object where Object_Type = 'Requirement'");
  ASSERT_NE(requirements, "0\n");
  // The shell puts "|" between columns and ends the row with a line break, so five requirements
  // give "5|5". Equal counts mean that no requirement has two values.
  EXPECT_EQ(Sqlite(path_, "select count(distinct Object_ID), count(*) from t_objectproperties where Property = 'Price'"),
            requirements.substr(0, requirements.size() - 1) + "|" + requirements);
  // A leftover "Price of" value would be counted here, which the counts above could not tell
  // apart.
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_objectproperties where Property = 'Price' and "
                          "Value <> 'Cost of ' || Object_ID"),
            "0\n")
      << "each holds the former Cost value";
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_objectproperties where Property = 'Cost'"), "0\n");
  EXPECT_NE(Sqlite(path_, "select Notes from t_propertytypes where Property = 'Price'").find("Type=String"),
            std::string::npos)
      << "the renamed attribute keeps its definition";
}

TEST_F(UserAttributes, ACalculationBeforeTheOneItUsesIsWarnedAbout) {
  auto sheet = Sheet();
  // The missing parenthesis makes the formula fail to parse, so no row is added and Total becomes
  // row 0.
  New("Bad", "Calculation", "(1 + 2");
  EXPECT_EQ(boxes_.Shown().back().text, "Failed to parse of the expression.");
  // Total refers to Base, which is added after it and so stands in the wrong order.
  New("Total", "Calculation", "$Base * 2");
  New("Base", "Calculation", "1 + 2");
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(Shown("The current User-defined Attributes order"), 1);
  EXPECT_EQ(h_->session.m_pUserAttributes->GetCount(), 2) << "stored all the same";
  // Moves Base from row 1 to row 0, above the Total that uses it.
  Select(1);
  QTest::mouseClick(page_->UpButton(), Qt::LeftButton);
  ASSERT_TRUE(sheet->Apply());
  // The count covers the whole test, so staying at 1 means the second apply gave no warning.
  EXPECT_EQ(Shown("The current User-defined Attributes order"), 1) << "in order now";
  // A row change with unsaved fields asks; No keeps them.
  QTest::keyClicks(page_->NameEdit(), "X");
  boxes_.Answer("You have unsaved data.", win::IDNO);
  Select(1);
  EXPECT_EQ(page_->NameEdit()->text(), "BaseX");
  sheet->done(QDialog::Rejected);
}

}  // namespace
}  // namespace dorvane
