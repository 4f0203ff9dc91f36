// The model shown in a QTextDocument.
#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <map>
#include <variant>

#include "platform/rtf/document.h"
#include "qtproperties.h"
#include "ui/richtext/qtdocument.h"

namespace valdo::ui {

namespace {

QTextListFormat::Style ListStyleOf(rtf::NumberFormat format) {
  switch (format) {
    case rtf::NumberFormat::Bullet: return QTextListFormat::ListDisc;
    case rtf::NumberFormat::Decimal: return QTextListFormat::ListDecimal;
    case rtf::NumberFormat::LowerLetter: return QTextListFormat::ListLowerAlpha;
    case rtf::NumberFormat::UpperLetter: return QTextListFormat::ListUpperAlpha;
    case rtf::NumberFormat::LowerRoman: return QTextListFormat::ListLowerRoman;
    case rtf::NumberFormat::UpperRoman: return QTextListFormat::ListUpperRoman;
    case rtf::NumberFormat::None: return QTextListFormat::ListStyleUndefined;
  }
  return QTextListFormat::ListDisc;
}

// Reports through found whether the index names a usable entry: index 0, a negative index, one
// past the table and an automatic entry all give false and an invalid QColor. With three entries,
// 2 can be found and 3 cannot. Callers must test found and leave the Qt property unset when it is
// false.
QColor ColorAt(const rtf::Document& doc, int index, bool* found) {
  *found = index > 0 && static_cast<std::size_t>(index) < doc.colors.size() &&
           !doc.colors[index].automatic;
  if (!*found) return {};
  const rtf::Color& c = doc.colors[index];
  return QColor(c.red, c.green, c.blue);
}

// Builds Qt blocks from model blocks through one moving cursor. An instance serves one call,
// either Write on a cleared document or Replace on one that already shows a similar model, since
// the cursor, the reuse flag and the list map carry state from block to block.
class QtWriter {
 public:
  QtWriter(const rtf::Document& doc, QTextDocument& out) : doc_(doc), cursor_(&out) {}

  // Expects a cleared document, which still has one empty block. The first paragraph takes that
  // block over instead of adding another, otherwise the text would start with an empty line.
  void Write() {
    // One edit for the whole document: the layout runs once, not after every paragraph.
    cursor_.beginEditBlock();
    for (const rtf::Block& block : doc_.blocks) {
      if (const auto* para = std::get_if<rtf::Paragraph>(&block)) {
        // reuseBlock_ is true at the start and right after a table, where Qt already supplies an
        // empty block. Once a paragraph has used that block, the next one has to insert its own.
        Paragraph(*para, cursor_, reuseBlock_);
        reuseBlock_ = false;
      } else {
        Table(std::get<rtf::Table>(block));
      }
    }
    // Still true here when the document has no blocks or ends with a table. The spare block is
    // then marked, so that it can be told apart from an empty paragraph of the model.
    if (reuseBlock_) MarkFiller(cursor_);
    cursor_.endEditBlock();
  }

  // Blocks [first, first + removed) of the document, built from `shown`'s paragraphs there,
  // become the model's paragraphs [first, first + added); the others stay as they are.
  void Replace(int first, int removed, int added) {
    // Works in three steps: rewrite the blocks both sides have, then delete the surplus or insert
    // the missing ones. With first 2, removed 3 and added 1, block 2 is rewritten and blocks 3 and
    // 4 are deleted. With removed 1 and added 3, block 2 is rewritten and two blocks are inserted
    // after it.
    QTextDocument& out = *cursor_.document();
    cursor_.beginEditBlock();
    const int kept = std::min(removed, added);
    for (int i = first; i < first + kept; ++i) {
      const QTextBlock block = out.findBlockByNumber(i);
      cursor_.setPosition(block.position());
      // length() counts the block's separator, so the selection stops one short of it. Taking the
      // separator too would join the next block to this one and shift the block numbers the loop
      // relies on.
      cursor_.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
      cursor_.removeSelectedText();
      Paragraph(ParagraphAt(i), cursor_, true);
    }
    const int end = first + kept;  // the first block not yet the model's
    if (removed > kept) {
      // From the end of the block before to the end of the last one removed; the first block
      // of all is never removed alone (the caller builds the whole document then).
      const QTextBlock before = out.findBlockByNumber(end - 1);
      // kept equals added in this branch, so first + removed - 1 is the last surplus block.
      // Selecting from the end of the block before removes the surplus blocks together with their
      // breaks and leaves no empty block behind.
      const QTextBlock last = out.findBlockByNumber(first + removed - 1);
      cursor_.setPosition(before.position() + before.length() - 1);
      cursor_.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
      cursor_.removeSelectedText();
      // Deleting breaks joins blocks, so the surviving one is given the format of its own
      // paragraph again. When nothing was kept this is paragraph first - 1, which is equal in both
      // models.
      cursor_.setBlockFormat(BlockFormat(ParagraphAt(end - 1).format));
    }
    if (added > kept) {
      // Needs a block before the insertion point, so end must be at least 1; UpdateQTextDocument
      // turns down a pure insertion at the very start. The cursor then moves along with the
      // inserted text, which keeps the new paragraphs in order.
      const QTextBlock before = out.findBlockByNumber(end - 1);
      cursor_.setPosition(before.position() + before.length() - 1);
      for (int i = end; i < first + added; ++i) Paragraph(ParagraphAt(i), cursor_, false);
    }
    // A block's own character format is the one its break was made with: that of the text
    // before it, as a build makes it, or after an empty block that block's own.
    for (int i = std::max(first, 1); i < out.blockCount(); ++i) {
      const QTextBlock previous = out.findBlockByNumber(i - 1);
      if (i > first + added && previous.length() > 1) break;
      QTextCursor atBreak(&out);
      atBreak.setPosition(previous.position() + previous.length() - 1);
      QTextCharFormat made = atBreak.charFormat();
      // If the text before the break ends in a picture, its format is an image format. Without the
      // object type it can serve as the character format of a block.
      made.clearProperty(QTextFormat::ObjectType);
      const QTextBlock block = previous.next();
      if (block.charFormat() == made) continue;
      atBreak.setPosition(block.position());
      atBreak.setBlockCharFormat(made);
    }
    cursor_.endEditBlock();
  }

 private:
  // Throws std::bad_variant_access for a table, so Replace may only be used on a model made of
  // paragraphs alone.
  const rtf::Paragraph& ParagraphAt(int index) const {
    return std::get<rtf::Paragraph>(doc_.blocks[static_cast<std::size_t>(index)]);
  }

  // Replaces the whole block format, so nothing but the marker remains. A paragraph that reuses
  // the block later sets its own format and thereby removes the marker.
  void MarkFiller(QTextCursor& cursor) {
    QTextBlockFormat filler;
    filler.setProperty(kFiller, true);
    cursor.setBlockFormat(filler);
  }

  // Sets what Qt can draw and, beside it, the model's own indices and field text as user
  // properties, because a drawn colour or family name does not tell which table entry it came
  // from.
  QTextCharFormat CharFormat(const rtf::CharFormat& f, const std::string& field) const {
    QTextCharFormat cf;
    if (f.font >= 0 && static_cast<std::size_t>(f.font) < doc_.fonts.size()) {
      cf.setFontFamilies({QString::fromStdString(doc_.fonts[f.font].name)});
      cf.setProperty(kFontIndex, f.font);
    }
    // The model counts size in half points: 23 becomes 11.5 points.
    cf.setFontPointSize(f.size / 2.0);
    cf.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    cf.setFontItalic(f.italic);
    cf.setFontUnderline(f.underline);
    cf.setFontStrikeOut(f.strike);
    bool found = false;
    QColor color = ColorAt(doc_, f.color, &found);
    if (found) cf.setForeground(color);
    // Stored even when ColorAt found nothing to draw, so an automatic or out of range index stays
    // with the text. Index 0 stores nothing.
    if (f.color) cf.setProperty(kColorIndex, f.color);
    color = ColorAt(doc_, f.highlight, &found);
    if (found) cf.setBackground(color);
    if (f.highlight) cf.setProperty(kHighlightIndex, f.highlight);
    if (!field.empty()) {
      const QString instruction = QString::fromStdString(field);
      cf.setProperty(kField, instruction);
      if (instruction.startsWith(QLatin1String("HYPERLINK"))) {
        // The link target is the text between the first two quotes. In HYPERLINK "a.txt" they
        // stand at 10 and 16, so mid(11, 5) gives a.txt. Without both quotes no anchor is made,
        // but kField still holds the instruction.
        const int open = instruction.indexOf('"'), close = instruction.indexOf('"', open + 1);
        if (open >= 0 && close > open) {
          cf.setAnchor(true);
          cf.setAnchorHref(instruction.mid(open + 1, close - open - 1));
        }
      }
    }
    return cf;
  }

  // The run must have a picture, as it is dereferenced unchecked; Paragraph tests this. The
  // picture's properties are merged last and so win over any the text format also sets.
  QTextImageFormat ImageFormat(const rtf::Run& run) const {
    QTextImageFormat image;
    image.merge(CharFormat(run.format, run.field));
    image.merge(PictureImageFormat(*run.picture));
    return image;
  }

  QTextBlockFormat BlockFormat(const rtf::ParaFormat& f) const {
    QTextBlockFormat bf;
    switch (f.alignment) {
      case rtf::Alignment::Left: bf.setAlignment(Qt::AlignLeft); break;
      case rtf::Alignment::Center: bf.setAlignment(Qt::AlignHCenter); break;
      case rtf::Alignment::Right: bf.setAlignment(Qt::AlignRight); break;
      case rtf::Alignment::Justify: bf.setAlignment(Qt::AlignJustify); break;
    }
    if (f.list >= 0) {
      // Qt indents list items itself; the model's indents are kept for the way back.
      bf.setProperty(kListLeftIndent, f.leftIndent);
      bf.setProperty(kListFirstIndent, f.firstLineIndent);
    } else {
      bf.setLeftMargin(TwipsToPixels(f.leftIndent));
      bf.setTextIndent(TwipsToPixels(f.firstLineIndent));
    }
    bf.setRightMargin(TwipsToPixels(f.rightIndent));
    bf.setTopMargin(TwipsToPixels(f.spaceBefore));
    bf.setBottomMargin(TwipsToPixels(f.spaceAfter));
    // A multiple is counted in 240ths of a line: 240 gives 100 percent and 360 gives 150.
    // Otherwise the sign chooses the rule: 300 is a minimum height of 20 pixels, -300 a fixed
    // height of 20. Zero sets no height, but a multiple flag with it is kept as a property.
    if (f.lineSpacing != 0 && f.lineSpacingMultiple)
      bf.setLineHeight(f.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (f.lineSpacing > 0)
      bf.setLineHeight(TwipsToPixels(f.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (f.lineSpacing < 0)
      bf.setLineHeight(TwipsToPixels(-f.lineSpacing), QTextBlockFormat::FixedHeight);
    else if (f.lineSpacingMultiple)
      bf.setProperty(kLineMultipleOnly, true);
    if (f.style >= 0) bf.setProperty(kStyleIndex, f.style);
    return bf;
  }

  // Must run after the block format is set: Qt records list membership in that format, so setting
  // it afterwards would take the block out of its list.
  void AddToList(QTextCursor& cursor, const rtf::ParaFormat& f) {
    if (f.list < 0 || static_cast<std::size_t>(f.list) >= doc_.lists.size()) return;
    const auto key = std::make_pair(f.list, f.listLevel);
    // Paragraphs with the same list and level join one QTextList even when other blocks stand
    // between them, so their numbering runs on instead of starting again.
    if (auto it = lists_.find(key); it != lists_.end()) {
      it->second->add(cursor.block());
      return;
    }
    const auto& levels = doc_.lists[f.list].levels;
    // The cast turns a negative level into a huge number, so it gets a default ListLevel just like
    // a level past the end.
    const rtf::ListLevel level = static_cast<std::size_t>(f.listLevel) < levels.size()
                                     ? levels[f.listLevel]
                                     : rtf::ListLevel{};
    QTextListFormat lf;
    lf.setStyle(ListStyleOf(level.format));
    // Only the shown indent is clamped, to 1 through 9: level 0 gives 1 and level 12 gives 9. The
    // map key and kListLevel hold the level as the model has it.
    lf.setIndent(std::clamp(f.listLevel, 0, 8) + 1);
    lf.setProperty(kListIndex, f.list);
    lf.setProperty(kListLevel, f.listLevel);
    lists_[key] = cursor.createList(lf);
  }

  // With reuse the cursor's present block is taken over and any earlier format replaced; without
  // it a new block is started at the cursor. The cursor is a parameter because table cells are
  // filled through one of their own.
  void Paragraph(const rtf::Paragraph& para, QTextCursor& cursor, bool reuse) {
    const QTextBlockFormat bf = BlockFormat(para.format);
    if (reuse)
      cursor.setBlockFormat(bf);
    else
      cursor.insertBlock(bf);
    AddToList(cursor, para.format);
    for (const rtf::Run& run : para.runs) {
      if (run.picture) {
        cursor.insertImage(ImageFormat(run));
        continue;
      }
      QString text = QString::fromStdString(run.text);
      // insertText would start a new block at a newline. A line separator breaks the line inside
      // the block, which keeps one block for one paragraph, as Replace requires.
      text.replace(QChar('\n'), QChar::LineSeparator);
      cursor.insertText(text, CharFormat(run.format, run.field));
    }
  }

  // A table without rows leaves the document and the reuse flag untouched. Otherwise the grid is
  // as wide as the longest row, borders show if any row has them, and the first row alone supplies
  // the column widths and the padding.
  void Table(const rtf::Table& table) {
    if (table.rows.empty()) return;
    // The cursor is on a spare block, at the start or between two tables, and no paragraph will
    // claim it any more.
    if (reuseBlock_) MarkFiller(cursor_);
    std::size_t columns = 1;
    bool borders = false;
    for (const rtf::TableRow& row : table.rows) {
      columns = std::max(columns, row.cells.size());
      borders = borders || row.borders;
    }
    QTextTableFormat tf;
    tf.setBorder(borders ? 1 : 0);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(TwipsToPixels(table.rows[0].gap));
    QList<QTextLength> widths;
    // Right edges are measured from a common origin, so a width is the distance to the previous
    // edge. A left of 0 with edges 1500 and 4500 gives widths of 100 and 200 pixels.
    int edge = table.rows[0].left;
    for (const rtf::TableCell& cell : table.rows[0].cells) {
      widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(cell.rightEdge - edge)));
      edge = cell.rightEdge;
    }
    tf.setColumnWidthConstraints(widths);
    QTextTable* qt = cursor_.insertTable(static_cast<int>(table.rows.size()),
                                         static_cast<int>(columns), tf);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      const rtf::TableRow& row = table.rows[r];
      for (std::size_t c = 0; c < row.cells.size(); ++c) {
        QTextTableCell cell = qt->cellAt(static_cast<int>(r), static_cast<int>(c));
        QTextTableCellFormat cellFormat;
        cellFormat.setProperty(kCellRightEdge, row.cells[c].rightEdge);
        // A QTextTable has one format for all its rows, so the values of a single row travel on
        // its first cell.
        if (c == 0) {
          cellFormat.setProperty(kRowLeft, row.left);
          cellFormat.setProperty(kRowGap, row.gap);
          cellFormat.setProperty(kRowBorders, row.borders);
        }
        cell.setFormat(cellFormat);
        QTextCursor inCell = cell.firstCursorPosition();
        bool first = true;
        for (const rtf::Paragraph& para : row.cells[c].paragraphs) {
          // A new cell already contains one empty block. The first paragraph takes it and later
          // ones insert theirs; a cell without paragraphs just keeps the empty block.
          Paragraph(para, inCell, first);
          first = false;
        }
      }
      // The last cell of a short row is stretched to the table's right side: two cells in four
      // columns merge columns 1 to 3. A row without cells is left out, as it has no last cell to
      // stretch.
      if (!row.cells.empty() && row.cells.size() < columns)
        qt->mergeCells(static_cast<int>(r), static_cast<int>(row.cells.size() - 1), 1,
                       static_cast<int>(columns - row.cells.size() + 1));
    }
    // The cursor has to leave the last cell before the next block is written. Qt keeps a block
    // after a table, and that one becomes the next spare block.
    cursor_ = qt->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    reuseBlock_ = true;
  }

  // Borrowed, not copied: the model must outlive the writer.
  const rtf::Document& doc_;
  QTextCursor cursor_;
  bool reuseBlock_ = true;  // the cursor's block is one Qt made, not yet a paragraph
  // Keyed by list index and level. The QTextList objects belong to the document, so the map must
  // not delete them.
  std::map<std::pair<int, int>, QTextList*> lists_;
};

}  // namespace

// Computes the size shown and also stores the untouched bytes and measurements, so the model's
// picture need not be worked out from rounded pixels. RestorePictureResources later decodes the
// image from kPictureData.
QTextImageFormat PictureImageFormat(const rtf::Picture& pic) {
  QTextImageFormat image;
  const QByteArray data(pic.data.data(), static_cast<int>(pic.data.size()));
  // Named by content, so pictures pasted from another document never take another's name.
  image.setName(QStringLiteral("rtfimage:") +
                QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()));
  // A goal size of 0 falls back to the picture's own size at 15 twips a pixel. A width of 200
  // without a goal gives 3000 twips, or 200 pixels, and a scale of 50 shows it 100 wide.
  const int width = pic.goalWidth ? pic.goalWidth : pic.width * 15;
  const int height = pic.goalHeight ? pic.goalHeight : pic.height * 15;
  image.setWidth(TwipsToPixels(width) * pic.scaleX / 100.0);
  image.setHeight(TwipsToPixels(height) * pic.scaleY / 100.0);
  image.setProperty(kPictureData, data);
  image.setProperty(kPictureFormat, static_cast<int>(pic.format));
  image.setProperty(kPictureWidth, pic.width);
  image.setProperty(kPictureHeight, pic.height);
  image.setProperty(kPictureGoalWidth, pic.goalWidth);
  image.setProperty(kPictureGoalHeight, pic.goalHeight);
  image.setProperty(kPictureScaleX, pic.scaleX);
  image.setProperty(kPictureScaleY, pic.scaleY);
  return image;
}

void ToQTextDocument(const rtf::Document& doc, QTextDocument& out) {
  // Leaves the single empty block that Write takes over for its first paragraph.
  out.clear();
  QtWriter(doc, out).Write();
  RestorePictureResources(out);
}

namespace {

// Paragraphs alone, outside lists: each is one block of its own in Qt.
bool OnlyPlainParagraphs(const rtf::Document& doc) {
  for (const rtf::Block& block : doc.blocks) {
    const auto* para = std::get_if<rtf::Paragraph>(&block);
    if (!para || para->format.list >= 0) return false;
  }
  // A model without blocks does not qualify either: Write leaves one filler block for it, so
  // blocks and paragraphs would not match one to one.
  return !doc.blocks.empty();
}

// Looks at blocks from first up to but not including end, all of which must be paragraphs, since
// std::get throws on a table.
bool HasPicture(const rtf::Document& doc, std::size_t first, std::size_t end) {
  for (std::size_t i = first; i < end; ++i)
    for (const rtf::Run& run : std::get<rtf::Paragraph>(doc.blocks[i]).runs)
      if (run.picture) return true;
  return false;
}

}  // namespace

bool UpdateQTextDocument(const rtf::Document& shown, const rtf::Document& doc, QTextDocument& out,
                         const std::function<void(int end)>& beforeChange) {
  // The blocks that stay must mean what they meant: the same tables, one block per paragraph.
  if (!(rtf::TablesOf(shown) == rtf::TablesOf(doc)) || !OnlyPlainParagraphs(shown) || !OnlyPlainParagraphs(doc))
    return false;
  // What follows finds the equal blocks at both ends and rebuilds only those between. A result of
  // false means out is untouched and the caller has to build the whole document; true means it now
  // shows doc.
  const std::size_t n = shown.blocks.size(), m = doc.blocks.size();
  if (static_cast<std::size_t>(out.blockCount()) != n || !out.rootFrame()->childFrames().isEmpty()) return false;
  std::size_t first = 0;
  while (first < n && first < m && shown.blocks[first] == doc.blocks[first]) ++first;
  // Counts equal blocks from the back, but never into those the front already matched. Going from
  // A A to A A A, the front takes both, same stays 0, and one added block remains.
  std::size_t same = 0;
  while (same < n - first && same < m - first && shown.blocks[n - 1 - same] == doc.blocks[m - 1 - same]) ++same;
  const std::size_t removed = n - first - same, added = m - first - same;
  // Paragraphs only added before the first, or all removed but the last: the whole build.
  if (first == 0 && (removed == 0 || added == 0)) return removed == 0 && added == 0;
  if (beforeChange) {
    // Block n - same - 1 is the last one to be replaced, or the one before the insertion point if
    // nothing is removed. The callback gets the position just past it and runs while the old text
    // is still in place.
    const QTextBlock last = out.findBlockByNumber(static_cast<int>(n - same) - 1);
    beforeChange(last.position() + last.length());
  }
  QtWriter(doc, out).Replace(static_cast<int>(first), static_cast<int>(removed), static_cast<int>(added));
  // Only rewritten paragraphs can bring in new pictures, so the walk over the whole document is
  // spared otherwise.
  if (HasPicture(doc, first, first + added)) RestorePictureResources(out);
  return true;
}

// Registers the decoded image under the name its format carries, for pictures that came with their
// bytes. Without that resource Qt has a name but no image to draw. It can be run again, as names
// already present are passed over.
void RestorePictureResources(QTextDocument& doc) {
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat cf = it.fragment().charFormat();
      if (!cf.isImageFormat() || !cf.hasProperty(kPictureData)) continue;
      const QString name = cf.toImageFormat().name();
      // Names are made from the content, so a name already registered stands for the same bytes
      // and decoding can be skipped.
      if (!doc.resource(QTextDocument::ImageResource, QUrl(name)).isNull()) continue;
      QImage image;
      image.loadFromData(cf.property(kPictureData).toByteArray());
      doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
  }
}

}  // namespace valdo::ui
