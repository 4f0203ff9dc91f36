/*
 * Carries a request from a pipe thread to the main window and writes the reply. For a connection,
 * PreWork1 queues a marshalled stream, PreWork2 turns it into a proxy filed under the connection's
 * thread id, OnRecvData uses that proxy for its requests, and PostWork2 drops it. The streams and
 * proxies are shared between threads and guarded by m_mutex, which is not held while a request
 * calls the manager or the window. Commands that name a requirement resolve it to a handle first
 * and reply "OK" only after the window has run the broadcast.
 */
#include "shell/frame/pipereceiver.h"

#include <unistd.h>

#include <exception>

#include "data/columns/textfile.h"
#include "platform/com/dispatch.h"
#include "shell/dorvanehint.h"
#include "shell/pipe/pipelistener.h"
#include "shell/tracelog.h"
#include "tessaly/types.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

// The text's leading decimal number, as the peers write element ids and pages; 0 without
// digits.
int32_t LeadingNumber(const std::string& text) {
  // Reads an optional minus and then digits up to the first other character: "-12x" gives -12,
  // "x12" gives 0.
  size_t i = 0;
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    // "2147483647" is accepted, "2147483648" gives 0, and so does "-2147483648", because the sign
    // is applied only at the end.
    if (value > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

unsigned long PointerBits(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

CPipeReceiver::CPipeReceiver(PipeReceiverWindow& window) : m_window(window) {
  m_pListener = std::make_unique<CPipeListener>("dv" + std::to_string(getpid()), this);
  // The logger is set before Start so that a failure to start can already be logged.
  m_pListener->SetLogger([](const std::string& line) { TraceLogText(line); });
  m_pListener->Start();
}

CPipeReceiver::~CPipeReceiver() { Stop(); }

const std::string& CPipeReceiver::PipeName() const { return m_pListener->PipeName(); }

void CPipeReceiver::Stop(const std::function<void()>& whileWaiting) {
  // The listener is stopped before the lock is taken: connection threads that are finishing need
  // m_mutex in PostWork2, and waiting for them while holding it would deadlock.
  m_pListener->Stop(whileWaiting);
  std::lock_guard lock(m_mutex);
  m_connectionProxies.clear();
  m_pendingStreams.clear();
  m_pListenerProxy.Reset();
}

// Only stores the stream. Dropping the old proxy makes the next PreWork1 unmarshal the new stream,
// on the thread that will use the result.
void CPipeReceiver::SetInterfaceStream(com::ComPtr<com::IStream> stream) {
  std::lock_guard lock(m_mutex);
  m_pHandedOverStream = std::move(stream);
  m_pListenerProxy.Reset();
}

void CPipeReceiver::PreWork1() {
  std::lock_guard lock(m_mutex);
  if (!m_pListenerProxy && m_pHandedOverStream) {
    // The call releases the stream itself, so Detach gives up ownership to avoid a second release.
    // It also leaves the member empty, so a stream is unmarshalled once.
    com::HRESULT hr = com::CoGetInterfaceAndReleaseStream(m_pHandedOverStream.Detach(), com::IDispatch::kIID,
                                                          reinterpret_cast<void**>(m_pListenerProxy.Put()));
    TraceLog("CPipeReceiver::PreWork1 1 [%lx][%x]", PointerBits(m_pListenerProxy.Get()), static_cast<unsigned>(hr));
  }
  // Without a proxy no stream is queued; the connection then gets no proxy either, and its
  // requests are answered "NG".
  if (!m_pListenerProxy) return;
  com::ComPtr<com::IStream> stream;
  com::HRESULT hr = com::CoMarshalInterThreadInterfaceInStream(com::IDispatch::kIID, m_pListenerProxy.Get(), stream.Put());
  TraceLog("CPipeReceiver::PreWork1 2 [%lx][%x]", PointerBits(stream.Get()), static_cast<unsigned>(hr));
  if (stream) m_pendingStreams.push_back(std::move(stream));
}

void CPipeReceiver::ReleaseListenerInterface() {
  std::lock_guard lock(m_mutex);
  m_pListenerProxy.Reset();
}

// Takes the oldest queued stream; which connection gets which does not matter, as each stream
// yields a proxy for the manager. The lock is dropped while unmarshalling and taken again to file
// the result.
void CPipeReceiver::PreWork2() {
  com::ComPtr<com::IStream> stream;
  {
    std::lock_guard lock(m_mutex);
    if (m_pendingStreams.empty()) return;
    stream = std::move(m_pendingStreams.front());
    m_pendingStreams.pop_front();
  }
  com::ComPtr<com::IDispatch> proxy;
  com::HRESULT hr =
      com::CoGetInterfaceAndReleaseStream(stream.Detach(), com::IDispatch::kIID, reinterpret_cast<void**>(proxy.Put()));
  if (com::FAILED(hr)) {
    TraceLog("CPipeReceiver::PreWork2 [%x]", static_cast<unsigned>(hr));
    return;
  }
  std::lock_guard lock(m_mutex);
  m_connectionProxies[std::this_thread::get_id()] = std::move(proxy);
}

// The entry has to go when the connection ends, since a later thread may be given the same id and
// would find a stale proxy.
void CPipeReceiver::PostWork2() {
  com::ComPtr<com::IDispatch> proxy;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_connectionProxies.find(std::this_thread::get_id());
    if (it == m_connectionProxies.end()) return;
    proxy = std::move(it->second);
    m_connectionProxies.erase(it);
  }
  // Released outside the lock: the release travels to the user-interface thread.
}

com::ComPtr<com::IDispatch> CPipeReceiver::ConnectionProxy() {
  std::lock_guard lock(m_mutex);
  auto it = m_connectionProxies.find(std::this_thread::get_id());
  // Returns a counted copy, so the caller can make its calls without holding the lock.
  return it == m_connectionProxies.end() ? com::ComPtr<com::IDispatch>() : it->second;
}

void CPipeReceiver::OnRecvData(const std::string& request, std::string& reply) {
  TraceLog("CPipeReceiver::OnRecvData [%s]", request.c_str());
  // Set first, so that every early return and every command that gives up without touching the
  // reply answers "NG".
  reply = "NG";
  com::ComPtr<com::IDispatch> manager = ConnectionProxy();
  // This comes before the command is parsed, so even commands that do not use the manager need a
  // proxy.
  if (!manager) return;
  std::vector<std::string> fields;
  SplitString(request, ",", fields);
  if (fields.empty()) return;
  const std::string& command = fields[0];
  try {
    if (command == "GetOpenedProjectGUID")
      GetOpendProjectGUID(reply);
    else if (command == "UpdateRequirement")
      UpdateRequirement(fields, manager.Get(), reply);
    else if (command == "SelectRequirement")
      SelectRequirement(fields, manager.Get(), reply);
    else if (command == "SetForeground")
      SetForeground(reply);
    else
      reply = "NG,Command Not Found";
  } catch (const std::exception& e) {
    TraceLog("CPipeReceiver::OnRecvData ERROR [%s]", e.what());
    // Replaces whatever a command had written before it threw.
    reply = "NG";
  }
}

// Accepts two forms: "SelectRequirement,GUID,<guid>,2" sets next to 3, and
// "SelectRequirement,57,2" sets it to 2. With no reference at all next is left untouched, so
// callers start it at 0.
int32_t CPipeReceiver::ResolveReference(const std::vector<std::string>& fields, com::IDispatch* manager, size_t& next) {
  if (fields.size() < 2) return 0;
  int32_t handle = 0;
  if (fields[1] == "GUID") {
    next = 3;
    if (fields.size() < 3) return 0;
    handle = com::CallMethod(manager, "GetElementTLAIDByGUID", {com::Variant(fields[2])}).ToInt32();
  } else {
    next = 2;
    handle = com::CallMethod(manager, "GetElementTLAIDByTLID",
                             {com::Variant(static_cast<int32_t>(tessaly::TypeRequirement)),
                              com::Variant(LeadingNumber(fields[1]))})
                 .ToInt32();
  }
  // Either way a handle names a requirement only when the library gives a requirement for it.
  if (handle == 0) return 0;
  return com::CallMethod(manager, "GetElementByTLAID", {com::Variant(handle)}).ToDispatch() ? handle : 0;
}

void CPipeReceiver::GetOpendProjectGUID(std::string& reply) {
  std::optional<std::string> guid = m_window.ProjectGUID();
  // A window that does not answer and an empty GUID both give "NG".
  reply = guid && !guid->empty() ? "OK," + *guid : "NG";
  TraceLog("CPipeReceiver::GetOpendProjectGUID RESULT [%s]", reply.c_str());
}

void CPipeReceiver::SelectRequirement(const std::vector<std::string>& fields, com::IDispatch* manager,
                                      std::string& reply) {
  TraceLog("CPipeReceiver::SelectRequirement START");
  size_t next = 0;
  int32_t handle = ResolveReference(fields, manager, next);
  // A missing page field counts as 0. Pages arrive counted from 1 and are posted from 0, so
  // "SelectRequirement,57,2" posts page 1, and a request without a page posts -1.
  int page = next > 0 && next < fields.size() ? LeadingNumber(fields[next]) : 0;
  if (handle == 0) {
    TraceLog("CPipeReceiver::SelectRequirement tlaid not found");
    return;
  }
  // The broadcast is sent and must have run before the selection is posted. The posted part is not
  // waited for, so "OK" does not mean that the selection has happened.
  if (!m_window.SendUpdateAllViews(hint::kSelectFromOutside, handle)) return;
  m_window.PostSelectRequirement(page - 1, handle);
  reply = "OK";
  TraceLog("CPipeReceiver::SelectRequirement RESULT [%s]", reply.c_str());
}

void CPipeReceiver::UpdateRequirement(const std::vector<std::string>& fields, com::IDispatch* manager,
                                      std::string& reply) {
  size_t next = 0;
  int32_t handle = ResolveReference(fields, manager, next);
  if (handle == 0) {
    TraceLog("CPipeReceiver::UpdateRequirement tlaid not found");
    return;
  }
  // Looked up again because ResolveReference returns only the handle; the requirement may have
  // gone in between, hence the null test.
  com::Variant element = com::CallMethod(manager, "GetElementByTLAID", {com::Variant(handle)});
  com::ComPtr<com::IDispatch> requirement = element.ToDispatch();
  if (!requirement) {
    TraceLog("CPipeReceiver::UpdateRequirement IDispatchPtr is NULL");
    return;
  }
  // A requirement that can no longer be read (deleted meanwhile) is not announced as refreshed.
  bool refreshed = com::CallMethod(requirement.Get(), "Refresh").ToBool();
  requirement.Reset();
  if (!refreshed) {
    TraceLog("CPipeReceiver::UpdateRequirement Refresh failed");
    return;
  }
  if (!m_window.SendUpdateAllViews(hint::kRefreshElement, handle)) return;
  reply = "OK";
  TraceLog("CPipeReceiver::UpdateRequirement RESULT [%s]", reply.c_str());
}

void CPipeReceiver::SetForeground(std::string& reply) {
  m_window.SetForeground();
  reply = "NG";
}

}  // namespace dorvane
