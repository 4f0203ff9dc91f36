// The list commands' providers through the main window's factories, over a real project.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "lists/listrecorddatas.h"
#include "lists/listregistration.h"
#include "lists/requirementlistdatas.h"
#include "search/searchreqdialog.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"
#include "testsupport/sandbox.h"
#include "frametesting.h"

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
  CMainFrame frame(dorvane::testing::TestFrameServices(session, data, registry));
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

  // Search Tree: cancelled, no list; confirmed, the result list of the kept dialog.
  auto answer = [](bool ok) {
    QTimer::singleShot(0, [ok] {
      auto* dialog = dynamic_cast<CSearchReqDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->GetMode(), kSearchTreeMode);
      ok ? dialog->accept() : dialog->reject();
    });
  };
  answer(false);
  EXPECT_EQ(registry.factories.searchTreeList(frame, 0), nullptr);
  answer(true);
  std::unique_ptr<ListProvider> results = registry.factories.searchTreeList(frame, 0);
  auto* search = dynamic_cast<CListChildSearchRecordDatas*>(results.get());
  ASSERT_TRUE(search);
  EXPECT_TRUE(search->GetSearchDialog());
  answer(true);
  std::unique_ptr<ListProvider> again = registry.factories.searchTreeList(frame, 0);
  ASSERT_TRUE(again);
  EXPECT_EQ(static_cast<CListChildSearchRecordDatas&>(*again).GetSearchDialog(), search->GetSearchDialog())
      << "one dialog, its conditions kept";
  frame.CloseProject(false);
}

}  // namespace
}  // namespace dorvane
