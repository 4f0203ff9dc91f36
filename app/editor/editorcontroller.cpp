/*
 * Runs the requirement editor behind its view: picks the pages, loads a requirement or one of its
 * revisions into them, decides what may be edited, and passes saving on to RequirementSaver. A
 * requirement is chosen with SetRequirement or SetRevision, and InitData then fills the pages and
 * sets the edit state. The object, its ids and the lock debt live in state_, which the saver is
 * also given. Pages are created by the view and addressed by their index in pages_, which is also
 * their tab index. Changing or closing the requirement goes through ReleaseRequirement, which
 * gives back the lock and discards unsaved values.
 */
#include "editor/editorcontroller.h"

#include "data/columns/multilanguagesettings.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/requestsheet.h"
#include "options/optionboolstr.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/executecommand.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/programs/programcommands.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/package.h"
#include "tessaly/requirementtxdata.h"
#include "tessaly/types.h"
#include "editor/editorids.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_Package;
using tessaly::_Requirement;

namespace {

constexpr uint32_t kMayBeDeleted = 239;
using editorids::kInternalErrorRestart;
// A format string: BuildCaption puts the name of the new requirement's category into it.
constexpr uint32_t kNewCategoryCaption = 666;
using editorids::kDiscardQuestion;
constexpr uint32_t kCheckoutParent = 621;
constexpr uint32_t kParentLockedBySecurity = 676;

// The id carries its object's type in its own bits, so the type can be tested without loading the
// element.
int32_t TypeOf(int32_t tlaid) { return tlaid & tessaly::kObjectTypeMask; }

}  // namespace

// The callbacks hold the frame by reference and the data and session are plain pointers, so the
// frame must outlive every copy of the context.
EditorContext ContextOf(CMainFrame& frame) {
  EditorContext c;
  c.data = frame.Data();
  c.session = &frame.Session();
  c.frame = &frame;
  c.isThreePane = [&frame] { return frame.IsThreePane(); };
  c.cyclePaneFocus = [&frame](bool backwards) { frame.CyclePaneFocus(kEditorPane, backwards); };
  // The hint lives on the stack for the length of the call, so a view must take what it needs from
  // it before returning.
  c.updateAllViews = [&frame](int kind, int32_t value, int32_t param) {
    CDorvaneHint hint;
    hint.SetValue(value);
    hint.SetParam(param);
    frame.UpdateAllViews(kind, &hint);
  };
  c.listPaneActive = [&frame] { return frame.GetActivePaneKind() == kMainViewPane; };
  c.adjacentListItem = [&frame](int direction) { return frame.GetAdjacentListItem(direction, false); };
  c.selectInViews = [&frame](int32_t tlaid) {
    CDorvaneHint hint;
    hint.SetValue(tlaid);
    frame.Router().UpdateAllViewsFrom(frame.GetMainView(), true, nullptr, hint::kSelectElement, &hint);
  };
  c.memberNames = [&frame] { return frame.m_aAssignableMemberNames; };
  c.openFileLink = [&frame](const std::string& path) { ProgramCommands::Of(frame).OpenFileLink(path); };
  return c;
}

// Gives ten rows without viewMode2 and nine with it, because Summary and Detail are then one
// Description page. The pages after Attributes therefore sit one place earlier: Files is index 4
// in the long set and 3 in the short one. PageOfElement and SelectSheet depend on this order, so a
// row added or moved here must be followed there. The alias flag changes nothing but the number in
// the first row.
std::vector<PageRow> PageSet(bool viewMode2, bool translation, bool alias) {
  std::vector<PageRow> rows;
  if (!viewMode2) {
    rows = {{PageKind::Outline, alias ? 377 : 107, "Summary", 0},
            {PageKind::Detail, 108, "Detail", 1},
            {PageKind::Attribute, 279, "Attributes", 6, true}};
  } else {
    rows = {translation ? PageRow{PageKind::ContentML, alias ? 383 : 382, "Description", 0}
                        : PageRow{PageKind::Content, alias ? 378 : 278, "Description", 0},
            {PageKind::Attribute, 279, "Attributes", 1}};
  }
  // The pages both sets end with.
  rows.insert(rows.end(), {{PageKind::Reference, 287, "UML Items", 8},
                           {PageKind::File, 111, "Files", 3},
                           {PageKind::Man, 109, "Members", 2},
                           {PageKind::Testitem, 309, "Test Items", 9},
                           {PageKind::Comment, 112, "Comments", 4},
                           {PageKind::Reviewitem, 192, "Review Requirements", 5},
                           {PageKind::ChangeHistory, 110, "Update Log", 7}});
  return rows;
}

EditorController::EditorController(int mode, EditorContext context, EditorView& view)
    : context_(std::move(context)), view_(view) {
  state_.mode = mode;
}

EditorController::~EditorController() = default;

// Without the callback the editor counts as standing alone.
bool EditorController::IsThreePane() const { return context_.isThreePane && context_.isThreePane(); }

void EditorController::CreateSheets(bool first) {
  // The view destroys the pages, and pages_ holds bare pointers to them, so the list is emptied at
  // once.
  view_.DestroyPages();
  pages_.clear();
  const DorvaneSession& s = Session();
  const bool translation = s.m_pMultiLanguageSettings && s.m_pMultiLanguageSettings->bTransEnabled;
  // Translation forces the short page set, whatever the two options say.
  state_.viewMode2 = translation || COptionBoolStr::IsTrue(s.Option("FixViewMode2")) || COptionBoolStr::IsTrue(s.Option("ViewMode2"));
  TraceLog("bViewMode2Flag = %d", state_.viewMode2 ? 1 : 0);
  if (state_.viewMode2 && currentPage_ >= 2) --currentPage_;
  else if (!first && !state_.viewMode2 && currentPage_ >= 2) ++currentPage_;
  for (const PageRow& row : PageSet(state_.viewMode2, translation, COptionBoolStr::IsTrue(s.Option("ViewAlias")))) {
    CRequestSheet* page = view_.CreatePage(row);
    page->InitDialog();
    pages_.push_back(page);
  }
  // Just the first tab is shown until InitData knows how many the requirement needs.
  view_.SetTabs(TabsUpTo(pages_.empty() ? 0 : 1));
}

// A count above the number of pages is cut down to it, and the tabs start at page 0, so tab and
// page indexes agree.
std::vector<std::pair<std::string, int>> EditorController::TabsUpTo(int count) const {
  std::vector<std::pair<std::string, int>> tabs;
  for (int i = 0; i < count && i < PageCount(); ++i)
    tabs.emplace_back(pages_[i]->windowTitle().toStdString(), pages_[i]->GetImageIndex());
  return tabs;
}

// A new requirement or an old revision shows just the leading pages, up to and including
// Attributes: two in the short set, three in the long one. The other pages still exist in pages_.
int EditorController::TabCount() const {
  if (state_.tlaid == 0 || revisionView_) return std::min(PageCount(), state_.viewMode2 ? 2 : 3);
  return PageCount();
}

// The cached counter is dropped with the old parent, so GetAutoIDCounter fetches a fresh one when
// next asked.
void EditorController::SetParentTLAID(int32_t parent) {
  state_.parentTlaid = parent;
  idCounter_.Reset();
}

// An index outside the category list, such as -1, leaves the name empty.
void EditorController::SetNewRequirementCategory(int index) {
  const std::vector<std::string>& names = Data().m_aCategoryNames;
  state_.newCategory = index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

// Does nothing when no object is held. The steps before the Reset need the object: the lock is
// given back through it, the notice takes its id from it, and the reload of unsaved values runs on
// it.
void EditorController::ReleaseRequirement(bool notify) {
  if (!state_.requirement) return;
  SetExclusiveLock(false, false);
  if (notify && state_.loaded) NotifyUpdateSheet(hint::kRefreshElement, state_.requirement->get_TLAID());
  // Typed or rolled-back values must not stay in the shared object for another save.
  if (modified_ && state_.tlaid != 0 && !revisionView_) {
    // Reads the stored values back over the unsaved ones; with translation on, the text of each
    // secondary language is read again as well.
    state_.requirement->Refresh();
    if (const CMultiLanguageSettings* settings = Session().m_pMultiLanguageSettings.get(); settings && settings->bTransEnabled)
      for (const std::string& language : settings->aSecondaryLangs)
        if (auto translation = state_.requirement->GetTXData(language)) translation->GetDatas(0);
  }
  state_.requirement.Reset();
  state_.loaded = false;
  modified_ = false;
}

// An id of another object type is treated as 0, which means a new requirement. The parent is taken
// over when the requirement can be fetched; otherwise the earlier parent stays.
void EditorController::SetRequirement(int32_t tlaid, bool notifyOld) {
  // Must come before revisionView_ and state_.tlaid change, because the release uses the old
  // values to decide whether the old object has to be reloaded.
  ReleaseRequirement(notifyOld);
  revisionView_ = false;
  state_.tlaid = tlaid;
  if (tlaid != 0 && TypeOf(tlaid) != tessaly::TypeRequirement) state_.tlaid = 0;
  if (state_.tlaid != 0) {
    if (com::ComPtr<_Requirement> r = GetRequirement()) SetParentTLAID(r->get_ParentTLAID());
  }
}

// The revision object is handed in ready and kept in state_.requirement, so GetRequirement returns
// it instead of fetching the current requirement by id.
void EditorController::SetRevision(com::ComPtr<_Requirement> revision) {
  ReleaseRequirement(false);
  state_.requirement = std::move(revision);
  state_.tlaid = state_.requirement ? state_.requirement->get_TLAID() : 0;
  state_.parentTlaid = state_.requirement ? state_.requirement->get_ParentTLAID() : 0;
  revisionView_ = true;
}

// Fetches the object once and keeps it until ReleaseRequirement. Null without a message means a
// new requirement; null for a real id has already been reported to the user.
com::ComPtr<_Requirement> EditorController::GetRequirement() {
  if (state_.requirement) return state_.requirement;
  if (state_.tlaid == 0) return {};
  com::ComPtr<com::IDispatch> element = Data().GetElementByTLAID(state_.tlaid);
  state_.requirement = element ? element.As<_Requirement>() : com::ComPtr<_Requirement>();
  if (!state_.requirement) {
    TraceLog("CRequest::GetRequirement lpdisp NULL");
    ShowMessageBox(ResourceString(kMayBeDeleted));
  }
  return state_.requirement;
}

com::ComPtr<tessaly::_AutoIDCounter> EditorController::GetAutoIDCounter() {
  if (!idCounter_) idCounter_ = Data().GetAutoIDCounter();
  return idCounter_;
}

// Fills all pages and then settles what may be edited. The cases below are tried in order and the
// first match wins, so the exclusive lock is not requested for a new requirement, a revision, a
// rollback or a requirement that must stay read-only anyway.
void EditorController::InitData(bool afterRollback) {
  TraceLog("CRequest::InitData START");
  view_.SetTabs(TabsUpTo(TabCount()));
  idCounter_.Reset();
  state_.unlockPropagation = false;
  com::ComPtr<_Requirement> r = GetRequirement();
  state_.loaded = false;
  bool refreshFailed = false;
  // After a rollback the object holds the older revision's values, not yet saved; a Refresh here
  // would overwrite them with the stored ones.
  if (r && !revisionView_ && !afterRollback) {
    if (r->Refresh()) {
      state_.loaded = true;
    } else {
      TraceLog("CRequest::InitData Refresh false");
      ShowMessageBox(ResourceString(kMayBeDeleted));
      refreshFailed = true;
    }
  }
  TraceLog("CRequest::InitData Dlg InitData START");
  for (int i = 0; i < PageCount(); ++i) {
    pages_[i]->InitData();
    TraceLog("CRequest::InitData Dlg[%d] InitDataEnd", i);
  }
  // Clears the mark in the view; modified_ keeps its value, see SetModified.
  SetModified(false);

  const char* end = nullptr;
  const bool projectReadOnly = Data().m_bReadOnly;
  if (!r) {
    // A new requirement has nothing to lock, so it can be edited unless the whole project is
    // read-only.
    SetEditState(projectReadOnly, projectReadOnly, projectReadOnly);
    lockHeld_ = false;
    state_.lockOwed = false;
    currentPage_ = 0;
    end = "CRequest::InitData END 1";
  } else if (revisionView_) {
    SetEditState(true, true, false);
    currentPage_ = 0;
    end = "CRequest::InitData END 2";
  } else if (afterRollback) {
    SetEditState(r->get_IsLocked(), false, false);
    end = "CRequest::InitData END 3";
  } else if (refreshFailed || r->IsInTrash() || projectReadOnly || r->GetIsLockByVersionControl()) {
    SetEditState(true, true, true);
    end = "CRequest::InitData END 4";
  } else if (viewOnly_ || HasPendingChange(*r)) {
    SetEditState(true, true, false);
    end = "CRequest::InitData END 5";
  } else if (SetExclusiveLock(true, false)) {
    SetEditState(r->get_IsLocked(), false, false);
    end = "CRequest::InitData END 6";
  } else {
    // Refused the lock: the fields are read-only, but entries can still be changed.
    SetEditState(true, r->GetEnableUserSecurity(), false);
    end = "CRequest::InitData END 7";
  }
  ShowCurrentSheet();
  TraceLog("%s", end);
}

// The lock is given back here, through ReleaseRequirement; the destructor does not do it.
void EditorController::Close() {
  EndEdit();
  ReleaseRequirement(true);
  idCounter_.Reset();
}

// Gives for example "[Function] PKG-12 - Login Revision 3", where "PKG-" is the package ID, joined
// without a separator. The category is left out when the project has exactly one. It reads
// state_.requirement directly, so building a caption neither loads an object nor shows a message.
std::string EditorController::BuildCaption(bool withRevision) {
  com::ComPtr<_Requirement> r = state_.requirement;
  if (!r) return FormatText("[%s]", FormatText(ResourceString(kNewCategoryCaption).c_str(), state_.newCategory.c_str()).c_str());
  std::string prefix;
  if (Data().m_aCategoryNames.size() != 1) prefix = FormatText("[%s] ", r->get_RequirementCategoryName().c_str());
  std::string package;
  if (COptionBoolStr::IsTrue(Session().Option("AddPackageID"))) package = r->GetParentPackageID();
  std::string caption = FormatText("%s%s%s - %s", prefix.c_str(), package.c_str(), r->GetRequirementID().c_str(),
                                   r->get_Name().c_str());
  if (withRevision) caption += " Revision " + r->get_Revision();
  return caption;
}

// Returns 0 when a child may be added under the parent, otherwise the number of the message that
// says why not. Parent 0 stands for the root package. A parent that is not found, or is neither a
// package nor a requirement, ends as kParentLockedBySecurity because canAdd stays false.
uint32_t EditorController::GetParentLockMessage() {
  int32_t parent = state_.parentTlaid;
  if (parent == 0) {
    com::ComPtr<_Package> root = Data().GetRootPackage();
    parent = root ? root->get_TLAID() : 0;
  }
  com::ComPtr<com::IDispatch> element = parent ? Data().GetElementByTLAID(parent) : com::ComPtr<com::IDispatch>();
  com::ComPtr<_Package> package = element && TypeOf(parent) == tessaly::TypePackage ? element.As<_Package>()
                                                                                     : com::ComPtr<_Package>();
  com::ComPtr<_Requirement> requirement = element && TypeOf(parent) == tessaly::TypeRequirement
                                              ? element.As<_Requirement>()
                                              : com::ComPtr<_Requirement>();
  parentRefusal_.clear();
  const bool versionLocked =
      package ? package->GetIsLockByVersionControl() : requirement ? requirement->GetIsLockByVersionControl() : false;
  if (versionLocked) {
    // Kept for ParentLockText, which prefers this reason to the general text, so it has to be
    // called after this method and for the same parent.
    parentRefusal_ = package ? package->GetLastError() : requirement->GetLastError();
    return kCheckoutParent;
  }
  const bool canAdd = package       ? package->IsCanAddDelChildBySecurity()
                      : requirement ? requirement->IsCanAddDelChildBySecurity()
                                    : false;
  if (!canAdd) return kParentLockedBySecurity;
  return 0;
}

std::string EditorController::ParentLockText(uint32_t message) const {
  if (message == kCheckoutParent && !parentRefusal_.empty()) return ResolveMessageKey(parentRefusal_);
  return ResourceString(message);
}

// The three flags are independent: a revision, for example, has its fields and lock read-only
// while its entries stay open.
void EditorController::SetEditState(bool readOnly, bool lockReadOnly, bool entriesReadOnly) {
  SetReadOnly(readOnly);
  SetLockReadOnly(lockReadOnly);
  SetEntriesReadOnly(entriesReadOnly);
}

void EditorController::SetReadOnly(bool readOnly) {
  view_.EditorReadOnly(readOnly);
  for (CRequestSheet* page : pages_) page->SetReadOnly(readOnly);
}

void EditorController::SetLockReadOnly(bool readOnly) {
  for (CRequestSheet* page : pages_) page->SetLockReadOnly(readOnly);
}

void EditorController::SetEntriesReadOnly(bool readOnly) {
  for (CRequestSheet* page : pages_) page->SetEntriesReadOnly(readOnly);
}

void EditorController::SetReviewRequired(bool required) {
  for (CRequestSheet* page : pages_) page->SetReviewRequired(required);
}

void EditorController::UpdateFont() {
  for (CRequestSheet* page : pages_) page->UpdateFont();
}

void EditorController::EndEdit() {
  for (CRequestSheet* page : pages_) page->EndEdit();
}

// False resets the view's mark but not modified_. That flag stays set until a save succeeds or the
// requirement is released, so ReleaseRequirement still knows that the object may hold unsaved
// values.
void EditorController::SetModified(bool modified) {
  if (modified) modified_ = true;
  view_.EditorModified(modified);
}

// The index counts in the long page set, as PageOfElement does. With viewMode2 an index above 2
// moves down by one, so Files goes from 4 to 3. kLastTab is worked out from the tabs now shown and
// needs no shift.
CRequestSheet* EditorController::SelectSheet(int index, bool focus) {
  if (index == kLastTab) index = TabCount() - 1;
  else if (state_.viewMode2 && index > 2) --index;
  currentPage_ = index;
  ShowCurrentSheet();
  if (!focus) return pages_.empty() ? nullptr : pages_[currentPage_];
  return FocusCurrentSheet();
}

// The pages add to one shared set of values, in page order.
CalcValues EditorController::CollectPriorityVariables() const {
  CalcValues variables;
  for (CRequestSheet* page : pages_) page->CollectPriorityVariables(variables);
  return variables;
}

// The indexes are those of the long page set; SelectSheet converts them. -1 means that the type
// has no page.
int EditorController::PageOfElement(int32_t tlaid) {
  switch (TypeOf(tlaid)) {
    case tessaly::TypeRequirement: return 0;
    case tessaly::TypeReference: return 3;
    case tessaly::TypeFile: return 4;
    case tessaly::TypeMember: return 5;
    case tessaly::TypeTest: return 6;
    case tessaly::TypeComment: return 7;
    case tessaly::TypeUpdateLog: return 9;
    default: return -1;
  }
}

bool EditorController::SelectElement(int32_t tlaid, bool focus) {
  const int index = PageOfElement(tlaid);
  if (index < 0) return false;
  // The page has to be current first, because SelectItemInPage addresses whichever page is
  // current.
  SelectSheet(index, focus);
  SelectItemInPage(tlaid);
  return true;
}

void EditorController::ShowSheet(CRequestSheet* page) {
  for (int i = 0; i < PageCount(); ++i) {
    if (pages_[i] == page) {
      currentPage_ = i;
      ShowCurrentSheet();
      return;
    }
  }
}

void EditorController::ShowCurrentSheet() {
  if (pages_.empty()) return;
  // Decided once, before the index is corrected, so that switching redraw off and on stays paired.
  const bool suspend = currentPage_ != 1;
  if (suspend) view_.SetRedraw(false);
  // The index can be out of range after the page set has changed; the first page is shown then.
  if (currentPage_ < 0 || currentPage_ >= PageCount()) currentPage_ = 0;
  // The page gets its data before it becomes visible.
  pages_[currentPage_]->InitDataAtSelect();
  view_.ShowPage(currentPage_);
  if (pendingSelection_ != 0) {
    pages_[currentPage_]->SelectItem(pendingSelection_);
    pendingSelection_ = 0;
  }
  if (suspend) view_.SetRedraw(true);
}

CRequestSheet* EditorController::FocusCurrentSheet() {
  if (pages_.empty()) return nullptr;
  CRequestSheet* page = pages_[currentPage_];
  page->SetInitialFocus();
  return page;
}

// With no pages yet, the id stays in pendingSelection_ and false is returned; the next
// ShowCurrentSheet that has a page selects it.
bool EditorController::SelectItemInPage(int32_t tlaid) {
  pendingSelection_ = tlaid;
  if (pages_.empty()) return false;
  pages_[currentPage_]->SelectItem(tlaid);
  pendingSelection_ = 0;
  return true;
}

// Asks once, at the first page with an unsaved entry, and brings that page to the front so the
// user sees what is meant. The answer covers the pages after it too. No is the default button.
bool EditorController::ConfirmDiscardChanges() {
  for (CRequestSheet* page : pages_) {
    if (page->IsEntrySaved()) continue;
    ShowSheet(page);
    using namespace valdo::win;
    return ShowMessageBox(ResourceString(kDiscardQuestion), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  }
  return true;
}

bool EditorController::OnTabSelChanging() {
  if (!COptionBoolStr::IsTrue(Session().Option("CheckSaveAtTabChange"))) return true;
  if (pages_.empty()) return true;
  return pages_[currentPage_]->ConfirmDiscardEntry();
}

// The index is a tab of the set now shown, so unlike in SelectSheet it is not shifted.
void EditorController::OnTabSelChange(int index) {
  if (index != currentPage_) currentPage_ = index;
  ShowCurrentSheet();
  FocusCurrentSheet();
}

void EditorController::MoveToAdjacentPage(bool backwards) {
  if (!OnTabSelChanging()) return;
  const int next = NextPageIndex(currentPage_, TabCount(), !backwards, IsThreePane());
  // A negative index means there is no page to move to; with three panes the focus then goes on to
  // the neighbouring pane.
  if (next < 0) {
    if (IsThreePane() && context_.cyclePaneFocus) context_.cyclePaneFocus(backwards);
    return;
  }
  currentPage_ = next;
  ShowCurrentSheet();
  FocusCurrentSheet();
}

// Takes or gives back the requirement's exclusive lock. With three panes, and unless forced or
// ExclusiveLockAtSelect is set, taking is put off: lockHeld_ and state_.lockOwed both become true
// and the call succeeds without asking the object. Browsing the list therefore locks nothing until
// TakeDeferredLock or a forced call.
bool EditorController::SetExclusiveLock(bool lock, bool force) {
  com::ComPtr<_Requirement> r = GetRequirement();
  if (!r) return false;
  if (lock) {
    if (!force && IsThreePane() && !COptionBoolStr::IsTrue(Session().Option("ExclusiveLockAtSelect"))) {
      lockHeld_ = true;
      state_.lockOwed = true;
      return true;
    }
    // A deferred lock counts as held but is not taken yet: take it now.
    if (!lockHeld_ || state_.lockOwed) lockHeld_ = r->SetExclusiveLock(true);
    state_.lockOwed = false;
    return lockHeld_;
  }
  // A lock still owed was never taken, so there is nothing to give back. A failed release is just
  // traced; the flags are cleared and true is returned all the same.
  if (lockHeld_ && !state_.lockOwed && !r->SetExclusiveLock(false))
    TraceLog("CRequest::SetExclusiveLock ERROR SetExclusiveLock(FALSE) result FALSE");
  lockHeld_ = false;
  state_.lockOwed = false;
  return true;
}

// Settles the debt left by SetExclusiveLock and does nothing without one. If the lock is refused,
// the editor gets the same read-only state as when InitData is refused it, and the debt is not
// kept for another try.
void EditorController::TakeDeferredLock() {
  if (!state_.lockOwed) return;
  com::ComPtr<_Requirement> r = GetRequirement();
  if (!r) return;
  lockHeld_ = r->SetExclusiveLock(true);
  state_.lockOwed = false;
  if (!lockHeld_) SetEditState(true, r->GetEnableUserSecurity(), false);
}

bool EditorController::Update(bool silent) {
  // Set before the saver is built, because the saver works from state_.
  state_.threePane = IsThreePane();
  RequirementSaver saver(Data(), Session(), state_, *this);
  const bool ok = saver.Update(silent);
  // After a failed save the flag stays, so ReleaseRequirement reloads the object and drops the
  // values left in it.
  if (ok) modified_ = false;
  return ok;
}

bool EditorController::DeleteRequirement() {
  CExecuteCommand command(Data(), Session());
  // The command is prepared while the requirement still exists and executed after the deletion has
  // succeeded; a refused deletion leaves it unexecuted.
  command.Make(state_.tlaid, CExecuteCommand::kDelete, CExecuteCommand::kRequirement, -1);
  com::ComPtr<com::IDispatch> element = Data().GetElementByTLAID(state_.tlaid);
  com::ComPtr<_Requirement> r = element ? element.As<_Requirement>() : com::ComPtr<_Requirement>();
  if (!r) {
    ShowMessageBox(ResourceString(kInternalErrorRestart));
    return false;
  }
  if (!r->Delete(false)) return false;
  UpdateAllViews(hint::kElementDeleted, state_.tlaid);
  command.Execute();
  return true;
}

void EditorController::Rollback(int32_t revision) {
  // A revision not older than the current one sets no value back; only a lock flag the rollback
  // clears is then a change to store.
  bool changed = false;
  if (com::ComPtr<_Requirement> r = GetRequirement()) {
    // Read before SetRequirementByRevision alters the object. With current revision 5, going to 3
    // is a change; going to 5 or 0 is one just when the requirement was locked.
    changed = r->get_IsLocked() || (revision != 0 && revision < r->GetRequirementCurrentRevision());
    r->SetRequirementByRevision(revision);
  }
  InitData(true);
  // After InitData, which has just cleared the view's mark.
  SetModified(changed);
}

// The index is not checked here or in the next two methods; it must lie between 0 and PageCount()
// - 1.
bool EditorController::ApplyPage(int index, bool silent) { return pages_[index]->OnApply(silent); }

bool EditorController::ResetPageLoaded(int index) { return pages_[index]->ResetLoaded(); }

void EditorController::InitPageData(int index) { pages_[index]->InitData(); }

void EditorController::UpdateAllViews(int kind, int32_t tlaid) {
  if (context_.updateAllViews) context_.updateAllViews(kind, tlaid, 0);
}

// The argument is ignored: the whole tab list is set again from TabCount, which grows once a new
// requirement has its id.
void EditorController::AppendHiddenTabs(int) { view_.SetTabs(TabsUpTo(TabCount())); }

}  // namespace dorvane
