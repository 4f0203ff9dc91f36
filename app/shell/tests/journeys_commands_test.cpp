// Journeys of the commands: Find, Search Tree and Replace against what the sqlite3 shell finds
// in the file, the document output read back by LibreOffice, and the companion programs (the
// log monitor, the bookmark viewer, Pointcall) as the user meets them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "apptesting.h"
#include "controls/replacedialog.h"
#include "data/dorvanedata.h"
#include "dialogdriving.h"
#include "docoutput/outdocumentdialog.h"
#include "journey.h"
#include "lists/listrequirementdialog.h"
#include "lists/listrequirementrecord.h"
#include "lists/otherrecords.h"
#include "platform/win/window_messages.h"
#include "search/searchreqdialog.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/programs/programcommands.h"
#include "shell/qtapartment.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "trees/treedialog.h"
#include "ui/report/reportcontrol.h"
#include "usersecurity.h"

namespace dorvane::journey_commands {

using journey::Journey;
namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;
using Guids = std::set<std::string>;

constexpr uint32_t kRequirementList = 32789, kFind = 32827, kFindNext = 32895, kReplace = 32921, kSearchTree = 32828,
                   kExportRtf = 32905, kExportHtml = 32775, kFileList = 32852, kLogMonitor = 32923;

// The requirements the sqlite3 shell finds for a condition on t_object, as GUIDs.
Guids Found(const std::string& file, const std::string& condition) {
  Guids out;
  std::istringstream rows(testing::RunSqlite(
      file, "select tl_guid from t_object where (Stereotype = 'requirement' or Object_Type = 'Requirement') and (" +
                condition + ")"));
  for (std::string line; std::getline(rows, line);)
    if (!line.empty()) out.insert(line);
  return out;
}

Guids Rows(CListRequirementDialog& list) {
  Guids out;
  valdo::ui::ReportControl& control = *list.GetReportControl();
  for (int i = 0; i < control.rowCount(); ++i)
    if (auto* row = dynamic_cast<CListRequirementRecord*>(control.row(i))) out.insert(row->Requirement().get_GUID());
  return out;
}

std::string GuidAt(valdo::ui::ReportControl& control, int row) {
  auto* record = dynamic_cast<CListRequirementRecord*>(control.row(row));
  return record ? record->Requirement().get_GUID() : std::string();
}

std::string FocusedGuid(CListRequirementDialog& list) {
  auto* row = dynamic_cast<CListRequirementRecord*>(list.GetReportControl()->focusedRecord());
  return row ? row->Requirement().get_GUID() : std::string();
}

void ClickRow(valdo::ui::ReportControl& control, int row, Qt::MouseButton button = Qt::LeftButton) {
  control.scrollTo(control.model()->index(row, 0));
  QRect cell = control.cellRect(control.row(row), control.column(0));
  QTest::mouseClick(control.viewport(), button, {}, cell.center());
}

// The texts of every node of the project tree, all of it unfolded.
std::vector<std::string> TreeTexts(CMainFrame& frame) {
  std::vector<std::string> out;
  auto* tree = dynamic_cast<CTreeDialog*>(frame.GetLeftView()->CurrentTree());
  EXPECT_TRUE(tree);
  if (!tree) return out;
  CDorvaneTreeCtrl& control = *tree->Tree();
  control.expandAll();
  for (QModelIndex at = control.model()->index(0, 0); at.isValid(); at = control.indexBelow(at))
    out.push_back(at.data().toString().toStdString());
  return out;
}

// A click on the first node of the project tree whose text is that.
void ClickTreeNode(CMainFrame& frame, const QString& text) {
  auto* tree = dynamic_cast<CTreeDialog*>(frame.GetLeftView()->CurrentTree());
  ASSERT_TRUE(tree);
  CDorvaneTreeCtrl& control = *tree->Tree();
  control.expandAll();
  for (QModelIndex at = control.model()->index(0, 0); at.isValid(); at = control.indexBelow(at))
    if (at.data().toString() == text) {
      control.scrollTo(at);
      QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, control.visualRect(at).center());
      return;
    }
  ADD_FAILURE() << "no node " << text.toStdString();
}

void ClickTreeRoot(CMainFrame& frame) {
  auto* tree = dynamic_cast<CTreeDialog*>(frame.GetLeftView()->CurrentTree());
  ASSERT_TRUE(tree);
  CDorvaneTreeCtrl& control = *tree->Tree();
  control.scrollToTop();
  QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, control.visualRect(control.model()->index(0, 0)).center());
}

// Conditions the user states in the find dialog, and the same conditions for the sqlite3 shell.
struct Conditions {
  std::vector<std::pair<std::array<const char*, 2>, const char*>> fields;  // check box, value box, text
  bool orConnective;
  std::string sql;
};
// The statuses are ones the library reads as stored: the sample's "Approved" without an
// approval reads as its initial status, "Proposed", and a file query cannot tell those apart.
// Summary holds "ment 1" and Status holds "Implemented".
const Conditions kFirst{{{{"1155", "1014"}, "ment 1"}, {{"1157", "1067"}, "Implemented"}},
                        false,
                        "instr(Name, 'ment 1') > 0 and instr(coalesce(Status, ''), 'Implemented') > 0"};
// Status holds "Implemented" or Priority holds "Low", searched below "Package 2".
const Conditions kSecond{{{{"1157", "1067"}, "Implemented"}, {{"1112", "1015"}, "Low"}},
                         true,
                         "(instr(coalesce(Status, ''), 'Implemented') > 0 or instr(coalesce(pdata2, ''), 'Low') > 0) and "
                         "Package_ID in (select Package_ID from t_package where Name = 'Package 2')"};

void State(CSearchReqDialog& d, const Conditions& c) {
  for (const auto& [boxes, text] : c.fields) testing::Set(d, boxes[0], boxes[1], QString::fromUtf8(text));
  testing::Click(d, c.orConnective ? "1211" : "1210");
  testing::Click(d, "1");
}

// Find and Search Tree give the rows the sqlite3 shell gives for the same conditions; a second
// Search Tree leaves the first result list as it was; Replace All, with one requirement held
// by another user, renames the others in the file and the tree and leaves that one as stored.
TEST_F(Journey, FindSearchTreeAndReplaceAllAgreeWithTheFile) {
  const std::string file = project_;
  {
    // User security with two users; the second holds the lock of one requirement, written as
    // the tool marks a lock of another user's session.
    QtApartment apartment;
    const std::vector<std::string> users = testing::AddEditingUsers(file, {"one", "two"});
    ASSERT_EQ(users.size(), 2u);
    testing::RunSqlite(file, "insert into t_seclocks(UserID, EntityType, EntityID, \"Timestamp\") select '" + users[1] +
                                 "', 'Element', tl_guid, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime') from "
                                 "t_object where Name glob '* - Requirement 13'");
  }
  const std::string held = testing::RunSqlite(file, "select tl_guid from t_object where Name glob '* - Requirement 13'");
  ASSERT_FALSE(held.empty());
  const std::string heldName = testing::RunSqlite(file, "select Name from t_object where tl_guid = '" + held + "'");
  ASSERT_EQ(testing::RunSqlite(file, "select count(*) from t_seclocks"), "1");
  project_ = file + ";User=one;Password=pw";
  ASSERT_NO_FATAL_FAILURE(Start());

  const Guids first = Found(file, kFirst.sql), second = Found(file, kSecond.sql);
  ASSERT_GE(first.size(), 2u);
  ASSERT_TRUE(first.count(held)) << "the held requirement is among the first conditions' rows";
  ASSERT_GE(second.size(), 2u);

  // Find, then Find Next until it comes back: the rows it stops on.
  ASSERT_TRUE(Choose("&List", kRequirementList));
  CListRequirementDialog* all = CurrentList();
  ASSERT_TRUE(all);
  valdo::ui::ReportControl& rows = *all->GetReportControl();
  ASSERT_EQ(std::to_string(rows.rowCount()), testing::RunSqlite(file, "select count(*) from t_object where Stereotype = "
                                                        "'requirement' or Object_Type = 'Requirement'"));
  int start = 0;
  while (start < rows.rowCount() && first.count(GuidAt(rows, start))) ++start;
  ASSERT_LT(start, rows.rowCount());
  ClickRow(rows, start);
  ASSERT_EQ(FocusedGuid(*all), GuidAt(rows, start));
  ChooseWithDialog<CSearchReqDialog>("&Search", kFind, [](CSearchReqDialog& d) { State(d, kFirst); });
  Guids stopped;
  for (int i = 0; i <= rows.rowCount() && Frame()->StatusText() == "Found."; ++i) {
    if (!stopped.insert(FocusedGuid(*all)).second) break;
    ASSERT_TRUE(Choose("&Search", kFindNext));
  }
  EXPECT_EQ(stopped, first) << Frame()->StatusText().toStdString();

  // Search Tree from the project's root, twice with other conditions.
  ClickTreeRoot(*Frame());
  ChooseWithDialog<CSearchReqDialog>("&Search", kSearchTree, [](CSearchReqDialog& d) { State(d, kFirst); });
  CListRequirementDialog* firstList = CurrentList();
  ASSERT_TRUE(firstList && firstList != all);
  EXPECT_EQ(Rows(*firstList), first);
  // The second below a package: a list of another title, which opens beside the first (a
  // search of the same item replaces the page of the same title).
  const int firstPage = Frame()->GetMainView()->Sheets().Current(), pages = Frame()->GetMainView()->PageCount();
  ASSERT_NO_FATAL_FAILURE(ClickTreeNode(*Frame(), "Package 2"));
  ChooseWithDialog<CSearchReqDialog>("&Search", kSearchTree, [](CSearchReqDialog& d) { State(d, kSecond); });
  CListRequirementDialog* secondList = CurrentList();
  ASSERT_EQ(Frame()->GetMainView()->PageCount(), pages + 1) << "the second result list is a page of its own";
  ASSERT_TRUE(secondList && secondList != firstList);
  EXPECT_EQ(Rows(*secondList), second);
  QTabBar& tabs = *Frame()->GetMainView()->TabBar();
  QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(firstPage).center());
  ASSERT_EQ(CurrentList(), firstList);
  EXPECT_EQ(Rows(*firstList), first) << "the second search left the first list alone";
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});

  // Replace All in the summaries: the held requirement's save is refused.
  ChooseWithDialog<CReplaceDialog>("&Search", kReplace, [](CReplaceDialog& d) {
    QTest::keyClicks(d.findChild<QLineEdit*>("1003"), "Requirement");
    QTest::keyClicks(d.findChild<QLineEdit*>("1007"), "Need");
    testing::Click(d, "1");
  });
  ASSERT_EQ(boxes_->Texts().size(), 1u) << "the refusal is told";
  const std::string heldId =
      testing::RunSqlite(file, "select Value from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID "
                               "where p.Property = 'RequirementID' and o.tl_guid = '" + held + "'");
  EXPECT_NE(boxes_->Texts()[0].find(heldId), std::string::npos) << boxes_->Texts()[0];
  // The tool stores a requirement's name as its ID, " - " and its summary.
  EXPECT_EQ(testing::RunSqlite(file, "select Name from t_object where tl_guid = '" + held + "'"), heldName);
  // A requirement at the project's finish status reads as finished: Replace All passes over it
  // without a word, and over the held one with the refusal told.
  const std::string finished = "Status = (select Value from t_objectproperties where Property = 'FinishStatus')";
  const int finishedCount = std::stoi(testing::RunSqlite(file, "select count(*) from t_object where " + finished));
  ASSERT_GE(finishedCount, 1);
  EXPECT_EQ(testing::RunSqlite(file, "select count(*) from t_object where Name glob '* - Requirement [0-9]*' and not (" +
                                         finished + " or tl_guid = '" + held + "')"),
            "0");
  EXPECT_EQ(testing::RunSqlite(file, "select count(*) from t_object where Name glob '* - Requirement [0-9]*'"),
            std::to_string(1 + finishedCount));
  EXPECT_EQ(testing::RunSqlite(file, "select count(*) from t_object where Name glob '* - Need [0-9]*'"),
            std::to_string(29 - finishedCount));

  const std::vector<std::string> nodes = TreeTexts(*Frame());
  auto shown = [&](const std::string& text) {
    return std::count_if(nodes.begin(), nodes.end(), [&](const std::string& n) {
      return n.size() >= text.size() && n.compare(n.size() - text.size(), text.size(), text) == 0;
    });
  };
  EXPECT_EQ(shown("Requirement 13"), 1) << "the tree shows the stored name";
  EXPECT_EQ(shown("Need 13"), 0);
  EXPECT_EQ(shown("Need 12"), 1);
  EXPECT_EQ(testing::RunSqlite(file, "select count(*) from t_seclocks where EntityID = '" + held + "'"), "1")
      << "the other user's lock stays";
  EXPECT_EQ(testing::RunSqlite(file, "select count(*) from t_seclocks"), "1") << "no lock of this user is left";

  // Each result list follows its own conditions through the renames: the first keeps only the
  // held requirement, whose summary still holds "ment 1"; the second is untouched by them.
  EXPECT_EQ(Found(file, kFirst.sql), Guids{held});
  EXPECT_EQ(Rows(*firstList), Guids{held});
  EXPECT_EQ(Found(file, kSecond.sql), second);
  EXPECT_EQ(Rows(*secondList), second);
}


// Every requirement's ID (its category's prefix and its number) and summary, as stored (the
// tool's name of the element is the ID, " - " and the summary).
std::vector<std::pair<std::string, std::string>> IdsAndSummaries(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream rows(testing::RunSqlite(
      file, "select (select x.Namespace from t_xref x where x.Type = 'DorvaneCategory' limit 1) || p.Value, substr(o.Name, instr(o.Name, ' - ') + 3) "
            "from t_object o join t_objectproperties p on p.Object_ID = o.Object_ID and p.Property = 'RequirementID' "
            "where o.Stereotype = 'requirement' or o.Object_Type = 'Requirement'"));
  for (std::string line; std::getline(rows, line);)
    if (size_t bar = line.find('|'); bar != std::string::npos) out.emplace_back(line.substr(0, bar), line.substr(bar + 1));
  return out;
}

// Document output: the RTF through the shipped template and the HTML of the whole project,
// each as LibreOffice reads it, hold every requirement's ID and summary.
TEST_F(Journey, DocumentOutputToRtfAndHtmlHoldsEveryRequirement) {
  const auto requirements = IdsAndSummaries(project_);
  ASSERT_EQ(requirements.size(), 30u);
  const fs::path folder = valdo::testsupport::NewFolder("documents");
  ASSERT_NO_FATAL_FAILURE(Start());
  ClickTreeRoot(*Frame());
  struct Output {
    uint32_t command;
    fs::path file;
  };
  const Output outputs[] = {{kExportRtf, folder / "Project.rtf"}, {kExportHtml, folder / "Project.htm"}};
  for (const Output& out : outputs) {
    // File, then Export: the submenu shows its items' states as it opens.
    QMenu* file = OpenMenu("&File");
    ASSERT_TRUE(file);
    QMenu* exports = nullptr;
    for (QAction* item : file->actions())
      if (item->menu() && item->text() == "&Export") exports = item->menu();
    ASSERT_TRUE(exports) << "no Export in the File menu";
    emit exports->aboutToShow();
    ChooseWithDialog<COutDocumentDialog>("&File", out.command, [&](COutDocumentDialog& d) {
      if (out.command == kExportRtf) {
        auto* templates = d.findChild<QComboBox*>("1294");
        ASSERT_TRUE(templates);
        const int shipped = templates->findText("Requirements Document");
        ASSERT_GE(shipped, 0) << "the shipped template is offered";
        templates->setCurrentIndex(shipped);
      }
      auto* name = d.findChild<QLineEdit*>("1278");
      ASSERT_TRUE(name);
      QTest::keyClicks(name, QString::fromStdString(out.file.string()));
      auto* run = d.findChild<QPushButton*>("1");
      ASSERT_TRUE(run && run->isEnabled());
      QTest::mouseClick(run, Qt::LeftButton);
      auto* progress = d.findChild<QListWidget*>("1280");
      ASSERT_TRUE(progress && progress->count() > 0);
      EXPECT_TRUE(progress->item(progress->count() - 1)->text().startsWith("Exported to"))
          << progress->item(progress->count() - 1)->text().toStdString();
      testing::Click(d, "2");
    });
    EXPECT_TRUE(fs::exists(out.file)) << out.file;
  }
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});

  const std::vector<std::string> texts = testing::OfficeText({outputs[0].file, outputs[1].file}, folder / "text");
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_FALSE(texts[i].empty()) << outputs[i].file << " was not read";
    for (const auto& [id, summary] : requirements) {
      EXPECT_NE(texts[i].find(id), std::string::npos) << outputs[i].file << " lacks " << id;
      EXPECT_NE(texts[i].find(summary), std::string::npos) << outputs[i].file << " lacks " << summary;
    }
  }
}

// A display of its own, typed on with xdotool: the companion program shows there, where a user
// would drive it; the in-process program stays offscreen. xdotool reaches it through DISPLAY.
class Display {
 public:
  Display() {
    for (int n = 40 + ::getpid() % 200;; ++n)
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
        number_ = n;
        break;
      }
    win::ProcessOptions quiet;
    quiet.outputFile = (valdo::testsupport::NewFolder("xvfb") / "log.txt").string();
    server_ = win::Process::Start(
        {"Xvfb", ":" + std::to_string(number_), "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, quiet);
    for (int i = 0; i < 400 && !Up(); ++i) std::this_thread::sleep_for(50ms);
  }
  ~Display() {
    if (server_) server_->Terminate();
  }
  bool Up() const { return fs::exists("/tmp/.X11-unix/X" + std::to_string(number_)); }
  std::string Name() const { return ":" + std::to_string(number_); }
  // xdotool's answer and its exit code.
  std::pair<int, std::string> Run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    win::ProcessOptions options;
    options.outputFile = (valdo::testsupport::NewFolder("xdotool") / "out.txt").string();
    const win::RunResult r = win::RunProcess(argv, 60s, options);
    std::string out = valdo::testsupport::ReadFile(options.outputFile);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return {r.exitCode, out};
  }
  // The first visible window whose name matches, waited for while the program's loop runs.
  std::string WindowNamed(const std::string& pattern) const {
    std::string found;
    const bool shown = QTest::qWaitFor([&] {
      auto [code, out] = Run({"search", "--onlyvisible", "--name", pattern});
      if (code == 0 && !out.empty()) found = out.substr(0, out.find('\n'));
      return !found.empty();
    }, 60000);
    return shown ? found : std::string();
  }

 private:
  int number_ = 0;
  std::unique_ptr<win::Process> server_;
};

// The log monitor from the Tools menu: it receives the program's lines, and Save As on its
// File menu (Ctrl+S) writes them into the file the user names.
TEST_F(Journey, TheLogMonitorFromTheToolsMenuSavesTheProgramsLines) {
  Display display;
  ASSERT_TRUE(display.Up()) << "Xvfb (package xvfb)";
  // What the program writes to the debugger output: each line goes to the monitor too.
  testing::DebugLines trace;
  ASSERT_NO_FATAL_FAILURE(Start());
  // The programs the main window starts show on that display.
  ::setenv("DISPLAY", display.Name().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  const bool chosen = Choose("T&ools", kLogMonitor);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_TRUE(chosen);
  ProgramCommands& programs = ProgramCommands::Of(*Frame());
  ASSERT_TRUE(QTest::qWaitFor([&] { return programs.PendingWaits() == 0; }, 90000)) << "the monitor's window";
  const win::HWND monitor = win::FindWindow("LumilogWindow");
  ASSERT_NE(monitor, 0);
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
  // The user goes on working while the monitor runs.
  ASSERT_TRUE(Choose("&List", kRequirementList));
  std::vector<std::string> lines = trace.Lines();
  const auto since = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("CMainFrame::OnLumilog Success") != std::string::npos;
  });
  ASSERT_NE(since, lines.end()) << "the program notes the monitor";
  lines.erase(lines.begin(), since);
  // A line end in a line shows as <CR> or <LF> in the list.
  std::erase_if(lines, [](const std::string& l) { return l.find_first_of("\r\n") != std::string::npos; });
  ASSERT_GE(lines.size(), 2u) << "lines after the monitor's start";

  const std::string window = display.WindowNamed("^Lumil");
  ASSERT_FALSE(window.empty());
  const fs::path saved = valdo::testsupport::NewFolder("saved log") / "program lines.txt";
  ASSERT_EQ(display.Run({"windowfocus", "--sync", window}).first, 0);
  ASSERT_EQ(display.Run({"key", "--delay", "100", "ctrl+s"}).first, 0);
  const std::string dialog = display.WindowNamed("^Save As$");
  ASSERT_FALSE(dialog.empty()) << "the save dialog";
  ASSERT_EQ(display.Run({"windowfocus", "--sync", dialog}).first, 0);
  ASSERT_EQ(display.Run({"key", "--delay", "100", "ctrl+a"}).first, 0);
  ASSERT_EQ(display.Run({"type", "--delay", "20", saved.string()}).first, 0);
  ASSERT_EQ(display.Run({"key", "--delay", "100", "Return"}).first, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 30000)) << saved;

  // The file is written in one go; a read may still meet it half written.
  std::string text;
  const bool complete = QTest::qWaitFor([&] {
    text = valdo::testsupport::ReadFile(saved);
    return text.find("Dorvane Start") != std::string::npos;
  }, 5000);
  EXPECT_TRUE(complete) << text;
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF# Lumilog Log File\r\n", 0), 0u) << text.substr(0, 80);
  for (const char* line : {"CMainFrame::OnLumilog Success", "Dorvane Start"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  for (const std::string& line : lines)
    EXPECT_NE(text.find(", " + line + "\r\n"), std::string::npos) << line << " in\n" << text;
  EXPECT_EQ(text.find("\n#", text.find("\n", text.find("CMainFrame::OnLumilog Success"))), std::string::npos)
      << "the header comes first";

  ASSERT_TRUE(win::PostMessage(monitor, win::WM_CLOSE, 0, 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !win::IsWindow(monitor); }, 30000)) << "the monitor ends";
}

// Pointcall started from outside names a requirement of the project by its ID: the running
// program selects it.
TEST_F(Journey, PointcallFromOutsideSelectsTheRequirementInTheRunningProgram) {
  const std::string id = Sql("select p.Value from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID "
                             "where p.Property = 'RequirementID' and o.Name glob '* - Serve 500 users at the same time'");
  const std::string wanted = "Serve 500 users at the same time";
  ASSERT_FALSE(id.empty());
  ASSERT_NO_FATAL_FAILURE(Start());
  ClickTreeRoot(*Frame());
  auto selectedName = [&] {
    auto element = Frame()->Data()->GetElementByTLAID(Frame()->GetLeftView()->GetSelectedElement());
    auto requirement = element.As<tessaly::_Requirement>();
    return requirement ? requirement->get_Name() : std::string();
  };
  ASSERT_FALSE(selectedName().ends_with(wanted));

  win::ProcessOptions options;
  options.outputFile = (valdo::testsupport::NewFolder("pointcall") / "out.txt").string();
  auto pointcall = win::Process::Start({POINTCALL_PATH, project_, id}, options);
  std::optional<int> code;
  // The program answers on its own loop while Pointcall waits.
  if (!QTest::qWaitFor([&] { return (code = pointcall->Wait(0ms)).has_value(); }, 150000)) pointcall->Terminate();
  ASSERT_EQ(code, std::optional<int>(0)) << valdo::testsupport::ReadFile(options.outputFile);
  EXPECT_TRUE(QTest::qWaitFor([&] { return selectedName().ends_with(wanted); }, 10000)) << selectedName();
  auto* tree = dynamic_cast<CTreeDialog*>(Frame()->GetLeftView()->CurrentTree());
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->Tree()->currentIndex().data().toString().endsWith(QString::fromStdString(wanted)))
      << tree->Tree()->currentIndex().data().toString().toStdString();
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
}

// The office probe's answer (tools/wordpeek) and its exit code.
std::pair<int, std::string> Probe(const std::string& command, const fs::path& document = {}) {
  win::ProcessOptions options;
  options.outputFile = (valdo::testsupport::NewFolder("probe") / "out.txt").string();
  const win::RunResult r = win::RunProcess({OFFICEPROBE_PATH, command, document.string()}, 200s, options);
  return {r.status == win::RunResult::Status::Exited ? r.exitCode : -1, valdo::testsupport::ReadFile(options.outputFile)};
}

// A requirement's file that links to a bookmark of a document: Open on its row of the File
// List runs the built viewer, which ends with 0 and leaves the office showing the bookmark.
TEST_F(Journey, ABookmarkLinkRunsTheBuiltViewerWhichSelectsTheBookmarkInTheOffice) {
#ifndef OFFICEPROBE_PATH
  GTEST_SKIP() << "built without the office's interface";
#else
  // The office of this journey: a pipe and a profile of its own, headless; the viewer finds it
  // there, as a user's viewer finds the user's office.
  const fs::path office = valdo::testsupport::NewFolder("office");
  ::setenv("VALDO_OFFICE_PIPE", ("dorvane_journey_" + std::to_string(::getpid())).c_str(), 1);
  ::setenv("VALDO_OFFICE_PROFILE", (office / "profile").c_str(), 1);
  ::setenv("VALDO_OFFICE_HEADLESS", "1", 1);
  ::setenv("VALDO_OFFICE_LOG", (office / "office.log").c_str(), 1);
  const fs::path document = fs::path(project_).parent_path() / "Plan.docx";
  auto [made, said] = Probe("make", document);
  ASSERT_EQ(made, 0) << said << valdo::testsupport::ReadFile(office / "office.log");
  struct OfficeEnds {
    ~OfficeEnds() { Probe("quit"); }
  } ends;
  ASSERT_TRUE(fs::exists(document));
  // The sample's one file, pointed at the bookmark.
  Sql("update t_objectfiles set FileName = '" + document.string() + "#Goal' where FileName like 'https://%'");
  ASSERT_EQ(Sql("select count(*) from t_objectfiles where FileName = '" + document.string() + "#Goal'"), "1");

  // The program's trace, where it notes the viewer's exit code.
  testing::DebugLines trace;
  ASSERT_NO_FATAL_FAILURE(Start());
  ClickTreeRoot(*Frame());
  ASSERT_TRUE(Choose("&List", kFileList));
  CListRequirementDialog* list = CurrentList();
  ASSERT_TRUE(list);
  valdo::ui::ReportControl& rows = *list->GetReportControl();
  ASSERT_EQ(rows.rowCount(), 1);
  ProgramCommands& programs = ProgramCommands::Of(*Frame());
  std::vector<int> results;
  QObject::connect(&programs, &ProgramCommands::bookmarkFinished, [&](int r) { results.push_back(r); });
  // Open on the row's context menu, clicked as the user clicks it.
  bool opened = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || opened) return;
    for (QAction* item : menu->actions())
      if (item->text() == "&Open") {
        opened = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return;
      }
  });
  poll.start(20);
  ClickRow(rows, 0);
  ClickRow(rows, 0, Qt::RightButton);
  poll.stop();
  ASSERT_TRUE(opened) << "no Open on the file's menu";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty() && programs.PendingWaits() == 0; }, 200000));
  EXPECT_EQ(results, std::vector<int>{0});
  EXPECT_EQ(trace.Containing("CMainFrame::WordpeekFile dwExCode["),
            std::vector<std::string>{"CMainFrame::WordpeekFile dwExCode[0]"})
      << "the viewer ended by itself with 0";
  EXPECT_EQ(Probe("selection", document), std::make_pair(0, std::string("The goal.")));
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
#endif
}

}  // namespace dorvane::journey_commands
