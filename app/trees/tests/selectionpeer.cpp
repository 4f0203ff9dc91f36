// A recording stand-in of the modelling tool's selection add-in: it serves the pipe
// "tl<process id>" for one project GUID and appends every request line it gets to a file.
// Arguments: the project GUID, the record file. Ends by itself after two minutes.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "shell/pipe/pipecommander.h"
#include "shell/pipe/pipelistener.h"

namespace {

class Recorder : public dorvane::IPipeCommander {
 public:
  Recorder(std::string guid, std::string file) : guid_(std::move(guid)), file_(std::move(file)) {}
  void OnRecvData(const std::string& request, std::string& reply) override {
    {
      std::lock_guard lock(m_);
      std::ofstream(file_, std::ios::app) << request << '\n';
    }
    reply = request == "GetOpenedProjectGUID" ? "OK," + guid_ : "OK";
  }
  void PreWork1() override {}
  void ReleaseListenerInterface() override {}
  void PreWork2() override {}
  void PostWork2() override {}

 private:
  std::string guid_, file_;
  std::mutex m_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Recorder recorder(argv[1], argv[2]);
  dorvane::CPipeListener listener("tl" + std::to_string(getpid()), &recorder);
  if (!listener.Start()) return 1;
  std::ofstream(std::string(argv[2]) + ".ready") << "ready\n";
  std::this_thread::sleep_for(std::chrono::minutes(2));
  return 0;
}
