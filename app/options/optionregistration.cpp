#include "options/optionregistration.h"

#include "data/dorvanedata.h"
#include "options/optiondialog.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

void OpenOptions(CMainFrame& frame, int mode, int firstPage) {
  OptionContext context;
  context.data = frame.Data();
  context.session = &frame.Session();
  context.projectOpen = !frame.CurrentProject().empty();
  context.updateAllViews = [&frame](int kind, CDorvaneHint* hint) { frame.UpdateAllViews(kind, hint); };
  COptionDialog sheet(std::move(context), mode, &frame, firstPage);
  sheet.exec();
}

void RegisterOptions(ProgramRegistry& registry) {
  CommandTable& commands = registry.commands;
  commands.SetHandler(kCommandProjectOptions, [](CMainFrame& f) { OpenOptions(f, COptionDialog::kProjectOptions, 0); });
  commands.SetHandler(kCommandLocalOptions, [](CMainFrame& f) { OpenOptions(f, COptionDialog::kLocalOptions, 0); });
  registry.pages.projectOptions = [](CMainFrame& f, int firstPage) {
    OpenOptions(f, COptionDialog::kProjectOptions, firstPage);
  };
}

}  // namespace dorvane
