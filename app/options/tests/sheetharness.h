// What the sheet and page tests share: a project of the stand-in opened through the real data
// layer, the context the sheet gets (its update hints recorded), message boxes answered by
// script, and the status options a project needs before its sheet may close.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/session.h"
#include "options/optiondialog.h"
#include "projectharness.h"
#include "shell/dorvanehint.h"
#include "tessaly/refinfo.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

// The sheet's page of that class, brought forward; none when the sheet has none.
template <class Page>
Page* PageOf(COptionDialog& sheet) {
  for (int i = 0; i < sheet.PageCount(); ++i)
    if (auto* page = dynamic_cast<Page*>(sheet.Page(i))) {
      sheet.SetActivePage(i);
      return page;
    }
  return nullptr;
}

class SheetTest : public ::testing::Test {
 protected:
  void Open(const std::string& projectString) {
    h_ = std::make_unique<DataHarness>();
    ASSERT_TRUE(h_->data->m_pManager->OpenProjectWithDialog(projectString)) << h_->data->GetLastError();
    h_->data->m_pRefInfo = h_->data->m_pManager->GetReferenceInfo();
    ASSERT_TRUE(h_->data->m_pRefInfo);
    h_->data->m_pRootPackage = h_->data->m_pManager->GetRootPackage();
    h_->data->LoadRequirementTypes();
    h_->data->LoadRequirementStatuses();
  }
  // The type "Functional", the statuses "Proposed", "Reviewed" and "Approved", and the four
  // status options naming them, as a configured project holds them.
  void SeedStatusOptions() {
    auto& ref = *h_->data->m_pRefInfo;
    auto type = ref.AddNewObject(1, "Functional").As<tessaly::_RequirementType>();
    ASSERT_TRUE(type) << ref.GetLastError();
    type->put_Name("Functional");
    type->put_Tpos(1);
    ASSERT_TRUE(ref.Update(1)) << ref.GetLastError();
    int position = 1;
    for (const char* name : {"Proposed", "Reviewed", "Approved"}) {
      bool present = false;
      for (auto o = ref.GetReferenceInfoObject(2); o; o = ref.GetReferenceInfoObject(0))
        present |= o.As<tessaly::_RequirementStatus>()->get_Name() == name;
      if (present) continue;
      auto status = ref.AddNewObject(2, name).As<tessaly::_RequirementStatus>();
      ASSERT_TRUE(status) << ref.GetLastError();
      status->put_Name(name);
      status->put_Tpos(position++);
    }
    ASSERT_TRUE(ref.Update(2)) << ref.GetLastError();
    h_->data->LoadRequirementTypes();
    h_->data->LoadRequirementStatuses();
    auto& map = h_->session.OptionMap;
    map["InitialStatus"] = "Proposed";
    map["FinishStatus"] = "Reviewed";
    map["ApproveStatus"] = "Approved";
    map["InitialType"] = "Functional";
  }
  void Close() {
    if (!h_) return;
    h_->data->m_pRefInfo.Reset();
    h_->data->m_pRootPackage.Reset();
    h_->data->m_pManager->CloseProject(false);
    h_.reset();
  }
  // Closed and opened again: what the project file holds, read anew.
  void Reopen() {
    Close();
    Open(path_);
  }
  void TearDown() override { Close(); }
  OptionContext Context() {
    OptionContext c;
    c.data = h_->data.get();
    c.session = &h_->session;
    c.projectOpen = true;
    c.updateAllViews = [this](int kind, CDorvaneHint* hint) { hints_.emplace_back(kind, hint ? hint->GetValue() : -1); };
    return c;
  }
  // The values of the update hints of kind 4096 sent so far.
  std::vector<int> OptionHints() const {
    std::vector<int> values;
    for (const auto& [kind, value] : hints_)
      if (kind == hint::kOptionsChanged) values.push_back(value);
    return values;
  }
  // The registry files of the test's folder, as text.
  static std::string Registry() {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(std::getenv("VALDO_REGISTRY_DIR")))
      if (entry.is_regular_file()) all += valdo::testsupport::ReadFile(entry.path());
    return all;
  }
  // How often a message box began with the text.
  int Shown(const std::string& text) const {
    int count = 0;
    for (const auto& b : boxes_.Shown()) count += b.text.rfind(text, 0) == 0;
    return count;
  }

  std::string path_;
  std::unique_ptr<DataHarness> h_;
  std::vector<std::pair<int, int64_t>> hints_;
  MessageBoxes boxes_{valdo::win::IDNO};
};

}  // namespace dorvane::testing
