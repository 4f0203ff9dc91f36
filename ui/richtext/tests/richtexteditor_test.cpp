/*
 * Drives the rich text editor the way a host program and a user do, and checks the outcome mostly
 * through the RTF model read back from it. Keys are sent as events straight to the widget, and
 * dialogs are replaced by an object holding prepared answers, so no test waits for a person. The
 * tests cover loading and saving, reading after edits, deferred layout, change signals, commands
 * in both modes and the clipboard. The system clipboard and one environment variable are shared by
 * the whole process, so a test that relies on either sets it first.
 */
#include "ui/richtext/richtexteditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <variant>

#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/textview.h"
#include "testsupport/sandbox.h"
#include "ui/richtext/qtdocument.h"
#include "ui/richtext/richtextdialogs.h"

using namespace valdo;
using namespace valdo::ui;

namespace {

// Counts the emissions of a signal.
struct Counter {
  // The connection keeps this object's address, so a counter must not be copied or moved while the
  // editor can still emit.
  template <class Signal>
  Counter(RichTextEditor* editor, Signal signal) {
    QObject::connect(editor, signal, [this] { ++count; });
  }
  int count = 0;
};

// Gives the file's raw bytes, for tests that hand RTF to the editor itself; the tests parse them
// where they need a model.
std::string CorpusRtf(const std::string& name) {
  return testsupport::ReadFile(std::filesystem::path(RTF_CORPUS_DIR) / (name + ".rtf"));
}

// Answers the editor's dialogs as a user would, and counts them.
class AnsweringDialogs : public RichTextDialogs {
 public:
  std::optional<QColor> ChooseColor(const QColor& initial, QWidget*) override {
    ++asked;
    // Kept so that a test can check which colour the editor proposed to the user.
    lastInitialColor = initial;
    return color;
  }
  std::optional<QFont> ChooseFont(const QFont&, QWidget*) override {
    ++asked;
    return font;
  }
  std::optional<QSize> ChooseTableSize(QWidget*) override {
    ++asked;
    return tableSize;
  }
  CellDeletion ChooseCellDeletion(QWidget*) override {
    ++asked;
    return deletion;
  }
  QString ChoosePictureFile(QWidget*) override {
    ++asked;
    return pictureFile;
  }

  int asked = 0;
  QColor lastInitialColor;
  // The answers start out as a user who cancels: empty optionals, Cancel and an empty path. A test
  // fills in the one it needs before it runs the command.
  std::optional<QColor> color;
  std::optional<QFont> font;
  std::optional<QSize> tableSize;
  CellDeletion deletion = CellDeletion::Cancel;
  QString pictureFile;
};

// Gives each test a fresh editor in the outside mode, the one that offers every command, with its
// dialogs already replaced.
class Editor : public testing::Test {
 protected:
  void SetUp() override { editor_.SetDialogs(&dialogs_); }

  rtf::Document Model() const { return editor_.ToDocument(); }
  std::string Text() const { return editor_.GetPlainText(); }
  // Sends one key press per character, with no key code and the character as its text, so each
  // letter arrives as a separate edit. sendEvent returns after the press has been handled, so the
  // result can be checked at once.
  void Type(const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(&editor_, &press);
    }
  }
  // Sends a key code without text, as needed for shortcuts and editing keys.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&editor_, &press);
  }
  // The text must equal a whole run, so a match also proves where the format changes. The
  // reference points into the given document: keep that document in a variable, or use the result
  // within the same expression.
  const rtf::Run& RunWith(const rtf::Document& doc, const std::string& text) {
    for (const rtf::Paragraph* p : rtf::AllParagraphs(doc))
      for (const rtf::Run& r : p->runs)
        if (r.text == text) return r;
    ADD_FAILURE() << "no run " << text;
    // Static, so that the reference returned after a failure stays valid and the test can go on.
    static const rtf::Run none;
    return none;
  }

  // Declared before the editor and therefore destroyed after it, because the editor is handed a
  // pointer to these dialogs.
  AnsweringDialogs dialogs_;
  RichTextEditor editor_{EditorMode::OutsideControl};
};

TEST_F(Editor, RtfInAndOutKeepsTheDocument) {
  for (const char* name : {"formatting", "lists", "tables", "pictures", "japanese"}) {
    const std::string rtf = CorpusRtf(name);
    ASSERT_TRUE(editor_.SetRtf(rtf)) << name;
    // Both sides are parsed before they are compared, since the writer may spell the same document
    // in other words than the corpus file does.
    EXPECT_EQ(rtf::ReadRtf(editor_.GetRtf(1252)), rtf::ReadRtf(rtf)) << name;
    EXPECT_FALSE(editor_.IsModified());
  }
}

// What the editor gives out after edits, reading again only what changed since it last knew
// its model, is what reading the whole document gives.
struct EditCase {
  const char* name;
  std::function<void(RichTextEditor&)> edit;
};

// The edit cases are plain functions without the fixture, so they get helpers that take the editor
// as an argument.
void TypeInto(RichTextEditor& e, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&e, &press);
  }
}
void KeyInto(RichTextEditor& e, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&e, &press);
}
// A line or column of -1 stands for the last line or the line's end.
void At(RichTextEditor& e, int line, int column) { e.SetCaret(line, column); }

class EditedThenRead : public testing::TestWithParam<EditCase> {};

TEST_P(EditedThenRead, GivesTheModelOfTheWholeDocument) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red0\\green0\\blue200;}\\f0\\fs20 "
      "zero line\\par one {\\b bold} one\\par two {\\i italic}\\par three {\\cf1 blue}\\par four {\\f1 mono}\\par five}";
  for (bool withFont : {false, true}) {
    SCOPED_TRACE(withFont ? "loaded in a font" : "loaded as it is");
    RichTextEditor editor(EditorMode::OutsideControl);
    rtf::Document loaded = rtf::ReadRtf(rtf);
    if (withFont) {
      ASSERT_TRUE(editor.SetRtf(rtf, "DejaVu Sans", 11));
      // The model counts half points, so the 11 points of the load are 22 here.
      rtf::SetFontOfAllText(loaded, "DejaVu Sans", 22);
    } else {
      ASSERT_TRUE(editor.SetRtf(rtf));
    }
    // Besides checking the load, this read lets the editor know its model before the edit, which
    // is the state that the partial reading starts from.
    ASSERT_EQ(editor.ToDocument(), loaded) << "the model it was built from";
    GetParam().edit(editor);
    // The right side converts the whole document afresh and is the reference for what the editor
    // put together from the changed part.
    EXPECT_EQ(editor.ToDocument(), FromQTextDocument(*editor.document(), rtf::TablesOf(loaded)));
    // A second edit after a read shows whether that read left the editor's record of changes in
    // order; an error there would not show in the first comparison.
    TypeInto(editor, "+");
    EXPECT_EQ(editor.ToDocument(), FromQTextDocument(*editor.document(), rtf::TablesOf(loaded))) << "and once more";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditedThenRead,
    testing::Values(
        EditCase{"TypedAtTheStart", [](RichTextEditor& e) { At(e, 0, 0); TypeInto(e, "ab"); }},
        EditCase{"TypedAtTheEnd", [](RichTextEditor& e) { At(e, -1, -1); TypeInto(e, "z"); }},
        EditCase{"TypedTwiceWithAReadBetween",
                 [](RichTextEditor& e) {
                   // The read between the two edits makes the editor take up the first change, so
                   // the second, two lines further down, must be tracked from a new start.
                   At(e, 2, 3);
                   TypeInto(e, "x");
                   (void)e.GetRtf();
                   At(e, 4, 0);
                   TypeInto(e, "y");
                 }},
        EditCase{"ReturnInALine", [](RichTextEditor& e) { At(e, 2, 2); KeyInto(e, Qt::Key_Return); }},
        EditCase{"ReturnAtALinesEnd", [](RichTextEditor& e) { At(e, 1, -1); KeyInto(e, Qt::Key_Return); TypeInto(e, "new"); }},
        EditCase{"ReturnAtALinesStart", [](RichTextEditor& e) { At(e, 3, 0); KeyInto(e, Qt::Key_Return); }},
        EditCase{"ALineBreak", [](RichTextEditor& e) { At(e, 2, 1); KeyInto(e, Qt::Key_Return, Qt::ShiftModifier); }},
        EditCase{"BackspaceJoinsTwoLines", [](RichTextEditor& e) { At(e, 3, 0); KeyInto(e, Qt::Key_Backspace); }},
        EditCase{"DeleteJoinsTheLastTwo", [](RichTextEditor& e) { At(e, 4, -1); KeyInto(e, Qt::Key_Delete); }},
        EditCase{"ASelectionAcrossLinesDeleted",
                 [](RichTextEditor& e) {
                   e.SelectRange(e.AbsolutePosition(1, 2), e.AbsolutePosition(3, 1));
                   KeyInto(e, Qt::Key_Delete);
                 }},
        EditCase{"EverythingReplaced", [](RichTextEditor& e) { e.selectAll(); TypeInto(e, "only"); }},
        EditCase{"BoldOverTwoLines", [](RichTextEditor& e) { e.SelectLines(1, 2); e.ToggleBold(); }},
        EditCase{"ColourOnTheLastWord",
                 [](RichTextEditor& e) {
                   // Characters 1 to 3 of "five" are "iv", so the colour splits the last line's
                   // single run into three.
                   e.SelectRange(e.AbsolutePosition(5, 1), e.AbsolutePosition(5, 3));
                   e.SetSelectionColor(QColor(10, 200, 10));
                 }},
        EditCase{"CentredLine", [](RichTextEditor& e) { At(e, 2, 1); e.SetParagraphAlignment(Qt::AlignHCenter); }},
        EditCase{"BulletsOnALine", [](RichTextEditor& e) { At(e, 2, 1); e.ToggleBullets(); }},
        EditCase{"ATable", [](RichTextEditor& e) { At(e, 3, -1); e.InsertTable(2, 2); }},
        EditCase{"TypedAndUndone", [](RichTextEditor& e) { At(e, 1, 1); TypeInto(e, "qq"); e.undo(); }},
        EditCase{"AReplacedRange",
                 [](RichTextEditor& e) { e.ReplaceRange(e.AbsolutePosition(0, 0), e.AbsolutePosition(1, 3), "new"); }},
        EditCase{"AnotherDefaultFont", [](RichTextEditor& e) { TypeInto(e, "w"); e.SetDefaultFont("DejaVu Serif", 15); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A long text and a font over all of it are laid out once, after both: the window keeps its
// width, shows the text at once and lays out the rest while the program waits.
TEST_F(Editor, ALoadAndAFontAreLaidOutAfterTheLastChangeAtTheWindowsWidth) {
  // The window must be shown and its events handled first, since the document has no real width to
  // keep before that.
  editor_.resize(400, 200);
  editor_.show();
  QApplication::processEvents();
  ASSERT_GT(editor_.document()->textWidth(), 0);
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  // Far more lines than a window 200 pixels high can show, so the end of the text is certain to be
  // out of view.
  for (int i = 0; i < 3000; ++i) rtf += "Line " + std::to_string(i) + " of a long detail\\par\n";
  rtf += "last line}";
  {
    // Layout is held back while this object lives; the closing brace ends it, and the checks after
    // the block rely on that.
    RichTextEditor::LayoutDeferred deferred(editor_);
    ASSERT_TRUE(editor_.SetRtf(rtf));
    editor_.selectAll();
    editor_.SetSelectionPointSize(14);
    EXPECT_FALSE(editor_.document()->firstBlock().layout()->lineCount() > 0) << "nothing laid out while deferred";
  }
  EXPECT_GT(editor_.document()->firstBlock().layout()->lineCount(), 0) << "the lines in view at once";
  const QTextBlock last = editor_.document()->lastBlock();
  QElapsedTimer waited;
  waited.start();
  // Runs the event loop in slices of up to 100 milliseconds until the last line has a layout. The
  // limit of two minutes makes a layout that never comes fail instead of hang.
  while (last.layout()->lineCount() == 0 && waited.elapsed() < 120000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  EXPECT_GT(last.layout()->lineCount(), 0) << "the rest laid out while the program waits";
  EXPECT_DOUBLE_EQ(last.begin().fragment().charFormat().fontPointSize(), 14);
  EXPECT_EQ(editor_.document()->textWidth(), editor_.viewport()->width()) << "laid out at the window's width";
  // "last line" has nine characters.
  EXPECT_EQ(Text().substr(Text().size() - 9), "last line");
}

// A load in the host's font shows what a load and then that font over all the text show.
TEST_F(Editor, ALoadInAFontShowsWhatTheFontOverTheLoadedTextShows) {
  for (const char* name : {"formatting", "lists", "tables", "japanese"}) {
    SCOPED_TRACE(name);
    const std::string rtf = CorpusRtf(name);
    RichTextEditor twoPasses(EditorMode::OutsideControl);
    ASSERT_TRUE(twoPasses.SetRtf(rtf));
    // The reference editor goes the long way: it loads the text as it is, then selects everything
    // and applies the font.
    twoPasses.selectAll();
    twoPasses.SetSelectionFont("DejaVu Serif", 13);
    ASSERT_TRUE(editor_.SetRtf(rtf, "DejaVu Serif", 13));
    // Both are converted with the same empty tables, so differences in fonts or formats come from
    // the documents themselves.
    EXPECT_EQ(FromQTextDocument(*editor_.document(), {}), FromQTextDocument(*twoPasses.document(), {}));
    for (QTextBlock b = editor_.document()->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
        EXPECT_DOUBLE_EQ(it.fragment().charFormat().fontPointSize(), 13);
      }
    // The one-step load must not leave a selection or a moved caret behind, nor count as a change
    // by the user.
    EXPECT_EQ(editor_.textCursor().position(), 0);
    EXPECT_FALSE(editor_.IsModified());
  }
}

// A text loaded again with a change among the lines in view is laid out there alone: the
// lines below keep the layout they had.
TEST_F(Editor, AChangeInViewIsLaidOutWhereItIs) {
  editor_.resize(400, 200);
  editor_.show();
  QApplication::processEvents();
  std::string lines;
  // Starts at 1 because the first line is written separately, which lets the second load differ in
  // that line alone.
  for (int i = 1; i < 3000; ++i) lines += "Line " + std::to_string(i) + " of a long detail\\par\n";
  const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  ASSERT_TRUE(editor_.SetRtf(head + "first line\\par\n" + lines + "last line}"));
  const QTextBlock last = editor_.document()->lastBlock();
  QElapsedTimer waited;
  waited.start();
  while (last.layout()->lineCount() == 0 && waited.elapsed() < 120000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  ASSERT_GT(last.layout()->lineCount(), 0);
  // Taken when the whole text has been laid out; the same rectangle after the second load shows
  // that the end neither moved nor changed size.
  const QRectF lastBefore = editor_.document()->documentLayout()->blockBoundingRect(last);

  ASSERT_TRUE(editor_.SetRtf(head + "first line, changed\\par\n" + lines + "last line}"));
  EXPECT_EQ(editor_.document()->firstBlock().text(), "first line, changed");
  EXPECT_GT(editor_.document()->firstBlock().layout()->lineCount(), 0);
  // Checked without running the event loop in between. A text built anew would have no lines this
  // far down yet, so lines here must be the earlier ones.
  EXPECT_GT(editor_.document()->lastBlock().layout()->lineCount(), 0) << "not laid out anew";
  EXPECT_EQ(editor_.document()->documentLayout()->blockBoundingRect(editor_.document()->lastBlock()), lastBefore);
  EXPECT_EQ(editor_.textCursor().position(), 0);
}

TEST_F(Editor, UserEditsNotifyLoadsDoNot) {
  Counter edited(&editor_, &RichTextEditor::userEdited);
  // These six calls come from the program and not from the user; they change text and formats
  // without raising the signal.
  editor_.SetRtf(CorpusRtf("formatting"));
  editor_.SetPlainText("text");
  editor_.SetSelectionFace("Courier New");
  editor_.SetDefaultFont("DejaVu Sans", 11);
  editor_.ReplaceRange(0, 1, "T");
  editor_.InsertRtf("{\\rtf1 more}");
  EXPECT_EQ(edited.count, 0);
  editor_.SetCaret(0, -1);
  Type("abc");
  EXPECT_EQ(edited.count, 3);  // every change, not only the first
  EXPECT_TRUE(editor_.IsModified());
  // The end line may lie far past the text and then stands for the last line.
  editor_.SelectLines(0, 9999);
  editor_.DoCommand(kCommandBold);
  // A command counts as a user's edit, and bold over the whole text raises the signal once.
  EXPECT_EQ(edited.count, 4);
}

// The rich edit control's own keys: bold, italic and underline toggle on the selection, Ctrl+Y
// redoes what Ctrl+Z undid; read-only, none of them changes the text.
TEST_F(Editor, FormatAndRedoKeysActOnTheSelection) {
  editor_.SetPlainText("one two");
  Counter edited(&editor_, &RichTextEditor::userEdited);
  editor_.SelectRange(0, 3);
  Key(Qt::Key_B, Qt::ControlModifier);
  // Finding "one" and " two" as separate runs already shows that the format stopped at the
  // selection's end.
  EXPECT_TRUE(RunWith(Model(), "one").format.bold);
  EXPECT_FALSE(RunWith(Model(), " two").format.bold);
  Key(Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(RunWith(Model(), "one").format.italic);
  Key(Qt::Key_U, Qt::ControlModifier);
  EXPECT_TRUE(RunWith(Model(), "one").format.underline);
  EXPECT_EQ(edited.count, 3);
  Key(Qt::Key_B, Qt::ControlModifier);
  EXPECT_FALSE(RunWith(Model(), "one").format.bold) << "a second Ctrl+B takes the bold off again";

  editor_.SetCaret(0, -1);
  Type("x");
  EXPECT_EQ(Text(), "one twox");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "one two");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(), "one twox");
  // Guards against Ctrl+Y being taken as typing the letter as well as redoing.
  EXPECT_EQ(editor_.GetPlainText().find('y'), std::string::npos);

  editor_.SetReadOnly(true);
  editor_.SelectRange(0, 3);
  // The state is remembered rather than assumed, so the check holds whatever the keys above have
  // left.
  const bool italic = RunWith(Model(), "one").format.italic;
  Key(Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(RunWith(Model(), "one").format.italic, italic);
}

TEST_F(Editor, PlainTextAndCodePageBuffers) {
  // A lone carriage return also ends a line, and each line end is given back as a carriage return
  // and a line feed.
  editor_.SetPlainText("first\r\nsecond\rthird");
  EXPECT_EQ(Text(), "first\r\nsecond\r\nthird");
  EXPECT_EQ(editor_.GetText(TextFormat::PlainText), Text());
  // The buffer functions take and give bytes in the ANSI code page, here set to Shift-JIS.
  // GetPlainText stays in UTF-8, so the same two characters are four bytes in one and six in the
  // other.
  ASSERT_EQ(setenv("VALDO_ANSI_CODEPAGE", "932", 1), 0);
  editor_.SetTextBuffer("\x93\xfa\x96\x7b");  // 日本 in Shift-JIS
  EXPECT_EQ(Text(), "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(editor_.GetTextBuffer(TextFormat::PlainText), "\x93\xfa\x96\x7b");
  EXPECT_TRUE(editor_.GetTextBuffer(TextFormat::Rtf).starts_with("{\\rtf1\\ansi\\ansicpg932"));
  // Put back at once, since the variable would otherwise reach the later tests in this process.
  ASSERT_EQ(unsetenv("VALDO_ANSI_CODEPAGE"), 0);
  // Text that is not RTF at all is loaded as plain text and counts as a success, unlike the
  // damaged RTF in the next test.
  EXPECT_TRUE(editor_.LoadText(TextFormat::Rtf, "not rtf at all"));
  EXPECT_EQ(Text(), "not rtf at all");
}

TEST_F(Editor, DamagedRtfIsShownAsText) {
  // Two thousand open groups are more than the reader accepts. SetRtf then reports failure but
  // still shows the source as text, so the user loses nothing.
  const std::string deep = "{\\rtf1 " + std::string(2000, '{') + "x";
  EXPECT_FALSE(editor_.SetRtf(deep));
  EXPECT_EQ(editor_.toPlainText().toStdString(), deep);
  // Missing closing braces are no error: what was read up to the end is kept.
  EXPECT_TRUE(editor_.SetRtf("{\\rtf1 truncated {\\b bold"));
  EXPECT_EQ(Text(), "truncated bold");
}

TEST_F(Editor, CaretLinesAndSelection) {
  editor_.SetPlainText("one\r\ntwo\r\nthree");
  struct Case {
    int line, column, position;
  };
  for (Case c : {Case{0, 0, 0}, Case{1, 2, 6}, Case{2, -1, 13}, Case{2, 99, 13}, Case{-1, 0, 8},
                 Case{50, 1, 9}}) {
    EXPECT_EQ(editor_.AbsolutePosition(c.line, c.column), c.position) << c.line << "," << c.column;
  }
  editor_.SetCaret(1, 2);
  int line = 0, column = 0;
  editor_.Caret(&line, &column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 2);
  editor_.SelectRange(9, 5);  // made backwards
  int start = 0, end = 0;
  editor_.Selection(&start, &end);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 9);
  // Positions 5 and 6 are "wo", 7 is the line end and 8 is "t"; the single position of the line
  // end comes out as two characters.
  EXPECT_EQ(editor_.SelectedText(), "wo\r\nt");
  editor_.SelectLines(0, 9999);
  EXPECT_EQ(editor_.textCursor().selectedText().size(), 13);
}

TEST_F(Editor, FontsOfTheSelectionAndTheDefaultFont) {
  editor_.SetRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 alpha beta}");
  editor_.SelectRange(0, 5);
  editor_.SetSelectionFace("Courier New");
  editor_.SetSelectionPointSize(14);
  const rtf::Document doc = Model();
  const rtf::Run& alpha = RunWith(doc, "alpha");
  // The run holds an index into the model's font table, so the name has to be looked up there.
  EXPECT_EQ(doc.fonts.at(alpha.format.font).name, "Courier New");
  EXPECT_EQ(alpha.format.size, 28);
  EXPECT_EQ(doc.fonts.at(RunWith(doc, " beta").format.font).name, "Arial");
  // An empty family name or a size of 0 is refused.
  EXPECT_FALSE(editor_.SetDefaultFont("", 10));
  EXPECT_FALSE(editor_.SetDefaultFont("Arial", 0));
  EXPECT_TRUE(editor_.SetDefaultFont("DejaVu Serif", 13));
  // The default font applies to text loaded afterwards: 13 points, stored as 26 half points.
  editor_.SetPlainText("plain");
  const rtf::Document plain = Model();
  EXPECT_EQ(plain.fonts.at(RunWith(plain, "plain").format.font).name, "DejaVu Serif");
  EXPECT_EQ(RunWith(plain, "plain").format.size, 26);
}

TEST_F(Editor, ModifiedReadOnlyAndBackground) {
  editor_.SetPlainText("text");
  EXPECT_FALSE(editor_.IsModified());
  editor_.SetModified(true);
  EXPECT_TRUE(editor_.IsModified());
  editor_.SetReadOnly(true);
  EXPECT_TRUE(editor_.IsReadOnly());
  editor_.SetCaret(0, -1);
  Type("x");
  EXPECT_EQ(Text(), "text");
  // Something is selected on purpose, so that cut and delete are off because of the read-only
  // state and not for lack of a selection. Copy, which changes nothing, stays on.
  editor_.SelectLines(0, 0);
  for (int command : {kCommandBold, kCommandCut, kCommandDelete, kCommandPaste,
                      kCommandInsertTable, kCommandBullets})
    EXPECT_FALSE(editor_.IsCommandEnabled(command)) << command;
  EXPECT_TRUE(editor_.IsCommandEnabled(kCommandCopy));
  EXPECT_FALSE(editor_.DoCommand(kCommandBold));
  editor_.SetReadOnly(false);
  EXPECT_TRUE(editor_.IsCommandEnabled(kCommandBold));
  editor_.SetBackgroundColor(QColor(10, 20, 30));
  EXPECT_EQ(editor_.BackgroundColor(), QColor(10, 20, 30));
}

TEST_F(Editor, FindIsCaseSensitiveAndReplaceKeepsTheFormat) {
  editor_.SetRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}Word word {\\f1\\b Word} x}");
  // The text is "Word word Word x", with matches at 0, 5 and 10. The search includes its starting
  // position, so looking from 10 finds the match at 10.
  EXPECT_EQ(editor_.Find("word", 0), 5);
  EXPECT_EQ(editor_.Find("Word", 1), 10);
  EXPECT_EQ(editor_.Find("Word", 10), 10);
  EXPECT_EQ(editor_.Find("WORD", 0), -1);
  // The new text is longer than the old and must take the format of what it replaces, bold Courier
  // New, not that of the text before it.
  editor_.ReplaceRange(10, 14, "Replaced");
  const rtf::Document doc = Model();
  const rtf::Run& run = RunWith(doc, "Replaced");
  EXPECT_TRUE(run.format.bold);
  EXPECT_EQ(doc.fonts.at(run.format.font).name, "Courier New");
  EXPECT_TRUE(editor_.IsModified());
  editor_.SetSearchText("word");
  editor_.SetCaret(0, 0);
  EXPECT_TRUE(editor_.DoCommand(kCommandFindNext));
  // The caret ends at the start of the match, 5, and not behind it at 9.
  EXPECT_EQ(editor_.textCursor().position(), 5);
}

TEST_F(Editor, ReferenceReplacedInTheControlKeepsItsFont) {
  editor_.SetRtf(CorpusRtf("references"));
  const int start = editor_.Find("{DV_", 0);
  const int open = editor_.Find("{", start + 1);
  // The range runs to the second closing brace after the second opening one, so a closing brace
  // further in does not end it too early.
  const int close = editor_.Find("}", editor_.Find("}", open + 1) + 1);
  ASSERT_GE(start, 0);
  editor_.ReplaceRange(start, close + 1, "The summary");
  const rtf::Document doc = rtf::ReadRtf(editor_.GetRtf(1252));
  const rtf::Run& run = RunWith(doc, "The summary");
  EXPECT_EQ(doc.fonts.at(run.format.font).name, "Courier New");
  EXPECT_EQ(run.format.size, 28);
  EXPECT_TRUE(rtf::DocumentToPlainText(doc).starts_with("Summary: The summary (split"));
}

TEST_F(Editor, FormatCommands) {
  editor_.SetRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 one two\\par three}");
  editor_.SelectRange(0, 3);
  EXPECT_TRUE(editor_.DoCommand(kCommandBold));
  EXPECT_TRUE(editor_.DoCommand(kCommandItalic));
  EXPECT_TRUE(editor_.DoCommand(kCommandUnderline));
  dialogs_.color = QColor(0, 128, 0);
  EXPECT_TRUE(editor_.DoCommand(kCommandTextColor));
  // The text has no colour of its own, so black is what the editor must propose.
  EXPECT_EQ(dialogs_.lastInitialColor, QColor(Qt::black));
  rtf::Document doc = Model();
  const rtf::Run& one = RunWith(doc, "one");
  EXPECT_TRUE(one.format.bold && one.format.italic && one.format.underline);
  EXPECT_EQ(doc.colors.at(one.format.color), (rtf::Color{false, 0, 128, 0}));
  EXPECT_TRUE(editor_.DoCommand(kCommandBold));  // the whole selection is bold: off again
  EXPECT_FALSE(RunWith(Model(), "one").format.bold);

  editor_.SetRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 {\\b one} two\\par three}");
  editor_.SelectRange(2, 6);  // part bold, part not: bold on
  editor_.DoCommand(kCommandBold);
  // The bold added to "e tw" matches that of "on", so the two join into one run.
  EXPECT_TRUE(RunWith(Model(), "one tw").format.bold);

  dialogs_.font = QFont("DejaVu Serif", 15);
  EXPECT_TRUE(editor_.DoCommand(kCommandChangeFont));
  doc = Model();
  // The font covers positions 2 to 6 only, which splits the joined run again and leaves "e tw" on
  // its own.
  EXPECT_EQ(doc.fonts.at(RunWith(doc, "e tw").format.font).name, "DejaVu Serif");
  EXPECT_EQ(RunWith(doc, "e tw").format.size, 30);
  EXPECT_FALSE(RunWith(doc, "e tw").format.bold);  // the font chosen was not bold

  // No selection is needed: alignment acts on the paragraph that holds the caret.
  editor_.SetCaret(1, 0);
  EXPECT_TRUE(editor_.DoCommand(kCommandCenter));
  EXPECT_EQ(rtf::AllParagraphs(Model())[1]->format.alignment, rtf::Alignment::Center);
  EXPECT_TRUE(editor_.DoCommand(kCommandRight));
  EXPECT_EQ(rtf::AllParagraphs(Model())[1]->format.alignment, rtf::Alignment::Right);
  EXPECT_TRUE(editor_.DoCommand(kCommandLeft));
  EXPECT_EQ(rtf::AllParagraphs(Model())[1]->format.alignment, rtf::Alignment::Left);
}

TEST_F(Editor, BulletsAndNumberingToggle) {
  editor_.SetPlainText("a\r\nb\r\nc");
  editor_.SelectRange(0, 3);  // a and b
  EXPECT_TRUE(editor_.DoCommand(kCommandBullets));
  rtf::Document doc = Model();
  auto paras = rtf::AllParagraphs(doc);
  // A paragraph's list is an index into the model's lists, with -1 for none.
  ASSERT_GE(paras[0]->format.list, 0);
  // Both paragraphs must share one list; two lists of one item each would look alike as bullets
  // but would both start at 1 when numbered.
  EXPECT_EQ(paras[0]->format.list, paras[1]->format.list);
  EXPECT_EQ(paras[2]->format.list, -1);
  EXPECT_EQ(doc.lists.at(paras[0]->format.list).levels.at(0).format, rtf::NumberFormat::Bullet);

  EXPECT_TRUE(editor_.DoCommand(kCommandNumbering));  // bullets become numbers
  doc = Model();
  paras = rtf::AllParagraphs(doc);
  EXPECT_EQ(doc.lists.at(paras[1]->format.list).levels.at(0).format, rtf::NumberFormat::Decimal);
  const std::string rtf = editor_.GetRtf(1252);
  // The list must also reach the written RTF as a real list reference and not just as typed
  // numbers.
  EXPECT_NE(rtf.find("\\ls"), std::string::npos);

  EXPECT_TRUE(editor_.DoCommand(kCommandNumbering));  // and off
  doc = Model();
  paras = rtf::AllParagraphs(doc);
  EXPECT_EQ(paras[0]->format.list, -1);
  EXPECT_EQ(paras[1]->format.list, -1);
}

TEST_F(Editor, TableCommands) {
  editor_.SetPlainText("before");
  editor_.SetCaret(0, -1);
  EXPECT_FALSE(editor_.IsCommandEnabled(kCommandInsertRow));
  dialogs_.tableSize = QSize(3, 2);  // three columns, two rows
  EXPECT_TRUE(editor_.DoCommand(kCommandInsertTable));
  ASSERT_TRUE(editor_.textCursor().currentTable());
  EXPECT_FALSE(editor_.IsCommandEnabled(kCommandInsertTable));
  Type("x");
  // Reads the model anew at each call and returns the first table as a copy, since the model is
  // gone afterwards. Without a table it gives one with no rows, so the size checks fail cleanly.
  auto table = [this] {
    const rtf::Document doc = Model();
    for (const rtf::Block& b : doc.blocks)
      if (const auto* t = std::get_if<rtf::Table>(&b)) return *t;
    return rtf::Table{};
  };
  ASSERT_EQ(table().rows.size(), 2u);
  EXPECT_EQ(table().rows[0].cells.size(), 3u);
  EXPECT_TRUE(table().rows[0].borders);
  EXPECT_EQ(table().rows[0].cells[0].paragraphs[0].runs.at(0).text, "x");

  EXPECT_TRUE(editor_.DoCommand(kCommandInsertRow));
  EXPECT_EQ(table().rows.size(), 3u);
  EXPECT_TRUE(editor_.DoCommand(kCommandInsertColumn));
  EXPECT_EQ(table().rows[0].cells.size(), 4u);
  // Deleting rows or columns may leave the caret outside the table, where the cell commands are
  // disabled, so it is put back in the first cell.
  auto enterTable = [this] {
    for (QTextFrame* frame : editor_.document()->rootFrame()->childFrames())
      if (auto* t = qobject_cast<QTextTable*>(frame))
        editor_.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
  };
  const auto edges = table().rows[0].cells;
  // The inserted column must have a width of its own; without one, two neighbouring edges could
  // coincide.
  for (std::size_t i = 1; i < edges.size(); ++i) EXPECT_LT(edges[i - 1].rightEdge, edges[i].rightEdge);

  dialogs_.deletion = RichTextDialogs::CellDeletion::Columns;
  // No cells are selected, so the caret's column alone goes and four become three.
  EXPECT_TRUE(editor_.DoCommand(kCommandDeleteCells));
  EXPECT_EQ(table().rows[0].cells.size(), 3u);
  enterTable();
  dialogs_.deletion = RichTextDialogs::CellDeletion::Rows;
  EXPECT_TRUE(editor_.DoCommand(kCommandDeleteCells));
  EXPECT_EQ(table().rows.size(), 2u);
  enterTable();
  dialogs_.deletion = RichTextDialogs::CellDeletion::Cancel;
  // A cancelled dialog still counts as a command carried out, so the result is true while the rows
  // stay at two.
  EXPECT_TRUE(editor_.DoCommand(kCommandDeleteCells));
  EXPECT_EQ(table().rows.size(), 2u);
  // The table survives a trip through RTF.
  const rtf::Table before = table();
  editor_.SetRtf(editor_.GetRtf(1252));
  EXPECT_EQ(table(), before);
}

TEST_F(Editor, InsertObjectTakesPngAndJpegFiles) {
  const auto folder = testsupport::NewFolder("pictures");
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(QColor(200, 10, 10));
  const QString png = QString::fromStdString((folder / "p.png").string());
  const QString jpeg = QString::fromStdString((folder / "p.jpg").string());
  ASSERT_TRUE(image.save(png, "PNG"));
  ASSERT_TRUE(image.save(jpeg, "JPG"));
  // Plain text under a picture's name, to show that the content decides and not the extension.
  testsupport::WriteFile(folder / "not.png", "plain text");
  editor_.SetPlainText("");
  dialogs_.pictureFile = png;
  EXPECT_TRUE(editor_.DoCommand(kCommandInsertObject));
  // Called directly, which gives the result for the file; through the command above, a refused
  // file would not show in the return value.
  EXPECT_TRUE(editor_.InsertPicture(jpeg));
  EXPECT_FALSE(editor_.InsertPicture(QString::fromStdString((folder / "not.png").string())));
  EXPECT_FALSE(editor_.InsertPicture(QString::fromStdString((folder / "missing.png").string())));
  const rtf::Document doc = rtf::ReadRtf(editor_.GetRtf(1252));
  std::vector<rtf::Picture> pictures;
  for (const rtf::Paragraph* p : rtf::AllParagraphs(doc))
    for (const rtf::Run& r : p->runs)
      if (r.picture) pictures.push_back(*r.picture);
  // The two refused files must have left nothing behind in the text.
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].format, rtf::PictureFormat::Png);
  EXPECT_EQ(pictures[0].width, 8);
  // Six pixels high at 15 twips each.
  EXPECT_EQ(pictures[0].goalHeight, 90);
  EXPECT_EQ(pictures[1].format, rtf::PictureFormat::Jpeg);
  // The JPEG must come through RTF byte for byte, which would fail if it were decoded and
  // compressed again.
  EXPECT_EQ(pictures[1].data, testsupport::ReadFile(jpeg.toStdString()));
}

TEST_F(Editor, ClipboardCarriesRtf) {
  editor_.SetRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 plain {\\b bold} end}");
  // Characters 6 to 10 of "plain bold end" are exactly the bold word.
  editor_.SelectRange(6, 10);
  EXPECT_TRUE(editor_.DoCommand(kCommandCopy));
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime->hasFormat("text/rtf"));
  const QByteArray copied = mime->data("text/rtf");
  const rtf::Document copiedDoc = rtf::ReadRtf(std::string_view(copied.constData(), copied.size()));
  EXPECT_EQ(rtf::DocumentToPlainText(copiedDoc), "bold");
  EXPECT_TRUE(RunWith(copiedDoc, "bold").format.bold);

  editor_.SetCaret(0, -1);
  EXPECT_TRUE(editor_.DoCommand(kCommandPaste));
  EXPECT_EQ(Text(), "plain bold endbold");
  EXPECT_TRUE(RunWith(Model(), "bold").format.bold);
  // Column 6 lies between "plain " and the bold word. Inserted text takes the format of the
  // character before it, so the pasted word joins the plain run.
  editor_.SetCaret(0, 6);
  EXPECT_TRUE(editor_.DoCommand(kCommandPasteSpecial));  // the text without its formats
  EXPECT_EQ(Text(), "plain boldbold endbold");
  EXPECT_FALSE(RunWith(Model(), "plain bold").format.bold);

  editor_.SelectRange(0, 6);
  EXPECT_TRUE(editor_.DoCommand(kCommandCut));
  EXPECT_EQ(QApplication::clipboard()->text(), "plain ");
  // After the cut the text is "boldbold endbold"; removing its first four characters leaves "bold
  // endbold".
  editor_.SelectRange(0, 4);
  EXPECT_TRUE(editor_.DoCommand(kCommandDelete));
  EXPECT_EQ(Text(), "bold endbold");
  EXPECT_FALSE(editor_.IsCommandEnabled(kCommandDelete));  // nothing selected now
}

TEST(EditorModes, RichEditModeOffersTheSystemControlsCommands) {
  RichTextEditor outside(EditorMode::OutsideControl), richEdit(EditorMode::RichEdit);
  // The clipboard and the selection made below meet the conditions of paste, copy, cut and delete,
  // so the remaining differences come from the mode.
  QApplication::clipboard()->setText("clip");
  for (RichTextEditor* e : {&outside, &richEdit}) {
    e->SetPlainText("text");
    e->SelectLines(0, 0);
  }
  struct Case {
    int command;
    bool outside, richEdit;
  };
  // Inserting a row is off in both modes because the caret is not in a table, and 999 stands for a
  // number that is no command.
  const Case cases[] = {
      {kCommandBold, true, true},          {kCommandItalic, true, true},
      {kCommandUnderline, true, true},     {kCommandTextColor, true, true},
      {kCommandBullets, true, true},       {kCommandNumbering, true, true},
      {kCommandCopy, true, true},          {kCommandCut, true, true},
      {kCommandDelete, true, true},        {kCommandPaste, true, true},
      {kCommandPasteSpecial, true, false}, {kCommandChangeFont, true, false},
      {kCommandInsertTable, true, false},  {kCommandInsertObject, true, false},
      {kCommandLeft, true, false},         {kCommandCenter, true, false},
      {kCommandRight, true, false},        {kCommandInsertRow, false, false},
      {999, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outside.IsCommandEnabled(c.command), c.outside) << c.command;
    EXPECT_EQ(richEdit.IsCommandEnabled(c.command), c.richEdit) << c.command;
  }
  // Word wrap is always on for the outside control.
  outside.SetWordWrap(false);
  richEdit.SetWordWrap(false);
  EXPECT_EQ(outside.lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_EQ(richEdit.lineWrapMode(), QTextEdit::NoWrap);

  // The system control pastes plain text only, Ctrl+V included.
  RichTextEditor source(EditorMode::OutsideControl);
  source.SetRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\b bold}}");
  source.SelectLines(0, 0);
  // Puts both RTF and plain text on the clipboard, so the control has a format to ignore.
  source.DoCommand(kCommandCopy);
  richEdit.SetPlainText("");
  // Sent as a key press to show that the shortcut follows the same rule as the menu command.
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QApplication::sendEvent(&richEdit, &paste);
  EXPECT_EQ(richEdit.GetPlainText(), "bold");
  EXPECT_FALSE(rtf::AllParagraphs(richEdit.ToDocument())[0]->runs[0].format.bold);
}

TEST_F(Editor, FilesAndInsertedRtf) {
  const auto folder = testsupport::NewFolder("files");
  editor_.SetRtf(CorpusRtf("lists"));
  const std::string path = (folder / "out.rtf").string();
  ASSERT_TRUE(editor_.SaveFile(path));
  const rtf::Document saved = rtf::ReadRtf(testsupport::ReadFile(path));
  EXPECT_EQ(saved, Model());
  // Emptied first, so that the text compared below can only have come from the file.
  editor_.SetPlainText("");
  ASSERT_TRUE(editor_.LoadFile(path));
  EXPECT_EQ(Model(), saved);
  EXPECT_FALSE(editor_.LoadFile((folder / "missing.rtf").string()));
  // The folders on the way are not created; saving there fails with false.
  EXPECT_FALSE(editor_.SaveFile((folder / "no" / "such" / "folder.rtf").string()));

  editor_.SetRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 start end}");
  editor_.SetCaret(0, 6);
  // The inserted RTF has its own font table in which entry 0 is another font. Its indexes must be
  // matched to the document's table, or the run would come out in Arial.
  EXPECT_TRUE(editor_.InsertRtf("{\\rtf1{\\fonttbl{\\f0 Times;}}\\f0\\b merged }"));
  const rtf::Document doc = Model();
  EXPECT_EQ(rtf::DocumentToPlainText(doc), "start merged end");
  EXPECT_EQ(doc.fonts.at(RunWith(doc, "merged ").format.font).name, "Times");
  EXPECT_TRUE(RunWith(doc, "merged ").format.bold);
}

TEST_F(Editor, FocusLossIsSignalled) {
  Counter lost(&editor_, &RichTextEditor::editorFocusLost);
  // Sent straight to the editor, so the test needs no visible window or real focus.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(&editor_, &out);
  EXPECT_EQ(lost.count, 1);
}

}  // namespace
