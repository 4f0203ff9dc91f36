/*
 * Helpers for side trees: building popup items from main-window commands, choosing a requirement's
 * node image, opening its dialog and walking nested element lists. The menu helpers take text from
 * the window's own actions, so a popup reads the same as the command it stands for. The walk calls
 * itself for packages and for requirements with children.
 */
#include "trees/sidetreecommon.h"

#include <QAction>
#include <QMenu>
#include <memory>

#include "resources/commandimages.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/tracelog.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

QString CommandText(CMainFrame& frame, uint32_t commandId) {
  QAction* action = frame.CommandAction(commandId);
  return action ? action->text() : QString();
}

QAction* AddCommandItem(QMenu& menu, CMainFrame& frame, uint32_t commandId, const QObject* context,
                        std::function<void()> run) {
  QAction* action = menu.addAction(CommandIcon(commandId), CommandText(frame, commandId));
  action->setObjectName(QStringLiteral("cmd%1").arg(commandId));
  // The connection ends with its context object, so run is not called after that object is
  // destroyed. Without a context the menu takes that part.
  if (run) QObject::connect(action, &QAction::triggered, context ? context : &menu, std::move(run));
  return action;
}

int RequirementNodeImage(tessaly::_Requirement& requirement) {
  // A change item gets 5 whatever its category; otherwise category icon 2, for example, gives 6 +
  // 2 = 8.
  return requirement.get_IsChange() ? 5 : 6 + requirement.get_RequirementCategoryIconID();
}

void OpenRequirementWindow(CMainFrame& frame, int32_t handle) {
  if (frame.IsThreePane()) return;
  const auto& make = frame.Registry().factories.requirementDialog;
  std::unique_ptr<RequirementDialog> dialog = make ? make(frame, kRequirementDialogNormal) : nullptr;
  if (dialog && dialog->SetRequirement(handle)) dialog->Exec();
}

void WalkRequirements(valdo::com::ComPtr<tessaly::_ElementList> list,
                      const std::function<bool(tessaly::_Requirement&)>& visit) {
  if (!list) return;
  // Counted once before the loop, so a visit must not remove elements from the list being walked.
  const int32_t count = list->Count();
  for (int32_t i = 0; i < count; ++i) {
    valdo::com::ComPtr<valdo::com::IDispatch> element = list->GetAt(i);
    if (auto package = element.As<tessaly::_Package>()) {
      // Sub-packages are elements too: a package of packages is walked for what they hold.
      auto children = package->GetChildList();
      if (children && children->Count() > 0) WalkRequirements(children, visit);
    } else if (auto requirement = element.As<tessaly::_Requirement>()) {
      // Leaving here comes before the descent, so the children of the refused requirement are
      // skipped along with its later siblings.
      if (!visit(*requirement)) return;
      auto children = requirement->GetChildList();
      if (children && children->Count() > 0) WalkRequirements(children, visit);
    } else {
      TraceLogText("CTreeAttribute::MakeTree NG\n");
    }
  }
}

}  // namespace dorvane
