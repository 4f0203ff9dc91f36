// The list commands' providers through the main window's factories, over a real project.
#include <gtest/gtest.h>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "lists/listrecorddatas.h"
#include "lists/listregistration.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

TEST(ListRegistration, EveryListCommandGetsAProviderOfItsKindOnceAProjectIsOpen) {
  QtApartment apartment;
  DorvaneSession session;
  testing::MessageBoxes boxes;
  const std::string path = (valdo::testsupport::NewFolder("project") / "Reg.qtlx").string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 6,
                                                 .relations = 0, .historyPerRequirement = 0});
  CDorvaneData data(session);
  data.LoadAppSettings();
  ProgramRegistry registry;
  RegisterLists(registry);
  CMainFrame::Services s;
  s.session = &session;
  s.data = &data;
  s.registry = &registry;
  s.programFolder = "/opt/dorvane/";
  s.publishWindow = false;
  s.openProject = [&](const std::string& text, bool) { return data.Open(text, false); };
  s.closeProject = [&] { data.CloseProject(); };
  CMainFrame frame(std::move(s));
  ASSERT_EQ(registry.factories.listProviders.size(), 18u);
  auto& todo = registry.factories.listProviders.at(ListKind::ChildTodo);
  EXPECT_EQ(todo(frame), nullptr) << "no project open";
  ASSERT_TRUE(frame.OpenProject(path, false));
  const struct {
    ListKind menu;
    ListDataKind data;
    const char* allDataTitle;
  } rows[] = {{ListKind::ChildTodo, ListDataKind::Todo, "All To-Do lists"},
              {ListKind::Depend, ListDataKind::Depend, ""},
              {ListKind::Package, ListDataKind::Package, "All package"},
              {ListKind::Comment, ListDataKind::Comment, "All Comments"}};
  for (const auto& r : rows) {
    std::unique_ptr<ListProvider> provider = registry.factories.listProviders.at(r.menu)(frame);
    auto* datas = dynamic_cast<CListRecordDatas*>(provider.get());
    ASSERT_TRUE(datas) << r.allDataTitle;
    EXPECT_EQ(datas->kind(), r.data);
    EXPECT_EQ(provider->GetAllDataTitle(), r.allDataTitle);
  }
  frame.CloseProject(false);
}

}  // namespace
}  // namespace dorvane
