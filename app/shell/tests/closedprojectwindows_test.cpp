// Windows that belong to a project end with it: every modeless window that a command of the
// program's command table opens, after File > Close and the open of another project, and the
// options sheet when a close arrives while it runs. Whatever is done in what is left on the
// screen then writes nothing to either project.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "options/optiondialog.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "tessaly/types.h"
#include "testsupport/sandbox.h"
#include "trees/treedialog.h"
#include "frametesting.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using Dump = std::map<std::string, std::vector<std::string>>;

// Commands that end or change the project or the login themselves, print, delete, or start
// other programs: they open no window of the project.
const std::set<uint32_t> kNotRun = {
    32904, 32953, 57601, 32825, 32820, 32771, 57616, 57665, 57617, 57618, 57619, 32967,  // projects
    57607, 57609, 57606,                                                                 // printing
    32788, 32824,                                                                        // login
    32780, 32848, 32952, 57635, 57637,                                                   // delete, cut, paste
    32826, 32923, 30010, 57667, 32818, 32819,                                            // other programs
    32845, 32853,                                                                        // tab closing
};
constexpr uint32_t kFileClose = 32820, kProjectOptions = 32823;

// Every table of a project file, each row as its values, sorted.
Dump Tables(const std::string& path) {
  valdo::modeltool::storage::Database db(path, valdo::modeltool::storage::Database::OpenMode::Existing);
  std::vector<std::string> names;
  for (auto st = db.prepare("select name from sqlite_master where type = 'table'", false); st.step();)
    names.push_back(st.text(0));
  Dump dump;
  for (const std::string& table : names) {
    std::vector<std::string>& rows = dump[table];
    for (auto st = db.prepare("select * from \"" + table + "\"", false); st.step();) {
      std::string row;
      for (int c = 0; c < st.columnCount(); ++c) row += (st.isNull(c) ? std::string("<null>") : st.text(c)) + "|";
      rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end());
  }
  return dump;
}

// The tables whose rows differ.
std::vector<std::string> Changed(const Dump& before, const Dump& after) {
  std::vector<std::string> tables;
  for (const auto& [table, rows] : after) {
    auto was = before.find(table);
    if (was == before.end() || was->second != rows) tables.push_back(table);
  }
  return tables;
}

std::string ClassOf(const QWidget* w) { return w->metaObject()->className(); }

class ClosedProjectWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string* path : {&first_, &second_}) {
      *path = (valdo::testsupport::NewFolder("project") / "Shop.qtlx").string();
      std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", *path);
    }
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    RegisterProgramCommands(registry_);
    frame_ = dorvane::testing::NewTestFrame(session_, *data_, registry_);
    frame_->show();
    // A modal dialog that a command or an action runs is cancelled as soon as it shows.
    connect_ = QObject::connect(&modalCanceller_, &QTimer::timeout, [] {
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    modalCanceller_.start(10);
  }
  void TearDown() override {
    modalCanceller_.stop();
    QObject::disconnect(connect_);
    frame_.reset();
    data_.reset();
  }
  std::vector<QWidget*> VisibleWindows() const {
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != frame_.get() && w->isVisible() && !w->isModal()) windows.push_back(w);
    return windows;
  }
  // Double clicks in every list and grid, then clicks on every enabled button.
  static void ActIn(QWidget* window) {
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
      if (!area->isVisible()) continue;
      QWidget* viewport = area->viewport();
      QPoint at(viewport->width() / 2, viewport->height() / 2);
      QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
      QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 4, viewport->height() / 4));
    }
    QPointer<QWidget> alive(window);
    for (QPointer<QPushButton> button : window->findChildren<QPushButton*>()) {
      if (!alive) return;
      if (button && button->isVisible() && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
    }
  }

  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_{win::IDYES};
  std::string first_, second_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  QTimer modalCanceller_;
  QMetaObject::Connection connect_;
};

TEST_F(ClosedProjectWindows, EveryModelessWindowOfACommandGoesWithItsProject) {
  ASSERT_TRUE(frame_->OpenProject(first_, false));
  std::map<std::string, uint32_t> opened;  // window class, the command that opened it
  auto runEnabled = [&] {
    for (const CommandRow* row : registry_.commands.OrderedRows()) {
      if (kNotRun.count(row->id) || !row->handler || !frame_->StateOfCommand(row->id).enabled) continue;
      std::vector<QWidget*> before = VisibleWindows();
      frame_->RunCommand(row->id);
      QApplication::processEvents();
      for (QWidget* w : VisibleWindows())
        if (std::find(before.begin(), before.end(), w) == before.end()) opened.emplace(ClassOf(w), row->id);
    }
  };
  runEnabled();
  // Then what a chosen requirement enables: its window, its lists, its relationship map. The
  // commands above opened trees of their own: the requirement is chosen in the project tree.
  frame_->GetLeftView()->SelectTab(0);
  auto* tree = dynamic_cast<CTreeDialog*>(frame_->GetLeftView()->CurrentTree());
  ASSERT_TRUE(tree);
  CDorvaneTreeCtrl& treeCtrl = *tree->Tree();
  treeCtrl.expandAll();
  bool onRequirement = false;
  for (QModelIndex at = treeCtrl.model()->index(0, 0); at.isValid() && !onRequirement; at = treeCtrl.indexBelow(at)) {
    // A package whose children are packages shows them as it opens, as the user opens it.
    treeCtrl.expand(at);
    QApplication::processEvents();
    treeCtrl.scrollTo(at);
    QTest::mouseClick(treeCtrl.viewport(), Qt::LeftButton, {}, treeCtrl.visualRect(at).center());
    // A row below the small offscreen pane's edge, chosen with the keyboard.
    if (treeCtrl.currentIndex() != at) treeCtrl.setCurrentIndex(at);
    QApplication::processEvents();
    onRequirement = tessaly::ObjectTypeOf(frame_->GetLeftView()->GetSelectedElement()) == tessaly::TypeRequirement;
  }
  ASSERT_TRUE(onRequirement) << "no requirement in the tree";
  runEnabled();
  ASSERT_FALSE(opened.empty());
  for (const char* expected : {"dorvane::CGridView", "dorvane::CBaseline", "dorvane::CTermFrm", "dorvane::CViewImage"})
    EXPECT_TRUE(opened.count(expected)) << expected << " was not opened";

  frame_->RunCommand(kFileClose);
  ASSERT_TRUE(frame_->CurrentProject().empty());
  const Dump closed = Tables(first_);
  ASSERT_TRUE(frame_->OpenProject(second_, false));
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const Dump next = Tables(second_);

  std::vector<QWidget*> left = VisibleWindows();
  for (QWidget* w : left) {
    auto of = opened.find(ClassOf(w));
    ADD_FAILURE() << ClassOf(w) << " (command " << (of == opened.end() ? 0 : of->second)
                  << ") outlived its project";
  }
  for (QPointer<QWidget> w : left)
    if (w) ActIn(w);
  QApplication::processEvents();
  EXPECT_EQ(Changed(closed, Tables(first_)), std::vector<std::string>{}) << "the closed project was written";
  EXPECT_EQ(Changed(next, Tables(second_)), std::vector<std::string>{})
      << "a window of the closed project wrote into the next one";
}

TEST_F(ClosedProjectWindows, TheOptionsSheetEndsWhenACloseArrivesWhileItRuns) {
  ASSERT_TRUE(frame_->OpenProject(first_, false));
  modalCanceller_.stop();
  bool sheetAfterClose = false;
  Dump closed, next;
  // The close comes while the sheet's own loop runs, as a posted command would.
  QTimer::singleShot(0, [&] {
    frame_->RunCommand(kFileClose);
    closed = Tables(first_);
    EXPECT_TRUE(frame_->OpenProject(second_, false));
    next = Tables(second_);
    auto* sheet = qobject_cast<COptionDialog*>(QApplication::activeModalWidget());
    sheetAfterClose = sheet != nullptr && sheet->isVisible();
    // OK writes what the pages hold.
    if (sheetAfterClose) QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    if (auto* still = qobject_cast<QDialog*>(QApplication::activeModalWidget())) still->done(QDialog::Rejected);
  });
  frame_->RunCommand(kProjectOptions);
  EXPECT_FALSE(sheetAfterClose) << "the sheet outlived its project";
  ASSERT_FALSE(closed.empty());
  EXPECT_EQ(Changed(closed, Tables(first_)), std::vector<std::string>{});
  EXPECT_EQ(Changed(next, Tables(second_)), std::vector<std::string>{});
}

}  // namespace
}  // namespace dorvane
