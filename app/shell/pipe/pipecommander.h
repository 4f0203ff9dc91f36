// IPipeCommander: what a pipe server asks of its owner, the handler of the lines that arrive.
//
// The listener thread calls PreWork1 after each accepted connection (before that
// connection's thread starts) and ReleaseListenerInterface once as it ends; each connection
// thread calls PreWork2 first, OnRecvData once per received line (the reply is written back)
// and PostWork2 last. Calls come from several threads at once: the handler guards its own
// shared state. Texts are UTF-8.
#pragma once

#include <string>

namespace dorvane {

class IPipeCommander {
 public:
  virtual void OnRecvData(const std::string& request, std::string& reply) = 0;
  virtual void PreWork1() = 0;
  virtual void ReleaseListenerInterface() = 0;
  virtual void PreWork2() = 0;
  virtual void PostWork2() = 0;

 protected:
  ~IPipeCommander() = default;
};

}  // namespace dorvane
