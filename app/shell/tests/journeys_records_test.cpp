// Journeys of the records: a requirement edited in its window is kept exactly, on a project
// file and on a server database; a package and a requirement made, moved by the clipboard and
// by the mouse, deleted into the trash and dragged back out; an approval withdrawn, which
// sends the requirements that depend on it back to review; a save while the server is stopped,
// refused whole, and File > Reload once it is back.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <sstream>

#include "apptesting.h"
#include "controls/approvedialog.h"
#include "controls/dorvanecolorcheckbox.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "editor/request.h"
#include "editor/requestdetail.h"
#include "editor/requestdialog.h"
#include "editor/requestoutline.h"
#include "journey.h"
#include "modeltool/storage/server.h"
#include "options/optiondialog.h"
#include "options/optionpage.h"
#include "trees/packagedialog.h"
#include "trees/projecttreemodel.h"
#include "trees/treedialog.h"
#include "ui/richtext/richtexteditor.h"

namespace dorvane::journey_records {

using journey::Journey;
namespace win = valdo::win;

constexpr uint32_t kProjectOptions = 32823, kNewPackage = 32836, kNewRequirement = 32800, kApproval = 32805,
                   kCut = 57635, kPaste = 57637, kDelete = 32780;

CDorvaneTreeCtrl* ProjectTree(CMainFrame& frame) {
  auto* page = dynamic_cast<CTreeDialog*>(frame.GetLeftView()->CurrentTree());
  EXPECT_NE(page, nullptr) << "the project tree is the tree pane's current tab";
  return page ? page->Tree() : nullptr;
}

QPoint Centre(QTreeView& tree, const QModelIndex& at) { return journey::OnNodeText(tree, at); }

void Click(QTreeView& tree, const QModelIndex& at) {
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, Centre(tree, at));
  QApplication::processEvents();
}

// The node dragged with the left button onto the other, through the main window as the mouse
// moves over it.
void Drag(CMainFrame& frame, QTreeView& tree, const QModelIndex& from, const QModelIndex& to) {
  QWindow* window = frame.windowHandle();
  ASSERT_TRUE(window);
  auto inWindow = [&](const QModelIndex& at) {
    return window->mapFromGlobal(tree.viewport()->mapToGlobal(Centre(tree, at)));
  };
  const QPoint start = inWindow(from);
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, start + QPoint(0, QApplication::startDragDistance() + 4));
  ASSERT_TRUE(frame.Drag().isDragging()) << "the press and the move began a drag";
  // The tree scrolls while the pointer is near its edge: the pointer follows the target.
  QPoint end = inWindow(to);
  for (int tries = 0; tries < 5; ++tries) {
    QTest::mouseMove(window, end);
    const QPoint now = window->mapFromGlobal(tree.viewport()->mapToGlobal(Centre(tree, to)));
    if (now == end) break;
    end = now;
  }
  QTest::mouseRelease(window, Qt::LeftButton, {}, end);
  QApplication::processEvents();
  EXPECT_FALSE(frame.Drag().isDragging());
}

void ClickButton(QWidget& dialog, const char* name) {
  auto* button = dialog.findChild<QAbstractButton*>(name);
  ASSERT_TRUE(button && button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// The tab of the editor with that caption, clicked.
template <class Page>
Page* ShowTab(CRequestDialog& window, const QString& caption) {
  CRequest& editor = *window.GetRequest();
  QTabBar& tabs = *editor.Tabs();
  for (int i = 0; i < tabs.count(); ++i) {
    if (tabs.tabText(i).remove('&') != caption) continue;
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(i).center());
    for (int p = 0; editor.Page(p); ++p)
      if (auto* page = dynamic_cast<Page*>(editor.Page(p)); page && page->isVisible()) return page;
  }
  ADD_FAILURE() << "no tab " << caption.toStdString();
  return nullptr;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Steps on the requirement window, for RunWithDialog<QDialog> (the window keeps reject to
// itself).
std::function<void(QDialog&)> InWindow(std::function<void(CRequestDialog&)> steps) {
  return [steps = std::move(steps)](QDialog& dialog) {
    auto* window = qobject_cast<CRequestDialog*>(&dialog);
    ASSERT_TRUE(window) << "the requirement window";
    steps(*window);
  };
}

void TypeText(QWidget* widget, const QString& text) {
  widget->setFocus();
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// The item with that text chosen in the combo's list, as the user's click on it.
void Pick(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  combo.showPopup();
  QAbstractItemView& list = *combo.view();
  const QModelIndex item = list.model()->index(index, 0, list.rootIndex());
  list.scrollTo(item);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(item).center());
  QApplication::processEvents();
  EXPECT_EQ(combo.currentText(), text);
}

// The name of a requirement as the program shows it: the file keeps it behind its ID and " - ".
std::string Shown(const std::string& stored) {
  const size_t dash = stored.find(" - ");
  return dash == std::string::npos ? stored : stored.substr(dash + 3);
}

// The tree's node of a requirement or package: its text ends in the name.
QModelIndex NodeNamed(QTreeView& tree, const std::string& name) {
  const QString wanted = QString::fromStdString(name);
  QStringList seen;
  std::function<QModelIndex(const QModelIndex&)> walk = [&](const QModelIndex& parent) -> QModelIndex {
    QAbstractItemModel& model = *tree.model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex at = model.index(row, 0, parent);
      const QString text = at.data().toString();
      seen << text;
      if (text == wanted || text.endsWith(" " + wanted)) return at;
      if (!model.hasChildren(at)) continue;
      tree.expand(at);
      if (const QModelIndex found = walk(at); found.isValid()) return found;
    }
    return {};
  };
  const QModelIndex found = walk({});
  EXPECT_TRUE(found.isValid()) << "no node " << name << " among " << seen.join(" / ").toStdString();
  return found;
}

// Ticks or clears the option boxes on the Project Options sheet's page of general features,
// then OK.
void SetProjectOptions(COptionDialog& sheet, const std::vector<std::pair<const char*, bool>>& boxes) {
  constexpr int kGeneralFeaturesPage = 4;
  sheet.SetActivePage(kGeneralFeaturesPage);
  OptionPage* page = sheet.Page(kGeneralFeaturesPage);
  ASSERT_TRUE(page);
  for (const auto& [id, on] : boxes) {
    auto* box = page->findChild<QCheckBox*>(id);
    ASSERT_TRUE(box && box->isEnabled()) << id;
    if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    ASSERT_EQ(box->isChecked(), on) << id;
  }
  QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
}

constexpr const char* kCanDeleteBox = "1127";
constexpr const char* kDeleteRequirementsBox = "1192";
constexpr const char* kUseTrashBox = "1181";
constexpr const char* kShowTrashBox = "1180";

// The value of a requirement's tag as the file or the database holds it.
// Stands before a table's or a column's name in a script's output, where no row begins so.
constexpr const char* kTableMark = "@@journey@@ ";

std::string TagSql(const std::string& objectId, const std::string& tag) {
  return "select Value from t_objectproperties where Object_ID = " + objectId + " and Property = '" + tag + "'";
}

// Journeys that read every row of the project, on a project file or on a server database.
class RecordsJourney : public Journey, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (GetParam()) ASSERT_NO_FATAL_FAILURE(UseServerProject());
  }

  // Every row of every table, a line each behind its table's name, but the rows of the
  // element of that Object_ID in the tables named and what every open and close writes (as
  // DumpWithoutTheSessionsTraces leaves out of a file's dump): the user's login time, today's
  // statistics snapshot on the root package's element, the modified dates of that element and
  // of the information element (which holds the options).
  std::vector<std::string> Rows(const std::string& element, const std::set<std::string>& elementTables) const {
    const std::string info = Sql("select Object_ID from t_object where Name = '##DorvaneInfo##'");
    const std::string root = Sql(
        "select o.Object_ID from t_object o join t_package p on p.tl_guid = o.tl_guid join t_package m on "
        "m.Package_ID = p.Parent_ID where m.Parent_ID = 0 and p.Name = 'Requirements'");
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y/%m/%d", std::localtime(&now));
    // Each table's select behind a line naming it: two exchanges for the whole project.
    std::string selects;
    for (const auto& [table, columns] : Columns()) {
      const std::string lower = Lower(table);
      std::string select;
      for (const std::string& column : columns) {
        const std::string quoted = "\"" + column + "\"";
        select += select.empty() ? "" : ", ";
        if (lower == "t_object" && Lower(column) == "modifieddate")
          select += "case when Object_ID in (" + info + ", " + root + ") then null else " + quoted + " end";
        else
          select += quoted;
      }
      std::string where = "1 = 1";
      if (elementTables.count(lower)) where += " and Object_ID <> " + element;
      if (lower == "t_objectproperties")
        where += " and not (Object_ID = " + info + " and Property = 'LastLoginDateTime_" + testing::LoginName() +
                 "') and not (Object_ID = " + root + " and Property = '" + today + "' and Value = '<memo>')";
      selects += "select '" + std::string(kTableMark) + table + "'; select " + select + " from " + table + " where " + where + ";\n";
    }
    std::vector<std::string> rows;
    std::istringstream lines(Sql(selects));
    std::string table;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(kTableMark, 0) == 0)
        table = line.substr(std::strlen(kTableMark));
      else
        rows.push_back(table + ": " + line);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The requirement's row of t_object, column by column.
  std::map<std::string, std::string> ElementRow(const std::string& element) const {
    const std::map<std::string, std::vector<std::string>> columns = Columns();
    std::string selects;
    for (const std::string& column : columns.at("t_object"))
      selects += "select '" + std::string(kTableMark) + column + "'; select \"" + column +
                 "\" from t_object where Object_ID = " + element + ";\n";
    std::map<std::string, std::string> row;
    std::istringstream lines(Sql(selects));
    std::string* value = nullptr;
    bool first = true;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(kTableMark, 0) == 0) {
        value = &row[Lower(line.substr(std::strlen(kTableMark)))];
        first = true;
      } else if (value) {
        *value += first ? line : "\n" + line;
        first = false;
      }
    }
    return row;
  }
  // The columns of every table, in their order, by the table's name as stored.
  std::map<std::string, std::vector<std::string>> Columns() const {
    std::map<std::string, std::vector<std::string>> columns;
    std::istringstream lines(Sql(
        OnServer() ? "select c.table_name, c.column_name from information_schema.columns c join "
                     "information_schema.tables t on t.table_schema = c.table_schema and t.table_name = c.table_name "
                     "where c.table_schema = current_schema() and t.table_type = 'BASE TABLE' order by 1, "
                     "c.ordinal_position"
                   : "select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p where m.type = "
                     "'table' and m.name <> 'sqlite_sequence' order by 1, p.cid"));
    for (std::string line; std::getline(lines, line);) {
      const size_t bar = line.find('|');
      columns[line.substr(0, bar)].push_back(line.substr(bar + 1));
    }
    return columns;
  }
  std::map<std::string, std::string> Tags(const std::string& element) const {
    std::map<std::string, std::string> tags;
    std::istringstream lines(Sql("select Property || '=' || coalesce(Value, '') from t_objectproperties where "
                                 "Object_ID = " + element));
    for (std::string line; std::getline(lines, line);) {
      const size_t equals = line.find('=');
      tags[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return tags;
  }
  static std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  }
};

// The names of what differs between two maps.
std::set<std::string> Changed(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
  std::set<std::string> changed;
  for (const auto& [key, value] : before)
    if (auto found = after.find(key); found == after.end() || found->second != value) changed.insert(key);
  for (const auto& [key, value] : after)
    if (!before.count(key)) changed.insert(key);
  return changed;
}

// A requirement opened from the project tree in its window: its summary, its detail (bold
// Greek, plain Japanese) and its difficulty changed, saved with OK; the program ended, and a
// new process of the built program opened and closed the project. The file (or database)
// holds each change, the requirement one revision more, and nothing else differs.
TEST_P(RecordsJourney, AnEditedRequirementIsKeptExactly) {
  const std::string element = Sql(
      "select o.Object_ID from t_object o join t_objectproperties p on p.Object_ID = o.Object_ID where "
      "p.Property = 'RequirementID' and p.Value = '00002'");
  ASSERT_FALSE(element.empty());
  const std::string name = Shown(Sql("select Name from t_object where Object_ID = " + element));
  const std::set<std::string> elementTables{"t_object", "t_objectproperties", "t_objectconstraint"};
  const std::vector<std::string> rowsBefore = Rows(element, elementTables);
  const std::map<std::string, std::string> rowBefore = ElementRow(element), tagsBefore = Tags(element);
  const std::string revisions = "select count(*) from t_objectconstraint where Object_ID = " + element;
  const int revisionsBefore = std::stoi(Sql(revisions));
  const std::string revisionRows = "select * from t_objectconstraint where Object_ID = " + element;
  const std::string earlierRevisions = Sql(revisionRows);

  ASSERT_NO_FATAL_FAILURE(Start());
  CDorvaneTreeCtrl* tree = ProjectTree(*Frame());
  ASSERT_TRUE(tree);
  const QModelIndex node = NodeNamed(*tree, name);
  ASSERT_TRUE(node.isValid());
  const QString summaryText = QString::fromUtf8("Ο έλεγχος της θύρας 扉の確認");
  QString difficulty;
  RunWithDialog<QDialog>(
      [&] { QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Centre(*tree, node)); },
      InWindow([&](CRequestDialog& window) {
        auto* summary = dynamic_cast<CRequestOutline*>(window.GetRequest()->Page(0));
        ASSERT_TRUE(summary);
        summary->Summary()->selectAll();
        TypeText(summary->Summary(), summaryText);
        CRequestDetail* detail = ShowTab<CRequestDetail>(window, "Detail");
        ASSERT_TRUE(detail);
        CXRichEditCtrl& pane = *detail->Pane();
        QToolBar* bar = pane.findChild<QToolBar*>("133");
        ASSERT_TRUE(bar);
        QAction* bold = bar->findChild<QAction*>("1435");
        ASSERT_TRUE(bold);
        pane.Editor()->setFocus();
        pane.Editor()->selectAll();
        QTest::keyClick(pane.Editor(), Qt::Key_Delete);
        QTest::mouseClick(bar->widgetForAction(bold), Qt::LeftButton);
        TypeText(pane.Editor(), QString::fromUtf8("Κρίσιμο"));
        QTest::mouseClick(bar->widgetForAction(bold), Qt::LeftButton);
        TypeText(pane.Editor(), QString::fromUtf8(" 日本語の詳細"));
        QComboBox& levels = *detail->Difficulty();
        difficulty = levels.itemText((levels.currentIndex() + 1) % levels.count());
        Pick(levels, difficulty);
        ClickButton(window, "1");
      }));
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
  Quit();
  ASSERT_EQ(RunProgramOnce(), std::optional<int>(0));

  EXPECT_EQ(Shown(Sql("select Name from t_object where Object_ID = " + element)), summaryText.toStdString());
  const std::string note = Sql("select Note from t_object where Object_ID = " + element);
  EXPECT_NE(note.find("<b>Κρίσιμο</b>"), std::string::npos) << note;
  EXPECT_NE(note.find(" 日本語の詳細"), std::string::npos) << note;
  EXPECT_EQ(note.find("日本語の詳細</b>"), std::string::npos) << "the Japanese is not bold: " << note;
  EXPECT_EQ(Sql("select pdata3 from t_object where Object_ID = " + element), difficulty.toStdString());
  EXPECT_EQ(std::stoi(Sql(revisions)), revisionsBefore + 1) << "one revision more";
  // The earlier revisions are kept as they were.
  const std::string revisionDifference = testing::Difference(earlierRevisions, Sql(revisionRows));
  EXPECT_EQ(revisionDifference.find("- "), std::string::npos) << revisionDifference;

  // The requirement's row and tags differ in what the user changed and what a save records.
  EXPECT_EQ(Changed(rowBefore, ElementRow(element)), (std::set<std::string>{"name", "note", "pdata3", "modifieddate"}));
  // Of the tags it had, the save changed those it records; the sample's requirement holds every
  // tag the library writes on a save, so none is added.
  const std::map<std::string, std::string> tagsAfter = Tags(element);
  std::map<std::string, std::string> kept, added;
  for (const auto& [tag, value] : tagsAfter) (tagsBefore.count(tag) ? kept : added)[tag] = value;
  EXPECT_EQ(Changed(tagsBefore, kept), (std::set<std::string>{"LastModifiedDate", "LastModifiedUser"}));
  EXPECT_EQ(added, (std::map<std::string, std::string>{}));
  // Every other row of every table is as it was.
  const std::vector<std::string> rowsAfter = Rows(element, elementTables);
  EXPECT_EQ(testing::Difference(Join(rowsBefore), Join(rowsAfter)), "");
}

INSTANTIATE_TEST_SUITE_P(Project, RecordsJourney, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Server" : "File"; });

// A package and a requirement made in the program; the requirement moved by Cut and Paste and
// by the mouse, deleted into the trash with deletion on, dragged back out of the trash node,
// and deleted for good once the trash is off. Each step is read in the file.
TEST_F(Journey, ARequirementIsMadeMovedDeletedAndTakenBackFromTheTrash) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ChooseWithDialog<COptionDialog>("T&ools", kProjectOptions, [&](COptionDialog& sheet) {
    SetProjectOptions(sheet, {{kCanDeleteBox, true}, {kDeleteRequirementsBox, true}, {kUseTrashBox, true}, {kShowTrashBox, true}});
  });
  CDorvaneTreeCtrl* tree = ProjectTree(*Frame());
  ASSERT_TRUE(tree);

  // The package, below the root package.
  Click(*tree, tree->model()->index(0, 0));
  RunWithDialog<CPackagePropertyDialog>([&] { ASSERT_TRUE(Choose("&Requirement", kNewPackage)); },
                                        [&](CPackagePropertyDialog& dialog) {
                                          TypeText(dialog.NameEdit(), QString::fromUtf8("Παραλαβή 受入"));
                                          QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
                                        });
  const std::string package = Sql("select Package_ID from t_package where Name = 'Παραλαβή 受入'");
  ASSERT_FALSE(package.empty()) << "the new package is in the file";

  // The requirement in it takes the next ID of the project's scheme.
  Click(*tree, NodeNamed(*tree, "Παραλαβή 受入"));
  QString shownId;
  RunWithDialog<QDialog>([&] { ASSERT_TRUE(Choose("&Requirement", kNewRequirement)); },
                                InWindow([&](CRequestDialog& window) {
                                  auto* summary = dynamic_cast<CRequestOutline*>(window.GetRequest()->Page(0));
                                  ASSERT_TRUE(summary);
                                  shownId = summary->Id()->text();
                                  TypeText(summary->Summary(), "Goods are counted on arrival");
                                  ClickButton(window, "1");
                                }));
  const std::string id = Sql("select Object_ID from t_object where Name like '%Goods are counted on arrival'");
  ASSERT_FALSE(id.empty()) << "the new requirement is in the file";
  EXPECT_EQ(Sql("select Package_ID from t_object where Object_ID = " + id), package);
  EXPECT_EQ(Sql(TagSql(id, "RequirementID")), "00031");
  EXPECT_EQ(shownId.toStdString(), "00031") << "the new window showed the number the requirement got";
  auto packageOf = [&] { return Sql("select Package_ID from t_object where Object_ID = " + id); };
  // Opened again, its window shows the ID as the project's scheme makes it.
  QString storedId;
  const QModelIndex made = NodeNamed(*tree, "Goods are counted on arrival");
  RunWithDialog<QDialog>([&] { QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Centre(*tree, made)); },
                         InWindow([&](CRequestDialog& window) {
                           auto* summary = dynamic_cast<CRequestOutline*>(window.GetRequest()->Page(0));
                           ASSERT_TRUE(summary);
                           storedId = summary->Id()->text();
                         }));
  EXPECT_EQ(storedId.toStdString(), "REQ00031");

  // Cut, then Paste on the first package of the sample.
  const std::string other = Sql(
      "select p.Package_ID from t_package p join t_package r on r.Package_ID = p.Parent_ID where r.Name = "
      "'Requirements' and p.Package_ID <> " + package + " order by p.TPos, p.Package_ID limit 1");
  const std::string otherName = Sql("select Name from t_package where Package_ID = " + other);
  Click(*tree, NodeNamed(*tree, "Goods are counted on arrival"));
  ASSERT_TRUE(Choose("&Edit", kCut));
  Click(*tree, NodeNamed(*tree, otherName));
  ASSERT_TRUE(Choose("&Edit", kPaste));
  EXPECT_EQ(packageOf(), other) << "pasted into " << otherName;

  // Dragged back onto the new package.
  ASSERT_NO_FATAL_FAILURE(
      Drag(*Frame(), *tree, NodeNamed(*tree, "Goods are counted on arrival"), NodeNamed(*tree, "Παραλαβή 受入")));
  EXPECT_EQ(packageOf(), package) << "dragged onto the new package";

  // Deleted: into the trash, which the tree shows.
  const std::string trashSql =
      "select Package_ID from t_package where tl_guid = (select Value from t_objectproperties where Property = "
      "'TrashPackageID')";
  boxes_->Answer("Are you sure", win::IDYES);
  Click(*tree, NodeNamed(*tree, "Goods are counted on arrival"));
  ASSERT_TRUE(Choose("&Edit", kDelete));
  const std::string trash = Sql(trashSql);
  ASSERT_FALSE(trash.empty()) << "the project's trash package";
  EXPECT_EQ(packageOf(), trash) << "in the trash " << ::testing::PrintToString(boxes_->Texts());
  QModelIndex trashNode;
  for (int row = 0; row < tree->model()->rowCount(); ++row)
    if (tree->model()->index(row, 0).data(ProjectTreeModel::KindRole).toInt() == static_cast<int>(ProjectTreeModel::Kind::Trash))
      trashNode = tree->model()->index(row, 0);
  ASSERT_TRUE(trashNode.isValid()) << "the tree shows the trash";
  tree->expand(trashNode);
  QModelIndex inTrash;
  for (int row = 0; row < tree->model()->rowCount(trashNode); ++row)
    if (tree->model()->index(row, 0, trashNode).data().toString().endsWith("Goods are counted on arrival"))
      inTrash = tree->model()->index(row, 0, trashNode);
  ASSERT_TRUE(inTrash.isValid()) << "the requirement under the trash node";

  // Dragged out of the trash onto the sample's package.
  ASSERT_NO_FATAL_FAILURE(Drag(*Frame(), *tree, inTrash, NodeNamed(*tree, otherName)));
  EXPECT_EQ(packageOf(), other) << "out of the trash";

  // With the trash off, a delete is for good.
  ChooseWithDialog<COptionDialog>("T&ools", kProjectOptions, [&](COptionDialog& sheet) {
    SetProjectOptions(sheet, {{kUseTrashBox, false}});
  });
  boxes_->Answer("Are you sure", win::IDYES);
  Click(*tree, NodeNamed(*tree, "Goods are counted on arrival"));
  ASSERT_TRUE(Choose("&Edit", kDelete));
  EXPECT_EQ(Sql("select count(*) from t_object where Object_ID = " + id), "0");
  EXPECT_EQ(Sql("select count(*) from t_objectproperties where Object_ID = " + id), "0");
  Quit();
  EXPECT_EQ(Sql("select count(*) from t_object where Package_ID = " + package), "0") << "the new package is empty";
}

// Approval withdrawn: a requirement and one that depends on it are finished and approved in
// the program; unlocking the first, and agreeing to what that does, sends the dependant back
// to review in the file.
TEST_F(Journey, UnlockingAnApprovedRequirementSendsItsDependantBackToReview) {
  // A dependency from B ends at A: B depends on A. Neither is at a status that locks it yet.
  const std::string pair = Sql(
      "select c.End_Object_ID || ' ' || c.Start_Object_ID from t_connector c join t_object a on a.Object_ID = "
      "c.End_Object_ID join t_object b on b.Object_ID = c.Start_Object_ID where c.Connector_Type = 'Dependency' and "
      "a.Object_ID <> b.Object_ID and a.Status not in ('Approved', 'Validated') and b.Status not in ('Approved', "
      "'Validated') order by c.Connector_ID limit 1");
  std::istringstream ids(pair);
  std::string a, b;
  ids >> a >> b;
  ASSERT_FALSE(b.empty()) << pair;
  const std::string nameOfA = Shown(Sql("select Name from t_object where Object_ID = " + a));
  const std::string nameOfB = Shown(Sql("select Name from t_object where Object_ID = " + b));
  // The statuses of the project's options, or the program's own when it has none.
  std::string finished = Sql("select Value from t_objectproperties where Property = 'FinishStatus'");
  std::string initial = Sql("select Value from t_objectproperties where Property = 'InitialStatus'");
  std::string approved = Sql("select Value from t_objectproperties where Property = 'ApproveStatus'");
  if (finished.empty()) finished = "Validated";
  if (approved.empty()) approved = "Approved";
  if (initial.empty()) initial = "Proposed";

  ASSERT_NO_FATAL_FAILURE(Start());
  CDorvaneTreeCtrl* tree = ProjectTree(*Frame());
  ASSERT_TRUE(tree);
  // Each is given the finish status in its window, then approved through the Approval dialog.
  for (const std::string& name : {nameOfA, nameOfB}) {
    const QModelIndex node = NodeNamed(*tree, name);
    ASSERT_TRUE(node.isValid());
    boxes_->Answer("If you assign this status", win::IDYES);
    RunWithDialog<QDialog>([&] { QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Centre(*tree, node)); },
                                  InWindow([&](CRequestDialog& window) {
                                    auto* summary = dynamic_cast<CRequestOutline*>(window.GetRequest()->Page(0));
                                    ASSERT_TRUE(summary);
                                    Pick(*summary->Status(), QString::fromStdString(finished));
                                    ClickButton(window, "1");
                                  }));
    Click(*tree, NodeNamed(*tree, name));
    ChooseWithDialog<CApproveDialog>("&Requirement", kApproval, [&](CApproveDialog& dialog) { ClickButton(dialog, "1170"); });
  }
  for (const std::string& id : {a, b}) {
    EXPECT_EQ(Sql(TagSql(id, "IsApproved")), "True") << id;
    EXPECT_EQ(Sql("select Status from t_object where Object_ID = " + id), approved) << id;
  }

  // A's window: the lock cleared, and the question that it sends its dependants to review
  // answered Yes. The window saves at once.
  boxes_->Answer("If you unlock this requirement", win::IDYES);
  const QModelIndex nodeOfA = NodeNamed(*tree, nameOfA);
  RunWithDialog<QDialog>([&] { QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Centre(*tree, nodeOfA)); },
                                InWindow([&](CRequestDialog& window) {
                                  auto* summary = dynamic_cast<CRequestOutline*>(window.GetRequest()->Page(0));
                                  ASSERT_TRUE(summary);
                                  CDorvaneColorCheckBox& lock = *summary->Lock();
                                  ASSERT_TRUE(lock.isChecked() && lock.isEnabled());
                                  QTest::mouseClick(&lock, Qt::LeftButton, {}, QPoint(4, lock.height() / 2));
                                  // The window saves once the click has been delivered.
                                  QApplication::processEvents();
                                  ClickButton(window, "2");
                                }));
  // What was asked: the lock that the finish status brings, twice, and what the unlock does.
  std::vector<std::string> asked;
  for (const std::string& text : boxes_->Texts()) asked.push_back(text.substr(0, 30));
  EXPECT_EQ(asked, (std::vector<std::string>{"If you assign this status, the", "If you assign this status, the",
                                             "If you unlock this requirement"}));
  Quit();

  EXPECT_EQ(Sql(TagSql(a, "IsApproved")), "False");
  EXPECT_EQ(Sql(TagSql(a, "ApprovedUser")), "");
  EXPECT_EQ(Sql("select Status from t_object where Object_ID = " + a), initial);
  // The dependant: back in review, no longer approved nor locked, at the initial status.
  EXPECT_EQ(Sql(TagSql(b, "IsReconsider")), "True");
  EXPECT_EQ(Sql(TagSql(b, "IsApproved")), "False");
  EXPECT_EQ(Sql("select Status from t_object where Object_ID = " + b), initial);
}

// A server of the test's own stopped while the Requirement window holds a change: the save
// answers with the lost connection's words and the advice to reload, nothing of it is stored;
// once the server is back File > Reload gives a session in which the same save is stored.
class CrashServerInTheProgram : public RecordsJourney {
 protected:
  void SetUp() override {
    Journey::SetUp();
    valdo::testsupport::PgServer::StartOwn();  // it stops its server
    ASSERT_NO_FATAL_FAILURE(UseServerProject());
  }
};

TEST_P(CrashServerInTheProgram, ASaveDuringTheStopIsRefusedWholeAndAReloadSavesIt) {
  const std::string element = Sql(
      "select o.Object_ID from t_object o join t_objectproperties p on p.Object_ID = o.Object_ID where "
      "p.Property = 'RequirementID' and p.Value = '00002'");
  ASSERT_FALSE(element.empty());
  const std::string stored = Sql("select Name from t_object where Object_ID = " + element);
  const std::string name = Shown(stored);
  const std::set<std::string> none;
  std::vector<std::string> rowsBefore;
  const QString changed = QString::fromUtf8("Geprüft nach dem Halt");
  valdo::testsupport::PgServer& pg = valdo::testsupport::PgServer::Get();

  // The user's change and OK in the Requirement window opened from the tree; the server stops
  // before the OK when asked (the window holds the requirement's lock by then).
  auto saveInTheWindow = [&](bool stop) {
    CDorvaneTreeCtrl* tree = ProjectTree(*Frame());
    ASSERT_TRUE(tree);
    const QModelIndex node = NodeNamed(*tree, name);
    ASSERT_TRUE(node.isValid());
    RunWithDialog<QDialog>([&] { QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Centre(*tree, node)); },
                           InWindow([&](CRequestDialog& window) {
                             auto* summary = dynamic_cast<CRequestOutline*>(window.GetRequest()->Page(0));
                             ASSERT_TRUE(summary);
                             summary->Summary()->selectAll();
                             TypeText(summary->Summary(), changed);
                             if (!stop) return ClickButton(window, "1");
                             rowsBefore = Rows(element, none);
                             pg.Stop(true);
                             ClickButton(window, "1");
                           }));
  };

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(saveInTheWindow(true));
  const std::vector<std::string> shown = boxes_->Texts();
  ASSERT_FALSE(shown.empty()) << "the refused save says so";
  // The editor's "Error occurred.(<the library's words>)".
  const std::string& refusal = shown.front();
  const std::string words = refusal.substr(refusal.find('(') + 1);
  EXPECT_TRUE(valdo::modeltool::storage::NamesLostConnection(words)) << refusal;
  EXPECT_NE(refusal.find("Reload the project (File > Reload)."), std::string::npos) << refusal;

  pg.Start();
  EXPECT_EQ(Sql("select Name from t_object where Object_ID = " + element), stored);
  ASSERT_FALSE(rowsBefore.empty());
  EXPECT_EQ(testing::Difference(Join(rowsBefore), Join(Rows(element, none))), "") << "nothing of the save is stored";

  boxes_ = std::make_unique<testing::MessageBoxes>();
  ASSERT_TRUE(Choose("&File", 32771)) << "File > Reload";
  ASSERT_EQ(Frame()->CurrentProject(), project_);
  ASSERT_NO_FATAL_FAILURE(saveInTheWindow(false));
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
  EXPECT_EQ(Shown(Sql("select Name from t_object where Object_ID = " + element)), changed.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Server, CrashServerInTheProgram, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Stopped"); });

}  // namespace dorvane::journey_records
