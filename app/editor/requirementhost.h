// RequirementHost: what the editor pane of the three-pane layout decides, without its
// widgets: its reaction to every update kind the views broadcast, the switch to another
// requirement (asking to save what was changed first), where a new requirement goes and
// which category it gets, and the save. The pane's widget (CRequirementDialog) shows the
// host's state (caption, whether Update and New are enabled) and forwards its buttons here.
//
// The editor is reached through HostedEditor, so that the decisions run against a fake
// editor in tests. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dorvane {

class CDorvaneData;
class CDorvaneHint;

// The operations of the tabbed editor the host drives.
class HostedEditor {
 public:
  virtual ~HostedEditor() = default;
  virtual int32_t GetTLAID() = 0;
  virtual bool ConfirmDiscardChanges() = 0;
  virtual void EndEdit() = 0;
  virtual void SetRedraw(bool on) = 0;
  virtual void SetRequirement(int32_t tlaid, bool notifyOld) = 0;
  virtual void SetParentTLAID(int32_t parent) = 0;
  virtual void SetNewRequirementCategory(int index) = 0;
  // 621, 676 or 0 for the parent of a new requirement.
  virtual uint32_t GetParentLockMessage() = 0;
  // The text shown for that refusal.
  virtual std::string GetParentLockText(uint32_t message) = 0;
  virtual void InitData() = 0;
  virtual void FocusCurrentPage() = 0;
  virtual bool Update(bool quiet) = 0;
  virtual std::string BuildCaption() = 0;
  virtual void SelectElement(int32_t tlaid) = 0;
  virtual void SelectSheet(int index) = 0;
  // Builds the pages anew from the view options.
  virtual void CreateSheets() = 0;
  virtual void UpdateFont() = 0;
  // UM_RELOAD_LOOKUPS to every page.
  virtual void ReloadLookups() = 0;
  // UM_UPDATE_SHEET to the editor window, which passes it to its pages.
  virtual void UpdateSheet(int kind, CDorvaneHint* hint) = 0;
};

class RequirementHost {
 public:
  struct Services {
    CDorvaneData* data = nullptr;
    // The element selected in the active tab of the main window's tree pane.
    std::function<int32_t()> currentTreeItem;
    // Called whenever the caption or a button's state changed.
    std::function<void()> changed;
  };

  RequirementHost(HostedEditor& editor, Services services);

  // The update entry, with the hint's value and second value.
  void OnUpdate(int kind, CDorvaneHint* hint);
  // Shows another requirement (0: a new one). ask: the pages' unsaved entries and a pending
  // change are asked about first, unless skipConfirmation drops the first question;
  // category: for a new requirement, the index of its category (-1: keep).
  void SwitchRequirement(int32_t tlaid, bool ask, bool skipConfirmation, int category);
  // Chooses parent and category of the next new requirement from the tree's selection.
  void PrepareNewRequirement(bool showMessage);
  void Save(bool quiet);
  // The New button and Ctrl+N.
  void OnNew();

  // UM_EDITOR_MODIFIED.
  void SetModified(bool modified);
  bool UpdateEnabled() const { return updateEnabled_; }
  bool NewEnabled() const { return newEnabled_; }
  bool ButtonsShown() const { return buttonsShown_; }
  const std::string& Caption() const { return caption_; }
  int32_t SuspendedTLAID() const { return m_nSuspendedTLAID; }
  // After the editor window is made: the first load.
  void LoadEditor();

 private:
  void Changed();
  void RebuildPages() { editor_.CreateSheets(); }
  // The position of the category a package prescribes; none keeps index.
  int PrescribedCategory(int32_t packageTlaid, int index) const;

  HostedEditor& editor_;
  Services services_;
  bool updateEnabled_ = false;
  bool newEnabled_ = false;
  bool buttonsShown_ = false;
  std::string caption_;
  int32_t m_nSuspendedTLAID = 0;
};

}  // namespace dorvane
