/*
 * Hands the main window the callbacks that build the requirement editor: page factories by
 * PageKind, and registry entries for the editor pane, the window for a new requirement and a
 * dialog that the caller runs itself. Registering creates no page or window; that happens when a
 * callback runs, and the pane and dialogs then get a context made from the frame passed in. The
 * page factories differ only in the class they build and, for the attribute page, in one more
 * argument.
 */
#include "editor/editorregistration.h"

#include "editor/request.h"
#include "editor/requestattribute.h"
#include "editor/requestchangehistory.h"
#include "editor/requestcomment.h"
#include "editor/requestdetail.h"
#include "editor/requestdialog.h"
#include "editor/requestfile.h"
#include "editor/requestman.h"
#include "editor/requestoutline.h"
#include "editor/requestreference.h"
#include "editor/requestreviewitem.h"
#include "editor/requesttestitem.h"
#include "editor/requirementview.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"

namespace dorvane {

// The lambdas capture nothing, so they stay callable after this function has returned.
void RegisterEditor(ProgramRegistry& registry) {
  RegisterPageKind(PageKind::Outline, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestOutline(row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::Detail, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestDetail(row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::Attribute, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    // The flag comes before the template id here. bool and int convert to each other silently, so
    // swapped arguments would still compile.
    return new CRequestAttribute(row.userAttributesOnly, row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::Comment, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestComment(row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::ChangeHistory, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestChangeHistory(row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::File, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestFile(row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::Man, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestMan(row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::Testitem, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestTestitem(row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::Reference, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestReference(row.templateId, editor, parent);
  });
  RegisterPageKind(PageKind::Reviewitem, [](const PageRow& row, EditorController& editor, QWidget* parent) -> CRequestSheet* {
    return new CRequestReviewitem(row.templateId, editor, parent);
  });
  registry.pages.editorPane = [](CMainFrame& frame, QWidget* parent) -> std::unique_ptr<EditorPane> {
    return std::make_unique<CRequirementView>(ContextOf(frame), parent);
  };
  registry.pages.newRequirementWindow = [](CMainFrame& frame, int32_t parent, int category) {
    CRequestDialog dialog(0, ContextOf(frame), &frame);
    dialog.SetParentTLAID(parent);
    // The parent must be set before this check, and the check must run before GetParentLockText,
    // which can show the reason the check recorded. On a nonzero message the window never opens.
    if (const uint32_t message = dialog.GetParentLockMessage()) {
      ShowMessageBox(dialog.GetParentLockText(message));
      return;
    }
    dialog.SetNewRequirementCategory(category);
    dialog.exec();
  };
  // Only kRequirementDialogNewChange gives editor mode 1; every other value gives 0. The dialog is
  // returned without being run, and the caller owns it.
  registry.factories.requirementDialog = [](CMainFrame& frame, int mode) -> std::unique_ptr<RequirementDialog> {
    return std::make_unique<CRequestDialog>(mode == kRequirementDialogNewChange ? 1 : 0, ContextOf(frame), &frame);
  };
}

}  // namespace dorvane
