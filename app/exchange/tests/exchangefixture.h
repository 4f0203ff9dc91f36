// The list fixture project (lists/tests/listfixture.h) with what an exchange run needs around
// it: a list window over a provider, a progress receiver that keeps its lines, the hooks of an
// import that record what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/csvlistctrl.h"
#include "lists/listrequirementdialog.h"
#include "listfixture.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

class ProgressLines : public ExchangeProgress {
 public:
  void AddProgressLine(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

class ExchangeFixture : public ListFixture {
 protected:
  std::unique_ptr<CListRequirementDialog> Window(ListDataKind kind, const std::string& target = "") {
    auto provider = CreateListRecordDatas(kind, services_);
    if (!target.empty()) provider->SetTarget(Handle(target));
    return std::make_unique<CListRequirementDialog>(std::move(provider));
  }
  std::unique_ptr<CCsvListCtrl> Run(const std::vector<uint32_t>& ids = {}, int delimiter = 0) {
    auto run = std::make_unique<CCsvListCtrl>(*data_, session_);
    run->SetColumnIds(ids);
    run->SetSeparator(delimiter);
    run->SetDialog(&progress_);
    run->SetDateText([] { return std::string("12/15/26 10:30 PM"); });
    ImportHooks hooks;
    hooks.selectedTreeElement = [this] { return selected_; };
    hooks.deleteElement = [this](int32_t element) { deleted_.push_back(element); };
    hooks.importFinished = [this] { ++finished_; };
    run->SetImportHooks(std::move(hooks));
    return run;
  }
  std::string NewPath(const std::string& name) { return (valdo::testsupport::NewFolder("exchange") / name).string(); }
  // One text of the project file, by SQL.
  std::string Sql(const std::string& sql) {
    std::string out = RunSqlite(path_, sql);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  ProgressLines progress_;
  int32_t selected_ = 0;
  std::vector<int32_t> deleted_;
  int finished_ = 0;
};

}  // namespace dorvane::testing
