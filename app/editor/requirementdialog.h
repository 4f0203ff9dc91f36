// CRequirementDialog: the editor pane's form ("302"): a bar with the caption of the shown
// requirement ("1068"), "&Update" ("1248") and "&New" ("1200") above one requirement editor
// (CRequest). What it does on an update, a switch, a new requirement and a save is
// RequirementHost's; the form shows the host's state and forwards its buttons and keys
// (actions "cmd32914" with Ctrl+U and "cmd32800"). The editor's own broadcasts go to every
// view through broadcast. GUI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "editor/editorcontroller.h"
#include "editor/requirementhost.h"

class QLabel;
class QPushButton;

namespace dorvane {

class CRequest;

class CRequirementDialog : public QWidget, private HostedEditor {
  Q_OBJECT

 public:
  // broadcast: the update of all other views with the editor's kind, element and parameter.
  CRequirementDialog(EditorContext context, std::function<void(int kind, int32_t value, int32_t param)> broadcast,
                     QWidget* parent = nullptr);
  ~CRequirementDialog() override;

  CRequest* GetRequest() const { return editor_; }
  RequirementHost& Host() { return *host_; }
  void OnUpdate(int kind, CDorvaneHint* hint) { host_->OnUpdate(kind, hint); }
  void SwitchRequirement(int32_t tlaid, bool ask, bool skipConfirmation, int category) {
    host_->SwitchRequirement(tlaid, ask, skipConfirmation, category);
  }
  void PrepareNewRequirement(bool showMessage) { host_->PrepareNewRequirement(showMessage); }
  void Save(bool quiet) { host_->Save(quiet); }
  QLabel* CaptionLabel() const { return caption_; }
  QPushButton* UpdateButton() const { return update_; }
  QPushButton* NewButton() const { return new_; }

 private:
  void ShowHostState();
  void OnUpdateButton();

  // HostedEditor.
  int32_t GetTLAID() override;
  bool ConfirmDiscardChanges() override;
  void EndEdit() override;
  void SetRedraw(bool on) override;
  void SetRequirement(int32_t tlaid, bool notifyOld) override;
  void SetParentTLAID(int32_t parent) override;
  void SetNewRequirementCategory(int index) override;
  uint32_t GetParentLockMessage() override;
  std::string GetParentLockText(uint32_t message) override;
  void InitData() override;
  void FocusCurrentPage() override;
  bool Update(bool quiet) override;
  std::string BuildCaption() override;
  void SelectElement(int32_t tlaid) override;
  void SelectSheet(int index) override;
  void CreateSheets() override;
  void UpdateFont() override;
  void ReloadLookups() override;
  void UpdateSheet(int kind, CDorvaneHint* hint) override;

  EditorContext context_;
  CRequest* editor_ = nullptr;
  QLabel* caption_ = nullptr;
  QPushButton* update_ = nullptr;
  QPushButton* new_ = nullptr;
  std::unique_ptr<RequirementHost> host_;
};

}  // namespace dorvane
