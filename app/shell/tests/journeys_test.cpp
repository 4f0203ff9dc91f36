// Journeys of the lists and the options.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "apptesting.h"
#include "dialogdriving.h"
#include "journey.h"
#include "lists/listcheckcells.h"
#include "lists/listrequirementdialog.h"
#include "lists/listrequirementrecord.h"
#include "options/optiondialog.h"
#include "options/optionpage.h"
#include "search/searchreqdialog.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "tessaly/types.h"
#include "trees/treedialog.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportcontrol.h"

namespace dorvane::journey_lists {

using journey::Journey;

constexpr uint32_t kRequirementList = 32789, kFilterList = 32784, kProjectOptions = 32823, kLocalOptions = 32922;

// The box with that control number on a page of the sheet, the page brought forward first as
// the user's click on its tab would.
QCheckBox* Box(COptionDialog& sheet, int page, const char* id) {
  sheet.SetActivePage(page);
  OptionPage* p = sheet.Page(page);
  QCheckBox* box = p ? p->findChild<QCheckBox*>(id) : nullptr;
  EXPECT_NE(box, nullptr) << "page " << page << " box " << id;
  return box;
}

constexpr int kGeneralFeaturesPage = 4, kLookPage = 0;
constexpr const char* kConfirmDeleteBox = "1132";  // project option ConfirmDelete
constexpr const char* kWordWrapBox = "1383";       // local option WordWrap

// Options: a project option and a local option changed through their sheets are there when a
// new process of the program has opened the project and ended, and the sheets show them again.
// The program's windows show its icon: the application's, small and large.
TEST_F(Journey, TheProgramsWindowsShowItsIcon) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(16, 16).isNull());
  EXPECT_GE(icon.availableSizes().size(), 2) << "the small and the large picture";
  EXPECT_FALSE(Frame()->windowIcon().isNull());
  EXPECT_EQ(Frame()->windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(Journey, OptionsAreKeptAcrossANewProcess) {
  ASSERT_NO_FATAL_FAILURE(Start());
  bool confirmDelete = false, wordWrap = false;
  ChooseWithDialog<COptionDialog>("T&ools", kProjectOptions, [&](COptionDialog& sheet) {
    QCheckBox* box = Box(sheet, kGeneralFeaturesPage, kConfirmDeleteBox);
    ASSERT_TRUE(box && box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    confirmDelete = box->isChecked();
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  });
  ChooseWithDialog<COptionDialog>("T&ools", kLocalOptions, [&](COptionDialog& sheet) {
    QCheckBox* box = Box(sheet, kLookPage, kWordWrapBox);
    ASSERT_TRUE(box && box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    wordWrap = box->isChecked();
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  });
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
  Quit();

  const std::string confirmText = confirmDelete ? "TRUE" : "FALSE", wrapText = wordWrap ? "true" : "false";
  auto stored = [&] {
    return std::make_pair(Sql("select upper(Value) from t_objectproperties where Property = 'ConfirmDelete'"),
                          RegistryText());
  };
  auto [inFile, registry] = stored();
  EXPECT_EQ(inFile, confirmText) << "the project option in the file";
  EXPECT_NE(registry.find("\"wordwrap\"=\"" + wrapText), std::string::npos) << registry;

  ASSERT_EQ(RunProgramOnce(), std::optional<int>(0));
  std::tie(inFile, registry) = stored();
  EXPECT_EQ(inFile, confirmText) << "the new process kept the project option";
  EXPECT_NE(registry.find("\"wordwrap\"=\"" + wrapText), std::string::npos) << "the new process kept the local option";

  // And the program shows them again.
  ASSERT_NO_FATAL_FAILURE(Start());
  ChooseWithDialog<COptionDialog>("T&ools", kProjectOptions, [&](COptionDialog& sheet) {
    QCheckBox* box = Box(sheet, kGeneralFeaturesPage, kConfirmDeleteBox);
    EXPECT_TRUE(box && box->isChecked() == confirmDelete);
  });
  ChooseWithDialog<COptionDialog>("T&ools", kLocalOptions, [&](COptionDialog& sheet) {
    QCheckBox* box = Box(sheet, kLookPage, kWordWrapBox);
    EXPECT_TRUE(box && box->isChecked() == wordWrap);
  });
}


// The summary of each row of a list, in the order shown.
std::vector<QString> Summaries(CListRequirementDialog& list) {
  std::vector<QString> out;
  valdo::ui::ReportControl& control = *list.GetReportControl();
  for (int i = 0; i < control.rowCount(); ++i)
    if (auto* row = dynamic_cast<CListRequirementRecord*>(control.row(i)))
      out.push_back(QString::fromStdString(row->Requirement().get_Name()));
  return out;
}

// A click in the middle of a cell of the row shown at that position.
void ClickCell(valdo::ui::ReportControl& control, int row, valdo::ui::ReportColumn* column) {
  QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, control.cellRect(control.row(row), column).center());
}

int TickedRows(CListColumnCheckBox& column, int rows) {
  int ticked = 0;
  for (int i = 0; i < rows; ++i)
    if (CListRecordItemCheckBox* cell = column.CellOf(i); cell && cell->isChecked()) ++ticked;
  return ticked;
}

constexpr int kListLookPage = 1;
constexpr const char* kListCheckBoxBox = "1392";  // local option ListCheckBox

// Lists: every list of the List menu opens; the requirement list sorts by a header click,
// filters, takes ticks whose count its header keeps, also when its rows are made again after
// an import, and an edit in a cell reaches the project file.
TEST_F(Journey, ListsSortFilterTickAndEditInPlace) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ChooseWithDialog<COptionDialog>("T&ools", kLocalOptions, [&](COptionDialog& sheet) {
    QCheckBox* box = Box(sheet, kListLookPage, kListCheckBoxBox);
    ASSERT_TRUE(box);
    if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  });

  // Each list the menu offers opens as a page of its own.
  std::vector<uint32_t> offered, opened;
  for (QAction* item : OpenMenu("&List")->actions()) {
    if (!item->objectName().startsWith("cmd")) continue;
    const uint32_t command = item->objectName().mid(3).toUInt();
    offered.push_back(command);
    const int pages = Frame()->GetMainView()->PageCount();
    if (!Choose("&List", command)) continue;
    if (Frame()->GetMainView()->PageCount() == pages + 1 && CurrentList()) opened.push_back(command);
    else ADD_FAILURE() << "command " << command << " opened no list";
  }
  EXPECT_EQ(offered.size(), 18u);
  // Only the lists of a chosen requirement (its destinations, its sources) or member wait.
  std::set<uint32_t> waiting(offered.begin(), offered.end());
  for (uint32_t command : opened) waiting.erase(command);
  EXPECT_EQ(waiting, (std::set<uint32_t>{32843, 32844, 32847}));
  // A requirement clicked in the project tree: its destinations and its sources list too. The
  // commands above opened trees of their own: the requirement is chosen in the project tree.
  Frame()->GetLeftView()->SelectTab(0);
  QApplication::processEvents();
  auto* tree = dynamic_cast<CTreeDialog*>(Frame()->GetLeftView()->CurrentTree());
  ASSERT_TRUE(tree);
  CDorvaneTreeCtrl& treeCtrl = *tree->Tree();
  treeCtrl.expandAll();
  bool onRequirement = false;
  for (QModelIndex at = treeCtrl.model()->index(0, 0); at.isValid() && !onRequirement; at = treeCtrl.indexBelow(at)) {
    // A package whose children are packages shows them as it opens, as the user opens it.
    treeCtrl.expand(at);
    QApplication::processEvents();
    treeCtrl.scrollTo(at);
    QTest::mouseClick(treeCtrl.viewport(), Qt::LeftButton, {}, journey::OnNodeText(treeCtrl, at));
    onRequirement = tessaly::ObjectTypeOf(Frame()->GetLeftView()->GetSelectedElement()) == tessaly::TypeRequirement;
  }
  ASSERT_TRUE(onRequirement) << "no requirement in the tree";
  for (uint32_t command : {32843u, 32844u}) {
    const int pages = Frame()->GetMainView()->PageCount();
    EXPECT_TRUE(Choose("&List", command)) << command;
    EXPECT_EQ(Frame()->GetMainView()->PageCount(), pages + 1) << command;
  }
  // Back on the project's root: the requirement list holds the whole project.
  treeCtrl.scrollToTop();
  QTest::mouseClick(treeCtrl.viewport(), Qt::LeftButton, {}, journey::OnNodeText(treeCtrl, treeCtrl.model()->index(0, 0)));

  ASSERT_TRUE(Choose("&List", kRequirementList));
  CListRequirementDialog* list = CurrentList();
  ASSERT_TRUE(list);
  valdo::ui::ReportControl& control = *list->GetReportControl();
  const int all = control.rowCount();
  EXPECT_EQ(std::to_string(all), Sql("select count(*) from t_object where Stereotype = 'requirement' or Object_Type = 'Requirement'"));
  ASSERT_GE(all, 3);

  // A click on the summary header sorts by it, a second reverses.
  valdo::ui::ReportColumn* summary = control.findColumn("178");
  ASSERT_TRUE(summary);
  QHeaderView* header = control.header();
  const QPoint headerAt(header->sectionViewportPosition(summary->index()) + header->sectionSize(summary->index()) / 2,
                        header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, headerAt);
  std::vector<QString> up = Summaries(*list);
  ASSERT_EQ(static_cast<int>(up.size()), all);
  auto caseless = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end(), caseless)) << up.front().toStdString();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, headerAt);
  std::vector<QString> down = Summaries(*list);
  EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend(), caseless)) << down.front().toStdString();

  // Filter List on one summary: that row alone.
  const QString wanted = up[1];
  ChooseWithDialog<CSearchReqDialog>("&Search", kFilterList, [&](CSearchReqDialog& d) {
    testing::Set(d, "1155", "1014", wanted);
    testing::Click(d, "1");
  });
  ASSERT_EQ(CurrentList(), list);
  EXPECT_EQ(Summaries(*list), std::vector<QString>{wanted});

  // Ticks on a fresh list of the whole project: the header counts what is ticked.
  ASSERT_TRUE(Choose("&List", kRequirementList));
  list = CurrentList();
  ASSERT_TRUE(list);
  valdo::ui::ReportControl& rows = *list->GetReportControl();
  CListColumnCheckBox* check = CListColumnCheckBox::Find(rows);
  ASSERT_TRUE(check) << "the option shows the tick column";
  for (int row : {0, 2}) ClickCell(rows, row, check);
  EXPECT_EQ(TickedRows(*check, rows.rowCount()), 2);
  EXPECT_EQ(check->GetCheckedCount(), 2);
  ASSERT_TRUE(list->GetCheckedRequirementIds());
  EXPECT_EQ(list->GetCheckedRequirementIds()->size(), 2u);

  // An edit in the summary cell of the second row: the file holds the new summary.
  valdo::ui::ReportColumn* name = rows.findColumn("178");
  ASSERT_TRUE(name);
  auto* edited = dynamic_cast<CListRequirementRecord*>(rows.row(1));
  ASSERT_TRUE(edited);
  const std::string guid = edited->Requirement().get_GUID();
  ClickCell(rows, 1, name);  // the list edits on a click
  QLineEdit* editor = rows.viewport()->findChild<QLineEdit*>();
  if (!editor) editor = rows.findChild<QLineEdit*>();
  ASSERT_TRUE(editor && editor->isVisible()) << "no editor in the cell";
  editor->selectAll();
  QTest::keyClicks(editor, "Edited in the list");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  const std::string stored = Sql("select Name from t_object where tl_guid = '" + guid + "'");
  EXPECT_NE(stored.find("Edited in the list"), std::string::npos) << stored;
  EXPECT_EQ(check->GetCheckedCount(), TickedRows(*check, rows.rowCount()));

  // The rows made again, as at the end of an import: the header's count is that of the ticks.
  CDorvaneHint imported;
  Frame()->UpdateAllViews(hint::kRowsImported, &imported);
  QApplication::processEvents();
  check = CListColumnCheckBox::Find(rows);
  ASSERT_TRUE(check);
  EXPECT_EQ(check->GetCheckedCount(), TickedRows(*check, rows.rowCount()));
  const std::optional<std::vector<int32_t>> ticked = list->GetCheckedRequirementIds();
  EXPECT_EQ(ticked ? static_cast<int>(ticked->size()) : 0, TickedRows(*check, rows.rowCount()));
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
}

// Every row the program writes, counted by triggers of the project's own: the table, what was
// done, and for an element or a tagged value its name.
class WritesJourney : public Journey, public ::testing::WithParamInterface<bool> {
 protected:
  void CountWrites() {
    if (OnServer()) {
      // A function of its own for each table that names its rows: a record has only its own fields.
      auto function = [](const char* name, const char* what) {
        return std::string("create function ") + name + "() returns trigger language plpgsql as $$ begin insert into "
               "tl_written(what) values (TG_TABLE_NAME || ' ' || lower(TG_OP)" + what + "); return null; end $$;";
      };
      Sql("create table tl_written(n serial primary key, what text);" + function("tl_written", "") +
          function("tl_written_object", " || ' ' || coalesce(NEW.name, OLD.name)") +
          function("tl_written_tag", " || ' ' || coalesce(NEW.property, OLD.property)") +
          "do $$ declare t text; begin for t in select table_name from information_schema.tables where table_schema = "
          "current_schema() and table_name like 't\\_%' loop execute format('create trigger tl_written after insert or "
          "update or delete on %I for each row execute function %s()', t, case t when 't_object' then "
          "'tl_written_object' when 't_objectproperties' then 'tl_written_tag' else 'tl_written' end); end loop; end $$;");
      return;
    }
    std::string script = "create table tl_written(n integer primary key, what text);";
    std::string tables = Sql("select name from sqlite_master where type = 'table' and name like 't\\_%' escape '\\'");
    for (size_t at = 0; at < tables.size();) {
      size_t end = tables.find('\n', at);
      if (end == std::string::npos) end = tables.size();
      const std::string t = tables.substr(at, end - at);
      at = end + 1;
      for (const char* op : {"insert", "update", "delete"}) {
        const std::string row = std::string(op) == "delete" ? "old" : "new";
        const std::string name = t == "t_objectproperties" ? " || ' ' || " + row + ".Property"
                                 : t == "t_object"         ? " || ' ' || " + row + ".Name"
                                                           : "";
        script += "create trigger tl_written_" + t + "_" + op + " after " + op + " on " + t +
                  " begin insert into tl_written(what) values('" + t + " " + op + "'" + name + "); end;";
      }
    }
    Sql(script);
  }
  std::string Written() { return Sql("select what from tl_written order by n"); }
};

// The open of a project that holds what an open stores (the shipped sample) writes nothing: the
// options, the special packages and their locks are there already; nor does looking at it
// through every list and tree the menus offer. The close writes only the session's traces: the
// user's login time and the day's statistics.
TEST_P(WritesJourney, TheOpenAndTheListsAndTreesOfTheSampleWriteNothingAndTheCloseOnlyTheSessionsTraces) {
  if (GetParam()) ASSERT_NO_FATAL_FAILURE(UseServerProject());
  ASSERT_NO_FATAL_FAILURE(CountWrites());
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Written(), "") << "at the open";

  // A command that asks first (a custom tree) is answered with Cancel.
  QTimer cancel;
  QObject::connect(&cancel, &QTimer::timeout, [] {
    if (QApplication::activeModalWidget()) testing::CloseOpenDialogs();
  });
  cancel.start(50);
  std::string shown;
  for (const char* menu : {"&List", "&Tree"}) {
    QMenu* items = OpenMenu(menu);
    ASSERT_NE(items, nullptr);
    for (QAction* item : items->actions()) {
      if (item->isSeparator() || item->menu() || !item->isEnabled()) continue;
      shown += item->text().toStdString() + "; ";
      item->trigger();
      QApplication::processEvents();
      EXPECT_EQ(Written(), "") << "after " << shown;
    }
  }
  EXPECT_NE(shown.find("&Package List"), std::string::npos) << shown;
  Quit();
  // The login time is an option: the information element is unlocked and stored around it, and
  // locked again.
  const std::string info = "t_object update ##DorvaneInfo##\n";
  const std::string day = Sql(OnServer() ? "select to_char(now(), 'YYYY/MM/DD')"
                                         : "select strftime('%Y/%m/%d', 'now', 'localtime')");
  EXPECT_EQ(Written(), info + info + "t_objectproperties insert LastLoginDateTime_" + testing::LoginName() + "\n" +
                           info + "t_objectproperties insert " + day);
}

INSTANTIATE_TEST_SUITE_P(Project, WritesJourney, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Server" : "File"; });

}  // namespace dorvane::journey_lists
