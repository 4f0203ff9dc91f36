// The exchange specification editor offscreen over the fixture project: new, save, rename, Save As,
// delete, the field lists with their marks, the long and the comma texts, and the button rule;
// the stored tagged values are read back with the sqlite3 shell.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "exchange/inoutlistsettingdialog.h"
#include "exchangefixture.h"
#include "resources/stringtable.h"

namespace dorvane {
namespace {

// Tests act on the editor through its numbered controls and then compare what reached the
// database, read by Stored, with what the lists show.
class SpecificationEditor : public testing::ExchangeFixture {
 protected:
  void Open() {
    dialog_ = std::make_unique<CInoutListSettingDialog>(*data_, session_);
    dialog_->show();
  }
  template <typename W>
  W* Control(int id) {
    W* w = dialog_->findChild<W*>(QString::number(id));
    EXPECT_TRUE(w) << id;
    return w;
  }
  QComboBox* NameBox() { return Control<QComboBox>(1068); }
  void TypeName(const QString& text) {
    // Real key presses take the path of a user's typing. Ctrl+A selects the old name first, so the
    // new text replaces it instead of being added.
    QLineEdit* edit = NameBox()->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }
  void Choose(const QString& name) {
    QComboBox* box = NameBox();
    box->setCurrentIndex(box->findText(name));
    // Setting the index does not emit textActivated, so the signal is sent by hand to make the
    // dialog load the entry.
    emit box->textActivated(name);
  }
  // Selects the entries of these attribute numbers in a list.
  void Select(int listId, std::initializer_list<int> ids) {
    QListWidget* list = Control<QListWidget>(listId);
    list->clearSelection();
    for (int id : ids)
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == id && !list->item(i)->isSelected()) {
          list->item(i)->setSelected(true);
          // Only the first entry not yet selected is taken for each number. With 643 in the list
          // twice, {643} selects one of them and {643, 643} would select both.
          break;
        }
  }
  // 1281 is the list of available fields and 1282 the list of chosen ones.
  void Add(std::initializer_list<int> ids) {
    Select(1281, ids);
    dialog_->AddFields();
  }
  std::vector<int> Ids(int listId) {
    std::vector<int> out;
    QListWidget* list = Control<QListWidget>(listId);
    // The attribute number is kept as the item's user data, apart from the caption, which may
    // carry a mark.
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->data(Qt::UserRole).toInt());
    return out;
  }
  QString Caption(int listId, int id) {
    QListWidget* list = Control<QListWidget>(listId);
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toInt() == id) return list->item(i)->text();
    // A field that is not in the list gives an empty text.
    return {};
  }
  void Click(int id) { QTest::mouseClick(Control<QPushButton>(id), Qt::LeftButton); }
  std::string Stored() {
    // One line per stored specification in the form Property=Value|Notes. Ordering by PropertyID
    // keeps them in the order they were added, and ifnull prevents an empty Notes column from
    // turning the whole line into null.
    return Sql("select Property || '=' || \"Value\" || '|' || ifnull(Notes, '') from t_objectproperties where "
               "Property like 'Template_%' order by PropertyID");
  }

  std::unique_ptr<CInoutListSettingDialog> dialog_;
};

TEST_F(SpecificationEditor, SavesRenamesSavesAsAndDeletes) {
  Open();
  EXPECT_FALSE(Control<QPushButton>(1)->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(1273)->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(1201)->isEnabled());
  TypeName("Review");
  Add({177, 178});
  Control<QComboBox>(1456)->setCurrentIndex(1);
  // As with the name box, the index alone sends no activated signal.
  emit Control<QComboBox>(1456)->activated(1);
  ASSERT_TRUE(Control<QPushButton>(1)->isEnabled());
  Click(1);
  EXPECT_EQ(Stored(), "Template_Review=Review,,,0,177;178;,0,1|");
  EXPECT_EQ(NameBox()->currentText(), "Review");
  EXPECT_TRUE(Control<QPushButton>(1201)->isEnabled());
  EXPECT_FALSE(dialog_->IsModified());
  // Kept so that the rename below can be told from a delete followed by a new entry.
  const std::string id = Sql("select PropertyID from t_objectproperties where Property = 'Template_Review'");

  // Renamed: the same tagged value under the new name.
  TypeName("Review 2");
  // The editor still knows the loaded name while another one is typed. That is how Save can rename
  // the entry instead of adding one.
  EXPECT_EQ(dialog_->LoadedName(), "Review");
  EXPECT_TRUE(Control<QPushButton>(1273)->isEnabled());
  Click(1);
  EXPECT_EQ(Stored(), "Template_Review 2=Review 2,,,0,177;178;,0,1|");
  EXPECT_EQ(Sql("select PropertyID from t_objectproperties where Property = 'Template_Review 2'"), id);

  // Save As after a rename adds one and leaves the first as it was.
  Choose("Review 2");
  TypeName("Copy");
  Select(1282, {177});
  dialog_->RemoveFields();
  // The typed name and the removed field 177 go to the new entry only, and "Review 2" keeps
  // "177;178;".
  Click(1273);
  EXPECT_EQ(Stored(), "Template_Review 2=Review 2,,,0,177;178;,0,1|\nTemplate_Copy=Copy,,,0,178;,0,1|");

  // With an entry selected, Save writes that one under its own name.
  Choose("Review 2");
  Add({180});
  Click(1);
  EXPECT_EQ(Stored(), "Template_Review 2=Review 2,,,0,177;178;180;,0,1|\nTemplate_Copy=Copy,,,0,178;,0,1|");

  Choose("Copy");
  Click(1201);
  // findText gives -1 when the name is gone from the box.
  EXPECT_EQ(NameBox()->findText("Copy"), -1);
  EXPECT_EQ(Stored(), "Template_Review 2=Review 2,,,0,177;178;180;,0,1|");

  // A later save refills the names from what is stored.
  Choose("Review 2");
  Add({181});
  Click(1);
  EXPECT_EQ(NameBox()->count(), 1);
  EXPECT_EQ(NameBox()->findText("Copy"), -1);
}

TEST_F(SpecificationEditor, FieldListsCarryMarksAndRepeatTheIgnoreField) {
  Open();
  const std::vector<int> available = Ids(1281);
  EXPECT_EQ(std::count(available.begin(), available.end(), 664), 0) << "never exported";
  EXPECT_EQ(Caption(1281, 374).toStdString(), ResourceString(374) + " (Export Only)");
  EXPECT_EQ(Caption(1281, 182).toStdString(), ResourceString(182)) << "the creation mark is the file list's";
  Add({374, 182, 643});
  // A second Add is possible because 643 was not taken out of the available list by the first.
  Add({643});
  EXPECT_EQ(Ids(1282), (std::vector<int>{374, 182, 643, 643}));
  EXPECT_EQ(Caption(1282, 374).toStdString(), ResourceString(374) + " (Export Only)");
  EXPECT_EQ(Caption(1282, 182).toStdString(), ResourceString(182) + " (No Update when Import)");
  const std::vector<int> after = Ids(1281);
  EXPECT_EQ(std::count(after.begin(), after.end(), 643), 1) << "[Empty/Ignore] stays available";
  EXPECT_EQ(std::count(after.begin(), after.end(), 374), 0);

  // Up and Down move the one selected entry.
  Select(1282, {182});
  EXPECT_TRUE(Control<QPushButton>(1183)->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(1184)->isEnabled());
  // -1 moves up: 182 changes places with 374 and stays selected, so the Up button, 1183, goes off
  // at the top.
  dialog_->MoveField(-1);
  EXPECT_EQ(Ids(1282), (std::vector<int>{182, 374, 643, 643}));
  EXPECT_FALSE(Control<QPushButton>(1183)->isEnabled()) << "first";
  Select(1282, {182, 374});
  EXPECT_FALSE(Control<QPushButton>(1184)->isEnabled()) << "two selected";

  // Removing puts a field back, but the ignore field only once.
  Select(1282, {374, 643});
  dialog_->RemoveFields();
  EXPECT_EQ(Ids(1282), (std::vector<int>{182, 643}));
  const std::vector<int> back = Ids(1281);
  EXPECT_EQ(std::count(back.begin(), back.end(), 374), 1);
  EXPECT_EQ(std::count(back.begin(), back.end(), 643), 1);
}

TEST_F(SpecificationEditor, LongAndCommaTextsComeBack) {
  Open();
  TypeName("Notes, and more");
  // 27 fields of three digits and a semicolon make 108 characters for the field list alone.
  Add({177, 178, 180, 185, 218, 179, 223, 225, 224, 181, 217, 379, 184, 220, 365, 221, 364, 371, 289, 526, 344, 418,
       182, 272, 226, 334, 383});
  const std::vector<int> fields = Ids(1282);
  ASSERT_EQ(fields.size(), 27u);
  Click(1);
  const std::string stored = Stored();
  // The value holds only "<memo>" and the text itself is in Notes. Commas separate the parts of
  // that text, so the one in the name is stored as %2C, while the property name keeps it.
  EXPECT_EQ(stored.rfind("Template_Notes, and more=<memo>|Notes%2C and more,,,0,177;178;", 0), 0u) << stored;
  // The first dialog is gone before the second opens, so the fields compared below can only come
  // from the database.
  dialog_.reset();

  Open();
  Choose("Notes, and more");
  // The order must come back too, not just the set of fields.
  EXPECT_EQ(Ids(1282), fields);
}

TEST_F(SpecificationEditor, CloseDiscardsWithoutAQuestion) {
  Open();
  TypeName("Unsaved");
  Add({177});
  // Button 2 closes although a name and a field are unsaved. The checks below cover all three
  // effects: the window is gone, nothing is stored and no message came up.
  Click(2);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(Stored(), "");
  EXPECT_TRUE(boxes_.Texts().empty());
}

}  // namespace
}  // namespace dorvane
