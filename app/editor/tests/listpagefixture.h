// What the tests of the editor's list pages share: a project file of the stand-in opened by
// the central data object, the pages registered as the program registers them, editors over
// it that record what they tell their host and what they hand on to open, message boxes and
// log lines answered and kept, and the sqlite3 shell reading the file.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "apptesting.h"
#include "data/session.h"
#include "editor/editorregistration.h"
#include "editor/listentrypage.h"
#include "editor/request.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "shell/commands/registry.h"

namespace dorvane::testing {

class ListPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("listpages", {.packages = 1, .requirements = 3, .tagsPerRequirement = 2, .relations = 0,
                                     .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    h_.session.OptionMap["ViewMode2"] = "false";
    h_.session.m_strLoginUserName = "dana";
    ProgramRegistry registry;
    RegisterEditor(registry);
    boxes_.Clear();
  }
  void TearDown() override {
    editors_.clear();
    h_.data->CloseProject();
  }

  EditorContext Context() {
    EditorContext c;
    c.data = h_.data.get();
    c.session = &h_.session;
    c.memberNames = [this] { return names_; };
    c.openFileLink = [this](const std::string& path) { opened_.push_back(path); };
    return c;
  }

  // The page of type Page in editor number `editor` (made on first use), showing the
  // requirement (0: a new one) with its list read.
  template <class Page>
  Page& Open(int32_t tlaid, size_t editor = 0) {
    while (editors_.size() <= editor) {
      auto e = std::make_unique<CRequest>(0, Context());
      QObject::connect(e.get(), &CRequest::updateSheet, [this](int kind, int value) { hints_.emplace_back(kind, value); });
      e->resize(800, 600);
      e->show();
      editors_.push_back(std::move(e));
    }
    EditorController& c = editors_[editor]->Controller();
    if (tlaid == 0) c.SetParentTLAID(h_.data->GetRootPackage()->get_TLAID());
    c.SetRequirement(tlaid, true);
    c.InitData(false);
    Page* page = nullptr;
    for (int i = 0; i < c.PageCount() && !page; ++i) page = dynamic_cast<Page*>(editors_[editor]->Page(i));
    EXPECT_NE(page, nullptr);
    c.ShowSheet(page);
    page->InitDataAtSelect();
    // Lays the page out, so that rows have their places for clicks.
    QApplication::processEvents();
    hints_.clear();
    return *page;
  }
  // The list read again, as after a save when the tab is shown.
  template <class Page>
  void Reload(Page& page) {
    page.ResetLoaded();
    page.InitDataAtSelect();
  }

  static QPushButton* Button(QWidget& page, const char* id) { return page.findChild<QPushButton*>(id); }
  static void Click(QWidget& page, const char* id) { QTest::mouseClick(Button(page, id), Qt::LeftButton); }
  static void SelectRow(CListEntryPage& page, int row) {
    QTreeWidget* list = page.List();
    QApplication::processEvents();
    const QRect place = list->visualItemRect(list->topLevelItem(row));
    ASSERT_FALSE(place.isEmpty()) << "row " << row << " is not shown " << list->isVisible() << " " << list->height() << " "
                                  << page.isVisible() << " " << page.height() << " " << list->topLevelItemCount() << " "
                                  << list->viewport()->height();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
  }
  // A click below the last row.
  static void ClickEmptySpace(CListEntryPage& page) {
    QTreeWidget* list = page.List();
    QApplication::processEvents();
    const QPoint below(20, list->viewport()->height() - 5);
    ASSERT_EQ(list->itemAt(below), nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
  }
  static QStringList Column(CListEntryPage& page, int column) {
    QStringList out;
    for (int i = 0; i < page.List()->topLevelItemCount(); ++i) out << page.List()->topLevelItem(i)->text(column);
    return out;
  }

  std::string Sql(const std::string& sql) {
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  int32_t Requirement(size_t index) { return AllRequirements(*h_.data).at(index)->get_TLAID(); }
  int Answered668() const {
    int n = 0;
    for (const std::string& t : boxes_.Texts()) n += t == "All unsaved data will be lost! Are you sure?";
    return n;
  }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  DebugLines log_;
  std::vector<std::string> names_{"dana", "erik", "olga"};
  std::vector<std::string> opened_;
  std::vector<std::pair<int, int>> hints_;
  std::vector<std::unique_ptr<CRequest>> editors_;
};

}  // namespace dorvane::testing
