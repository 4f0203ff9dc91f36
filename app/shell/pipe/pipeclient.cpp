/*
 * Opens pipes by name for the shared line framing and lists existing names. Callers use names
 * relative to kPipeFolder, which is added before each platform call and cut off the listed names.
 * A name rejected with std::invalid_argument gives false or an empty list.
 */
#include "shell/pipe/pipeclient.h"

#include <stdexcept>

#include "platform/win/named_pipe.h"
#include "shell/pipe/pipelistener.h"

namespace dorvane {

CPipeClient::CPipeClient() = default;
CPipeClient::~CPipeClient() = default;

bool CPipeClient::Connect(const std::string& name, std::chrono::milliseconds timeout) {
  // Closed first, so a failed attempt leaves no pipe instead of the former one.
  ClosePipe();
  try {
    std::unique_ptr<valdo::win::PipeConnection> pipe = valdo::win::ConnectPipe(kPipeFolder + name, timeout);
    if (!pipe) return false;
    SetPipe(std::move(pipe));
  } catch (const std::invalid_argument&) {
    return false;  // a name no pipe can have
  }
  return true;
}

std::vector<std::string> EnumeratePipes(const std::string& prefix) {
  const std::string folder = kPipeFolder;
  std::vector<std::string> names;
  try {
    for (std::string& full : valdo::win::EnumeratePipes(folder + prefix))
      if (full.size() > folder.size() && full.compare(0, folder.size(), folder) == 0)
        names.push_back(full.substr(folder.size()));
  } catch (const std::invalid_argument&) {
    // a prefix no pipe name can begin with
  }
  return names;
}

}  // namespace dorvane
