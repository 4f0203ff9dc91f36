/*
 * Decides what the editor shows next and drives it through the HostedEditor interface. Most update
 * kinds end in SwitchRequirement, which settles unsaved work, hands the editor its new element,
 * loads it and sets the button flags and caption. For a new requirement PrepareNewRequirement runs
 * first, since parent and category have to be in place before the load. Changes of the flags or
 * the caption are reported through the changed callback, which reads them back from the host.
 */
#include "editor/requirementhost.h"

#include <algorithm>

#include "data/dorvanedata.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

constexpr uint32_t kSaveChangedQuestion = 560;
constexpr const char* kNonSpecify = "#NonSpecify";

int32_t TypeOf(int32_t tlaid) { return tlaid & tessaly::kObjectTypeMask; }

// Gives an empty pointer for handle 0 and for an element that is not found, so callers test the
// result before use.
template <class T>
com::ComPtr<T> ElementAs(CDorvaneData& data, int32_t tlaid) {
  if (tlaid == 0) return {};
  com::ComPtr<com::IDispatch> element = data.GetElementByTLAID(tlaid);
  return element ? element.As<T>() : com::ComPtr<T>();
}

}  // namespace

RequirementHost::RequirementHost(HostedEditor& editor, Services services)
    : editor_(editor), services_(std::move(services)) {}

void RequirementHost::Changed() {
  if (services_.changed) services_.changed();
}

void RequirementHost::LoadEditor() {
  editor_.SetRedraw(false);
  editor_.InitData();
  editor_.SetRedraw(true);
  caption_ = editor_.BuildCaption();
  Changed();
}

void RequirementHost::SetModified(bool modified) {
  updateEnabled_ = modified;
  Changed();
}

// The parent and category are chosen before the switch, whose InitData loads the new requirement;
// -1 leaves the chosen category alone.
void RequirementHost::OnNew() {
  PrepareNewRequirement(true);
  SwitchRequirement(0, true, false, -1);
}

void RequirementHost::Save(bool quiet) {
  // When the editor refuses the update, Update stays enabled and the caption stays as it was, so
  // the user can correct the entry and save again.
  if (!editor_.Update(quiet)) return;
  updateEnabled_ = false;
  caption_ = editor_.BuildCaption();
  Changed();
}

void RequirementHost::SwitchRequirement(int32_t tlaid, bool ask, bool skipConfirmation, int category) {
  // Handles of packages, comments and other elements are ignored, so callers can pass on a hint's
  // value unchecked. 0 passes, as it means a new requirement.
  if (tlaid != 0 && TypeOf(tlaid) != tessaly::TypeRequirement) return;
  bool saved = false;
  if (ask) {
    // A refusal here leaves the shown requirement and all flags untouched. skipConfirmation drops
    // only this question; the save question below still comes while Update is enabled.
    if (!skipConfirmation && !editor_.ConfirmDiscardChanges()) return;
    editor_.EndEdit();
    // Read only after EndEdit, so that a change reported through SetModified while the edit ends
    // still leads to the question.
    if (updateEnabled_) {
      using namespace valdo::win;
      if (ShowMessageBox(ResourceString(kSaveChangedQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        saved = true;
        Save(true);
      }
    }
  }
  editor_.SetRedraw(false);
  editor_.SetRequirement(tlaid, saved);
  // The category is set between SetRequirement and InitData, so that the load already uses it. 0
  // is a valid index; only a negative value means keep.
  if (tlaid == 0 && category >= 0) editor_.SetNewRequirementCategory(category);
  editor_.InitData();
  editor_.SetRedraw(true);
  if (tlaid == 0) editor_.FocusCurrentPage();
  // Cleared after InitData, so that a modification reported during the load does not leave Update
  // enabled for an untouched requirement.
  updateEnabled_ = false;
  newEnabled_ = !(services_.data && services_.data->m_bReadOnly);
  buttonsShown_ = true;
  caption_ = editor_.BuildCaption();
  Changed();
}

// Looks up the package's category by name in the project's list. With the names A, B, C and a
// package that prescribes C the result is 2; an empty name, "#NonSpecify" or a name not in the
// list gives index back.
int RequirementHost::PrescribedCategory(int32_t packageTlaid, int index) const {
  com::ComPtr<tessaly::_Package> package = ElementAs<tessaly::_Package>(*services_.data, packageTlaid);
  if (!package) return index;
  const std::string name = package->GetSpecifyRequirementCategoryName();
  if (name.empty() || name == kNonSpecify) return index;
  const std::vector<std::string>& names = services_.data->m_aCategoryNames;
  auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? index : static_cast<int>(found - names.begin());
}

void RequirementHost::PrepareNewRequirement(bool showMessage) {
  int32_t parent = services_.currentTreeItem ? services_.currentTreeItem() : 0;
  int category = 0;
  CDorvaneData& data = *services_.data;
  if (TypeOf(parent) == tessaly::TypeRequirement) {
    if (com::ComPtr<tessaly::_Requirement> r = ElementAs<tessaly::_Requirement>(data, parent)) {
      // A new requirement is not put below a change but below the parent of that change. A
      // selection in the trash gives parent 0, though its package still supplies the category.
      if (r->get_IsChange()) parent = r->get_ParentTLAID();
      if (r->IsInTrash()) parent = 0;
      category = PrescribedCategory(r->GetParentPackageTLAID(), category);
    }
    editor_.SetParentTLAID(parent);
  }
  // The type is taken from parent again, because the block above may have replaced it. A selection
  // that is neither requirement nor package leaves the editor's parent as it was and sets only
  // category 0.
  if (TypeOf(parent) == tessaly::TypePackage) {
    if (com::ComPtr<tessaly::_Package> package = ElementAs<tessaly::_Package>(data, parent)) {
      if (package->IsInTrash()) parent = 0;
      category = PrescribedCategory(package->get_TLAID(), category);
    }
    editor_.SetParentTLAID(parent);
  }
  editor_.SetNewRequirementCategory(category);
  // Asked after the parent is set, since the answer depends on it. A locked parent is dropped
  // together with its category, and with parent 0 RequirementSaver::CreateElement stores under the
  // root package.
  if (const uint32_t message = editor_.GetParentLockMessage()) {
    if (showMessage) ShowMessageBox(editor_.GetParentLockText(message));
    editor_.SetParentTLAID(0);
    editor_.SetNewRequirementCategory(0);
  }
}

void RequirementHost::OnUpdate(int kind, CDorvaneHint* hint) {
  // A missing hint counts as value 0 and parameter 0.
  const int32_t value = hint ? hint->GetValue() : 0;
  const int32_t param = hint ? hint->GetParam() : 0;
  const int32_t shown = editor_.GetTLAID();
  switch (kind) {
    case hint::kElementChanged:
      if (TypeOf(value) == tessaly::TypeComment) editor_.UpdateSheet(kind, hint);
      break;
    case hint::kElementDeleted:
    case hint::kElementTrashed:
      // The shown element is gone, so ask is false: nobody is asked to save into it.
      if (value == shown) {
        PrepareNewRequirement(true);
        SwitchRequirement(0, false, false, -1);
      }
      break;
    case hint::kSelectElement:
      if (value != shown) SwitchRequirement(value, true, false, -1);
      break;
    case hint::kRefreshElement: {
      if (value != shown || value == 0) break;
      // A refresh with a second value is only traced; the shown requirement is not reloaded.
      if (param != 0) {
        TraceLog("CRequirementDialog::OnUpdate SubID NG[%d]", static_cast<int>(param));
        break;
      }
      com::ComPtr<tessaly::_Requirement> r = ElementAs<tessaly::_Requirement>(*services_.data, shown);
      // In the trash it gives way to a new requirement without the discard question; otherwise the
      // same handle is loaded again to show the stored values.
      if (r && r->IsInTrash())
        SwitchRequirement(0, true, true, -1);
      else
        SwitchRequirement(value, true, false, -1);
      break;
    }
    case hint::kOpenAtAttachedItem:
      if (value != shown) SwitchRequirement(value, true, false, -1);
      // Selected after the switch, because the item belongs to the requirement that is then shown.
      editor_.SelectElement(param);
      break;
    case hint::kMembersChanged: editor_.ReloadLookups(); break;
    case hint::kSelectFromOutside: SwitchRequirement(0, true, false, -1); break;
    case hint::kShowInEditorPane:
      if (value != shown) SwitchRequirement(value, true, false, -1);
      editor_.SelectSheet(param);
      break;
    case hint::kBrowserItemsReloaded: editor_.UpdateSheet(kind, hint); break;
    case hint::kUserLockBegins: {
      com::ComPtr<tessaly::_Requirement> r = ElementAs<tessaly::_Requirement>(*services_.data, shown);
      // The lock concerns the editor if it names the shown requirement or, with param 1, one of
      // its parents. For example, a lock on package P with param 1 suspends a shown requirement
      // below P, while with param 0 it does not. An unrelated lock clears the remembered handle,
      // so that its end reloads nothing.
      if (value != shown && (param != 1 || !r || !r->IsSelfOrParentTLAID(value))) {
        m_nSuspendedTLAID = 0;
        break;
      }
      // Remembered before the switch to 0, so that kUserLockEnded can show it again.
      m_nSuspendedTLAID = shown;
      SwitchRequirement(0, true, true, -1);
      RebuildPages();
      break;
    }
    case hint::kUserLockEnded:
      if (m_nSuspendedTLAID != 0) SwitchRequirement(m_nSuspendedTLAID, true, false, -1);
      break;
    case hint::kFrameCommand:
      if (value == hint::kNewRequirement) {
        PrepareNewRequirement(true);
        // param is the category index here: 0 or more overrides what PrepareNewRequirement chose,
        // -1 keeps it.
        SwitchRequirement(0, true, false, param);
      } else if (value == hint::kProjectOpened) {
        // On opening, the pages are rebuilt before they are loaded; on closing, the requirement is
        // let go first, without questions, and the pages follow.
        RebuildPages();
        PrepareNewRequirement(false);
        SwitchRequirement(0, true, false, param);
      } else if (value == hint::kProjectClosed) {
        PrepareNewRequirement(false);
        SwitchRequirement(0, false, false, param);
        RebuildPages();
      }
      break;
    case hint::kOptionsChanged:
      switch (value) {
        case 1: case 6: case 8: case 9: case 15: case 16: {
          const int32_t remembered = shown;
          // The pages are rebuilt while a new requirement is shown, and the remembered one is
          // loaded into the new pages afterwards.
          SwitchRequirement(0, true, true, -1);
          RebuildPages();
          SwitchRequirement(remembered, true, false, -1);
          break;
        }
        case 2: case 3: case 4: case 5: case 7: case 10: SwitchRequirement(shown, true, false, -1); break;
        case 14: editor_.UpdateFont(); break;
        case 20: SwitchRequirement(0, true, true, -1); break;
        case 21:
          RebuildPages();
          OnNew();
          break;
        default: break;
      }
      break;
    default: break;
  }
}

}  // namespace dorvane
