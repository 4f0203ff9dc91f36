#include "shell/pipe/pipeserver.h"

#include <exception>
#include <system_error>

#include "platform/win/debug_output.h"
#include "platform/win/named_pipe.h"
#include "shell/pipe/pipecommander.h"

namespace dorvane {

CPipeServer::CPipeServer(std::unique_ptr<valdo::win::PipeConnection> pipe, IPipeCommander& commander,
                         std::function<void()> ended)
    : CPipeBase(std::move(pipe)), m_commander(commander), m_ended(std::move(ended)) {}

CPipeServer::~CPipeServer() { Join(); }

bool CPipeServer::Start() {
  if (m_thread.joinable() || m_bFinished) return false;
  try {
    m_thread = std::thread([this] { ServerThreadProc(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CPipeServer::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CPipeServer::ServerThreadProc() {
  m_commander.PreWork2();
  std::string line;
  while (ReadLine(line)) {
    std::string reply;
    try {
      m_commander.OnRecvData(line, reply);
    } catch (const std::exception& e) {
      // A handler that fails answers nothing useful; the client still gets a line back.
      valdo::win::OutputDebugString(std::string("CPipeServer::ServerThreadProc handler failed [") + e.what() + "]");
      reply = "NG";
    }
    Write(reply);
  }
  m_commander.PostWork2();
  // The end is closed with the object; shut now so the client sees the end at once.
  Shutdown();
  m_bFinished = true;
  if (m_ended) m_ended();
}

}  // namespace dorvane
