/*
 * Edits rich text in a QTextEdit while keeping an RTF model in step with it. Loading parses text
 * into a model, builds the Qt document from it and remembers the model as shown_; reading goes
 * through ShownModel, which returns that model or reads the Qt document back. A change signal
 * moves shown_ to before_ and widens the changed range, so a later read can be limited to it. At
 * most one of the two is set, and with neither the whole document is read. tables_ supplies the
 * tables that the indices in the Qt formats refer to.
 */
#include "ui/richtext/richtexteditor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/textview.h"
#include "platform/rtf/writer.h"
#include "platform/text/utf.h"
#include "ui/richtext/qtdocument.h"
#include "ui/richtext/richtextdialogs.h"

namespace valdo::ui {

// Changes made while one lives are the host's, not the user's: no userEdited().
class RichTextEditor::Silence {
 public:
  // A count rather than a flag, because silent methods call one another: ReplaceRange or Load may
  // run while a caller is already silent.
  explicit Silence(RichTextEditor& editor) : editor_(editor) { ++editor_.silent_; }
  ~Silence() { --editor_.silent_; }

 private:
  RichTextEditor& editor_;
};

// A document without a page size is not laid out; giving the size back lays it out anew.
RichTextEditor::LayoutDeferred::LayoutDeferred(RichTextEditor& editor) : editor_(editor) {
  // Only the outermost guard saves the page size. An inner one would find 0 by 0 and store that as
  // the size to restore.
  if (editor_.deferred_++ > 0) return;
  editor_.pageSize_ = editor_.document()->pageSize();
  editor_.document()->setPageSize(QSizeF(0, 0));
}

RichTextEditor::LayoutDeferred::~LayoutDeferred() {
  // A window resized meanwhile has given the document its new width already.
  if (--editor_.deferred_ == 0 && editor_.document()->pageSize() == QSizeF(0, 0))
    editor_.document()->setPageSize(editor_.pageSize_);
}

RichTextEditor::RichTextEditor(EditorMode mode, QWidget* parent)
    : QTextEdit(parent), mode_(mode), tables_(std::make_unique<rtf::Document>()) {
  setAcceptRichText(true);
  SetWordWrap(true);
  // NoteChange runs for silent changes too, since the cached model goes stale whoever makes the
  // change. Only the signal to the host depends on silent_.
  connect(document(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
    NoteChange(from, added);
    if (silent_ == 0 && (removed || added)) emit userEdited();
  });
}

RichTextEditor::~RichTextEditor() = default;

void RichTextEditor::SetDialogs(RichTextDialogs* dialogs) { dialogs_ = dialogs; }

// A null pointer, also the one passed to SetDialogs to undo an earlier choice, selects the
// standard dialogs.
RichTextDialogs& RichTextEditor::Dialogs() const {
  return dialogs_ ? *dialogs_ : StandardRichTextDialogs();
}

void RichTextEditor::Load(const rtf::Document& doc) {
  rtf::Document copy = doc;
  Load(std::move(copy));
}

// Keeps the changed range as an unchanged start and an unchanged tail, because a tail length stays
// true while text before it grows or shrinks. Inserting 5 at 10 in what is then 100 characters
// gives 10 and 85; inserting 2 more at 40 makes it 102 and gives 60. The smaller of each, 10 and
// 60, covers both changes.
void RichTextEditor::NoteChange(int from, int added) {
  const int after = document()->characterCount() - (from + added);
  if (shown_) {
    before_ = std::move(shown_);
    changedFrom_ = from;
    changedTail_ = after;
  } else if (before_) {
    changedFrom_ = std::min(changedFrom_, from);
    changedTail_ = std::min(changedTail_, after);
  }
}

// Makes doc the model of the present text. The block count is recorded with it, so ShownModel can
// later tell whether model blocks and Qt blocks matched one to one.
void RichTextEditor::SetShown(rtf::Document&& doc) const {
  before_.reset();
  shownBlocks_ = document()->blockCount();
  shown_ = std::make_unique<rtf::Document>(std::move(doc));
}

// For changes that a range of positions cannot describe, such as new tables or another default
// font. The next read then goes through the whole document.
void RichTextEditor::ForgetShown() const {
  shown_.reset();
  before_.reset();
}

// Shows doc by the cheapest way that works: nothing to build, a few paragraphs, or the whole text.
// In all three cases the caret ends at the start, the undo history is empty and the document
// counts as unmodified.
void RichTextEditor::Load(rtf::Document&& doc) {
  Silence silence(*this);
  before_.reset();
  // What shows this model already is not built again (a text stored and read back as it was
  // written): the build is the costly part of a load. The caret goes to the start without a
  // move, which would lay out the text up to where it was first.
  if (shown_ && *shown_ == doc) {
    setTextCursor(QTextCursor(document()));
  } else {
    // Out of the way of the change signal, which drops it.
    const std::unique_ptr<rtf::Document> before = std::move(shown_);
    // Filled only if layout is to wait. It is destroyed at the end of this branch, after the caret
    // is set, so the text is laid out once in its final state.
    std::optional<LayoutDeferred> deferred;
    // Paragraphs changed among the lines in view are laid out where they are; a change beyond
    // them, or a whole build, lays the text out as a new one.
    auto layOut = [&](int end) {
      // end is the position just past the paragraphs about to change. A hidden editor has no lines
      // in view and so defers as well.
      const bool inView = isVisible() && end <= cursorForPosition(viewport()->rect().bottomRight()).position();
      if (!inView) deferred.emplace(*this);
    };
    // The history is dropped after the load anyway: the load itself records none.
    document()->setUndoRedoEnabled(false);
    // Of a text changed in a few paragraphs only those are built.
    if (!before || !UpdateQTextDocument(*before, doc, *document(), layOut)) {
      // The update can give up before it reaches the callback, so layout may not be deferred yet.
      if (!deferred) deferred.emplace(*this);
      ToQTextDocument(doc, *document());
    }
    document()->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(document()));
  }
  *tables_ = TablesOf(doc);
  // Moves doc away, so this has to follow the build and the reading of its tables. It also has to
  // follow the edits, whose change signals would otherwise mark the new model as outdated.
  SetShown(std::move(doc));
  document()->clearUndoRedoStacks();
  document()->setModified(false);
}

// Applies the font in the model before the build, so the text is not built and then formatted a
// second time. Text that is not RTF, or fails to parse, is shown first and formatted afterwards.
// The result is false only for text that looked like RTF and could not be read.
bool RichTextEditor::SetRtf(std::string_view rtf, const QString& face, double points) {
  if (face.isEmpty()) return SetRtf(rtf);
  if (rtf::LooksLikeRtf(rtf)) {
    try {
      SetDocument(rtf::ReadRtf(rtf), face, points);
      return true;
    } catch (const rtf::RtfError&) {
      // Shown as plain text below, as SetRtf shows it.
    }
  }
  const bool read = SetRtf(rtf);
  SetFontOfAll(face, points);
  return read;
}

void RichTextEditor::SetDocument(rtf::Document&& doc, const QString& face, double points) {
  // The model takes half points, so 10.5 becomes 21. Without a positive size 0 is passed, and an
  // empty face leaves the model's fonts alone.
  if (!face.isEmpty())
    rtf::SetFontOfAllText(doc, face.toStdString(), points > 0 ? static_cast<int>(std::lround(points * 2)) : 0);
  Load(std::move(doc));
}

void RichTextEditor::SetFontOfAll(const QString& face, double points) {
  Silence silence(*this);
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  QTextCharFormat format;
  format.setFontFamilies({face});
  if (points > 0) format.setFontPointSize(points);
  // Merging changes the family, and the size if given, and leaves bold, colours and the like as
  // they are.
  all.mergeCharFormat(format);
}

// ReadRtf finishes before Load touches the editor, so an error leaves no half loaded text. The
// source itself is then shown as plain text and false is returned.
bool RichTextEditor::SetRtf(std::string_view rtf) {
  if (!rtf::LooksLikeRtf(rtf)) {
    SetPlainText(rtf);
    return true;
  }
  try {
    Load(rtf::ReadRtf(rtf));
    return true;
  } catch (const rtf::RtfError&) {
    SetPlainText(rtf);
    return false;
  }
}

// Drops the model and the tables, since the new text uses neither; the next read builds a model
// from the document.
void RichTextEditor::SetPlainText(std::string_view utf8) {
  Silence silence(*this);
  LayoutDeferred deferred(*this);
  *tables_ = rtf::Document{};
  ForgetShown();
  QString text = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
  // The pairs go first. Replacing single carriage returns before them would turn one line end into
  // two.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QChar('\r'), QChar('\n'));
  document()->setPlainText(text);
  document()->clearUndoRedoStacks();
  document()->setModified(false);
  moveCursor(QTextCursor::Start);
}

bool RichTextEditor::LoadText(TextFormat format, std::string_view text) {
  if (format == TextFormat::Rtf) return SetRtf(text);
  SetPlainText(text);
  return true;
}

// Takes raw bytes: what does not look like RTF is converted from the system's ANSI code page,
// whereas LoadText expects UTF-8.
bool RichTextEditor::SetTextBuffer(std::string_view bytes) {
  if (rtf::LooksLikeRtf(bytes)) return SetRtf(bytes);
  SetPlainText(text::CodePageToUtf8(bytes, text::AnsiCodePage()));
  return true;
}

bool RichTextEditor::LoadFile(const std::string& path) {
  // Binary mode hands the bytes on unchanged, line ends included. False means the file did not
  // open, or SetTextBuffer returned false.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return SetTextBuffer(bytes.str());
}

void RichTextEditor::SetDocument(const rtf::Document& doc) { Load(doc); }

// Replaces the selection, if any. Unlike SetRtf it inserts nothing when the RTF cannot be read,
// and the text stays as it was.
bool RichTextEditor::InsertRtf(std::string_view rtf) {
  Silence silence(*this);
  if (!rtf::LooksLikeRtf(rtf)) {
    textCursor().insertText(QString::fromUtf8(rtf.data(), static_cast<int>(rtf.size())));
    return true;
  }
  try {
    InsertDocument(rtf::ReadRtf(rtf));
    return true;
  } catch (const rtf::RtfError&) {
    return false;
  }
}

// Builds the insertion in a temporary document and pastes it as a fragment. Called directly it
// counts as a user edit and emits userEdited; InsertRtf calls it silently.
void RichTextEditor::InsertDocument(const rtf::Document& inserted) {
  // The inserted text joins the tables of this document first, so the indices it carries
  // into Qt are this document's.
  rtf::Document merged = *tables_;
  rtf::ReplaceWithDocument(merged, 0, 0, inserted, false);
  QTextDocument part;
  part.setDefaultFont(document()->defaultFont());
  ToQTextDocument(merged, part);
  // tables_ is to hold tables only; the text now lives in part.
  merged.blocks.clear();
  *tables_ = std::move(merged);
  ForgetShown();
  textCursor().insertFragment(QTextDocumentFragment(&part));
  // The fragment's formats carry the picture bytes, from which the images are registered in this
  // document.
  RestorePictureResources(*document());
}

// Returns a cached model, so repeated reads without a change cost nothing. The reference is good
// only until the next change or load. A partial read requires that model and Qt block counts
// matched when the model was shown: three paragraphs and a table are four model blocks but more Qt
// blocks, so that document is read in full.
const rtf::Document& RichTextEditor::ShownModel() const {
  if (shown_) return *shown_;
  // Only what changed since the model was known last is read again.
  if (before_ && before_->blocks.size() == static_cast<std::size_t>(shownBlocks_))
    SetShown(FromQTextDocument(*document(), *tables_, std::move(*before_), changedFrom_, changedTail_));
  else
    SetShown(FromQTextDocument(*document(), *tables_));
  return *shown_;
}

rtf::Document RichTextEditor::ToDocument() const { return ShownModel(); }

std::string RichTextEditor::GetRtf(unsigned codePage) const {
  return rtf::WriteRtf(ShownModel(), rtf::WriteOptions{codePage});
}

std::string RichTextEditor::GetPlainText() const { return rtf::DocumentToPlainText(ShownModel()); }

std::string RichTextEditor::GetText(TextFormat format) const {
  return format == TextFormat::Rtf ? GetRtf() : GetPlainText();
}

std::string RichTextEditor::GetTextBuffer(TextFormat format) const {
  if (format == TextFormat::Rtf) return GetRtf();
  return text::Utf8ToCodePage(GetPlainText(), text::AnsiCodePage());
}

bool RichTextEditor::SaveFile(const std::string& path) const {
  // Composed before the file is opened, because opening truncates it: an exception here leaves the
  // old file as it was.
  const std::string rtf = GetRtf();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(rtf.data(), static_cast<std::streamsize>(rtf.size()));
  return static_cast<bool>(out);
}

int RichTextEditor::AbsolutePosition(int line, int column) const {
  const QTextDocument* doc = document();
  if (line < 0 || line >= doc->blockCount()) line = doc->blockCount() - 1;
  const QTextBlock block = doc->findBlockByNumber(line);
  const int length = block.length() - 1;
  if (column < 0 || column > length) column = length;
  return block.position() + column;
}

void RichTextEditor::SetCaret(int line, int column) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(AbsolutePosition(line, column));
  setTextCursor(cursor);
}

void RichTextEditor::Caret(int* line, int* column) const {
  const QTextCursor cursor = textCursor();
  *line = cursor.blockNumber();
  *column = cursor.positionInBlock();
}

void RichTextEditor::Selection(int* start, int* end) const {
  const QTextCursor cursor = textCursor();
  *start = cursor.selectionStart();
  *end = cursor.selectionEnd();
}

bool RichTextEditor::HasSelection() const { return textCursor().hasSelection(); }

std::string RichTextEditor::SelectedText() const {
  // Qt separates paragraphs and line breaks here with two different Unicode characters. Both
  // become CR LF, so the result no longer tells them apart.
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
  text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
  return text.toStdString();
}

void RichTextEditor::SelectRange(int start, int end) {
  // characterCount includes the final separator, so the last valid cursor position is one less. A
  // start beyond the end is allowed and puts the caret at the front of the selection.
  const int last = document()->characterCount() - 1;
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(start, 0, last));
  cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void RichTextEditor::SelectLines(int firstLine, int lastLine) {
  // A negative first line is raised to 0, as AbsolutePosition would take it for the last line. A
  // negative last line is passed on for just that reason and selects to the end of the text.
  SelectRange(AbsolutePosition(std::max(firstLine, 0), 0), AbsolutePosition(lastLine, -1));
}

// Without a selection the merged format applies to the text typed next; this holds for the two
// setters below as well.
void RichTextEditor::SetSelectionFace(const QString& face) {
  Silence silence(*this);
  QTextCharFormat format;
  format.setFontFamilies({face});
  mergeCurrentCharFormat(format);
}

void RichTextEditor::SetSelectionPointSize(double points) {
  if (points <= 0) return;
  Silence silence(*this);
  QTextCharFormat format;
  format.setFontPointSize(points);
  mergeCurrentCharFormat(format);
}

void RichTextEditor::SetSelectionFont(const QString& face, double points) {
  Silence silence(*this);
  QTextCharFormat format;
  format.setFontFamilies({face});
  if (points > 0) format.setFontPointSize(points);
  mergeCurrentCharFormat(format);
}

bool RichTextEditor::SetDefaultFont(const QString& face, double points) {
  if (face.isEmpty() || points <= 0) return false;
  Silence silence(*this);
  QFont font(face);
  font.setPointSizeF(points);
  // The same font again would lay the whole document out anew.
  if (font == document()->defaultFont()) return true;
  // Text that names no font or size is read in the default one.
  ForgetShown();
  document()->setDefaultFont(font);
  return true;
}

bool RichTextEditor::IsModified() const { return document()->isModified(); }

void RichTextEditor::SetModified(bool modified) { document()->setModified(modified); }

void RichTextEditor::SetReadOnly(bool readOnly) { setReadOnly(readOnly); }

QColor RichTextEditor::BackgroundColor() const { return palette().color(QPalette::Base); }

void RichTextEditor::SetBackgroundColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Base, color);
  setPalette(p);
}

void RichTextEditor::SetWordWrap(bool wrap) {
  // In OutsideControl mode the text wraps even when the caller asks for no wrapping.
  const bool on = wrap || mode_ == EditorMode::OutsideControl;
  setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

// Case-sensitive, and returns the start of the match or -1. An empty text is never found, and a
// negative start counts as 0.
int RichTextEditor::Find(const QString& text, int from) const {
  if (text.isEmpty()) return -1;
  const QTextCursor found =
      document()->find(text, std::max(from, 0), QTextDocument::FindCaseSensitively);
  return found.isNull() ? -1 : found.selectionStart();
}

void RichTextEditor::ReplaceRange(int start, int end, const QString& text) {
  Silence silence(*this);
  const int last = document()->characterCount() - 1;
  start = std::clamp(start, 0, last);
  // An end before the start is raised to it, which turns the call into a plain insertion at start.
  end = std::clamp(end, start, last);
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  if (start == end) {
    cursor.insertText(text);
    return;
  }
  QTextCursor first(document());
  first.setPosition(start + 1);  // the format of the character before this position
  // The format is read before the insertion removes the old text, so the replacement looks like
  // the first character it replaces.
  cursor.insertText(text, first.charFormat());
}

void RichTextEditor::SetSearchText(const QString& text) { searchText_ = text; }

void RichTextEditor::FindNext() {
  // Starts one past the caret, so a match the caret already stands on is not found again: from 4
  // the search begins at 5. The search does not wrap round, and without a match the caret stays.
  const int at = Find(searchText_, textCursor().position() + 1);
  if (at >= 0) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(at);
    setTextCursor(cursor);
  }
}

namespace {

// The rich edit control's own format and redo keys, which Qt's text edit does not have.
enum class OwnKey { None, Bold, Italic, Underline, Redo };

OwnKey OwnKeyOf(const QKeyEvent& key) {
  // Ctrl must be the only modifier apart from the keypad flag, so Ctrl+Shift+B is left to Qt.
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return OwnKey::None;
  switch (key.key()) {
    case Qt::Key_B: return OwnKey::Bold;
    case Qt::Key_I: return OwnKey::Italic;
    case Qt::Key_U: return OwnKey::Underline;
    case Qt::Key_Y: return OwnKey::Redo;
    default: return OwnKey::None;
  }
}

}  // namespace

bool RichTextEditor::event(QEvent* event) {
  // A shortcut of the window must not take the keys the control answers itself.
  if (event->type() == QEvent::ShortcutOverride && OwnKeyOf(*static_cast<QKeyEvent*>(event)) != OwnKey::None) {
    // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
    // keyPressEvent, instead of triggering a shortcut.
    event->accept();
    return true;
  }
  return QTextEdit::event(event);
}

void RichTextEditor::keyPressEvent(QKeyEvent* event) {
  const OwnKey own = OwnKeyOf(*event);
  if (own == OwnKey::None) {
    QTextEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  if (own == OwnKey::Redo) {
    // In a read-only editor the key is used up without effect.
    if (!isReadOnly()) redo();
    return;
  }
  const int command = own == OwnKey::Bold ? kCommandBold : own == OwnKey::Italic ? kCommandItalic : kCommandUnderline;
  DoCommand(command);
}

void RichTextEditor::focusOutEvent(QFocusEvent* event) {
  // The base class goes first, so listeners find the editor's own focus handling finished.
  QTextEdit::focusOutEvent(event);
  emit editorFocusLost();
}

}  // namespace valdo::ui

#include "ui/richtext/moc_richtexteditor.cpp"
