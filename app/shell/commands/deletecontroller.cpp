/*
 * Deletes one package or requirement for a Delete command: DeleteItems runs the refusals first,
 * then asks the question its mode calls for, then moves the element to the trash or deletes it for
 * good. The move is one call on the top element, after which its subtree is only announced; the
 * permanent way walks the subtree itself and collects what had to stay. The mode answered must go
 * in with the next element of a series, as it carries "Yes to All" and Cancel onwards.
 */
#include "shell/commands/deletecontroller.h"

#include "platform/text/utf.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"

namespace dorvane {

namespace win = valdo::win;

namespace {

bool IsSet(const DeleteHost& host, const char* key) { return valdo::text::EqualsNoCase(host.Option(key), "true"); }

class HostWaitCursor {
 public:
  explicit HostWaitCursor(DeleteHost& host) : host_(host) { host_.SetWaitCursor(true); }
  ~HostWaitCursor() { host_.SetWaitCursor(false); }
  HostWaitCursor(const HostWaitCursor&) = delete;
  HostWaitCursor& operator=(const HostWaitCursor&) = delete;

 private:
  DeleteHost& host_;
};

}  // namespace

bool DeleteController::Refused(const DeleteElementInfo& info, int mode) {
  const bool packageOrRequirement = info.kind == ElementKind::Package || info.kind == ElementKind::Requirement;
  if (!packageOrRequirement) return true;
  if (info.kind == ElementKind::Package) {
    if (info.rootOrTrashPackage || info.inTrash) {
      Show(FormatText(ResourceString(162).c_str(), info.label.c_str()));
      return true;
    }
  } else {
    if (IsSet(host_, "NotDeleteRequirement")) {
      Show(ResourceString(148));
      return true;
    }
    // This test comes before the lock checks, so a trashed requirement in a series never raises a
    // lock message.
    if (info.inTrash) {
      // In a series the requirements already in the trash are passed over in silence.
      if (mode == kDeleteSingle) Show(FormatText(ResourceString(162).c_str(), info.label.c_str()));
      return true;
    }
  }
  if (host_.RequireLock() && info.securityLockStatus != 2) {
    Show(ResourceString(690));
    return true;
  }
  if (info.parentLockMessage != 0) {
    Show(ResourceString(static_cast<uint32_t>(info.parentLockMessage)));
    return true;
  }
  // An empty package may still go under this option; one with any child is refused whole, before
  // anything below it is touched.
  if (info.kind == ElementKind::Package && !info.children.empty() && IsSet(host_, "NotDeleteRequirement")) {
    Show(ResourceString(148));
    return true;
  }
  return false;
}

int DeleteController::DeleteItems(int32_t handle, int mode) {
  if (handle == 0 || mode == kDeleteCancelled) return mode;
  DeleteElementInfo info;
  if (!elements_.Lookup(handle, info)) return mode;
  if (!IsSet(host_, "CanDelete")) {
    Show(ResourceString(148));
    return mode;
  }
  HostWaitCursor wait(host_);
  if (Refused(info, mode)) return mode;

  if (IsSet(host_, "ConfirmDelete") && mode != kDeleteAll) {
    if (mode == kDeleteSeries) {
      DeleteHost::SeriesAnswer answer = host_.AskSeries(info.label);
      // The mode is taken over before the No is looked at, so that Cancel (3) reaches the caller
      // and ends the series, and 2 silences the questions for the elements that follow.
      mode = answer.choice;
      if (!answer.yes) return mode;
    } else if (host_.Message(FormatText(ResourceString(149).c_str(), info.label.c_str()), win::MB_YESNO) !=
               win::IDYES) {
      return mode;
    }
  }

  if (!IsSet(host_, "UseTrash")) {
    std::vector<std::string> kept;
    host_.BeginSteps(CountTree(handle));
    const bool whole = DeleteElementTree(handle, kept);
    // The steps end before the message, so the progress display is closed when the kept elements
    // are listed.
    host_.EndSteps();
    if (!whole) {
      std::string text = ResourceString(407);
      for (const std::string& line : kept) text += "\n" + line;
      Show(text);
    }
    return mode;
  }
  std::string reason;
  if (elements_.Delete(handle, info.kind, true, reason)) {
    AnnounceElementTreeDeleted(handle);
  } else {
    Show(ResourceString(407) + ResolveMessageKey(reason));
  }
  return mode;
}

bool DeleteController::DeleteElementTree(int32_t handle, std::vector<std::string>& kept) {
  DeleteElementInfo info;
  if (!elements_.Lookup(handle, info)) {
    // A missing element of another kind counts as gone; a missing requirement answers false and so
    // keeps its parents.
    if (ElementKindOf(handle) != ElementKind::Requirement) return true;
    Show(ResourceString(377));
    return false;
  }
  if (info.kind != ElementKind::Package && info.kind != ElementKind::Requirement) return true;
  bool below = true;
  // The recursive call stands left of &&, so a refused child does not stop its siblings. With R1
  // refused and R2 deleted below package P, kept gets R1, then P, and P's own delete is never
  // tried.
  for (int32_t child : info.children) below = DeleteElementTree(child, kept) && below;
  if (!below) {
    kept.push_back(info.label);
    host_.Step();
    return false;
  }
  const bool requirement = info.kind == ElementKind::Requirement;
  // Prepared while the requirement still exists, run only once it is gone; after a failed delete
  // it stays unrun.
  if (requirement) host_.PrepareDeleteCommand(handle);
  std::string reason;
  if (!elements_.Delete(handle, info.kind, false, reason)) {
    reason = ResolveMessageKey(reason);
    kept.push_back(reason.empty() ? info.label : info.label + " (" + reason + ")");
    host_.Step();
    return false;
  }
  host_.UpdateAllViews(hint::kElementDeleted, handle);
  if (requirement) host_.RunDeleteCommand(handle);
  host_.Step();
  return true;
}

// Counts just the elements for which DeleteElementTree makes a step, whether they go or stay, so
// the steps add up to this total.
int DeleteController::CountTree(int32_t handle) {
  DeleteElementInfo info;
  if (!elements_.Lookup(handle, info)) return 0;
  if (info.kind != ElementKind::Package && info.kind != ElementKind::Requirement) return 0;
  int count = 1;
  for (int32_t child : info.children) count += CountTree(child);
  return count;
}

// Needs elements that can still be looked up after the move, since it reads the children from
// them; one not found is passed over with its subtree.
void DeleteController::AnnounceElementTreeDeleted(int32_t handle) {
  DeleteElementInfo info;
  if (!elements_.Lookup(handle, info)) return;
  if (info.kind != ElementKind::Package && info.kind != ElementKind::Requirement) return;
  for (int32_t child : info.children) AnnounceElementTreeDeleted(child);
  host_.UpdateAllViews(hint::kElementTrashed, handle);
  if (info.kind == ElementKind::Requirement) {
    host_.PrepareDeleteCommand(handle);
    host_.RunDeleteCommand(handle);
  }
}

}  // namespace dorvane
