/*
 * Gathers what the options pages need from the main window into one context, largely callbacks
 * into the frame, and runs the sheet modally with it. Both menu commands and the page factory end
 * in the same call with a different mode or first tab. One callback refers to a local flag, so the
 * context must not outlive that call.
 */
#include "options/optionregistration.h"

#include "data/dorvanedata.h"
#include "options/optiondialog.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

void OpenOptions(CMainFrame& frame, int mode, int firstPage) {
  OptionContext context;
  context.data = frame.Data();
  context.session = &frame.Session();
  context.projectOpen = !frame.CurrentProject().empty();
  context.updateAllViews = [&frame](int kind, CDorvaneHint* hint) { frame.UpdateAllViews(kind, hint); };
  context.refreshAllRequirements = [&frame] {
    CDorvaneData* data = frame.Data();
    if (!data || !data->m_pRootPackage) return;
    // All handles are collected before the first hint goes out; without data or a root package
    // none is sent.
    std::vector<uint32_t> handles;
    data->CollectChildRequirements(handles, data->m_pRootPackage->GetChildList());
    for (uint32_t handle : handles) frame.UpdateAllViews(hint::kRefreshElement, static_cast<int64_t>(handle));
  };
  context.threePane = frame.IsThreePane();
  context.reloadPending = &frame.m_bReloadRequired;
  context.applyLook = [&frame] { frame.OnApplicationLook(); };
  // True only while the sheet itself reloads the project, so a projectClosing signal during that
  // reload does not cancel the sheet.
  bool ownReload = false;
  context.reloadProject = [&frame, &ownReload] {
    ownReload = true;
    frame.ReloadProject(false);
    ownReload = false;
  };
  COptionDialog sheet(std::move(context), mode, &frame, firstPage);
  // A close from elsewhere while the sheet runs (a posted command, another program) ends the
  // sheet: its pages hold the closing project's values and would apply them to the next one.
  QObject::connect(&frame, &CMainFrame::projectClosing, &sheet, [&sheet, &ownReload] {
    if (!ownReload) sheet.CancelWithoutAsking();
  });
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
