/*
 * Wraps a single requirement editor as a pane and translates update kinds into calls on its
 * controller. Requests to show something set the requirement, load it and then select a page or
 * item without taking the focus; kinds not handled here go to the pages. A lock left open that way
 * is taken when the focus enters the pane.
 */
#include "editor/requirementpane.h"

#include <QApplication>
#include <QVBoxLayout>

#include "editor/request.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

RequirementPane::RequirementPane(EditorContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
  setObjectName("272");
  editor_ = new CRequest(0, context_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  connect(editor_, &CRequest::updateSheet, this, [this](int kind, int value) {
    if (context_.updateAllViews) context_.updateAllViews(kind, value);
  });
  // The signal covers the whole application, so OnFocusChanged has to filter; with this as context
  // the connection ends with the pane.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

// Runs while the editor still exists: QWidget's destructor deletes the child only afterwards.
RequirementPane::~RequirementPane() { editor_->Controller().Close(); }

int32_t RequirementPane::GetRequirement() const { return editor_->Controller().GetTLAID(); }

void RequirementPane::SelectPage(int index) { editor_->Controller().SelectSheet(index); }

void RequirementPane::OnFocusChanged(QWidget* now) {
  // now is null when the application loses the focus.
  if (now && isAncestorOf(now)) editor_->Controller().TakeDeferredLock();
}

void RequirementPane::Show(int32_t tlaid) {
  EditorController& c = editor_->Controller();
  // The requirement is set before InitData, which loads the pages from it.
  c.SetRequirement(tlaid, true);
  c.InitData(false);
}

void RequirementPane::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  if (!hint) return;
  EditorController& c = editor_->Controller();
  switch (kind) {
    case hint::kShowInEditorPane:
      // Shown without the focus: the lock stays owed until the user enters the pane.
      Show(hint->GetValue());
      c.SelectSheet(hint->GetParam(), false);
      break;
    case hint::kOpenAtAttachedItem:
      Show(hint->GetValue());
      c.SelectElement(hint->GetParam(), false);
      break;
    case hint::kFrameCommand:
      if (hint->GetValue() == hint::kNewRequirement) {
        // Parent and category go in before Show(0), whose InitData loads the new requirement with
        // them.
        c.SetParentTLAID(context_.frame ? context_.frame->GetCurrentTreeItem() : 0);
        c.SetNewRequirementCategory(hint->GetParam());
        Show(0);
      } else if (hint->GetValue() == hint::kProjectClosed) {
        c.Close();
        c.SetRequirement(0, false);
      }
      break;
    case hint::kOptionsChanged: {
      // Read before the pages are rebuilt, so that the same requirement can be loaded into the new
      // ones; 0 needs no reload.
      const int32_t shown = c.GetTLAID();
      c.CreateSheets(false);
      if (shown != 0) Show(shown);
      break;
    }
    default: editor_->SendToAllPages(kind, hint); break;
  }
}

}  // namespace dorvane
