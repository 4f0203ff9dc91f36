/*
 * Registers the factory that opens a matrix window: it bundles the project's data, session, hint
 * broadcast and member groups as services, gives them to a view parented to the frame, and shows
 * that view.
 */
#include "matrix/matrixregistration.h"

#include "data/dorvanedata.h"
#include "matrix/gridview.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

void RegisterMatrix(ProgramRegistry& registry) {
  registry.factories.matrixWindow = [](CMainFrame& frame, int kind) {
    if (!frame.Data()) return;
    MatrixServices services{*frame.Data(), frame.Session(), {}, {}, false};
    // The view keeps this callback, so it holds a guarded pointer: once the frame is destroyed the
    // pointer is null and a late broadcast does nothing.
    QPointer<CMainFrame> owner(&frame);
    services.updateAllViews = [owner](int hintKind, int64_t value, int64_t param) {
      if (!owner) return;
      CDorvaneHint hint;
      hint.SetValue(static_cast<int32_t>(value));
      hint.SetParam(static_cast<int32_t>(param));
      owner->UpdateAllViews(hintKind, &hint);
    };
    services.memberGroups = CGridDataMember::GroupNames(frame.Data()->GetCasheMemberList());
    auto* view = new CGridView(kind, std::move(services), &frame);
    view->setAttribute(Qt::WA_DeleteOnClose);
    // Its rows and relations are the project's: the window goes with it.
    QObject::connect(&frame, &CMainFrame::projectClosing, view, &QWidget::close);
    // Only the use-case command drops a window whose first build failed.
    if (kind == kMatrixUseCase && view->HasInitError()) {
      // WA_DeleteOnClose acts on a close, which this path never makes, hence the direct delete.
      delete view;
      return;
    }
    switch (view->GetShowCommand()) {
      case 3: view->showMaximized(); break;
      default: view->show(); break;
    }
  };
}

}  // namespace dorvane
