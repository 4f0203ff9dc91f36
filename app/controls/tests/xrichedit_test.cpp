// The rich-text pane in both modes, offscreen: its greying, toolbar, change marking, text in
// and out, files (one of them opened by LibreOffice), and the keys its host must see.
#include <QAction>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

#include "apptesting.h"
#include "controls/richeditrules.h"
#include "controls/xrichedit.h"
#include "data/session.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"
#include "ui/menu/commandmenu.h"
#include "ui/richtext/richtexteditor.h"
#include "widgettesting.h"

using namespace dorvane;
using namespace dorvane::richedit;
using dorvane::testing::ShowActive;
using TextFormat = valdo::ui::TextFormat;
namespace fs = std::filesystem;

namespace {

// A COLORREF keeps red in its lowest byte, so this is red FF, green FF, blue C0, a light yellow.
// Comparisons with a QColor have to go through ColorRefToQColor.
constexpr COLORREF kChanged = 0xC0FFFF;

// A host page: the pane and a button to take the focus; keys the pane hands it are kept.
class Host : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Modifier keys alone pass up from any child; only the keys themselves count.
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Shift) return;
    // Key and modifiers are joined in one number, the form in which the tests write the keys they
    // expect.
    keys.push_back(event->key() | static_cast<int>(event->modifiers()));
    event->accept();
  }
};

// The members are destroyed in reverse order, so the pane goes before the host that is its parent
// and before the session it refers to. Deleting the pane first also takes it off the host's list
// of children, so it is not deleted twice. The button belongs to the host.
struct Page {
  DorvaneSession session;
  Host host;
  std::unique_ptr<CXRichEditCtrl> pane;
  QPushButton* other = nullptr;
  int modified = 0;

  // The session's options are set before the pane is constructed, and the toolbar choice is made
  // before Create, since both shape what gets built. The signal is connected last, so modified
  // counts only what a test does. Creation is checked with EXPECT because ASSERT cannot be used in
  // a constructor.
  explicit Page(int useExFormat, const char* wordWrap = nullptr, bool toolbar = true) {
    session.bUseExFormat = useExFormat;
    if (wordWrap) session.OptionMap["WordWrap"] = wordWrap;
    pane = std::make_unique<CXRichEditCtrl>(session, &host);
    pane->SetUseToolBar(toolbar);
    EXPECT_TRUE(pane->Create());
    pane->SetModifiedColor(kChanged);
    other = new QPushButton("other", &host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(pane.get());
    layout->addWidget(other);
    host.resize(400, 300);
    QObject::connect(pane.get(), &CXRichEditCtrl::richEditModified, [this] { ++modified; });
  }
  valdo::ui::RichTextEditor& Editor() { return *pane->Editor(); }
  std::string Plain() {
    std::string text;
    pane->GetRTFText(TextFormat::PlainText, text);
    return text;
  }
  // Toolbar actions carry their command number as object name. This needs a page made with a
  // toolbar, since ToolBar() is null otherwise.
  QAction* Tool(unsigned id) { return pane->ToolBar()->findChild<QAction*>(QString::number(id)); }
  // Builds a new menu on each call, so the answer reflects the selection, clipboard and read-only
  // state of that moment. Entries with ID 0 are left out.
  std::set<unsigned> GreyedItems() {
    std::set<unsigned> greyed;
    auto menu = pane->BuildContextMenu();
    for (int i = 0; i < menu->ItemCount(); ++i)
      if (unsigned id = menu->ItemId(i); id != 0 && !menu->IsEnabled(id)) greyed.insert(id);
    return greyed;
  }
};

// The items that must be grey whenever nothing is selected.
const std::set<unsigned> kSelectionItems = {kMenuCopy,   kMenuCut,       kMenuDelete, kMenuBold,
                                            kMenuItalic, kMenuUnderline, kMenuColor};

}  // namespace

TEST(RichEditPane, RichEditModeGreysWhatOnlyTheOutsideControlOffers) {
  Page page(0);
  EXPECT_FALSE(page.pane->IsOutsideControlMode());
  page.pane->SetRTFText(TextFormat::PlainText, "some text");
  page.Editor().selectAll();
  // Text on the clipboard keeps Paste available, so an empty clipboard cannot add it to the greyed
  // set.
  QGuiApplication::clipboard()->setText("clip");
  EXPECT_EQ(page.GreyedItems(), (std::set<unsigned>{kMenuPasteSpecial, kChangeFont, kInsertTable, kInsertRow,
                                                    kInsertColumn, kDeleteCells, kInsertObject, kLeft, kRight,
                                                    kCenter}));
  // Equal start and end leave a caret without a selection.
  page.Editor().SelectRange(2, 2);
  std::set<unsigned> greyed = page.GreyedItems();
  for (unsigned id : kSelectionItems) EXPECT_TRUE(greyed.count(id)) << "no selection greys " << id;
  EXPECT_FALSE(greyed.count(kMenuPaste));
  // Everything is selected again so that Copy can only be grey because of the read-only state.
  page.Editor().selectAll();
  page.pane->SetReadOnly(true);
  EXPECT_TRUE(page.GreyedItems().count(kMenuCopy)) << "read-only greys Copy as well";
  EXPECT_TRUE(page.GreyedItems().count(kMenuPaste));
}

TEST(RichEditPane, OutsideControlModeAsksTheControl) {
  Page page(1);
  EXPECT_TRUE(page.pane->IsOutsideControlMode());
  page.pane->SetRTFText(TextFormat::Rtf, "{\\rtf1\\ansi plain words\\par}");
  page.Editor().selectAll();
  QGuiApplication::clipboard()->setText("clip");
  // The caret is in no table: the cell items are the only ones the control refuses.
  EXPECT_EQ(page.GreyedItems(), (std::set<unsigned>{kInsertRow, kInsertColumn, kDeleteCells}));
  page.Editor().SelectRange(0, 0);
  EXPECT_EQ(page.GreyedItems(),
            (std::set<unsigned>{kMenuCopy, kMenuCut, kMenuDelete, kMenuBold, kMenuItalic, kMenuUnderline, kMenuColor,
                                kInsertRow, kInsertColumn, kDeleteCells}));
  // Without a selection the Delete command does nothing.
  const std::string before = page.Plain();
  // The command is sent directly, past the greyed menu item, so the pane itself has to cope with
  // an empty selection.
  page.pane->OnCommand(kMenuDelete);
  EXPECT_EQ(page.Plain(), before);
  page.Editor().selectAll();
  page.pane->OnCommand(kMenuBold);
  EXPECT_TRUE(page.Editor().textCursor().charFormat().fontWeight() >= QFont::Bold);
}

TEST(RichEditPane, EveryKeystrokeSignalsAndTheChangedColourAppearsAtFocusOut) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Page page(mode);
    // The colour change hangs on the editor losing the focus, and focus moves for real only in an
    // active window.
    ShowActive(page.host);
    page.pane->SetRTFText(TextFormat::PlainText, "start");
    EXPECT_EQ(page.modified, 0) << "loading is not a change";
    page.pane->SetEditorFocus();
    QTest::keyClicks(&page.Editor(), "abcd");
    EXPECT_EQ(page.modified, 4) << "one signal per change, not only the first";
    EXPECT_TRUE(page.pane->ChangedFlag());
    EXPECT_EQ(page.Editor().BackgroundColor(), GetSysColor(SystemColor::Window)) << "not while typing";
    // Moving the focus to the button is what makes the pane show the changed colour.
    page.other->setFocus();
    EXPECT_EQ(page.Editor().BackgroundColor(), ColorRefToQColor(kChanged));

    // Clearing the flag restores the background and sends no signal: the count goes from 4 only to
    // 5, with the SetModified(true) below.
    page.pane->SetModified(false);
    EXPECT_EQ(page.Editor().BackgroundColor(), GetSysColor(SystemColor::Window));
    page.pane->SetModified(true);
    EXPECT_EQ(page.modified, 5) << "SetModified(TRUE) signals too";
    EXPECT_EQ(page.Editor().BackgroundColor(), ColorRefToQColor(kChanged)) << "and shows the colour at once";
  }
}

// Each setter a page uses while loading runs here, with read-only and enabling switched both ways,
// and none of them may signal or set the flag.
TEST(RichEditPane, ProgramSettersNeverCountAsChanges) {
  Page page(0);
  page.pane->SetRTFText(TextFormat::Rtf, "{\\rtf1\\ansi {\\b bold} text\\par}");
  QFont font("DejaVu Sans");
  font.setPointSize(14);
  page.pane->SetFont(font);
  page.pane->ApplyDetailFont(font);
  page.pane->SetDetail(TextFormat::PlainText, "detail");
  page.pane->SetReadOnly(true);
  page.pane->SetReadOnly(false);
  page.pane->EnableWindow(false);
  page.pane->EnableWindow(true);
  EXPECT_EQ(page.modified, 0);
  EXPECT_FALSE(page.pane->ChangedFlag());
  EXPECT_EQ(page.Plain(), "detail");

  // The flag is set by hand to tell the two setters apart: SetDetail replaces the text and keeps
  // it, while ApplyDetailFont clears it.
  page.pane->SetModified(true);
  page.pane->SetDetail(TextFormat::PlainText, "other");
  EXPECT_TRUE(page.pane->ChangedFlag()) << "SetDetail leaves the flag alone";
  page.pane->ApplyDetailFont(font);
  EXPECT_FALSE(page.pane->ChangedFlag());
  EXPECT_EQ(page.Editor().textCursor().charFormat().fontPointSize(), 14);
}

TEST(RichEditPane, EmptyTextLeavesAnEmptyUnchangedEditor) {
  for (int mode : {0, 1}) {
    Page page(mode);
    // The flag starts set, so finding it clear afterwards shows that loading the empty text
    // cleared it.
    page.pane->SetModified(true);
    page.pane->SetRTFText(TextFormat::Rtf, "");
    EXPECT_EQ(page.Plain(), "") << mode;
    EXPECT_FALSE(page.pane->ChangedFlag()) << mode;
  }
}

TEST(RichEditPane, WithoutTheExtendedFormatFontAndTableStayDisabled) {
  Page page(0);
  EXPECT_FALSE(page.Tool(kChangeFont)->isEnabled()) << "from the start";
  EXPECT_FALSE(page.Tool(kInsertTable)->isEnabled());
  // Disabling and enabling, then read-only and back, are the two paths that switch the buttons on
  // again. Neither may enable the font and table buttons in this mode.
  page.pane->EnableWindow(false);
  EXPECT_FALSE(page.Tool(kToolBold)->isEnabled());
  page.pane->EnableWindow(true);
  page.pane->SetReadOnly(true);
  page.pane->SetReadOnly(false);
  // After both round trips every switched button is enabled except those two.
  for (unsigned id : kSwitchedToolbarButtons)
    EXPECT_EQ(page.Tool(id)->isEnabled(), id != kChangeFont && id != kInsertTable) << id;
  EXPECT_FALSE(page.Editor().isReadOnly());
  EXPECT_EQ(page.Editor().BackgroundColor(), GetSysColor(SystemColor::Window));

  Page extended(1);
  // In the extended mode, read-only also turns the background to the button colour, and the font
  // and table buttons come back with the others.
  extended.pane->SetReadOnly(true);
  EXPECT_EQ(extended.Editor().BackgroundColor(), GetSysColor(SystemColor::ButtonFace));
  EXPECT_FALSE(extended.Tool(kChangeFont)->isEnabled());
  extended.pane->SetReadOnly(false);
  EXPECT_TRUE(extended.Tool(kChangeFont)->isEnabled());
  EXPECT_TRUE(extended.Tool(kInsertTable)->isEnabled());
}

TEST(RichEditPane, TheToolbarHasItsTenEntriesAndCanBeLeftOut) {
  Page page(1);
  QToolBar* bar = page.pane->ToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->objectName(), "133");
  std::vector<std::string> entries;
  // A separator has no command number and is written as a dash: the ten entries are eight buttons
  // and two separators.
  for (QAction* a : bar->actions()) entries.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
  EXPECT_EQ(entries, (std::vector<std::string>{"1435", "1436", "1437", "1438", "32929", "-", "1439", "1440", "-", "694"}));
  for (QAction* a : bar->actions()) {
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
  }
  EXPECT_EQ(page.Editor().objectName(), "1016");

  Page bare(1, nullptr, false);
  EXPECT_EQ(bare.pane->ToolBar(), nullptr);
  // Enabling and disabling must also work when there is no toolbar whose buttons could be
  // switched.
  EXPECT_TRUE(bare.pane->EnableWindow(false));
}

TEST(RichEditPane, WordWrapIsForcedInTheOutsideControlMode) {
  struct Case {
    int mode;
    const char* option;
    bool wraps;
  } cases[] = {{1, "false", true}, {0, "false", false}, {0, nullptr, true}, {0, "True", true}};
  for (const Case& c : cases) {
    Page page(c.mode, c.option);
    EXPECT_EQ(page.pane->WordWrap(), c.wraps) << c.mode << " " << (c.option ? c.option : "missing");
    EXPECT_EQ(page.Editor().lineWrapMode() != QTextEdit::NoWrap, c.wraps);
  }
}

TEST(RichEditPane, SaveRTFFileWritesOnlyInTheOutsideControlMode) {
  const fs::path folder = valdo::testsupport::NewFolder("save");
  Page rich(0);
  rich.pane->SetRTFText(TextFormat::PlainText, "text");
  // In mode 0 the call answers true although it writes nothing, so callers cannot take the answer
  // as proof that a file exists.
  EXPECT_TRUE(rich.pane->SaveRTFFile((folder / "rich.rtf").string()));
  EXPECT_FALSE(fs::exists(folder / "rich.rtf"));

  Page outside(1);
  outside.pane->SetRTFText(TextFormat::PlainText, "text");
  EXPECT_TRUE(outside.pane->SaveRTFFile((folder / "outside.rtf").string()));
  // rfind with position 0 looks only at the start of the text, so this checks that the file begins
  // as RTF.
  EXPECT_EQ(valdo::testsupport::ReadFile(folder / "outside.rtf").rfind("{\\rtf1", 0), 0u);
  EXPECT_FALSE(outside.pane->SaveRTFFile((folder / "no such folder" / "x.rtf").string()))
      << "a file that cannot be written is not reported as saved";
}

// The file is the control's own serialisation: its RTF buffer, byte for byte, after which the
// control's modified flag is clear while the pane still knows the text was changed.
TEST(RichEditPane, SaveRTFFileWritesTheControlsBufferThroughItsArchive) {
  const fs::path folder = valdo::testsupport::NewFolder("save-archive");
  Page page(1);
  ShowActive(page.host);
  page.pane->SetRTFText(TextFormat::Rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 long \\b bold\\b0  text\\par}");
  page.pane->SetEditorFocus();
  // The events go straight to the editor with an unknown key code, so only the text they carry can
  // be inserted.
  for (QChar c : QStringLiteral("typed")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&page.Editor(), &press);
  }
  // Needed as a starting point: the flag must be set before saving, or finding it clear afterwards
  // would prove nothing.
  ASSERT_TRUE(page.pane->Ter().Window()->IsModified());
  // The buffer is read before saving, so the file is compared with what the control held at that
  // moment.
  const std::string expected = page.pane->Ter().GetTextBuffer();
  ASSERT_TRUE(page.pane->SaveRTFFile((folder / "typed.rtf").string()));
  EXPECT_EQ(valdo::testsupport::ReadFile(folder / "typed.rtf"), expected);
  EXPECT_NE(expected.find("typed"), std::string::npos);
  EXPECT_FALSE(page.pane->Ter().Window()->IsModified()) << "the control's archive write clears its modified flag";
  EXPECT_FALSE(page.pane->Ter().HasSnapshot());
  EXPECT_TRUE(page.pane->ChangedFlag()) << "the pane's own marking is the page's until it reloads";
}

TEST(RichEditPane, RichEditModeReadsNothingAfterAnEmbeddedZero) {
  Page page(0);
  // The length is given explicitly, 6 + 1 + 5 = 12, because a plain C string would already end at
  // the zero and the pane would never receive "after".
  page.pane->SetRTFText(TextFormat::PlainText, std::string_view("before\0after", 12));
  std::string text;
  const int length = page.pane->GetRTFText(TextFormat::PlainText, text);
  EXPECT_EQ(text, "before");
  EXPECT_EQ(length, 6);
}

TEST(RichEditPane, BeforeCreateNothingHappensAndAPaneWithoutParentSendsNothing) {
  DorvaneSession session;
  CXRichEditCtrl lonely(session);
  std::string text = "kept";
  // Before Create there is no editor to read: the answer is 0 and the caller's string keeps its
  // old content.
  EXPECT_EQ(lonely.GetRTFText(TextFormat::Rtf, text), 0);
  EXPECT_EQ(text, "kept");
  lonely.SetRTFText(TextFormat::PlainText, "x");
  ASSERT_TRUE(lonely.Create());
  // A pane can be created once; a second call is refused.
  EXPECT_FALSE(lonely.Create());
  int sent = 0;
  QObject::connect(&lonely, &CXRichEditCtrl::richEditModified, [&] { ++sent; });
  // Without a parent the signal is held back both for SetModified and for a real edit, yet the
  // pane still marks itself as changed.
  lonely.SetModified(true);
  lonely.Editor()->insertPlainText("typed");
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(lonely.ChangedFlag());
}

TEST(RichEditPane, CtrlTabAndAltKeysReachTheHost) {
  Page page(0);
  ShowActive(page.host);
  page.pane->SetEditorFocus();
  QTest::keyClick(&page.Editor(), Qt::Key_Tab, Qt::ControlModifier);
  QTest::keyClick(&page.Editor(), Qt::Key_X, Qt::AltModifier);
  const int ctrlTab = static_cast<int>(Qt::Key_Tab) | static_cast<int>(Qt::ControlModifier);
  const int altX = static_cast<int>(Qt::Key_X) | static_cast<int>(Qt::AltModifier);
  // Both keys arrive with their modifiers and in the order pressed. The presses of Ctrl and Alt
  // alone are dropped by the host, so they do not show up here.
  EXPECT_EQ(page.host.keys, (std::vector<int>{ctrlTab, altX}));
  EXPECT_EQ(page.Plain(), "") << "neither became text";
  EXPECT_EQ(page.modified, 0);
}

TEST(RichEditPane, TheHostsAcceleratorsRunTheWindowsCommands) {
  Page page(1);
  auto* newRequirement = new QAction("New", &page.host);
  // The pane finds the host's action by this object name, "cmd" and the command number. The action
  // has no shortcut yet, so Ctrl+N can only run it through the pane.
  newRequirement->setObjectName("cmd32800");
  page.host.addAction(newRequirement);
  int runs = 0;
  QObject::connect(newRequirement, &QAction::triggered, [&] { ++runs; });
  std::vector<unsigned> others;
  QObject::connect(page.pane.get(), &CXRichEditCtrl::hostCommand, [&](unsigned id) { others.push_back(id); });
  ShowActive(page.host);
  page.pane->SetEditorFocus();
  QTest::keyClick(&page.Editor(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(&page.Editor(), Qt::Key_F3, Qt::ControlModifier);
  QTest::keyClick(&page.Editor(), Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(runs, 1);
  // The host has no action named for these two commands, so they come out as hostCommand signals
  // instead. Ctrl+N is not among them because its action was run directly.
  EXPECT_EQ(others, (std::vector<unsigned>{30022, 32914}));
  EXPECT_EQ(page.Plain(), "");

  // With the window's own shortcut the command runs once, not twice.
  newRequirement->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  QTest::keyClick(&page.Editor(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(runs, 2);
}

// The control's own keys act in the pane, also when the window has shortcuts of its own on
// them; the keys the host's table takes still reach the host's commands.
TEST(RichEditPane, TheControlsOwnKeysFormatWhileTheHostsKeysRunItsCommands) {
  Page page(1);
  auto* bold = new QAction("Bold elsewhere", &page.host);
  // Qt would normally give Ctrl+B to this window shortcut. The editor has to claim the key first
  // for bold to act on the text, and stolen counts the times it did not.
  bold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  page.host.addAction(bold);
  int stolen = 0;
  QObject::connect(bold, &QAction::triggered, [&] { ++stolen; });
  std::vector<unsigned> commands;
  QObject::connect(page.pane.get(), &CXRichEditCtrl::hostCommand, [&](unsigned id) { commands.push_back(id); });
  ShowActive(page.host);
  page.pane->SetEditorFocus();
  page.pane->SetRTFText(TextFormat::PlainText, "word");
  page.Editor().selectAll();
  QTest::keyClick(&page.Editor(), Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(&page.Editor(), Qt::Key_I, Qt::ControlModifier);
  EXPECT_GE(page.Editor().textCursor().charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(page.Editor().textCursor().charFormat().fontItalic());
  EXPECT_EQ(stolen, 0);
  EXPECT_GE(page.modified, 1);
  // Undo takes back only the last format, the italic, which Ctrl+Y then brings back.
  QTest::keyClick(&page.Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(page.Editor().textCursor().charFormat().fontItalic());
  QTest::keyClick(&page.Editor(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(page.Editor().textCursor().charFormat().fontItalic()) << "Ctrl+Y redoes";

  QTest::keyClick(&page.Editor(), Qt::Key_U, Qt::ControlModifier);
  QTest::keyClick(&page.Editor(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(&page.Editor(), Qt::Key_F1, Qt::ControlModifier);
  // This host has no action called cmd32800, so here Ctrl+N is signalled like the other two.
  EXPECT_EQ(commands, (std::vector<unsigned>{32914, 32800, 30020}));
  EXPECT_FALSE(page.Editor().textCursor().charFormat().fontUnderline()) << "Ctrl+U is the host's command";
  EXPECT_EQ(page.Plain(), "word");
}

TEST(RichEditPane, RichEditCommandsActOnTheSelection) {
  Page page(0);
  page.pane->SetRTFText(TextFormat::PlainText, "word");
  page.Editor().selectAll();
  page.Tool(kToolBold)->trigger();
  EXPECT_GE(page.Editor().textCursor().charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(page.modified, 1);
  // Both commands belong to the other mode and must be ignored even when sent directly, leaving no
  // table and no centred paragraph.
  page.pane->OnCommand(kInsertTable);  // not in this mode
  page.pane->OnCommand(kCenter);
  EXPECT_EQ(page.Editor().textCursor().currentTable(), nullptr);
  EXPECT_EQ(page.Editor().alignment() & Qt::AlignHCenter, 0);
  QGuiApplication::clipboard()->setText("pasted");
  // Position 4 is the end of "word", so the paste is appended and replaces nothing.
  page.Editor().SelectRange(4, 4);
  page.pane->OnCommand(kMenuPaste);
  EXPECT_EQ(page.Plain(), "wordpasted");
  page.pane->SetReadOnly(true);
  page.Editor().selectAll();
  page.pane->OnCommand(kMenuCut);
  EXPECT_EQ(page.Plain(), "wordpasted") << "a read-only editor takes no edit";
}

// Text typed in Japanese and Greek, saved as RTF and opened by the word processor.
TEST(RichEditPane, UnicodeTypedInIsWhatLibreOfficeReads) {
  const fs::path folder = valdo::testsupport::NewFolder("unicode");
  const QString japanese = QString::fromUtf8("要求仕様の確認");
  const QString greek = QString::fromUtf8(" Ελληνικά κείμενο");
  const QString typed = japanese + greek;
  Page page(1);
  ShowActive(page.host);
  page.pane->SetEditorFocus();
  // Japanese arrives from the input method as committed text, Greek as the keyboard's keys.
  QInputMethodEvent commit;
  // The whole Japanese text arrives in one commit and therefore counts as one change.
  commit.setCommitString(japanese);
  QApplication::sendEvent(&page.Editor(), &commit);
  for (QChar c : greek) {
    QKeyEvent press(QEvent::KeyPress, c == ' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&page.Editor(), &press);
  }
  // One change for each Greek character, spaces included, plus one for the Japanese commit.
  EXPECT_EQ(page.modified, static_cast<int>(greek.size()) + 1);
  ASSERT_EQ(page.Plain(), typed.toStdString());
  std::string rtf;
  page.pane->GetRTFText(TextFormat::Rtf, rtf);
  EXPECT_NE(rtf.find("\\u-30335?"), std::string::npos) << "the first character as itself, not a code page byte";

  const fs::path file = folder / "detail.rtf";
  ASSERT_TRUE(page.pane->SaveRTFFile(file.string()));
  valdo::win::ProcessOptions options;
  options.workingDirectory = folder.string();
  options.outputFile = (folder / "soffice.txt").string();
  // LibreOffice gets a profile folder of its own inside the test's folder, so neither the user's
  // settings nor a running instance take part. Its output is kept in soffice.txt to explain a
  // failed conversion.
  const valdo::win::RunResult r = valdo::win::RunProcess(
      {"soffice", "-env:UserInstallation=file://" + (folder / "lo-profile").string(), "--headless", "--convert-to",
       "txt:Text (encoded):UTF8", "--outdir", folder.string(), file.string()},
      std::chrono::seconds(120), options);
  // This only says that the process ended by itself within the 120 seconds; whether it converted
  // anything is judged by detail.txt.
  ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  ASSERT_TRUE(fs::exists(folder / "detail.txt")) << valdo::testsupport::ReadFile(folder / "soffice.txt");
  std::string text = valdo::testsupport::ReadFile(folder / "detail.txt");
  // The converted text may begin with the three-byte UTF-8 mark and ends with the paragraph's line
  // break. Neither was typed, so both are removed before comparing.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  EXPECT_EQ(text, typed.toStdString());

  // And back into a pane of the other mode through the program's own RTF.
  Page rich(0);
  // The RTF written in mode 1 is loaded in mode 0, so the escaped characters must also survive the
  // change of control.
  rich.pane->SetRTFText(TextFormat::Rtf, rtf);
  EXPECT_EQ(rich.Plain(), typed.toStdString());
}

TEST(RichEditPane, ARightClickShowsTheGreyedMenuAndRunsTheChosenItem) {
  Page page(0);
  ShowActive(page.host);
  page.pane->SetRTFText(TextFormat::PlainText, "word");
  page.Editor().selectAll();
  std::map<std::string, bool> shown;
  // The menu runs its own event loop inside the sendEvent below, so the choice is queued first and
  // made while the menu is open.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu open";
    QAction* bold = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      shown[a->text().toStdString()] = a->isEnabled();
      if (a->text() == "&Bold") bold = a;
    }
    ASSERT_NE(bold, nullptr);
    // Choosing the item by keyboard both runs it and closes the menu, which lets sendEvent return.
    menu->setActiveAction(bold);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), page.Editor().viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(page.Editor().viewport(), &click);
  // at() throws when an entry is not in the menu, so a renamed item fails the test instead of
  // passing as disabled.
  EXPECT_FALSE(shown.at("Paste Special..."));
  EXPECT_FALSE(shown.at("Insert Object"));
  EXPECT_TRUE(shown.at("&Copy"));
  // Counts the distinct item texts; separators were skipped above.
  EXPECT_EQ(shown.size(), 18u);
  EXPECT_GE(page.Editor().textCursor().charFormat().fontWeight(), QFont::Bold) << "the chosen item ran";
  EXPECT_EQ(page.modified, 1);
}

// The pane's editor is the window of the control class of its mode, made with the pane's style.
TEST(RichEditPane, EachModeRunsItsOwnControlClass) {
  struct Case {
    int useExFormat;
    const char* wordWrap;
    uint32_t style;
  };
  // The extended mode is given "false" on purpose, as it wraps anyway. The two rich edit styles
  // differ only in the bits 0x00100080, which are set when wrapping is off.
  for (const Case& c : {Case{1, "false", 0x50800049u | 0x10404u}, Case{0, "true", 0x10A13044u},
                        Case{0, "false", 0x10B130C4u}}) {
    SCOPED_TRACE(std::to_string(c.useExFormat) + c.wordWrap);
    Page page(c.useExFormat, c.wordWrap);
    const bool outside = c.useExFormat == 1;
    // Only the control of the chosen mode has a window, and it is the pane's editor; the other
    // control's window stays null.
    EXPECT_EQ(page.pane->Ter().Window(), outside ? page.pane->Editor() : nullptr);
    EXPECT_EQ(page.pane->RichEdit().Window(), outside ? nullptr : page.pane->Editor());
    EXPECT_EQ(outside ? page.pane->Ter().Style() : page.pane->RichEdit().Style(), c.style);
    EXPECT_EQ(page.Editor().objectName(), "1016");
    if (!outside) {
      EXPECT_EQ(page.pane->RichEdit().LangOptions() & COleRichEditCtrl::kLangDualFont, 0u);
      // Wrapped lines never need a horizontal scroll bar, so it is off for good then; without
      // wrapping it appears as needed.
      EXPECT_EQ(page.Editor().horizontalScrollBarPolicy(),
                std::string(c.wordWrap) == "true" ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }
    ASSERT_TRUE(page.pane->SetReadOnly(true));
    EXPECT_TRUE(page.Editor().isReadOnly());
    // The editor widget and the control object each answer for the read-only state, and the two
    // must agree.
    if (!outside) EXPECT_TRUE(page.pane->RichEdit().IsReadOnly());
  }
}

// The rich edit pane sizes its font as the control does: from the character height in pixels,
// so a 10.5-point font at 96 dpi (14 pixels) is shown at 11 points.
TEST(RichEditPane, RichEditModeTakesTheControlsFontHeight) {
  Page page(0);
  page.pane->SetRTFText(TextFormat::PlainText, "text");
  QFont font("Sans");
  font.setPointSizeF(10.5);
  font.setItalic(true);
  const int twips = COleRichEditCtrl::FontHeightTwips(font, page.Editor().logicalDpiY());
  // 10.5 points are 210 twips. At a resolution where the pixel height rounds to exactly that, the
  // test could not tell which of the two sizes the pane used, so it stops here.
  ASSERT_NE(twips, 210) << "the case must tell the control's height from the point size";
  page.pane->SetFont(font);
  // A point is 20 twips, so 220 twips, for example, are shown as 11 points. The same size must
  // reach both the current format and the document's default font.
  EXPECT_DOUBLE_EQ(page.Editor().currentCharFormat().fontPointSize(), twips / 20.0);
  EXPECT_DOUBLE_EQ(page.Editor().document()->defaultFont().pointSizeF(), twips / 20.0);
  // The font was made italic to show that SetFont does not carry this over to the text format.
  EXPECT_FALSE(page.Editor().currentCharFormat().fontItalic());
}
