// The page base as a widget (its splitter, entry buttons and keys) and the two Description
// pages in a real editor over real project files: what they load, what they write, and what
// they tell the editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextBlock>
#include <QTest>
#include <filesystem>
#include <functional>

#include "controls/colorcombobox.h"
#include "controls/richeditrules.h"
#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "data/columns/multilanguagesettings.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestcontent.h"
#include "editor/requestcontentml.h"
#include "editor/requestsheetrules.h"
#include "editorfixture.h"
#include "platform/rtf/document.h"
#include "projectharness.h"
#include "shell/profile.h"
#include "tessaly/requirementtxdata.h"
#include "ui/richtext/qtdocument.h"
#include "ui/richtext/richtexteditor.h"
#include "ui/splitter/splitterbar.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

// --- The page base without a project.

// A page with a splitter placeholder 100 px above the bottom of its 400 px template (or 200 px
// from the top), margins 120 above and 80 below.
class SplitterPage : public CRequestSheet {
 public:
  // An anchor of 1 places the bar at y 300 of the 400 px page and any other value at y 200. The
  // limits below keep the bar between y 120 and the page height minus 80, so a 400 px page allows
  // 120 to 320.
  SplitterPage(EditorController& editor, bool withBar, std::string name, int anchor)
      : CRequestSheet(111, "Files", editor) {
    resize(300, 400);
    m_strPageName = std::move(name);
    m_nSplitterAnchor = anchor;
    m_nSplitterMinTop = 120;
    m_nSplitterMinBottom = 80;
    if (withBar) {
      // The page is the placeholder's parent and deletes it. The object name is what the test
      // later finds on the page's splitter, so the two must agree.
      auto* placeholder = new QWidget(this);
      placeholder->setObjectName("130");
      // With x 10 and width 280 on a 300 px page, 10 px stay free on either side; the width check
      // in the test relies on this.
      placeholder->setGeometry(10, anchor == 1 ? 300 : 200, 280, 4);
    }
  }
};

// The context holds a pointer, not a copy, so the session has to outlive both the context and the
// controller built from it. The other fields keep their defaults.
EditorContext SessionOnly(DorvaneSession& session) {
  EditorContext c;
  c.session = &session;
  return c;
}

// Declaration order matters: editor_ is initialised from session_ and view_, so they must be
// constructed before it and destroyed after it.
class PageBase : public ::testing::Test {
 protected:
  DorvaneSession session_;
  NoView view_;
  EditorController editor_{0, SessionOnly(session_), view_};
};

struct BarCase {
  const char* name;
  bool withBar;
  const char* pageName;
  int anchor;
  // An offset from the anchored place, not a y coordinate: negative moves the bar up, positive
  // moves it down.
  int stored;       // "SplitterValue<name>" before the page opens
  int height;       // the page's height after it opens
  int expectedY;    // -1: no bar
  // The stored offset after clamping: the final y minus the anchored y.
  int expectedPos;  // after the layout, what the next move starts from
};
class Bar : public PageBase, public ::testing::WithParamInterface<BarCase> {};

// Opens a page with a stored offset, lays it out at another height, then moves the bar by -10 and
// checks both the offset in memory and the one in the profile.
TEST_P(Bar, IsPlacedClampedAndRemembered) {
  const BarCase& c = GetParam();
  // Written before InitDialog so that opening the page can pick it up. Rows sharing a page name
  // overwrite what the move in an earlier row left behind. The unnamed row stores nothing.
  if (*c.pageName) WriteProfileInt(kSettingsSection, std::string("SplitterValue") + c.pageName, c.stored);
  SplitterPage page(editor_, c.withBar, c.pageName, c.anchor);
  page.InitDialog();
  page.resize(300, c.height);
  // The page is not shown, and Qt holds back the resize event of a hidden widget until it is
  // shown, so the layout has to be run by hand.
  page.ResizeControls();
  if (c.expectedY < 0) {
    EXPECT_EQ(page.Splitter(), nullptr);
  } else {
    ASSERT_NE(page.Splitter(), nullptr);
    EXPECT_EQ(page.Splitter()->objectName(), "130");
    EXPECT_EQ(page.Splitter()->y(), c.expectedY);
    EXPECT_EQ(page.Splitter()->width(), 280) << "insets kept";
  }
  EXPECT_EQ(page.SplitterPos(), c.expectedPos);
  // No layout follows this move, so the result is not clamped again: the row that starts from -180
  // expects -190, although its bar already stands at the minimum top.
  page.OnSplitterMoved(-10);
  EXPECT_EQ(page.SplitterPos(), c.expectedPos - 10) << "a move starts from the clamped offset";
  // The odd default tells a missing key from a stored number, 0 included. For the unnamed page the
  // key is the bare prefix.
  const int written = GetProfileInt(kSettingsSection, std::string("SplitterValue") + c.pageName, 12345);
  if (std::string(c.pageName).empty()) {
    EXPECT_EQ(written, 12345) << "an unnamed page writes nothing";
  }
  else EXPECT_EQ(written, c.expectedPos - 10);
}

// Worked rows: at height 600 a bottom-anchored bar goes to 600 - 100 = 500. A stored -250 would
// give 300 - 250 = 50, is raised to 120 and leaves the offset -180. A stored 300 gives 500, is
// lowered to 400 - 80 = 320 and leaves 120. At height 150 the anchored place is 50, the top limit
// 120 and the bottom limit 70; the bottom limit wins, so the offset is 20.
INSTANTIATE_TEST_SUITE_P(
    Rows, Bar,
    ::testing::Values(BarCase{"NoControl130", false, "File", 1, 0, 400, -1, 0},
                      BarCase{"EmptyPageName", true, "", 1, 0, 400, 300, 0},
                      BarCase{"BottomAnchorFollowsGrowth", true, "File", 1, 0, 600, 500, 0},
                      BarCase{"TopAnchorStays", true, "Man", 0, 0, 600, 200, 0},
                      BarCase{"StoredAboveMinTopClamped", true, "File", 1, -250, 400, 120, -180},
                      BarCase{"StoredBelowTheBottomMarginClamped", true, "Man", 0, 300, 400, 320, 120},
                      BarCase{"PageSmallerThanBothMarginsEndsAtTheBottomLimit", true, "File", 1, 0, 150, 70, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// Mode 0 is for entering a new item, so there is nothing to delete; mode 1 is for an existing one.
// The page reaches its buttons by object name, which is why plain buttons with these numbers are
// enough here.
TEST_F(PageBase, EntryButtonsFollowTheModeAndTheReadOnlyFlag) {
  CRequestSheet page(111, "Files", editor_);
  auto* add = new QPushButton(&page);
  add->setObjectName("1065");
  auto* update = new QPushButton(&page);
  update->setObjectName("1082");
  auto* remove = new QPushButton(&page);
  remove->setObjectName("1083");
  page.SetEntryButtons(0);
  EXPECT_EQ(add->text(), "&Clear");
  EXPECT_EQ(update->text(), "&Add");
  EXPECT_FALSE(remove->isEnabled());
  page.SetEntryButtons(1);
  EXPECT_EQ(add->text(), "&New");
  EXPECT_EQ(update->text(), "&Update");
  EXPECT_TRUE(remove->isEnabled());
  page.SetEntriesReadOnly(true);
  EXPECT_FALSE(update->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
  // Setting the mode again would by itself enable the delete button, as it did above; the
  // read-only flag has to outlast that call.
  page.SetEntryButtons(1);
  EXPECT_FALSE(remove->isEnabled()) << "read-only entries cannot be deleted";
  page.SetEntriesReadOnly(false);
  EXPECT_TRUE(update->isEnabled());
}

TEST_F(PageBase, AcceleratorsRunTheWindowsCommands) {
  QWidget window;
  // The window is the parent and deletes the page; the page must not be deleted here as well.
  auto* page = new CRequestSheet(111, "Files", editor_, &window);
  int runs = 0;
  auto* action = new QAction(&window);
  // The action's object name links it to the key: Ctrl+F3 pressed in the page has to end in the
  // window's action named "cmd" plus the command number.
  action->setObjectName("cmd30022");
  QObject::connect(action, &QAction::triggered, [&] { ++runs; });
  window.show();
  QTest::keyClick(page, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(CRequestSheet::EditorAccelerator(Qt::Key_N, Qt::ControlModifier), 32800u);
  EXPECT_EQ(CRequestSheet::EditorAccelerator(Qt::Key_U, Qt::ControlModifier), 32914u);
  EXPECT_EQ(CRequestSheet::EditorAccelerator(Qt::Key_F10, Qt::ControlModifier), 30029u);
  // The modifiers have to match exactly: Ctrl+N has a command, but with Shift added the result is
  // 0, which stands for no command.
  EXPECT_EQ(CRequestSheet::EditorAccelerator(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier), 0u);
}

// --- The Description pages in an editor over a project.

class DescriptionTest : public ::testing::Test {
 protected:
  // The tests pick requirements by index 0 to 2, which the three requirements made here allow for.
  // The message boxes are cleared last so that a test comparing the whole list of texts sees just
  // its own.
  void SetUp() override {
    path_ = NewFixture("description", {.packages = 2, .requirements = 3, .tagsPerRequirement = 2, .relations = 0,
                                       .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    h_.session.OptionMap["ViewMode2"] = "true";
    boxes_.Clear();
  }
  // The editor goes first, while the project is still open. It also reports into modified_, which
  // is declared after editor_ and would otherwise be destroyed before it.
  void TearDown() override {
    editor_.reset();
    h_.data->CloseProject();
  }
  // The editor is built on first use, so a test can set session options before its first Open. To
  // have options that shape the pages apply later, reset editor_ and open again.
  CRequest& Editor() {
    if (!editor_) editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
    return *editor_;
  }
  EditorController& C() { return Editor().Controller(); }
  // Loads a requirement into the pages; 0 opens a new one. Edits that were not saved are dropped
  // by the load.
  void Open(int32_t tlaid) {
    C().SetRequirement(tlaid, true);
    C().InitData(false);
    // Notices given up to this point are discarded, so modified_ then holds what the test itself
    // causes.
    modified_.clear();
  }
  // Queries the project by its path instead of asking the requirement objects, so a check sees
  // what was really written. Trailing newlines are cut so that a single value can be compared
  // directly.
  std::string Sql(const std::string& sql) {
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Returns how many properties of that name the requirement has, as text such as "1", and not the
  // property's value.
  std::string Tag(_Requirement& r, const std::string& name) {
    return Sql("select count(*) from t_objectproperties where Property = '" + name +
               "' and Object_ID = (select Object_ID from t_object where tl_guid = '" + r.get_GUID() + "')");
  }
  // Typed as a user would, characters beyond ASCII included.
  static void Type(QWidget* w, const QString& text) { TypeText(w, text); }
  // A detail font in the options whose face stored details are not in.
  QFont UseDetailFont() {
    // Call this before Open, so that the page's pane and the panes built for comparison use the
    // same font.
    h_.session.OptionMap["FontReqDetail"] = "Courier New";
    h_.session.OptionMap["FontReqDetailSize"] = "12";
    QFont font;
    EXPECT_TRUE(CreateDetailFont(h_.session, font, 0));
    return font;
  }
  // The two panes' documents hold the same, block for block.
  static void ExpectSameDocument(valdo::ui::RichTextEditor& pane, valdo::ui::RichTextEditor& other) {
    // Both sides are read out of the text documents. The block count is compared separately, so a
    // differing number of paragraphs fails even if the models read from them came out equal.
    EXPECT_EQ(valdo::ui::FromQTextDocument(*pane.document(), {}), valdo::ui::FromQTextDocument(*other.document(), {}));
    EXPECT_EQ(pane.document()->blockCount(), other.document()->blockCount());
  }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  std::unique_ptr<CRequest> editor_;
  std::vector<bool> modified_;
};

// Two fields are edited after one load: the summary gives the notice, and the detail adds no
// second one but is still marked for writing. If the mark depended on the notice, the typed detail
// would be lost at the save.
TEST_F(DescriptionTest, LoadingNeverTellsTheEditorAndTheFirstChangeTellsItOnce) {
  auto r = AllRequirements(*h_.data)[0];
  Open(r->get_TLAID());
  auto* page = dynamic_cast<CRequestContent*>(Editor().Page(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Summary()->text().toStdString(), r->get_Name());
  EXPECT_TRUE(modified_.empty());
  Type(page->Summary(), "ab");
  Type(page->Pane()->Editor(), "x");
  EXPECT_EQ(modified_, std::vector<bool>{true}) << "once per load";
  EXPECT_TRUE(page->DetailChanged()) << "the detail still marked for writing";
  // A reload replaces what was typed, so the mark has to go too; otherwise the next save would
  // write a detail nobody changed.
  C().InitData(false);
  EXPECT_FALSE(page->DetailChanged());
}

TEST_F(DescriptionTest, AnUnchangedDetailWritesNothing) {
  auto r = AllRequirements(*h_.data)[1];
  r->put_RTFEDDetail("{\\rtf1 stored}");
  r->SetExtendedAttribute("RTFDetail", "{\\rtf1 older}");
  ASSERT_TRUE(r->UpdateWithRelation(false));
  // Taken after the store above, so whatever form the detail takes when written is already part of
  // the value compared later.
  const std::string before = Sql("select Note from t_object where tl_guid = '" + r->get_GUID() + "'");
  const std::string rtfDetail = Tag(*r, "RTFDetail");
  Open(r->get_TLAID());
  auto* page = dynamic_cast<CRequestContent*>(Editor().Page(0));
  // With everything selected, the typed text replaces the old summary instead of being added to
  // it.
  page->Summary()->selectAll();
  Type(page->Summary(), "Renamed only");
  ASSERT_TRUE(C().Update(false));
  EXPECT_EQ(Sql("select Note from t_object where tl_guid = '" + r->get_GUID() + "'"), before);
  EXPECT_EQ(Tag(*r, "RTFDetail"), rtfDetail);
  EXPECT_NE(Sql("select Name from t_object where tl_guid = '" + r->get_GUID() + "'").find("Renamed only"),
            std::string::npos);
}

// Runs a chain of loads and saves on one pane and watches whether its document is touched. The
// steps depend on each other: each starts from the text, font and stored detail its predecessor
// left, so reordering them changes what they test.
TEST_F(DescriptionTest, TheDetailIsBuiltAgainOnlyWhenWhatThePaneShowsWouldChange) {
  h_.session.OptionMap["FontReqDetail"] = "Arial";
  h_.session.OptionMap["FontReqDetailSize"] = "12";
  auto r = AllRequirements(*h_.data)[2];
  r->put_RTFEDDetail("{\\rtf1 first words}");
  r->SetUseLinkedDocument(false);
  ASSERT_TRUE(r->UpdateWithRelation(false));
  Open(r->get_TLAID());
  auto* page = dynamic_cast<CRequestContent*>(Editor().Page(0));
  valdo::ui::RichTextEditor* pane = page->Pane()->Editor();
  ASSERT_NE(pane->toPlainText().indexOf("first words"), -1);
  // Every change of the pane's document, by the program or the user; typing comes first and
  // is not counted.
  QSignalSpy changes(pane->document(), &QTextDocument::contentsChange);
  // Loads and saves leave the caret at position 0, so it has to be moved before typing at the end.
  auto typeAtEnd = [&](const char* text) {
    pane->moveCursor(QTextCursor::End);
    Type(pane, text);
  };
  // What a new pane shows for the stored detail, read from the panes' documents themselves.
  auto shownAsStored = [&] {
    // The font is made anew at each call because one step changes the size from 12 to 14. An
    // ASSERT in this lambda leaves just the lambda, not the test.
    CXRichEditCtrl fresh(h_.session);
    fresh.Create();
    QFont font;
    ASSERT_TRUE(CreateDetailFont(h_.session, font, 0));
    CRequestSheet::SetDetail(fresh, *AllRequirements(*h_.data)[2], &font, h_.session);
    EXPECT_EQ(valdo::ui::FromQTextDocument(*pane->document(), {}),
              valdo::ui::FromQTextDocument(*fresh.Editor()->document(), {}));
    EXPECT_EQ(pane->document()->blockCount(), fresh.Editor()->document()->blockCount());
  };

  struct Step {
    const char* what;
    std::function<void()> first;  // not counted
    std::function<void()> load;
    // Whether the load or save changed the pane's document at all; false means it was left exactly
    // as it stood.
    bool built;
    const char* shown;
    // Text that must have disappeared, or null when there is nothing to check.
    const char* gone;
  };
  // A save counts like a load: afterwards the pane must show what the store gives back. Where that
  // equals what is shown, the document stays; where the store alters it, as with the line break
  // and the empty last paragraph, it is built again.
  const Step steps[] = {
      {"the same requirement loaded again", {}, [&] { Open(r->get_TLAID()); }, false, "first words", nullptr},
      {"a save of the summary alone", [&] { Type(page->Summary(), "s"); }, [&] { EXPECT_TRUE(C().Update(false)); },
       false, "first words", nullptr},
      {"the detail stored by someone else meanwhile",
       [&] {
         // This goes to the store past the pane, which therefore shows outdated text until the
         // next load.
         auto other = AllRequirements(*h_.data)[2];
         other->put_RTFEDDetail("{\\rtf1 stored elsewhere}");
         EXPECT_TRUE(other->UpdateWithRelation(false));
       },
       [&] { Open(r->get_TLAID()); }, true, "stored elsewhere", "first words"},
      {"typed and loaded again unsaved", [&] { typeAtEnd("zq"); }, [&] { Open(r->get_TLAID()); }, true,
       "stored elsewhere", "zq"},
      {"another detail font", [&] { h_.session.OptionMap["FontReqDetailSize"] = "14"; },
       [&] { Open(r->get_TLAID()); }, true, "stored elsewhere", nullptr},
      {"typed and saved: it reads back as the pane shows it", [&] { typeAtEnd("kept"); },
       [&] { EXPECT_TRUE(C().Update(false)); }, false, "kept", nullptr},
      {"loaded again after that save", {}, [&] { Open(r->get_TLAID()); }, false, "kept", nullptr},
      {"a line break saved: the store reads it back as a new paragraph",
       [&] {
         pane->moveCursor(QTextCursor::End);
         QTest::keyClick(pane, Qt::Key_Return, Qt::ShiftModifier);
         Type(pane, "after break");
       },
       [&] { EXPECT_TRUE(C().Update(false)); }, true, "after break", nullptr},
      {"an empty paragraph at the end saved: the store drops it",
       [&] {
         pane->moveCursor(QTextCursor::End);
         QTest::keyClick(pane, Qt::Key_Return);
       },
       [&] { EXPECT_TRUE(C().Update(false)); }, true, "after break", nullptr},
      {"a bold word saved: the store keeps it", [&] {
         pane->moveCursor(QTextCursor::End);
         // Nothing is selected, so the command sets bold for the characters typed next.
         page->Pane()->OnCommand(richedit::kToolBold);
         Type(pane, " strong");
       },
       [&] { EXPECT_TRUE(C().Update(false)); }, false, "strong", nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.first) step.first();
    // Cleared after the preparation and before the load, so that typing does not pass for a
    // rebuild.
    changes.clear();
    step.load();
    EXPECT_EQ(!changes.isEmpty(), step.built);
    const QString text = pane->toPlainText();
    EXPECT_NE(text.indexOf(step.shown), -1) << text.toStdString();
    if (step.gone) EXPECT_EQ(text.indexOf(step.gone), -1) << text.toStdString();
    EXPECT_EQ(pane->textCursor().position(), 0) << "the caret at the start, as after a load";
    EXPECT_FALSE(page->Pane()->ChangedFlag());
    // This matters most where the document was kept: the pane must still look as if it had just
    // been loaded.
    shownAsStored();
  }
}

TEST_F(DescriptionTest, ADetailSavedAsItReadsBackIsNotReadBackAndShowsAsAFreshLoad) {
  const QFont font = UseDetailFont();
  auto r = AllRequirements(*h_.data)[1];
  // Puts the caret after "first words", the first of two paragraphs, so a Return there leaves an
  // empty paragraph in the middle instead of at the end, where the store would drop it.
  auto endOfFirst = [](valdo::ui::RichTextEditor* pane) {
    QTextCursor at(pane->document()->firstBlock());
    at.movePosition(QTextCursor::EndOfBlock);
    pane->setTextCursor(at);
  };
  // The two flags are separate because "not known to read back as shown" does not mean
  // "different". The coloured word is false for both: the save cannot tell in advance, yet the
  // pane turns out right and is left alone. The line break is false and true: the store changes
  // it, so the pane is rebuilt.
  struct Case {
    const char* what;
    std::function<void(CXRichEditCtrl&)> edit;
    bool readsBack;  // known at the save to read back as shown
    bool built;      // the pane built again after the save
  };
  const Case cases[] = {
      {"a word typed at the start", [](CXRichEditCtrl& p) { DescriptionTest::Type(p.Editor(), "y"); }, true, false},
      {"a bold word typed at the end",
       [](CXRichEditCtrl& p) {
         p.Editor()->moveCursor(QTextCursor::End);
         p.OnCommand(richedit::kToolBold);
         DescriptionTest::Type(p.Editor(), " strong");
       },
       true, false},
      {"characters the markup escapes, and other scripts",
       [](CXRichEditCtrl& p) { DescriptionTest::Type(p.Editor(), QString::fromUtf8("<&> \"\xC3\xBC \xE6\x97\xA5\"")); }, true,
       false},
      {"an empty paragraph between two",
       [&](CXRichEditCtrl& p) {
         endOfFirst(p.Editor());
         QTest::keyClick(p.Editor(), Qt::Key_Return);
       },
       true, false},
      {"a line break, which the store makes a paragraph",
       [&](CXRichEditCtrl& p) {
         endOfFirst(p.Editor());
         QTest::keyClick(p.Editor(), Qt::Key_Return, Qt::ShiftModifier);
         DescriptionTest::Type(p.Editor(), "after");
       },
       false, true},
      {"an empty last paragraph, which the store drops",
       [](CXRichEditCtrl& p) {
         p.Editor()->moveCursor(QTextCursor::End);
         QTest::keyClick(p.Editor(), Qt::Key_Return);
       },
       false, true},
      {"a coloured word, which the markup keeps but the save does not know",
       [](CXRichEditCtrl& p) {
         p.Editor()->moveCursor(QTextCursor::End);
         p.Editor()->SetSelectionColor(QColor(0xC0, 0, 0));
         DescriptionTest::Type(p.Editor(), " red");
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored again for each case, so the cases do not build on each other, unlike the chained
    // steps of the previous test.
    r->put_RTFEDDetail("{\\rtf1 first words\\par second {\\b line}}");
    r->SetUseLinkedDocument(false);
    ASSERT_TRUE(r->UpdateWithRelation(false));
    Open(r->get_TLAID());
    auto* page = dynamic_cast<CRequestContent*>(Editor().Page(0));
    valdo::ui::RichTextEditor* pane = page->Pane()->Editor();
    // The summary is edited along with the detail, so that a save which leaves the detail pane
    // alone is still checked for showing the stored name.
    Type(page->Summary(), "s");
    c.edit(*page->Pane());
    ASSERT_TRUE(page->DetailChanged());
    // Asked before the save, while the pane still holds the edit; afterwards it holds the saved
    // state.
    EXPECT_EQ(page->Pane()->ReadsBackAsShown(font), c.readsBack);
    // Created after the edits, so it records just what the save does to the document.
    QSignalSpy changes(pane->document(), &QTextDocument::contentsChange);
    ASSERT_TRUE(C().Update(false));
    EXPECT_EQ(!changes.isEmpty(), c.built);
    EXPECT_EQ(page->Summary()->GetText().toStdString(), AllRequirements(*h_.data)[1]->get_Name());
    EXPECT_EQ(pane->textCursor().position(), 0) << "the caret at the start, as after a load";
    EXPECT_FALSE(page->Pane()->ChangedFlag());
    EXPECT_FALSE(pane->document()->isModified());
    // A kept document would still carry the undo steps of the typing; they have to be cleared, or
    // undo could reach back past the save.
    EXPECT_FALSE(pane->document()->isUndoAvailable()) << "no history, as after a load";
    CXRichEditCtrl fresh(h_.session);
    fresh.Create();
    CRequestSheet::SetDetail(fresh, *AllRequirements(*h_.data)[1], &font, h_.session);
    ExpectSameDocument(*pane, *fresh.Editor());
    // The check above reads the documents; this one compares the editor's own ShownModel(), which
    // has to agree as well when the document was not rebuilt.
    EXPECT_EQ(pane->ShownModel(), fresh.Editor()->ShownModel());
  }
}

// The plain form of a detail is read only when its RTF form shows no text; what the pane shows
// is what the plan of all the detail's forms builds.
TEST_F(DescriptionTest, TheDetailShowsAsThePlanOfAllItsFormsBuildsIt) {
  const QFont font = UseDetailFont();
  auto r = AllRequirements(*h_.data)[1];
  // Paragraphs without words still count as something shown, so that row leaves the plain form
  // unread, while an empty list item or empty bold run counts as nothing.
  const struct {
    const char* what;
    const char* rtf;
    bool plainRead;  // the RTF form shows no text
  } cases[] = {
      {"words", "{\\rtf1 some {\\b words}}", false},
      {"empty paragraphs only", "{\\rtf1 \\par\\par\\par\\par }", false},
      {"nothing", "{\\rtf1 }", true},
      {"one empty list item", "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}}"
                              "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 \\par}",
       true},
      {"a bold nothing", "{\\rtf1 {\\b }}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    r->put_RTFEDDetail(c.rtf);
    r->SetUseLinkedDocument(false);
    ASSERT_TRUE(r->UpdateWithRelation(false));
    Open(r->get_TLAID());
    auto* page = dynamic_cast<CRequestContent*>(Editor().Page(0));
    auto stored = AllRequirements(*h_.data)[1];
    // Read without the third argument, the sources include the plain form, so the plan below has
    // everything at hand. With true, the plain form is left out until it is needed.
    DetailSources all = ReadDetailSources(*stored, false);
    ASSERT_TRUE(all.detailTextRead);
    EXPECT_EQ(ReadDetailSources(*stored, false, true).detailTextRead, false) << "not read up front";
    EXPECT_EQ(all.detailText.empty(), c.plainRead) << all.rtfEdDetail;
    // The plan's steps, built one by one in a pane of its own.
    CXRichEditCtrl planned(h_.session);
    planned.Create();
    // Carries out the steps in the order the plan gives them, as the font step acts on text loaded
    // before it. The result is the yardstick for the page's pane.
    for (const DetailStep& step : PlanDetail(all, false, true)) {
      switch (step.kind) {
        case DetailStep::LoadRtf: planned.SetDetail(CXRichEditCtrl::TextFormat::Rtf, step.text); break;
        case DetailStep::Plain: planned.SetDetail(CXRichEditCtrl::TextFormat::PlainText, step.text); break;
        case DetailStep::ApplyFont: planned.ApplyDetailFont(font); break;
        // The linked document was switched off for this requirement above, so such a step would
        // mean a wrong plan; FAIL ends the test at once.
        case DetailStep::InsertRtf: FAIL() << "no linked document here";
      }
    }
    valdo::ui::RichTextEditor* pane = page->Pane()->Editor();
    ExpectSameDocument(*pane, *planned.Editor());
    EXPECT_EQ(pane->toPlainText(), planned.Editor()->toPlainText());
    EXPECT_EQ(pane->textCursor().position(), 0);
    EXPECT_FALSE(page->Pane()->ChangedFlag());
  }
}

// OnApply(false) may ask or refuse, while OnApply(true) has to go through without a question: an
// empty summary is refused in the first case and stored as "(no name)" in the second.
TEST_F(DescriptionTest, SummaryChecks) {
  auto r = AllRequirements(*h_.data)[0];
  Open(r->get_TLAID());
  auto* page = dynamic_cast<CRequestContent*>(Editor().Page(0));
  page->Summary()->clear();
  EXPECT_FALSE(page->OnApply(false));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Please enter requirement summary."});
  EXPECT_TRUE(page->OnApply(true));
  EXPECT_EQ(r->get_Name(), "(no name)");

  boxes_.Clear();
  // Prepares the answer No, which makes OnApply(false) return false for the summary that is too
  // long.
  boxes_.Answer("Summary exceeds", valdo::win::IDNO);
  // This character takes three bytes in UTF-8, so 240 of them are 720 bytes and still pass: the
  // limit counts characters, whatever unit the message names.
  page->Summary()->setText(QString(240, QChar(0x8981)));
  EXPECT_TRUE(page->OnApply(false)) << "240 characters pass unasked";
  page->Summary()->setText(QString(241, QChar(0x8981)));
  EXPECT_FALSE(page->OnApply(false));
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{
                                "Summary exceeds 240 bytes. Characters exceeding 240 bytes may be deleted.\n"
                                "Do you want to continue?"});
  EXPECT_TRUE(page->OnApply(true)) << "a silent save stores it unasked";
}

TEST_F(DescriptionTest, TheDetailGoesToTheRichTextOrTheLinkedDocument) {
  auto all = AllRequirements(*h_.data);
  Open(all[0]->get_TLAID());
  auto* page = dynamic_cast<CRequestContent*>(Editor().Page(0));
  Type(page->Pane()->Editor(), "rich words");
  ASSERT_TRUE(C().Update(false));
  EXPECT_FALSE(all[0]->IsUseLinkedDocument());
  EXPECT_NE(all[0]->get_RTFEDDetail().find("rich words"), std::string::npos);

  // An editor that already exists would be reused by Open, so it is dropped first to have the next
  // one built with the changed session setting.
  editor_.reset();
  h_.session.bUseExFormat = 1;
  Open(all[1]->get_TLAID());
  page = dynamic_cast<CRequestContent*>(Editor().Page(0));
  ASSERT_TRUE(page->Pane()->IsOutsideControlMode());
  Type(page->Pane()->Editor(), "linked words");
  ASSERT_TRUE(C().Update(false));
  EXPECT_TRUE(all[1]->IsUseLinkedDocument());
  EXPECT_NE(all[1]->GetLinkedDocumentString().find("linked words"), std::string::npos);
  // The text must end up in one place; a copy in the rich text detail would leave two versions
  // that can drift apart.
  EXPECT_EQ(all[1]->get_RTFEDDetail().find("linked words"), std::string::npos);
}

TEST_F(DescriptionTest, ANewRequirementIsStoredWithItsSummaryAndAlias) {
  // Set before the first Open, because that call builds the editor and thereby decides whether the
  // page has an alias field.
  h_.session.OptionMap["ViewAlias"] = "true";
  Open(0);
  auto* page = dynamic_cast<CRequestContent*>(Editor().Page(0));
  ASSERT_NE(page->Alias(), nullptr);
  EXPECT_EQ(page->GetDialogID(), 378);
  EXPECT_FALSE(Editor().Tabs()->tabIcon(0).isNull()) << "the tab image";
  Type(page->Summary(), "Fresh");
  Type(page->Alias(), "fr");
  ASSERT_TRUE(C().Update(false));
  // The pattern accepts anything in front of the typed summary, since the new name need not
  // consist of the typed text alone.
  EXPECT_EQ(Sql("select Alias from t_object where Name like '%Fresh'"), "fr");
}

class TranslationTest : public DescriptionTest {
 protected:
  // The base opens the project first; the languages are set before a test builds the editor, so
  // page 0 comes up with translation fields. Index 0 is then "ja" and index 1 "de".
  void SetUp() override {
    DescriptionTest::SetUp();
    h_.session.m_pMultiLanguageSettings->bTransEnabled = true;
    h_.session.m_pMultiLanguageSettings->aSecondaryLangs = {"ja", "de"};
  }
  // The cast to a reference throws if page 0 is of another type, so a wrong page shows up here and
  // not as a null pointer later.
  CRequestContentML& Page() { return *dynamic_cast<CRequestContentML*>(Editor().Page(0)); }
};

TEST_F(TranslationTest, TypedValuesStayWithTheirLanguageAndAreStoredTogether) {
  auto r = AllRequirements(*h_.data)[0];
  Open(r->get_TLAID());
  ASSERT_EQ(Page().Languages()->count(), 2);
  EXPECT_TRUE(modified_.empty()) << "loading tells nothing";
  Type(Page().SecondSummary(), QString::fromUtf8("要求"));
  // Switching puts the typed text away with "ja" and shows the value of "de", which is still
  // empty.
  Page().Languages()->setCurrentIndex(1);
  EXPECT_EQ(Page().SecondSummary()->text(), "");
  Type(Page().SecondSummary(), "Anforderung");
  Page().Languages()->setCurrentIndex(0);
  EXPECT_EQ(Page().SecondSummary()->text(), QString::fromUtf8("要求"));
  EXPECT_EQ(modified_, std::vector<bool>{true});
  // "ja" is the language on display at this point, so the "de" text has to come from what was kept
  // when switching away from it.
  ASSERT_TRUE(C().Update(false));
  EXPECT_EQ(r->GetTXData("ja")->get_TXName(), "要求");
  EXPECT_EQ(r->GetTXData("de")->get_TXName(), "Anforderung");
}

TEST_F(TranslationTest, ANewRequirementHasNoTranslationFieldsAndTheSplitterMovesBothPanes) {
  Open(0);
  EXPECT_FALSE(Page().SecondSummary()->isEnabled());
  EXPECT_FALSE(Page().Languages()->isEnabled());
  const int upper = Page().Pane()->height();
  const int lower = Page().SecondPane()->height();
  // Negative moves the bar up: the upper pane loses 20 px and the lower gains the same 20, so
  // their sum stays constant. The panes are measured after the layout call that follows.
  Page().OnSplitterMoved(-20);
  Page().ResizeControls();
  EXPECT_EQ(Page().Pane()->height(), upper - 20);
  EXPECT_EQ(Page().SecondPane()->height(), lower + 20);
  EXPECT_EQ(GetProfileInt(kSettingsSection, "SplitterValueContentML", 0), -20);
}

// Switching languages writes typed text into the requirement's translation object before any save.
// Moving to another requirement without Update has to undo that, or r would go on showing a value
// that was never stored.
TEST_F(TranslationTest, DiscardedTranslationsDoNotStayInTheSharedObject) {
  auto r = AllRequirements(*h_.data)[1];
  Open(r->get_TLAID());
  Type(Page().SecondSummary(), "typed, never saved");
  Page().Languages()->setCurrentIndex(1);  // keeps it in the "ja" object
  C().SetRequirement(AllRequirements(*h_.data)[2]->get_TLAID(), true);
  EXPECT_EQ(r->GetTXData("ja")->get_TXName(), "");
}

}  // namespace
}  // namespace dorvane::testing
