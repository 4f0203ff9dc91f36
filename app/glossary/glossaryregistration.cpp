#include "glossary/glossaryregistration.h"

#include <QObject>

#include "data/dorvanedata.h"
#include "glossary/termfrm.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

namespace {
constexpr uint32_t kCommandGlossary = 32882;
}  // namespace

CTermFrm* OpenGlossary(CMainFrame& frame) {
  // A closed window is hidden until its deletion comes round.
  for (CTermFrm* open : frame.findChildren<CTermFrm*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (open->isHidden()) continue;
    open->showNormal();
    open->raise();
    open->activateWindow();
    return open;
  }
  CDorvaneData* data = frame.Data();
  if (!data || !data->m_pTermList) return nullptr;
  auto* glossary = new CTermFrm(*data, frame.Session(), &frame);
  // The terms belong to the open project: the window goes with it.
  QObject::connect(&frame, &CMainFrame::projectClosed, glossary, &QWidget::close);
  glossary->show();
  return glossary;
}

void RegisterGlossary(ProgramRegistry& registry) {
  registry.commands.SetHandler(kCommandGlossary, [](CMainFrame& frame) { OpenGlossary(frame); });
}

}  // namespace dorvane
