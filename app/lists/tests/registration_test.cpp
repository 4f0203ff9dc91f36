// The list commands' providers through the main window's factories, over a real project.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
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

// Runs the factories that RegisterLists puts into the registry, as the main window would, against
// a project built on disk. The plain factories are checked for the provider kind they return, and
// the Search Tree factory by answering its modal dialog from a timer. A project has to be open
// before a factory returns a list.
TEST(ListRegistration, EveryListCommandGetsAProviderOfItsKindOnceAProjectIsOpen) {
  QtApartment apartment;
  DorvaneSession session;
  testing::MessageBoxes boxes;
  const std::string path = (valdo::testsupport::NewFolder("project") / "Reg.qtlx").string();
  // Two requirements are enough, because this test looks at which provider a command gets and not
  // at its rows.
  valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 6,
                                                 .relations = 0, .historyPerRequirement = 0});
  CDorvaneData data(session);
  data.LoadAppSettings();
  ProgramRegistry registry;
  RegisterLists(registry);
  CMainFrame frame(dorvane::testing::TestFrameServices(session, data, registry));
  ASSERT_EQ(registry.factories.listProviders.size(), 18u);
  auto& todo = registry.factories.listProviders.at(ListKind::ChildTodo);
  // The same factory is called again after the project is open, so the null here comes from the
  // missing project.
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
    // The factory returns the window's general ListProvider; the cast reaches the list classes'
    // own kind, which is numbered by a different enum from the menu's.
    auto* datas = dynamic_cast<CListRecordDatas*>(provider.get());
    ASSERT_TRUE(datas) << r.allDataTitle;
    EXPECT_EQ(datas->kind(), r.data);
    EXPECT_EQ(provider->GetAllDataTitle(), r.allDataTitle);
  }

  // Search Tree: cancelled, no list and the dialog gone; confirmed, a result list that owns a
  // dialog of its own, which a later Search Tree leaves alone.
  QPointer<CSearchReqDialog> cancelled;
  // Must be called before searchTreeList: that call blocks in the modal dialog, whose event loop
  // then fires the queued timer. Each call queues one answer, so every search needs its own.
  auto answer = [&cancelled](bool ok, const char* id) {
    // The flag and the text are copied, because the parameters are gone by the time the timer
    // fires.
    QTimer::singleShot(0, [&cancelled, ok, id] {
      auto* dialog = dynamic_cast<CSearchReqDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->GetMode(), kSearchTreeMode);
      auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("1059"));
      auto* value = dialog->findChild<QComboBox*>(QStringLiteral("1062"));
      ASSERT_TRUE(check && value);
      check->setChecked(true);
      value->setEditText(QString::fromLatin1(id));
      // A QPointer turns null by itself when the dialog is destroyed, which is how the check after
      // the call can tell.
      if (!ok) cancelled = dialog;
      ok ? dialog->accept() : dialog->reject();
    });
  };
  answer(false, "R-0");
  EXPECT_EQ(registry.factories.searchTreeList(frame, 0), nullptr);
  EXPECT_TRUE(cancelled.isNull()) << "a cancelled dialog is discarded";
  answer(true, "R-1");
  std::unique_ptr<ListProvider> results = registry.factories.searchTreeList(frame, 0);
  auto* search = dynamic_cast<CListChildSearchRecordDatas*>(results.get());
  ASSERT_TRUE(search);
  ASSERT_TRUE(search->GetSearchDialog());
  // Kept as text, so it can be compared after the second search has run.
  const std::string first = search->GetSearchDialog()->BuildConditionText();
  EXPECT_NE(first.find("R-1"), std::string::npos) << first;
  answer(true, "R-2");
  std::unique_ptr<ListProvider> again = registry.factories.searchTreeList(frame, 0);
  ASSERT_TRUE(again);
  CSearchDialog* second = static_cast<CListChildSearchRecordDatas&>(*again).GetSearchDialog();
  ASSERT_TRUE(second);
  // Were the dialog shared, entering R-2 would also change what the first list searches for.
  EXPECT_NE(second, search->GetSearchDialog()) << "each result list has its own dialog";
  EXPECT_NE(second->BuildConditionText().find("R-2"), std::string::npos);
  EXPECT_EQ(search->GetSearchDialog()->BuildConditionText(), first) << "the first list's conditions stay";
  // Both result lists are still alive here; declared after the frame, they are destroyed before
  // it.
  frame.CloseProject(false);
}

}  // namespace
}  // namespace dorvane
