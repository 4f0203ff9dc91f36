/*
 * Accepts clients on one listener thread and keeps a CPipeServer for each in m_servers until it
 * has finished. m_mutex guards that list and the listening and stopping flags; m_changed wakes
 * Stop when a connection or the listener thread ends. Finished connections are freed at the next
 * accept or by Stop.
 */
#include "shell/pipe/pipelistener.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

#include "platform/win/debug_output.h"
#include "platform/win/named_pipe.h"
#include "shell/pipe/pipecommander.h"
#include "shell/pipe/pipeserver.h"

namespace dorvane {

namespace win = valdo::win;

CPipeListener::CPipeListener(const std::string& name, IPipeCommander* commander)
    : m_strPipeName(kPipeFolder + name), m_pCommander(commander) {}

CPipeListener::~CPipeListener() { Stop(); }

void CPipeListener::Log(const std::string& line) const {
  if (m_logger)
    m_logger(line);
  else
    win::OutputDebugString(line);
}

bool CPipeListener::Start() {
  if (m_bStarted) return false;
  try {
    m_pListener = std::make_unique<win::PipeListener>(m_strPipeName);
  } catch (const std::exception& e) {
    Log("CPipeListener::Start CreateNamedPipe failed [" + m_strPipeName + "][" + e.what() + "]");
    return false;
  }
  {
    std::lock_guard lock(m_mutex);
    // Set before the thread exists: the thread clears it as it ends, and a later set could undo
    // that and leave Stop waiting forever.
    m_bListening = true;
  }
  try {
    m_thread = std::thread([this] { ListenThreadProc(); });
  } catch (const std::system_error& e) {
    Log(std::string("CPipeListener::Start thread failed [") + e.what() + "]");
    m_pListener.reset();
    std::lock_guard lock(m_mutex);
    m_bListening = false;
    return false;
  }
  m_bStarted = true;
  return true;
}

void CPipeListener::ListenThreadProc() {
  for (;;) {
    std::unique_ptr<win::PipeConnection> connection = m_pListener->Accept();
    {
      std::lock_guard lock(m_mutex);
      // Tested before the null connection, so an accept that ends because of Stop is not logged as
      // a failure.
      if (m_bStopping) break;
    }
    if (!connection) {
      Log("CPipeListener::ListenThreadProc ConnectNamedPipe failed [" + m_strPipeName + "]");
      break;
    }
    ReapEnded();
    m_pCommander->PreWork1();
    auto server = std::make_unique<CPipeServer>(std::move(connection), *m_pCommander, [this] {
      // The lock keeps this signal from falling between Stop's check of Finished and its wait,
      // where it would be lost.
      std::lock_guard lock(m_mutex);
      m_changed.notify_all();
    });
    CPipeServer* started = server.get();
    {
      // Testing the flag and listing the server under one lock means Stop either finds the
      // connection and shuts it down, or it is never listed.
      std::lock_guard lock(m_mutex);
      if (m_bStopping) break;  // Stop is ending the connections: this one goes unserved
      m_servers.push_back(std::move(server));
    }
    if (!started->Start()) {
      Log("CPipeListener::ListenThreadProc connection thread failed");
      std::lock_guard lock(m_mutex);
      // Freeing it under the lock cannot block, as there is no thread to join.
      m_servers.remove_if([started](const std::unique_ptr<CPipeServer>& s) { return s.get() == started; });
      m_changed.notify_all();
    }
  }
  // Runs before m_bListening is cleared, so Stop cannot return while the handler is still in this
  // call.
  m_pCommander->ReleaseListenerInterface();
  std::lock_guard lock(m_mutex);
  m_bListening = false;
  m_changed.notify_all();
}

void CPipeListener::ReapEnded() {
  std::list<std::unique_ptr<CPipeServer>> ended;
  {
    std::lock_guard lock(m_mutex);
    for (auto it = m_servers.begin(); it != m_servers.end();) {
      if ((*it)->Finished()) {
        ended.push_back(std::move(*it));
        it = m_servers.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined outside the lock: a thread's last step takes it.
}

size_t CPipeListener::OpenConnectionCount() const {
  std::lock_guard lock(m_mutex);
  return static_cast<size_t>(std::count_if(m_servers.begin(), m_servers.end(),
                                           [](const std::unique_ptr<CPipeServer>& s) { return !s->Finished(); }));
}

void CPipeListener::Stop(const std::function<void()>& whileWaiting) {
  if (!m_bStarted) return;
  {
    std::lock_guard lock(m_mutex);
    m_bStopping = true;
  }
  m_pListener->Stop();
  std::unique_lock lock(m_mutex);
  for (const auto& server : m_servers) server->Shutdown();
  auto allEnded = [this] {
    return !m_bListening && std::all_of(m_servers.begin(), m_servers.end(),
                                        [](const std::unique_ptr<CPipeServer>& s) { return s->Finished(); });
  };
  while (!allEnded()) {
    if (whileWaiting) {
      m_changed.wait_for(lock, std::chrono::milliseconds(10));
      // Released during the callback so that ending connection threads can take the lock
      // meanwhile.
      lock.unlock();
      whileWaiting();
      lock.lock();
    } else {
      m_changed.wait(lock);
    }
  }
  // Moved out and destroyed after unlocking: a finished server's thread may still need m_mutex for
  // its last signal, and the destructor joins it.
  std::list<std::unique_ptr<CPipeServer>> servers = std::move(m_servers);
  m_servers.clear();
  lock.unlock();
  servers.clear();
  if (m_thread.joinable()) m_thread.join();
  m_pListener.reset();
  m_bStarted = false;
}

}  // namespace dorvane
