// Storing the requirement the editor shows, and passing a change on to the requirements that
// depend on it. The saver holds no widgets: it works on the editor's state and asks the
// editor (SaveHost) for what the pages and the window do, so that the whole save can be
// driven headless over a real project.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/unknown.h"
#include "tessaly/requirement.h"

namespace dorvane {

class CDorvaneData;
class DorvaneSession;

// The editor's members a save reads and writes.
struct EditorSaveState {
  int mode = 0;                    // 1: a new change of the requirement parentTlaid
  int32_t parentTlaid = 0;         // where a new requirement goes
  int32_t tlaid = 0;               // 0 while the requirement is new
  valdo::com::ComPtr<tessaly::_Requirement> requirement;
  bool unlockPropagation = false;  // the user agreed to unlock an approved requirement
  std::string newCategory;
  bool loaded = false;             // the pages hold a stored requirement's values
  bool viewMode2 = false;          // the editor shows a member tree's requirement (two fixed tabs)
  bool threePane = false;          // the editor is the pane of the three-pane layout
  bool lockOwed = false;           // a lock deferred at selection, not taken yet
};

// What the save needs of the editor around it.
class SaveHost {
 public:
  virtual ~SaveHost() = default;
  virtual int PageCount() const = 0;
  // The page writes its fields into the requirement; false: it refused (and said why).
  virtual bool ApplyPage(int index, bool silent) = 0;
  // Forgets the page's loaded values; false when it must read them again (InitPageData).
  virtual bool ResetPageLoaded(int index) = 0;
  virtual void InitPageData(int index) = 0;
  // The editor's lock operation: value takes or releases the lock on the held requirement;
  // ignoreSelectOption takes it whatever ExclusiveLockAtSelect says.
  virtual bool SetExclusiveLock(bool value, bool ignoreSelectOption) = 0;
  virtual void SetModified(bool modified) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  // UM_UPDATE_SHEET to the editor's host.
  virtual void NotifyUpdateSheet(int kind, int32_t tlaid) = 0;
  // The main window's UpdateAllViews with a hint holding tlaid.
  virtual void UpdateAllViews(int kind, int32_t tlaid) = 0;
  // A new requirement in the three-pane layout: the tabs it did not show, from fromIndex on.
  virtual void AppendHiddenTabs(int fromIndex) = 0;
  virtual void ShowCurrentSheet() = 0;
};

class RequirementSaver {
 public:
  RequirementSaver(CDorvaneData& data, DorvaneSession& session, EditorSaveState& state, SaveHost& host)
      : data_(data), session_(session), state_(state), host_(host) {}

  // Stores the requirement; true when it was stored.
  bool Update(bool silent);

  // Marks the relations from the requirements that depend on tlaid dirty and sends those
  // requirements back to review, through approved or finished ones, each once. A dependant
  // with a change is left as it is. Every other dependant is locked while it is stored, except
  // an approved or finished one whose lock is its lasting lock; the ones locked by another
  // user's editing or failing to store are named in one message at the end ("not sent back to
  // review"). The names of the ones not stored.
  std::vector<std::string> PropagateChange(int32_t tlaid);

  // The relation's "Date" mark: "%Y/%b/%d %H:%M:%S" with English month names, so that marks
  // written under different locales compare.
  static std::string RelationDateText(double oleDate);
  // Reads that form back, the month in English or in the running locale's short names (as marks
  // written by other programs have it); false for any other text.
  static bool ParseRelationDateText(std::string_view text, double& oleDate);

 private:
  bool CreateElement();
  void RemoveNewElement();
  bool StoreNew();
  bool StoreExisting();
  bool ReportStoreFailure();

  CDorvaneData& data_;
  DorvaneSession& session_;
  EditorSaveState& state_;
  SaveHost& host_;
};

// String 287 "Error occurred.(%s)" filled with a data-layer reason: empty gives string 448,
// "MSG:<n>" the text of string n.
std::string SaveErrorMessage(const std::string& libraryError);

// True when the requirement has a change: a requirement among its direct children that is a
// change, finished or not.
bool HasPendingChange(tessaly::_Requirement& requirement);

}  // namespace dorvane
