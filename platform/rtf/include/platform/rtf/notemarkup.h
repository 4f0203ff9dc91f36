// The note markup of the modelling tool's notes, and its conversions (NOTE-MARKUP.md beside this
// folder defines the format): plain text with <b>, <i>, <u>, <font color="#RRGGBB">, <ul><li>,
// <ol><li>, the entities &lt; &gt; &amp; &quot; and CR LF between paragraphs.
//
// Reading is tolerant: an unknown tag or a lone '<' or '&' is text, a missing closing tag ends
// at the end of the note, a stray closing tag is ignored. Writing closes every tag in the
// paragraph that opened it. Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtf/document.h"

namespace valdo::rtf {

Document NoteMarkupToDocument(std::string_view markup);
// Bold, italic, underline, text colour, bullets and numbering survive; fonts, sizes, tables
// (a tab between cells), pictures and links (their text stays) do not.
std::string DocumentToNoteMarkup(const Document& doc);

// Throws RtfError for input that is not RTF (see ReadRtf).
std::string RtfToNoteMarkup(std::string_view rtf);
// codePage 0: the ANSI code page setting.
std::string NoteMarkupToRtf(std::string_view markup, unsigned codePage = 0);

// True when doc is what its note markup, stored without its last line break, reads back as
// through RTF once face and halfPoints (0: the sizes kept) are put over all of its text, as a
// stored detail is loaded. Only documents the markup holds as they are answer true: paragraphs
// of text, some of it, in bold, italic or underline and otherwise the one format of such a
// read-back, no colours, lists, tables, pictures, links, paragraph formats, line breaks or
// control characters, and a last paragraph that is not empty. Every other document answers
// false, whether or not it would read back the same.
bool ReadsBackFromNoteMarkup(const Document& doc, std::string_view face, int halfPoints);

std::string NoteMarkupToPlainText(std::string_view markup);
std::string PlainTextToNoteMarkup(std::string_view utf8);

}  // namespace valdo::rtf
