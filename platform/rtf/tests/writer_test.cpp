/*
 * Checks the RTF text that WriteRtf makes from documents built in code. Some tests search the
 * output for exact pieces, such as the header, escapes and font entries. The others read the
 * output back with ReadRtf and compare models, so a failure there can come from the writer or the
 * reader. The second argument carries the code page and, optionally, a pump to call during the
 * work.
 */
#include "platform/rtf/writer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "testsupport/sandbox.h"

using namespace valdo::rtf;

namespace {

// Builds on NewDocument, whose tables the plain format refers to. Its run is written as {\f0\fs20
// ...}, the form the escape cases search for.
Document OneParagraph(std::string text) {
  Document doc = NewDocument();
  Paragraph p;
  AppendText(p, text, PlainCharFormat());
  doc.blocks.push_back(std::move(p));
  return doc;
}

TEST(Writer, DeclaresTheCodePageGiven) {
  const std::string rtf = WriteRtf(OneParagraph("x"), {932});
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1"));
}

TEST(Writer, DefaultCodePageIsTheAnsiCodePage) {
  struct Case { const char* setting; const char* locale; const char* start; };
  // The environment setting comes first: 1251 wins over a UTF-8 locale. When it is empty the
  // locale decides, with 1252 for "C" and 65001 for UTF-8.
  const Case cases[] = {{"1251", "C.UTF-8", "{\\rtf1\\ansi\\ansicpg1251"},
                        {"", "C", "{\\rtf1\\ansi\\ansicpg1252"},
                        {"", "C.UTF-8", "{\\rtf1\\ansi\\ansicpg65001"}};
  for (const Case& c : cases) {
    const valdo::testsupport::ScopedEnvironment setting("VALDO_ANSI_CODEPAGE", c.setting), locale("LC_ALL", c.locale);
    EXPECT_TRUE(WriteRtf(OneParagraph("x")).starts_with(c.start)) << c.setting << " " << c.locale;
  }
}

TEST(Writer, TextEscapes) {
  struct Case {
    const char* name;
    std::string text;
    std::string rtf;  // what the run's text becomes
  };
  const Case cases[] = {
      {"braces_and_backslash", "a{b}c\\d", "a\\{b\\}c\\\\d"},
      {"tab_line_page", "a\tb\nc\fd", "a\\tab b\\line c\\page d"},
      {"latin", "\xC3\xA9", "\\u233?"},
      {"above_32767_is_negative", "\xEF\xBC\xA1", "\\u-223?"},  // U+FF21
      {"outside_the_bmp_is_a_surrogate_pair", "\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
      {"control_characters_dropped", std::string("a\x01" "b"), "ab"},
  };
  for (const Case& c : cases) {
    const std::string rtf = WriteRtf(OneParagraph(c.text), {1252});
    // The opening format words and the closing brace are part of the search, so a stray character
    // at either end of the run is noticed.
    EXPECT_NE(rtf.find("{\\f0\\fs20 " + c.rtf + "}"), std::string::npos) << c.name << ": " << rtf;
    // A dropped control character cannot come back, so this row has no round trip.
    if (std::string(c.name) != "control_characters_dropped") {
      EXPECT_EQ(ReadRtf(rtf), OneParagraph(c.text)) << c.name;
    }
  }
}

TEST(Writer, JapaneseInShiftJisCodePageRoundTrips) {
  // 日本語: the text of a Japanese project written with the Japanese ANSI code page.
  const Document doc = OneParagraph("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  const std::string rtf = WriteRtf(doc, {932});
  EXPECT_NE(rtf.find("\\u26085?\\u26412?\\u-30050?"), std::string::npos);
  EXPECT_EQ(ReadRtf(rtf), doc);
}

TEST(Writer, FontNamesInTheirCharset) {
  Document doc = NewDocument();
  // The new entries get numbers 1 and 2, behind the font NewDocument brings along.
  doc.fonts.push_back(Font{"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", 128, "roman", 1});
  doc.fonts.push_back(Font{"Odd;Name", 0, "", 0});
  const std::string rtf = WriteRtf(doc, {1252});
  // Unlike running text, a font name is written as bytes of its own charset, here Shift-JIS,
  // whatever the document's code page is.
  EXPECT_NE(rtf.find("{\\f1\\froman\\fcharset128\\fprq1 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}"),
            std::string::npos)
      << rtf;
  // A semicolon ends a font entry, so one inside the name is left out. An empty family and a pitch
  // of 0 write no control word. This name therefore does not read back unchanged, and the
  // comparison below covers the other font.
  EXPECT_NE(rtf.find("{\\f2\\fcharset0 OddName;}"), std::string::npos);
  EXPECT_EQ(ReadRtf(rtf).fonts.at(1), doc.fonts[1]);
}

TEST(Writer, ModelsBuiltInCodeRoundTrip) {
  Document doc = NewDocument();
  const int red = FindOrAddColor(doc, 200, 0, 0);
  doc.styles.push_back(Style{"Normal", false});
  doc.lists.push_back(List{{{NumberFormat::Decimal, 4}, {NumberFormat::LowerRoman, 1}}});
  doc.info.push_back({"title", "T\xC3\xA9st"});
  Paragraph p;
  p.format.alignment = Alignment::Center;
  // List, level and style are indexes into the tables filled above. Level 1 is the second level,
  // the one with lower-case roman numerals.
  p.format.list = 0;
  p.format.listLevel = 1;
  p.format.style = 0;
  CharFormat f = PlainCharFormat();
  f.color = red;
  f.bold = true;
  AppendText(p, "red bold", f);
  p.runs.push_back(valdo::rtf::Run{"link", PlainCharFormat(), "HYPERLINK \"http://x\"", std::nullopt});
  // A picture is a run with empty text.
  p.runs.push_back(valdo::rtf::Run{"", PlainCharFormat(), "",
                       Picture{PictureFormat::Jpeg, "\xFF\xD8\xFF\xD9", 2, 2, 30, 30, 100, 100}});
  doc.blocks.push_back(p);
  Table table;
  TableRow row;
  row.borders = true;
  row.cells.push_back(TableCell{1000, {p}});
  // The empty paragraph ahead of the filled one must survive as a paragraph of the cell.
  row.cells.push_back(TableCell{2000, {Paragraph{}, p}});
  table.rows.push_back(row);
  doc.blocks.push_back(table);
  // A last paragraph without runs has to be written out, or the document would come back one block
  // shorter.
  doc.blocks.push_back(Paragraph{});
  EXPECT_EQ(ReadRtf(WriteRtf(doc, {1252})), doc);
}

// The runs of a paragraph share a group, each format written as its changes from the one
// before: every run must read back as it reads written alone.
TEST(Writer, EachRunReadsAsItReadsAlone) {
  Document doc = NewDocument();
  doc.fonts.push_back(Font{"Courier New", 0, "modern", 1});
  const int red = FindOrAddColor(doc, 200, 0, 0);
  auto with = [](auto change) {
    CharFormat f = PlainCharFormat();
    change(f);
    return f;
  };
  const CharFormat plain = PlainCharFormat();
  struct Case {
    const char* name;
    std::vector<CharFormat> formats;
  };
  // Each row is a sequence of neighbouring formats. Going back to plain matters as much as leaving
  // it, because whatever was switched on must be switched off again within the same group. Font -1
  // and size 0 stand for none given.
  const Case cases[] = {
      {"bold_on_and_off", {plain, with([](CharFormat& f) { f.bold = true; }), plain}},
      {"italic_on_and_off", {plain, with([](CharFormat& f) { f.italic = true; }), plain}},
      {"underline_on_and_off", {plain, with([](CharFormat& f) { f.underline = true; }), plain}},
      {"strike_on_and_off", {plain, with([](CharFormat& f) { f.strike = true; }), plain}},
      {"colour_and_back", {plain, with([&](CharFormat& f) { f.color = red; }), plain}},
      {"highlight_and_back", {plain, with([&](CharFormat& f) { f.highlight = red; }), plain}},
      {"other_font_and_size", {plain, with([](CharFormat& f) { f.font = 1, f.size = 32; }), plain}},
      {"all_at_once_and_back",
       {with([&](CharFormat& f) { f.bold = f.italic = f.underline = f.strike = true, f.color = f.highlight = red; }),
        plain}},
      {"no_font_after_a_font", {plain, with([](CharFormat& f) { f.font = -1; }), plain}},
      {"no_size_after_a_size", {with([](CharFormat& f) { f.size = 32; }), with([](CharFormat& f) { f.size = 0; })}},
      {"no_font_after_no_font", {with([](CharFormat& f) { f.font = -1, f.bold = true; }), with([](CharFormat& f) { f.font = -1; })}},
  };
  for (const Case& c : cases) {
    Document together = doc;
    Paragraph wanted;
    together.blocks.push_back(Paragraph{});
    for (std::size_t i = 0; i < c.formats.size(); ++i) {
      const std::string text = "run" + std::to_string(i) + " ";
      AppendText(std::get<Paragraph>(together.blocks[0]), text, c.formats[i]);
      // Starts from the same tables, so that font and colour indexes mean the same in both
      // documents.
      Document alone = doc;
      Paragraph p;
      AppendText(p, text, c.formats[i]);
      alone.blocks.push_back(p);
      const Document readAlone = ReadRtf(WriteRtf(alone, {1252}));
      // The expected runs are what the reader makes of each one alone, not c.formats itself, so
      // nothing is assumed about how a missing font or size reads back.
      for (const valdo::rtf::Run& run : std::get<Paragraph>(readAlone.blocks.at(0)).runs) wanted.runs.push_back(run);
    }
    // Reading the joined paragraph merges equal neighbours, so the collected runs have to be
    // merged the same way before they are compared.
    NormalizeRuns(wanted);
    const Document read = ReadRtf(WriteRtf(together, {1252}));
    ASSERT_EQ(read.blocks.size(), 1u) << c.name;
    EXPECT_EQ(std::get<Paragraph>(read.blocks[0]).runs, wanted.runs) << c.name;
  }
}

TEST(Writer, EmptyDocument) {
  const Document doc;
  // A default Document lacks even the tables NewDocument sets up, and the reader must not add any
  // of its own.
  EXPECT_EQ(ReadRtf(WriteRtf(doc, {1252})), doc);
  EXPECT_EQ(DocumentToPlainText(ReadRtf(WriteRtf(NewDocument(), {1252}))), "");
}

// A host on the same thread repaints at the pump while a large document is written or read:
// it is called now and then, and the text and the model are those made without it.
TEST(Writer, APumpIsCalledNowAndThenAndChangesNothing) {
  Document doc = NewDocument();
  // The size is what makes the pump run; a short document might be finished before its first call.
  for (int i = 0; i < 20000; ++i) {
    Paragraph p;
    AppendText(p, "Paragraph " + std::to_string(i) + " of the document.", PlainCharFormat());
    doc.blocks.push_back(std::move(p));
  }
  int writePumps = 0, readPumps = 0;
  const std::string plain = WriteRtf(doc, {1252});
  EXPECT_EQ(WriteRtf(doc, {1252, [&] { ++writePumps; }}), plain);
  // Both limits are lower bounds, which leaves the exact number of calls open.
  EXPECT_GE(writePumps, 10);
  // The pump is the third argument of ReadRtf, so the second is passed as null.
  EXPECT_EQ(ReadRtf(plain, nullptr, [&] { ++readPumps; }), ReadRtf(plain));
  EXPECT_GE(readPumps, 1);
}

}  // namespace
