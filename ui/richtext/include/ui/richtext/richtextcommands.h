// The numbers of the rich-text control's own commands, as its hosts send them (WM_COMMAND ids
// of the outside control), and the text formats of its load and read operations. Part of the
// control's interface: they cannot change without breaking its hosts.
#pragma once

namespace valdo::ui {

enum RichTextCommand : int {
  kCommandDelete = 606,
  kCommandCut = 628,
  kCommandCopy = 629,
  kCommandPaste = 630,
  kCommandPasteSpecial = 631,  // the clipboard's plain text
  kCommandFindNext = 634,      // the search text, after the caret
  kCommandBold = 648,
  kCommandUnderline = 649,
  kCommandItalic = 650,
  kCommandTextColor = 654,
  kCommandChangeFont = 655,
  kCommandCenter = 657,
  kCommandRight = 658,
  kCommandLeft = 663,
  kCommandInsertObject = 693,  // a PNG or JPEG picture from a file
  kCommandInsertTable = 694,
  kCommandInsertRow = 695,
  kCommandDeleteCells = 698,
  kCommandInsertColumn = 704,
  kCommandBullets = 729,
  kCommandNumbering = 748,
};

// Format numbers of the load and read operations (as the system rich edit control's).
enum class TextFormat : int { PlainText = 1, Rtf = 2 };

// Which control the editor stands in for: the outside rich-text control (every command) or
// the system rich edit control (no fonts dialog, tables, objects, alignment or paste special;
// pasting takes plain text only).
enum class EditorMode { OutsideControl, RichEdit };

}  // namespace valdo::ui
