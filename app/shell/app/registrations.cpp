// Every part's registration with the main window, called once at start-up. A part adds the
// one line that calls its Register function (declared beside it).
#include "baselines/baselineregistration.h"
#include "docoutput/docoutputregistration.h"
#include "editor/editorregistration.h"
#include "exchange/exchangeregistration.h"
#include "glossary/glossaryregistration.h"
#include "lists/listregistration.h"
#include "matrix/matrixregistration.h"
#include "multiedit/multieditregistration.h"
#include "options/optionregistration.h"
#include "search/searchregistration.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/programs/programcommands.h"
#include "shell/reports/reportcommands.h"
#include "trees/memberview.h"
#include "trees/projectview.h"
#include "trees/relmap/relationshipmapregistration.h"
#include "trees/sidetreeregistration.h"

namespace dorvane {

// Fills the caller's registry in place. InitInstance owns it and calls this before it builds the
// main window, which receives a pointer to the filled registry, so a part without its line here
// has registered nothing by the time the window is constructed.
void RegisterProgramCommands(ProgramRegistry& registry) {
  // The shell's rows go straight into the command table. The calls after it take the whole
  // registry, so a part can also reach the registry's other members.
  AddShellCommandRows(registry.commands);
  RegisterMainCommands(registry);
  RegisterBaselines(registry);
  RegisterDocumentOutput(registry);
  RegisterEditor(registry);
  RegisterGlossary(registry);
  RegisterLists(registry);
  RegisterOptions(registry);
  RegisterProjectTree(registry);
  RegisterMemberTree(registry);
  RegisterPrograms(registry);
  RegisterRelationshipMap(registry);
  RegisterReports(registry);
  RegisterSearch(registry);
  RegisterMatrix(registry);
  RegisterMultiEdit(registry);
  RegisterSideTrees(registry);
  RegisterListExchange(registry);
}

}  // namespace dorvane
