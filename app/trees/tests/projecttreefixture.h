// The project tree fixture: a real project file opened by the real main window offscreen.
#pragma once

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <filesystem>
#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"
#include "trees/projectview.h"
#include "frametesting.h"

namespace dorvane {

namespace storage = valdo::modeltool::storage;

// Requirements / Group (packages only) / Sub A (A10, A9, a1 with a child A9-1), the fixture's
// Package 1..3 with REQ00001..6.
class ProjectTreeTest : public ::testing::Test {
 protected:
  // The project file is complete before the data layer exists, and nothing is opened here. A test
  // can therefore still change options_ or the file before it calls Open().
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Tree.qtlx").string();
    auto built = storage::BuildFixture(project_, {.packages = 3, .requirements = 6, .tagsPerRequirement = 6,
                                                  .relations = 0, .historyPerRequirement = 0});
    const int64_t group = storage::AddFixturePackage(project_, "Group", built.rootPackageId, 0);
    const int64_t subA = storage::AddFixturePackage(project_, "Sub A", group, 1);
    storage::AddFixtureRequirement(project_, subA, "A10", "Ten", 3);
    // The id returned for A9 becomes the parent of A9-1, so A9 has to be created first.
    const int64_t a9 = storage::AddFixtureRequirement(project_, subA, "A9", "Nine", 1);
    storage::AddFixtureRequirement(project_, subA, "a1", "One", 2);
    storage::AddFixtureRequirement(project_, subA, "A9-1", "Child", 1, a9);

    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterProjectTree(registry_);
    auto s = dorvane::testing::TestFrameServices(session_, *data_, registry_);
    // The options go into OptionMap only after the open has succeeded, so they win over values
    // that opening may have put under the same keys. A failed open copies none of them.
    s.openProject = [this](const std::string& text, bool) {
      bool ok = data_->Open(text, false);
      if (ok)
        for (const auto& [key, value] : options_) session_.OptionMap[key] = value;
      return ok;
    };
    s.closeProject = [this] { data_->CloseProject(); };
    frame_ = std::make_unique<CMainFrame>(std::move(s));
  }
  // The frame's services refer to *data_ and its callbacks use data_, so the frame has to go
  // first.
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }

  // gtest's ASSERT macros need a void function, so a failed open is only recorded here. A missing
  // tree page throws instead, because there is no view to return a reference to.
  CProjectView& Open() {
    EXPECT_TRUE(frame_->OpenProject(project_, false));
    view_ = dynamic_cast<CProjectView*>(frame_->GetLeftView()->CurrentTree());
    if (!view_) throw std::runtime_error("no project tree page");
    return *view_;
  }
  // Needs a successful Open() first: view_ is null until then.
  ProjectTreeModel& Model() { return view_->Model(); }
  // The loaded node whose text is given, searched below parent.
  QModelIndex Find(const QString& text, const QModelIndex& parent = {}) {
    // Depth first, each child before its own descendants, so with equal texts the first one met in
    // that order is returned. No match gives an invalid index.
    for (int r = 0; r < Model().rowCount(parent); ++r) {
      QModelIndex child = Model().index(r, 0, parent);
      if (child.data().toString() == text) return child;
      if (QModelIndex found = Find(text, child); found.isValid()) return found;
    }
    return {};
  }
  QStringList Texts(const QModelIndex& parent) {
    QStringList out;
    for (int r = 0; r < Model().rowCount(parent); ++r) out << Model().index(r, 0, parent).data().toString();
    return out;
  }
  // An element's handle by its path of names, through the data layer alone.
  int32_t Handle(std::initializer_list<const char*> path) {
    valdo::com::ComPtr<tessaly::_ElementList> list = data_->GetRootPackage()->GetChildList();
    int32_t handle = 0;
    for (const char* name : path) {
      handle = 0;
      // The !handle condition ends the scan at the first hit. It has to, because a hit also
      // replaces list with the children in which the next name is looked up.
      for (int32_t i = 0; list && i < list->Count() && !handle; ++i) {
        auto element = list->GetAt(i);
        if (auto p = element.As<tessaly::_Package>(); p && p->get_Name() == name) {
          handle = p->get_TLAID();
          list = p->GetChildList();
        } else if (auto q = element.As<tessaly::_Requirement>(); q && q->get_Name().ends_with(name)) {
          // Packages match by their whole name, requirements by the end of theirs, so a name with
          // something in front of "A9" is found too.
          handle = q->get_TLAID();
          list = q->GetChildList();
        }
      }
      if (!handle) ADD_FAILURE() << "no element " << name;
    }
    return handle;
  }
  // Calls the view directly, past the frame, so only this tree sees the update. The hint lives no
  // longer than the call.
  void Send(int kind, int32_t value, int32_t param = 0) {
    CDorvaneHint hint;
    hint.SetValue(value);
    hint.SetParam(param);
    view_->OnUpdateSheet(kind, &hint);
  }

  // Members are destroyed in reverse order, so the apartment outlives the session, the data and
  // the frame declared after it.
  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  dorvane::testing::DebugLines debug_;
  std::string project_;
  std::map<std::string, std::string> options_{{"ShowIDTree", "true"}, {"AddPackageID", "false"},
                                              {"IDSortTree", "true"}};
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  // Not owned: the page belongs to the frame, and the pointer is stale once frame_ is reset.
  CProjectView* view_ = nullptr;
};

}  // namespace dorvane
