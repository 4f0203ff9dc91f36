/*
 * Carries updates between the editor pane and the rest of the window. Updates enter through
 * OnUpdateSheet and go on to the dialog; the editor's own broadcasts leave through Broadcast, and
 * the sender in the hint links the two, so that an echo is dropped on return. Focus changes take a
 * third path, straight to the editor's controller.
 */
#include "editor/requirementview.h"

#include <QApplication>
#include <QVBoxLayout>

#include "editor/request.h"
#include "editor/requirementdialog.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

CRequirementView::CRequirementView(EditorContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
  setObjectName("272");
  dialog_ = new CRequirementDialog(context_, [this](int kind, int32_t value, int32_t param) { Broadcast(kind, value, param); }, this);
  dialog_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog_);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

CRequirementView::~CRequirementView() { dialog_->GetRequest()->Controller().Close(); }

CRequest* CRequirementView::Editor() const { return dialog_->GetRequest(); }

int32_t CRequirementView::GetRequirement() const { return Editor()->Controller().GetTLAID(); }

void CRequirementView::SelectPage(int index) { Editor()->Controller().SelectSheet(index); }

void CRequirementView::OnFocusChanged(QWidget* now) {
  // The signal reports focus changes of the whole application, and now is null when focus leaves
  // it, so both are tested before the lock is taken.
  if (now && isAncestorOf(now)) Editor()->Controller().TakeDeferredLock();
}

// The hint names this view as its sender, so the update does not come back to it.
void CRequirementView::Broadcast(int kind, int32_t value, int32_t param) {
  if (context_.frame) {
    CDorvaneHint hint;
    hint.SetValue(value);
    hint.SetParam(param);
    hint.SetSender(this);
    context_.frame->UpdateAllViews(kind, &hint);
  } else if (context_.updateAllViews) {
    context_.updateAllViews(kind, value, param);
  }
}

void CRequirementView::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  if (kind == 0 || (hint && hint->GetSender() == this)) return;
  dialog_->OnUpdate(kind, hint);
  // The dialog handles the opening or closing first and is shown or hidden afterwards, so it
  // appears with its state already updated.
  if (kind == hint::kFrameCommand && hint && hint->GetValue() == hint::kProjectOpened) dialog_->show();
  if (kind == hint::kFrameCommand && hint && hint->GetValue() == hint::kProjectClosed) dialog_->hide();
}

}  // namespace dorvane

#include "moc_requirementview.cpp"
