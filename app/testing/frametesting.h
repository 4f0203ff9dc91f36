// A main window for tests over a data object: no published window, projects opened and closed
// through the data object. For tests that link the frame.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "data/dorvanedata.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/pages/sheetpage.h"

namespace dorvane::testing {

// The services of such a window; a test changes what it needs before making the window.
inline CMainFrame::Services TestFrameServices(DorvaneSession& session, CDorvaneData& data, ProgramRegistry& registry) {
  CMainFrame::Services s;
  s.session = &session;
  s.data = &data;
  s.registry = &registry;
  s.programFolder = "/opt/dorvane/";
  s.publishWindow = false;
  s.openProject = [&data](const std::string& text, bool) { return data.Open(text, false); };
  s.closeProject = [&data] { data.CloseProject(); };
  return s;
}

inline std::unique_ptr<CMainFrame> NewTestFrame(CMainFrame::Services services) {
  return std::make_unique<CMainFrame>(std::move(services));
}

inline std::unique_ptr<CMainFrame> NewTestFrame(DorvaneSession& session, CDorvaneData& data, ProgramRegistry& registry) {
  return NewTestFrame(TestFrameServices(session, data, registry));
}

// A list page as far as the trees ask it: its selected row and checked rows.
class CheckedList : public QWidget, public ListWindow {
 public:
  CheckedList(int32_t row, std::vector<int32_t> checked) : row_(row), checked_(std::move(checked)) {}
  QWidget* Window() override { return this; }
  void OnUpdateSheet(int, CDorvaneHint*) override {}
  bool IsRequirementColumnSet() const override { return true; }
  bool IsRequirementList() const override { return true; }
  ListFilterDialog* GetFilterDialog() override { return nullptr; }
  void SetFilterDialog(std::unique_ptr<ListFilterDialog>) override {}
  std::unique_ptr<ListFilterDialog> ReleaseFilterDialog() override { return nullptr; }
  void ApplyFilter() override {}
  void CheckMatchingRows() override {}
  std::unique_ptr<ListWindow> Duplicate() override { return nullptr; }
  valdo::ui::ReportControl* GetReportControl() override { return nullptr; }
  int32_t GetSelectedElement() const override { return row_; }
  int32_t GetSelectedRequirement() const override { return row_; }
  std::vector<int32_t> GetSelectedIds() const override { return checked_; }
  int32_t GetAdjacentElement(int, bool) const override { return 0; }
  std::string GetColumnSetKey() const override { return "#LocalSetting"; }

 private:
  int32_t row_;
  std::vector<int32_t> checked_;
};

}  // namespace dorvane::testing
