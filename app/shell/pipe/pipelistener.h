// CPipeListener: serves one named pipe ("\\.\pipe\NamedPipe\" + name) to any number of
// clients of the same user, one CPipeServer and thread each.
//
// Start makes the pipe and starts the listener thread, which accepts connections until Stop:
// after each accept it calls the handler's PreWork1 and starts the connection's thread; as it
// ends it calls ReleaseListenerInterface. Stop (also run by the destructor) stops accepting,
// ends every open connection and joins all threads; a connection thread still inside the
// handler is waited for, calling whileWaiting meanwhile, so a handler waiting on the stopping
// thread can be served. Failures are logged through the logger (default: debugger output).
// Start and Stop from one thread; the handler is not owned and must outlive the listener.
#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace valdo::win {
class PipeListener;
}

namespace dorvane {

class CPipeServer;
class IPipeCommander;

// The folder of every pipe of the system: clients find servers by a short prefix after it
// and the server's process id ("dv4711").
inline constexpr const char* kPipeFolder = "\\\\.\\pipe\\NamedPipe\\";

class CPipeListener {
 public:
  using Logger = std::function<void(const std::string& line)>;

  CPipeListener(const std::string& name, IPipeCommander* commander);
  virtual ~CPipeListener();
  CPipeListener(const CPipeListener&) = delete;
  CPipeListener& operator=(const CPipeListener&) = delete;

  void SetLogger(Logger logger) { m_logger = std::move(logger); }
  // False when started before, when the pipe cannot be made (a live server holds the name) or
  // when the thread cannot start; the reason is logged.
  bool Start();
  void Stop(const std::function<void()>& whileWaiting = {});

  const std::string& PipeName() const { return m_strPipeName; }
  // Connections whose thread has not ended yet.
  size_t OpenConnectionCount() const;

 private:
  void ListenThreadProc();
  // Joins and frees the connections that have ended.
  void ReapEnded();
  void Log(const std::string& line) const;

  std::string m_strPipeName;
  IPipeCommander* m_pCommander;
  Logger m_logger;
  std::unique_ptr<valdo::win::PipeListener> m_pListener;
  std::thread m_thread;
  bool m_bStarted = false;

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bListening = false;
  bool m_bStopping = false;
  std::list<std::unique_ptr<CPipeServer>> m_servers;
};

}  // namespace dorvane
