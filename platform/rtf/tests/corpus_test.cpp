// The corpus made by tests/make-corpus: documents of our own that LibreOffice Writer saved as
// RTF. Each must read without damage and survive a write and a second read unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <variant>

#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "testsupport/sandbox.h"

using namespace valdo::rtf;

namespace {

// The path is built from the RTF_CORPUS_DIR macro, so the tests do not depend on the working
// directory.
std::string Corpus(const std::string& name) {
  return valdo::testsupport::ReadFile(std::filesystem::path(RTF_CORPUS_DIR) / name);
}

// A directory iterator gives entries in no fixed order. Sorting keeps the order of the
// parameterised cases stable and lets HasEveryDocument compare against an alphabetical list.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(RTF_CORPUS_DIR))
    if (entry.path().extension() == ".rtf") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Matches a run's whole text, so a phrase that the reader splits over two runs is not found. The
// pointer leads into doc and is good only while doc lives unchanged. With no match it is null, so
// a test that dereferences the result directly relies on the corpus holding that exact run.
const valdo::rtf::Run* FindRun(const Document& doc, std::string_view text) {
  for (const Paragraph* p : AllParagraphs(doc))
    for (const valdo::rtf::Run& r : p->runs)
      if (r.text == text) return &r;
  return nullptr;
}

// Looks only at the first run of each paragraph: a start that crosses a format change does not
// match, and paragraphs without runs are skipped.
const Paragraph* FindParagraph(const Document& doc, std::string_view start) {
  for (const Paragraph* p : AllParagraphs(doc))
    if (!p->runs.empty() && p->runs[0].text.starts_with(start)) return p;
  return nullptr;
}

// Stricter than FindParagraph: the text must be the paragraph's single run, so an item with mixed
// formatting never matches.
const Paragraph* FindExactParagraph(const Document& doc, std::string_view text) {
  for (const Paragraph* p : AllParagraphs(doc))
    if (p->runs.size() == 1 && p->runs[0].text == text) return p;
  return nullptr;
}

// A null run gives a default Color, so a missing run shows up as a failed comparison instead of a
// crash. An index outside the colour table throws from at().
Color ColorOf(const Document& doc, const valdo::rtf::Run* run) {
  return run ? doc.colors.at(run->format.color) : Color{};
}

class CorpusRoundTrip : public testing::TestWithParam<std::string> {};

// Checks for a fixed point: the model from the first read must equal the model read from our own
// output, and writing that second model must give the same bytes again. The streamed warnings[0]
// is evaluated only when the expectation fails, which is when the vector has an element.
TEST_P(CorpusRoundTrip, ReadWriteReadGivesTheSameModel) {
  std::vector<std::string> warnings;
  const Document first = ReadRtf(Corpus(GetParam()), &warnings);
  EXPECT_TRUE(warnings.empty()) << warnings[0];
  EXPECT_FALSE(first.blocks.empty());
  // Runs with a Western and a Japanese code page, because the declared code page must not change
  // what is read back.
  for (unsigned codePage : {1252u, 932u}) {
    const std::string written = WriteRtf(first, {codePage});
    // The cast matters where char is signed: byte 0xE9 would be -23 there and pass as below 0x80.
    // Output must be pure ASCII, with other characters escaped.
    EXPECT_TRUE(std::all_of(written.begin(), written.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    // The same vector collects the warnings of every read in this test, so it must still be empty
    // after each one.
    const Document second = ReadRtf(written, &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(second, first) << "code page " << codePage;
    EXPECT_EQ(WriteRtf(second, {codePage}), written);
  }
}

// GoogleTest allows only letters, digits and underscores in a case name, so the name is cut at the
// first dot: lists.rtf becomes lists.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTrip, testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

// The round-trip suite runs on whatever files it finds, so a lost document would just drop its
// case. This exact list makes that a failure. A new document has to be added here in sorted
// position.
TEST(Corpus, HasEveryDocument) {
  EXPECT_EQ(CorpusFiles(), (std::vector<std::string>{
                               "formatting.rtf", "hyperlinks.rtf", "japanese.rtf", "lists.rtf",
                               "pictures.rtf", "references.rtf", "tables.rtf"}));
}

TEST(Corpus, Formatting) {
  const Document doc = ReadRtf(Corpus("formatting.rtf"));
  EXPECT_EQ(doc.info.at(0), (std::pair<std::string, std::string>{"title", "Formatting sample"}));
  const Paragraph* heading = FindParagraph(doc, "Requirement overview");
  ASSERT_TRUE(heading);
  EXPECT_EQ(doc.styles.at(heading->format.style).name, "Heading 1");
  EXPECT_TRUE(heading->runs[0].format.bold);
  // Sizes are in half-points: 48 is 24 pt, and the 9 pt Courier run below has 18.
  EXPECT_EQ(heading->runs[0].format.size, 48);

  EXPECT_TRUE(FindRun(doc, "bold")->format.bold);
  EXPECT_TRUE(FindRun(doc, "italic")->format.italic);
  EXPECT_TRUE(FindRun(doc, "underlined")->format.underline);
  EXPECT_TRUE(FindRun(doc, "struck")->format.strike);
  const valdo::rtf::Run* all = FindRun(doc, "all three");
  EXPECT_TRUE(all->format.bold && all->format.italic && all->format.underline);
  const valdo::rtf::Run* courier = FindRun(doc, "Courier 9 pt");
  EXPECT_EQ(doc.fonts.at(courier->format.font).name, "Courier New");
  EXPECT_EQ(courier->format.size, 18);
  EXPECT_EQ(ColorOf(doc, FindRun(doc, "dark red")), (Color{false, 0xC0, 0, 0}));
  EXPECT_EQ(ColorOf(doc, FindRun(doc, "blue")), (Color{false, 0, 0x70, 0xC0}));
  const valdo::rtf::Run* marked = FindRun(doc, "highlighted");
  // The highlight is an index into the same colour table as the text colour.
  EXPECT_EQ(doc.colors.at(marked->format.highlight), (Color{false, 0xFF, 0xFF, 0}));

  EXPECT_EQ(FindParagraph(doc, "Centred")->format.alignment, Alignment::Center);
  EXPECT_EQ(FindParagraph(doc, "Right-aligned")->format.alignment, Alignment::Right);
  EXPECT_EQ(FindParagraph(doc, "Justified")->format.alignment, Alignment::Justify);
  const ParaFormat& hanging = FindParagraph(doc, "Hanging")->format;
  // Indents are in twips, 1440 to the inch: 1134 is 2 cm. The first line is relative to that, so
  // it starts at 1134 - 567 = 567, or 1 cm.
  EXPECT_EQ(hanging.leftIndent, 1134);
  EXPECT_EQ(hanging.firstLineIndent, -567);
  const ParaFormat& spaced = FindParagraph(doc, "Space before")->format;
  EXPECT_EQ(spaced.spaceBefore, 283);
  // With the multiple flag set, line spacing counts in 240ths of a line, so 360 means one and a
  // half lines.
  EXPECT_EQ(spaced.lineSpacing, 360);
  EXPECT_TRUE(spaced.lineSpacingMultiple);
  EXPECT_NE(DocumentToPlainText(doc).find(
                "braces { and }, a backslash \\ here, a line\r\nbreak, an em dash \xE2\x80\x94 an "
                "en dash \xE2\x80\x93 euro \xE2\x82\xAC \xE2\x80\x9Cquotes\xE2\x80\x9D"),
            std::string::npos);
}

TEST(Corpus, Lists) {
  const Document doc = ReadRtf(Corpus("lists.rtf"));
  // Follows a paragraph to its definition: list indexes the document's list table and listLevel,
  // counted from 0, picks the level in it. The text must be a single-run paragraph, or the lookup
  // gives null.
  auto level = [&](std::string_view text) {
    const ParaFormat& f = FindExactParagraph(doc, text)->format;
    return std::make_pair(f.listLevel, doc.lists.at(f.list).levels.at(f.listLevel));
  };
  using L = std::pair<int, ListLevel>;
  EXPECT_EQ(level("first bullet"), (L{0, {NumberFormat::Bullet, 1}}));
  EXPECT_EQ(level("nested bullet"), (L{1, {NumberFormat::Bullet, 1}}));
  EXPECT_EQ(level("step one"), (L{0, {NumberFormat::Decimal, 1}}));
  EXPECT_EQ(level("sub-step a"), (L{1, {NumberFormat::LowerLetter, 1}}));
  EXPECT_EQ(level("third"), (L{0, {NumberFormat::UpperRoman, 3}}));
  // Two numbered lists must stay separate lists, or the second would carry on the first one's
  // numbering.
  EXPECT_NE(FindExactParagraph(doc, "again one")->format.list,
            FindExactParagraph(doc, "step one")->format.list);
  // -1 marks a paragraph that belongs to no list.
  EXPECT_EQ(FindParagraph(doc, "Numbered list")->format.list, -1);
}

TEST(Corpus, Tables) {
  const Document doc = ReadRtf(Corpus("tables.rtf"));
  std::vector<const Table*> tables;
  for (const Block& b : doc.blocks)
    if (const auto* t = std::get_if<Table>(&b)) tables.push_back(t);
  ASSERT_EQ(tables.size(), 2u);
  const Table& first = *tables[0];
  ASSERT_EQ(first.rows.size(), 3u);
  for (const TableRow& row : first.rows) {
    EXPECT_EQ(row.cells.size(), 3u);
    EXPECT_TRUE(row.borders);
  }
  EXPECT_TRUE(first.rows[0].cells[1].paragraphs[0].runs[0].format.bold);
  // The cell with two paragraphs keeps both, and the empty cell in the next row still has one
  // paragraph, without runs.
  EXPECT_EQ(first.rows[1].cells[1].paragraphs.size(), 2u);
  EXPECT_TRUE(first.rows[2].cells[1].paragraphs[0].runs.empty());
  EXPECT_LT(first.rows[0].cells[0].rightEdge, first.rows[0].cells[1].rightEdge);
  EXPECT_EQ(ColorOf(doc, FindRun(doc, "Approved")), (Color{false, 0, 0xB0, 0x50}));
  ASSERT_EQ(tables[1]->rows.size(), 1u);
  EXPECT_FALSE(tables[1]->rows[0].borders);
  EXPECT_EQ(tables[1]->rows[0].cells[1].paragraphs[0].format.alignment, Alignment::Right);
  // In plain text a tab separates cells and a line break ends a row.
  EXPECT_NE(DocumentToPlainText(doc).find("ID\tSummary\tStatus\r\nREQ-001\tThe system"),
            std::string::npos);
}

TEST(Corpus, Pictures) {
  const Document doc = ReadRtf(Corpus("pictures.rtf"));
  std::vector<const Picture*> pictures;
  for (const Paragraph* p : AllParagraphs(doc))
    for (const valdo::rtf::Run& r : p->runs)
      if (r.picture) pictures.push_back(&*r.picture);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0]->format, PictureFormat::Png);
  EXPECT_TRUE(pictures[0]->data.starts_with("\x89PNG\r\n\x1a\n"));
  EXPECT_EQ(pictures[0]->width, 16);
  // The goal width is in twips and the scale in percent. At 96 pixels to the inch a pixel is 15
  // twips, so 32 * 15 = 480.
  EXPECT_EQ(pictures[0]->goalWidth * pictures[0]->scaleX / 100, 480);  // 32 px
  EXPECT_EQ(pictures[1]->format, PictureFormat::Jpeg);
  EXPECT_TRUE(pictures[1]->data.starts_with("\xFF\xD8\xFF"));
  // FF D9 is the JPEG end marker, so this also shows that the data was not cut short.
  EXPECT_TRUE(pictures[1]->data.ends_with("\xFF\xD9"));
}

TEST(Corpus, JapaneseInUnicode) {
  const Document doc = ReadRtf(Corpus("japanese.rtf"));
  const std::string text = DocumentToPlainText(doc);
  EXPECT_TRUE(text.starts_with(
      "\xE8\xA6\x81\xE6\xB1\x82\xE4\xBB\x95\xE6\xA7\x98\xE6\x9B\xB8\xEF\xBC\x9A"));  // 要求仕様書：
  const valdo::rtf::Run* bold = FindRun(doc, "\xE3\x83\xAD\xE3\x82\xB0\xE3\x82\xA4\xE3\x83\xB3\xE6\xA9\x9F"
                                 "\xE8\x83\xBD");  // ログイン機能
  ASSERT_TRUE(bold);
  EXPECT_TRUE(bold->format.bold);
  EXPECT_NE(text.find("\xE2\x91\xA0 \xE2\x91\xA1"), std::string::npos);  // ① ②
  EXPECT_EQ(doc.info.at(0).second,
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE8\xA6\x81\xE6\xB1\x82\xE4\xBB"
            "\x95\xE6\xA7\x98");  // 日本語の要求仕様
}

TEST(Corpus, Hyperlinks) {
  const Document doc = ReadRtf(Corpus("hyperlinks.rtf"));
  EXPECT_EQ(FindRun(doc, "the requirements page")->field,
            "HYPERLINK \"https://example.org/requirements\"");
  EXPECT_EQ(FindRun(doc, "bold")->field, "HYPERLINK \"https://example.org/a?b=1&c=2\"");
  // One link whose text changes format becomes several runs, and each carries the full field
  // instruction.
  EXPECT_EQ(FindRun(doc, " text")->field, FindRun(doc, "bold")->field);
  EXPECT_EQ(FindRun(doc, "mail link")->field, "HYPERLINK \"mailto:team@example.org\"");
  EXPECT_EQ(DocumentToPlainText(doc).substr(0, 46),
            "See the requirements page for details.\r\nA link");
}

}  // namespace
