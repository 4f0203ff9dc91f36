/*
 * Stores the requirement being edited and sends what depends on it back to review. Update runs the
 * whole save: it creates the element or takes the owed lock, lets each page write its values into
 * the requirement, stores it, runs the configured command, propagates if asked to, and reloads the
 * pages. The methods share state_, where tlaid 0 marks a requirement not stored yet, and reach the
 * pages and other views through host_. PropagateChange walks the relations and is also called when
 * a change to an existing requirement is stored.
 */
#include "editor/requirementsaver.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <cstdio>
#include <set>
#include <string_view>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "platform/com/variant.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/executecommand.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/elementlist.h"
#include "tessaly/idcounter.h"
#include "tessaly/package.h"
#include "tessaly/types.h"
#include "editor/editorids.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_ElementList;
using tessaly::_Package;
using tessaly::_Requirement;

namespace {

using editorids::kInternalErrorRestart;
constexpr uint32_t kCreateFailed = 453;
constexpr uint32_t kEditedElsewhere = 154;
constexpr uint32_t kErrorOccurred = 287;
constexpr uint32_t kInternalError = 448;
using editorids::kUnexpectedError;
constexpr int32_t kChangeRelationFlag = 3;
// The dependants a propagation could not reset, for string 287.
constexpr const char* kNotSentBack = "not sent back to review: ";

// The data layer's reason made readable for string 287.
std::string ReasonText(const std::string& error) {
  // Three cases: an empty error becomes the general text 448, one starting with "MSG:" is looked
  // up as a message key, and any other text is shown as it is.
  if (error.empty()) return ResourceString(kInternalError);
  if (error.rfind("MSG:", 0) == 0) return ResolveMessageKey(error);
  return error;
}

void ShowStoreError(const std::string& error) { ShowMessageBox(SaveErrorMessage(error)); }

com::ComPtr<_Requirement> RequirementOf(CDorvaneData& data, int32_t tlaid) {
  com::ComPtr<com::IDispatch> element = data.GetElementByTLAID(tlaid);
  if (!element) return {};
  return element.As<_Requirement>();
}

// Gives "R-12 Brake" for ID R-12 and name Brake, and just "Brake" when the ID is empty.
std::string DisplayName(_Requirement& r) {
  std::string id = r.GetRequirementID();
  std::string name = r.get_Name();
  return id.empty() ? name : id + " " + name;
}

}  // namespace

std::string SaveErrorMessage(const std::string& libraryError) {
  return FormatText(ResourceString(kErrorOccurred).c_str(), ReasonText(libraryError).c_str());
}

bool HasPendingChange(_Requirement& requirement) {
  // A change is a requirement below the one it changes, finished or not, and whoever made it:
  // the relation to it is not needed.
  com::ComPtr<_ElementList> children = requirement.GetChildList();
  // A requirement without a child list has no change below it.
  if (!children) return false;
  for (int32_t i = 0, n = children->Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> item = children->GetAt(i);
    // Children of another type give an empty pointer and are passed over.
    auto r = item ? item.As<_Requirement>() : com::ComPtr<_Requirement>();
    if (r && r->get_IsChange()) return true;
  }
  return false;
}

namespace {
// The months are written in English whatever the locale, so that a stored date reads the same on
// every machine.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

// 5 March 2024, 9:07:03 becomes "2024/Mar/05 09:07:03". A month outside 1 to 12 is written as Jan,
// which keeps the array index in range.
std::string RequirementSaver::RelationDateText(double oleDate) {
  com::DateParts p = com::OleDateToParts(oleDate);
  const char* month = p.month >= 1 && p.month <= 12 ? kMonths[p.month - 1] : "Jan";
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%s/%02d %02d:%02d:%02d", p.year, month, p.day, p.hour, p.minute,
                p.second);
  return text;
}

// Reads what RelationDateText writes and also month names of the user's locale, in any case.
// "2024/mar/05 9:07:03" splits at the space into date and time and the date at its slashes into
// three parts; any other number of parts is refused. oleDate is written only on success.
bool RequirementSaver::ParseRelationDateText(std::string_view text, double& oleDate) {
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  const QStringList dateAndTime = q.split(' ', Qt::SkipEmptyParts);
  if (dateAndTime.size() != 2) return false;
  const QStringList parts = dateAndTime[0].split('/');
  if (parts.size() != 3) return false;
  int month = 0;
  // Stops at the first month that matches. Without a match month stays 0, which makes the QDate
  // below invalid and the text refused.
  for (int m = 1; m <= 12 && month == 0; ++m) {
    for (const QString& name : {QString::fromLatin1(kMonths[m - 1]), QLocale().monthName(m, QLocale::ShortFormat),
                                QLocale().standaloneMonthName(m, QLocale::ShortFormat),
                                QLocale::system().monthName(m, QLocale::ShortFormat)})
      if (!name.isEmpty() && parts[1].compare(name, Qt::CaseInsensitive) == 0) month = m;
  }
  // toInt gives 0 for unreadable text, so the flags are needed to tell that from a number.
  bool yearRead = false, dayRead = false;
  const QDate date(parts[0].toInt(&yearRead), month, parts[2].toInt(&dayRead));
  const QTime time = QTime::fromString(dateAndTime[1], QStringLiteral("H:mm:ss"));
  if (!yearRead || !dayRead || !date.isValid() || !time.isValid()) return false;
  oleDate = com::OleDateFromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
  return true;
}

// Adds an empty requirement below its parent and puts it in state_.requirement; the values follow
// from the pages. On failure it shows the message itself, so Update just returns.
bool RequirementSaver::CreateElement() {
  int32_t parent = state_.parentTlaid;
  const int32_t type = parent & tessaly::kObjectTypeMask;
  // A parent that is neither requirement nor package counts as none, and the new requirement goes
  // below the root package.
  if (type != tessaly::TypeRequirement && type != tessaly::TypePackage) parent = 0;
  if (parent == 0) {
    com::ComPtr<_Package> root = data_.GetRootPackage();
    if (root) parent = root->get_TLAID();
  }
  com::ComPtr<com::IDispatch> parentObject = parent ? data_.GetElementByTLAID(parent) : com::ComPtr<com::IDispatch>();
  if (!parentObject) {
    ShowMessageBox(ResourceString(kInternalErrorRestart));
    return false;
  }
  com::ComPtr<_ElementList> children;
  if (auto package = parentObject.As<_Package>())
    children = package->GetChildList();
  else if (auto requirement = parentObject.As<_Requirement>())
    children = requirement->GetChildList();
  com::ComPtr<com::IDispatch> element = children ? children->AddNew(tessaly::TypeRequirement) : com::ComPtr<com::IDispatch>();
  state_.requirement = element ? element.As<_Requirement>() : com::ComPtr<_Requirement>();
  if (!state_.requirement) {
    TraceLog("CRequest::Update NG1");
    ShowMessageBox(ResourceString(kCreateFailed));
    return false;
  }
  state_.requirement->put_RequirementCategoryName(state_.newCategory);
  // In mode 1 the new requirement is a change of its parent, and HasPendingChange finds it by this
  // mark.
  if (state_.mode == 1) state_.requirement->put_IsChange(true);
  return true;
}

// Undoes CreateElement. Deletes before letting the pointer go, and sets tlaid to 0 so that the
// next Update creates an element again.
void RequirementSaver::RemoveNewElement() {
  if (state_.requirement) state_.requirement->Delete(false);
  state_.requirement.Reset();
  state_.tlaid = 0;
}

bool RequirementSaver::StoreNew() {
  _Requirement& r = *state_.requirement;
  // A change does not get the automatic relation; its relation to the source is added below.
  const bool createRelation = state_.mode != 1 && COptionBoolStr::IsTrue(session_.Option("AutoAddRealize"));
  if (!r.UpdateWithRelation(createRelation)) return false;
  // Set as soon as the element is stored. Update tells by it whether a false from here means
  // nothing was stored (still 0) or a stored change lacks its source.
  state_.tlaid = r.get_TLAID();
  if (state_.mode == 1) {
    com::ComPtr<_Requirement> source = RequirementOf(data_, state_.parentTlaid);
    if (!source) {
      ShowMessageBox(ResourceString(kInternalErrorRestart));
      return false;
    }
    // Runs before the relation to the new change exists, so the walk does not reach the change
    // through it.
    PropagateChange(source->get_TLAID());
    // A failed relation is reported, but the save still counts as done because the change itself
    // is stored.
    if (!source->AddRelation(state_.tlaid, kChangeRelationFlag)) {
      TraceLog("CRequest::Update change ERROR 1");
      ShowMessageBox(ResourceString(kUnexpectedError));
    }
  }
  host_.UpdateAllViews(hint::kElementChanged, state_.tlaid);
  // The ID is 0 when the parent is not a requirement; then there is no parent to refresh.
  if (int32_t parentRequirement = r.GetParentRequirementTlaid(); parentRequirement != 0)
    host_.UpdateAllViews(hint::kRefreshElement, parentRequirement);
  return true;
}

bool RequirementSaver::StoreExisting() {
  if (!state_.requirement->UpdateWithRelation(false)) return false;
  // Cleared before the notification, so that a view reloading on it finds no pending change to ask
  // about.
  host_.SetModified(false);
  host_.NotifyUpdateSheet(hint::kRefreshElement, state_.tlaid);
  state_.loaded = false;
  return true;
}

bool RequirementSaver::Update(bool silent) {
  // Kept in a local because StoreNew sets state_.tlaid, and the later steps still need to know
  // which case this is.
  const bool isNew = state_.tlaid == 0;
  TraceLog("CRequest::Update START [%d]", isNew ? 1 : 0);
  if (isNew) {
    if (!CreateElement()) return false;
  } else if (state_.lockOwed) {
    // A lock deferred at selection is owed before anything is stored; refused, the
    // requirement stays read-only and nothing is written, which the user is told.
    if (!host_.SetExclusiveLock(true, true)) {
      host_.SetReadOnly(true);
      ShowMessageBox(ResourceString(kEditedElsewhere));
      return false;
    }
    state_.lockOwed = false;
  }
  if (!state_.requirement) return false;
  _Requirement& r = *state_.requirement;
  TraceLog("CRequest::Update [%ld]\n", static_cast<long>(r.get_TLAID()));

  // Pages are applied in order and the first refusal ends the save before anything is stored; a
  // new element is removed again.
  for (int i = 0, n = host_.PageCount(); i < n; ++i) {
    const bool applied = host_.ApplyPage(i, silent);
    TraceLog("CRequest::Update %d TLAID = %ld\n", i, static_cast<long>(r.get_TLAID()));
    if (!applied) {
      if (isNew) RemoveNewElement();
      return false;
    }
  }
  // The approval is withdrawn before the store so that it is saved in the same step. The flag is
  // still needed after the store and is cleared only there.
  if (state_.unlockPropagation) {
    r.put_IsApproved(false);
    r.put_ApprovedUser("");
  }
  if (isNew) {
    com::ComPtr<tessaly::_AutoIDCounter> counter = data_.GetAutoIDCounter();
    // With automatic numbering enabled, an ID entered on a page is dropped and the requirement is
    // stored with an empty one.
    if (counter && counter->get_Enabled()) r.put_RequirementID("");
  }

  const bool ok = isNew ? StoreNew() : StoreExisting();
  TraceLog("CRequest::Update MID 1 [%d]", ok ? 1 : 0);
  if (!ok) {
    if (isNew && state_.tlaid != 0) return false;  // a change stored without its source: kept
    // Built before RemoveNewElement, which resets the pointer r refers to; r must not be used
    // after that.
    std::string message = SaveErrorMessage(r.GetLastError());
    ShowMessageBox(message);
    if (isNew) {
      host_.SetExclusiveLock(false, false);
      RemoveNewElement();
    }
    TraceLog("CRequest::Update ERROR [%s]", message.c_str());
    if (state_.loaded && state_.requirement) state_.requirement->Refresh();
    return false;
  }

  CExecuteCommand command(data_, session_);
  if (isNew)
    command.Make(state_.tlaid, CExecuteCommand::kAdd, CExecuteCommand::kRequirement, -1);
  else
    command.Make(state_.tlaid, CExecuteCommand::kUpdate, CExecuteCommand::kRequirementAttribute, -1);
  command.Execute();
  TraceLog("CRequest::Update MID 2");
  // Copied and cleared before the walk, so that a later failure in this save does not make the
  // next save propagate again.
  const bool propagate = state_.unlockPropagation;
  state_.unlockPropagation = false;
  if (propagate) PropagateChange(state_.tlaid);

  // The requirement is already stored here, so this false does not mean that the save was undone.
  if (!r.Refresh()) {
    ShowStoreError(r.GetLastError());
    return false;
  }
  host_.SetExclusiveLock(true, true);
  // Comes before the loop below reads PageCount, so that pages added here are loaded too.
  if (isNew && state_.threePane) host_.AppendHiddenTabs(state_.viewMode2 ? 2 : 3);
  TraceLog("CRequest::Update MID 3");
  for (int i = 0, n = host_.PageCount(); i < n; ++i)
    if (!host_.ResetPageLoaded(i)) host_.InitPageData(i);
  TraceLog("CRequest::Update MID 4");
  host_.ShowCurrentSheet();
  TraceLog("CRequest::Update MID 5");
  // The stored lock is read after Refresh and decides whether the pages may be edited. Modified is
  // cleared last, after loading has touched the fields.
  host_.SetReadOnly(r.get_IsLocked());
  host_.SetModified(false);
  if (session_.Option("IsSysML") == "true") r.RewriteTextTag();
  TraceLog("CRequest::Update END");
  return true;
}

// Walks depth first with its own stack and resets an approved or finished dependant only after its
// own dependants. If B depends on A and C on B, with B approved and C not, the order is: open A,
// open B, reset C, reset B. Returns the names of those that could not be reset.
std::vector<std::string> RequirementSaver::PropagateChange(int32_t tlaid) {
  std::vector<std::string> notStored;

  // One level of the walk: the requirement whose dependants are handled, their list, the
  // position in it, and the dependant that waits for this level before it is reset.
  struct Level {
    com::ComPtr<_Requirement> source;
    std::string date;
    com::ComPtr<_ElementList> list;
    int32_t next = 0;
    com::ComPtr<_Requirement> pending;
  };
  // The start is entered at once, so a circle of relations ends and the changed requirement itself
  // is not reset.
  std::set<int32_t> visited{tlaid};
  std::vector<Level> stack;
  const std::string initialStatus = session_.Option("InitialStatus");

  auto open = [&](int32_t handle, bool nested, com::ComPtr<_Requirement> pending) {
    com::ComPtr<_Requirement> source = RequirementOf(data_, handle);
    // A change stands for the requirement it changes, so the relations of its parent are followed.
    if (source && source->get_IsChange()) source = RequirementOf(data_, source->get_ParentTLAID());
    com::ComPtr<_ElementList> list = source ? source->GetRelatedRequirements(nested ? 5 : 1) : com::ComPtr<_ElementList>();
    // Returns before anything is pushed, so that the caller can reset the dependant directly.
    if (!list) return false;
    std::string date = RelationDateText(source->get_ModifiedDate());
    stack.push_back(Level{std::move(source), std::move(date), std::move(list), 0, std::move(pending)});
    return true;
  };
  auto reset = [&](_Requirement& dependant) {
    // A dependant with a change below it is left alone and is not reported as failed.
    if (HasPendingChange(dependant)) return;
    // Without user security the lasting lock of an approved or finished requirement is the
    // mark an editing lock leaves, and such a requirement is never open for editing: its mark
    // is not another user's edit. The store below clears it with IsLocked.
    const bool lasting = !dependant.GetEnableUserSecurity() && dependant.get_IsLocked() &&
                         (dependant.get_IsApproved() || dependant.get_IsFinished());
    const bool held = !lasting && dependant.SetExclusiveLock(true);
    // Someone else's lock prevents the reset: the name is noted and the walk goes on with the
    // others.
    if (!lasting && !held) {
      notStored.push_back(DisplayName(dependant));
      return;
    }
    dependant.put_IsApproved(false);
    dependant.put_IsFinished(false);
    dependant.put_IsLocked(false);
    dependant.put_IsReconsider(true);
    dependant.put_Status(initialStatus);
    const bool stored = dependant.UpdateWithRelation(false);
    // Released whether or not the store worked, but only if it was taken here.
    if (held) dependant.SetExclusiveLock(false);
    if (!stored) {
      notStored.push_back(DisplayName(dependant));
      // Discards the values set above, so that the object in memory matches what is stored.
      dependant.Refresh();
      return;
    }
    host_.NotifyUpdateSheet(hint::kRefreshElement, dependant.get_TLAID());
  };

  if (!open(tlaid, false, {})) return notStored;
  while (!stack.empty()) {
    // Fetched anew in each round, because a push in open may move the levels and leave an older
    // reference dangling.
    Level& level = stack.back();
    if (level.next >= level.list->Count()) {
      // Moved out before pop_back destroys the level. It is empty for the first level, which has
      // no dependant waiting.
      com::ComPtr<_Requirement> pending = std::move(level.pending);
      stack.pop_back();
      if (pending) reset(*pending);
      continue;
    }
    com::ComPtr<com::IDispatch> item = level.list->GetAt(level.next++);
    com::ComPtr<_Requirement> dependant = item ? item.As<_Requirement>() : com::ComPtr<_Requirement>();
    if (!dependant) continue;
    const int32_t handle = dependant->get_TLAID();
    // Comes before the visited test, so each relation is marked even if its target was handled
    // already. If B and C both lead to D, both relations become dirty, but D is reset once.
    // Relations to a change are not marked.
    if (!dependant->get_IsChange()) {
      level.source->SetRelationState(handle, "Dirty", "1");
      level.source->SetRelationState(handle, "Date", level.date);
    }
    if (!visited.insert(handle).second) continue;
    // Only approved or finished dependants are followed further; others are reset at once and
    // their own dependants stay as they are.
    if (dependant->get_IsApproved() || dependant->get_IsFinished()) {
      if (open(handle, true, dependant)) continue;  // reset once its own dependants are done
    }
    reset(*dependant);
  }

  if (!notStored.empty()) {
    // The failures are gathered into one message, for example "not sent back to review: R-1 Pump,
    // R-2 Valve". The text does not start with "MSG:", so ReasonText passes it on unchanged.
    std::string names;
    for (const std::string& n : notStored) names += (names.empty() ? "" : ", ") + n;
    ShowStoreError(std::string(kNotSentBack) + names);
  }
  return notStored;
}

}  // namespace dorvane
