/*
 * Hands the main window two functions that open the multi-selection dialogs, so the window needs
 * only the registry and not the dialog classes. Each function builds its dialog on the stack, runs
 * it modally and lets it go on return.
 */
#include "multiedit/multieditregistration.h"

#include <exception>

#include "controls/dialoghost.h"
#include "data/dorvanedata.h"
#include "multiedit/requirementattributes.h"
#include "multiedit/requirementchangecategory.h"
#include "platform/win/message_box.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/tracelog.h"
#include "shell/waitcursor.h"

namespace dorvane {

namespace {

// The dialog only announces its saves; it walks no list.
class FrameUpdates : public DialogHost {
 public:
  explicit FrameUpdates(CMainFrame& frame) : frame_(frame) {}
  void UpdateAllViews(int kind, int32_t handle) override { frame_.UpdateAllViews(kind, static_cast<int64_t>(handle)); }
  int32_t GetAdjacentListItem(int32_t, bool) override { return 0; }

 private:
  CMainFrame& frame_;
};

void EditAttributes(CMainFrame& frame, const std::vector<int32_t>& requirements) {
  if (!frame.Data() || requirements.empty()) return;
  // The dialog keeps a reference to host, so host is declared first and destroyed last.
  FrameUpdates host(frame);
  CRequirementAttributes dialog(*frame.Data(), frame.Session(), host, &frame);
  dialog.SetElementIDs(requirements);
  bool locked = false;
  {
    // The inner block ends the wait cursor before the dialog opens.
    WaitCursor wait;
    try {
      // An exception leaves locked false, so the dialog is not shown; its destructor then gives
      // back whatever locks it holds.
      locked = dialog.LockRequirements(true);
    } catch (const std::exception& e) {
      TraceLog("CRequirementAttributes::LockRequirements [%s]", e.what());
    }
  }
  if (locked) dialog.DoModal();
}

std::optional<std::string> ChooseCategory(CMainFrame& frame, const std::string& current, const std::string& label) {
  std::vector<std::string> names;
  // Without an open project the dialog starts with an empty list of names.
  if (frame.Data()) names = frame.Data()->m_aCategoryNames;
  CRequirementChangeCategory dialog(std::move(names), &frame);
  dialog.SetCurrentCategory(current);
  dialog.SetRequirementLabel(label);
  // Any result but OK gives nullopt, which keeps a cancel apart from a chosen category with an
  // empty name.
  if (dialog.DoModal() != valdo::win::IDOK) return std::nullopt;
  return dialog.GetNewCategory();
}

}  // namespace

void RegisterMultiEdit(ProgramRegistry& registry) {
  registry.factories.requirementAttributesDialog = EditAttributes;
  registry.factories.changeCategoryDialog = ChooseCategory;
}

}  // namespace dorvane
