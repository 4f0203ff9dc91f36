// The editor pane of the three-pane layout: one requirement editor below the main view. It
// shows the requirement an update asks for (kind 16 on a page, kind 9 at an attached item),
// prepares a new requirement on the frame's New Requirement (kind 256 with 32800), builds its
// pages anew when the view options change (kind 4096), lets the requirement go when the
// project closes, passes every other update on to the pages, and takes the owed exclusive
// lock when the user enters the pane.
// GUI thread only.
#pragma once

#include <QWidget>

#include "editor/editorcontroller.h"
#include "shell/pages/sheetpage.h"

namespace dorvane {

class CRequest;

class RequirementPane : public QWidget, public EditorPane {
  Q_OBJECT

 public:
  RequirementPane(EditorContext context, QWidget* parent);
  ~RequirementPane() override;

  QWidget* Window() override { return this; }
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;
  int32_t GetRequirement() const override;
  void SelectPage(int index) override;
  CRequest* Editor() const { return editor_; }

 private:
  void Show(int32_t tlaid);
  void OnFocusChanged(QWidget* now);

  EditorContext context_;
  CRequest* editor_ = nullptr;
};

}  // namespace dorvane
