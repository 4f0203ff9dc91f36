/*
 * Drives an UpdateRouter with three recording panes and compares the exact sequence of calls it
 * makes on them. The fixture registers a tree pane with two pages, a main view with one and an
 * editor pane with none. They all write to one log, so an expected list checks who was reached and
 * in what order. The router reads options through a callback into a map, which a test can change
 * between two updates.
 */
#include "shell/updaterouter.h"

#include <gtest/gtest.h>

#include <QObject>
#include <map>
#include <memory>

#include "shell/dorvanehint.h"

namespace dorvane {
namespace {

// A pane whose pages record what reaches them, in one log shared by all panes.
struct Pane : PageView {
  Pane(ViewKind kind, const char* name, int pages, std::vector<std::string>& log) : kind_(kind), name_(name), log_(log) {
    // Plain objects are enough, because the router needs a page's window only as an identity to
    // compare with the sender.
    for (int i = 0; i < pages; ++i) windows_.push_back(std::make_unique<QObject>());
  }
  ViewKind Kind() const override { return kind_; }
  int PageCount() const override { return static_cast<int>(windows_.size()); }
  QObject* PageWindow(int i) const override { return windows_[static_cast<size_t>(i)].get(); }
  void SendToBar(int i, int kind, CDorvaneHint*) override { Note("bar", i, kind); }
  void SendToPage(int i, int kind, CDorvaneHint*) override { Note("page", i, kind); }
  // Destroys the windows, so the page count drops to zero and earlier page pointers are no longer
  // valid.
  void CloseAllPages() override {
    windows_.clear();
    log_.push_back(std::string(name_) + " closed");
  }
  void OnEditorUpdate(int kind, CDorvaneHint*) override { Note("editor", 0, kind); }
  void Note(const char* what, int i, int kind) {
    // For example, kind 3 sent to the tree's second page is logged as "tree page1 k3".
    log_.push_back(std::string(name_) + " " + what + std::to_string(i) + " k" + std::to_string(kind));
  }
  ViewKind kind_;
  const char* name_;
  std::vector<std::string>& log_;
  std::vector<std::unique_ptr<QObject>> windows_;
};

struct RouterFixture : ::testing::Test {
  std::map<std::string, std::string> options;
  // Declared before the panes, which keep a reference to it.
  std::vector<std::string> log;
  Pane tree{ViewKind::TreePane, "tree", 2, log};
  Pane main{ViewKind::MainView, "main", 1, log};
  Pane editor{ViewKind::EditorPane, "editor", 0, log};
  UpdateRouter router{[this](const std::string& k) { return options.count(k) ? options[k] : std::string(); }};
  void SetUp() override {
    router.AddView(&tree);
    router.AddView(&main);
    router.AddView(&editor);
  }
};

using Log = std::vector<std::string>;

TEST_F(RouterFixture, KindZeroReachesNobody) {
  CDorvaneHint hint;
  router.UpdateAllViews(nullptr, 0, &hint);
  router.UpdateAllViewsFrom(&tree, true, tree.PageWindow(0), 0, &hint);
  EXPECT_EQ(log, Log{});
}

TEST_F(RouterFixture, SelectFromTreePageReachesOtherTreePagesAndListsOnlyWithSameSelectItem) {
  CDorvaneHint hint;
  router.UpdateAllViewsFrom(&tree, true, tree.PageWindow(0), 3, &hint);
  EXPECT_EQ(hint.GetSender(), tree.PageWindow(0));
  // The sending page is skipped, its sibling is reached after the other panes, and the main view
  // is left out until the option is set.
  EXPECT_EQ(log, (Log{"editor editor0 k3", "tree page1 k3"}));

  log.clear();
  options["SameSelectItem"] = "TRUE";
  router.UpdateAllViewsFrom(&tree, true, tree.PageWindow(0), 3, &hint);
  EXPECT_EQ(log, (Log{"main bar0 k3", "main page0 k3", "editor editor0 k3", "tree page1 k3"}));
}

TEST_F(RouterFixture, SelectFromOutsideReachesBothPanes) {
  CDorvaneHint hint;
  router.UpdateAllViews(nullptr, 11, &hint);
  EXPECT_EQ(log, (Log{"tree page0 k11", "tree page1 k11", "main bar0 k11", "main page0 k11", "editor editor0 k11"}));
}

TEST_F(RouterFixture, SenderSkippedWithAlsoSelfAndBarBeforePage) {
  CDorvaneHint hint;
  // The main view's only page is the sender, so nothing in that pane is reached, not even its bar.
  router.UpdateAllViewsFrom(&main, true, main.PageWindow(0), 4, &hint);
  EXPECT_EQ(log, (Log{"tree page0 k4", "tree page1 k4", "editor editor0 k4"}));
  log.clear();
  // With false the whole sending pane is left out, including page 0, which did not send.
  router.UpdateAllViewsFrom(&tree, false, tree.PageWindow(1), 4, &hint);
  EXPECT_EQ(log, (Log{"main bar0 k4", "main page0 k4", "editor editor0 k4"}));
}

TEST_F(RouterFixture, ProjectClosedEmptiesBothPanesAndReachesNoPage) {
  CDorvaneHint hint;
  hint.SetValue(hint::kProjectClosed);
  router.UpdateAllViews(nullptr, hint::kFrameCommand, &hint);
  // The two panes are closed instead of being sent the command, while the editor still receives it
  // as kind 256.
  EXPECT_EQ(log, (Log{"tree closed", "main closed", "editor editor0 k256"}));
  EXPECT_EQ(tree.PageCount(), 0);
  EXPECT_EQ(main.PageCount(), 0);
  log.clear();
  hint.SetValue(hint::kProjectOpened);
  router.UpdateAllViews(nullptr, hint::kFrameCommand, &hint);
  // Opening creates no pages here, so only the editor is left to reach.
  EXPECT_EQ(log, (Log{"editor editor0 k256"}));
}

}  // namespace
}  // namespace dorvane
