// CPipeServer: the server end of one accepted pipe connection and its thread.
//
// The thread calls the handler's PreWork2, then answers each line read with OnRecvData's
// reply until a read fails (normally when the client closes), then calls PostWork2 and
// closes its end. The listener that accepted the connection owns the object and joins the
// thread; the handler is not owned.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "shell/pipe/pipebase.h"

namespace dorvane {

class IPipeCommander;

class CPipeServer : public CPipeBase {
 public:
  // ended runs on the connection's thread as its last step.
  CPipeServer(std::unique_ptr<valdo::win::PipeConnection> pipe, IPipeCommander& commander,
              std::function<void()> ended = {});
  ~CPipeServer() override;  // joins the thread

  // Starts the connection's thread; false when it was started before or cannot start.
  bool Start();
  bool Finished() const { return m_bFinished.load(); }
  void Join();

 private:
  void ServerThreadProc();

  IPipeCommander& m_commander;
  std::function<void()> m_ended;
  std::thread m_thread;
  std::atomic<bool> m_bFinished{false};
};

}  // namespace dorvane
