// The plain-text view of a document with a map back to the model, for find and replace.
//
// The view's text is the document's plain text (see plaintext.h) with U+FFFC for each picture,
// so a text found in it (a reference split over runs of several formats, or written with
// escaped braces in the RTF source) can be replaced in the document. Offsets are bytes of the
// view's UTF-8 text. A view is a snapshot: build a new one after an edit.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtf/document.h"

namespace valdo::rtf {

class TextView {
 public:
  explicit TextView(const Document& doc);

  const std::string& Text() const { return text_; }
  // First occurrence of `needle` at or after `from`, case-sensitive; npos when there is none.
  std::size_t Find(std::string_view needle, std::size_t from = 0) const;

  // A place in the model: paragraph (AllParagraphs order), run, byte offset in the run's text.
  // A run index equal to the paragraph's run count is the paragraph's end.
  struct Place {
    std::size_t paragraph = 0, run = 0, offset = 0;
  };
  // The place of a view offset; an offset inside a separator is the end of the paragraph
  // before it. The document must have a paragraph.
  Place PlaceOf(std::size_t offset) const;
  // The view offset of a place (inverse of PlaceOf for places inside text).
  std::size_t OffsetOf(const Place& place) const;

 private:
  struct Segment {
    std::size_t begin, length, paragraph, run;  // run npos: the separator after the paragraph
    bool picture;
  };
  std::string text_;
  std::vector<Segment> segments_;
  std::vector<std::size_t> paragraphRuns_;  // run count of each paragraph
};

// Replaces the view range [begin, end) of the document's current text by `text` (UTF-8; CR LF,
// LF or CR start a new paragraph in the first paragraph's format), in the character format of
// the first replaced character (or of the character before an empty range). Returns the view
// offset behind the inserted text. Throws RtfError when the range leaves one table cell or the
// body, or lies outside the text.
std::size_t ReplaceText(Document& doc, std::size_t begin, std::size_t end, std::string_view text);

// The same with a document merged in at the range: its first and last paragraphs join the text
// before and after the range, its fonts, colours, lists and styles are added to the document's
// tables. With useReferenceFont every run of the fragment takes the font face and size of the
// first replaced character. Tables of the fragment become paragraphs inside a table cell.
std::size_t ReplaceWithDocument(Document& doc, std::size_t begin, std::size_t end,
                                const Document& fragment, bool useReferenceFont);

// Edits the paragraphs whose text holds `needle`, each alone: `edit` gets a document with the
// document's tables and that paragraph as its only block, and may use ReplaceText and
// ReplaceWithDocument on it; the blocks it leaves take the paragraph's place (inside a table
// cell, tables among them give their paragraphs). Costs the document's size once plus the
// edits, where editing the whole document rebuilds its view each time. Answers the number of
// paragraphs handed to `edit`.
std::size_t EditParagraphsHolding(Document& doc, std::string_view needle,
                                  const std::function<void(Document& part)>& edit);

// A requirement reference as the document generator writes it into a document's text:
// "{DV_", a caption, the GUID in braces, "}".
struct DvReference {
  std::size_t begin = 0, end = 0;  // the whole reference, end exclusive
  std::size_t guidBegin = 0;       // the GUID's opening brace
  std::string caption;
  std::string guid;  // with its braces
};

// The first reference that starts at or after `from`: the GUID is the text from the first "{"
// after "{DV_" to the next "}", the reference ends at the "}" after that. nullopt when none is
// complete.
std::optional<DvReference> FindDvReference(std::string_view text, std::size_t from = 0);

}  // namespace valdo::rtf
