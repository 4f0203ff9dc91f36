/*
 * Checks the conversion between the RTF model and a QTextDocument, in both directions and as an
 * update in place. Corpus files go to Qt and back and must give an equal model, while separate
 * tests look at what Qt itself then holds: formats, lists, tables, pictures and links. The update
 * tests build the same wanted text twice, once by changing a shown document and once from nothing,
 * and compare the two block by block. They also watch the document's change signal, to prove that
 * paragraphs before the first difference are not touched.
 */
#include "ui/richtext/qtdocument.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "platform/rtf/reader.h"
#include "testsupport/sandbox.h"

using namespace valdo;
using namespace valdo::ui;

namespace {

// Parses a corpus file given by its bare name; the folder comes from the build and the extension
// is added here.
rtf::Document Corpus(const std::string& name) {
  return rtf::ReadRtf(
      testsupport::ReadFile(std::filesystem::path(RTF_CORPUS_DIR) / (name + ".rtf")));
}

// Looks at the direct children of the root frame, so a table nested in another table's cell would
// not be returned.
std::vector<QTextTable*> Tables(QTextDocument& doc) {
  std::vector<QTextTable*> out;
  for (QTextFrame* frame : doc.rootFrame()->childFrames())
    if (auto* t = qobject_cast<QTextTable*>(frame)) out.push_back(t);
  return out;
}

// A cursor reports the format of the character before it. The position is therefore one past the
// start of the match; at the start itself it would give the format of the preceding text.
QTextCharFormat FormatOf(QTextDocument& doc, const QString& text) {
  QTextCursor found = doc.find(text);
  EXPECT_FALSE(found.isNull()) << text.toStdString();
  QTextCursor at(&doc);
  at.setPosition(found.selectionStart() + 1);
  return at.charFormat();
}

class QtRoundTrip : public testing::TestWithParam<std::string> {};

// Compares whole models, so a property lost on the way to Qt or on the way back fails here,
// whichever direction dropped it.
TEST_P(QtRoundTrip, ModelThroughQtAndBackIsUnchanged) {
  const rtf::Document model = Corpus(GetParam());
  QTextDocument doc;
  ToQTextDocument(model, doc);
  EXPECT_EQ(FromQTextDocument(doc, model), model);
}

INSTANTIATE_TEST_SUITE_P(Corpus, QtRoundTrip,
                         testing::Values("formatting", "hyperlinks", "japanese", "lists",
                                         "pictures", "references", "tables"));

TEST(QtDocument, ShowsFormatsAsQtDoes) {
  QTextDocument doc;
  ToQTextDocument(Corpus("formatting"), doc);
  EXPECT_EQ(FormatOf(doc, "bold").fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatOf(doc, "italic").fontItalic());
  EXPECT_TRUE(FormatOf(doc, "struck").fontStrikeOut());
  const QTextCharFormat courier = FormatOf(doc, "Courier 9 pt");
  EXPECT_EQ(courier.fontFamilies().toStringList(), QStringList{"Courier New"});
  EXPECT_DOUBLE_EQ(courier.fontPointSize(), 9.0);
  EXPECT_EQ(FormatOf(doc, "dark red").foreground().color(), QColor(0xC0, 0, 0));
  EXPECT_EQ(FormatOf(doc, "highlighted").background().color(), QColor(0xFF, 0xFF, 0));
  // The mask drops the vertical flags, which may be set beside the horizontal one.
  EXPECT_EQ(doc.find("Centred").block().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  const QTextBlock line = doc.find("a line").block();
  // A line break inside a paragraph must stay a separator within one block and not start a second
  // block.
  EXPECT_TRUE(line.text().contains(QChar::LineSeparator));
}

TEST(QtDocument, ListsTablesPicturesAndLinks) {
  QTextDocument lists;
  ToQTextDocument(Corpus("lists"), lists);
  QTextList* bullets = lists.find("first bullet").block().textList();
  ASSERT_TRUE(bullets);
  EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
  QTextList* nested = lists.find("nested bullet").block().textList();
  ASSERT_TRUE(nested);
  // Indent counts levels from 1, so 2 is a list inside another.
  EXPECT_EQ(nested->format().indent(), 2);
  // itemNumber counts from zero, which makes the third step number 2.
  EXPECT_EQ(lists.find("step three").block().textList()->itemNumber(
                lists.find("step three").block()),
            2);
  EXPECT_EQ(lists.find("sub-step b").block().textList()->format().style(),
            QTextListFormat::ListLowerAlpha);

  QTextDocument tables;
  ToQTextDocument(Corpus("tables"), tables);
  const auto found = Tables(tables);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->rows(), 3);
  EXPECT_EQ(found[0]->columns(), 3);
  EXPECT_EQ(found[0]->cellAt(1, 0).firstCursorPosition().block().text(), "REQ-001");
  // The corpus has a table with borders and one without; both must be told apart after the
  // conversion.
  EXPECT_GT(found[0]->format().border(), 0);
  EXPECT_EQ(found[1]->format().border(), 0);

  QTextDocument pictures;
  ToQTextDocument(Corpus("pictures"), pictures);
  int images = 0;
  for (QTextBlock b = pictures.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().charFormat().isImageFormat()) continue;
      const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
      // The picture's pixels are stored as a document resource under the image's name. The 16 by
      // 12 checked here is the decoded size; the width in the format is the size for display and
      // need only be positive.
      const QImage shown =
          pictures.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
      EXPECT_EQ(shown.size(), QSize(16, 12));
      EXPECT_GT(image.width(), 0);
      ++images;
    }
  // The count makes sure that the loop met the pictures at all, as its checks would pass unseen on
  // a document without any.
  EXPECT_EQ(images, 2);

  QTextDocument links;
  ToQTextDocument(Corpus("hyperlinks"), links);
  const QTextCharFormat link = FormatOf(links, "requirements page");
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref(), "https://example.org/requirements");
}

// Builds the text with Qt's own cursor, as an editor does, and converts it with an empty model as
// the second argument, so the fonts, colours and lists checked below must come from the Qt
// document.
TEST(QtDocument, TextMadeInQtBecomesModelText) {
  QTextDocument doc;
  doc.setDefaultFont(QFont("DejaVu Sans", 11));
  QTextCursor cursor(&doc);
  cursor.insertText("plain ");
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setForeground(QColor(1, 2, 3));
  cursor.insertText("bold", bold);
  cursor.insertBlock();
  QTextListFormat numbered;
  numbered.setStyle(QTextListFormat::ListDecimal);
  cursor.createList(numbered);
  cursor.insertText("item");
  cursor.insertBlock();
  cursor.insertTable(1, 2);
  const rtf::Document model = FromQTextDocument(doc, rtf::Document{});
  ASSERT_EQ(model.fonts.size(), 1u);
  EXPECT_EQ(model.fonts[0].name, "DejaVu Sans");
  const auto paras = rtf::AllParagraphs(model);
  ASSERT_GE(paras.size(), 4u);
  const auto& runs = paras[0]->runs;
  ASSERT_EQ(runs.size(), 2u);
  // Sizes in the model are half points: the default font of 11 points gives 22.
  EXPECT_EQ(runs[0].format.size, 22);
  EXPECT_TRUE(runs[1].format.bold);
  EXPECT_EQ(model.colors.at(runs[1].format.color), (rtf::Color{false, 1, 2, 3}));
  EXPECT_EQ(paras[1]->format.list, 0);
  EXPECT_EQ(model.lists.at(0).levels.at(0).format, rtf::NumberFormat::Decimal);
  // A hanging indent in twips: the text stands 360 in, a quarter inch, and the first line goes
  // back by 360, so the number sits at the margin.
  EXPECT_EQ(paras[1]->format.leftIndent, 360);
  EXPECT_EQ(paras[1]->format.firstLineIndent, -360);
  const auto table = std::find_if(model.blocks.begin(), model.blocks.end(), [](const auto& b) {
    return std::holds_alternative<rtf::Table>(b);
  });
  ASSERT_NE(table, model.blocks.end());
  const auto& row = std::get<rtf::Table>(*table).rows.at(0);
  ASSERT_EQ(row.cells.size(), 2u);
  // Right edges are measured from the table's side and not per cell, so they must grow from one
  // cell to the next.
  EXPECT_LT(row.cells[0].rightEdge, row.cells[1].rightEdge);
}

// Qt keeps one block even in an empty document; the way back must give no blocks rather than one
// empty paragraph.
TEST(QtDocument, EmptyModelIsAnEmptyDocument) {
  QTextDocument doc;
  ToQTextDocument(rtf::Document{}, doc);
  EXPECT_TRUE(doc.isEmpty());
  EXPECT_TRUE(FromQTextDocument(doc, rtf::Document{}).blocks.empty());
}


// --- A document brought up to another model in the paragraphs that differ.

// Text and formats of every block and fragment, and the blocks' own character formats.
void ExpectSameQt(const QTextDocument& got, const QTextDocument& want) {
  // A fatal check, because the loop below runs on the validity of one side alone and would walk
  // past the end of the other.
  ASSERT_EQ(got.blockCount(), want.blockCount());
  for (QTextBlock g = got.begin(), w = want.begin(); g.isValid(); g = g.next(), w = w.next()) {
    SCOPED_TRACE("block " + std::to_string(g.blockNumber()) + " " + w.text().toStdString());
    EXPECT_EQ(g.text(), w.text());
    EXPECT_TRUE(g.blockFormat() == w.blockFormat());
    // An empty paragraph has no fragment to compare, so its character format shows up only here.
    EXPECT_TRUE(g.charFormat() == w.charFormat());
    auto gi = g.begin(), wi = w.begin();
    for (; !gi.atEnd() && !wi.atEnd(); ++gi, ++wi) {
      EXPECT_EQ(gi.fragment().text(), wi.fragment().text());
      EXPECT_TRUE(gi.fragment().charFormat() == wi.fragment().charFormat()) << wi.fragment().text().toStdString();
    }
    // The loop ends with the shorter side; this catches fragments left over on the other.
    EXPECT_TRUE(gi.atEnd() && wi.atEnd()) << "as many fragments";
  }
}

// Wraps a body in a small RTF file. The colour table opens with an empty entry 0, so \cf1 in a
// body is the red; \fs20 is 10 points.
std::string Rtf(const std::string& body, const std::string& fonts = "{\\f0 Arial;}") {
  return "{\\rtf1\\ansi{\\fonttbl" + fonts + "}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 " + body + "}";
}

const std::string kFive = "one\\par two {\\b bold}\\par three\\par four\\par five";

struct UpdateCase {
  const char* name;
  std::string shown, wanted;
  bool inPlace;  // false: the caller builds it whole, the document stays as it was
  int firstChanged;  // the first block the update may touch
};

class Update : public testing::TestWithParam<UpdateCase> {};

// One document is updated in place, a second stays as first shown, and a third is built whole from
// the wanted text. An accepted update must equal the third, a refused one the second.
TEST_P(Update, GivesWhatAWholeBuildGivesTouchingOnlyTheParagraphsThatDiffer) {
  const UpdateCase& c = GetParam();
  const rtf::Document shown = rtf::ReadRtf(c.shown), wanted = rtf::ReadRtf(c.wanted);
  QTextDocument updated, before, whole;
  ToQTextDocument(shown, updated);
  ToQTextDocument(shown, before);
  ToQTextDocument(wanted, whole);
  // The case may name a block past the last, as "Same" does with 5 for blocks 0 to 4. The limit is
  // then the end of the text, so no change is allowed in front of it.
  const int firstPosition = c.firstChanged < updated.blockCount()
                                ? updated.findBlockByNumber(c.firstChanged).position()
                                : updated.characterCount() - 1;
  // Starts beyond every valid position, so an update that changes nothing passes. The signal is
  // connected after the first build, and so only the update's own changes lower the value.
  int touched = updated.characterCount();
  QObject::connect(&updated, &QTextDocument::contentsChange,
                   [&](int from, int, int) { touched = std::min(touched, from); });
  EXPECT_EQ(UpdateQTextDocument(shown, wanted, updated), c.inPlace);
  if (!c.inPlace) {
    ExpectSameQt(updated, before);
    return;
  }
  ExpectSameQt(updated, whole);
  EXPECT_EQ(FromQTextDocument(updated, wanted), wanted);
  EXPECT_GE(touched, firstPosition) << "the paragraphs before the first that differs are left alone";
}

// Changed, added and removed paragraphs are to be handled in place. An insertion before the first
// paragraph, a different font table, a list or a table must be refused. Appending counts from
// block 4, since the new paragraph starts at the end of the last one. The lambda turns each name
// into a test name, so names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Update,
    testing::Values(
        UpdateCase{"Same", Rtf(kFive), Rtf(kFive), true, 5},
        UpdateCase{"FirstChanged", Rtf(kFive), Rtf("ONE " + kFive.substr(4)), true, 0},
        UpdateCase{"LastChanged", Rtf(kFive), Rtf(kFive + " and more"), true, 4},
        UpdateCase{"OneAppended", Rtf(kFive), Rtf(kFive + "\\par six"), true, 4},
        UpdateCase{"MiddleRemoved", Rtf(kFive), Rtf("one\\par two {\\b bold}\\par four\\par five"), true, 1},
        UpdateCase{"LastTwoRemoved", Rtf(kFive), Rtf("one\\par two {\\b bold}\\par three"), true, 2},
        UpdateCase{"TwoInsertedInTheMiddle", Rtf(kFive),
                   Rtf("one\\par two {\\b bold}\\par new\\par {\\i newer}\\par three\\par four\\par five"), true, 1},
        UpdateCase{"ChangedAndOneMore", Rtf(kFive), Rtf("one\\par two\\par {\\cf1 red}\\par three\\par four\\par five"),
                   true, 1},
        UpdateCase{"TheLastRunBoldBeforeAnEmptyParagraph", Rtf("one\\par two\\par\\par three"),
                   Rtf("one\\par two {\\b bold}\\par\\par three"), true, 1},
        UpdateCase{"TheLastRunBoldBeforeTwoEmptyParagraphs", Rtf("one\\par two\\par\\par\\par three"),
                   Rtf("one\\par two {\\b bold}\\par\\par\\par three"), true, 1},
        UpdateCase{"AnEmptyParagraphFilled", Rtf("one\\par\\par three"), Rtf("one\\par {\\b two}\\par three"), true, 1},
        UpdateCase{"ALineBreak", Rtf(kFive), Rtf("one\\par two\\line {\\b bold}\\par three\\par four\\par five"), true,
                   1},
        UpdateCase{"FirstAndLastChanged", Rtf(kFive), Rtf("ONE\\par two {\\b bold}\\par three\\par four\\par FIVE"),
                   true, 0},
        UpdateCase{"InsertedBeforeTheFirst", Rtf(kFive), Rtf("zero\\par " + kFive), false, 0},
        UpdateCase{"AllButTheLastRemoved", Rtf(kFive), Rtf("five"), false, 0},
        UpdateCase{"OtherFonts", Rtf(kFive), Rtf(kFive + "x", "{\\f0 Arial;}{\\f1 Courier New;}"), false, 0},
        UpdateCase{"AList", Rtf(kFive), Rtf("one\\par {\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}two\\par three"),
                   false, 0},
        UpdateCase{"ATable", Rtf(kFive), Rtf("one\\par\\trowd\\cellx1000 a\\cell\\row\\pard five"), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
