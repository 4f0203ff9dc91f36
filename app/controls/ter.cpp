/*
 * Wraps a rich-text editor and moves its document to and from byte archives. Storing takes a
 * snapshot of the document first and then writes it in pieces, so that Serialize can put the
 * length in front of exactly those bytes. Loading gathers the full count before the document is
 * replaced. Until Create has made the editor, edit commands do nothing and text queries give empty
 * results.
 */
#include "controls/ter.h"

#include <filesystem>

#include "ui/richtext/richtextcommands.h"
#include "ui/richtext/richtexteditor.h"

namespace dorvane {

using valdo::ui::RichTextEditor;
using valdo::ui::TextFormat;

// The stream's own buffer is switched off before either open, since a later request may have no
// effect.
FileArchive::FileArchive(const std::string& path, Mode mode) : mode_(mode) {
  // The archive's buffer is the only one between the control and the file.
  stream_.rdbuf()->pubsetbuf(nullptr, 0);
  if (mode == kStore) {
    stream_.open(path, std::ios::out | std::ios::binary | std::ios::trunc);
    buffer_.reserve(kBuffer);
    return;
  }
  stream_.open(path, std::ios::in | std::ios::binary);
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // When the size cannot be had the length is 0, so ReadText refuses any count above 0.
  length_ = error ? 0 : size;
}

FileArchive::~FileArchive() { Close(); }

// A full buffer is flushed at once, so there is room at the top of each round and the loop ends.
// With 4000 bytes held and 200 coming, 96 fill the buffer and go out, and 104 stay behind.
void FileArchive::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t room = kBuffer - buffer_.size();
    buffer_.append(bytes.substr(0, room));
    bytes.remove_prefix(std::min(room, bytes.size()));
    if (buffer_.size() == kBuffer) Flush();
  }
}

void FileArchive::Flush() {
  if (buffer_.empty()) return;
  stream_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

std::string FileArchive::Read(size_t count) {
  std::string out(count, '\0');
  stream_.read(out.data(), static_cast<std::streamsize>(count));
  out.resize(static_cast<size_t>(stream_.gcount()));
  read_ += out.size();
  return out;
}

bool FileArchive::Close() {
  if (!stream_.is_open()) return false;
  if (mode_ == kStore) Flush();
  // The state is taken before closing, for the writes so far, and again afterwards, because close
  // itself can fail.
  const bool good = !stream_.fail();
  stream_.close();
  return good && !stream_.fail();
}

CTer::CTer() = default;
CTer::~CTer() = default;

bool CTer::Create(uint32_t style, QWidget* parent, int id) {
  if (editor_) return false;
  style_ = style == 0 ? GetDefaultStyle() : style;
  editor_ = std::make_unique<RichTextEditor>(valdo::ui::EditorMode::OutsideControl, parent);
  if (id != 0) editor_->setObjectName(QString::number(id));
  if (!(style_ & kStyleBorder)) editor_->setFrameShape(QFrame::NoFrame);
  // A parentless editor needs no hiding: Qt keeps a top-level widget hidden until it is shown.
  if (parent && !(style_ & kStyleVisible)) editor_->hide();
  return true;
}

std::string CTer::GetTextBuffer() const {
  if (!editor_) return {};
  return editor_->GetTextBuffer(format_ == kPlainText ? TextFormat::PlainText : TextFormat::Rtf);
}

bool CTer::SetTextBuffer(std::string_view bytes) {
  if (!editor_) return false;
  editor_->setUpdatesEnabled(false);
  const bool loaded = editor_->SetTextBuffer(bytes);
  // Updates come back on after a failed load too, or the control would stop repainting.
  editor_->setUpdatesEnabled(true);
  return loaded;
}

bool CTer::ClearText() { return SetTextBuffer("\r"); }

size_t CTer::TakeTextSnapshot() {
  snapshot_ = GetTextBuffer();
  return snapshot_->size();
}

// Needs TakeTextSnapshot first: the bytes come from the snapshot, not from the editor as it stands
// now.
void CTer::WriteText(ByteArchive& archive) {
  const std::string& bytes = snapshot_ ? *snapshot_ : std::string();
  for (size_t at = 0; at < bytes.size(); at += kPiece)
    archive.Write(std::string_view(bytes).substr(at, kPiece));
  snapshot_.reset();
  SetModify(false);
}

// The count is checked before anything is reserved. A document of 40000 bytes arrives as pieces of
// 16384, 16384 and 7232.
bool CTer::ReadText(ByteArchive& archive, uint64_t count) {
  if (count > archive.Remaining()) return false;
  std::string bytes;
  bytes.reserve(count);
  while (bytes.size() < count) {
    std::string piece = archive.Read(std::min<uint64_t>(kPiece, count - bytes.size()));
    // An archive that ends early leaves here, before SetTextBuffer has touched the document.
    if (piece.empty()) return false;
    bytes += piece;
  }
  return SetTextBuffer(bytes);
}

bool CTer::Serialize(ByteArchive& archive) {
  if (archive.IsStoring()) {
    const uint32_t count = static_cast<uint32_t>(TakeTextSnapshot());
    // Lowest byte first, whatever the machine's own order: 0x00012345 is stored as 45 23 01 00.
    // The loading loop below starts at the last byte to rebuild it.
    const char le[4] = {static_cast<char>(count & 0xFF), static_cast<char>((count >> 8) & 0xFF),
                        static_cast<char>((count >> 16) & 0xFF), static_cast<char>(count >> 24)};
    archive.Write(std::string_view(le, 4));
    WriteText(archive);
    return true;
  }
  const std::string le = archive.Read(4);
  if (le.size() != 4) return false;
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(le[i]);
  return ReadText(archive, count);
}

bool CTer::SerializeRaw(ByteArchive& archive) {
  if (archive.IsStoring()) {
    TakeTextSnapshot();
    WriteText(archive);
    return true;
  }
  // ReadText compares this length with what remains, so loading succeeds only while nothing has
  // been read from the archive.
  return ReadText(archive, archive.FileLength());
}

void CTer::SetModify(bool modified) {
  if (editor_) editor_->SetModified(modified);
}

void CTer::SetReadOnly(bool readOnly) {
  if (editor_) editor_->SetReadOnly(readOnly);
}

bool CTer::IsCommandEnabled(int command) const { return editor_ && editor_->IsCommandEnabled(command); }

void CTer::DoCommand(int command) {
  if (IsCommandEnabled(command)) editor_->DoCommand(command);
}

void CTer::GetSel(int& start, int& end) const {
  start = end = 0;
  if (!editor_ || !editor_->HasSelection()) return;
  editor_->Selection(&start, &end);
  if (end < start) std::swap(start, end);
}

void CTer::Clear() {
  int start = 0, end = 0;
  GetSel(start, end);
  // The positions are ordered, so a real selection ends at 1 or later, and an end of 0 means there
  // is nothing to delete.
  if (end > 0) DoCommand(valdo::ui::kCommandDelete);
}
void CTer::Cut() { DoCommand(valdo::ui::kCommandCut); }
void CTer::Copy() { DoCommand(valdo::ui::kCommandCopy); }
void CTer::Paste() { DoCommand(valdo::ui::kCommandPaste); }

}  // namespace dorvane
