// CPipeReceiver: the main program's handler of its pipe "dv<process id>": it answers
// "GetOpenedProjectGUID", "SelectRequirement", "UpdateRequirement" and "SetForeground" and
// hands their effect to the main window.
//
// The data-access manager is reached from the pipe threads only through proxies: the stream
// handed over (CDorvaneData::GetNewStream) becomes the listener thread's proxy, which is
// marshalled again into one stream per accepted connection; each connection thread unmarshals
// its own and drops it at its end, so one client's end never takes another's proxy. The
// proxies' calls run on the user-interface thread. What the main window does (the project's
// GUID, the broadcast, the selection, coming forward) goes through PipeReceiverWindow, whose
// members run their work on the user-interface thread.
// Constructed and stopped on the user-interface thread; the rest is called by the pipe threads.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/idispatch.h"
#include "platform/com/marshal.h"
#include "shell/pipe/pipecommander.h"

namespace dorvane {

class CPipeListener;

// The main window's side of the pipe commands; every member is called on a pipe thread.
class PipeReceiverWindow {
 public:
  // The open project's GUID, read on the user-interface thread ("" without a project); none
  // when the window no longer answers.
  virtual std::optional<std::string> ProjectGUID() = 0;
  // UM_UPDATE_ALL_VIEWS, sent: false when it did not run.
  virtual bool SendUpdateAllViews(int kind, int32_t value) = 0;
  // UM_SELECT_REQUIREMENT, posted, with the element it is meant for.
  virtual void PostSelectRequirement(int page, int32_t element) = 0;
  virtual void SetForeground() = 0;

 protected:
  ~PipeReceiverWindow() = default;
};

class CPipeReceiver : public IPipeCommander {
 public:
  // Starts serving the pipe; a failure to serve is logged, the program goes on without it.
  explicit CPipeReceiver(PipeReceiverWindow& window);
  virtual ~CPipeReceiver();

  void SetInterfaceStream(valdo::com::ComPtr<valdo::com::IStream> stream);
  // Ends every connection and the listener; whileWaiting runs while a pipe thread finishes a
  // call that needs the stopping thread.
  void Stop(const std::function<void()>& whileWaiting = {});
  const std::string& PipeName() const;

  void OnRecvData(const std::string& request, std::string& reply) override;
  void PreWork1() override;
  void ReleaseListenerInterface() override;
  void PreWork2() override;
  void PostWork2() override;

 private:
  valdo::com::ComPtr<valdo::com::IDispatch> ConnectionProxy();
  // The requirement's handle from the reference that starts at fields[1]; 0 when there is none
  // or it is not found. next: the index of the field after the reference.
  int32_t ResolveReference(const std::vector<std::string>& fields, valdo::com::IDispatch* manager, size_t& next);
  void GetOpendProjectGUID(std::string& reply);
  void SelectRequirement(const std::vector<std::string>& fields, valdo::com::IDispatch* manager, std::string& reply);
  void UpdateRequirement(const std::vector<std::string>& fields, valdo::com::IDispatch* manager, std::string& reply);
  void SetForeground(std::string& reply);

  PipeReceiverWindow& m_window;
  std::mutex m_mutex;
  valdo::com::ComPtr<valdo::com::IStream> m_pHandedOverStream;
  std::deque<valdo::com::ComPtr<valdo::com::IStream>> m_pendingStreams;
  valdo::com::ComPtr<valdo::com::IDispatch> m_pListenerProxy;
  std::map<std::thread::id, valdo::com::ComPtr<valdo::com::IDispatch>> m_connectionProxies;
  std::unique_ptr<CPipeListener> m_pListener;
};

}  // namespace dorvane
