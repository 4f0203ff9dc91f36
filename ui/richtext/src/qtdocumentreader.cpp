// The model of what a QTextDocument holds.
#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "platform/rtf/document.h"
#include "qtproperties.h"
#include "ui/richtext/qtdocument.h"

namespace valdo::ui {

namespace {

// Circle, square and disc all come out as Bullet through the default case, while an undefined
// style gives None. ListOf compares this result with a stored level's format to tell whether the
// stored list still fits what is shown.
rtf::NumberFormat NumberFormatOf(QTextListFormat::Style style) {
  switch (style) {
    case QTextListFormat::ListDecimal: return rtf::NumberFormat::Decimal;
    case QTextListFormat::ListLowerAlpha: return rtf::NumberFormat::LowerLetter;
    case QTextListFormat::ListUpperAlpha: return rtf::NumberFormat::UpperLetter;
    case QTextListFormat::ListLowerRoman: return rtf::NumberFormat::LowerRoman;
    case QTextListFormat::ListUpperRoman: return rtf::NumberFormat::UpperRoman;
    case QTextListFormat::ListStyleUndefined: return rtf::NumberFormat::None;
    default: return rtf::NumberFormat::Bullet;
  }
}

// A missing property gives the caller's fallback, where intProperty alone would give 0 and look
// like a valid index 0.
int IntProperty(const QTextFormat& f, int property, int fallback) {
  return f.hasProperty(property) ? f.intProperty(property) : fallback;
}

// Walks the Qt document once and builds the model in doc_, which starts with only the caller's
// tables. Indices stored in the Qt formats are tried against those tables first and kept when the
// entry still matches; otherwise an entry is found or added. Read and ReadBetween both move doc_
// out, so a reader serves for one call, and the Qt document must stay alive and unchanged during
// it.
class QtReader {
 public:
  QtReader(const QTextDocument& in, const rtf::Document& tables) : in_(in), doc_(rtf::TablesOf(tables)) {}

  // Only the direct children of the root frame are visited here: a table becomes one table block,
  // another kind of frame is flattened into its paragraphs, and a plain block becomes one
  // paragraph.
  rtf::Document Read() {
    const QTextFrame* root = in_.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* frame = it.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
          doc_.blocks.push_back(Table(*table));
        else
          for (rtf::Paragraph& p : FrameParagraphs(frame->begin())) doc_.blocks.push_back(p);
        continue;
      }
      const QTextBlock block = it.currentBlock();
      if (IsFiller(block)) continue;
      doc_.blocks.push_back(Paragraph(block));
    }
    return std::move(doc_);
  }

  // `before`'s first paragraphs and its last ones, the blocks from `first` to `end` read
  // between them.
  // The blocks kept are moved out of `before`, which is spent.
  rtf::Document ReadBetween(rtf::Document&& before, std::size_t first, std::size_t last, int end) {
    auto& kept = before.blocks;
    doc_.blocks.reserve(first + last + static_cast<std::size_t>(std::max(end - static_cast<int>(first), 0)));
    doc_.blocks.assign(std::make_move_iterator(kept.begin()),
                       std::make_move_iterator(kept.begin() + static_cast<std::ptrdiff_t>(first)));
    for (QTextBlock b = in_.findBlockByNumber(static_cast<int>(first)); b.isValid() && b.blockNumber() < end;
         b = b.next())
      if (!IsFiller(b)) doc_.blocks.push_back(Paragraph(b));
    doc_.blocks.insert(doc_.blocks.end(), std::make_move_iterator(kept.end() - static_cast<std::ptrdiff_t>(last)),
                       std::make_move_iterator(kept.end()));
    return std::move(doc_);
  }

 private:
  // The length of a block counts its separator, so 1 means empty. Once a character is typed into a
  // marked block its length is 2 and it is read as a paragraph, so the text is not lost.
  static bool IsFiller(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kFiller) && block.length() <= 1;
  }

  // Frames inside frames (a table in a cell) become paragraphs: the model has no nesting.
  std::vector<rtf::Paragraph> FrameParagraphs(QTextFrame::iterator it) {
    std::vector<rtf::Paragraph> out;
    for (; !it.atEnd(); ++it) {
      if (QTextFrame* frame = it.currentFrame()) {
        for (rtf::Paragraph& p : FrameParagraphs(frame->begin())) out.push_back(std::move(p));
      } else if (!IsFiller(it.currentBlock())) {
        out.push_back(Paragraph(it.currentBlock()));
      }
    }
    return out;
  }

  // The stored index wins while its table entry still equals the colour shown, so equal entries at
  // different indices stay apart. Without a brush, only a stored automatic colour survives;
  // anything else becomes 0. Recoloured text no longer matches its entry and gets one found or
  // added for the new colour.
  int Color(const QTextCharFormat& cf, int brushProperty, int indexProperty) {
    const int stored = IntProperty(cf, indexProperty, 0);
    const bool storedValid = stored > 0 && static_cast<std::size_t>(stored) < doc_.colors.size();
    const QBrush brush = cf.brushProperty(brushProperty);
    if (!cf.hasProperty(brushProperty) || brush.style() == Qt::NoBrush)
      return storedValid && doc_.colors[stored].automatic ? stored : 0;
    const QColor c = brush.color();
    const rtf::Color wanted{false, static_cast<std::uint8_t>(c.red()),
                            static_cast<std::uint8_t>(c.green()),
                            static_cast<std::uint8_t>(c.blue())};
    if (storedValid && doc_.colors[stored] == wanted) return stored;
    return rtf::FindOrAddColor(doc_, wanted.red, wanted.green, wanted.blue);
  }

  rtf::CharFormat CharFormat(const QTextCharFormat& cf) {
    rtf::CharFormat f;
    const QStringList families = cf.fontFamilies().toStringList();
    const std::string family =
        (families.isEmpty() ? in_.defaultFont().family() : families.first()).toStdString();
    // The stored font index holds only while its entry has the family now shown. After a change of
    // face the name decides, and the font table may grow.
    const int stored = IntProperty(cf, kFontIndex, -1);
    if (stored >= 0 && static_cast<std::size_t>(stored) < doc_.fonts.size() &&
        doc_.fonts[stored].name == family)
      f.font = stored;
    else
      f.font = rtf::FindOrAddFont(doc_, family);
    // When the tables name no default font, the first text read sets it, so the result then
    // depends on where reading starts.
    if (doc_.defaultFont < 0) doc_.defaultFont = f.font;
    const double points = cf.fontPointSize() > 0 ? cf.fontPointSize() : in_.defaultFont().pointSizeF();
    // Sizes are in half points: 10.5 points give 21. The 24 stands for 12 points, used when
    // neither the text nor the document's font has a point size.
    f.size = points > 0 ? static_cast<int>(std::lround(points * 2)) : 24;
    f.bold = cf.fontWeight() >= QFont::DemiBold;
    f.italic = cf.fontItalic();
    f.underline = cf.fontUnderline();
    f.strike = cf.fontStrikeOut();
    f.color = Color(cf, QTextFormat::ForegroundBrush, kColorIndex);
    f.highlight = Color(cf, QTextFormat::BackgroundBrush, kHighlightIndex);
    return f;
  }

  // A stored instruction goes before the anchor, so a field read from RTF keeps its exact wording;
  // an anchor without one, such as a pasted link, gets a new HYPERLINK instruction.
  static std::string Field(const QTextCharFormat& cf) {
    if (cf.hasProperty(kField)) return cf.stringProperty(kField).toStdString();
    if (cf.isAnchor() && !cf.anchorHref().isEmpty())
      return "HYPERLINK \"" + cf.anchorHref().toStdString() + "\"";
    return {};
  }

  rtf::Picture Picture(const QTextImageFormat& image) const {
    rtf::Picture pic;
    // The carried bytes and measures are taken as they are, without encoding the image again, so
    // an unchanged picture reads back identical.
    if (image.hasProperty(kPictureData)) {
      const QByteArray data = image.property(kPictureData).toByteArray();
      pic.data.assign(data.constData(), static_cast<std::size_t>(data.size()));
      pic.format = static_cast<rtf::PictureFormat>(image.intProperty(kPictureFormat));
      pic.width = image.intProperty(kPictureWidth);
      pic.height = image.intProperty(kPictureHeight);
      pic.goalWidth = image.intProperty(kPictureGoalWidth);
      pic.goalHeight = image.intProperty(kPictureGoalHeight);
      pic.scaleX = image.intProperty(kPictureScaleX);
      pic.scaleY = image.intProperty(kPictureScaleY);
      return pic;
    }
    // A picture Qt brought (pasted HTML): stored as PNG at the size shown.
    const QImage qimage =
        in_.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    qimage.save(&buffer, "PNG");
    pic.data.assign(data.constData(), static_cast<std::size_t>(data.size()));
    pic.width = qimage.width();
    pic.height = qimage.height();
    // The size set in the image format counts; where it sets none, the image's own pixel size is
    // used.
    pic.goalWidth = PixelsToTwips(image.width() > 0 ? image.width() : qimage.width());
    pic.goalHeight = PixelsToTwips(image.height() > 0 ? image.height() : qimage.height());
    return pic;
  }

  rtf::ParaFormat ParaFormat(const QTextBlock& block) {
    const QTextBlockFormat bf = block.blockFormat();
    rtf::ParaFormat f;
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    f.alignment = a & Qt::AlignHCenter   ? rtf::Alignment::Center
                  : a & Qt::AlignRight   ? rtf::Alignment::Right
                  : a & Qt::AlignJustify ? rtf::Alignment::Justify
                                         : rtf::Alignment::Left;
    f.rightIndent = PixelsToTwips(bf.rightMargin());
    f.spaceBefore = PixelsToTwips(bf.topMargin());
    f.spaceAfter = PixelsToTwips(bf.bottomMargin());
    switch (bf.lineHeightType()) {
      case QTextBlockFormat::ProportionalHeight:
        // In proportional spacing 240 is a single line: 100 percent gives 240 and 150 percent
        // gives 360. The two cases below store twips instead, positive for a minimum height and
        // negative for an exact one.
        f.lineSpacing = static_cast<int>(std::lround(bf.lineHeight() * 240.0 / 100.0));
        f.lineSpacingMultiple = true;
        break;
      case QTextBlockFormat::MinimumHeight: f.lineSpacing = PixelsToTwips(bf.lineHeight()); break;
      case QTextBlockFormat::FixedHeight: f.lineSpacing = -PixelsToTwips(bf.lineHeight()); break;
      default: f.lineSpacingMultiple = bf.boolProperty(kLineMultipleOnly); break;
    }
    const int style = IntProperty(bf, kStyleIndex, -1);
    // An index past the style table, as text from another document may carry, becomes -1, no
    // style.
    f.style = style < static_cast<int>(doc_.styles.size()) ? style : -1;
    if (QTextList* list = block.textList()) {
      // Must come before the indents, since it sets the listLevel they use: level 0 gives a left
      // indent of 360, level 1 gives 720.
      ListOf(*list, f);
      // Indents Qt does not show; new list items get the usual hanging indent.
      f.leftIndent = IntProperty(bf, kListLeftIndent, 360 * (f.listLevel + 1));
      f.firstLineIndent = IntProperty(bf, kListFirstIndent, -360);
    } else {
      f.leftIndent = PixelsToTwips(bf.leftMargin());
      f.firstLineIndent = PixelsToTwips(bf.textIndent());
    }
    return f;
  }

  // Sets the paragraph's list and level. The stored list is used only if it has that level and the
  // level's format is the one shown, so a bulleted list switched to numbers gets a new model list.
  void ListOf(QTextList& list, rtf::ParaFormat& f) {
    const QTextListFormat lf = list.format();
    const rtf::NumberFormat shown = NumberFormatOf(lf.style());
    const int stored = IntProperty(lf, kListIndex, -1);
    // Qt counts list indents from 1 and the model counts levels from 0. The clamp keeps to the
    // nine levels RTF lists have, and turns an indent of 0 into level 0.
    const int level = std::clamp(IntProperty(lf, kListLevel, lf.indent() - 1), 0, 8);
    if (stored >= 0 && static_cast<std::size_t>(stored) < doc_.lists.size()) {
      const auto& levels = doc_.lists[stored].levels;
      if (static_cast<std::size_t>(level) < levels.size() && levels[level].format == shown) {
        f.list = stored;
        f.listLevel = level;
        return;
      }
    }
    // The Qt list is the key, so all paragraphs of one new list share one model list instead of
    // each starting its own.
    auto it = newLists_.find(&list);
    if (it == newLists_.end()) {
      rtf::List model;
      // Levels up to and including this one are filled, so that listLevel is a valid index: level
      // 2 needs three entries.
      model.levels.assign(static_cast<std::size_t>(level) + 1, rtf::ListLevel{shown, 1});
      // The index is the size of lists before the push_back, so this line must stay ahead of it.
      it = newLists_.emplace(&list, static_cast<int>(doc_.lists.size())).first;
      doc_.lists.push_back(std::move(model));
    }
    f.list = it->second;
    f.listLevel = level;
  }

  rtf::Paragraph Paragraph(const QTextBlock& block) {
    rtf::Paragraph para;
    para.format = ParaFormat(block);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat cf = fragment.charFormat();
      const rtf::CharFormat format = CharFormat(cf);
      const std::string field = Field(cf);
      if (cf.isImageFormat()) {
        // Qt joins neighbouring images of equal format into one fragment with one character for
        // each, so a length of 2 means two pictures.
        for (int i = 0; i < fragment.length(); ++i)
          para.runs.push_back(rtf::Run{{}, format, field, Picture(cf.toImageFormat())});
        continue;
      }
      QString text = fragment.text();
      text.replace(QChar::LineSeparator, QChar('\n'));
      // Without an image format this character has no picture behind it and would show up as stray
      // text.
      text.remove(QChar::ObjectReplacementCharacter);
      para.runs.push_back(rtf::Run{text.toStdString(), format, field, std::nullopt});
    }
    rtf::NormalizeRuns(para);
    return para;
  }

  rtf::Table Table(const QTextTable& table) {
    rtf::Table out;
    const QList<QTextLength> widths = table.format().columnWidthConstraints();
    for (int r = 0; r < table.rows(); ++r) {
      rtf::TableRow row;
      // Row properties travel on the first cell of the row. A row without them, such as one from a
      // table Qt made, gets 0 for left and gap, and borders if the table has any.
      const QTextTableCellFormat first = table.cellAt(r, 0).format().toTableCellFormat();
      row.left = IntProperty(first, kRowLeft, 0);
      row.gap = IntProperty(first, kRowGap, 0);
      row.borders = first.hasProperty(kRowBorders) ? first.boolProperty(kRowBorders)
                                                   : table.format().border() > 0;
      int edge = row.left;
      for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(r, c);
        // For a covered position cellAt returns the merged cell, whose row and column are those of
        // its top left corner; without this test it would be added again for every position it
        // covers.
        if (cell.row() != r || cell.column() != c) continue;  // covered by a merged cell
        int width = 1440;
        if (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
          width = PixelsToTwips(widths[c].rawValue());
        const int stored = IntProperty(cell.format(), kCellRightEdge, 0);
        // Edges must grow from left to right. With the previous edge at 3000, a stored 5000 is
        // kept, but a stored 2000 is dropped and a width of 1440 gives 4440. The minimum of 1
        // keeps a column of no width from repeating an edge.
        edge = stored > edge ? stored : edge + std::max(width, 1);
        rtf::TableCell modelCell;
        modelCell.rightEdge = edge;
        modelCell.paragraphs = FrameParagraphs(cell.begin());
        // A cell whose blocks are all fillers still gets one empty paragraph.
        if (modelCell.paragraphs.empty()) modelCell.paragraphs.emplace_back();
        row.cells.push_back(std::move(modelCell));
      }
      out.rows.push_back(std::move(row));
    }
    return out;
  }

  const QTextDocument& in_;
  rtf::Document doc_;
  std::map<const QTextList*, int> newLists_;
};

}  // namespace

rtf::Document FromQTextDocument(const QTextDocument& doc, const rtf::Document& tables) {
  return QtReader(doc, tables).Read();
}

rtf::Document FromQTextDocument(const QTextDocument& doc, const rtf::Document& tables, rtf::Document&& before,
                                int head, int tail) {
  // The blocks kept must be the paragraphs they were, their indices those of the tables.
  const bool plain = std::all_of(before.blocks.begin(), before.blocks.end(), [](const rtf::Block& b) {
    // A list paragraph forces a full read: newLists_ starts empty in a partial one, so a new list
    // with items inside and outside the span would be split in two.
    const auto* para = std::get_if<rtf::Paragraph>(&b);
    return para && para->format.list < 0;
  });
  // Without a default font in the tables, a partial read would take it from the first changed
  // paragraph rather than the first of the text. Child frames break the match of one block to one
  // paragraph.
  if (!plain || tables.defaultFont < 0 || !(rtf::TablesOf(before) == rtf::TablesOf(tables)) ||
      !doc.rootFrame()->childFrames().isEmpty())
    return FromQTextDocument(doc, tables);
  // Blocks that end before the first change, and blocks that begin after the last one.
  const int length = doc.characterCount();
  const std::size_t n = before.blocks.size();
  std::size_t first = 0, last = 0;
  // Example: "abc", "de", "fgh" with X typed into "de" has 12 characters, head 5 and tail 6. The
  // first block ends at 4 and is kept; the last begins at 8, past 12 - 6, and is kept too; only
  // "dXe" is read. A block beginning exactly at the end of the span is read again, as the
  // separator before it may have changed.
  for (QTextBlock b = doc.begin(); b.isValid() && b.position() + b.length() <= head && first < n; b = b.next()) ++first;
  for (QTextBlock b = doc.lastBlock(); b.isValid() && b.position() > length - tail && first + last < n; b = b.previous())
    ++last;
  const int end = doc.blockCount() - static_cast<int>(last);
  // Kept paragraphs that outnumber the document's blocks cannot be right, so all is read. `before`
  // has not been moved from at this point.
  if (end < static_cast<int>(first)) return FromQTextDocument(doc, tables);
  return QtReader(doc, tables).ReadBetween(std::move(before), first, last, end);
}

}  // namespace valdo::ui
