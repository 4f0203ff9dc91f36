// Pages of our own for the tests of the panes: a tree page with a selection, a list window
// over a real report control, and an editor pane, each recording the updates it receives.
#pragma once

#include <functional>

#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "shell/dorvanehint.h"
#include "shell/pages/sheetpage.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportrecord.h"
#include "ui/report/reportrecorditems.h"

namespace dorvane::testing {

// One update as a page got it: the kind, and the hint's value, or 0 when there was no hint. A hint
// whose value is 0 therefore looks the same as none.
struct Received {
  int kind;
  int32_t value;
};

class FakeTree : public QWidget, public TreePage {
 public:
  // A plain QWidget takes no focus by default; StrongFocus lets it be focused by click and by Tab.
  explicit FakeTree(int32_t selected = 0) : selected_(selected) { setFocusPolicy(Qt::StrongFocus); }
  QWidget* Window() override { return this; }
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override { received.push_back({kind, hint ? hint->GetValue() : 0}); }
  int32_t GetSelectedElementID() override { return selected_; }
  int GetNewRequirementCategory(int32_t) override { return 2; }
  std::vector<Received> received;
  // Public, so that a test can move the selection after construction.
  int32_t selected_;
};

// A filter dialog that shows nothing and always reports acceptance. A test steers it through the
// two flags, set beforehand or from onRun as if the user had ticked them while it was open.
class FakeFilter : public ListFilterDialog {
 public:
  bool Run(QWidget*) override {
    if (onRun) onRun();
    return true;
  }
  std::function<void()> onRun;
  bool IsNewTab() const override { return newTab; }
  bool IsAddCheck() const override { return addCheck; }
  bool newTab = false;
  bool addCheck = false;
};

class FakeList : public QWidget, public ListWindow {
 public:
  // Builds a real report control with two columns and the given number of rows; with 0 rows only
  // the columns are there.
  explicit FakeList(int rows = 0, bool requirementList = true) : requirementList_(requirementList) {
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    report = new valdo::ui::ReportControl(this);
    layout->addWidget(report);
    report->addColumn(std::make_unique<valdo::ui::ReportColumn>(0, QStringLiteral("ID"), 120));
    report->addColumn(std::make_unique<valdo::ui::ReportColumn>(1, QStringLiteral("Name"), 300));
    for (int i = 1; i <= rows; ++i) {
      auto record = std::make_unique<valdo::ui::ReportRecord>();
      // Padded to four digits: i = 7 gives ROW0007 and "Requirement number 7". The items are added
      // in the order of the columns, ID first.
      record->add<valdo::ui::ReportRecordItemText>(QStringLiteral("ROW%1").arg(i, 4, 10, QLatin1Char('0')));
      record->add<valdo::ui::ReportRecordItemText>(QStringLiteral("Requirement number %1").arg(i));
      report->addRecord(std::move(record));
    }
    report->populate();
    filter_ = std::make_unique<FakeFilter>();
  }
  QWidget* Window() override { return this; }
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override {
    received.push_back({kind, hint ? hint->GetValue() : 0});
    // The data is read as a std::string only for this kind and value. The cast is not checked at
    // run time, so whoever sends value 18 with data must pass a std::string. The name is copied.
    if (kind == hint::kOptionsChanged && hint && hint->GetValue() == 18 && hint->GetData())
      layoutNames.push_back(*static_cast<std::string*>(hint->GetData()));
  }
  bool IsRequirementColumnSet() const override { return requirementList_; }
  bool IsRequirementList() const override { return requirementList_; }
  ListFilterDialog* GetFilterDialog() override { return filter_.get(); }
  void SetFilterDialog(std::unique_ptr<ListFilterDialog> d) override { filter_ = std::move(d); }
  // Leaves the list without a filter: GetFilterDialog and Filter return null until SetFilterDialog
  // is called.
  std::unique_ptr<ListFilterDialog> ReleaseFilterDialog() override { return std::move(filter_); }
  // Filtering and checking are only counted; the rows in the report stay as they are.
  void ApplyFilter() override { ++filtered; }
  void CheckMatchingRows() override { ++checked; }
  // The copy takes over only the requirement-list setting. It has no rows, a new filter and
  // counters at zero.
  std::unique_ptr<ListWindow> Duplicate() override { return std::make_unique<FakeList>(0, requirementList_); }
  valdo::ui::ReportControl* GetReportControl() override { return report; }
  // The selection is a fixed pair of IDs, whatever the report control shows or has selected.
  int32_t GetSelectedElement() const override { return 0x04000001; }
  int32_t GetSelectedRequirement() const override { return 0x02000001; }
  std::vector<int32_t> GetSelectedIds() const override { return {}; }
  int32_t GetAdjacentElement(int, bool) const override { return 0; }
  std::string GetColumnSetKey() const override { return "#LocalSetting"; }

  // Valid only while the filter is a FakeFilter, since SetFilterDialog accepts any
  // ListFilterDialog and the cast does not check.
  FakeFilter* Filter() { return static_cast<FakeFilter*>(filter_.get()); }
  // Owned by this widget as its Qt parent, so it must not be deleted separately.
  valdo::ui::ReportControl* report;
  std::vector<Received> received;
  std::vector<std::string> layoutNames;
  int filtered = 0, checked = 0;

 private:
  bool requirementList_;
  std::unique_ptr<ListFilterDialog> filter_;
};

class FakeEditor : public QWidget, public EditorPane {
 public:
  QWidget* Window() override { return this; }
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override { received.push_back({kind, hint ? hint->GetValue() : 0}); }
  int32_t GetRequirement() const override { return 0x02000009; }
  void SelectPage(int index) override { selectedPage = index; }
  std::vector<Received> received;
  // Stays -1 until SelectPage is called, which tells "never asked" from page 0.
  int selectedPage = -1;
};

}  // namespace dorvane::testing
