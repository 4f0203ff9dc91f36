// "Select in TL" from outside: a second process serves the selection add-in's pipe for the
// open project, and the pane's command reaches it through the message library.
#include <QApplication>
#include <QMenu>
#include <QTreeView>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "pickingfixture.h"
#include "platform/win/process.h"
#include "trees/picking/itemlistfactory.h"
#include "trees/picking/projecttreepane.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SelectInModel : public testing::MapProject {};

TEST_F(SelectInModel, TheAddinServingTheProjectReceivesExactlyTheSelectLine) {
  Open();
  const std::string guid = data_->GetProjectGUID();
  ASSERT_FALSE(guid.empty());
  const fs::path record = valdo::testsupport::NewFolder("peer") / "requests.txt";
  std::unique_ptr<valdo::win::Process> peer = valdo::win::Process::Start({SELECTION_PEER, guid, record.string()});
  for (int i = 0; i < 200 && !fs::exists(record.string() + ".ready"); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fs::exists(record.string() + ".ready")) << "the peer did not start serving";

  {
    CProjectTreePane pane(*frame_);
    ASSERT_TRUE(pane.HasMessageBinding()) << "the message library beside the program";
    pane.show();
    QApplication::processEvents();
    for (const std::string& g : {design_.modelGuid, design_.pkgGuid}) pane.Tree()->expand(pane.Model().IndexOfGuid(g));
    const QModelIndex p1 = pane.Model().IndexOfGuid(design_.p1Guid);
    ASSERT_TRUE(p1.isValid());
    pane.Tree()->setCurrentIndex(p1);
    std::unique_ptr<QMenu> menu = pane.ContextMenuFor(p1);
    QAction* select = menu->findChild<QAction*>("cmd32950");
    ASSERT_TRUE(select);
    ASSERT_TRUE(select->isEnabled()) << "the add-in for this project was found";
    select->trigger();
  }
  ReleaseItemListFactories();
  // The library does not wait for the answer: give the peer its moment to write the line.
  const std::string expected = "GetOpenedProjectGUID\nSelectItem," + design_.p1Guid + "\n";
  for (int i = 0; i < 200 && valdo::testsupport::ReadFile(record).size() < expected.size(); ++i)
    std::this_thread::sleep_for(50ms);
  peer->Terminate();
  peer->Wait(5s);
  const std::string lines = valdo::testsupport::ReadFile(record);
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace dorvane
