// Conversion between the RTF engine's document model and Qt's QTextDocument.
//
// A model shown in Qt and read back unchanged gives the same model: values Qt cannot hold
// exactly (table indices, cell edges, picture bytes, field instructions, list identities) ride
// along as user properties of the Qt formats and are used again while what Qt shows still
// matches them. Text Qt made (typing, pasting, the editor's commands) is mapped to the nearest
// model value. GUI thread only, as QTextDocument is.
#pragma once

#include <QTextFormat>
#include <functional>

class QTextDocument;

namespace valdo::rtf {
struct Document;
struct Picture;
}

namespace valdo::ui {

// Replaces the content of `out` with the model's blocks.
void ToQTextDocument(const rtf::Document& doc, QTextDocument& out);

// Makes `out`, which ToQTextDocument made from `shown` (or which reads as `shown`), what it
// would make from `doc`, building only the paragraphs that differ. false, with `out`
// unchanged, where that cannot be done (tables, lists, other fonts or colours): build it whole.
// `beforeChange`, when given, hears where in `out` the blocks to change end, before they do.
bool UpdateQTextDocument(const rtf::Document& shown, const rtf::Document& doc, QTextDocument& out,
                         const std::function<void(int end)>& beforeChange = {});

// The model of a QTextDocument. Its fonts, colours, styles, lists and info start as those of
// `tables` (whose blocks are ignored) and grow by what the text needs.
rtf::Document FromQTextDocument(const QTextDocument& doc, const rtf::Document& tables);
// The same for a document that read as `before`, one block to each of its paragraphs, until
// what changed in it lay between position `head` and `tail` characters before its end: only
// the blocks there are read, the others moved out of `before`.
rtf::Document FromQTextDocument(const QTextDocument& doc, const rtf::Document& tables, rtf::Document&& before,
                                int head, int tail);

// The image format that shows a picture and carries its bytes.
QTextImageFormat PictureImageFormat(const rtf::Picture& picture);

// Adds the image resources of pictures whose bytes a format carries but whose resource the
// document lacks (after a fragment was pasted from another document).
void RestorePictureResources(QTextDocument& doc);

}  // namespace valdo::ui
