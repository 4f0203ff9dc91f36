#include "baselines/baselineregistration.h"

#include "baselines/baselinedialog.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

void ShowManageBaselines(CMainFrame& frame) {
  if (!frame.m_pBaselineWindow) {
    BaselineDialogContext context;
    context.data = frame.Data();
    context.session = &frame.Session();
    context.projectString = frame.CurrentProject();
    CMainFrame* f = &frame;
    // The requirement editor of the three-pane layout lets go of what it shows first.
    context.threePaneReset = [f] {
      if (!f->IsThreePane()) return;
      CDorvaneHint hint;
      hint.SetValue(hint::kNewRequirement);
      hint.SetParam(0);
      f->UpdateAllViews(hint::kFrameCommand, &hint);
    };
    // The window survives the reload; the frame refreshes its list.
    context.reloadProject = [f] { f->ReloadProject(false); };
    context.setBaselinePaneText = [f](const std::string& text) { f->SetBaselinePaneText(text); };
    frame.m_pBaselineWindow = new CBaseline(std::move(context), &frame);
  }
  QWidget* window = frame.m_pBaselineWindow;
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
}

void RegisterBaselines(ProgramRegistry& registry) {
  registry.commands.SetHandler(kManageBaselinesCommand, ShowManageBaselines);
}

}  // namespace dorvane
