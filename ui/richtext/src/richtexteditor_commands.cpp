// The editor's commands and its clipboard formats.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <memory>

#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "ui/richtext/qtdocument.h"
#include "ui/richtext/richtextdialogs.h"
#include "ui/richtext/richtexteditor.h"

namespace valdo::ui {

namespace {

// The clipboard format of RTF between programs on this desktop.
constexpr char kRtfMimeType[] = "text/rtf";

// InsertTable clamps a request into 1 to these limits, so a call for 0 rows and 100 columns makes
// a table of 1 row and 63 columns.
constexpr int kMaxTableColumns = 63;
constexpr int kMaxTableRows = 1000;
constexpr double kNewColumnWidth = 96;  // pixels: one inch

// DemiBold and heavier count as bold, so toggling a DemiBold run takes it to Normal, not up to
// Bold. These three share the signature that SelectionAll takes as its test.
bool IsBold(const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }
bool IsItalic(const QTextCharFormat& f) { return f.fontItalic(); }
bool IsUnderlined(const QTextCharFormat& f) { return f.fontUnderline(); }

}  // namespace

// Answers from the present state at each call: read-only, the mode, the selection, the clipboard
// and whether the caret is in a table. DoCommand asks here first, so a new command needs a case in
// both switches; an unlisted number ends in the default and counts as disabled.
bool RichTextEditor::IsCommandEnabled(int command) const {
  const bool editable = !isReadOnly();
  const bool outside = mode_ == EditorMode::OutsideControl;
  const bool inTable = textCursor().currentTable() != nullptr;
  switch (command) {
    case kCommandCopy: return HasSelection();
    case kCommandCut:
    case kCommandDelete: return HasSelection() && editable;
    case kCommandPaste: return editable && canPaste();
    case kCommandPasteSpecial:
      return outside && editable && !QGuiApplication::clipboard()->text().isEmpty();
    case kCommandFindNext: return !searchText_.isEmpty();
    case kCommandBold:
    case kCommandItalic:
    case kCommandUnderline:
    case kCommandTextColor:
    case kCommandBullets:
    case kCommandNumbering: return editable;
    case kCommandChangeFont:
    case kCommandLeft:
    case kCommandRight:
    case kCommandCenter:
    case kCommandInsertObject: return outside && editable;
    // Tables are not nested by command: inside a table this one is off, and the row, column and
    // cell commands below are on instead.
    case kCommandInsertTable: return outside && editable && !inTable;
    case kCommandInsertRow:
    case kCommandInsertColumn:
    case kCommandDeleteCells: return outside && editable && inTable;
    default: return false;
  }
}

// True means that the command was enabled and was dispatched, not that the text changed. A dialog
// the user cancels, or a chosen file that InsertPicture refuses, still gives true.
bool RichTextEditor::DoCommand(int command) {
  if (!IsCommandEnabled(command)) return false;
  switch (command) {
    case kCommandDelete: DeleteSelection(); break;
    case kCommandCut: cut(); break;
    case kCommandCopy: copy(); break;
    case kCommandPaste: paste(); break;
    case kCommandPasteSpecial: PastePlainText(); break;
    case kCommandFindNext: FindNext(); break;
    case kCommandBold: ToggleBold(); break;
    case kCommandItalic: ToggleItalic(); break;
    case kCommandUnderline: ToggleUnderline(); break;
    case kCommandTextColor: ChooseTextColor(); break;
    case kCommandChangeFont: ChooseFont(); break;
    case kCommandLeft: SetParagraphAlignment(Qt::AlignLeft); break;
    case kCommandRight: SetParagraphAlignment(Qt::AlignRight); break;
    case kCommandCenter: SetParagraphAlignment(Qt::AlignHCenter); break;
    case kCommandBullets: ToggleBullets(); break;
    case kCommandNumbering: ToggleNumbering(); break;
    case kCommandInsertObject: {
      const QString path = Dialogs().ChoosePictureFile(this);
      if (!path.isEmpty()) InsertPicture(path);
      break;
    }
    case kCommandInsertTable:
      // The size carries columns as its width and rows as its height, so QSize(3, 2) becomes
      // InsertTable(2, 3). An empty optional is a cancelled dialog.
      if (auto size = Dialogs().ChooseTableSize(this)) InsertTable(size->height(), size->width());
      break;
    case kCommandInsertRow: InsertTableRow(); break;
    case kCommandInsertColumn: InsertTableColumn(); break;
    case kCommandDeleteCells: {
      const auto choice = Dialogs().ChooseCellDeletion(this);
      // Cancel has to be sorted out before the call, because the bool handed on can only tell rows
      // from columns.
      if (choice != RichTextDialogs::CellDeletion::Cancel)
        DeleteTableCells(choice == RichTextDialogs::CellDeletion::Rows);
      break;
    }
    default: return false;
  }
  return true;
}

// Walks the blocks and fragments under the selection and stops at the first one that fails the
// test. Without a selection the format at the caret decides. A selection that covers no text, such
// as a lone paragraph break, gives true, so a toggle then switches off.
bool RichTextEditor::SelectionAll(bool (*test)(const QTextCharFormat&)) const {
  const QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return test(cursor.charFormat());
  const int start = cursor.selectionStart(), end = cursor.selectionEnd();
  for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // The selection is half open. With 0 to 3 selected, a fragment at 3 to 7 starts at the end
      // and is skipped; with 2 to 6 selected, fragments at 0 to 3 and 3 to 7 both count.
      if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
      if (!test(fragment.charFormat())) return false;
    }
  }
  return true;
}

// As the platform's rich edit toggles: off when the whole selection has it, else on.
void RichTextEditor::ToggleBold() {
  // The format holds the weight alone, so merging it leaves the font, size and colour of each run
  // as they were.
  QTextCharFormat f;
  f.setFontWeight(SelectionAll(IsBold) ? QFont::Normal : QFont::Bold);
  mergeCurrentCharFormat(f);
}

void RichTextEditor::ToggleItalic() {
  QTextCharFormat f;
  // A selection that is partly italic fails the test and so becomes italic throughout; a second
  // toggle then clears it.
  f.setFontItalic(!SelectionAll(IsItalic));
  mergeCurrentCharFormat(f);
}

void RichTextEditor::ToggleUnderline() {
  QTextCharFormat f;
  f.setFontUnderline(!SelectionAll(IsUnderlined));
  mergeCurrentCharFormat(f);
}

void RichTextEditor::SetSelectionColor(const QColor& color) {
  QTextCharFormat f;
  f.setForeground(color);
  mergeCurrentCharFormat(f);
}

void RichTextEditor::ChooseTextColor() {
  const QTextCharFormat current = textCursor().charFormat();
  // Text with no colour of its own has no brush property, and the dialog then opens on black.
  const QColor initial = current.hasProperty(QTextFormat::ForegroundBrush)
                             ? current.foreground().color()
                             : QColor(Qt::black);
  if (auto color = Dialogs().ChooseColor(initial, this)) SetSelectionColor(*color);
}

void RichTextEditor::ChooseFont() {
  QFont initial = textCursor().charFormat().font();
  if (auto font = Dialogs().ChooseFont(initial, this)) {
    QTextCharFormat f;
    f.setFontFamilies({font->family()});
    // A font sized in pixels reports a point size of -1; the text then keeps the sizes it has.
    if (font->pointSizeF() > 0) f.setFontPointSize(font->pointSizeF());
    // This and the next three attributes are written when off as well as when on, so choosing a
    // font that is not bold removes bold from the selection.
    f.setFontWeight(font->bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font->italic());
    f.setFontUnderline(font->underline());
    f.setFontStrikeOut(font->strikeOut());
    mergeCurrentCharFormat(f);
  }
}

void RichTextEditor::ToggleBullets() { ToggleList(QTextListFormat::ListDisc); }

void RichTextEditor::ToggleNumbering() { ToggleList(QTextListFormat::ListDecimal); }

// Bullets and numbering switch off when the paragraph already has them; otherwise the selected
// paragraphs become a new list of that kind.
void RichTextEditor::ToggleList(int style) {
  QTextCursor cursor = textCursor();
  const QTextList* current = cursor.currentList();
  // The paragraph with the caret decides for the whole selection. A list of the other kind does
  // not count as on, so numbering applied to bullets converts them.
  const bool off = current && current->format().style() == style;
  // The edit block joins the removals and the new list into one undo step.
  cursor.beginEditBlock();
  const int end = cursor.selectionEnd();
  // A paragraph that starts exactly at the selection's end is included, which also covers a bare
  // caret at a paragraph's start. In "a", "b", "c" the starts are 0, 2 and 4, so selecting 0 to 3
  // takes a and b.
  for (QTextBlock block = document()->findBlock(cursor.selectionStart());
       block.isValid() && block.position() <= end; block = block.next()) {
    if (QTextList* list = block.textList()) list->remove(block);
    QTextCursor at(block);
    // Must be read after the removal: QTextList::remove clears the list membership and adds the
    // list's indent to the paragraph's. An earlier copy would put the paragraph back in its list,
    // and without the zero each toggle would push the text further right.
    QTextBlockFormat bf = block.blockFormat();
    bf.setIndent(0);
    at.setBlockFormat(bf);
  }
  if (!off) {
    QTextListFormat format;
    format.setStyle(static_cast<QTextListFormat::Style>(style));
    format.setIndent(1);
    cursor.createList(format);
  }
  cursor.endEditBlock();
}

void RichTextEditor::SetParagraphAlignment(Qt::Alignment alignment) { setAlignment(alignment); }

void RichTextEditor::InsertTable(int rows, int columns) {
  rows = std::clamp(rows, 1, kMaxTableRows);
  columns = std::clamp(columns, 1, kMaxTableColumns);
  QTextTableFormat format;
  format.setBorder(1);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setBorderCollapse(true);
  format.setCellSpacing(0);
  format.setCellPadding(4);
  format.setColumnWidthConstraints(
      QList<QTextLength>(columns, QTextLength(QTextLength::FixedLength, kNewColumnWidth)));
  // textCursor() returns a copy, so the editor's own caret stays outside the new table until the
  // copy is set back below.
  QTextCursor cursor = textCursor();
  cursor.insertTable(rows, columns, format);
  setTextCursor(cursor);  // in the first cell
}

void RichTextEditor::InsertTableRow() {
  QTextTable* table = textCursor().currentTable();
  if (!table) return;
  // The new row goes below the caret's row; from the last row of two, index 2 appends it.
  table->insertRows(table->cellAt(textCursor()).row() + 1, 1);
}

void RichTextEditor::InsertTableColumn() {
  QTextTable* table = textCursor().currentTable();
  if (!table) return;
  const int column = table->cellAt(textCursor()).column() + 1;
  QTextTableFormat format = table->format();
  QList<QTextLength> widths = format.columnWidthConstraints();
  // An empty list means that no widths are fixed, and it stays empty. Otherwise the new column
  // gets its own entry: with the caret in the last of three columns it goes in at index 3, the
  // end.
  if (!widths.isEmpty()) {
    widths.insert(std::min<qsizetype>(column, widths.size()),
                  QTextLength(QTextLength::FixedLength, kNewColumnWidth));
    format.setColumnWidthConstraints(widths);
  }
  table->insertColumns(column, 1);
  table->setFormat(format);
}

// Deletes whole rows or whole columns; the selected cells only give the range.
void RichTextEditor::DeleteTableCells(bool rows) {
  const QTextCursor cursor = textCursor();
  QTextTable* table = cursor.currentTable();
  if (!table) return;
  int firstRow = -1, rowCount = 0, firstColumn = -1, columnCount = 0;
  cursor.selectedTableCells(&firstRow, &rowCount, &firstColumn, &columnCount);
  // selectedTableCells leaves -1 when no cells are selected. The caret's cell then stands for a
  // range of one row and one column.
  if (firstRow < 0) {
    const QTextTableCell cell = table->cellAt(cursor);
    firstRow = cell.row();
    firstColumn = cell.column();
    rowCount = columnCount = 1;
  }
  if (rows) {
    table->removeRows(firstRow, rowCount);
    return;
  }
  QTextTableFormat format = table->format();
  QList<QTextLength> widths = format.columnWidthConstraints();
  if (widths.size() >= firstColumn + columnCount) {
    widths.remove(firstColumn, columnCount);
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
  }
  table->removeColumns(firstColumn, columnCount);
}

bool RichTextEditor::InsertPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  rtf::Picture picture;
  // The first bytes decide the format, not the file's name, so a text file called not.png is
  // refused.
  if (data.startsWith("\x89PNG"))
    picture.format = rtf::PictureFormat::Png;
  else if (data.startsWith("\xFF\xD8"))
    picture.format = rtf::PictureFormat::Jpeg;
  else
    return false;
  QImage image;
  // The signature alone is not enough: the image must also decode, which supplies its size. The
  // document is untouched until these checks have passed.
  if (!image.loadFromData(data)) return false;
  // The file's own bytes are kept rather than the decoded image, so a JPEG is not compressed a
  // second time.
  picture.data.assign(data.constData(), static_cast<std::size_t>(data.size()));
  picture.width = image.width();
  picture.height = image.height();
  // Goal sizes are in twips, 1440 to the inch; at 96 pixels to the inch that makes 15 per pixel,
  // so a height of 6 pixels gives 90.
  picture.goalWidth = image.width() * 15;
  picture.goalHeight = image.height() * 15;
  QTextCharFormat format = textCursor().charFormat();
  // The picture's properties go over the format at the caret, so the picture also carries the
  // character format of the text around it.
  format.merge(PictureImageFormat(picture));
  textCursor().insertImage(format.toImageFormat());
  RestorePictureResources(*document());
  return true;
}

void RichTextEditor::DeleteSelection() { textCursor().removeSelectedText(); }

void RichTextEditor::PastePlainText() {
  const QString text = QGuiApplication::clipboard()->text();
  if (!text.isEmpty()) textCursor().insertText(text);
}

QMimeData* RichTextEditor::createMimeDataFromSelection() const {
  // Qt's own mime data lists a fixed set of formats; its data moves to a plain QMimeData.
  const std::unique_ptr<QMimeData> qt(QTextEdit::createMimeDataFromSelection());
  // The caller owns this object, while the one Qt made is freed on return, so the data of each
  // format is copied across.
  auto* data = new QMimeData;
  for (const QString& format : qt->formats()) data->setData(format, qt->data(format));
  // The converter takes a whole document, so the selection is put in a temporary one. It gets the
  // editor's default font, because text without a font of its own would otherwise take another
  // one.
  QTextDocument part;
  part.setDefaultFont(document()->defaultFont());
  QTextCursor(&part).insertFragment(textCursor().selection());
  const std::string rtf = rtf::WriteRtf(FromQTextDocument(part, *tables_));
  data->setData(kRtfMimeType, QByteArray(rtf.data(), static_cast<int>(rtf.size())));
  return data;
}

// Without this a clipboard that offers RTF alone would count as nothing to paste, and the paste
// command would stay disabled.
bool RichTextEditor::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasFormat(kRtfMimeType) || QTextEdit::canInsertFromMimeData(source);
}

void RichTextEditor::insertFromMimeData(const QMimeData* source) {
  // The platform's rich edit control pastes plain text only.
  if (mode_ == EditorMode::RichEdit) {
    if (source->hasText()) textCursor().insertText(source->text());
    return;
  }
  if (source->hasFormat(kRtfMimeType)) {
    const QByteArray bytes = source->data(kRtfMimeType);
    try {
      // The RTF is parsed before InsertDocument is entered, so a parse error leaves the text as it
      // was and the fallback below starts from an unchanged document.
      InsertDocument(rtf::ReadRtf(std::string_view(bytes.constData(), bytes.size())));
      return;
    } catch (const rtf::RtfError&) {
      // Unreadable RTF on the clipboard: what else it offers is pasted instead.
    }
  }
  QTextEdit::insertFromMimeData(source);
}

}  // namespace valdo::ui
