// The rich-text control of the requirement pages as a small window class over the program's
// rich-text editor in its outside-control mode: the document moves in and out as bytes (RTF,
// or plain text in the ANSI code page, by the output format chosen), is serialised through a
// byte archive in pieces, and the edit commands and the selection are forwarded.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace valdo::ui {
class RichTextEditor;
}

namespace dorvane {

// A stream of bytes a document is stored to or loaded from.
class ByteArchive {
 public:
  virtual ~ByteArchive() = default;
  virtual bool IsStoring() const = 0;
  virtual void Write(std::string_view bytes) = 0;
  // Up to count bytes; fewer only at the end.
  virtual std::string Read(size_t count) = 0;
  // The length of the whole file behind the archive, and what is left to read.
  virtual uint64_t FileLength() const = 0;
  virtual uint64_t Remaining() const = 0;
};

// A file as an archive: created or truncated for storing, its whole length for loading. Stored
// bytes reach the file through a buffer of kBuffer bytes.
class FileArchive : public ByteArchive {
 public:
  static constexpr size_t kBuffer = 4096;
  enum Mode { kLoad, kStore };

  FileArchive(const std::string& path, Mode mode);
  ~FileArchive() override;
  FileArchive(const FileArchive&) = delete;
  FileArchive& operator=(const FileArchive&) = delete;

  bool IsOpen() const { return stream_.is_open(); }
  bool IsStoring() const override { return mode_ == kStore; }
  void Write(std::string_view bytes) override;
  std::string Read(size_t count) override;
  uint64_t FileLength() const override { return length_; }
  uint64_t Remaining() const override { return length_ - read_; }
  // Writes out the buffer and closes the file; false when a byte could not be written.
  bool Close();

 private:
  void Flush();

  std::fstream stream_;
  Mode mode_;
  std::string buffer_;
  uint64_t length_ = 0;
  uint64_t read_ = 0;
};

class CTer {
 public:
  static constexpr size_t kPiece = 16384;
  enum OutputFormat { kPlainText = 1, kRtf = 3 };

  CTer();
  virtual ~CTer();
  CTer(const CTer&) = delete;
  CTer& operator=(const CTer&) = delete;

  // Window style bits the wrapper acts on; the low word is the control's own.
  static constexpr uint32_t kStyleVisible = 0x10000000;
  static constexpr uint32_t kStyleBorder = 0x00800000;

  // Makes the control's window with that style (0: GetDefaultStyle) and, when id is not 0, the
  // object name of that number; false when it exists already.
  bool Create(uint32_t style, QWidget* parent, int id = 0);
  // Child, visible, with a border, and the control's own bits 0x49.
  virtual uint32_t GetDefaultStyle() const { return 0x50800049; }
  uint32_t Style() const { return style_; }
  valdo::ui::RichTextEditor* Window() const { return editor_.get(); }

  void SetOutputFormat(OutputFormat format) { format_ = format; }
  // The document as bytes in the output format.
  std::string GetTextBuffer() const;
  // Replaces the document (without repainting in between).
  bool SetTextBuffer(std::string_view bytes);
  // An empty document: one carriage return.
  bool ClearText();

  size_t TakeTextSnapshot();
  // The snapshot in pieces of at most kPiece bytes; then no snapshot and the modified flag clear.
  void WriteText(ByteArchive& archive);
  // count bytes in pieces of kPiece; false, the document as it was, when the archive holds
  // fewer than count bytes (a count read from a damaged file must not size a block).
  bool ReadText(ByteArchive& archive, uint64_t count);
  // A 4-byte little-endian count, then the bytes.
  bool Serialize(ByteArchive& archive);
  // The bytes alone; loading takes the archive's whole file.
  bool SerializeRaw(ByteArchive& archive);

  void SetModify(bool modified);
  void SetReadOnly(bool readOnly);
  bool IsCommandEnabled(int command) const;
  void DoCommand(int command);
  // The selection as two positions, the smaller first; 0 and 0 without a selection.
  void GetSel(int& start, int& end) const;
  void Clear();
  void Cut();
  void Copy();
  void Paste();

  bool HasSnapshot() const { return snapshot_.has_value(); }

 private:
  std::unique_ptr<valdo::ui::RichTextEditor> editor_;
  OutputFormat format_ = kRtf;
  uint32_t style_ = 0;
  std::optional<std::string> snapshot_;
};

}  // namespace dorvane
