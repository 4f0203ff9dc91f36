// The rich-text control: the stand-in of the outside rich-text control library and of the
// system rich edit control, on QTextEdit, with RTF in and out through the RTF engine.
//
// It offers what the rich-text pane, the replace dialog and the reference converter ask of
// those controls: loading RTF or plain text, the text out as RTF or plain text (and as bytes in
// the ANSI code page), files, caret by line and column, selection, fonts of the selection and
// the default font, the modified flag, read-only, background colour, find and replace, and the
// commands by the control's own numbers (richtextcommands.h). A line is a paragraph (table cells
// included), a column a UTF-16 position in it; positions count the characters of the document.
//
// userEdited() is emitted for every change a user makes: typing, pasting, and the commands run
// through DoCommand or the command functions. Loading text, setting fonts through the host
// functions and ReplaceRange do not emit it. GUI thread only.
#pragma once

#include <QTextEdit>
#include <memory>
#include <string>
#include <string_view>

#include "ui/richtext/richtextcommands.h"

namespace valdo::rtf {
struct Document;
}

namespace valdo::ui {

class RichTextDialogs;

class RichTextEditor : public QTextEdit {
  Q_OBJECT

 public:
  explicit RichTextEditor(EditorMode mode, QWidget* parent = nullptr);
  ~RichTextEditor() override;

  EditorMode Mode() const { return mode_; }

  // While one lives, changes to the document are not laid out; at its end the document is laid
  // out as a new one: the lines the window shows at once, the rest in steps while the program
  // waits for the user. Several changes in a row (a load and a font over the whole text) are
  // thus laid out once, and a text replaced before the user sees it is not laid out whole.
  class LayoutDeferred {
   public:
    explicit LayoutDeferred(RichTextEditor& editor);
    ~LayoutDeferred();
    LayoutDeferred(const LayoutDeferred&) = delete;
    LayoutDeferred& operator=(const LayoutDeferred&) = delete;

   private:
    RichTextEditor& editor_;
  };
  void SetDialogs(RichTextDialogs* dialogs);  // nullptr: the standard dialogs

  // --- Text in. Each replaces the content and clears the modified flag.
  // Text that is not RTF is loaded as plain text; false when the RTF could not be read (its
  // bytes are then shown as plain text, so nothing is lost).
  bool SetRtf(std::string_view rtf);
  // The same with all the text in that face and, when points is above 0, that size: the host's
  // font over the whole text, given in the load rather than over the built document. A text
  // that shows as the document shows already is not built again.
  bool SetRtf(std::string_view rtf, const QString& face, double points);
  // The same for RTF read already.
  void SetDocument(rtf::Document&& doc, const QString& face, double points);
  void SetPlainText(std::string_view utf8);
  bool LoadText(TextFormat format, std::string_view text);
  // Bytes as the outside control takes them: RTF, or plain text in the ANSI code page.
  bool SetTextBuffer(std::string_view bytes);
  bool LoadFile(const std::string& path);
  void SetDocument(const rtf::Document& doc);
  // Inserts RTF (or plain text) at the caret, replacing the selection.
  bool InsertRtf(std::string_view rtf);

  // --- Text out.
  // codePage 0: the ANSI code page setting.
  std::string GetRtf(unsigned codePage = 0) const;
  std::string GetPlainText() const;  // UTF-8, CR LF between paragraphs
  std::string GetText(TextFormat format) const;
  // RTF, or plain text in the ANSI code page.
  std::string GetTextBuffer(TextFormat format) const;
  bool SaveFile(const std::string& path) const;  // as RTF
  rtf::Document ToDocument() const;
  // The same without a copy: read from the document only where it changed since last known.
  const rtf::Document& ShownModel() const;

  // --- Caret and selection.
  // A line below 0 or past the end is the last line; a column below 0 or past the line's end
  // is its end.
  void SetCaret(int line, int column);
  void Caret(int* line, int* column) const;
  int AbsolutePosition(int line, int column) const;
  // The selection as two positions, the smaller first; both the caret when nothing is selected.
  void Selection(int* start, int* end) const;
  bool HasSelection() const;
  std::string SelectedText() const;  // UTF-8, CR LF between paragraphs
  void SelectRange(int start, int end);
  void SelectLines(int firstLine, int lastLine);

  // --- Fonts (host functions: no userEdited).
  void SetSelectionFace(const QString& face);
  void SetSelectionPointSize(double points);
  // Both in one pass over the selection; a size not above 0 leaves the sizes.
  void SetSelectionFont(const QString& face, double points);
  // The font of text that names none; false for an empty face or a size not above 0.
  bool SetDefaultFont(const QString& face, double points);

  // --- State.
  bool IsModified() const;
  void SetModified(bool modified);
  bool IsReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool readOnly);
  QColor BackgroundColor() const;
  void SetBackgroundColor(const QColor& color);
  // Wrapping at the window's width; always on in the outside-control mode.
  void SetWordWrap(bool wrap);

  // --- Find and replace (host functions).
  // The position of the next occurrence at or after `from`, case-sensitive; -1 when none.
  int Find(const QString& text, int from) const;
  // Replaces [start, end) by text in the format of the first replaced character.
  void ReplaceRange(int start, int end, const QString& text);
  void SetSearchText(const QString& text);

  // --- Commands (user edits).
  bool IsCommandEnabled(int command) const;
  // Runs the command when IsCommandEnabled says so; false otherwise.
  bool DoCommand(int command);
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();
  void SetSelectionColor(const QColor& color);
  void ChooseTextColor();
  void ChooseFont();
  void ToggleBullets();
  void ToggleNumbering();
  void SetParagraphAlignment(Qt::Alignment alignment);
  void InsertTable(int rows, int columns);
  void InsertTableRow();
  void InsertTableColumn();
  void DeleteTableCells(bool rows);
  bool InsertPicture(const QString& path);
  void DeleteSelection();
  void PastePlainText();

 signals:
  void userEdited();
  void editorFocusLost();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  class Silence;
  void Load(const rtf::Document& doc);
  // The same for a document read just now: its paragraphs are not copied.
  void Load(rtf::Document&& doc);
  void SetShown(rtf::Document&& doc) const;
  void ForgetShown() const;
  void NoteChange(int from, int added);
  void SetFontOfAll(const QString& face, double points);
  void InsertDocument(const rtf::Document& inserted);
  bool SelectionAll(bool (*test)(const QTextCharFormat&)) const;
  void ToggleList(int style);
  void FindNext();
  RichTextDialogs& Dialogs() const;

  EditorMode mode_;
  RichTextDialogs* dialogs_ = nullptr;
  std::unique_ptr<rtf::Document> tables_;  // fonts, colours, lists of the loaded document
  // The model of what the document shows, while it is known: what it was built from or read
  // as last; gone with any change to the document.
  mutable std::unique_ptr<rtf::Document> shown_;
  mutable int shownBlocks_ = 0;  // the document's blocks when shown_ was known
  // After a change: the model known last, and the span outside which nothing changed since
  // (from position changedFrom_ to changedTail_ characters before the end).
  mutable std::unique_ptr<rtf::Document> before_;
  int changedFrom_ = 0;
  int changedTail_ = 0;
  QString searchText_;
  int silent_ = 0;
  int deferred_ = 0;
  QSizeF pageSize_;
};

}  // namespace valdo::ui
