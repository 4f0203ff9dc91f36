// The search dialogs inside the real main window over the program's sample project: Filter List
// and Find through the main frame's commands and the registered factory. The list window here
// is the test's own: it walks its rows with the dialog as a list window does (remove the rows
// MatchRecord refuses, focus the next row it accepts) until the program's list windows exist.
#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>
#include <filesystem>
#include <sqlite3.h>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "dialogdriving.h"
#include "modal.h"
#include "resources/stringtable.h"
#include "search/searchregistration.h"
#include "search/searchreqdialog.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/pages/sheetproperty.h"
#include "shell/qtapartment.h"
#include "testsupport/sandbox.h"
#include "ui/report/reportcontrol.h"
#include "frametesting.h"

namespace dorvane {
namespace {

using dorvane::testing::Click;
using dorvane::testing::OnNextModal;
using dorvane::testing::Set;
using dorvane::testing::TestRow;

// Holds one report row per requirement, plus the filter dialog of its page. The dialog can move
// out through ReleaseFilterDialog and into another list through SetFilterDialog; the rows are
// copied by Duplicate.
class RequirementRows : public QWidget, public ListWindow {
 public:
  RequirementRows(CMainFrame& frame, std::vector<int32_t> handles) : frame_(frame), handles_(std::move(handles)) {
    auto* layout = new QVBoxLayout(this);
    report = new valdo::ui::ReportControl(this);
    layout->addWidget(report);
    report->addColumn(std::make_unique<valdo::ui::ReportColumn>(0, QStringLiteral("Summary"), 200));
    for (int32_t h : handles_) {
      auto row = std::make_unique<TestRow>();
      row->o.requirement = frame.Data()->GetElementByTLAID(h).As<tessaly::_Requirement>();
      report->addRecord(std::move(row));
    }
    report->populate();
  }
  QWidget* Window() override { return this; }
  void OnUpdateSheet(int, CDorvaneHint*) override {}
  bool IsRequirementColumnSet() const override { return true; }
  bool IsRequirementList() const override { return true; }
  // Built on the first request, so a list whose dialog was moved away gets a new one, without
  // conditions, the next time it is asked.
  ListFilterDialog* GetFilterDialog() override {
    if (!filter_) filter_ = std::make_unique<CSearchReqDialog>(kListFilterMode, frame_.Session());
    return filter_.get();
  }
  void SetFilterDialog(std::unique_ptr<ListFilterDialog> d) override { filter_ = std::move(d); }
  std::unique_ptr<ListFilterDialog> ReleaseFilterDialog() override { return std::move(filter_); }
  // Rows leave the report and are not put back, so a second filter works on what the first one
  // left: it can narrow the list but not widen it.
  void ApplyFilter() override {
    auto* dialog = dynamic_cast<CSearchDialog*>(filter_.get());
    // Runs from the last row to the first because a removal shifts the rows behind it. With rows 0
    // to 5, removing row 4 moves row 5 into its place, and row 5 has already been tested; counting
    // upward would skip it.
    for (int i = report->rowCount() - 1; i >= 0; --i)
      if (!dialog->MatchRecord(report->row(i), nullptr)) report->removeRecord(report->row(i));
    report->populate();
  }
  void CheckMatchingRows() override {}
  // Takes the handles from the rows still shown, not from handles_, so the copy of a filtered list
  // starts with the filtered rows.
  std::unique_ptr<ListWindow> Duplicate() override {
    std::vector<int32_t> shown;
    for (int i = 0; i < report->rowCount(); ++i)
      shown.push_back(static_cast<TestRow*>(report->row(i))->o.requirement->get_TLAID());
    return std::make_unique<RequirementRows>(frame_, shown);
  }
  valdo::ui::ReportControl* GetReportControl() override { return report; }
  int32_t GetSelectedElement() const override { return 0; }
  int32_t GetSelectedRequirement() const override { return 0; }
  std::vector<int32_t> GetSelectedIds() const override { return {}; }
  int32_t GetAdjacentElement(int, bool) const override { return 0; }
  std::string GetColumnSetKey() const override { return "#LocalSetting"; }
  // Walks once round the list from the neighbour of the focused row and stops on coming back to
  // it, so the starting row itself is not tested.
  void Find(ListFindDialog& find) override {
    auto& dialog = dynamic_cast<CSearchDialog&>(find);
    frame_.SetStatusText("");
    const int count = report->rowCount();
    // An empty list ends here with the status text cleared, before the remainder by count below
    // would divide by zero.
    if (count == 0) return;
    // Stays 0 when no row has the focus; a downward search then begins with row 1.
    int start = 0;
    for (int i = 0; i < count; ++i)
      if (report->row(i) == report->focusedRecord()) start = i;
    const int step = dialog.IsSearchUpward() ? -1 : 1;
    // Adding count keeps the index from going negative: with 6 rows, start 0 and step -1 the first
    // index is (0 - 1 + 6) % 6 = 5. With a single row the index equals start at once and the
    // search ends as not found.
    for (int i = (start + step + count) % count; i != start; i = (i + step + count) % count) {
      if (dialog.MatchRecord(report->row(i), nullptr)) {
        report->setFocusedRecord(report->row(i));
        frame_.SetStatusText("Found.");
        return;
      }
    }
    frame_.SetStatusText("Not found.");
  }
  int FocusedRow() const {
    for (int i = 0; i < report->rowCount(); ++i)
      if (report->row(i) == report->focusedRecord()) return i;
    return -1;
  }

  valdo::ui::ReportControl* report;

 private:
  CMainFrame& frame_;
  // The handles given at construction; filtering does not change them.
  std::vector<int32_t> handles_;
  std::unique_ptr<ListFilterDialog> filter_;
};

class SearchInTheMainWindow : public ::testing::Test {
 protected:
  // The handlers and page factories have to be in place before OpenProject, because the open uses
  // them: list_ is set only by the factory below and is checked right after the open.
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Shop.qtlx").string();
    std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", project_);
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    RegisterSearch(registry_);
    // The open shows the member tree by running its command, whose factory no part fills here.
    registry_.commands.SetHandler(32899, [](CMainFrame&) {});
    registry_.pages.requirementList = [this](CMainFrame& f) {
      auto list = std::make_unique<RequirementRows>(f, Requirements());
      // The pointer is taken before the list moves into the page, which owns it from then on.
      list_ = list.get();
      return std::make_unique<SheetProperty>("Requirements", "", std::move(list), kListPage);
    };
    registry_.pages.projectOptions = [](CMainFrame&, int) {};
    frame_ = dorvane::testing::NewTestFrame(session_, *data_, registry_);
    ASSERT_TRUE(frame_->OpenProject(project_, false));
    ASSERT_NE(list_, nullptr);
  }
  // The frame was built on *data_, so it has to go first.
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  // The project's requirements in element order.
  std::vector<int32_t> Requirements() {
    // Holds the stored ids at first; the last loop replaces each in place by the handle of the
    // open project, so the project must already be open when this runs.
    std::vector<int32_t> ids;
    sqlite3* db = nullptr;
    sqlite3_open(project_.c_str(), &db);
    sqlite3_exec(
        db, "select Object_ID from t_object where Object_Type = 'Requirement' order by Object_ID",
        [](void* out, int, char** v, char**) {
          static_cast<std::vector<int32_t>*>(out)->push_back(std::stoi(v[0]));
          return 0;
        },
        &ids, nullptr);
    sqlite3_close(db);
    for (int32_t& id : ids) id = data_->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, id);
    return ids;
  }
  SheetProperty* Page() { return frame_->GetMainView()->GetCurrentSheet(); }
  RequirementRows* CurrentRows() { return dynamic_cast<RequirementRows*>(frame_->GetMainView()->CurrentList()); }
  // Reads the page in front, which is no longer the page of list_ once a filter has opened a new
  // tab.
  std::string Summary(int row) {
    return static_cast<TestRow*>(CurrentRows()->report->row(row))->o.requirement->get_Name();
  }
  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  std::string project_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  RequirementRows* list_ = nullptr;
};

TEST_F(SearchInTheMainWindow, FilterInPlaceTwiceIntoANewTabAndCancel) {
  const int all = list_->report->rowCount();
  ASSERT_GE(all, 3);
  const std::string first = Summary(0);
  // A prefix of the first row's name, at most four characters, so at least that row survives the
  // filter.
  const std::string word = first.substr(0, std::min<size_t>(first.size(), 4));

  // The answer to the dialog is set up before the command runs, because the command shows the
  // dialog modally.
  OnNextModal<CSearchReqDialog>([](CSearchReqDialog& d) { Click(d, "1258"); }, "2");  // Exclude alone, cancelled
  frame_->RunCommand(32784);
  EXPECT_EQ(list_->report->rowCount(), all) << "a cancelled filter leaves the list";
  EXPECT_EQ(Page()->GetSuffix(), "");

  OnNextModal<CSearchReqDialog>([&](CSearchReqDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Filter List");
    EXPECT_TRUE(d.findChild<QCheckBox*>("1258")->isChecked()) << "the cancelled opening's choice stays";
    // Turns off the Exclude left on by the cancelled opening; with it on, the rows holding the
    // word would be the ones removed.
    Click(d, "1258");
    Set(d, "1155", "1014", QString::fromStdString(word));
  }, "1");
  frame_->RunCommand(32784);
  const int kept = list_->report->rowCount();
  EXPECT_GE(kept, 1);
  EXPECT_LE(kept, all);
  for (int i = 0; i < kept; ++i) EXPECT_NE(Summary(i).find(word), std::string::npos) << Summary(i);
  EXPECT_EQ(Page()->GetSuffix(), ResourceString(209));

  // The page kept its dialog, so the condition is still on. Applying it again removes no further
  // row, but the suffix still changes once.
  OnNextModal<CSearchReqDialog>(
      [](CSearchReqDialog& d) { EXPECT_TRUE(d.findChild<QCheckBox*>("1155")->isChecked()); }, "1");
  frame_->RunCommand(32784);
  EXPECT_EQ(Page()->GetSuffix(), " (Filtered)*");
  OnNextModal<CSearchReqDialog>([](CSearchReqDialog&) {}, "1");
  frame_->RunCommand(32784);
  EXPECT_EQ(Page()->GetSuffix(), " (Filtered)*") << "a third time unchanged";

  // Into a new tab: the copy takes the dialog over, the page it came from asks for a new one.
  OnNextModal<CSearchReqDialog>([&](CSearchReqDialog& d) {
    // With the first condition off, the impossible id alone decides and empties the new tab, while
    // list_ keeps its rows.
    Click(d, "1155");
    Set(d, "1059", "1062", "no such id");
  }, "1306");
  frame_->RunCommand(32784);
  ASSERT_EQ(frame_->GetMainView()->PageCount(), 2);
  EXPECT_EQ(CurrentRows()->report->rowCount(), 0);
  // One asterisk more than the page it was copied from.
  EXPECT_EQ(Page()->GetSuffix(), " (Filtered)**");
  EXPECT_EQ(list_->report->rowCount(), kept);
  auto* fresh = dynamic_cast<CSearchReqDialog*>(list_->GetFilterDialog());
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->HasCondition());
}

TEST_F(SearchInTheMainWindow, FindNextAndPreviousThroughTheKeptDialog) {
  const std::string second = Summary(1);
  EXPECT_FALSE(frame_->StateOfCommand(32895).enabled) << "no find dialog kept yet";
  OnNextModal<CSearchReqDialog>([&](CSearchReqDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Find");
    Set(d, "1155", "1014", QString::fromStdString(second));
    d.findChild<QCheckBox*>("1449")->click();
  }, "1");
  frame_->RunCommand(32827);
  EXPECT_EQ(frame_->StatusText(), "Found.");
  EXPECT_EQ(list_->FocusedRow(), 1);
  EXPECT_TRUE(frame_->StateOfCommand(32895).enabled);
  // The search starts at row 1, tries each other row and comes back to row 1 without testing it,
  // hence not found in either direction.
  frame_->RunCommand(32895);
  EXPECT_EQ(frame_->StatusText(), "Not found.") << "only the row it started from matches";
  frame_->RunCommand(32896);
  EXPECT_EQ(frame_->StatusText(), "Not found.");

  // A cancelled Find discards the dialog: the next one starts empty but offers the history.
  OnNextModal<CSearchReqDialog>([](CSearchReqDialog&) {}, "2");
  frame_->RunCommand(32827);
  EXPECT_FALSE(frame_->StateOfCommand(32895).enabled);
  OnNextModal<CSearchReqDialog>([&](CSearchReqDialog& d) {
    EXPECT_FALSE(d.findChild<QCheckBox*>("1155")->isChecked());
    EXPECT_EQ(d.findChild<QComboBox*>("1014")->currentText().toStdString(), second);
  }, "2");
  frame_->RunCommand(32827);
}

}  // namespace
}  // namespace dorvane
