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

rtf::Document Corpus(const std::string& name) {
  return rtf::ReadRtf(
      testsupport::ReadFile(std::filesystem::path(RTF_CORPUS_DIR) / (name + ".rtf")));
}

std::vector<QTextTable*> Tables(QTextDocument& doc) {
  std::vector<QTextTable*> out;
  for (QTextFrame* frame : doc.rootFrame()->childFrames())
    if (auto* t = qobject_cast<QTextTable*>(frame)) out.push_back(t);
  return out;
}

QTextCharFormat FormatOf(QTextDocument& doc, const QString& text) {
  QTextCursor found = doc.find(text);
  EXPECT_FALSE(found.isNull()) << text.toStdString();
  QTextCursor at(&doc);
  at.setPosition(found.selectionStart() + 1);
  return at.charFormat();
}

class QtRoundTrip : public testing::TestWithParam<std::string> {};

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
  EXPECT_EQ(doc.find("Centred").block().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  const QTextBlock line = doc.find("a line").block();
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
  EXPECT_EQ(nested->format().indent(), 2);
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
  EXPECT_GT(found[0]->format().border(), 0);
  EXPECT_EQ(found[1]->format().border(), 0);

  QTextDocument pictures;
  ToQTextDocument(Corpus("pictures"), pictures);
  int images = 0;
  for (QTextBlock b = pictures.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().charFormat().isImageFormat()) continue;
      const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
      const QImage shown =
          pictures.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
      EXPECT_EQ(shown.size(), QSize(16, 12));
      EXPECT_GT(image.width(), 0);
      ++images;
    }
  EXPECT_EQ(images, 2);

  QTextDocument links;
  ToQTextDocument(Corpus("hyperlinks"), links);
  const QTextCharFormat link = FormatOf(links, "requirements page");
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref(), "https://example.org/requirements");
}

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
  EXPECT_EQ(runs[0].format.size, 22);
  EXPECT_TRUE(runs[1].format.bold);
  EXPECT_EQ(model.colors.at(runs[1].format.color), (rtf::Color{false, 1, 2, 3}));
  EXPECT_EQ(paras[1]->format.list, 0);
  EXPECT_EQ(model.lists.at(0).levels.at(0).format, rtf::NumberFormat::Decimal);
  EXPECT_EQ(paras[1]->format.leftIndent, 360);
  EXPECT_EQ(paras[1]->format.firstLineIndent, -360);
  const auto table = std::find_if(model.blocks.begin(), model.blocks.end(), [](const auto& b) {
    return std::holds_alternative<rtf::Table>(b);
  });
  ASSERT_NE(table, model.blocks.end());
  const auto& row = std::get<rtf::Table>(*table).rows.at(0);
  ASSERT_EQ(row.cells.size(), 2u);
  EXPECT_LT(row.cells[0].rightEdge, row.cells[1].rightEdge);
}

TEST(QtDocument, EmptyModelIsAnEmptyDocument) {
  QTextDocument doc;
  ToQTextDocument(rtf::Document{}, doc);
  EXPECT_TRUE(doc.isEmpty());
  EXPECT_TRUE(FromQTextDocument(doc, rtf::Document{}).blocks.empty());
}

}  // namespace
