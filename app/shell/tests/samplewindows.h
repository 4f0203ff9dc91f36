// The real main window over a copy of the shipped sample project, and the windows its menu
// commands open, for the tests that look at windows (offscreen or under a window manager).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "testsupport/sandbox.h"
#include "ui/report/reportcontrol.h"

namespace dorvane::testing {

class SampleFrameTest : public ::testing::Test {
 protected:
  // The main window shown, with a copy of the sample open in it.
  void OpenSample() {
    path_ = (valdo::testsupport::NewFolder("sample") / "Sample.qtlx").string();
    std::filesystem::copy_file(PROGRAM_FOLDER "DorvaneSample.qtlx", path_);
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    RegisterProgramCommands(registry_);
    CMainFrame::Services s;
    s.session = &session_;
    s.data = data_.get();
    s.registry = &registry_;
    s.programFolder = PROGRAM_FOLDER;
    s.publishWindow = false;
    frame_ = std::make_unique<CMainFrame>(std::move(s));
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    ASSERT_TRUE(frame_->OpenProject(path_, false)) << Joined(boxes_.Texts());
    QApplication::processEvents();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != frame_.get() && w->isVisible()) w->close();
    frame_.reset();
    data_.reset();
  }
  static std::string Joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += t + "\n";
    return out;
  }
  // The main window active and the list's first row current, as a user clicks it before New
  // Requirement or Show Relationship Map.
  void ChooseFirstRow() {
    ListWindow* list = frame_->GetMainView()->CurrentList();
    ASSERT_NE(list, nullptr);
    valdo::ui::ReportControl* report = list->GetReportControl();
    ASSERT_GT(report->rowCount(), 0);
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    report->setFocus();
    report->setCurrentIndex(report->model()->index(0, 1));
    QApplication::processEvents();
  }

  MessageBoxes boxes_{valdo::win::IDCANCEL};
  DorvaneSession session_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  std::string path_;
};

inline std::string Describe(const QWidget* w) {
  return (w->objectName() + QStringLiteral(" \"") + w->windowTitle() + QStringLiteral("\"")).toStdString();
}

// Runs the command; each window it opens is handed to look, then a modal one is cancelled and
// any other closed.
inline void OpenEachWindow(CMainFrame& frame, uint32_t id, const std::function<void(QWidget*)>& look) {
  std::set<QWidget*> before, inspected;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) before.insert(w);
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || inspected.count(modal)) return;
    inspected.insert(modal);
    watcher.stop();  // look may run the event loop
    look(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    watcher.start();
  });
  watcher.start();
  frame.RunCommand(id);
  QApplication::processEvents();
  watcher.stop();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || before.count(w) || inspected.count(w) || qobject_cast<QMenu*>(w)) continue;
    look(w);
    w->close();
  }
  QApplication::processEvents();
}

// The commands of the main menu that open a window: their text ends in "...", or they show
// a window of their own.
inline bool OpensAWindow(const CommandRow& row) {
  static const std::set<uint32_t> kWindows = {32882, 32948, 32798, 32799, 32876, 32907, 32810, 32879, 32881};
  const bool dots = row.text.size() > 3 && row.text.compare(row.text.size() - 3, 3, "...") == 0;
  return !row.menu.empty() && (dots || kWindows.count(row.id));
}

// Each name is part of a window's description among those seen.
inline void ExpectSeen(const std::set<std::string>& windows, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    bool found = false;
    for (const std::string& w : windows) found = found || w.find(name) != std::string::npos;
    EXPECT_TRUE(found) << name << " was not opened; seen:\n" << [&] {
      std::string all;
      for (const std::string& w : windows) all += w + "\n";
      return all;
    }();
  }
}

}  // namespace dorvane::testing
