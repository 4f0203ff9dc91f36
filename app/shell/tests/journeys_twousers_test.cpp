// Two users of one project, each with a program of their own: the other user is a process of
// this test program that runs only the case OtherUser below (the real start-up again, with a
// home, folders and registry of its own), holding a requirement in its Requirement window and
// saving a new summary there; this process is the first user, with the project's lists. What
// the project holds afterwards is read from outside.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "editor/request.h"
#include "editor/requestdialog.h"
#include "editor/requestoutline.h"
#include "journey.h"
#include "lists/listrequirementdialog.h"
#include "lists/listrequirementrecord.h"
#include "trees/treedialog.h"

namespace dorvane::journey_twousers {

using journey::Journey;
namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;

constexpr uint32_t kRequirementList = 32789;
// What the other user does, for its process: project, the requirement's summary, the folder of
// the marks by which the two wait for each other, the new summary, and "wait" when it saves
// only once the first user is done; separated by new lines.
constexpr const char* kOtherUserPlan = "DORVANE_OTHER_USER";

void Touch(const fs::path& mark) { std::ofstream(mark).put('\n'); }

// Processes the program's events until the mark exists; the bound only guards against a hang.
bool WaitFor(const fs::path& mark) {
  for (auto end = std::chrono::steady_clock::now() + 5min; std::chrono::steady_clock::now() < end;) {
    if (fs::exists(mark)) return true;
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
    ASSERT_TRUE(outline);
    outline->Summary()->selectAll();
    QTest::keyClicks(outline->Summary(), QString::fromStdString(summary));
    auto* ok = window->findChild<QAbstractButton*>("1");
    ASSERT_TRUE(ok && ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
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
  bool Reached(const char* mark) { return WaitFor(marks_ / mark); }
  void EndOther() {
    std::optional<int> code = other_->Wait(5min);
    if (!code) other_->Terminate();
    EXPECT_EQ(code, std::optional<int>(0)) << valdo::testsupport::ReadFile(otherLog_);
    other_.reset();
  }
  // The row of the requirement in the list.
  int RowOf(CListRequirementDialog& list) {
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
  const int row = RowOf(*list);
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

}  // namespace dorvane::journey_twousers
