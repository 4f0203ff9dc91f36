// Every part's registration with the main window, called once at start-up. A part adds the
// one line that calls its Register function (declared beside it).
#include "baselines/baselineregistration.h"
#include "editor/editorregistration.h"
#include "options/optionregistration.h"
#include "shell/commands/registry.h"
#include "trees/projectview.h"

namespace dorvane {

void RegisterProgramCommands(ProgramRegistry& registry) {
  AddShellCommandRows(registry.commands);
  RegisterBaselines(registry);
  RegisterEditor(registry);
  RegisterOptions(registry);
  RegisterProjectTree(registry);
}

}  // namespace dorvane
