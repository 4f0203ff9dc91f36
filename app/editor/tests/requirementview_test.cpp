// The three-pane editor pane offscreen over a project the modelling tool's stand-in built:
// shown at project open, a requirement chosen by an update, a summary and a status typed,
// Ctrl+U; what the project file then holds is read from outside with the sqlite3 shell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "controls/dorvanecolorcombobox.h"
#include "controls/dorvanecolorcheckbox.h"
#include "controls/xedit.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestoutline.h"
#include "editor/requirementdialog.h"
#include "editor/requirementview.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "shell/dorvanehint.h"

namespace dorvane::testing {
namespace {

// Every test starts with a pane that was built and shown before its project opened, as the main
// window does it. Input reaches the pane as hints through Send and as key and mouse events. What
// comes out is read in three places: the project file through Sql, the message boxes in boxes_,
// and the updates asked of other views in views_.
class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("pane", {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0,
                                .historyPerRequirement = 0});
    // Summary() expects page 0 to be a CRequestOutline, so the factory is in place before the pane
    // is made. TearDown registers nullptr for the same kind, so it does not reach the next test.
    RegisterPageKind(PageKind::Outline, [](const PageRow& row, EditorController& editor, QWidget* parent) {
      return new CRequestOutline(row.templateId, editor, parent);
    });
    EditorContext c;
    // The context holds plain pointers into h_, so the pane must be gone before h_ is.
    c.data = h_.data.get();
    c.session = &h_.session;
    c.isThreePane = [] { return true; };
    // Only the kind and the value are kept; the third argument is dropped.
    c.updateAllViews = [this](int kind, int32_t value, int32_t) { views_.emplace_back(kind, value); };
    pane_ = std::make_unique<CRequirementView>(c, nullptr);
    pane_->resize(800, 500);
    pane_->show();
    // Qt gives keyboard focus only inside the active window, and the test relies on setFocus
    // before it sends keys.
    QApplication::setActiveWindow(pane_.get());
    EXPECT_TRUE(boxes_.Shown().empty()) << "made without a project, quietly";
    // The main window makes the pane before a project opens.
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    all_ = AllRequirements(*h_.data);
    // The fixture stores no statuses; the project's list as the data object caches it.
    h_.data->m_aStatusNames = {"Proposed", "Implemented", "Validated", "Approved"};
    // Boxes shown while opening are dropped, so the later check for none covers only what the test
    // itself does.
    boxes_.Clear();
  }
  void TearDown() override {
    // The pane goes first, while the project, the session and the page factory it was built with
    // still exist.
    pane_.reset();
    RegisterPageKind(PageKind::Outline, nullptr);
    h_.data->CloseProject();
  }
  // The hint carries no sender, unlike the one the test builds by hand for the pane's own
  // broadcast.
  void Send(int kind, int32_t value, int32_t param = 0) {
    CDorvaneHint hint;
    hint.SetValue(value);
    hint.SetParam(param);
    pane_->OnUpdateSheet(kind, &hint);
  }
  // The trailing newlines of the shell's output are cut so that a single value compares with a
  // plain string. A query that finds no row gives an empty string.
  std::string Sql(const std::string& sql) {
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  CRequestOutline& Summary() { return *dynamic_cast<CRequestOutline*>(pane_->Editor()->Page(0)); }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_{valdo::win::IDNO};
  std::vector<valdo::com::ComPtr<tessaly::_Requirement>> all_;
  std::vector<std::pair<int, int32_t>> views_;
  // Declared last and so destroyed first, before the harness its context points into.
  std::unique_ptr<CRequirementView> pane_;
};

TEST_F(PaneTest, TypedSummaryAndStatusReachTheProjectFileWithCtrlU) {
  EXPECT_FALSE(pane_->Dialog()->isVisible()) << "hidden until a project opens";
  Send(hint::kFrameCommand, hint::kProjectOpened);
  ASSERT_TRUE(pane_->Dialog()->isVisible());
  const auto& r = all_[1];
  Send(hint::kShowInEditorPane, r->get_TLAID(), 0);
  ASSERT_EQ(pane_->GetRequirement(), r->get_TLAID());
  // Disabled after loading and enabled after typing: the button shows whether there is something
  // to save.
  QPushButton* update = pane_->Dialog()->UpdateButton();
  EXPECT_FALSE(update->isEnabled());

  CXEdit* summary = Summary().Summary();
  summary->setFocus();
  // The old text is selected and deleted first, so the saved summary is exactly the typed one.
  summary->selectAll();
  summary->del();
  TypeText(summary, "Typed in the pane");
  EXPECT_TRUE(update->isEnabled());
  const std::vector<std::string>& statuses = h_.data->m_aStatusNames;
  ASSERT_GE(statuses.size(), 3u);
  // The status must differ from the stored one, or the check in the file would pass without a
  // save. With "Implemented" stored the test picks "Proposed"; with any other it picks
  // "Implemented".
  const std::string status = statuses[1] == r->get_Status() ? statuses[0] : statuses[1];
  CDorvaneColorComboBox* list = Summary().Status();
  list->setFocus();
  // Home and then Down find the entry without assuming the order of the list. The limit of ten
  // steps ends the loop when the status is not there, and the assertion after it reports that.
  QTest::keyClick(list, Qt::Key_Home);
  for (int i = 0; list->currentText().toStdString() != status && i < 10; ++i) QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentText().toStdString(), status);
  // This click is what the IsReconsider query below finds as "True".
  Summary().Review()->click();
  summary->setFocus();
  QTest::keyClick(summary, Qt::Key_U, Qt::ControlModifier);

  EXPECT_TRUE(boxes_.Shown().empty()) << (boxes_.Shown().empty() ? "" : boxes_.Texts()[0]);
  const std::string guid = r->get_GUID();
  // With automatic IDs the element's name carries the ID in front of the summary.
  EXPECT_EQ(Sql("select Name from t_object where tl_guid = '" + guid + "'"),
            r->GetRequirementID() + " - Typed in the pane");
  // The flag is not a column of the element but a tagged value stored as text, reached through the
  // element's Object_ID.
  EXPECT_EQ(Sql("select Value from t_objectproperties where Property = 'IsReconsider' and Object_ID = (select "
                "Object_ID from t_object where tl_guid = '" + guid + "')"),
            "True");
  EXPECT_EQ(Sql("select Status from t_object where tl_guid = '" + guid + "'"), status);
  EXPECT_FALSE(update->isEnabled());
  EXPECT_NE(pane_->Dialog()->CaptionLabel()->text().toStdString().find("Typed in the pane"), std::string::npos);
  // Searched for rather than compared with the whole list, since the pane may ask for other
  // updates too.
  EXPECT_NE(std::find(views_.begin(), views_.end(), std::make_pair(hint::kRefreshElement, r->get_TLAID())),
            views_.end())
      << "the other views refresh the saved requirement";

  // Its own broadcast coming back is not an update for the pane.
  CDorvaneHint own;
  // The value names a different requirement, so that following the hint by mistake would show in
  // GetRequirement().
  own.SetValue(all_[2]->get_TLAID());
  own.SetSender(pane_.get());
  pane_->OnUpdateSheet(hint::kSelectElement, &own);
  EXPECT_EQ(pane_->GetRequirement(), r->get_TLAID());
  // The same kind and value without the sender does move the pane, so the sender alone made the
  // difference.
  Send(hint::kSelectElement, all_[2]->get_TLAID());
  EXPECT_EQ(pane_->GetRequirement(), all_[2]->get_TLAID());

  Send(hint::kFrameCommand, hint::kProjectClosed);
  EXPECT_FALSE(pane_->Dialog()->isVisible());
}

}  // namespace
}  // namespace dorvane::testing
