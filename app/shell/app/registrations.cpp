// Every part's registration with the main window, called once at start-up. A part adds the
// one line that calls its Register function (declared beside it).
#include "shell/commands/registry.h"
#include "trees/projectview.h"

namespace dorvane {

void RegisterProgramCommands(ProgramRegistry& registry) {
  AddShellCommandRows(registry.commands);
  RegisterProjectTree(registry);
}

}  // namespace dorvane
