// Every part's registration with the main window, called once at start-up. A part adds the
// one line that calls its Register function (declared beside it).
#include "baselines/baselineregistration.h"
#include "options/optionregistration.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/programs/programcommands.h"
#include "shell/reports/reportcommands.h"
#include "trees/projectview.h"

namespace dorvane {

void RegisterProgramCommands(ProgramRegistry& registry) {
  AddShellCommandRows(registry.commands);
  RegisterMainCommands(registry);
  RegisterBaselines(registry);
  RegisterOptions(registry);
  RegisterProjectTree(registry);
  RegisterPrograms(registry);
  RegisterReports(registry);
}

}  // namespace dorvane
