/*
 * Checks the conversions between a small HTML-like note markup, the Document model, RTF and plain
 * text. A table of markup samples goes through the model, directly to plain text, and through RTF
 * and back, and must come out in one canonical spelling. Further tests turn word processor
 * documents into markup and check the escaping of plain text. The last one plays through loading,
 * editing, storing and loading again, to show that ReadsBackFromNoteMarkup says yes only for
 * documents that come back equal.
 */
#include "platform/rtf/notemarkup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "testsupport/sandbox.h"

using namespace valdo::rtf;

namespace {

TEST(NoteMarkup, ReadsFormatsAndLists) {
  const Document doc = NoteMarkupToDocument(
      "Login<b> must</b> be <font color=\"#C00000\">checked</font>:\r\n"
      "<ol><li>user name</li><li>pass &amp; <i>token</i></li></ol>\r\n"
      "Done &lt;ok&gt; &quot;q&quot;");
  const auto paras = AllParagraphs(doc);
  // The first line, two items and the last line make four. The line breaks beside the list tags
  // add no empty paragraphs.
  ASSERT_EQ(paras.size(), 4u);
  const auto& runs = paras[0]->runs;
  // Each change of format starts a new run: Login, must, be, checked and the colon. Hence index 1
  // is the bold run and index 3 the coloured one.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_TRUE(runs[1].format.bold);
  EXPECT_EQ(runs[1].text, " must");
  EXPECT_EQ(doc.colors.at(runs[3].format.color), (Color{false, 0xC0, 0, 0}));
  // The markup names no face or size here, so the text gets the plain defaults.
  EXPECT_EQ(doc.fonts.at(runs[0].format.font).name, kPlainFontFace);
  EXPECT_EQ(runs[0].format.size, kPlainHalfPoints);
  // Both items point to the same list, number 0, and the paragraph after it is back at -1.
  ASSERT_EQ(paras[1]->format.list, 0);
  EXPECT_EQ(doc.lists[0], (List{{{NumberFormat::Decimal, 1}}}));
  EXPECT_EQ(paras[2]->format.list, 0);
  EXPECT_TRUE(paras[2]->runs.back().format.italic);
  EXPECT_EQ(paras[3]->format.list, -1);
  EXPECT_EQ(DocumentToPlainText(doc),
            "Login must be checked:\r\nuser name\r\npass & token\r\nDone <ok> \"q\"");
}

// The canonical form may differ from the input, since the writer has one fixed spelling for tags,
// entities and line ends.
struct MarkupCase {
  const char* name;
  std::string markup;
  std::string canonical;  // what writing the read markup gives
  std::string text;       // its plain text
};

class Markup : public testing::TestWithParam<MarkupCase> {};

// Results are compared with the canonical form, not the input. The detour through RTF must give
// the same string as the direct way, so a format lost by either the RTF writer or reader shows up
// here.
TEST_P(Markup, ReadWriteAndPlainText) {
  const MarkupCase& c = GetParam();
  EXPECT_EQ(DocumentToNoteMarkup(NoteMarkupToDocument(c.markup)), c.canonical);
  EXPECT_EQ(NoteMarkupToPlainText(c.markup), c.text);
  // Through RTF and back changes nothing.
  EXPECT_EQ(RtfToNoteMarkup(NoteMarkupToRtf(c.markup, 1252)), c.canonical);
}

// What the rows pin down: a lone CR or LF becomes CR LF; colour is written outside bold; and a
// format open across a line break is closed and opened again on each line. A nested list sits
// inside the item before it. Tags and entities the markup does not know, such as span or nbsp,
// stay as text and are escaped on writing, so no input characters are lost. A closing tag without
// its opening one is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Markup,
    testing::Values(
        MarkupCase{"plain", "just text", "just text", "just text"},
        MarkupCase{"empty", "", "", ""},
        MarkupCase{"lines", "a\r\nb\nc\rd\r\n", "a\r\nb\r\nc\r\nd\r\n", "a\r\nb\r\nc\r\nd\r\n"},
        MarkupCase{"nested_inline", "<b>bold <i>both</i></b><u>under</u>",
                   "<b>bold <i>both</i></b><u>under</u>", "bold bothunder"},
        MarkupCase{"colour_outside_bold", "<b><font color=\"#00ff00\">g</font></b>",
                   "<font color=\"#00FF00\"><b>g</b></font>", "g"},
        MarkupCase{"upper_case_tags", "<B>x</B><FONT COLOR=\"#0000FF\">y</FONT>",
                   "<b>x</b><font color=\"#0000FF\">y</font>", "xy"},
        MarkupCase{"bullets_between_paragraphs", "intro\r\n<ul><li>a</li><li>b</li></ul>\r\nend",
                   "intro\r\n<ul><li>a</li><li>b</li></ul>\r\nend", "intro\r\na\r\nb\r\nend"},
        MarkupCase{"list_lines_between_tags", "<ul>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>",
                   "<ul><li>a</li><li>b</li></ul>", "a\r\nb"},
        MarkupCase{"line_break_inside_an_item", "<ol><li>a\r\nb</li></ol>",
                   "<ol><li>a\r\nb</li></ol>", "a\r\nb"},
        MarkupCase{"nested_list", "<ul><li>a<ol><li>b</li></ol></li><li>c</li></ul>",
                   "<ul><li>a<ol><li>b</li></ol></li><li>c</li></ul>", "a\r\nb\r\nc"},
        MarkupCase{"empty_item", "<ul><li></li></ul>", "<ul><li></li></ul>", ""},
        MarkupCase{"two_lists", "<ul><li>a</li></ul>\r\n<ol><li>b</li></ol>",
                   "<ul><li>a</li></ul>\r\n<ol><li>b</li></ol>", "a\r\nb"},
        MarkupCase{"unknown_tag_is_text", "a <span>b</span> <br> c",
                   "a &lt;span&gt;b&lt;/span&gt; &lt;br&gt; c", "a <span>b</span> <br> c"},
        MarkupCase{"lone_angle_and_ampersand", "1 < 2 & 3 > 2 &nbsp;",
                   "1 &lt; 2 &amp; 3 &gt; 2 &amp;nbsp;", "1 < 2 & 3 > 2 &nbsp;"},
        MarkupCase{"unclosed_tags_last_to_the_end", "<b>a\r\nb", "<b>a</b>\r\n<b>b</b>",
                   "a\r\nb"},
        MarkupCase{"stray_closing_tags", "</b>a</i></ul></li></font>", "a", "a"},
        MarkupCase{"item_outside_a_list", "<li>a", "a", "a"},
        MarkupCase{"unclosed_list", "<ul><li>a", "<ul><li>a</li></ul>", "a"},
        MarkupCase{"bad_colour", "<font color=\"red\">r</font>", "r", "r"},
        MarkupCase{"tag_spanning_a_line", "<b\r\n>x", "&lt;b\r\n&gt;x", "<b\r\n>x"},
        MarkupCase{"unicode", "\xE6\x97\xA5\xE6\x9C\xAC <b>\xC3\xA9</b>",
                   "\xE6\x97\xA5\xE6\x9C\xAC <b>\xC3\xA9</b>", "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteMarkup, FromWordProcessorRtf) {
  auto corpus = [](const char* name) {
    return valdo::testsupport::ReadFile(std::filesystem::path(RTF_CORPUS_DIR) / name);
  };
  const std::string lists = RtfToNoteMarkup(corpus("lists.rtf"));
  // The nested list must be written before its parent item closes, and the third bullet must
  // continue the outer list.
  EXPECT_NE(lists.find("Bulleted list:\r\n<ul><li>first bullet</li><li>second <b>bold</b> bullet "
                       "<ul><li>nested bullet</li><li>another nested bullet</li></ul></li>"
                       "<li>third bullet</li></ul>\r\nNumbered list:"),
            std::string::npos)
      << lists;
  const std::string formatting = RtfToNoteMarkup(corpus("formatting.rtf"));
  EXPECT_NE(formatting.find("<font color=\"#C00000\">dark red</font>"), std::string::npos);
  // Bold is outermost, then italic, then underline, whatever order the RTF used.
  EXPECT_NE(formatting.find("<b><i><u>all three</u></i></b>"), std::string::npos);
  EXPECT_NE(formatting.find("braces { and }"), std::string::npos);
  const std::string tables = RtfToNoteMarkup(corpus("tables.rtf"));
  // The markup has no tables, so cells are separated by tabs. A line break inside a cell would
  // split the row, so the cell's two paragraphs are joined by a space.
  EXPECT_NE(tables.find("REQ-001\tThe system shall start. Second paragraph in a cell.\t"
                        "<font color=\"#00B050\">Approved</font>"),
            std::string::npos)
      << tables;
}

TEST(NoteMarkup, PlainTextEscapes) {
  EXPECT_EQ(PlainTextToNoteMarkup("a<b>&\"c\"\nd\re"),
            "a&lt;b&gt;&amp;&quot;c&quot;\r\nd\r\ne");
  // The sample already uses CR LF. A bare LF would come back as CR LF and not compare equal.
  const std::string text = "x < y & \"z\"\r\nline";
  EXPECT_EQ(NoteMarkupToPlainText(PlainTextToNoteMarkup(text)), text);
}

TEST(NoteMarkup, RtfDeclaresTheCodePage) {
  EXPECT_TRUE(NoteMarkupToRtf("x", 932).starts_with("{\\rtf1\\ansi\\ansicpg932"));
}

// A detail as a load shows it: its stored markup read back through RTF, the detail font over it.
Document Loaded(std::string_view markup, std::string_view face, int halfPoints) {
  Document doc = ReadRtf(NoteMarkupToRtf(markup));
  // The stored markup keeps neither face nor size, so they are set again over all the text after
  // each load.
  SetFontOfAllText(doc, face, halfPoints);
  return doc;
}

TEST(NoteMarkup, ADocumentReadsBackFromItsMarkupOnlyWhenSureToBeTheSame) {
  constexpr std::string_view kFace = "Courier New";
  constexpr int kSize = 24;
  // Needs a first block that is a paragraph with at least one run: std::get throws for a table,
  // and front() must not be called on an empty vector. The rows with an edit all start from markup
  // with text.
  auto first = [](Document& doc) -> valdo::rtf::Run& { return std::get<Paragraph>(doc.blocks.front()).runs.front(); };
  struct Case {
    const char* what;
    std::string markup;
    // Left empty for a document that is checked just as it was loaded.
    std::function<void(Document&)> edit;  // what the user did to the loaded document
    bool readsBack;
  };
  // A false answer means not sure, not necessarily lost: colours and lists have tags in the
  // markup, yet their rows expect false too. Size, face, strike-through, link and alignment are
  // the properties changed by the edits that must turn the answer to false.
  const Case cases[] = {
      {"paragraphs as loaded", "first\r\nsecond", {}, true},
      {"bold, italic and underline", "<b>a</b> <i>b</i> <u>c <b>d</b></u>", {}, true},
      {"text typed into a run", "<b>bold</b> words", [&](Document& d) { first(d).text.insert(0, "y"); }, true},
      {"entities and other scripts", "a &lt;b&gt; &amp; &quot;\xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC&quot;", {}, true},
      {"spaces kept", "  two  spaces ", {}, true},
      {"empty paragraphs between", "a\r\n\r\n\r\nb", {}, true},
      {"an empty first paragraph", "\r\na", {}, true},
      {"an empty last paragraph, which the store drops", "a\r\n", {}, false},
      {"no text", "", {}, false},
      {"a line break typed", "a", [&](Document& d) { first(d).text += "\nb"; }, false},
      {"a tab typed", "a", [&](Document& d) { first(d).text += "\tb"; }, false},
      {"a colour", "<font color=\"#C00000\">red</font>", {}, false},
      {"a list", "<ul><li>a</li></ul>", {}, false},
      {"another size", "a", [&](Document& d) { first(d).format.size = 30; }, false},
      {"another face", "a", [&](Document& d) { first(d).format.font = FindOrAddFont(d, "Arial"); }, false},
      {"struck through", "a", [&](Document& d) { first(d).format.strike = true; }, false},
      {"a link", "a", [&](Document& d) { first(d).field = "HYPERLINK \"http://x\""; }, false},
      {"centred", "a", [&](Document& d) { std::get<Paragraph>(d.blocks.front()).format.alignment = Alignment::Center; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc = Loaded(c.markup, kFace, kSize);
    if (c.edit) c.edit(doc);
    // A wrong answer ends the whole test, so later rows do not run. The trace set above names the
    // row that failed.
    ASSERT_EQ(ReadsBackFromNoteMarkup(doc, kFace, kSize), c.readsBack);
    if (!c.readsBack) continue;
    // Stored as the editor stores it, and loaded again.
    std::string stored = RtfToNoteMarkup(WriteRtf(doc));
    // Removes one line break only, so a document ending in an empty paragraph would lose it. That
    // is why the row with an empty last paragraph expects false.
    if (stored.ends_with("\r\n")) stored.resize(stored.size() - 2);
    // Both sides had the same face and size laid over them, so the whole models can be compared,
    // not just their text.
    EXPECT_EQ(Loaded(stored, kFace, kSize), doc);
  }
  // The answer depends on the face passed in: an empty one, or one that differs from the text's
  // own, must give false even for the simplest document.
  EXPECT_FALSE(ReadsBackFromNoteMarkup(Loaded("a", kFace, kSize), "", kSize)) << "no face";
  EXPECT_FALSE(ReadsBackFromNoteMarkup(Loaded("a", kFace, kSize), "Arial", kSize)) << "a face the text is not in";
}

}  // namespace
