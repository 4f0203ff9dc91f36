// The "Requirement" window offscreen over real project files: its buttons, Apply with the
// next new requirement, Up and Down through the main view's list, its size, the source of a
// change, the close message; and from outside, what the typed requirement leaves in the
// project file (read with the sqlite3 shell) and in its linked document (converted by the
// word processor).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <chrono>
#include <filesystem>
#include <thread>

#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestcontent.h"
#include "editor/requestdialog.h"
#include "editorfixture.h"
#include "platform/win/process.h"
#include "projectharness.h"
#include "modeltool/storage/fixture.h"
#include "modeltool/storage/server.h"
#include "resources/stringtable.h"
#include "shell/profile.h"
#include "tessaly/package.h"
#include "testsupport/pgserver.h"
#include "ui/richtext/richtexteditor.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

// Buttons carry their control number as object name. In these tests "1" is OK, "1422" Apply or
// Create & Next, "1053" Up, "1196" Down and "1195" the source of a change. An unknown number gives
// nullptr, which the callers don't check.
QPushButton* Button(QWidget& w, const char* id) { return w.findChild<QPushButton*>(id); }
// Relies on the content page being page 0 of the editor; the cast gives nullptr for a page of
// another type.
CRequestContent& Page(CRequestDialog& d) { return *dynamic_cast<CRequestContent*>(d.GetRequest()->Page(0)); }

// Stands in for the main view around the window: all_ is its list, row_ the current row and
// listActive_ whether the list was the active pane. The window reaches them only through the
// callbacks of Context().
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("window", {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0,
                                  .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    h_.session.OptionMap["ViewMode2"] = "true";
    all_ = AllRequirements(*h_.data);
    boxes_.Clear();
  }
  void TearDown() override { h_.data->CloseProject(); }

  // The callbacks keep a pointer to the fixture. The windows are locals of the tests, so they are
  // gone before TearDown closes the project.
  EditorContext Context() {
    EditorContext c;
    c.data = h_.data.get();
    c.session = &h_.session;
    // Kind and value are recorded for the tests; the third argument is dropped.
    c.updateAllViews = [this](int kind, int32_t value, int32_t) { views_.emplace_back(kind, value); };
    c.listPaneActive = [this] { return listActive_; };
    // Direction 0 asks for the next row, another value for the previous one, and 0 is the answer
    // beyond either end. With four rows and row_ 3, direction 0 gives index 4 and so 0. The
    // question itself doesn't move row_.
    c.adjacentListItem = [this](int direction) -> int32_t {
      const int next = row_ + (direction == 0 ? 1 : -1);
      return next >= 0 && next < static_cast<int>(all_.size()) ? all_[next]->get_TLAID() : 0;
    };
    // Moves the list along with the window, so the next adjacentListItem starts from the
    // requirement now shown. An ID not in the list leaves the row as it is.
    c.selectInViews = [this](int32_t tlaid) {
      for (size_t i = 0; i < all_.size(); ++i)
        if (all_[i]->get_TLAID() == tlaid) row_ = static_cast<int>(i);
    };
    return c;
  }
  std::string Sql(const std::string& sql) {
    // The newlines at the end are cut, so a single value compares as plain text, such as "1" for a
    // count.
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  // In the order of AllRequirements; the index doubles as the row in the simulated list.
  std::vector<com::ComPtr<_Requirement>> all_;
  std::vector<std::pair<int, int32_t>> views_;
  // False is the case of a window opened from elsewhere than the list.
  bool listActive_ = false;
  int row_ = 0;
};

TEST_F(WindowTest, ANewRequirementIsCreatedAndTheNextOneShown) {
  CRequestDialog d(0, Context());
  d.SetParentTLAID(0);
  d.SetNewRequirementCategory(0);
  d.show();
  // In a Qt button text "&&" shows one ampersand, and the single "&" before Next marks its
  // shortcut letter.
  EXPECT_EQ(Button(d, "1422")->text(), "Create && &Next");
  EXPECT_FALSE(Button(d, "1")->isEnabled());
  EXPECT_FALSE(Button(d, "1422")->isEnabled());
  EXPECT_FALSE(Button(d, "1053")->isEnabled());
  const QString caption = d.windowTitle();
  TypeText(Page(d).Summary(), "First of two");
  EXPECT_TRUE(Button(d, "1")->isEnabled());
  EXPECT_TRUE(Button(d, "1422")->isEnabled());
  // The requirement is stored and the same window goes on with an empty new one. The checks below
  // compare caption, summary and buttons with the state before typing.
  QTest::mouseClick(Button(d, "1422"), Qt::LeftButton);
  // The pattern allows for text stored in the name before the typed summary.
  EXPECT_EQ(Sql("select count(*) from t_object where Name like '%First of two'"), "1");
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(d.GetRequest()->Controller().IsNewRequirement());
  EXPECT_EQ(Page(d).Summary()->text(), "");
  EXPECT_EQ(d.windowTitle(), caption);
  EXPECT_FALSE(Button(d, "1422")->isEnabled()) << "disabled again until the next change";
  ASSERT_FALSE(views_.empty());
  EXPECT_EQ(views_.front().first, 1) << "the new element announced";
}

// Opened from a row of a comment, file, member, test, UML item or update-log list: the window
// starts at the page that lists the item.
TEST_F(WindowTest, AWindowOpenedAtAnItemStartsAtItsPage) {
  // Replaces the value from SetUp before a window is made; the page numbers in the table hold for
  // this mode.
  h_.session.OptionMap["ViewMode2"] = "false";
  struct Row {
    int32_t type;
    int page;
  };
  for (const Row& row : {Row{tessaly::TypeComment, 7}, Row{tessaly::TypeFile, 4}, Row{tessaly::TypeMember, 5},
                         Row{tessaly::TypeTest, 6}, Row{tessaly::TypeReference, 3}, Row{tessaly::TypeUpdateLog, 9}}) {
    SCOPED_TRACE(row.page);
    CRequestDialog d(0, Context());
    ASSERT_TRUE(d.SetRequirement(all_[1]->get_TLAID()));
    // The type is combined with an item number, here 1. The test creates no such item, so the page
    // has to follow from the type. It is chosen before show(), and the window must still stand
    // there afterwards.
    EXPECT_TRUE(d.SelectElement(row.type | 1));
    d.show();
    EXPECT_EQ(d.GetRequest()->Controller().CurrentPage(), row.page);
    d.close();
  }
  CRequestDialog d(0, Context());
  ASSERT_TRUE(d.SetRequirement(all_[1]->get_TLAID()));
  EXPECT_FALSE(d.SelectElement(tessaly::TypePackage | 1)) << "no page lists packages";
}

TEST_F(WindowTest, OkStoresAndClosesAStoredRequirement) {
  CRequestDialog d(0, Context());
  d.SetRequirement(all_[1]->get_TLAID());
  d.show();
  EXPECT_EQ(Button(d, "1422")->text(), "&Apply");
  // Pins the case of a single category, for which the caption is just the requirement's ID and its
  // name.
  ASSERT_EQ(h_.data->m_aCategoryNames.size(), 1u);
  EXPECT_EQ(d.windowTitle().toStdString(), all_[1]->GetRequirementID() + " - " + all_[1]->get_Name());
  TypeText(Page(d).Summary(), " changed");
  QTest::mouseClick(Button(d, "1"), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
  // Looked up by GUID, because the name is what has just changed.
  EXPECT_NE(Sql("select Name from t_object where tl_guid = '" + all_[1]->get_GUID() + "'").find(" changed"),
            std::string::npos);
}

TEST_F(WindowTest, UpAndDownWalkTheListOnlyWhenItWasTheActivePane) {
  {
    // Row 0 has a neighbour below it, so a disabled Down button can only come from the list not
    // being the active pane.
    CRequestDialog fromTree(0, Context());
    fromTree.SetRequirement(all_[0]->get_TLAID());
    fromTree.show();
    EXPECT_FALSE(Button(fromTree, "1053")->isEnabled());
    EXPECT_FALSE(Button(fromTree, "1196")->isEnabled());
  }
  listActive_ = true;
  row_ = 0;
  CRequestDialog d(0, Context());
  d.SetRequirement(all_[0]->get_TLAID());
  d.show();
  EXPECT_FALSE(Button(d, "1053")->isEnabled()) << "the first row";
  EXPECT_TRUE(Button(d, "1196")->isEnabled());
  // Three clicks for four requirements: i runs from 1 to 3 and the window goes from row 0 to row
  // 3. Each step works only if selectInViews has moved row_ after the one before.
  for (int i = 1; i < static_cast<int>(all_.size()); ++i) QTest::mouseClick(Button(d, "1196"), Qt::LeftButton);
  EXPECT_EQ(d.GetRequest()->Controller().GetTLAID(), all_.back()->get_TLAID());
  EXPECT_EQ(Page(d).Summary()->text().toStdString(), all_.back()->get_Name());
  EXPECT_FALSE(Button(d, "1196")->isEnabled()) << "the last row";
  EXPECT_TRUE(Button(d, "1053")->isEnabled());
  // Unsaved changes and a No keep the row.
  TypeText(Page(d).Summary(), "x");
  // The answer is prepared before the click, as the question comes up while the click is handled.
  // It is matched by this piece of its text.
  boxes_.Answer("Are you sure you wanto", valdo::win::IDNO);
  QTest::mouseClick(Button(d, "1053"), Qt::LeftButton);
  EXPECT_EQ(d.GetRequest()->Controller().GetTLAID(), all_.back()->get_TLAID());
}

TEST_F(WindowTest, TheSizeIsKeptButNeverBelowTheCreationSize) {
  QSize created;
  {
    CRequestDialog d(0, Context());
    d.SetRequirement(all_[0]->get_TLAID());
    d.show();
    // The size on first showing is also the minimum, and the rest of the test measures against it.
    created = d.size();
    EXPECT_EQ(d.minimumSize(), created);
    d.resize(created.width() + 130, created.height() + 70);
  }
  // Read after the block, because the size is stored by the time the window is gone. The height is
  // checked through the second window, which must open 130 wider and 70 higher.
  EXPECT_EQ(GetProfileInt(kSettingsSection, "ReqDlgCX", 0), created.width() + 130);
  {
    CRequestDialog d(0, Context());
    d.SetRequirement(all_[0]->get_TLAID());
    d.show();
    EXPECT_EQ(d.size(), QSize(created.width() + 130, created.height() + 70));
  }
  // 100 by 90 is smaller than the window can be, so the stored size must give way to the creation
  // size.
  WriteProfileInt(kSettingsSection, "ReqDlgCX", 100);
  WriteProfileInt(kSettingsSection, "ReqDlgCY", 90);
  CRequestDialog d(0, Context());
  d.SetRequirement(all_[0]->get_TLAID());
  d.show();
  EXPECT_EQ(d.size(), created);
}

TEST_F(WindowTest, TheSourceOfAChangeOpensReadOnlyWithoutNavigation) {
  // A change of the first requirement, made through the window in mode 1.
  int32_t change = 0;
  {
    // In mode 1 the parent is the requirement to be changed, not a package.
    CRequestDialog d(1, Context());
    d.SetParentTLAID(all_[0]->get_TLAID());
    d.show();
    EXPECT_TRUE(Button(d, "1195")->isEnabled()) << "a new change of a requirement";
    TypeText(Page(d).Summary(), "The change");
    ASSERT_TRUE(d.Save(false));
    // The ID exists only after the save, so it is read here, while the window still lives.
    change = d.GetRequest()->Controller().GetTLAID();
  }
  ASSERT_NE(change, 0);
  // With the list active and row_ at 0, Down would be enabled in an ordinary window. The disabled
  // buttons below therefore come from the window being opened as a source.
  listActive_ = true;
  CRequestDialog d(0, Context());
  d.SetRequirement(change);
  d.show();
  ASSERT_TRUE(Button(d, "1195")->isEnabled());
  bool checked = false;
  // The click on "1195" returns only when the modal window has closed, so the checks are queued
  // first and run inside that window's event loop.
  QTimer::singleShot(0, [&] {
    auto* original = qobject_cast<CRequestDialog*>(QApplication::activeModalWidget());
    // An ASSERT leaves only the lambda, not the test. That is why checked is set near the end and
    // tested after the click.
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->GetRequest()->Controller().GetTLAID(), all_[0]->get_TLAID());
    EXPECT_TRUE(Page(*original).Summary()->isReadOnly());
    EXPECT_FALSE(Button(*original, "1053")->isEnabled());
    EXPECT_FALSE(Button(*original, "1196")->isEnabled());
    EXPECT_FALSE(original->GetRequest()->Controller().IsLockHeld());
    checked = true;
    // Ends the modal loop; without it the click below would never return.
    original->CloseRequirementWindow(1);
  });
  QTest::mouseClick(Button(d, "1195"), Qt::LeftButton);
  EXPECT_TRUE(checked);
}

TEST_F(WindowTest, TheCloseMessageHonoursANo) {
  CRequestDialog d(0, Context());
  d.SetRequirement(all_[2]->get_TLAID());
  d.show();
  ASSERT_EQ(RequirementWindows(), std::vector<RequirementWindow*>{&d});
  TypeText(Page(d).Summary(), " unsaved");
  boxes_.Answer("Are you sure you wanto", valdo::win::IDNO);
  // 0 reports that the window has refused to close; the typed text stays in it.
  EXPECT_EQ(d.CloseRequirementWindow(1), 0);
  EXPECT_TRUE(d.isVisible());
  boxes_.Answer("Are you sure you wanto", valdo::win::IDYES);
  // Goes through the open requirement windows, and this one asks again, now answered with Yes. Yes
  // means to give up the changes, so the result is Rejected and nothing is stored.
  CloseRequirementWindows();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(Sql("select count(*) from t_object where Name like '% unsaved'"), "0") << "closed without a save";
}

// --- From outside.

void TypeBoldJapaneseDetail(CRequestDialog& d) {
  CXRichEditCtrl& pane = *Page(d).Pane();
  QToolBar* bar = pane.findChild<QToolBar*>("133");
  ASSERT_NE(bar, nullptr);
  QAction* bold = bar->findChild<QAction*>("1435");
  ASSERT_NE(bold, nullptr);
  // The focus goes to the editor before Bold is switched on, and Bold is on before the typing
  // starts, so the whole text is entered in bold.
  pane.Editor()->setFocus();
  QTest::mouseClick(bar->widgetForAction(bold), Qt::LeftButton);
  TypeText(pane.Editor(), QString::fromUtf8("太字の詳細"));
}

TEST_F(WindowTest, TheTypedSummaryAndBoldJapaneseDetailReachTheProjectFile) {
  CRequestDialog d(0, Context());
  d.SetRequirement(all_[3]->get_TLAID());
  d.show();
  // The old summary is selected so that the typing replaces it; the other tests add to its end.
  Page(d).Summary()->selectAll();
  TypeText(Page(d).Summary(), QString::fromUtf8("日本語の要約"));
  TypeBoldJapaneseDetail(d);
  QTest::mouseClick(Button(d, "1422"), Qt::LeftButton);

  const std::string guid = all_[3]->get_GUID();
  EXPECT_NE(Sql("select Name from t_object where tl_guid = '" + guid + "'").find("日本語の要約"), std::string::npos);
  // The detail as the project file holds it: the element's note, formats as tags.
  const std::string note = Sql("select Note from t_object where tl_guid = '" + guid + "'");
  // The tags must enclose the whole text in one piece; a format split between characters would
  // fail here.
  EXPECT_NE(note.find("<b>太字の詳細</b>"), std::string::npos) << note;
  // Read back through the data layer too.
  ASSERT_TRUE(all_[3]->Refresh());
  EXPECT_NE(all_[3]->get_DetailText().find("太字の詳細"), std::string::npos) << all_[3]->get_DetailText();
}

TEST_F(WindowTest, WithTheExtendedFormatTheLinkedDocumentConvertsToTheTypedText) {
  // Set before the window is made, so that the detail is stored as a linked document.
  h_.session.bUseExFormat = 1;
  CRequestDialog d(0, Context());
  d.SetRequirement(all_[2]->get_TLAID());
  d.show();
  TypeBoldJapaneseDetail(d);
  QTest::mouseClick(Button(d, "1422"), Qt::LeftButton);

  const std::filesystem::path folder = valdo::testsupport::NewFolder("document");
  const std::filesystem::path rtf = folder / "detail.rtf";
  // writefile is a function of the sqlite3 shell, not of SQL itself. It runs once for each row
  // found, so without a stored document no file appears and the check below fails.
  Sql("select writefile('" + rtf.string() + "', Content) from t_objectdocument where Object_ID = (select Object_ID "
      "from t_object where tl_guid = '" + all_[2]->get_GUID() + "')");
  ASSERT_TRUE(std::filesystem::exists(rtf));
  valdo::win::ProcessOptions options;
  options.outputFile = (folder / "soffice.log").string();
  // The word processor gets a profile of its own in the test's folder, so a running instance or
  // the user's settings can't interfere. The 90 seconds bound a conversion that hangs.
  valdo::win::RunResult r = valdo::win::RunProcess(
      {"soffice", "-env:UserInstallation=file://" + (folder / "profile").string(), "--headless", "--convert-to",
       "txt:Text (encoded):UTF8", "--outdir", folder.string(), rtf.string()},
      std::chrono::seconds(90), options);
  ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited) << valdo::testsupport::ReadFile(folder / "soffice.log");
  // The converter keeps the base name, so detail.rtf becomes detail.txt in the same folder.
  const std::string text = valdo::testsupport::ReadFile(folder / "detail.txt");
  EXPECT_NE(text.find("太字の詳細"), std::string::npos) << text;
}

// A new requirement after the server's connection was lost: the parent cannot be checked, and
// the window says so in the words of the loss with the advice to reload, not that the parent
// must be checked out. While the connection holds, a parent that is checked in says 621.
TEST(NewRequirementAfterALostConnection, TheRefusalNamesTheLossAndSaysToReload) {
  // The test stops and restarts the server, so it starts one of its own and doesn't disturb
  // others.
  valdo::testsupport::PgServer::StartOwn();
  valdo::testsupport::PgServer& pg = valdo::testsupport::PgServer::Get();
  const std::string server = pg.NewProject("lost");
  valdo::modeltool::storage::BuildFixture(server, {.packages = 1, .requirements = 2, .relations = 0});
  MessageBoxes boxes;
  DataHarness h;
  ASSERT_TRUE(h.data->Open(server, false)) << h.data->GetLastError();
  boxes.Clear();
  const int32_t package = h.data->GetRootPackage()->GetChildList()->GetAt(0).As<tessaly::_Package>()->get_TLAID();
  EditorContext context;
  context.data = h.data.get();
  context.session = &h.session;
  {
    // The check with the connection intact comes first: it shows that the later 621 is due to the
    // loss and not to the package.
    CRequestDialog window(0, context, nullptr);
    window.SetParentTLAID(package);
    EXPECT_EQ(window.GetParentLockMessage(), 0) << "the parent takes children while the connection holds";
  }
  // The restarted server can be reached again, but the connection opened before the stop is dead.
  // The refusal must therefore come from the loss, not from an absent server.
  pg.Stop();
  pg.Start();
  CRequestDialog window(0, context, nullptr);
  window.SetParentTLAID(package);
  // The library asks the server again only some seconds after its last answer; a generous
  // bound against a hang.
  int message = 0;
  // 240 rounds of 250 ms give about 60 seconds of waiting at most. The loop ends at the first
  // message other than 0.
  for (int wait = 0; wait < 240 && message == 0; ++wait) {
    message = window.GetParentLockMessage();
    if (message == 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_EQ(message, 621);
  // The number is 621 for a checked-in parent as well, so only the text tells the two cases apart.
  // It must differ from the plain string resource 621.
  const std::string text = window.GetParentLockText(message);
  EXPECT_NE(text, ResourceString(621));
  EXPECT_TRUE(valdo::modeltool::storage::NamesLostConnection(text)) << text;
  EXPECT_NE(text.find("Reload the project"), std::string::npos) << text;
  h.data->CloseProject();
}

}  // namespace
}  // namespace dorvane::testing
