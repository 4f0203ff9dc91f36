// The Summary page's rules without its widgets: what a save checks and writes, how status,
// lock, approval and review hang together, and what a new requirement starts with.
//
// The finish status locks the requirement; unlocking a requirement that holds the approve or
// finish status resets its status to the initial one and drops its approval; the approve
// status is reached only through the approval function; the review flag is not dropped
// silently while review sources exist. Every check of a save runs before anything is written
// into the requirement object: that object is the one every view shares, so a refused save
// must leave it as stored. Questions and messages go through the message-box handler.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tessaly/requirement.h"

namespace dorvane {

class DorvaneSession;

// What the page's controls hold.
struct OutlineFields {
  std::string id;  // as shown, with the package-ID prefix
  std::string summary;
  std::string alias;
  bool hasAlias = false;  // the page has the Alias field
  std::string version;
  std::string phase;
  std::string type;
  std::string status;
  bool dueDate = false;
  double dueDateValue = 0;  // OLE date of the picker
  bool reviewRequired = false;
  bool lockTicked = false;
};

// What the lock box does after the user cleared it.
enum class LockClearing {
  Keep,         // ticked again, nothing else
  ResetStatus,  // status reset to the initial one, approval dropped, saved at once
  Unlock,       // the editor becomes editable
};

class OutlineRules {
 public:
  // Longest summary stored without a question.
  static constexpr size_t kSummaryLimit = 240;

  explicit OutlineRules(const DorvaneSession& session) : session_(session) {}

  // --- Loading.
  // A new requirement: nothing locked, nothing reset.
  void BeginNew();
  // A stored requirement: the lock as loaded becomes the lock box's reference.
  void Loaded(tessaly::_Requirement& requirement);
  // From the requirement's stored status and lock flag.
  void UpdateStatusLockState(tessaly::_Requirement& requirement);
  std::string InitialVersion() const { return InitialValue("InitialVersion"); }
  std::string InitialPhase() const { return InitialValue("InitialPhase"); }
  std::string InitialStatus() const;
  std::string InitialType() const;

  // --- The save.
  // The checks of a save, in their order, asking what they must; nothing is written. On
  // true, name is the summary to store and a confirmed finish status has cleared the review
  // flag and ticked the lock (finishLocks). activatePage runs before a question or message.
  struct ApplyPlan {
    std::string name;
    bool finishLocks = false;
  };
  bool CheckApply(bool quiet, tessaly::_Requirement& requirement, bool isNew, OutlineFields& fields,
                  ApplyPlan& plan, const std::function<void()>& activatePage) const;
  // Writes the fields CheckApply let through. autoID: the counter numbers requirements, so
  // the ID is not written; prefix: the package ID stripped from the front of a typed ID.
  void Write(tessaly::_Requirement& requirement, const OutlineFields& fields, const ApplyPlan& plan, bool autoID,
             const std::string& prefix);

  // --- The boxes.
  // Whether picking this status in the list counts as a change.
  static bool StatusPickModifies(const std::string& text, tessaly::_Requirement* requirement);
  // The review box was cleared: false when the user keeps it (review sources exist, No).
  static bool ConfirmReviewCleared(tessaly::_Requirement* requirement);
  // The lock box was cleared; holdsExclusiveLock: this editor holds the requirement's lock.
  // ResetStatus has already put the page's state to the unlocked initial status.
  LockClearing OnLockCleared(bool holdsExclusiveLock);

  // The ID as stored: without the prefix in front when the prefix is not empty.
  static std::string StripPrefix(const std::string& id, const std::string& prefix);

  bool m_bLockedByStatus = false;
  bool m_bLocked = false;
  bool m_bStatusReset = false;
  bool m_bLoadedLock = false;

 private:
  std::string InitialValue(const char* key) const;

  const DorvaneSession& session_;
};

}  // namespace dorvane
