// CPipeClient: the client end of a pipe of the system ("\\.\pipe\NamedPipe\" + name), with
// the same line framing as the servers, and the list of the pipes that exist.
// One thread at a time per client.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "shell/pipe/pipebase.h"

namespace dorvane {

class CPipeClient : public CPipeBase {
 public:
  CPipeClient();
  ~CPipeClient() override;

  // Connects to an existing pipe of the name (after the pipe folder), closing a former
  // connection; false when no server of the name answers in time.
  bool Connect(const std::string& name, std::chrono::milliseconds timeout);
  void Close() { ClosePipe(); }
};

// The names (after the pipe folder, "dv4711") of the pipes whose names begin with the prefix,
// sorted; empty when there are none. A server that died may still be listed.
std::vector<std::string> EnumeratePipes(const std::string& prefix);

}  // namespace dorvane
