// CPipeBase: one end of a pipe with the line framing of the system's pipe protocols.
//
// A line ends with a carriage return (byte 13); a line feed right after a carriage return is
// dropped, so clients that end lines with CR LF are understood; any other line feed is text.
// Received bytes are taken up to the first zero byte of each piece read, the rest of that
// piece is lost, as peers of the protocol expect. Lines travel in the ANSI code page setting
// (platform/text) and are UTF-8 here. A line longer than kMaxLineBytes ends the connection.
// One thread reads and writes an end at a time; Shutdown may come from any thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace valdo::win {
class PipeConnection;
}

namespace dorvane {

class CPipeBase {
 public:
  // The longest line taken; a peer that sends more without a carriage return is cut off.
  static constexpr size_t kMaxLineBytes = 64 * 1024;
  // Bytes asked for in one read.
  static constexpr size_t kReadPieceBytes = 4095;

  CPipeBase();
  explicit CPipeBase(std::unique_ptr<valdo::win::PipeConnection> pipe);
  virtual ~CPipeBase();
  CPipeBase(const CPipeBase&) = delete;
  CPipeBase& operator=(const CPipeBase&) = delete;

  // The next line; false when there is no pipe, a read fails, the peer has closed, the line
  // is too long or the timeout (a negative one waits without end) passes first. Bytes after
  // the last line stay for the next call; after a failure the end is of no further use.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
  // Writes the text and one carriage return; true when every byte went out.
  bool Write(const std::string& text);
  // Ends both directions: a read or write waiting in another thread returns.
  void Shutdown();

  bool HasPipe() const { return m_hPipe != nullptr; }
  int PeerProcessId() const;

 protected:
  void SetPipe(std::unique_ptr<valdo::win::PipeConnection> pipe);
  void ClosePipe();

 private:
  std::unique_ptr<valdo::win::PipeConnection> m_hPipe;
  std::string m_strBuffer;
  // The last line ended at a carriage return: a line feed that follows belongs to it.
  bool m_bAfterCarriageReturn = false;
};

}  // namespace dorvane
