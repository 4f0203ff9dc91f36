// The nine entry points over the pipe client of the system's pipe transport.
#include "relaybox/relaybox.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <string>

#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "shell/pipe/pipeclient.h"

#define RELAYBOX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using dorvane::CPipeClient;
using std::chrono::milliseconds;

struct Relay {
  std::mutex m;
  std::string target;
  CPipeClient client;
  // Replies to lines sent without waiting, still to be read past before the next answer.
  int unread = 0;
};

Relay& State() {
  static Relay relay;
  return relay;
}

void Log(const std::string& line) { valdo::win::OutputDebugString("Relaybox " + line); }

// The process id after the prefix: the pipes of other kinds whose names merely begin alike
// are not servers of the convention.
bool IsServerName(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size()) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// Sends one line and reads its answer; false when there is no connection or no answer.
bool Ask(Relay& r, const std::string& line, std::string& reply) {
  if (!r.client.HasPipe()) return false;
  for (; r.unread > 0; --r.unread) {
    std::string skipped;
    if (!r.client.ReadLine(skipped, milliseconds(kRelayReplyTimeoutMs))) {
      r.unread = 0;
      break;
    }
  }
  if (!r.client.Write(line)) return false;
  return r.client.ReadLine(reply, milliseconds(kRelayReplyTimeoutMs));
}

bool AskOk(const std::string& line) {
  Relay& r = State();
  std::lock_guard lock(r.m);
  std::string reply;
  return Ask(r, line, reply) && reply == "OK";
}

template <class F>
int Guarded(const char* entry, F&& body) {
  try {
    return body() ? 1 : 0;
  } catch (const std::exception& e) {
    Log(std::string(entry) + " failed [" + e.what() + "]");
    return 0;
  }
}

}  // namespace

RELAYBOX_EXPORT int SetTargetProjectGUID(const char* projectGuid) {
  return Guarded("SetTargetProjectGUID", [&] {
    Relay& r = State();
    std::lock_guard lock(r.m);
    r.target = projectGuid ? projectGuid : "";
    r.client.Close();
    r.unread = 0;
    return true;
  });
}

RELAYBOX_EXPORT int FindTargetInstanceByPrefix(const char* pipePrefix) {
  return Guarded("FindTargetInstanceByPrefix", [&] {
    Relay& r = State();
    std::lock_guard lock(r.m);
    r.client.Close();
    r.unread = 0;
    std::string prefix = pipePrefix ? pipePrefix : "";
    if (r.target.empty() || prefix.empty()) return false;
    for (const std::string& name : dorvane::EnumeratePipes(prefix)) {
      if (!IsServerName(name, prefix)) continue;
      if (!r.client.Connect(name, milliseconds(kRelayConnectTimeoutMs))) continue;
      std::string reply;
      if (Ask(r, "GetOpenedProjectGUID", reply) && reply.rfind("OK,", 0) == 0 &&
          valdo::text::EqualsNoCase(reply.substr(3), r.target)) {
        Log("FindTargetInstanceByPrefix found [" + name + "]");
        return true;
      }
      r.client.Close();
    }
    return false;
  });
}

RELAYBOX_EXPORT int FindTargetInstance(void) { return FindTargetInstanceByPrefix("dv"); }

RELAYBOX_EXPORT int SelectRequirement(int elementId) {
  return Guarded("SelectRequirement", [&] { return AskOk("SelectRequirement," + std::to_string(elementId)); });
}

// The open flag asks for the editor's first page (page 1 of the request, index 0).
RELAYBOX_EXPORT int SelectRequirementEx(int elementId, int open) {
  return Guarded("SelectRequirementEx", [&] {
    return AskOk("SelectRequirement," + std::to_string(elementId) + (open ? ",1" : ""));
  });
}

RELAYBOX_EXPORT int UpdateRequirement(int elementId) {
  return Guarded("UpdateRequirement", [&] { return AskOk("UpdateRequirement," + std::to_string(elementId)); });
}

// The server answers "NG" by design: any answer means the request arrived.
RELAYBOX_EXPORT int SetForeground(void) {
  return Guarded("SetForeground", [&] {
    Relay& r = State();
    std::lock_guard lock(r.m);
    std::string reply;
    return Ask(r, "SetForeground", reply);
  });
}

RELAYBOX_EXPORT int SendLineMessage(const char* line) {
  return Guarded("SendLineMessage", [&] {
    Relay& r = State();
    std::lock_guard lock(r.m);
    if (!line || !r.client.HasPipe() || !r.client.Write(line)) return false;
    ++r.unread;
    return true;
  });
}

RELAYBOX_EXPORT int CloseMessage(void) {
  return Guarded("CloseMessage", [&] {
    Relay& r = State();
    std::lock_guard lock(r.m);
    r.client.Close();
    r.unread = 0;
    return true;
  });
}
