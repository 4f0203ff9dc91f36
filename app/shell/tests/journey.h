// A user's day through the program as it starts: the real start-up of the application object
// (every part's commands, the real data-access module) on a copy of the shipped sample, as a
// project file or carried onto a database of the tests' server, driven through the menu bar,
// its dialogs and its lists offscreen. What the program wrote is read from outside: by the
// sqlite3 shell on the file, by psql on the server's database, and from the registry files;
// where a step reopens the project it does so in a new process of the built program.
//
// Each file of journeys keeps its own helpers in a namespace of its own: the files compile in
// one batch.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apptesting.h"
#include "data/projectstring.h"
#include "lists/listrequirementdialog.h"
#include "modal.h"
#include "platform/win/process.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"
#include "shell/app/dorvaneapp.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace dorvane::journey {

namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;

// The text typed into the field in place of what it held, as a user types it.
inline void TypeInto(QLineEdit* edit, const std::string& text) {
  ASSERT_TRUE(edit);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QString::fromStdString(text));
}

// Where a user clicks a node of a tree: on the start of its text, which shows also when a long
// summary reaches past the pane's edge.
inline QPoint OnNodeText(QTreeView& tree, const QModelIndex& at) {
  tree.scrollTo(at);
  const QRect r = tree.visualRect(at);
  return QPoint(std::min(r.center().x(), r.left() + 8), r.center().y());
}

class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("day") / "Sample.qtlx").string();
    fs::copy_file(fs::path(DORVANE_PATH).parent_path() / "DorvaneSample.qtlx", project_);
    fs::permissions(project_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  }
  void TearDown() override { Quit(); }

  // The sample carried onto a new database of the tests' server by the tool's command line, as
  // a user makes a server project; the journey then runs on that database. Call before Start().
  void UseServerProject() {
    valdo::testsupport::PgServer& pg = valdo::testsupport::PgServer::Get();
    database_ = pg.NewDatabase("journey");
    const std::string server = pg.ProjectString(database_);
    const fs::path log = valdo::testsupport::NewFolder("transfer") / "tlapp.txt";
    win::ProcessOptions options;
    options.outputFile = log.string();
    const win::RunResult r = win::RunProcess({TLAPP_PATH, "--transfer", project_, server}, 120s, options);
    ASSERT_EQ(r.exitCode, 0) << valdo::testsupport::ReadFile(log);
    project_ = server;
  }
  bool OnServer() const { return !database_.empty(); }

  // The program starts on the project, as its command line would have it.
  void Start() {
    // As the program's main() names itself.
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    QApplication::setOrganizationName(QStringLiteral("Valdo Systems"));
    app_ = std::make_unique<CDorvaneApp>();
    ASSERT_TRUE(app_->InitInstance({project_}));
    ASSERT_NE(Frame(), nullptr);
    ASSERT_EQ(Frame()->CurrentProject(), project_);
    // The user answers each message box with OK; what was shown is kept.
    boxes_ = std::make_unique<testing::MessageBoxes>();
  }
  // The user closes the main window; the program then ends as after its loop.
  void Quit() {
    if (!app_) return;
    if (Frame() && Frame()->isVisible()) {
      Frame()->close();
      QApplication::processEvents();
    }
    boxes_.reset();
    app_->ExitInstance();
    app_.reset();
  }
  CMainFrame* Frame() const { return app_ ? app_->MainFrame() : nullptr; }

  // The menu of the bar with that title, opened: its items show their states.
  QMenu* OpenMenu(const char* title) {
    for (QAction* top : Frame()->menuBar()->actions())
      if (top->menu() && top->text() == QString::fromUtf8(title)) {
        emit top->menu()->aboutToShow();
        return top->menu();
      }
    ADD_FAILURE() << "no menu " << title;
    return nullptr;
  }
  QAction* Item(const char* menu, uint32_t command) {
    QMenu* m = OpenMenu(menu);
    return m ? m->findChild<QAction*>(QString("cmd%1").arg(command)) : nullptr;
  }
  // Chooses the item; false when the menu has no such item or it is disabled.
  bool Choose(const char* menu, uint32_t command) {
    QAction* item = Item(menu, command);
    if (!item || !item->isEnabled()) return false;
    item->trigger();
    QApplication::processEvents();
    return true;
  }
  // Chooses an item that opens a modal dialog; the steps run while it shows.
  template <class Dialog>
  void ChooseWithDialog(const char* menu, uint32_t command, std::function<void(Dialog&)> steps) {
    QAction* item = Item(menu, command);
    ASSERT_TRUE(item && item->isEnabled()) << command << " is not on";
    RunWithDialog<Dialog>([item] { item->trigger(); }, std::move(steps), command);
  }
  // Runs what opens a modal dialog (a menu item, a button, a key); the steps run while it
  // shows, and the dialog is cancelled after them if they left it open.
  template <class Dialog>
  void RunWithDialog(std::function<void()> open, std::function<void(Dialog&)> steps, uint32_t what = 0) {
    // The dialog may come through the window's queue: the steps wait for it.
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (ran || !d || !d->isVisible()) return;
      ran = true;
      poll.stop();
      // As a user works in the window in front: a control takes the focus only there, and
      // under load the window comes to the front after it shows.
      EXPECT_TRUE(QTest::qWaitForWindowActive(d, 10000)) << "the dialog never came to the front";
      steps(*d);
      if (d->isVisible()) d->reject();
    });
    poll.start(20);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { testing::CloseOpenDialogs(); });
    guard.start(30000);
    open();
    for (int i = 0; i < 500 && !ran; ++i) QTest::qWait(20);
    ASSERT_TRUE(ran) << "no dialog for " << what;
  }

  CListRequirementDialog* CurrentList() const {
    return dynamic_cast<CListRequirementDialog*>(Frame()->GetMainView()->CurrentList());
  }

  // What the sqlite3 shell (a file project) or psql (a server project) prints for the SQL:
  // rows a line each, columns between "|", NULL as nothing, the rows of several statements in
  // turn; the last line end dropped.
  std::string Sql(const std::string& sql) const {
    if (!OnServer()) return testing::RunSqlite(project_, sql);
    const fs::path folder = valdo::testsupport::NewFolder("psql");
    const fs::path script = folder / "in.sql", out = folder / "out.txt";
    valdo::testsupport::WriteFile(script, sql);
    win::ProcessOptions options;
    options.outputFile = out.string();
    const win::RunResult r = win::RunProcess(
        {"psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", valdo::testsupport::PgServer::Get().SocketDir(),
         "-U", valdo::testsupport::PgServer::kTrustedUser, "-d", database_, "-f", script.string()},
        30s, options);
    std::string text = valdo::testsupport::ReadFile(out);
    EXPECT_EQ(r.exitCode, 0) << text;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // Everything the registry files of this run hold, as text in lower case.
  static std::string RegistryText() {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(std::getenv("VALDO_REGISTRY_DIR")))
      if (entry.is_regular_file()) all += valdo::testsupport::ReadFile(entry.path());
    std::transform(all.begin(), all.end(), all.begin(), [](unsigned char c) { return std::tolower(c); });
    return all;
  }

  // The built program as a new process on the project: it shows the project, then is closed
  // as its window's close box would; answers its exit code.
  std::optional<int> RunProgramOnce() {
    fs::path log = valdo::testsupport::NewFolder("run") / "log.txt";
    win::ProcessOptions options;
    options.outputFile = log.string();
    auto process = win::Process::Start({DORVANE_PATH, project_}, options);
    const std::string caption = ProjectDisplayName(project_);
    win::HWND window = 0;
    for (auto end = std::chrono::steady_clock::now() + 90s; !window && std::chrono::steady_clock::now() < end;) {
      for (const win::WindowInfo& w : win::ProcessWindows(process->Id()))
        if (w.className == "DorvaneWindow" && w.title.find(caption) != std::string::npos) window = w.window;
      if (!window) std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(window, 0) << valdo::testsupport::ReadFile(log);
    if (!window || !win::PostMessage(window, win::WM_CLOSE, 0, 0)) {
      process->Terminate();
      return std::nullopt;
    }
    std::optional<int> code = process->Wait(90s);
    if (!code) process->Terminate();
    return code;
  }

  std::string project_;
  // The server database of a journey on the server; empty for a file.
  std::string database_;
  std::unique_ptr<CDorvaneApp> app_;
  std::unique_ptr<testing::MessageBoxes> boxes_;
};

}  // namespace dorvane::journey
