// Two users of one project, each with a program of their own: the other user is a process of
// this test program that runs only the case OtherUser below (the real start-up again, with a
// home, folders and registry of its own), holding a requirement in its Requirement window and
// saving a new summary there; this process is the first user, with the project's lists. What
// the project holds afterwards is read from outside.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "controls/progresswindow.h"
#include "editor/request.h"
#include "exchange/inoutlistdialog.h"
#include "exchange/inoutlistsettingdialog.h"
#include "editor/requestdialog.h"
#include "controls/approvedialog.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/replacedialog.h"
#include "editor/requestoutline.h"
#include "journey.h"
#include "lists/listcheckcells.h"
#include "lists/listrequirementdialog.h"
#include "lists/listrequirementrecord.h"
#include "matrix/gridview.h"
#include "multiedit/requirementchangecategory.h"
#include "options/optiondialog.h"
#include "options/optionpage.h"
#include "shell/frame/mainframe.h"
#include "trees/treedialog.h"
#include "ui/grid/gridcontrol.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportcontrol.h"

namespace dorvane::journey_twousers {

using journey::Journey;
using journey::TypeInto;
namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;

constexpr uint32_t kRequirementList = 32789, kCut = 57635, kPaste = 57637, kRequirementsMatrix = 32798,
                   kReplace = 32921, kLocalOptions = 32922, kCheckedAttributes = 32951, kImportCsv = 32829,
                   kProjectOptions = 32823, kChangeCategory = 32974,
                   kApproval = 32805;
constexpr int kCellAddToColumn = 32917, kReviewRequired = 365;
// What the other user does, for its process: project, the requirement's summary, the folder of
// the marks by which the two wait for each other, the new summary, and "wait" when it saves
// only once the first user is done; separated by new lines.
constexpr const char* kOtherUserPlan = "DORVANE_OTHER_USER";

void Touch(const fs::path& mark) { std::ofstream(mark).put('\n'); }

// Processes the program's events until the mark exists, or the other program (when given) has
// ended without making it; the bound only guards against a hang.
bool WaitFor(const fs::path& mark, win::Process* other = nullptr) {
  for (auto end = std::chrono::steady_clock::now() + 5min; std::chrono::steady_clock::now() < end;) {
    if (fs::exists(mark)) return true;
    if (other && other->Wait(0ms)) return fs::exists(mark);
    QTest::qWait(20);
  }
  return false;
}

// The tree's node whose text ends in the name, the tree opened on the way.
QModelIndex NodeNamed(QTreeView& tree, const QString& name) {
  std::function<QModelIndex(const QModelIndex&)> walk = [&](const QModelIndex& parent) -> QModelIndex {
    QAbstractItemModel& model = *tree.model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex at = model.index(row, 0, parent);
      const QString text = at.data().toString();
      if (text == name || text.endsWith(" " + name)) return at;
      if (!model.hasChildren(at)) continue;
      tree.expand(at);
      if (const QModelIndex found = walk(at); found.isValid()) return found;
    }
    return {};
  };
  return walk({});
}

// The summary of a stored element name ("<ID> - <summary>").
std::string Shown(const std::string& stored) {
  const size_t dash = stored.find(" - ");
  return dash == std::string::npos ? stored : stored.substr(dash + 3);
}

// The attribute numbers a history entry records ("term##before##after##" each).
std::set<std::string> Terms(const std::string& notes) {
  std::set<std::string> terms;
  std::vector<std::string> parts;
  for (size_t at = 0, next; (next = notes.find("##", at)) != std::string::npos; at = next + 2)
    parts.push_back(notes.substr(at, next - at));
  for (size_t i = 0; i < parts.size(); i += 3) terms.insert(parts[i]);
  return terms;
}

// The window's Cancel button, clicked (the window keeps reject to itself).
void Cancel(QWidget& window) {
  if (auto* cancel = window.findChild<QAbstractButton*>("2")) QTest::mouseClick(cancel, Qt::LeftButton);
}

class OtherUser : public Journey {};

// Not a journey of its own: the other user's part, run by the journeys below in a process of
// its own.
TEST_F(OtherUser, HoldsTheRequirementInItsWindowAndSavesANewSummary) {
  const char* plan = std::getenv(kOtherUserPlan);
  if (!plan) GTEST_SKIP() << "the other user of the two-user journeys";
  std::istringstream lines(plan);
  std::string project, name, marks, summary, wait;
  std::getline(lines, project);
  std::getline(lines, name);
  std::getline(lines, marks);
  std::getline(lines, summary);
  std::getline(lines, wait);
  project_ = project;
  ASSERT_NO_FATAL_FAILURE(Start());
  auto* page = dynamic_cast<CTreeDialog*>(Frame()->GetLeftView()->CurrentTree());
  ASSERT_TRUE(page);
  QTreeView& tree = *page->Tree();
  const QModelIndex node = NodeNamed(tree, QString::fromStdString(name));
  ASSERT_TRUE(node.isValid()) << name;
  bool shown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* window = qobject_cast<CRequestDialog*>(QApplication::activeModalWidget());
    if (shown || !window || !window->isVisible()) return;
    shown = true;
    poll.stop();
    Touch(fs::path(marks) / "open");
    if (wait == "wait") EXPECT_TRUE(WaitFor(fs::path(marks) / "go"));
    auto* outline = dynamic_cast<CRequestOutline*>(window->GetRequest()->Page(0));
    if (!outline) {
      ADD_FAILURE() << "no summary page";
      Cancel(*window);
      return;
    }
    outline->Summary()->selectAll();
    QTest::keyClicks(outline->Summary(), QString::fromStdString(summary));
    auto* ok = window->findChild<QAbstractButton*>("1");
    EXPECT_TRUE(ok && ok->isEnabled());
    if (ok && ok->isEnabled()) QTest::mouseClick(ok, Qt::LeftButton);
    // A window that could not save is closed, so that this program ends.
    if (window->isVisible()) Cancel(*window);
  });
  poll.start(20);
  tree.scrollTo(node);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(node).center());
  for (int i = 0; i < 500 && !shown; ++i) QTest::qWait(20);
  ASSERT_TRUE(shown) << "no Requirement window";
  Touch(fs::path(marks) / "saved");
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
}

class TwoUsersJourney : public Journey {
 protected:
  // The requirement both users work on: its element ID, and its summary as shown.
  void Choose(const std::string& requirementId) {
    element_ = Sql(
        "select o.Object_ID from t_object o join t_objectproperties p on p.Object_ID = o.Object_ID where "
        "p.Property = 'RequirementID' and p.Value = '" + requirementId + "'");
    ASSERT_FALSE(element_.empty());
    guid_ = Sql("select tl_guid from t_object where Object_ID = " + element_);
    name_ = Shown(Sql("select Name from t_object where Object_ID = " + element_));
  }
  // The other user's program, started on the project.
  void StartOther(const std::string& summary, bool wait) {
    marks_ = valdo::testsupport::NewFolder("marks");
    const std::string plan = project_ + "\n" + name_ + "\n" + marks_.string() + "\n" + summary + "\n" +
                             (wait ? "wait" : "now") + "\n";
    setenv(kOtherUserPlan, plan.c_str(), 1);
    win::ProcessOptions options;
    otherLog_ = (marks_ / "other.txt").string();
    options.outputFile = otherLog_;
    other_ = win::Process::Start({"/proc/self/exe", "--gtest_filter=OtherUser.*"}, options);
    unsetenv(kOtherUserPlan);
  }
  bool Reached(const char* mark) { return WaitFor(marks_ / mark, other_.get()); }
  void EndOther() {
    std::optional<int> code = other_->Wait(5min);
    if (!code) other_->Terminate();
    EXPECT_EQ(code, std::optional<int>(0)) << valdo::testsupport::ReadFile(otherLog_);
    other_.reset();
  }
  // The row of the requirement in the list.
  int RowIn(CListRequirementDialog& list) {
    valdo::ui::ReportControl& rows = *list.GetReportControl();
    for (int i = 0; i < rows.rowCount(); ++i)
      if (auto* row = dynamic_cast<CListRequirementRecord*>(rows.row(i)); row && row->Requirement().get_GUID() == guid_)
        return i;
    return -1;
  }
  // The history entries of the requirement after the first count of them: the attribute
  // numbers each records.
  std::vector<std::set<std::string>> EntriesAfter(int count) {
    std::istringstream lines(Sql("select Notes from t_objectconstraint where Object_ID = " + element_ +
                                 " order by Revision"));
    std::vector<std::set<std::string>> entries;
    int n = 0;
    for (std::string line; std::getline(lines, line);)
      if (++n > count) entries.push_back(Terms(line));
    return entries;
  }
  int Entries() { return std::stoi(Sql("select count(*) from t_objectconstraint where Object_ID = " + element_)); }
  void SummaryThereStatusHere();

 public:
  // For the write paths' steps.
  CMainFrame* MainFrame() const { return Frame(); }
  CListRequirementDialog* List() const { return CurrentList(); }
  bool ChooseItem(const char* menu, uint32_t command) { return Journey::Choose(menu, command); }
  template <class Dialog>
  void InDialog(std::function<void()> open, std::function<void(Dialog&)> steps) {
    RunWithDialog<Dialog>(std::move(open), std::move(steps));
  }
  std::string Query(const std::string& sql) const { return Sql(sql); }
  const std::string& Element() const { return element_; }
  const std::string& SummaryShown() const { return name_; }
  const std::string& StatusBefore() const { return statusBefore_; }
  const std::string& PackageBefore() const { return packageBefore_; }
  const std::string& TagsBefore() const { return tagsBefore_; }
  const std::string& RelationsBefore() const { return relationsBefore_; }
  const std::string& DetailBefore() const { return detailBefore_; }
  std::vector<std::string> Boxes() const { return boxes_->Texts(); }
  void AnswerBox(const std::string& textStart, int answer) { boxes_->Answer(textStart, answer); }
  int RowOf(CListRequirementDialog& list) { return RowIn(list); }

 protected:
  std::string statusBefore_, packageBefore_, tagsBefore_, relationsBefore_, detailBefore_;

  std::string element_, guid_, name_;
  fs::path marks_;
  std::string otherLog_;
  std::unique_ptr<win::Process> other_;
};

void TwoUsersJourney::SummaryThereStatusHere() {
  ASSERT_NO_FATAL_FAILURE(Choose("00002"));
  const int before = Entries();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Journey::Choose("&List", kRequirementList));
  CListRequirementDialog* list = CurrentList();
  ASSERT_TRUE(list);
  const int row = RowIn(*list);
  ASSERT_GE(row, 0);

  StartOther("Saved by the other user", false);
  ASSERT_TRUE(Reached("saved")) << valdo::testsupport::ReadFile(otherLog_);
  EndOther();
  ASSERT_NE(Sql("select Name from t_object where Object_ID = " + element_).find("Saved by the other user"),
            std::string::npos);

  valdo::ui::ReportControl& rows = *list->GetReportControl();
  valdo::ui::ReportColumn* status = rows.findColumn("180");
  ASSERT_TRUE(status);
  const std::string statusBefore = Sql("select Status from t_object where Object_ID = " + element_);
  QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.cellRect(rows.row(row), status).center());
  auto* choice = rows.viewport()->findChild<QComboBox*>();
  if (!choice) choice = rows.findChild<QComboBox*>();
  ASSERT_TRUE(choice && choice->isVisible()) << "no editor in the status cell";
  int other = -1;
  for (int i = 0; i < choice->count() && other < 0; ++i)
    if (choice->itemText(i).toStdString() != statusBefore) other = i;
  ASSERT_GE(other, 0);
  const std::string statusAfter = choice->itemText(other).toStdString();
  choice->setCurrentIndex(other);
  QTest::keyClick(choice, Qt::Key_Return);
  QApplication::processEvents();

  EXPECT_EQ(Shown(Sql("select Name from t_object where Object_ID = " + element_)), "Saved by the other user");
  EXPECT_EQ(Sql("select Status from t_object where Object_ID = " + element_), statusAfter);
  EXPECT_EQ(EntriesAfter(before), (std::vector<std::set<std::string>>{{"178"}, {"180"}}));
}

// The other user changes the summary in the Requirement window and saves while this user has
// the requirement list open; this user then changes the status in the list's cell, from the row
// read before the other's save: the project holds both, one history entry each naming its own
// attribute (178 the summary, 180 the status).
TEST_F(TwoUsersJourney, ASummarySavedInTheWindowAndAStatusEditedInTheListAreBothKept) {
  SummaryThereStatusHere();
}

TEST_F(TwoUsersJourney, OnTheServerASummarySavedInTheWindowAndAStatusEditedInTheListAreBothKept) {
  ASSERT_NO_FATAL_FAILURE(UseServerProject());
  SummaryThereStatusHere();
}

// The paths of the program that write a requirement, each taken by this user while the other
// user's Requirement window holds the requirement; the other then saves a new summary. A path
// that takes the requirement's exclusive lock is refused (the window shows the requirement
// read-only, the cell takes no edit); the others write their change, and the other's save then
// writes its summary over them without undoing them.
struct WritePath {
  const char* name;
  bool refused;  // the path takes the exclusive lock, which the other user holds
  // This user's change, by the path; and whether the project holds it.
  std::function<void(TwoUsersJourney&)> change;
  std::function<bool(TwoUsersJourney&)> stored;
  // The requirement the other user holds, by its ID.
  const char* requirement = "00002";
};
void PrintTo(const WritePath& path, std::ostream* out) { *out << path.name; }

class TwoUsersPathJourney : public TwoUsersJourney, public ::testing::WithParamInterface<WritePath> {};

QTreeView* ProjectTree(CMainFrame& frame) {
  auto* page = dynamic_cast<CTreeDialog*>(frame.GetLeftView()->CurrentTree());
  return page ? page->Tree() : nullptr;
}

void ClickNode(QTreeView& tree, const QModelIndex& at) {
  tree.scrollTo(at);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(at).center());
  QApplication::processEvents();
}

// The node dragged with the left button onto the other, through the main window as the mouse
// moves over it.
void Drag(CMainFrame& frame, QTreeView& tree, const QModelIndex& from, const QModelIndex& to) {
  QWindow* window = frame.windowHandle();
  ASSERT_TRUE(window);
  auto inWindow = [&](const QModelIndex& at) {
    tree.scrollTo(at);
    return window->mapFromGlobal(tree.viewport()->mapToGlobal(tree.visualRect(at).center()));
  };
  const QPoint start = inWindow(from);
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, start + QPoint(0, QApplication::startDragDistance() + 4));
  ASSERT_TRUE(frame.Drag().isDragging()) << "the press and the move began a drag";
  QPoint end = inWindow(to);
  for (int tries = 0; tries < 5; ++tries) {
    QTest::mouseMove(window, end);
    const QPoint now = window->mapFromGlobal(tree.viewport()->mapToGlobal(tree.visualRect(to).center()));
    if (now == end) break;
    end = now;
  }
  QTest::mouseRelease(window, Qt::LeftButton, {}, end);
  QApplication::processEvents();
}

// The first other package below the root package, by name.
std::string OtherPackage(TwoUsersJourney& j) {
  const std::string package = j.Query("select Package_ID from t_object where Object_ID = " + j.Element());
  return j.Query(
      "select p.Name from t_package p join t_package r on r.Package_ID = p.Parent_ID where r.Name = "
      "'Requirements' and p.Package_ID <> " + package + " order by p.TPos, p.Package_ID limit 1");
}

bool Moved(TwoUsersJourney& j) {
  return j.Query("select Package_ID from t_object where Object_ID = " + j.Element()) != j.PackageBefore();
}

// A status other than the one the combo shows.
int OtherChoice(QComboBox& choice, const std::string& now) {
  for (int i = 0; i < choice.count(); ++i)
    if (choice.itemText(i).toStdString() != now) return i;
  return -1;
}

std::string StatusOf(TwoUsersJourney& j, const std::string& element) {
  return j.Query("select Status from t_object where Object_ID = " + element);
}


// The requirement's tagged values but the stamps every save writes, as stored.
std::string TagsOf(TwoUsersJourney& j) {
  return j.Query("select Property || '=' || coalesce(Value, '') from t_objectproperties where Object_ID = " +
                 j.Element() + " and Property not like 'LastModified%' order by Property");
}

std::string RelationsOf(TwoUsersJourney& j) {
  return j.Query("select count(*) from t_connector where Start_Object_ID = " + j.Element() +
                 " or End_Object_ID = " + j.Element());
}

std::string DetailOf(TwoUsersJourney& j) { return j.Query("select Note from t_object where Object_ID = " + j.Element()); }

// The requirement list of the project, with the requirement's row: none when it is missing.
CListRequirementRecord* RowInList(TwoUsersJourney& j, valdo::ui::ReportControl*& rows) {
  if (!j.ChooseItem("&List", kRequirementList) || !j.List()) return nullptr;
  rows = j.List()->GetReportControl();
  const int row = j.RowOf(*j.List());
  return row < 0 ? nullptr : dynamic_cast<CListRequirementRecord*>(rows->row(row));
}

// Runs the command, closing any window it opens as a modal one; answers whether one opened.
bool RunClosingWindows(CMainFrame& frame, uint32_t command) {
  bool opened = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* window = QApplication::activeModalWidget(); window && window->isVisible()) {
      // The progress window of the work before a window is none of the windows asked about.
      if (qobject_cast<CProgressWindow*>(window)) return;
      opened = true;
      if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    }
  });
  poll.start(20);
  frame.RunCommand(command);
  QApplication::processEvents();
  return opened;
}

// The flag "Review Required" added to the requirement list's columns in the local options, as
// the user adds a column on the List Fields page.
void AddReviewColumn(TwoUsersJourney& j) {
  j.InDialog<COptionDialog>([&] { ASSERT_TRUE(j.ChooseItem("T&ools", kLocalOptions)); },
                            [](COptionDialog& sheet) {
                              sheet.SetActivePage(3);
                              OptionPage* page = sheet.Page(3);
                              ASSERT_TRUE(page);
                              auto* available = page->findChild<QListWidget*>("1002");
                              auto* add = page->findChild<QAbstractButton*>("1046");
                              auto* shown = page->findChild<QListWidget*>("1182");
                              ASSERT_TRUE(available && add && shown);
                              // Kept from an earlier run of this process's options.
                              for (int i = 0; i < shown->count(); ++i)
                                if (shown->item(i)->data(Qt::UserRole).toInt() == kReviewRequired) return;
                              QListWidgetItem* review = nullptr;
                              for (int i = 0; i < available->count() && !review; ++i)
                                if (available->item(i)->data(Qt::UserRole).toInt() == kReviewRequired)
                                  review = available->item(i);
                              ASSERT_TRUE(review) << "the flag is offered";
                              available->scrollToItem(review);
                              QTest::mouseClick(available->viewport(), Qt::LeftButton, {},
                                                available->visualItemRect(review).center());
                              QTest::mouseClick(add, Qt::LeftButton);
                              QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
                            });
}

// The button clicked as a user clicks it: a radio or check box on its mark.
void Press(QWidget& dialog, const char* name) {
  auto* button = dialog.findChild<QAbstractButton*>(name);
  ASSERT_TRUE(button && button->isEnabled()) << name;
  const bool mark = qobject_cast<QPushButton*>(button) == nullptr;
  QTest::mouseClick(button, Qt::LeftButton, {}, mark ? QPoint(4, button->height() / 2) : button->rect().center());
}

// A CSV file of the requirement's GUID and a new version, imported by GUID through an exchange
// specification of those two fields made in the list dialog's editor.
void ImportNewVersion(TwoUsersJourney& j) {
  const fs::path csv = valdo::testsupport::NewFolder("import") / "version.csv";
  const std::string guid = j.Query("select tl_guid from t_object where Object_ID = " + j.Element());
  valdo::testsupport::WriteFile(csv, "GUID,Version\r\n" + guid + ",9.9\r\n");
  // The import works below the package chosen in the tree: the requirement's own.
  QTreeView* tree = ProjectTree(*j.MainFrame());
  ASSERT_TRUE(tree);
  const QModelIndex package = NodeNamed(*tree, QString::fromStdString(j.Query(
      "select Name from t_package where Package_ID = " + j.PackageBefore())));
  ASSERT_TRUE(package.isValid());
  ClickNode(*tree, package);
  QMenu* file = nullptr;
  for (QAction* top : j.MainFrame()->menuBar()->actions())
    if (top->menu() && top->text() == "&File") file = top->menu();
  ASSERT_TRUE(file);
  // The submenu shows its items' states as it opens.
  for (QMenu* sub : file->findChildren<QMenu*>()) emit sub->aboutToShow();
  j.InDialog<CInoutListDialog>([&] { ASSERT_TRUE(j.ChooseItem("&File", kImportCsv)); }, [&](CInoutListDialog& d) {
    ASSERT_NO_FATAL_FAILURE(Press(d, "1279"));
    j.InDialog<CInoutListSettingDialog>([&] { Press(d, "1272"); }, [&](CInoutListSettingDialog& editor) {
      auto* name = editor.findChild<QComboBox*>("1068");
      ASSERT_TRUE(name && name->lineEdit());
      TypeInto(name->lineEdit(), "GUID and version");
      auto* available = editor.findChild<QListWidget*>("1281");
      auto* chosen = editor.findChild<QListWidget*>("1282");
      ASSERT_TRUE(available && chosen);
      // A click in the list selects only once the editor is the window in front.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, 60000));
      for (const char* caption : {"GUID", "Version"}) {
        const QList<QListWidgetItem*> items = available->findItems(caption, Qt::MatchStartsWith);
        ASSERT_FALSE(items.isEmpty()) << caption;
        // The list takes the focus, and so turns on Add Field, only in the window in front; a
        // window of the work before can have been in front for a moment since.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, 60000)) << caption;
        available->clearSelection();
        available->scrollToItem(items[0]);
        QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, available->visualItemRect(items[0]).center());
        ASSERT_TRUE(items[0]->isSelected()) << caption;
        Press(editor, "1046");
      }
      ASSERT_EQ(chosen->count(), 2);
      Press(editor, "1");
    });
    auto* spec = d.findChild<QComboBox*>("1068");
    ASSERT_TRUE(spec);
    spec->setCurrentIndex(spec->findText("GUID and version"));
    ASSERT_EQ(spec->currentText(), "GUID and version");
    ASSERT_NO_FATAL_FAILURE(Press(d, "1288"));
    TypeInto(d.findChild<QLineEdit*>("1278"), csv.string());
    Press(d, "1");
    const std::vector<std::string> lines = d.ProgressLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Import finished.");
    Press(d, "2");
  });
}

// A second category made in the project options, then chosen for the requirement in the
// category dialog of the project tree's requirement.
void ChangeToASecondCategory(TwoUsersJourney& j) {
  j.InDialog<COptionDialog>([&] { ASSERT_TRUE(j.ChooseItem("T&ools", kProjectOptions)); }, [](COptionDialog& sheet) {
    sheet.SetActivePage(3);
    OptionPage* page = sheet.Page(3);
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(Press(*page, "1200"));
    TypeInto(page->findChild<QLineEdit*>("1068"), "Change");
    TypeInto(page->findChild<QLineEdit*>("1445"), "CHG");
    ASSERT_NO_FATAL_FAILURE(Press(*page, "1031"));
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  });
  ASSERT_EQ(j.Query("select count(*) from t_xref where Type = 'DorvaneCategory' and Name = 'Change'"), "1");
  QTreeView* tree = ProjectTree(*j.MainFrame());
  ASSERT_TRUE(tree);
  ClickNode(*tree, NodeNamed(*tree, QString::fromStdString(j.SummaryShown())));
  j.InDialog<CRequirementChangeCategory>([&] { ASSERT_TRUE(j.ChooseItem("&Requirement", kChangeCategory)); },
                                         [](CRequirementChangeCategory& d) {
                                           auto* category = d.findChild<QComboBox*>("1359");
                                           ASSERT_TRUE(category);
                                           category->setCurrentIndex(category->findText("Change"));
                                           ASSERT_EQ(category->currentText(), "Change");
                                           Press(d, "1");
                                         });
}

// The requirement's window in this program, opened from the project tree; the steps run in it.
void InOwnWindow(TwoUsersJourney& j, const std::string& summary, std::function<void(CRequestOutline&, QDialog&)> steps) {
  QTreeView* tree = ProjectTree(*j.MainFrame());
  ASSERT_TRUE(tree);
  const QModelIndex node = NodeNamed(*tree, QString::fromStdString(summary));
  ASSERT_TRUE(node.isValid()) << summary;
  j.InDialog<QDialog>(
      [&] {
        tree->scrollTo(node);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
      },
      [&](QDialog& dialog) {
        auto* window = qobject_cast<CRequestDialog*>(&dialog);
        ASSERT_TRUE(window);
        auto* outline = dynamic_cast<CRequestOutline*>(window->GetRequest()->Page(0));
        ASSERT_TRUE(outline);
        steps(*outline, dialog);
      });
}

// The requirement the held one depends on is given the finish status, approved in the Approval
// dialog, then unlocked in its window with the answer that sends its dependants back to review.
// The held requirement is one of them; sending it back takes its lock, so it is left as it is
// and named in the message. (The approval itself cannot meet the other user's window: only a
// requirement at the finish status is approved, and that status locks it.)
void ApproveAndUnlockWhatItDependsOn(TwoUsersJourney& j) {
  const std::string source = j.Query(
      "select End_Object_ID from t_connector where Connector_Type = 'Dependency' and Start_Object_ID = " + j.Element() +
      " order by Connector_ID limit 1");
  ASSERT_FALSE(source.empty());
  const std::string name = Shown(j.Query("select Name from t_object where Object_ID = " + source));
  const std::string finished = j.Query("select Value from t_objectproperties where Property = 'FinishStatus'");
  ASSERT_FALSE(finished.empty());
  j.AnswerBox("If you assign this status", win::IDYES);
  InOwnWindow(j, name, [&](CRequestOutline& outline, QDialog& window) {
    // Moved by the arrow keys, as a user picks it.
    QComboBox& status = *outline.Status();
    status.setFocus();
    QTest::keyClick(&status, Qt::Key_Home);
    for (int i = 0; i < status.count() && status.currentText().toStdString() != finished; ++i)
      QTest::keyClick(&status, Qt::Key_Down);
    ASSERT_EQ(status.currentText().toStdString(), finished);
    Press(window, "1");
  });
  ASSERT_EQ(j.Query("select Status from t_object where Object_ID = " + source), finished);
  QTreeView* tree = ProjectTree(*j.MainFrame());
  ASSERT_TRUE(tree);
  ClickNode(*tree, NodeNamed(*tree, QString::fromStdString(name)));
  j.InDialog<CApproveDialog>([&] { ASSERT_TRUE(j.ChooseItem("&Requirement", kApproval)); },
                             [](CApproveDialog& dialog) { Press(dialog, "1170"); });
  ASSERT_EQ(j.Query("select Value from t_objectproperties where Property = 'IsApproved' and Object_ID = " + source),
            "True");
  j.AnswerBox("If you unlock this requirement", win::IDYES);
  InOwnWindow(j, name, [&](CRequestOutline& outline, QDialog& window) {
    CDorvaneColorCheckBox& lock = *outline.Lock();
    ASSERT_TRUE(lock.isChecked() && lock.isEnabled());
    QTest::mouseClick(&lock, Qt::LeftButton, {}, QPoint(4, lock.height() / 2));
    // The window saves once the click has been delivered.
    QApplication::processEvents();
    Press(window, "2");
  });
  EXPECT_EQ(j.Query("select Value from t_objectproperties where Property = 'IsApproved' and Object_ID = " + source),
            "False");
  // The dependant the other user holds is told as not sent back.
  const std::vector<std::string> boxes = j.Boxes();
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& text) {
    return text.find("not sent back to review: ") != std::string::npos && text.find(j.SummaryShown()) != std::string::npos;
  })) << "the refusal is told";
}

const WritePath kWritePaths[] = {
    {"requirement_window", true,
     [](TwoUsersJourney& j) {
       InOwnWindow(j, j.SummaryShown(), [&](CRequestOutline& outline, QDialog& window) {
         // Shown read-only: the status cannot be chosen, the window only closes.
         EXPECT_FALSE(outline.Status()->isEnabled());
         if (outline.Status()->isEnabled()) {
           outline.Status()->setCurrentIndex(OtherChoice(*outline.Status(), StatusOf(j, j.Element())));
           if (auto* ok = window.findChild<QAbstractButton*>("1")) QTest::mouseClick(ok, Qt::LeftButton);
         }
       });
     },
     [](TwoUsersJourney& j) { return StatusOf(j, j.Element()) != j.StatusBefore(); }},
    {"list_cell", true,
     [](TwoUsersJourney& j) {
       ASSERT_TRUE(j.ChooseItem("&List", kRequirementList));
       CListRequirementDialog* list = j.List();
       ASSERT_TRUE(list);
       const int row = j.RowOf(*list);
       ASSERT_GE(row, 0);
       valdo::ui::ReportControl& rows = *list->GetReportControl();
       valdo::ui::ReportColumn* status = rows.findColumn("180");
       ASSERT_TRUE(status);
       QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.cellRect(rows.row(row), status).center());
       auto* choice = rows.viewport()->findChild<QComboBox*>();
       // The cell takes no edit of a requirement another user holds.
       EXPECT_FALSE(choice && choice->isVisible());
       if (choice && choice->isVisible()) {
         choice->setCurrentIndex(OtherChoice(*choice, j.StatusBefore()));
         QTest::keyClick(choice, Qt::Key_Return);
       }
       QApplication::processEvents();
     },
     [](TwoUsersJourney& j) { return StatusOf(j, j.Element()) != j.StatusBefore(); }},
    {"cut_and_paste", false,
     [](TwoUsersJourney& j) {
       QTreeView* tree = ProjectTree(*j.MainFrame());
       ASSERT_TRUE(tree);
       const std::string other = OtherPackage(j);
       ASSERT_FALSE(other.empty());
       ClickNode(*tree, NodeNamed(*tree, QString::fromStdString(j.SummaryShown())));
       ASSERT_TRUE(j.ChooseItem("&Edit", kCut));
       ClickNode(*tree, NodeNamed(*tree, QString::fromStdString(other)));
       ASSERT_TRUE(j.ChooseItem("&Edit", kPaste));
     },
     Moved},
    {"drag_move", false,
     [](TwoUsersJourney& j) {
       QTreeView* tree = ProjectTree(*j.MainFrame());
       ASSERT_TRUE(tree);
       const std::string other = OtherPackage(j);
       ASSERT_FALSE(other.empty());
       Drag(*j.MainFrame(), *tree, NodeNamed(*tree, QString::fromStdString(j.SummaryShown())),
            NodeNamed(*tree, QString::fromStdString(other)));
     },
     Moved},
    {"check_cell", true,
     [](TwoUsersJourney& j) {
       ASSERT_NO_FATAL_FAILURE(AddReviewColumn(j));
       valdo::ui::ReportControl* rows = nullptr;
       CListRequirementRecord* row = RowInList(j, rows);
       ASSERT_TRUE(row);
       valdo::ui::ReportColumn* flag = nullptr;
       for (int c = 0; c < rows->columnCount() && !flag; ++c)
         if (valdo::ui::ReportColumn* column = rows->column(c);
             column && column->itemIndex() >= 0 && column->itemIndex() < row->itemCount() &&
             dynamic_cast<CListRequirementRecordItemCheck*>(row->item(column->itemIndex())))
           flag = column;
       ASSERT_TRUE(flag) << "the list shows a flag of the requirement";
       const QRect cell = rows->cellRect(row, flag);
       ASSERT_FALSE(cell.isEmpty());
       QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
       QApplication::processEvents();
     },
     [](TwoUsersJourney& j) { return TagsOf(j) != j.TagsBefore(); }},
    {"list_import", false, ImportNewVersion,
     [](TwoUsersJourney& j) { return j.Query("select Version from t_object where Object_ID = " + j.Element()) == "9.9"; }},
    {"matrix_cell", false,
     [](TwoUsersJourney& j) {
       ASSERT_TRUE(j.ChooseItem("&Matrix", kRequirementsMatrix));
       QList<CGridView*> windows = j.MainFrame()->findChildren<CGridView*>();
       ASSERT_EQ(windows.size(), 1);
       valdo::ui::GridControl& grid = *windows[0]->Grid();
       const std::string id = "REQ" + j.Query("select Value from t_objectproperties where Property = 'RequirementID' "
                                              "and Object_ID = " + j.Element());
       auto idAt = [&](int row, int column) {
         const std::string title = grid.GetItemText(row, column).toStdString();
         return title.substr(0, title.find(' '));
       };
       int row = 0;
       for (int r = 1; r < grid.GetRowCount() && !row; ++r)
         if (idAt(r, 0) == id) row = r;
       ASSERT_NE(row, 0) << "a row of the requirement";
       // A column of a requirement it has no relation with.
       int column = 0;
       for (int c = 1; c < grid.GetColumnCount() && !column; ++c)
         if (idAt(0, c) != id && grid.GetItemText(row, c).isEmpty()) column = c;
       ASSERT_NE(column, 0);
       bool chosen = false;
       QTimer poll;
       QObject::connect(&poll, &QTimer::timeout, [&] {
         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
         if (!menu || chosen) return;
         chosen = true;
         QAction* item = menu->findChild<QAction*>(QString::number(kCellAddToColumn));
         if (!item || !item->isEnabled()) {
           ADD_FAILURE() << "no item to add the relation";
           menu->close();
           return;
         }
         QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
       });
       poll.start(20);
       grid.scrollTo(grid.model()->index(row - 1, column - 1));
       QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, grid.CellRect(row, column).center() - grid.viewport()->pos());
       EXPECT_TRUE(chosen) << "no popup for the cell";
     },
     [](TwoUsersJourney& j) { return RelationsOf(j) != j.RelationsBefore(); }},
    // In the details only: the other user's save writes the summary.
    {"replace_all", false,
     [](TwoUsersJourney& j) {
       ASSERT_NE(j.DetailBefore().find("screen"), std::string::npos);
       j.InDialog<CReplaceDialog>([&] { ASSERT_TRUE(j.ChooseItem("&Search", kReplace)); },
                                  [](CReplaceDialog& d) {
                                    QTest::keyClicks(d.findChild<QLineEdit*>("1003"), "screen");
                                    QTest::keyClicks(d.findChild<QLineEdit*>("1007"), "panel");
                                    auto* summaries = d.findChild<QCheckBox*>("1303");
                                    auto* details = d.findChild<QCheckBox*>("1304");
                                    ASSERT_TRUE(summaries && details);
                                    if (summaries->isChecked()) QTest::mouseClick(summaries, Qt::LeftButton, {}, QPoint(4, summaries->height() / 2));
                                    if (!details->isChecked()) QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(4, details->height() / 2));
                                    ASSERT_FALSE(summaries->isChecked());
                                    ASSERT_TRUE(details->isChecked());
                                    auto* all = d.findChild<QAbstractButton*>("1");
                                    ASSERT_TRUE(all && all->isEnabled());
                                    QTest::mouseClick(all, Qt::LeftButton);
                                  });
     },
     [](TwoUsersJourney& j) { return DetailOf(j) != j.DetailBefore(); }},
    {"category_change", false, ChangeToASecondCategory,
     [](TwoUsersJourney& j) {
       // The stored name carries the category's prefix.
       return j.Query("select Value from t_objectproperties where Property = 'RequirementCategory' and Object_ID = " +
                      j.Element()) == "Change" &&
              j.Query("select Name from t_object where Object_ID = " + j.Element()).rfind("CHG", 0) == 0;
     }},
    // The attributes of the ticked rows: the dialog locks each requirement before it opens.
    {"edit_checked_attributes", true,
     [](TwoUsersJourney& j) {
       j.InDialog<COptionDialog>([&] { ASSERT_TRUE(j.ChooseItem("T&ools", kLocalOptions)); },
                                 [](COptionDialog& sheet) {
                                   sheet.SetActivePage(1);
                                   OptionPage* page = sheet.Page(1);
                                   QCheckBox* box = page ? page->findChild<QCheckBox*>("1392") : nullptr;
                                   ASSERT_TRUE(box) << "the option that shows the tick column";
                                   if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
                                   QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
                                 });
       valdo::ui::ReportControl* rows = nullptr;
       CListRequirementRecord* row = RowInList(j, rows);
       ASSERT_TRUE(row);
       CListColumnCheckBox* tick = CListColumnCheckBox::Find(*rows);
       ASSERT_TRUE(tick);
       QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->cellRect(row, tick).center());
       ASSERT_EQ(tick->GetCheckedCount(), 1);
       EXPECT_FALSE(RunClosingWindows(*j.MainFrame(), kCheckedAttributes)) << "the attributes window opened";
       ASSERT_EQ(j.Boxes().size(), 1u) << "the refusal is told";
       EXPECT_EQ(j.Boxes()[0], "All checked requirements are editing (or locking) by other users. The operation was aborted.");
     },
     [](TwoUsersJourney& j) { return TagsOf(j) != j.TagsBefore(); }},
    // The other user holds a requirement that depends on another (REQ00016 on REQ00002).
    {"approval_and_unlock_propagation", true, ApproveAndUnlockWhatItDependsOn,
     [](TwoUsersJourney& j) {
       return j.Query("select Value from t_objectproperties where Property = 'IsReconsider' and Object_ID = " +
                      j.Element()) == "True";
     },
     "00016"},
};

TEST_P(TwoUsersPathJourney, EachPathIsRefusedOrKeptBesideTheOtherUsersSave) {
  const WritePath& path = GetParam();
  ASSERT_NO_FATAL_FAILURE(Choose(path.requirement));
  statusBefore_ = Sql("select Status from t_object where Object_ID = " + element_);
  packageBefore_ = Sql("select Package_ID from t_object where Object_ID = " + element_);
  tagsBefore_ = TagsOf(*this);
  relationsBefore_ = RelationsOf(*this);
  detailBefore_ = DetailOf(*this);
  ASSERT_NO_FATAL_FAILURE(Start());
  StartOther("Saved by the other user", true);
  ASSERT_TRUE(Reached("open")) << valdo::testsupport::ReadFile(otherLog_);
  ASSERT_NE(Sql("select Style from t_object where Object_ID = " + element_).find("Locked=true;"), std::string::npos)
      << "the other user's window holds the requirement";

  path.change(*this);
  const bool storedBefore = path.stored(*this);
  Touch(marks_ / "go");
  ASSERT_TRUE(Reached("saved")) << valdo::testsupport::ReadFile(otherLog_);
  EndOther();

  EXPECT_EQ(Shown(Sql("select Name from t_object where Object_ID = " + element_)), "Saved by the other user");
  EXPECT_EQ(storedBefore, !path.refused) << "this user's change, before the other's save";
  EXPECT_EQ(path.stored(*this), !path.refused) << "this user's change, after the other's save";
}

INSTANTIATE_TEST_SUITE_P(Paths, TwoUsersPathJourney, ::testing::ValuesIn(kWritePaths),
                         [](const ::testing::TestParamInfo<WritePath>& info) { return std::string(info.param.name); });

}  // namespace dorvane::journey_twousers
