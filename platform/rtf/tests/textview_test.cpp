/*
 * Checks reading and editing a Document through offsets into one flat text. TextView lays the
 * paragraphs out as a UTF-8 string and maps offsets to a paragraph, run and position and back.
 * ReplaceText, ReplaceWithDocument and FindDvReference work with the same offsets, and
 * EditParagraphsHolding hands out the paragraphs that contain a given string. An edit shifts the
 * text behind it, so the tests take a fresh view afterwards. Many then write the result and read
 * it again, to show that the edited model is one the writer and reader agree on.
 */
#include "platform/rtf/textview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "platform/rtf/error.h"
#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "testsupport/sandbox.h"

using namespace valdo::rtf;

namespace {

// Includes its own braces, as the guid part of a found reference does.
constexpr const char* kGuid = "{7F3A1C22-5B9D-4E1A-9C3B-2D4E6F708192}";

Document Read(const std::string& rtf) { return ReadRtf(rtf); }

// This is the view text that offsets count in. It differs from DocumentToPlainText, so offsets of
// the one don't fit the other where pictures or line breaks occur.
std::string Text(const Document& doc) { return TextView(doc).Text(); }

TEST(TextView, TextWithSeparatorsAndPictures) {
  Document doc = Read(
      "{\\rtf1 a{\\b b}{\\pict\\pngblip 00}c\\line d\\par"
      "\\trowd\\cellx100\\cellx200\\intbl e\\par f\\cell g\\cell\\row\\pard h}");
  // A picture takes the three bytes of U+FFFC, so that it has an offset and can be covered by a
  // range. \line is a lone \n and a paragraph end is \r\n, which keeps the two apart; a tab
  // separates cells, and the last cell of a row ends in \r\n.
  EXPECT_EQ(Text(doc), "ab\xEF\xBF\xBC" "c\nd\r\ne\r\nf\tg\r\nh");
  // Plain text drops the picture and writes both kinds of break as \r\n.
  EXPECT_EQ(DocumentToPlainText(doc), "abc\r\nd\r\ne\r\nf\tg\r\nh");
}

TEST(TextView, PlacesAndOffsets) {
  Document doc = Read("{\\rtf1 ab{\\b cd}\\par\\par ef}");
  TextView view(doc);
  ASSERT_EQ(view.Text(), "abcd\r\n\r\nef");
  struct Case {
    std::size_t offset, paragraph, run, inRun;
  };
  // An offset between two runs belongs to the later one: 2 is the start of "cd". The end of a
  // paragraph is one past its last run, so 4 gives run 2 of a paragraph with two runs, and 5,
  // inside the \r\n, gives the same place. Code that indexes runs with a place has to allow for
  // that.
  const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 1, 0}, {4, 0, 2, 0}, {5, 0, 2, 0},
                        {6, 1, 0, 0}, {8, 2, 0, 0}, {9, 2, 0, 1}, {10, 2, 1, 0}};
  for (const Case& c : cases) {
    TextView::Place p = view.PlaceOf(c.offset);
    EXPECT_EQ(p.paragraph, c.paragraph) << c.offset;
    EXPECT_EQ(p.run, c.run) << c.offset;
    EXPECT_EQ(p.offset, c.inRun) << c.offset;
  }
  // "ab" comes before run 1, so its second character is at 2 + 1 = 3.
  EXPECT_EQ(view.OffsetOf({0, 1, 1}), 3u);
  // The place after the last run is valid input as well and gives the offset of the break.
  EXPECT_EQ(view.OffsetOf({0, 2, 0}), 4u);
  EXPECT_EQ(view.OffsetOf({2, 1, 0}), 10u);
  EXPECT_EQ(view.Find("ef"), 8u);
  // The search starts at the given offset, which here lies past the only match.
  EXPECT_EQ(view.Find("ab", 1), std::string::npos);
}

TEST(TextView, ReplaceTextCases) {
  // Find is looked up in the view text, so a needle may run over several runs or over a paragraph
  // break.
  struct Case {
    const char* name;
    std::string rtf;
    std::string find, replacement;
    std::string text;    // view text afterwards
    std::string first;   // text of the run that starts the replacement
    bool bold;           // its format
  };
  const Case cases[] = {
      {"inside_one_run", "{\\rtf1 hello world}", "lo wo", "LO", "helLOrld", "helLOrld", false},
      {"over_runs_takes_the_first_format", "{\\rtf1 he{\\b ll}o}", "llo", "X", "heX", "X",
       true},
      {"empty_replacement", "{\\rtf1 a{\\b b}c}", "b", "", "ac", "ac", false},
      {"over_a_paragraph_break", "{\\rtf1 one\\par two}", "e\r\nt", "-", "on-wo", "on-wo",
       false},
      {"lines_become_paragraphs", "{\\rtf1 {\\b x}}", "x", "1\r\n2\n3", "1\r\n2\r\n3", "1",
       true},
      {"inside_a_cell", "{\\rtf1\\trowd\\cellx100\\cellx200\\intbl ab\\cell cd\\cell\\row}",
       "b", "BB", "aBB\tcd", "aBB", false},
  };
  for (const Case& c : cases) {
    Document doc = Read(c.rtf);
    const std::size_t at = TextView(doc).Find(c.find);
    ASSERT_NE(at, std::string::npos) << c.name;
    // The return value is the offset just behind the new text in the edited view. It can exceed at
    // plus the replacement's length: "1\r\n2\n3" has 6 bytes, but its lone \n becomes a paragraph
    // break, so the result is 7.
    const std::size_t after = ReplaceText(doc, at, at + c.find.size(), c.replacement);
    const std::string text = Text(doc);
    EXPECT_EQ(text, c.text) << c.name;
    // What follows the returned offset must equal what followed the match in the untouched
    // document.
    EXPECT_EQ(text.substr(after), Text(Read(c.rtf)).substr(at + c.find.size())) << c.name;
    const TextView::Place p = TextView(doc).PlaceOf(at);
    // The type is qualified because inside a test body a plain Run finds the member function of
    // testing::Test first.
    const valdo::rtf::Run& run = AllParagraphs(doc)[p.paragraph]->runs.at(p.run);
    EXPECT_EQ(run.text, c.first) << c.name;
    EXPECT_EQ(run.format.bold, c.bold) << c.name;
    EXPECT_EQ(ReadRtf(WriteRtf(doc, {1252})), doc) << c.name;
  }
}

// Every range of a paragraph of runs in several formats and fields, with texts of none, one and
// many characters: the characters outside the range keep their formats, the new ones take that
// of the first replaced character (of the one before, for an empty range), and equal
// neighbours end up in one run.
TEST(TextView, ReplaceTextKeepsTheFormatOfEveryOtherCharacter) {
  // The expected result is worked out character by character, independently of how ReplaceText
  // splits and joins runs.
  struct Char {
    char c;
    CharFormat format;
    std::string field;
  };
  CharFormat plain = PlainCharFormat(), bold = plain;
  bold.bold = true;
  // The runs "gh" and "ij" agree in format and field but start out separate. They must come out as
  // one, even when an empty range is replaced by nothing.
  const std::vector<valdo::rtf::Run> runs = {{"ab", plain, "", std::nullopt},
                                 {"cd", bold, "", std::nullopt},
                                 {"ef", plain, "", std::nullopt},
                                 {"gh", plain, "HYPERLINK x", std::nullopt},
                                 {"ij", plain, "HYPERLINK x", std::nullopt},
                                 {"kl", plain, "", std::nullopt}};
  std::vector<Char> chars;
  for (const valdo::rtf::Run& run : runs)
    for (char c : run.text) chars.push_back({c, run.format, run.field});
  const std::string before = "first\r\n";  // a paragraph ahead, so that offsets are not the run's
  for (const std::string replacement : {"", "X", "a text longer than one short string"}) {
    // Twelve characters give 91 ranges, empty ones included, and so 273 edits over the three
    // replacements. The document is built anew for each, so no edit sees the result of another.
    for (std::size_t begin = 0; begin <= chars.size(); ++begin) {
      for (std::size_t end = begin; end <= chars.size(); ++end) {
        Document doc = NewDocument();
        doc.blocks.push_back(Paragraph{{}, {{"first", plain, "", std::nullopt}}});
        doc.blocks.push_back(Paragraph{{}, runs});
        const std::size_t after = ReplaceText(doc, before.size() + begin, before.size() + end, replacement);
        const std::string name = "[" + std::to_string(begin) + "," + std::to_string(end) + ") by \"" + replacement + "\"";
        // The replacements hold no line break, so here the new end is simply the start plus the
        // length.
        EXPECT_EQ(after, before.size() + begin + replacement.size()) << name;
        // For [2,4) the reference is "c", which is bold; for the empty range [2,2) it is "b",
        // which is plain. At 0 nothing stands before, so the first character serves.
        const Char& reference = begin < end ? chars[begin] : chars[begin > 0 ? begin - 1 : 0];
        std::vector<Char> expected(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(begin));
        // New text gets no field, even within a link: inserting X at 8 leaves "gh" and "ij" as two
        // linked runs with an unlinked X between them.
        for (char c : replacement) expected.push_back({c, reference.format, ""});
        expected.insert(expected.end(), chars.begin() + static_cast<std::ptrdiff_t>(end), chars.end());
        std::vector<valdo::rtf::Run> grouped;
        for (const Char& c : expected) {
          // Starts a run where format or field changes, which gives the fewest runs that can hold
          // these characters.
          if (grouped.empty() || grouped.back().format != c.format || grouped.back().field != c.field)
            grouped.push_back({"", c.format, c.field, std::nullopt});
          grouped.back().text += c.c;
        }
        ASSERT_EQ(doc.blocks.size(), 2u) << name;
        EXPECT_EQ(std::get<Paragraph>(doc.blocks[0]).runs.at(0).text, "first") << name;
        EXPECT_EQ(std::get<Paragraph>(doc.blocks[1]).runs, grouped) << name;
      }
    }
  }
}

TEST(TextView, InsertionTakesTheFormatBefore) {
  Document doc = Read("{\\rtf1 {\\b ab}cd}");
  // Offset 2 is where "ab" ends and "cd" begins. PlaceOf would name the later run, but an
  // insertion joins the bold text before it.
  ReplaceText(doc, 2, 2, "X");
  EXPECT_EQ(AllParagraphs(doc)[0]->runs[0].text, "abX");
  // At the start of the text there is no character before, so the first run lends its format.
  ReplaceText(doc, 0, 0, "Y");
  EXPECT_EQ(AllParagraphs(doc)[0]->runs[0].text, "YabX");
  Document empty;
  // A document without blocks accepts text at offset 0.
  ReplaceText(empty, 0, 0, "new");
  EXPECT_EQ(Text(empty), "new");
}

TEST(TextView, RangesLeavingACellAreRefused) {
  Document doc = Read("{\\rtf1 a\\par\\trowd\\cellx100\\cellx200\\intbl b\\cell c\\cell\\row\\pard d}");
  ASSERT_EQ(Text(doc), "a\r\nb\tc\r\nd");
  struct Case {
    std::size_t begin, end;
  };
  // In this text "b" is at 3, the tab at 4, "c" at 5 and "d" at 8. The ranges run from the body
  // into a cell, from one cell into the next, from a cell out to the body, past the end, and
  // backwards.
  for (Case c : {Case{0, 4}, Case{3, 5}, Case{5, 9}, Case{0, 100}, Case{4, 2}})
    EXPECT_THROW(ReplaceText(doc, c.begin, c.end, "x"), RtfError) << c.begin << "-" << c.end;
  // A refused range must leave the document as it was, so the check has to come before the first
  // change.
  EXPECT_EQ(Text(doc), "a\r\nb\tc\r\nd");
}

TEST(DvReference, FindsTheParts) {
  struct Case {
    const char* name;
    std::string text;
    bool found;
    std::string caption, guid;
    std::size_t begin, end;
  };
  // End is one past the closing brace: in the first row the reference starts at 1 and is 4 + 7 + 3
  // + 1 = 15 bytes long, which gives 16. The guid keeps its braces, while the caption has none and
  // may contain spaces.
  const Case cases[] = {
      {"plain", "x{DV_Summary{G}}y", true, "Summary", "{G}", 1, 16},
      {"caption_with_spaces", "{DV_Due date{G}}", true, "Due date", "{G}", 0, 16},
      {"no_guid", "{DV_Summary}", false, "", "", 0, 0},
      {"unclosed", "{DV_Summary{G}", false, "", "", 0, 0},
      {"not_a_reference", "{DV without underscore}", false, "", "", 0, 0},
  };
  for (const Case& c : cases) {
    auto ref = FindDvReference(c.text);
    ASSERT_EQ(ref.has_value(), c.found) << c.name;
    if (!ref) continue;
    EXPECT_EQ(ref->caption, c.caption) << c.name;
    EXPECT_EQ(ref->guid, c.guid) << c.name;
    EXPECT_EQ(ref->begin, c.begin) << c.name;
    EXPECT_EQ(ref->end, c.end) << c.name;
  }
  // Searching from 1 passes over the first opening brace, so the second reference is found.
  EXPECT_EQ(FindDvReference("{DV_A{G}} {DV_B{H}}", 1)->caption, "B");
}

class ReferenceCorpus : public testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so the document is read afresh and edits
  // don't carry over. RTF_CORPUS_DIR has to be defined by the build.
  Document doc_ = ReadRtf(valdo::testsupport::ReadFile(
      std::filesystem::path(RTF_CORPUS_DIR) / "references.rtf"));
};

TEST_F(ReferenceCorpus, ReferenceSplitAcrossRunsIsFoundAndReplacedInItsFont) {
  const std::string before = Text(doc_);
  auto ref = FindDvReference(before);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->caption, "Summary");  // "{DV_Sum" plain, "mary" bold, the GUID plain
  EXPECT_EQ(ref->guid, kGuid);
  const valdo::rtf::Run& referenceRun = AllParagraphs(doc_)[0]->runs.at(1);
  ASSERT_EQ(referenceRun.text, "{DV_Sum");
  // A copy, because the edit below may move or destroy the run that referenceRun refers to.
  const CharFormat font = referenceRun.format;
  EXPECT_EQ(doc_.fonts.at(font.font).name, "Courier New");

  ReplaceText(doc_, ref->begin, ref->end, "Login works");
  const Document reread = ReadRtf(WriteRtf(doc_, {1252}));
  EXPECT_EQ(reread, doc_);
  const Paragraph& para = *AllParagraphs(reread)[0];
  // The reference covered a plain, a bold and another plain piece. They collapse into one run,
  // between the text before and the text after.
  ASSERT_EQ(para.runs.size(), 3u);
  EXPECT_EQ(para.runs[1].text, "Login works");
  EXPECT_EQ(para.runs[1].format, font);
  const std::string text = DocumentToPlainText(reread);
  EXPECT_EQ(text.substr(0, text.find('\r')), "Summary: Login works (split across runs).");
}

TEST_F(ReferenceCorpus, EveryReferenceReplacedInTurn) {
  std::size_t from = 0;
  std::vector<std::string> captions;
  // The text is taken again on each pass because the offsets have moved. Going on from the
  // returned offset skips the inserted caption, so the loop ends once no reference is left.
  while (auto ref = FindDvReference(Text(doc_), from)) {
    captions.push_back(ref->caption);
    from = ReplaceText(doc_, ref->begin, ref->end, "<" + ref->caption + ">");
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Summary", "ID", "Detail"}));
  const std::string text = DocumentToPlainText(doc_);
  EXPECT_NE(text.find("Identifier: <ID> and detail <Detail>."), std::string::npos);
  EXPECT_NE(text.find("{DV without underscore} stays."), std::string::npos);
}

TEST_F(ReferenceCorpus, DetailMergedAsRtfInTheReferenceFont) {
  const std::string text = Text(doc_);
  // The lookup skips the first reference, so that this test works on one in the middle of a
  // paragraph.
  const std::size_t start = text.find("{DV_ID");
  auto ref = FindDvReference(text, start);
  ASSERT_TRUE(ref);
  const TextView::Place place = TextView(doc_).PlaceOf(ref->begin);
  // The format is copied before the merge rewrites these runs.
  const CharFormat font = AllParagraphs(doc_)[place.paragraph]->runs[place.run].format;
  const Document detail = ReadRtf(
      "{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0\\green128\\blue0;}"
      "\\f0\\fs48 first {\\b\\cf1 green}\\par second\\par}");
  // With the last argument true, the merged text takes font and size from the place of the
  // reference and keeps its own bold and colour.
  ReplaceWithDocument(doc_, ref->begin, ref->end, detail, true);

  EXPECT_EQ(ReadRtf(WriteRtf(doc_, {1252})), doc_);
  const auto paragraphs = AllParagraphs(doc_);
  const Paragraph& joined = *paragraphs[place.paragraph];
  // The offset of "Identifier" from before the edit still holds, as the change lies behind it. The
  // first merged paragraph continues the text before the reference, the last one runs on into the
  // text after it, and the final \par of the detail adds no empty paragraph.
  EXPECT_EQ(DocumentToPlainText(doc_).substr(text.find("Identifier")),
            "Identifier: first green\r\nsecond and detail {DV_Detail"
            "{0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}}.\r\nNot a reference: {DV without "
            "underscore} stays.");
  const valdo::rtf::Run& green = joined.runs.back();
  EXPECT_EQ(green.text, "green");
  EXPECT_EQ(green.format.font, font.font);
  EXPECT_EQ(green.format.size, font.size);
  EXPECT_TRUE(green.format.bold);
  // The colour is looked up through the index, since merging gives it a place in this document's
  // table that need not be the 1 it had in the detail.
  EXPECT_EQ(doc_.colors.at(green.format.color), (Color{false, 0, 128, 0}));
  EXPECT_EQ(paragraphs[place.paragraph + 1]->runs[0].format.font, font.font);
}

TEST(EditParagraphs, OnlyParagraphsHoldingTheNeedleAreEditedAloneAndTheirResultTakesTheirPlace) {
  // The braces of {DV_ are escaped, so they are text and not groups. One match is in the body and
  // one in a table cell.
  Document doc = Read("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 keep\\par x\\{DV_{\\b A}\\par"
                      "\\trowd\\cellx100\\cellx200\\intbl \\{DV_B\\cell c\\cell\\row\\pard end}");
  ASSERT_EQ(Text(doc), "keep\r\nx{DV_A\r\n{DV_B\tc\r\nend");
  const Document fragment = Read("{\\rtf1{\\fonttbl{\\f0 Times;}}\\f0 one\\par two}");
  std::vector<std::string> seen;
  // The callback gets a Document holding a single paragraph, so its offsets start at 0 there and
  // not at the paragraph's place in the whole text. The return value counts the paragraphs handed
  // out.
  std::size_t edited = EditParagraphsHolding(doc, "{DV_", [&](Document& part) {
    seen.push_back(Text(part));
    EXPECT_EQ(part.fonts.at(0).name, "Arial") << "the document's tables come along";
    std::size_t at = Text(part).find("{DV_");
    // Four is the length of "{DV_". With false the fragment keeps its own font, which is why Times
    // has to enter the document's table.
    ReplaceWithDocument(part, at, at + 4, fragment, false);
  });
  EXPECT_EQ(edited, 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"x{DV_A", "{DV_B"}));
  EXPECT_EQ(Text(doc), "keep\r\nxone\r\ntwoA\r\none\r\ntwoB\tc\r\nend")
      << "two paragraphs in the body and in the cell";
  // The fragment goes in twice, but its font is added once.
  ASSERT_EQ(doc.fonts.size(), 2u) << "the fragment's font stays in the document";
  EXPECT_EQ(doc.fonts[1].name, "Times");
  EXPECT_EQ(ReadRtf(WriteRtf(doc, {1252})), doc);
  // No paragraph holds the needle now, so the callback must not run; FAIL would report it if it
  // did.
  EXPECT_EQ(EditParagraphsHolding(doc, "{DV_", [](Document&) { FAIL(); }), 0u);
}

}  // namespace
