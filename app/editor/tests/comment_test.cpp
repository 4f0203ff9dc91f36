// The Comments page in a real editor over a project file: entry modes, comments stored at
// once and announced, what the sqlite3 shell finds, and a refused first store.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "controls/xeditbox.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestcomment.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "shell/dorvanehint.h"

namespace dorvane::testing {
namespace {

// The editor is made on the first Open, not in SetUp, so a test can still change the login user or
// an option before the page is built. Tests read results both from the page's own controls and
// from the project file, since a comment is stored by the button click itself.
class CommentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without relations in the fixture the tests can compare the number of NoteLink connectors
    // with plain figures: "1" after an add, "0" after a failed one.
    path_ = NewFixture("comments", {.packages = 1, .requirements = 2, .tagsPerRequirement = 2, .relations = 0,
                                    .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    h_.session.OptionMap["ViewMode2"] = "false";
    h_.session.m_strLoginUserName = "dana";
    // The registration lies outside the fixture object and would outlast it, so TearDown puts
    // nullptr back for the kind.
    RegisterPageKind(PageKind::Comment, [](const PageRow& row, EditorController& e, QWidget* p) -> CRequestSheet* {
      return new CRequestComment(row.templateId, e, p);
    });
    boxes_.Clear();
  }
  void TearDown() override {
    // The editor goes first because its pages work on the project that CloseProject closes, and
    // because its signal handlers write to members of this fixture.
    editor_.reset();
    RegisterPageKind(PageKind::Comment, nullptr);
    h_.data->CloseProject();
  }
  CRequestComment& Open(int32_t tlaid) {
    if (!editor_) {
      editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
      // Qt lets a slot take fewer arguments than the signal sends, so this handler keeps the first
      // two and the next one the third. Both run on each emission, which keeps hints_ and params_
      // the same length.
      QObject::connect(editor_.get(), &CRequest::updateSheet, [this](int kind, int value) { hints_.emplace_back(kind, value); });
      QObject::connect(editor_.get(), &CRequest::updateSheet, [this](int, int, int param) { params_.push_back(param); });
    }
    EditorController& c = editor_->Controller();
    c.SetRequirement(tlaid, true);
    c.InitData(false);
    CRequestComment* page = nullptr;
    // The page is found by its type, so the test does not depend on its place among the tabs.
    for (int i = 0; i < c.PageCount() && !page; ++i) page = dynamic_cast<CRequestComment*>(editor_->Page(i));
    EXPECT_NE(page, nullptr);
    // Nothing here selects the Comments tab, so the part of the load that belongs to showing the
    // page is called directly.
    page->InitDataAtSelect();
    // Hints sent while loading are dropped, so a test counts what its own clicks announce.
    hints_.clear();
    params_.clear();
    return *page;
  }
  // The buttons are found by object name: 1065 is the one with "&Clear", 1082 changes between
  // "&Add" and "&Update", and 1083 deletes.
  QPushButton* Button(CRequestComment& p, const char* id) { return p.findChild<QPushButton*>(id); }
  // The shell reads the file by its path, apart from the open editor, so it finds what was really
  // stored. The newline ending its output is cut off so that a count compares as "1".
  std::string Sql(const std::string& sql) {
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::string Notes() { return Sql("select count(*) from t_object where Object_Type = 'Note'"); }
  int32_t First() { return AllRequirements(*h_.data).at(0)->get_TLAID(); }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  std::unique_ptr<CRequest> editor_;
  std::vector<bool> modified_;
  std::vector<std::pair<int, int>> hints_;
  std::vector<int> params_;  // the hints' parameter: the requirement the comment belongs to
};

TEST_F(CommentTest, AddUpdateAndDeleteAreStoredAtOnceAndAnnounced) {
  CRequestComment& page = Open(First());
  EXPECT_EQ(Button(page, "1065")->text(), "&Clear");
  EXPECT_EQ(Button(page, "1082")->text(), "&Add");
  EXPECT_FALSE(Button(page, "1083")->isEnabled());
  // The count covers the whole project, so later checks compare with this start value instead of a
  // fixed number.
  const std::string before = Notes();

  page.Box()->SetText("first remark");
  page.Public()->setChecked(true);
  QTest::mouseClick(Button(page, "1082"), Qt::LeftButton);
  ASSERT_EQ(page.List()->topLevelItemCount(), 1);
  EXPECT_EQ(page.List()->topLevelItem(0)->text(0), "*");
  EXPECT_EQ(page.List()->topLevelItem(0)->text(2), "dana");
  EXPECT_EQ(Button(page, "1082")->text(), "&Update") << "edit mode after an add";
  ASSERT_EQ(hints_.size(), 1u);
  EXPECT_EQ(hints_[0].first, hint::kRefreshElement);
  EXPECT_EQ(params_, std::vector<int>{First()}) << "lists and trees showing comment data refresh that row";
  EXPECT_EQ(std::stoi(Notes()), std::stoi(before) + 1);
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Note' and Note like '%first remark%'"), "1");
  EXPECT_EQ(Sql("select count(*) from t_connector where Connector_Type = 'NoteLink'"), "1");

  // Another member's comment becomes the login user's when updated.
  h_.session.m_strLoginUserName = "erik";
  // The page is still in edit mode, so the same button now updates the comment just added.
  page.Box()->SetText("changed remark");
  QTest::mouseClick(Button(page, "1082"), Qt::LeftButton);
  EXPECT_EQ(page.List()->topLevelItem(0)->text(2), "erik");
  EXPECT_EQ(page.Member(), "erik");
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Note' and Note like '%changed remark%'"), "1");

  QTest::mouseClick(Button(page, "1083"), Qt::LeftButton);
  EXPECT_EQ(page.List()->topLevelItemCount(), 0);
  // The update in between may have sent hints too, so the last one is checked.
  EXPECT_EQ(hints_.back().first, hint::kElementDeleted);
  EXPECT_EQ(params_.back(), First());
  EXPECT_EQ(page.Box()->GetText(), "changed remark") << "deleting asks nothing and keeps the text";
  EXPECT_EQ(Button(page, "1082")->text(), "&Add");
  EXPECT_TRUE(boxes_.Texts().empty());
  // One delete brings the count back to the start, so the update cannot have added a second note.
  EXPECT_EQ(Notes(), before);
}

TEST_F(CommentTest, EmptyEntriesAndAMissingLoginUserAreRefused) {
  CRequestComment& page = Open(First());
  QTest::mouseClick(Button(page, "1082"), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Please enter comments."});
  // A new editor is made so that the page is built with no login user.
  editor_.reset();
  h_.session.m_strLoginUserName.clear();
  CRequestComment& anonymous = Open(First());
  EXPECT_FALSE(anonymous.Public()->isEnabled());
  EXPECT_FALSE(Button(anonymous, "1065")->isEnabled());
  EXPECT_FALSE(anonymous.List()->isEnabled());
}

TEST_F(CommentTest, TextTypedBeforeALoadStaysUnlessTheOptionSaysOtherwise) {
  const struct {
    const char* option;  // nullptr: absent
    bool kept;
  } rows[] = {{nullptr, true}, {"true", true}, {"false", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.option ? r.option : "absent");
    // An absent option is a case of its own, so the key is erased and not set to an empty text.
    if (r.option) h_.session.OptionMap["NotDeleteTextAtChange"] = r.option;
    else h_.session.OptionMap.erase("NotDeleteTextAtChange");
    CRequestComment& page = Open(First());
    page.Box()->SetText("typed");
    page.InitData();
    page.InitDataAtSelect();
    // In the "false" row kept is false, so the box must be empty; in the other two the typed text
    // must survive both load steps.
    EXPECT_EQ(page.Box()->GetText().isEmpty(), !r.kept);
  }
}

TEST_F(CommentTest, AFailedFirstStoreLeavesNoNote) {
  CRequestComment& page = Open(First());
  const std::string before = Notes();
  // The trigger lets the insert of a note pass and refuses the update that follows. SQLite's fail
  // does not undo earlier changes, so the inserted row is gone at the end only if the store itself
  // removes it.
  Sql("create trigger refuse before update on t_object when old.Object_Type = 'Note'"
      " begin select raise(fail, 'refused'); end;");
  page.Box()->SetText("lost remark");
  QTest::mouseClick(Button(page, "1082"), Qt::LeftButton);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  // rfind with position 0 tests the start of the text; what follows the bracket is left open.
  EXPECT_EQ(boxes_.Texts()[0].rfind("unexpected error occurred.\n(", 0), 0u) << boxes_.Texts()[0];
  EXPECT_EQ(Notes(), before);
  EXPECT_EQ(Sql("select count(*) from t_connector where Connector_Type = 'NoteLink'"), "0");
  EXPECT_EQ(page.List()->topLevelItemCount(), 0);
  EXPECT_EQ(page.Box()->GetText(), "lost remark") << "the fields keep their content";
}

}  // namespace
}  // namespace dorvane::testing
