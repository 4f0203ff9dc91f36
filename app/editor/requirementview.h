// CRequirementView: the lower pane of the main window's three-pane layout ("272"). It holds
// one CRequirementDialog, hidden until a project opens and hidden again when it closes, and
// passes every view update to it, except those its own editor sent. When the user enters
// the pane, the exclusive lock that was deferred at selection is taken. GUI thread only.
#pragma once

#include <QWidget>

#include "editor/editorcontroller.h"
#include "shell/pages/sheetpage.h"

namespace dorvane {

class CRequest;
class CRequirementDialog;

class CRequirementView : public QWidget, public EditorPane {
  Q_OBJECT

 public:
  CRequirementView(EditorContext context, QWidget* parent);
  ~CRequirementView() override;

  QWidget* Window() override { return this; }
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;
  int32_t GetRequirement() const override;
  void SelectPage(int index) override;
  CRequirementDialog* Dialog() const { return dialog_; }
  CRequest* Editor() const;

 private:
  void Broadcast(int kind, int32_t value, int32_t param);
  void OnFocusChanged(QWidget* now);

  EditorContext context_;
  CRequirementDialog* dialog_ = nullptr;
};

}  // namespace dorvane
