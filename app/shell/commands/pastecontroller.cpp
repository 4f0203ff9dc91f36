/*
 * Keeps one remembered handle and a mode in the frame's fields, and turns a paste into a move or a
 * copy. Paste settles the source and the target before it looks at the mode. A successful move
 * empties the clipboard, while a copy leaves it filled for further pastes.
 */
#include "shell/commands/pastecontroller.h"

#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/commands/commandtable.h"
#include "shell/dorvanehint.h"

namespace dorvane {

void PasteController::Copy(int32_t selected) {
  clipboard_ = selected;
  mode_ = kClipboardCopy;
}

void PasteController::Cut(int32_t selected) {
  clipboard_ = selected;
  mode_ = kClipboardCut;
}

void PasteController::Paste(std::optional<int32_t> target) {
  const int32_t source = clipboard_;
  // The handle is looked up again here because the element may have gone since Copy or Cut; 0 is
  // the empty clipboard.
  if (source == 0 || !elements_.IsRequirement(source)) return;
  if (!target || *target == -1) return;
  int32_t to = *target;
  // If the project has no root package either, the target stays 0, gets kind None and is turned
  // away below.
  if (to == 0) to = elements_.RootPackage();
  const ElementKind kind = to == 0 ? ElementKind::None : ElementKindOf(to);
  if (kind != ElementKind::Requirement && kind != ElementKind::Package) {
    if (mode_ == kClipboardCut) clipboard_ = 0;
    return;
  }
  if (kind == ElementKind::Requirement && to == source) {
    host_.Log("CMainFrame::OnEditPaste parent item is myself");
    return;
  }
  if (mode_ == kClipboardCut) {
    // A move below itself would cut the subtree loose from the tree.
    if (elements_.IsSelfOrBelow(to, source)) {
      host_.Log("CMainFrame::OnEditPaste parent item is below myself");
      return;
    }
    std::string reason;
    if (!elements_.Move(source, to, reason)) {
      host_.Message(ResourceString(407) + ResolveMessageKey(reason));
      // The clipboard keeps its handle after a refused move, so the user can paste the cut element
      // elsewhere.
      return;
    }
    host_.UpdateAllViews(hint::kRefreshElement, source);
    clipboard_ = 0;
    return;
  }
  const bool relation = valdo::text::EqualsNoCase(host_.Option("AutoAddRealize"), "true");
  int32_t copy = elements_.Copy(source, to, relation, host_.TempRtfFile());
  if (copy != 0) {
    host_.UpdateAllViews(hint::kElementChanged, copy);
    return;
  }
  host_.Log(kind == ElementKind::Requirement ? "CMainFrame::OnEditPaste Copy NG" : "CMainFrame::OnEditPaste Copy NG2");
}

}  // namespace dorvane
