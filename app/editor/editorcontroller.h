// EditorController: the requirement editor's logic without widgets. It decides which pages
// exist (the page sets of the normal view and of view mode 2), maps the callers' page indices,
// loads the requirement into the pages and fixes their edit state, takes and releases the
// requirement's exclusive lock (deferred in the three-pane layout until the pane is
// activated), switches pages, builds the caption, checks a new requirement's parent, deletes
// a requirement for good and saves through RequirementSaver.
//
// The window around it (EditorView: the CRequest widget, or a test) creates the page objects,
// shows tabs and pages and carries the editor's messages to its host. The controller holds
// the pages in tab order but does not own them. A modified requirement that is let go without
// a save is read anew, so that nothing typed (or rolled back) stays in the shared object for
// a later save elsewhere. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/columns/calc.h"
#include "editor/requirementsaver.h"
#include "tessaly/idcounter.h"

namespace dorvane {

class CDorvaneData;
class CMainFrame;
class CRequestSheet;
class DorvaneSession;

// What the editor needs of the program around it. Without a frame: not three-pane, updates
// go nowhere.
struct EditorContext {
  CDorvaneData* data = nullptr;
  DorvaneSession* session = nullptr;
  CMainFrame* frame = nullptr;
  std::function<bool()> isThreePane;
  // The frame's CyclePaneFocus from the editor pane.
  std::function<void(bool backwards)> cyclePaneFocus;
  // The main window's update of all views with a hint holding value and param.
  std::function<void(int kind, int32_t value, int32_t param)> updateAllViews;
  // The main view's current list, for the requirement window's Up and Down: whether it is the
  // active pane, the row after (direction 0) or before (1) the current one (0: none), and the
  // selection of a row through all views.
  std::function<bool()> listPaneActive;
  std::function<int32_t(int direction)> adjacentListItem;
  std::function<void(int32_t)> selectInViews;
  // The main window's member-name list (what the member tree offers) and its opening of a
  // linked file or address; without them no names and nothing opens.
  std::function<std::vector<std::string>()> memberNames;
  std::function<void(const std::string& path)> openFileLink;
};
// The context of the program's main window.
EditorContext ContextOf(CMainFrame& frame);

enum class PageKind {
  Outline, Detail, Attribute, Reference, File, Man, Testitem, Comment, Reviewitem, ChangeHistory, Content,
  ContentML
};

// One row of a page set.
struct PageRow {
  PageKind kind;
  int templateId;
  const char* caption;
  int image;                        // the tab image
  bool userAttributesOnly = false;  // the Attributes page of the normal view
};
std::vector<PageRow> PageSet(bool viewMode2, bool translation, bool alias);

// The window of the editor.
class EditorView {
 public:
  virtual ~EditorView() = default;
  // A page for the row; never null. The view owns it.
  virtual CRequestSheet* CreatePage(const PageRow& row) = 0;
  virtual void DestroyPages() = 0;
  // Replaces the tabs: text and image index (-1 none) of each.
  virtual void SetTabs(const std::vector<std::pair<std::string, int>>& tabs) = 0;
  // Hides every page but index, shows it and selects its tab.
  virtual void ShowPage(int index) = 0;
  virtual void SetRedraw(bool on) = 0;
  // The messages to the host: UM_EDITOR_MODIFIED, UM_EDITOR_READONLY, UM_UPDATE_SHEET.
  virtual void EditorModified(bool modified) = 0;
  virtual void EditorReadOnly(bool readOnly) = 0;
  virtual void UpdateSheet(int kind, int32_t value, int32_t param) = 0;
};

class EditorController : public SaveHost {
 public:
  EditorController(int mode, EditorContext context, EditorView& view);
  ~EditorController() override;

  // --- Set-up, in the host's order.
  void CreateSheets(bool first);
  void SetParentTLAID(int32_t parent);
  void SetNewRequirementCategory(int index);
  void SetRequirement(int32_t tlaid, bool notifyOld);
  void SetRevision(valdo::com::ComPtr<tessaly::_Requirement> revision);
  void SetViewOnly(bool viewOnly) { viewOnly_ = viewOnly; }
  bool IsViewOnly() const { return viewOnly_; }
  void InitData(bool afterRollback);
  // What a closing window does: the pages' end, the lock released, a loaded requirement
  // announced.
  void Close();

  // --- Queries.
  valdo::com::ComPtr<tessaly::_Requirement> GetRequirement();
  int32_t GetTLAID() const { return state_.tlaid; }
  bool IsNewRequirement() const { return state_.tlaid == 0; }
  int32_t GetParentTLAID() const { return state_.parentTlaid; }
  std::string GetNewRequirementCategory() const { return state_.newCategory; }
  bool IsLockHeld() const { return lockHeld_; }
  bool IsLockDeferred() const { return state_.lockOwed; }
  bool IsRevisionView() const { return revisionView_; }
  bool IsViewMode2() const { return state_.viewMode2; }
  bool IsLoaded() const { return state_.loaded; }
  int Mode() const { return state_.mode; }
  valdo::com::ComPtr<tessaly::_AutoIDCounter> GetAutoIDCounter();
  std::string BuildCaption(bool withRevision);
  // 621, 676 or 0 for the parent of a new requirement.
  uint32_t GetParentLockMessage();
  // The text shown for that refusal: the library's reason of a failed check of the parent (the
  // words of a lost connection with the advice to reload), else the string of the message.
  std::string ParentLockText(uint32_t message) const;
  int TabCount() const;
  int CurrentPage() const { return currentPage_; }
  const std::vector<CRequestSheet*>& Pages() const { return pages_; }
  CDorvaneData& Data() const { return *context_.data; }
  DorvaneSession& Session() const { return *context_.session; }
  const EditorContext& Context() const { return context_; }

  // --- All pages.
  void SetEditState(bool readOnly, bool lockReadOnly, bool entriesReadOnly);
  void SetReadOnly(bool readOnly) override;
  void SetLockReadOnly(bool readOnly);
  void SetEntriesReadOnly(bool readOnly);
  void SetReviewRequired(bool required);
  void UpdateFont();
  void EndEdit();
  void SetModified(bool modified) override;
  bool IsModified() const { return modified_; }

  // --- Pages.
  // focus false: the page is shown without taking the focus (an update to the pane).
  CRequestSheet* SelectSheet(int index, bool focus = true);
  bool SelectElement(int32_t tlaid, bool focus = true);
  // The index of the page that lists elements of tlaid's kind; -1 for none.
  static int PageOfElement(int32_t tlaid);
  void ShowSheet(CRequestSheet* page);
  void ShowCurrentSheet() override;
  CRequestSheet* FocusCurrentSheet();
  bool SelectItemInPage(int32_t tlaid);
  // Every page's current values for computed attributes, in page order.
  CalcValues CollectPriorityVariables() const;
  bool ConfirmDiscardChanges();
  void MoveToAdjacentPage(bool backwards);
  // A tab click: false keeps the current tab.
  bool OnTabSelChanging();
  void OnTabSelChange(int index);

  // --- Locks.
  // True when the lock is held afterwards (or owed, when deferred).
  bool SetExclusiveLock(bool lock, bool force) override;
  void TakeDeferredLock();

  // --- Other.
  bool Update(bool silent);
  bool DeleteRequirement();
  void Rollback(int32_t revision);
  void SetUnlockPropagation() { state_.unlockPropagation = true; }

  // --- SaveHost.
  int PageCount() const override { return static_cast<int>(pages_.size()); }
  bool ApplyPage(int index, bool silent) override;
  bool ResetPageLoaded(int index) override;
  void InitPageData(int index) override;
  void NotifyUpdateSheet(int kind, int32_t tlaid) override { view_.UpdateSheet(kind, tlaid, 0); }
  // The same with the hint's parameter: the requirement an item of it belongs to.
  void NotifyUpdateSheet(int kind, int32_t tlaid, int32_t param) { view_.UpdateSheet(kind, tlaid, param); }
  void UpdateAllViews(int kind, int32_t tlaid) override;
  void AppendHiddenTabs(int fromIndex) override;

 private:
  bool IsThreePane() const;
  std::vector<std::pair<std::string, int>> TabsUpTo(int count) const;
  // Lets the held requirement go: lock released, a loaded one announced, a modified one read
  // anew.
  void ReleaseRequirement(bool notify);

  EditorContext context_;
  EditorView& view_;
  EditorSaveState state_;
  bool revisionView_ = false;
  bool lockHeld_ = false;
  bool viewOnly_ = false;
  bool modified_ = false;
  int currentPage_ = 0;
  // The reason the last parent check was refused with, when the library gave one.
  std::string parentRefusal_;
  int32_t pendingSelection_ = 0;
  std::vector<CRequestSheet*> pages_;
  valdo::com::ComPtr<tessaly::_AutoIDCounter> idCounter_;
};

}  // namespace dorvane
