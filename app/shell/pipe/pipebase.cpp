/*
 * Turns the byte stream of a pipe connection into lines and back. ReadLine gathers pieces in
 * m_strBuffer until a carriage return turns up, so a piece may hold several lines and a line may
 * span several pieces. The buffer and the carriage return flag describe one connection, so SetPipe
 * resets them whenever the connection is replaced.
 */
#include "shell/pipe/pipebase.h"

#include <chrono>
#include <cstring>

#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "platform/win/named_pipe.h"

namespace dorvane {

namespace win = valdo::win;

namespace {

// A reply a client does not take in this time is given up (the connection goes on reading).
constexpr std::chrono::seconds kWriteTimeout{10};

}  // namespace

CPipeBase::CPipeBase() = default;

CPipeBase::CPipeBase(std::unique_ptr<win::PipeConnection> pipe) : m_hPipe(std::move(pipe)) {}

CPipeBase::~CPipeBase() = default;

void CPipeBase::SetPipe(std::unique_ptr<win::PipeConnection> pipe) {
  m_hPipe = std::move(pipe);
  m_strBuffer.clear();
  m_bAfterCarriageReturn = false;
}

void CPipeBase::ClosePipe() { SetPipe(nullptr); }

int CPipeBase::PeerProcessId() const { return m_hPipe ? m_hPipe->PeerProcessId() : 0; }

void CPipeBase::Shutdown() {
  if (m_hPipe) m_hPipe->Shutdown();
}

bool CPipeBase::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The flag waits while the buffer is empty, because the line feed may come in a later read:
    // after "A\r", a piece "\nB\r" still gives "B".
    if (m_bAfterCarriageReturn && !m_strBuffer.empty()) {
      if (m_strBuffer.front() == '\n') m_strBuffer.erase(0, 1);
      m_bAfterCarriageReturn = false;
    }
    size_t end = m_strBuffer.find('\r');
    if (end != std::string::npos) {
      std::string bytes = m_strBuffer.substr(0, end);
      m_strBuffer.erase(0, end + 1);
      m_bAfterCarriageReturn = true;
      line = valdo::text::CodePageToUtf8(bytes, valdo::text::AnsiCodePage());
      win::OutputDebugString("CPipeBase::ReadLine [" + line + "]");
      return true;
    }
    // 65536 bytes without a carriage return may still be followed by a read; 65537 end the call.
    if (m_strBuffer.size() > kMaxLineBytes) {
      win::OutputDebugString("CPipeBase::ReadLine line too long [" + std::to_string(m_strBuffer.size()) + "]");
      return false;
    }
    if (!m_hPipe) return false;
    std::chrono::milliseconds wait = win::kInfinite;
    if (timeout.count() >= 0) {
      // The deadline covers the whole line, so each read gets only the time left. A timeout of 0
      // returns just a line that is already buffered.
      wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (wait.count() <= 0) return false;
    }
    std::string piece;
    if (m_hPipe->Read(piece, wait, kReadPieceBytes) != win::PipeStatus::Ok) return false;
    m_strBuffer.append(piece.data(), strnlen(piece.data(), piece.size()));
  }
}

bool CPipeBase::Write(const std::string& text) {
  win::OutputDebugString("CPipeBase::Write [" + std::to_string(m_hPipe ? 0 : 1) + "][" + text + "]");
  if (!m_hPipe) return false;
  std::string bytes = valdo::text::Utf8ToCodePage(text + "\r", valdo::text::AnsiCodePage());
  return m_hPipe->Write(bytes, kWriteTimeout) == win::PipeStatus::Ok;
}

}  // namespace dorvane
