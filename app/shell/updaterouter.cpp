#include "shell/updaterouter.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "options/optionboolstr.h"
#include "shell/dorvanehint.h"

namespace dorvane {

UpdateRouter::UpdateRouter(std::function<std::string(const std::string&)> option) : option_(std::move(option)) {}

void UpdateRouter::AddView(PageView* view) {
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void UpdateRouter::RemoveView(PageView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void UpdateRouter::UpdateAllViews(PageView* senderView, int kind, CDorvaneHint* hint) {
  // A view may close while the update runs (a page closing the pane): work on a copy, on the
  // stack for the few views a frame has, since a refresh of a tree sends one per requirement.
  constexpr size_t kFew = 8;
  std::array<PageView*, kFew> few;
  std::vector<PageView*> many;
  std::span<PageView*> views;
  if (views_.size() <= kFew) {
    std::copy(views_.begin(), views_.end(), few.begin());
    views = std::span(few.data(), views_.size());
  } else {
    many = views_;
    views = many;
  }
  for (PageView* view : views)
    if (view != senderView && std::find(views_.begin(), views_.end(), view) != views_.end())
      Forward(*view, senderView, kind, hint);
}

void UpdateRouter::UpdateAllViewsFrom(PageView* view, bool alsoSelf, QObject* senderPage, int kind, CDorvaneHint* hint) {
  if (hint) hint->SetSender(senderPage);
  UpdateAllViews(view, kind, hint);
  if (alsoSelf && view) Forward(*view, view, kind, hint);
}

void UpdateRouter::Forward(PageView& view, const PageView* fromView, int kind, CDorvaneHint* hint) {
  if (kind == 0) return;
  if (view.Kind() == ViewKind::EditorPane) {
    view.OnEditorUpdate(kind, hint);
    return;
  }
  if (kind == hint::kSelectElement || kind == hint::kSelectFromOutside) {
    bool fromOtherPane = fromView && fromView != &view &&
                         (fromView->Kind() == ViewKind::TreePane || fromView->Kind() == ViewKind::MainView);
    if (fromOtherPane && !COptionBoolStr::IsTrue(option_ ? option_("SameSelectItem") : std::string())) return;
  }
  if (kind == hint::kFrameCommand && hint && hint->GetValue() == hint::kProjectClosed) {
    view.CloseAllPages();
    return;
  }
  QObject* sender = hint ? hint->GetSender() : nullptr;
  for (int i = 0; i < view.PageCount(); ++i) {
    if (sender && view.PageWindow(i) == sender) continue;
    if (view.Kind() == ViewKind::MainView) view.SendToBar(i, kind, hint);
    // A page may close pages while it handles the update.
    if (i < view.PageCount()) view.SendToPage(i, kind, hint);
  }
}

}  // namespace dorvane
