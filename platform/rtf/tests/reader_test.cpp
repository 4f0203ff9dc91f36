/*
 * Feeds small RTF literals to the reader and checks what comes out. One table of cases goes
 * through RtfToPlainText and compares UTF-8 text; the remaining tests call ReadRtf and look into
 * the Document: its font, colour, style and list tables, and its blocks of paragraphs and tables.
 * Formats refer to those tables by index, so many expectations show a number from the source, such
 * as \f5 or \s3, turned into a position. Literals hold doubled backslashes for C++, and bytes
 * above 0x7F stand for code page text in the input and for UTF-8 in the expected values.
 */
#include "platform/rtf/reader.h"

#include <gtest/gtest.h>

#include <variant>

#include "platform/rtf/plaintext.h"

using namespace valdo::rtf;

namespace {

// The result refers to a paragraph owned by doc, so doc must outlive it, while the list
// AllParagraphs returns may go at once. An index past the end throws through at(), which fails the
// test instead of reading beyond the list.
const Paragraph& Para(const Document& doc, std::size_t i) { return *AllParagraphs(doc).at(i); }

// A row is one RTF source and the text it must give. The name becomes part of the generated test
// name, so it has to be unique and made of letters, digits and underscores.
struct TextCase {
  const char* name;
  std::string rtf;
  std::string text;  // plain text expected
};

class ReaderText : public testing::TestWithParam<TextCase> {};

TEST_P(ReaderText, GivesThePlainText) {
  EXPECT_EQ(RtfToPlainText(GetParam().rtf), GetParam().text);
}

// The Japanese rows are written the way the platform's rich edit control writes them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderText,
    testing::Values(
        TextCase{"shift_jis_in_ansicpg932",
                 "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 "
                 "\\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
                 "\\f0\\fs18 \\'93\\'fa\\'96\\'7b\\'8c\\'ea\\'82\\'cc\\'83\\'65\\'83\\'4c\\'83"
                 "\\'58\\'83\\'67ABC\\par}",
                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3"
                 "\x82\xB9\xE3\x83\x88" "ABC"},
        TextCase{"shift_jis_trail_byte_as_plain_character",
                 "{\\rtf1\\ansi\\ansicpg932 \\'83\\\\\\'83@}", "\xE3\x82\xBD\xE3\x82\xA1"},
        TextCase{"font_charset_beats_ansicpg",
                 "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                 "{\\f1\\fnil\\fcharset128 Gothic;}}\\f0 \\'e9 \\f1 \\'93\\'fa}",
                 "\xC3\xA9 \xE6\x97\xA5"},
        TextCase{"ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}",
                 "\xD0\x9F\xD1\x80\xD0\xB8"},
        TextCase{"unicode_with_default_skip", "{\\rtf1 \\u26085?\\u26412?}",
                 "\xE6\x97\xA5\xE6\x9C\xAC"},
        TextCase{"unicode_skips_hex_fallback", "{\\rtf1\\uc2 \\u26085\\'93\\'fa!}",
                 "\xE6\x97\xA5!"},
        TextCase{"unicode_without_fallback", "{\\rtf1\\uc0 \\u26085 x}", "\xE6\x97\xA5x"},
        TextCase{"unicode_negative_and_surrogates", "{\\rtf1 \\u-3? \\u-10179?\\u-8704?}",
                 "\xEF\xBF\xBD \xF0\x9F\x98\x80"},
        TextCase{"uc_is_scoped_to_its_group", "{\\rtf1 {\\uc2 \\u26085??}\\u26412?x}",
                 "\xE6\x97\xA5\xE6\x9C\xAC" "x"},
        TextCase{"escapes_and_symbols",
                 "{\\rtf1 \\{a\\}\\\\b\\~c\\_d\\-e\\emdash\\endash\\lquote\\rquote"
                 "\\ldblquote\\rdblquote\\bullet\\tab f\\line g}",
                 "{a}\\b\xC2\xA0" "c\xE2\x80\x91" "de\xE2\x80\x94\xE2\x80\x93\xE2\x80\x98\xE2"
                 "\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2\tf\r\ng"},
        TextCase{"source_line_ends_are_not_text", "{\\rtf1 a\r\nb\\\nc\\par d}",
                 "ab\r\nc\r\nd"},
        TextCase{"eight_bit_text_in_the_code_page", "{\\rtf1\\ansi \xE9t\xE9}",
                 "\xC3\xA9t\xC3\xA9"},
        TextCase{"destinations_are_not_text",
                 "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                 "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\creatim\\yr2001}}"
                 "{\\*\\generator X;}{\\header H}{\\footnote F}{\\*\\unknowndest Z}"
                 "{\\listtext 1.\\tab}{\\*\\pn{\\pntxta .}}{\\nonshppict{\\pict\\wmetafile8 00}}"
                 "text}",
                 "text"},
        TextCase{"unknown_words_are_skipped", "{\\rtf1 a\\foo b\\bar12 c\\baz-3 d}", "abcd"},
        TextCase{"field_result_is_text",
                 "{\\rtf1 {\\field{\\*\\fldinst {HYPERLINK \"x\"}}{\\fldrslt {link}}} end}",
                 "link end"},
        TextCase{"upr_reads_the_unicode_part",
                 "{\\rtf1 {\\upr{ansi ?}{\\*\\ud{\\u26085?}}}}", "\xE6\x97\xA5"},
        TextCase{"table_cells_and_rows",
                 "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
                 "\\trowd\\cellx1000\\cellx2000\\intbl c\\cell d\\cell\\row\\pard after\\par}",
                 "a\tb\r\nc\td\r\nafter"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, CharacterFormats) {
  // \deff1 and \f5 are font numbers, which need not be consecutive. The colour table opens with a
  // bare semicolon, which is an entry too, so \cf1 means red and \highlight2 means blue.
  Document doc = ReadRtf(
      "{\\rtf1\\deff1{\\fonttbl{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}{\\f5\\froman Times;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "plain {\\b bold}{\\i italic}{\\ul under}{\\ulw words}{\\strike gone}{\\f5\\fs40 big}"
      "{\\cf1 red}{\\highlight2 marked}{\\b\\b0 off}{\\ul\\ulnone none}{\\cf99 bad}\\par}");
  ASSERT_EQ(doc.fonts.size(), 2u);
  EXPECT_EQ(doc.fonts[0], (Font{"Arial", 0, "swiss", 2}));
  // Font number 1 is the first table entry, so the default font is index 0.
  EXPECT_EQ(doc.defaultFont, 0);
  ASSERT_EQ(doc.colors.size(), 3u);
  // The empty first entry stands for the automatic colour, the one a format with colour 0 refers
  // to.
  EXPECT_TRUE(doc.colors[0].automatic);
  EXPECT_EQ(doc.colors[1], (Color{false, 255, 0, 0}));
  // Runs of one format merge: "under" and "words", and the plain ones at the end.
  CharFormat plain{0, 24, false, false, false, false, 0, 0};
  // Gives the plain format with one change, so that a row in the list below shows just what its
  // control word must alter. The copy is captured by value and stays untouched between calls.
  auto with = [plain](auto change) {
    CharFormat f = plain;
    change(f);
    return f;
  };
  const std::vector<std::pair<std::string, CharFormat>> expected = {
      {"plain ", plain},
      {"bold", with([](CharFormat& f) { f.bold = true; })},
      {"italic", with([](CharFormat& f) { f.italic = true; })},
      {"underwords", with([](CharFormat& f) { f.underline = true; })},
      {"gone", with([](CharFormat& f) { f.strike = true; })},
      {"big", with([](CharFormat& f) { f.font = 1, f.size = 40; })},
      {"red", with([](CharFormat& f) { f.color = 1; })},
      {"marked", with([](CharFormat& f) { f.highlight = 2; })},
      {"offnonebad", plain},
  };
  std::vector<std::pair<std::string, CharFormat>> actual;
  // Text and format are compared here; the field and picture of a run are left out.
  for (const auto& run : Para(doc, 0).runs) actual.emplace_back(run.text, run.format);
  EXPECT_EQ(actual, expected);
}

TEST(Reader, DoubleByteTextTakesTheAssociatedFontAndBold) {
  // How LibreOffice marks East Asian text: \dbch with \af and \ab.
  Document doc = ReadRtf(
      "{\\rtf1{\\fonttbl{\\f0 Liberation Serif;}{\\f4 IPAexGothic;}}\\rtlch\\af0\\ab "
      "\\ltrch\\f0\\dbch\\af4 {\\dbch \\u26085?}{\\dbch\\ab\\dbch \\u26412?}"
      "{\\loch x}{\\dbch\\ab\\loch y}}");
  const auto& runs = Para(doc, 0).runs;
  ASSERT_EQ(runs.size(), 3u);
  // \af4 is the second font in the table, hence index 1, although \f0 is the regular font in
  // force.
  EXPECT_EQ(runs[0].format.font, 1);
  // The \ab seen earlier came under \rtlch, so it must not make this character bold.
  EXPECT_FALSE(runs[0].format.bold);
  EXPECT_EQ(runs[1].format.font, 1);
  // Here \ab follows \dbch and does count.
  EXPECT_TRUE(runs[1].format.bold);
  EXPECT_EQ(runs[2].text, "xy");  // single-byte text keeps the regular font and bold
  EXPECT_EQ(runs[2].format.font, 0);
  EXPECT_FALSE(runs[2].format.bold);
}

TEST(Reader, ParagraphFormatsAndStyles) {
  Document doc = ReadRtf(
      "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s3\\sbasedon0 Heading 1;}{\\*\\cs7 Strong;}}"
      "\\pard\\s3\\qc\\li720\\ri360\\fi-360\\sb120\\sa240\\sl360\\slmult1 one\\par"
      "\\pard\\qr two\\par\\pard\\qj\\sl-300 three\\par\\pard four}");
  ASSERT_EQ(doc.styles.size(), 3u);
  // The entry sits at index 1 although its number is 3. \sbasedon0 leaves no trace in the name.
  EXPECT_EQ(doc.styles[1], (Style{"Heading 1", false}));
  // \cs marks a character style, which shares one table with the paragraph styles.
  EXPECT_EQ(doc.styles[2], (Style{"Strong", true}));
  ASSERT_EQ(doc.blocks.size(), 4u);
  ParaFormat one;
  one.alignment = Alignment::Center;
  one.leftIndent = 720;
  one.rightIndent = 360;
  one.firstLineIndent = -360;
  one.spaceBefore = 120;
  one.spaceAfter = 240;
  // With \slmult1 the value is a multiple counted in 240ths of a line: 360 means one and a half
  // lines.
  one.lineSpacing = 360;
  one.lineSpacingMultiple = true;
  // The paragraph says \s3, and the model holds the index of that style, 1.
  one.style = 1;
  EXPECT_EQ(Para(doc, 0).format, one);
  EXPECT_EQ(Para(doc, 1).format.alignment, Alignment::Right);
  EXPECT_EQ(Para(doc, 2).format.alignment, Alignment::Justify);
  // A negative \sl keeps its sign, which is how RTF tells an exact line height from a minimum one.
  EXPECT_EQ(Para(doc, 2).format.lineSpacing, -300);
  // \pard must clear everything the earlier paragraphs set, the line spacing of -300 included.
  EXPECT_EQ(Para(doc, 3).format, ParaFormat{});
  EXPECT_EQ(Para(doc, 3).runs.at(0).text, "four");
}

TEST(Reader, ListTableAndOverrides) {
  Document doc = ReadRtf(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}"
      "{\\listlevel\\levelnfc4\\levelstartat3{\\leveltext\\'02\\'01.;}}\\listid7}"
      "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid9}}"
      "{\\*\\listoverridetable{\\listoverride\\listid9\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid7\\listoverridecount0\\ls2}}"
      "\\pard\\ls2\\ilvl0 {\\listtext\\'95\\tab}bullet\\par"
      "\\pard\\ls2\\ilvl1 letter\\par\\pard\\ls1 number\\par\\pard\\ls5 unknown\\par}");
  ASSERT_EQ(doc.lists.size(), 2u);
  // The order follows the overrides, not the list table: \ls1 names list id 9, which stands second
  // in the table but comes first here. Its level has no \levelstartat and so starts at 1.
  EXPECT_EQ(doc.lists[0], (List{{{NumberFormat::Decimal, 1}}}));
  EXPECT_EQ(doc.lists[1],
            (List{{{NumberFormat::Bullet, 1}, {NumberFormat::LowerLetter, 3}}}));
  // \ls2 is the second override, so the index is 1.
  EXPECT_EQ(Para(doc, 0).format.list, 1);
  // The \listtext group is a ready-made label for readers without list support. Taking it as text
  // would put the bullet into the paragraph twice.
  EXPECT_EQ(Para(doc, 0).runs.at(0).text, "bullet");
  EXPECT_EQ(Para(doc, 1).format.listLevel, 1);
  EXPECT_EQ(Para(doc, 2).format.list, 0);
  // \ls5 has no override, and the paragraph ends up in no list, which -1 stands for.
  EXPECT_EQ(Para(doc, 3).format.list, -1);
}

TEST(Reader, OldStyleNumberingBecomesLists) {
  // The form the platform's rich edit control writes.
  Document doc = ReadRtf(
      "{\\rtf1{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec"
      "{\\pntxta.}}\\fi-360\\li360 one\\par{\\pntext 2.\\tab}two\\par\\pard plain\\par"
      "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}bullet\\par}");
  // The two \pn groups give two lists although four paragraphs follow: "two" has a \pntext label
  // but no \pn of its own.
  ASSERT_EQ(doc.lists.size(), 2u);
  EXPECT_EQ(doc.lists[0], (List{{{NumberFormat::Decimal, 1}}}));
  EXPECT_EQ(doc.lists[1], (List{{{NumberFormat::Bullet, 1}}}));
  EXPECT_EQ(Para(doc, 0).format.list, 0);
  // No \pard stands between "one" and "two", so the numbering carries on in the same list.
  EXPECT_EQ(Para(doc, 1).format.list, 0);
  // The label "2." and its tab in \pntext are not text.
  EXPECT_EQ(Para(doc, 1).runs.at(0).text, "two");
  // \pard ends the numbering, and the next \pn group then opens a new list at index 1.
  EXPECT_EQ(Para(doc, 2).format.list, -1);
  EXPECT_EQ(Para(doc, 3).format.list, 1);
}

TEST(Reader, TablesKeepCellsEdgesAndBorders) {
  Document doc = ReadRtf(
      "{\\rtf1 before\\par"
      "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\cellx1000\\cellx3000"
      "\\pard\\intbl {\\b a}\\par second\\cell\\pard\\intbl b\\cell\\row"
      "\\trowd\\cellx1000\\clbrdrb\\brdrnone\\cellx3000\\pard\\intbl c\\cell\\cell\\row"
      "\\pard after\\par}");
  // Both rows land in one table block between the two body paragraphs, since no other paragraph
  // separates them.
  ASSERT_EQ(doc.blocks.size(), 3u);
  const Table& table = std::get<Table>(doc.blocks[1]);
  ASSERT_EQ(table.rows.size(), 2u);
  const TableRow& r0 = table.rows[0];
  EXPECT_EQ(r0.left, -108);
  EXPECT_EQ(r0.gap, 108);
  // One cell edge with a drawn border is enough to mark the row: \clbrdrt\brdrs stands on the
  // first cell alone.
  EXPECT_TRUE(r0.borders);
  ASSERT_EQ(r0.cells.size(), 2u);
  EXPECT_EQ(r0.cells[0].rightEdge, 1000);
  EXPECT_EQ(r0.cells[1].rightEdge, 3000);
  // \cell closes the paragraph in progress, so one \par and one \cell give two paragraphs.
  ASSERT_EQ(r0.cells[0].paragraphs.size(), 2u);
  EXPECT_TRUE(r0.cells[0].paragraphs[0].runs.at(0).format.bold);
  EXPECT_EQ(r0.cells[0].paragraphs[1].runs.at(0).text, "second");
  // \brdrnone names an edge but draws nothing, so it must not count as a border.
  EXPECT_FALSE(table.rows[1].borders);
  ASSERT_EQ(table.rows[1].cells.size(), 2u);
  // Two \cell words in a row leave the second cell empty, yet it still holds one paragraph without
  // runs.
  EXPECT_TRUE(table.rows[1].cells[1].paragraphs.at(0).runs.empty());
  EXPECT_EQ(std::get<Paragraph>(doc.blocks[2]).runs.at(0).text, "after");
}

TEST(Reader, PicturesPngJpegAndBinary) {
  // The eight bytes of the PNG signature contain no zero byte, so an ordinary literal carries them
  // whole.
  const std::string png = "\x89PNG\r\n\x1a\n";
  Document doc = ReadRtf(
      "{\\rtf1 a{\\*\\shppict{\\pict{\\*\\picprop x}\\pngblip\\picw16\\pich12\\picwgoal240"
      "\\pichgoal180\\picscalex50\\picscaley200 89504e47 0d0a\r\n1a0a}}"
      "{\\nonshppict{\\pict\\wmetafile8 0100}}b{\\pict\\jpegblip\\bin3 \xFF\xD8\xFF}"
      "{\\pict\\wmetafile8 0100}c}");
  const auto& runs = Para(doc, 0).runs;
  // Five runs remain because both metafile pictures are dropped, the one inside \nonshppict and
  // the one standing free.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "a");
  ASSERT_TRUE(runs[1].picture);
  // The space and the line end among the hex digits are skipped. After the data come the size in
  // pixels, the goal size in twips and the scale in percent.
  EXPECT_EQ(*runs[1].picture, (Picture{PictureFormat::Png, png, 16, 12, 240, 180, 50, 200}));
  EXPECT_EQ(runs[2].text, "b");
  ASSERT_TRUE(runs[3].picture);
  EXPECT_EQ(runs[3].picture->format, PictureFormat::Jpeg);
  // \bin3 takes the next three bytes raw, without hex digits, and the closing brace after them is
  // RTF again.
  EXPECT_EQ(runs[3].picture->data, "\xFF\xD8\xFF");
  EXPECT_EQ(runs[4].text, "c");
}

TEST(Reader, HyperlinkFieldMarksItsRuns) {
  Document doc = ReadRtf(
      "{\\rtf1 see {\\field{\\*\\fldinst{ HYPERLINK \"https://example.org/a\\\\b\" }}"
      "{\\fldrslt{\\ul the }{\\ul\\b page}}} now}");
  const auto& runs = Para(doc, 0).runs;
  // The link covers two runs, as "the " and "page" differ in bold and cannot merge.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].field, "");
  // The instruction loses its outer spaces, and the escaped backslash in the source becomes a
  // single one.
  EXPECT_EQ(runs[1].field, "HYPERLINK \"https://example.org/a\\b\"");
  EXPECT_EQ(runs[2].field, runs[1].field);
  EXPECT_EQ(runs[2].text, "page");
  EXPECT_EQ(runs[3].field, "");
}

TEST(Reader, InfoGroupEntries) {
  Document doc = ReadRtf(
      "{\\rtf1{\\info{\\title Spec \\u26085?}{\\author A. Writer}{\\creatim\\yr2024}"
      "{\\upr{\\subject ??}{\\*\\ud{\\subject \\u26412?}}}}x}");
  using Entry = std::pair<std::string, std::string>;
  EXPECT_EQ(doc.info, (std::vector<Entry>{{"title", "Spec \xE6\x97\xA5"},
                                          {"author", "A. Writer"},
                                          {"subject", "\xE6\x9C\xAC"}}));
}

TEST(Reader, FontNamesInTheirCharset) {
  // The second font has no braces of its own and is ended by its semicolon alone. The \falt group
  // sits in the middle of the first entry and must not leak into the name.
  Document doc = ReadRtf(
      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 "
      "\\'96\\'be\\'92\\'a9{\\*\\falt MS Mincho};}\\f1\\froman Times New Roman;}x}");
  ASSERT_EQ(doc.fonts.size(), 2u);
  // Charset 128 selects Shift-JIS for this name, although the document declares code page 1252.
  EXPECT_EQ(doc.fonts[0].name,
            "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D");  // ＭＳ 明朝
  EXPECT_EQ(doc.fonts[0].charset, 128);
  EXPECT_EQ(doc.fonts[1].name, "Times New Roman");
}

// \par ends a paragraph and does not open one: a final \par adds nothing, a second one leaves an
// empty paragraph, and text without \par still counts. With no content there are no blocks.
TEST(Reader, LastParagraphWithoutParIsKept) {
  EXPECT_EQ(ReadRtf("{\\rtf1 a\\par b}").blocks.size(), 2u);
  EXPECT_EQ(ReadRtf("{\\rtf1 a\\par}").blocks.size(), 1u);
  EXPECT_EQ(ReadRtf("{\\rtf1 a\\par\\par}").blocks.size(), 2u);
  EXPECT_TRUE(ReadRtf("{\\rtf1}").blocks.empty());
}

}  // namespace
