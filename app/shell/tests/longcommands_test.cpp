// The long commands through the program as it starts (every part's commands, the real
// data-access module) on a copy of the shipped sample: while each runs, a 0 ms timer
// started before it fires, its progress window is among the top-level windows, and a key of
// another command pressed then starts nothing. No time limit: the fixture is small, the
// checks are about what happens between the steps; the sample holds enough for several.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "baselines/baselinedialog.h"
#include "baselines/baselineregistration.h"
#include "baselines/baselineresult.h"
#include "controls/confirmrenumbering.h"
#include "controls/progresswindow.h"
#include "controls/xedit.h"
#include "controls/replacedialog.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "docoutput/outdocumentdialog.h"
#include "exchange/inoutlistdialog.h"
#include "journey.h"
#include "lists/listdorvanerecord.h"
#include "lists/listrequirementdialog.h"
#include "matrix/gridview.h"
#include "ui/grid/gridcontrol.h"
#include "multiedit/requirementattributes.h"
#include "ui/optiontree/optiontree.h"
#include "ui/report/reportcontrol.h"
#include "modeltool/storage/fixture.h"
#include "options/optiondialog.h"
#include "options/optionstatus.h"
#include "platform/rtf/plaintext.h"
#include "resources/stringtable.h"
#include "shell/commands/multideleteconfirm.h"
#include "shell/commands/registry.h"
#include "shell/dialogs/usecasetools.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "tessaly/elementlist.h"
#include "tessaly/idcounter.h"
#include "tessaly/projectlists.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "trees/packagedialog.h"
#include "trees/projecttreemenus.h"
#include "trees/projecttreemodel.h"
#include "trees/projectview.h"
#include "trees/treedialog.h"

namespace dorvane {
namespace {

// What the watch saw while the command ran.
struct Seen {
  int fires = 0;
  bool firedAfterAStep = false;
  bool progressShown = false;
  bool keyPressed = false;
  bool keyStartedCommand = false;
};

class LongCommandTest : public journey::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    StartInFront();
  }
  // The program started on the project, its main window in front as a user works in it.
  void StartInFront() {
    ASSERT_NO_FATAL_FAILURE(Start());
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame(), 30000));
    CountNextTabRuns();
  }

  CDorvaneData& Data() const { return *app_->Data(); }
  CProjectView& ProjectTree() const {
    auto* view = dynamic_cast<CProjectView*>(Frame()->GetLeftView()->CurrentTree());
    if (!view) throw std::runtime_error("no project tree page");
    return *view;
  }
  // How often Next Tab ran: its handler counts its runs before it does its work.
  int NextTabRuns() const { return nextTabRuns_; }
  void CountNextTabRuns() {
    CommandTable& commands = Frame()->Registry().commands;
    CommandHandler handler = commands.Find(kNextTab)->handler;
    commands.SetHandler(kNextTab, [this, handler](CMainFrame& f) {
      ++nextTabRuns_;
      if (handler) handler(f);
    });
  }
  // Ctrl+Tab (Next Tab) as the window system hands it to the main window.
  void PressNextTab() const { QTest::keyClick(Frame()->windowHandle(), Qt::Key_Tab, Qt::ControlModifier); }

  // Runs the command with a 0 ms timer that, at each firing, looks for the progress window and
  // presses once the key of another command.
  // A step is done when the progress window counts one (or, for a window with progress lines of
  // its own, when stepDone says so).
  Seen Watch(const std::function<void()>& command, const std::function<bool(QWidget*)>& isProgress = {},
             const std::function<bool()>& stepDone = {}) {
    Seen seen;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++seen.fires;
      if (stepDone ? stepDone() : CProgressWindow::Current() && CProgressWindow::Current()->Done() > 0)
        seen.firedAfterAStep = true;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow() &&
            (isProgress ? isProgress(top) : qobject_cast<CProgressWindow*>(top) != nullptr))
          seen.progressShown = true;
      if (!seen.keyPressed && seen.progressShown) {
        seen.keyPressed = true;
        const auto before = NextTabRuns();
        PressNextTab();
        seen.keyStartedCommand = NextTabRuns() != before;
      }
    });
    timer.start();
    command();
    timer.stop();
    return seen;
  }
  // The key does start its command when nothing runs: the watch would have seen it.
  void ExpectTheKeyWorksWhenIdle() {
    QApplication::processEvents();
    const auto before = NextTabRuns();
    // The main window in front again, as the window manager puts it after a modal window.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame(), 30000));
    PressNextTab();
    QApplication::processEvents();
    EXPECT_NE(NextTabRuns(), before) << "the key starts no command even when idle";
  }
  static void ExpectAlive(const Seen& seen) {
    EXPECT_GE(seen.fires, 1) << "no timer ran before the command returned";
    EXPECT_TRUE(seen.firedAfterAStep) << "no timer ran between the command's steps";
    EXPECT_TRUE(seen.progressShown) << "no progress window while it ran";
    EXPECT_TRUE(seen.keyPressed);
    EXPECT_FALSE(seen.keyStartedCommand) << "a key started another command meanwhile";
  }

  // The renumbering question, whenever it shows, answered with the button of that number.
  static void AnswerRenumbering(QTimer& timer, const QString& button) {
    QObject::connect(&timer, &QTimer::timeout, [button] {
      if (auto* ask = qobject_cast<CConfirmRenumbering*>(QApplication::activeModalWidget()))
        if (auto* choice = ask->findChild<QPushButton*>(button)) choice->click();
    });
    timer.start(10);
  }
  // The requirement list of the whole tree with its editable rows checked (those that also
  // pass the test, when given): their handles.
  std::vector<int32_t> CheckEditableRows(const std::function<bool(int32_t)>& also = {}) {
    CProjectView& view = ProjectTree();
    view.Tree()->setCurrentIndex(view.Model().index(0, 0));
    EXPECT_TRUE(Choose("&List", kRequirementList));
    std::vector<int32_t> checked;
    CListRequirementDialog* list = CurrentList();
    if (!list) return checked;
    valdo::ui::ReportControl& rows = *list->GetReportControl();
    for (int i = 0; i < rows.rowCount(); ++i)
      if (auto* row = dynamic_cast<CListDorvaneRecord*>(rows.row(i));
          row && row->isEditable() && (!also || also(row->GetRequirementId())))
        checked.push_back(row->GetRequirementId());
    for (int32_t handle : checked) list->SetCheckById(handle, true);
    return checked;
  }

  std::vector<std::string> RunListDialog(uint32_t command, const std::string& file, const std::string& specification,
                                         Seen& seen);
  std::string ExportWhileWatched(uint32_t command, const std::string& form);
  std::vector<std::string> TreeRequirements(const std::string& column);
  // The requirements of the tree (all but those of the information package's work and trash).
  std::string RequirementsOfTheTree(const std::string& columns) {
    return Sql("select " + columns + " from t_object o join t_package p on p.Package_ID = o.Package_ID where "
               "o.Object_Type = 'Requirement' and p.Parent_ID not in (select Package_ID from t_package where Name = "
               "'##DorvaneInfo##') order by o.Object_ID;");
  }

  static constexpr uint32_t kGenerateUseCases = 32811, kProjectOptions = 32823, kExportRtf = 32905, kExportHtml = 32775,
                            kReplace = 32921, kEditCheckedAttributes = 32951, kDeleteChecked = 32952,
                            kRequirementsMatrix = 32798, kChangeCheckedCategory = 32975, kDeletePackage = 32848;
  static constexpr uint32_t kNextTab = 32936, kExportCsv = 32774, kImportCsv = 32829, kRequirementList = 32789;
  int nextTabRuns_ = 0;
};

TEST_F(LongCommandTest, ExpandAllOpensEveryLevelWhileTheWindowLives) {
  CProjectView& view = ProjectTree();
  ProjectTreeModel& model = view.Model();
  const QModelIndex root = model.index(0, 0);
  view.Tree()->setCurrentIndex(root);
  const Seen seen = Watch([&] { view.ToolButton(kExpandAll)->trigger(); });
  ExpectAlive(seen);
  // Every node with children is open, and every requirement of the packages has its node.
  int requirements = 0;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    if (model.hasChildren(parent)) EXPECT_TRUE(view.Tree()->isExpanded(parent)) << model.data(parent).toString().toStdString();
    for (int r = 0; r < model.rowCount(parent); ++r) {
      const QModelIndex child = model.index(r, 0, parent);
      if (model.KindOf(child) == ProjectTreeModel::Kind::Requirement) ++requirements;
      walk(child);
    }
  };
  walk(root);
  EXPECT_EQ(std::to_string(requirements), RequirementsOfTheTree("count(*)"));
  ExpectTheKeyWorksWhenIdle();
}

TEST_F(LongCommandTest, EmptyTrashDeletesEverythingWhileTheWindowLives) {
  DorvaneSession& session = Frame()->Session();
  session.OptionMap["CanDelete"] = "true";
  session.OptionMap["UseTrash"] = "true";
  // The first two packages with their requirements and sub-packages into the trash.
  auto packages = Data().GetRootPackage()->GetChildList();
  std::vector<valdo::com::ComPtr<tessaly::_Package>> moved;
  for (int32_t i = 0; i < packages->Count() && moved.size() < 2; ++i)
    if (auto p = packages->GetAt(i).As<tessaly::_Package>()) moved.push_back(p);
  ASSERT_EQ(moved.size(), 2u);
  // What stays: the requirements outside the two packages' subtrees.
  const std::string left = Sql(
      "with recursive below(id) as (select Package_ID from t_package where Name in ('" + moved[0]->get_Name() + "', '" +
      moved[1]->get_Name() + "') union select p.Package_ID from t_package p join below on p.Parent_ID = below.id) "
      "select count(*) from t_object where Object_Type = 'Requirement' and Package_ID not in (select id from below);");
  for (auto& p : moved) ASSERT_TRUE(p->Delete(true)) << p->get_Name();
  auto trash = Data().GetTrashPackage();
  ASSERT_EQ(trash->GetChildList()->Count(), 2);
  CProjectView& view = ProjectTree();
  view.RefreshTree();
  view.Tree()->setCurrentIndex(view.Model().IndexOf(trash->get_TLAID()));
  const Seen seen = Watch([&] { view.RouteCommand(kCmdEmptyTrash); });
  ExpectAlive(seen);
  EXPECT_EQ(Data().GetTrashPackage()->GetChildList()->Count(), 0);
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Requirement';"), left);
  view.Tree()->setCurrentIndex(view.Model().index(0, 0));
  ExpectTheKeyWorksWhenIdle();
}

// The list dialog's Run: its progress lines come while the program paints. Answers the lines.
std::vector<std::string> LongCommandTest::RunListDialog(uint32_t command, const std::string& file,
                                                        const std::string& specification, Seen& seen) {
  std::vector<std::string> lines;
  for (QMenu* sub : OpenMenu("&File")->findChildren<QMenu*>()) emit sub->aboutToShow();
  ChooseWithDialog<CInoutListDialog>("&File", command, [&](CInoutListDialog& d) {
    if (!specification.empty()) {
      auto* specs = d.findChild<QComboBox*>(QStringLiteral("1068"));
      ASSERT_TRUE(specs);
      specs->setCurrentIndex(specs->findText(QString::fromStdString(specification)));
      emit specs->activated(specs->currentIndex());
    }
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("1278"));
    ASSERT_TRUE(name);
    name->setText(QString::fromStdString(file));
    auto* run = d.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_TRUE(run && run->isEnabled());
    seen = Watch([&] { run->click(); }, [&](QWidget* top) { return top == &d; },
                 [&] { return !d.ProgressLines().empty(); });
    lines = d.ProgressLines();
  });
  return lines;
}

TEST_F(LongCommandTest, ListExportRunsWhileTheWindowLives) {
  CProjectView& view = ProjectTree();
  view.Tree()->setCurrentIndex(view.Model().index(0, 0));
  ASSERT_TRUE(Choose("&List", kRequirementList));
  ASSERT_TRUE(CurrentList());
  const std::string csv = (valdo::testsupport::NewFolder("exchange") / "list.csv").string();
  Seen seen;
  const std::vector<std::string> lines = RunListDialog(kExportCsv, csv, "", seen);
  ExpectAlive(seen);
  EXPECT_GE(lines.size(), 4u) << "a line per row";
  EXPECT_GT(std::filesystem::file_size(csv), 100u);
  ExpectTheKeyWorksWhenIdle();
}

TEST_F(LongCommandTest, ListImportRunsWhileTheWindowLives) {
  auto specification = Data().GetTemplateItemList()->AddNew();
  specification->put_Name("ID and summary");
  specification->put_Template("177;178;");
  ASSERT_TRUE(specification->Update());
  const std::string csv = (valdo::testsupport::NewFolder("exchange") / "in.csv").string();
  std::string text = "\xEF\xBB\xBF\"ID\",\"Summary\"\r\n";
  // Rows without an ID: each a new requirement.
  for (int i = 1; i <= 20; ++i) text += "\"\",\"Imported " + std::to_string(i) + "\"\r\n";
  valdo::testsupport::WriteFile(csv, text);
  // The new requirements go to the tree's package: the tree is the active pane.
  CProjectView& view = ProjectTree();
  view.Tree()->setCurrentIndex(view.Model().index(0, 0));
  view.Tree()->setFocus();
  QApplication::processEvents();
  const std::string before = Sql("select count(*) from t_object where Object_Type = 'Requirement';");
  Seen seen;
  const std::vector<std::string> lines = RunListDialog(kImportCsv, csv, "ID and summary", seen);
  ExpectAlive(seen);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Import finished.");
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Requirement' and Name like '%Imported %';"), "20")
      << Sql("select Name from t_object where Object_Type = 'Requirement' order by Object_ID desc limit 3;");
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Requirement';"), std::to_string(std::stoi(before) + 20));
  ExpectTheKeyWorksWhenIdle();
}

// File > Export > RTF or HTML of the whole tree, Run in the dialog as a user does: a window over
// it counts the requirements written of their number, and the dialog reports success. Answers
// the document.
std::string LongCommandTest::ExportWhileWatched(uint32_t command, const std::string& form) {
  const std::string file = (valdo::testsupport::NewFolder("document") / ("Requirements." + form)).string();
  std::vector<std::string> lines;
  Seen seen;
  int total = 0;
  auto stepDone = [&] {
    CProgressWindow* window = CProgressWindow::Current();
    if (!window || window->Done() == 0) return false;
    total = window->Total();
    return true;
  };
  CProjectView& view = ProjectTree();
  view.Tree()->setCurrentIndex(view.Model().index(0, 0));
  for (QMenu* sub : OpenMenu("&File")->findChildren<QMenu*>()) emit sub->aboutToShow();
  ChooseWithDialog<COutDocumentDialog>("&File", command, [&](COutDocumentDialog& d) {
    if (command == kExportRtf) {
      auto* templates = d.findChild<QComboBox*>(QStringLiteral("1294"));
      ASSERT_TRUE(templates);
      templates->setCurrentIndex(templates->findText(QStringLiteral("Requirements Document")));
      ASSERT_GE(templates->currentIndex(), 0) << "the shipped template";
    }
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("1278"));
    ASSERT_TRUE(name);
    name->setText(QString::fromStdString(file));
    auto* run = d.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_TRUE(run && run->isEnabled());
    seen = Watch([&] { run->click(); }, {}, stepDone);
    auto* progress = d.findChild<QListWidget*>(QStringLiteral("1280"));
    ASSERT_TRUE(progress);
    for (int i = 0; i < progress->count(); ++i) lines.push_back(progress->item(i)->text().toStdString());
  });
  ExpectAlive(seen);
  EXPECT_EQ(std::to_string(total), RequirementsOfTheTree("count(*)")) << "the window counts of the requirements";
  EXPECT_FALSE(lines.empty());
  if (!lines.empty()) EXPECT_EQ(lines.back(), "Exported to " + std::string(command == kExportRtf ? "RTF" : "HTML") +
                                                  " document successfully");
  return std::filesystem::exists(file) ? valdo::testsupport::ReadFile(file) : std::string();
}

std::vector<std::string> LongCommandTest::TreeRequirements(const std::string& column) {
  std::vector<std::string> values;
  std::istringstream rows(RequirementsOfTheTree(column));
  for (std::string row; std::getline(rows, row);) values.push_back(row);
  return values;
}

TEST_F(LongCommandTest, DocumentOutputToRtfRunsWhileTheWindowLives) {
  // Twice, as a user exports again after a change: each window learns how many there are.
  ExportWhileWatched(kExportRtf, "rtf");
  const std::string rtf = ExportWhileWatched(kExportRtf, "rtf");
  // The document is whole: it reads as RTF and holds every requirement's summary.
  const std::string text = valdo::rtf::RtfToPlainText(rtf);
  const std::vector<std::string> summaries = TreeRequirements("substr(o.Name, instr(o.Name, ' - ') + 3)");
  EXPECT_GE(summaries.size(), 2u);
  for (const std::string& summary : summaries) EXPECT_NE(text.find(summary), std::string::npos) << summary;
  EXPECT_NE(text.find("Requirements Specification"), std::string::npos) << "the template's title block";
  ExpectTheKeyWorksWhenIdle();
}

TEST_F(LongCommandTest, DocumentOutputToHtmlRunsWhileTheWindowLives) {
  ExportWhileWatched(kExportHtml, "htm");
  const std::string html = ExportWhileWatched(kExportHtml, "htm");
  // The document is whole: a section per requirement, named by its GUID, and the last closed.
  const std::vector<std::string> guids = TreeRequirements("o.tl_guid");
  EXPECT_GE(guids.size(), 2u);
  for (const std::string& guid : guids) EXPECT_NE(html.find("<a name=\"" + guid + "\">"), std::string::npos) << guid;
  EXPECT_TRUE(html.ends_with("</p>\r\n")) << html.substr(html.size() > 200 ? html.size() - 200 : 0);
  ExpectTheKeyWorksWhenIdle();
}

// A new project made as a copy of the sample: its GUIDs are renewed row by row before it opens.
TEST_F(LongCommandTest, TheGuidRenewalOfANewProjectRunsWhileTheWindowLives) {
  const std::string copy = (valdo::testsupport::NewFolder("new") / "Copy.qtlx").string();
  std::filesystem::copy_file(project_, copy);
  const std::string guids = "select group_concat(tl_guid) from (select tl_guid from t_object order by Object_ID);";
  const std::string before = testing::RunSqlite(copy, guids);
  // As File > New does: the project open now is closed first.
  Frame()->CloseProject(true);
  Seen seen;
  bool opened = false;
  seen = Watch([&] { opened = Frame()->OpenProject(copy, true); });
  ASSERT_TRUE(opened) << ::testing::PrintToString(boxes_->Texts());
  ExpectAlive(seen);
  EXPECT_NE(testing::RunSqlite(copy, guids), before);
  ExpectTheKeyWorksWhenIdle();
}

// A new counter typed on the status page of the project options, and the IDs given again from it:
// every requirement is saved again under the window, counted.
TEST_F(LongCommandTest, RenumberingTheRequirementsRunsWhileTheWindowLives) {
  const std::string ids = "select group_concat(Value) from (select Value from t_objectproperties "
                          "where Property = 'RequirementID' order by Object_ID);";
  const std::string before = Sql(ids);
  Seen seen;
  // The question comes first: from the counter typed.
  QTimer answer;
  AnswerRenumbering(answer, QStringLiteral("1468"));
  ChooseWithDialog<COptionDialog>("T&ools", kProjectOptions, [&](COptionDialog& sheet) {
    auto* page = dynamic_cast<COptionStatus*>(sheet.Page(2));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->NumberingBox()->isChecked());
    // The scheme "All": one counter for every requirement.
    if (!page->SchemeButton(1)->isChecked()) page->SchemeButton(1)->click();
    ASSERT_TRUE(page->CounterEdit()->isEnabled()) << "the counter of the scheme All";
    page->CounterEdit()->setFocus();
    page->CounterEdit()->selectAll();
    QTest::keyClicks(page->CounterEdit(), QStringLiteral("050"));
    ASSERT_EQ(page->CounterEdit()->text(), "050");
    bool applied = false;
    seen = Watch([&] { applied = sheet.Apply(); });
    EXPECT_TRUE(applied);
    sheet.done(QDialog::Accepted);
  });
  answer.stop();
  ExpectAlive(seen);
  EXPECT_NE(Sql(ids), before);
  ExpectTheKeyWorksWhenIdle();
}

// The package "Booking" numbers its own IDs from now on, and its requirements get theirs again
// from 1: the two lists below it are saved again under the window, counted.
TEST_F(LongCommandTest, RenumberingAPackageRunsWhileTheWindowLives) {
  // The scheme "by package": the package's dialog offers its own counter.
  auto counter = Data().GetAutoIDCounter();
  counter->put_AutoIDType(3);
  ASSERT_TRUE(counter->Update());
  const std::string below = "with recursive below(id) as (select Package_ID from t_package where Name = 'Booking' "
                            "union select p.Package_ID from t_package p join below on p.Parent_ID = below.id) ";
  const std::string ids = below + "select group_concat(Value, ' ') from (select v.Value from t_objectproperties v "
                                  "join t_object o on o.Object_ID = v.Object_ID where v.Property = 'RequirementID' and "
                                  "o.Package_ID in (select id from below) order by o.Object_ID);";
  const std::string others = "select group_concat(v.Value, ' ') from t_objectproperties v join t_object o on o.Object_ID = "
                             "v.Object_ID where v.Property = 'RequirementID' and o.Package_ID not in (" + below +
                             "select id from below) order by o.Object_ID;";
  const std::string before = Sql(ids), othersBefore = Sql(others);
  ASSERT_EQ(std::count(before.begin(), before.end(), ' ') + 1, 10) << before;
  CProjectView& view = ProjectTree();
  valdo::com::ComPtr<tessaly::_Package> booking;
  auto packages = Data().GetRootPackage()->GetChildList();
  for (int32_t i = 0; i < packages->Count() && !booking; ++i)
    if (auto p = packages->GetAt(i).As<tessaly::_Package>(); p && p->get_Name() == "Booking") booking = p;
  ASSERT_TRUE(booking);
  ASSERT_TRUE(view.SelectElement(booking->get_TLAID()));
  Seen seen;
  // The question comes first: from 1.
  QTimer answer;
  AnswerRenumbering(answer, QStringLiteral("6"));
  RunWithDialog<CPackagePropertyDialog>([&] { view.RouteCommand(kCmdPackageProperties); }, [&](CPackagePropertyDialog& d) {
    ASSERT_EQ(d.NameEdit()->GetText(), "Booking");
    ASSERT_TRUE(d.CounterCheck() && d.CounterCheck()->isEnabled());
    ASSERT_FALSE(d.CounterCheck()->isChecked());
    d.CounterCheck()->click();
    ASSERT_TRUE(d.OkButton()->isEnabled());
    seen = Watch([&] { d.OkButton()->click(); });
    EXPECT_FALSE(d.isVisible()) << "the save was refused";
  });
  answer.stop();
  ExpectAlive(seen);
  // The package's own counter from 1, in the lists' order: each requirement one of 001 to 010.
  std::vector<std::string> after;
  std::istringstream words(Sql(ids));
  for (std::string id; words >> id;) after.push_back(id);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(::testing::PrintToString(after), ::testing::PrintToString(std::vector<std::string>{
                                                  "001", "002", "003", "004", "005", "006", "007", "008", "009", "010"}))
      << before;
  EXPECT_EQ(Sql(others), othersBefore) << "only the package's requirements are renumbered";
  ExpectTheKeyWorksWhenIdle();
}

// A package deleted for good, without the trash: its requirements and sub-packages are deleted
// one by one, children first, counted on a window.
TEST_F(LongCommandTest, DeletingAPackageForGoodRunsWhileTheWindowLives) {
  DorvaneSession& session = Frame()->Session();
  session.OptionMap["CanDelete"] = "true";
  session.OptionMap["UseTrash"] = "false";
  session.OptionMap["NotDeleteRequirement"] = "false";
  auto packages = Data().GetRootPackage()->GetChildList();
  valdo::com::ComPtr<tessaly::_Package> package;
  for (int32_t i = 0; i < packages->Count() && !package; ++i) package = packages->GetAt(i).As<tessaly::_Package>();
  ASSERT_TRUE(package);
  const std::string below = "with recursive below(id) as (select Package_ID from t_package where Name = '" +
                            package->get_Name() + "' union select p.Package_ID from t_package p join below on "
                            "p.Parent_ID = below.id) select count(*) from t_object where Object_Type = 'Requirement' "
                            "and Package_ID in (select id from below);";
  ASSERT_GE(std::stoi(Sql(below)), 2);
  const std::string all = Sql("select count(*) from t_object where Object_Type = 'Requirement';");
  const int deleted = std::stoi(Sql(below));
  CProjectView& view = ProjectTree();
  view.Tree()->setCurrentIndex(view.Model().IndexOf(package->get_TLAID()));
  view.Tree()->setFocus();
  QApplication::processEvents();
  boxes_->Answer("Are you sure", valdo::win::IDYES);
  const Seen seen = Watch([&] { Frame()->RunCommand(kDeletePackage); });
  ExpectAlive(seen);
  EXPECT_EQ(Sql(below), "0");
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Requirement';"),
            std::to_string(std::stoi(all) - deleted));
  ExpectTheKeyWorksWhenIdle();
}

// Replace All over every summary: each requirement and package walked is counted on the window,
// and the requirements that may change are saved with the new text.
TEST_F(LongCommandTest, ReplaceAllRunsWhileTheWindowLives) {
  const std::string requirements = "select count(*) from t_object where Object_Type = 'Requirement' and ";
  const std::string locked = "Style like '%Locked=true;%'";
  const std::string changing = Sql(requirements + "Name like '%booking%' and not " + locked + ";");
  const std::string staying = Sql(requirements + "Name like '%booking%' and " + locked + ";");
  ASSERT_GE(std::stoi(changing), 2);
  Seen seen;
  ChooseWithDialog<CReplaceDialog>("&Search", kReplace, [&](CReplaceDialog& d) {
    QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("1003")), QStringLiteral("booking"));
    QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("1007")), QStringLiteral("reservation"));
    auto* run = d.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_TRUE(run && run->isEnabled());
    seen = Watch([&] { run->click(); });
  });
  ExpectAlive(seen);
  EXPECT_EQ(Sql(requirements + "Name like '%reservation%';"), changing);
  EXPECT_EQ(Sql(requirements + "Name like '%booking%';"), staying);
  ExpectTheKeyWorksWhenIdle();
}

// Edit Attributes of the checked requirements of the list: each requirement's lock is taken
// before the dialog shows, each is saved after OK and its lock given back as the dialog closes,
// counted on a window each time.
TEST_F(LongCommandTest, EditingTheAttributesOfCheckedRequirementsRunsWhileTheWindowLives) {
  const std::vector<int32_t> checked = CheckEditableRows();
  ASSERT_GE(checked.size(), 2u);
  const std::string versions = "select count(*) from t_object where Object_Type = 'Requirement' and Version = '7.7';";
  ASSERT_EQ(Sql(versions), "0");
  Seen locking, saving;
  RunWithDialog<CRequirementAttributes>(
      [&] { locking = Watch([&] { Frame()->RunCommand(kEditCheckedAttributes); }); },
      [&](CRequirementAttributes& d) {
        auto* tree = d.findChild<valdo::ui::OptionTree*>(QStringLiteral("98"));
        ASSERT_TRUE(tree);
        ASSERT_TRUE(tree->OpenEditor(tree->FindItemByData(217)));
        QTest::keyClicks(tree->Editor(), QStringLiteral("7.7"));
        tree->EndEdit();
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("1"));
        ASSERT_TRUE(ok);
        saving = Watch([&] { ok->click(); });
      },
      kEditCheckedAttributes);
  ExpectAlive(locking);
  ExpectAlive(saving);
  EXPECT_EQ(Sql(versions), std::to_string(checked.size()));
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Requirement' and Style like 'Locked=true;%' and "
                "Version = '7.7';"),
            "0")
      << "every lock is given back";
  ExpectTheKeyWorksWhenIdle();
}

// Delete of the checked requirements into the trash: the first is asked, "Yes to All" answered,
// and the rest count on a window.
TEST_F(LongCommandTest, DeletingTheCheckedRequirementsRunsWhileTheWindowLives) {
  DorvaneSession& session = Frame()->Session();
  session.OptionMap["CanDelete"] = "true";
  session.OptionMap["UseTrash"] = "true";
  session.OptionMap["NotDeleteRequirement"] = "false";
  session.OptionMap["ConfirmDelete"] = "true";
  const std::vector<int32_t> checked = CheckEditableRows();
  ASSERT_GE(checked.size(), 3u);
  bool asked = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* ask = dynamic_cast<CMultiDeleteConfirm*>(QApplication::activeModalWidget())) {
      asked = true;
      if (auto* all = ask->findChild<QPushButton*>(QStringLiteral("1396"))) all->click();
    }
  });
  answer.start(10);
  const Seen seen = Watch([&] { Frame()->RunCommand(kDeleteChecked); });
  answer.stop();
  EXPECT_TRUE(asked);
  ExpectAlive(seen);
  for (int32_t handle : checked) {
    auto requirement = Data().GetElementByTLAID(handle).As<tessaly::_Requirement>();
    ASSERT_TRUE(requirement) << handle;
    EXPECT_TRUE(requirement->IsInTrash()) << requirement->get_Name();
  }
  ExpectTheKeyWorksWhenIdle();
}

// The requirements matrix of the whole tree against itself: its columns count on a window.
TEST_F(LongCommandTest, TheRequirementsMatrixIsBuiltWhileTheWindowLives) {
  CProjectView& view = ProjectTree();
  view.Tree()->setCurrentIndex(view.Model().index(0, 0));
  const Seen seen = Watch([&] { ASSERT_TRUE(Choose("&Matrix", kRequirementsMatrix)); });
  ExpectAlive(seen);
  auto* matrix = Frame()->findChild<CGridView*>();
  ASSERT_TRUE(matrix);
  const std::string requirements = RequirementsOfTheTree("count(*)");
  EXPECT_EQ(std::to_string(matrix->Grid()->GetColumnCount() - 1), requirements);
  EXPECT_EQ(std::to_string(matrix->Grid()->GetRowCount() - 1), requirements);
  ExpectTheKeyWorksWhenIdle();
}

// A second category beside the sample's one, there before the program starts.
class ChangeCategoryTest : public LongCommandTest {
 protected:
  void SetUp() override {
    Journey::SetUp();
    Sql("insert into t_xref(XrefID, Name, Type, Visibility, Namespace, Behavior, Partition) values("
        "'{long-second-category}', 'Second', 'DorvaneCategory', 'Second', 'SEC', '0', '00000');");
    LongCommandTest::StartInFront();
  }
};

// Change Category of the checked requirements: each one's store counts on a window.
TEST_F(ChangeCategoryTest, ChangingTheCategoryOfCheckedRequirementsRunsWhileTheWindowLives) {
  auto requirement = [&](int32_t handle) { return Data().GetElementByTLAID(handle).As<tessaly::_Requirement>(); };
  const std::vector<int32_t> checked =
      CheckEditableRows([&](int32_t handle) { return requirement(handle) && !requirement(handle)->get_IsChange(); });
  ASSERT_GE(checked.size(), 2u);
  Seen seen;
  RunWithDialog<QDialog>(
      [&] { seen = Watch([&] { Frame()->RunCommand(kChangeCheckedCategory); }); },
      [&](QDialog& d) {
        auto* categories = d.findChild<QComboBox*>(QStringLiteral("1359"));
        ASSERT_TRUE(categories);
        ASSERT_GE(categories->findText(QStringLiteral("Second")), 0);
        categories->setCurrentIndex(categories->findText(QStringLiteral("Second")));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("1"));
        ASSERT_TRUE(ok);
        ok->click();
      },
      kChangeCheckedCategory);
  ExpectAlive(seen);
  for (int32_t handle : checked) EXPECT_EQ(requirement(handle)->get_RequirementCategoryName(), "Second") << handle;
  ExpectTheKeyWorksWhenIdle();
}

// Generate Use Cases into a package "Use Cases" below the model, named as the project's use-case
// package before the program starts: the synchronisation counts its elements on the window.
class GenerateUseCasesTest : public LongCommandTest {
 protected:
  void SetUp() override {
    Journey::SetUp();
    const std::string model = Sql("select Parent_ID from t_package where Name = 'Requirements';");
    const int64_t useCases = valdo::modeltool::storage::AddFixturePackage(project_, "Use Cases", std::stoll(model), 9);
    Sql("insert into t_objectproperties (Object_ID, Property, Value, tl_guid) select o.Object_ID, 'UseCasePackageID', "
        "p.tl_guid, '{long-usecase-option}' from t_object o, t_package p where o.Name = '##DorvaneInfo##' and "
        "o.Object_Type = 'Package' and p.Package_ID = " + std::to_string(useCases) + ";");
    LongCommandTest::StartInFront();
  }
};

TEST_F(GenerateUseCasesTest, GenerateUseCasesRunsWhileTheWindowLives) {
  ASSERT_EQ(Sql("select count(*) from t_object where Object_Type = 'UseCase';"), "0");
  Seen seen;
  for (QMenu* sub : OpenMenu("T&ools")->findChildren<QMenu*>()) emit sub->aboutToShow();
  ChooseWithDialog<CUseCaseToolDialog>("T&ools", kGenerateUseCases, [&](CUseCaseToolDialog& d) {
    auto* run = d.findChild<QPushButton*>(QStringLiteral("IDOK"));
    ASSERT_TRUE(run && run->isEnabled()) << "no use-case package";
    seen = Watch([&] { run->click(); });
    auto* status = d.findChild<QLabel*>(QStringLiteral("1067"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), "Operation is finished.");
  });
  ExpectAlive(seen);
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'UseCase';"),
            Sql("select count(*) from t_object where Object_Type = 'Requirement';"));
  ExpectTheKeyWorksWhenIdle();
}

// The Manage Baselines dialog as its menu command opens it. The sample carries one baseline,
// taken before the program starts, and its requirements' notes changed after it.
class BaselineCommandTest : public LongCommandTest {
 protected:
  void SetUp() override {
    LongCommandTest::SetUp();
    ASSERT_FALSE(Data().CreateBaseline("Kept", "1", "").empty()) << Data().GetLastError();
    Sql("update t_object set Note = 'changed after the baseline' where Object_Type = 'Requirement';");
  }
  CBaseline& OpenBaselines() {
    if (!Choose("&Project", kManageBaselinesCommand)) throw std::runtime_error("no Manage Baselines command");
    auto* dialog = qobject_cast<CBaseline*>(Frame()->m_pBaselineWindow.data());
    if (!dialog || !dialog->isVisible()) throw std::runtime_error("no Manage Baselines window");
    return *dialog;
  }
  // The row of the baseline taken here.
  static void SelectKept(CBaseline& d) {
    const QList<QTreeWidgetItem*> rows = d.List()->findItems(QStringLiteral("Kept"), Qt::MatchExactly, 0);
    ASSERT_EQ(rows.size(), 1);
    QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, {}, d.List()->visualItemRect(rows.front()).center());
    ASSERT_TRUE(rows.front()->isSelected());
  }
  // The command's button clicked, watched; its progress window carries the command's words.
  Seen Run(CBaseline& d, int button, const char* caption) {
    EXPECT_TRUE(d.Button(button)->isEnabled()) << caption;
    return Watch([&] { QTest::mouseClick(d.Button(button), Qt::LeftButton); }, [caption](QWidget* top) {
      return qobject_cast<CProgressWindow*>(top) && top->windowTitle() == QString::fromLatin1(caption);
    });
  }
  std::string ChangedNotes() const {
    return Sql("select count(*) from t_object where Object_Type = 'Requirement' and Note = 'changed after the baseline';");
  }
};

TEST_F(BaselineCommandTest, NewBaselineRunsWhileTheWindowLives) {
  CBaseline& d = OpenBaselines();
  d.m_onNameDialog = [](CBaseLineNew& named) {
    named.NameEdit()->setText(QStringLiteral("Taken"));
    named.VersionEdit()->setText(QStringLiteral("2"));
    named.accept();
  };
  const int rows = d.List()->topLevelItemCount();
  const Seen seen = Run(d, CBaseline::kIdNew, "New Baseline");
  ExpectAlive(seen);
  ASSERT_EQ(d.List()->topLevelItemCount(), rows + 1);
  EXPECT_EQ(d.List()->topLevelItem(rows)->text(0), "Taken");
  EXPECT_EQ(Sql("select count(*) from t_document where DocType = 'Baseline' and DocName = 'Taken' and "
                "\"Version\" = '2';"),
            "1");
  ExpectTheKeyWorksWhenIdle();
}

TEST_F(BaselineCommandTest, ShowDifferencesRunsWhileTheWindowLives) {
  CBaseline& d = OpenBaselines();
  ASSERT_NO_FATAL_FAILURE(SelectKept(d));
  const Seen seen = Run(d, CBaseline::kIdDiff, "Show Differences");
  ExpectAlive(seen);
  auto windows = d.findChildren<CBaselineResult*>();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows.front()->isVisible());
  // The requirements whose notes changed are marked in the tree (with their packages).
  const QString first =
      QString::fromStdString(Sql("select Name from t_object where Object_Type = 'Requirement' order by Object_ID limit 1;"));
  int changed = 0;
  bool firstMarked = false;
  auto* tree = windows.front()->findChild<QTreeWidget*>();
  ASSERT_TRUE(tree);
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->text(0).endsWith(QStringLiteral("(Changed)"))) ++changed;
    if ((*it)->text(0) == first + QStringLiteral("(Changed)")) firstMarked = true;
  }
  EXPECT_TRUE(firstMarked) << first.toStdString();
  EXPECT_GE(changed, std::stoi(ChangedNotes()));
  windows.front()->close();
  ExpectTheKeyWorksWhenIdle();
}

TEST_F(BaselineCommandTest, BothRestoresRunWhileTheWindowLives) {
  CBaseline& d = OpenBaselines();
  ASSERT_NO_FATAL_FAILURE(SelectKept(d));
  const std::string changed = ChangedNotes();
  ASSERT_NE(changed, "0");
  boxes_->Answer("Read Baseline information?", valdo::win::IDYES);
  const Seen restore = Run(d, CBaseline::kIdRestore, "Restore to Baseline");
  ExpectAlive(restore);
  EXPECT_EQ(ChangedNotes(), "0") << "the baseline's notes are back";
  EXPECT_EQ(Frame()->BaselinePaneText().toStdString(), ResourceString(293).substr(0, 18) + "Kept 1");
  ExpectTheKeyWorksWhenIdle();

  // The turnout information saved before the restore brings the changed notes back.
  CBaseline& again = OpenBaselines();
  boxes_->Answer("Current information is discarded.", valdo::win::IDYES);
  const Seen turnout = Run(again, CBaseline::kIdRestoreTurnout, "Restore to Turnout info");
  ExpectAlive(turnout);
  EXPECT_EQ(ChangedNotes(), changed);
  ExpectTheKeyWorksWhenIdle();
}

}  // namespace
}  // namespace dorvane
