// Requirement: the one save of a requirement (UpdateWithRelation) and the writer of its fields
// into the tool element (CopyAttributeToTLObj).
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "connection/dbconnection.h"
#include "history/requirementloglist.h"
#include "idmap/guidfactory.h"
#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/referencetexts.h"
#include "manager/savebatch.h"
#include "manager/sqldialect.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "platform/win/log_monitor.h"
#include "package/treeaccess.h"
#include "requirement/datetext.h"
#include "requirement/projectsettings.h"
#include "requirement/requirement.h"
#include "richtext/requirementtxdata.h"
#include "tessaly/locks.h"

namespace tessaly {

namespace tool = valdo::modeltool;
using GlobalFunctions::BoolToString;
using GlobalFunctions::EscapeSQLString;

namespace {

// Entries of the user-interface text table the save writes as notes.
constexpr int kLinkedDocumentNotice = 59;
constexpr int kTextTagNotice = 64;
constexpr const char* kNotSpecified = "Not Specified";
constexpr int32_t kDetailTerm = 185;

// "yyyy/mmm/dd" and "yyyy/mmm/dd hh:mm:ss", the month by its English short name: the forms
// of the date tagged values, read back by ParseDateText.
std::string TagDate(double oleDate, bool withTime) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  valdo::com::DateParts p = valdo::com::OleDateToParts(oleDate);
  char buffer[48];
  if (withTime)
    std::snprintf(buffer, sizeof buffer, "%04d/%s/%02d %02d:%02d:%02d", p.year, kMonths[(p.month + 11) % 12], p.day,
                  p.hour, p.minute, p.second);
  else
    std::snprintf(buffer, sizeof buffer, "%04d/%s/%02d", p.year, kMonths[(p.month + 11) % 12], p.day);
  return buffer;
}

TLManager& ActiveManager() {
  TLManager* manager = Globals().ActiveManager;
  if (!manager) Raise(kErrObjectNotSet);
  return *manager;
}

bool AutoIDEnabled() {
  const com::ComPtr<com::IDispatch>& counter = Globals().CurrentAutoIDCounter;
  return counter && valdo::com::GetProperty(counter.Get(), "Enabled").ToBool();
}

std::string CounterSuffix() {
  const com::ComPtr<com::IDispatch>& counter = Globals().RequirementIDCounter;
  return counter ? valdo::com::CallMethod(counter.Get(), "GetSuffix").ToString() : std::string();
}

void LogStereotypes(tool::IElement& element, const char* stage) {
  const std::string head = std::string("Requirement::CopyAttributeToTLObj ") + stage;
  TraceLog(head + " Stereotype [" + element.get_Stereotype() + "]");
  TraceLog(head + " StereotypeEx [" + element.get_StereotypeEx() + "]");
  TraceLog(head + " MetaType [" + element.get_MetaType() + "]");
  TraceLog(head + " FQStereotype [" + element.get_FQStereotype() + "]");
}

void SetStereotypes(tool::IElement& element, const std::string& stereotype, const std::string& list) {
  element.put_Stereotype(stereotype);
  element.put_StereotypeEx(list);
}

}  // namespace

bool Requirement::UpdateWithRelation(bool createRelation) {
  // A save writes about ten log lines: one look for the log monitor serves them all.
  valdo::win::LogMonitorLookupHold monitorLookup;
  const bool isNew = (ObjStatus & StatusNoNew) == 0;
  bool holdsSecurityLock = false;
  bool inserted = false;
  auto refuse = [&](std::string key) {
    LastError_.Set(key);
    return false;
  };
  // Inside a batch of a caller's that stays open, a save that failed after the insert leaves
  // the element in that batch: the object then stands for it, so that a repeated save rewrites
  // it instead of failing on its GUID.
  auto keepInserted = [&] {
    if (inserted && TLAID != 0) ObjStatus |= StatusNoNew;
  };
  return Guard(
      Handler{"Requirement::UpdateWithRelation", &LastError_}, false,
      [&] {
        TraceLog(std::string("Requirement::UpdateWithRelation start(") + BoolToString(createRelation) + ")");
        // The whole save is one write: the draw, the insert, the fields, the tags and the entry.
        SaveBatch batch;
        ForgetOnRollback();
        const GlobalVariables& g = Globals();
        const bool parentIsPackage = (ParentTLAID & kObjectTypeMask) == TypePackage;
        int32_t parentElementId = 0;
        if (isNew) {
          if (parentIsPackage) {
            ParentPackageToolID = ToolKeyOf(ParentTLAID);
          } else {
            parentElementId = ToolKeyOf(ParentTLAID);
            com::ComPtr<tool::IElement> parent = Repository().GetElementByID(parentElementId);
            if (!parent) Raise(kErrObjectNotSet);
            ParentPackageToolID = parent->get_PackageID();
          }
        }
        if (GetIsLockByVersionControl()) return refuse(RefusalAfterLoss("MSG:621"));

        if (!isNew) {
          ToolElement();
        } else {
          if (g.UserSecurityEnabled && parentIsPackage) {
            com::ComPtr<tool::IPackage> package = Repository().GetPackageByID(ParentPackageToolID);
            com::ComPtr<tool::IElement> own = package ? package->get_Element() : nullptr;
            if (own && own->get_Locked()) return refuse("MSG:676");
          }
          const std::string objectType = GetCategoryObjectType();
          const bool givenGuid = !GUID.empty();
          if (!givenGuid) GUID = GUIDFactory::GetGUID();
          // The ID is drawn before the element exists, in the same batch: no other user's open
          // ever lists the element without one.
          DrawNewID();
          bool duplicate = false;
          auto insert = [&] {
            if (FindElementByGuid(GUID)) {
              duplicate = true;
              return;
            }
            if (RegisteredDate == 0) RegisteredDate = NowOleDate();
            // The object type is a category's stored text: escaped like the name.
            const std::string sql =
                "insert into t_object(object_type, name, Package_ID, ParentID, tl_guid, Backcolor, BorderStyle, "
                "BorderWidth, Fontcolor, Bordercolor, CreatedDate) values('" +
                EscapeSQLString(objectType) + "', '" + EscapeSQLString(Name) + "', " +
                std::to_string(ParentPackageToolID) + "," + std::to_string(parentElementId) + ",'" +
                EscapeSQLString(GUID) + "',-1,0,-1,-1,-1," + GlobalFunctions::FormatDateForSQL(RegisteredDate) + ")";
            Repository().Execute(sql);
            inserted = true;
          };
          if (!givenGuid)
            insert();
          else if (!GuardStep(Handler{"Requirement::UpdateWithRelation", &LastError_, "ErrHandlerGUIDSpecific", "MSG:712"},
                              insert))
            return false;
          if (duplicate) return refuse("MSG:701");
          Element = Repository().GetElementByGuid(GUID);
          if (!Element) Raise(kErrObjectNotSet);
          TLAID = IDFuctory::NewTLAID(TypeRequirement, Element->get_ElementID());
          if (g.UserSecurityEnabled && g.RequireLockFlag) {
            if (ChangeSecurityLock(true, false) != 0) {
              keepInserted();
              return refuse("MSG:677");
            }
            holdsSecurityLock = true;
          }
        }

        DrawNewID();
        LastModifiedUser = ActiveManager().GetLoginUserName();
        if (Version.empty()) Version = ProjectSettings::Option("InitialVersion");
        if (Phase.empty()) Phase = ProjectSettings::Option("InitialPhase");
        if (Status.empty()) Status = ProjectSettings::Option("InitialStatus");
        if (RequirementType.empty()) RequirementType = ProjectSettings::Option("InitialType");
        CategoryOrFirst();

        com::ComPtr<RequirementLog> entry;
        // The element's history as the comparison read it: the entry is added through it and the
        // revision counted from it, so that a save reads the history once.
        com::ComPtr<tool::ICollection> history;
        std::string oldDetail;
        // Whether the element as stored holds the lock flag: a new one is the element just read.
        bool storedLocked = false;
        // Another user's lock mark, set since this object read the element, stays.
        bool keepStoredMark = false;
        if (!isNew) {
          auto stored = com::MakeCom<Requirement>();
          com::ComPtr<tool::IElement> fresh = Repository().GetElementByID(ToolKeyOf(TLAID));
          stored->SetAttributes(fresh, true);
          storedLocked = fresh->get_Locked();
          // Another user may have saved since this object read the element: the fields this
          // user left alone are written as stored, and the element written is the one just read.
          MergeStored(*stored);
          // Only another user's mark: this program's own exclusive lock is given back by the
          // save as before.
          keepStoredMark = storedLocked && KeepsStoredLock(*stored) && LockFunctions::GetLockCount(GUID) == 0;
          Element = fresh;
          entry = GetRevisionDiff(*stored, &history);
          oldDetail = stored->GetTargetValue(kDetailTerm, false);
        } else {
          Element->put_Author(LastModifiedUser.empty() ? std::string(kNotSpecified) : LastModifiedUser);
          if (!CreateUser.empty()) Element->put_Author(CreateUser);
        }

        CopyAttributeToTLObj(storedLocked, keepStoredMark);
        DataFactory::RegisterObject(com::ComPtr<com::IDispatch>(static_cast<_Requirement*>(this)));

        bool historyAdded = false;
        if (!isNew && entry) {
          std::string newDetail = GetTargetValue(kDetailTerm, false);
          if (newDetail != oldDetail) entry->AddDifference(kDetailTerm, oldDetail, newDetail);
          if (entry->HasDifferences()) {
            ModifiedDate = Element->get_Modified().ToDate();
            entry->put_ModifiedUser(LastModifiedUser.empty() ? std::string(kNotSpecified) : LastModifiedUser);
            entry->put_ModifiedDate(ModifiedDate);
            // A history entry never stops the save: an entry that fails is only logged.
            auto log = com::MakeCom<RequirementLog>();
            if (GuardStep(Handler{"RequirementLogList::AddNew"},
                          [&] { log->AttachNewConstraint(*history, entry->get_Name()); }) &&
                log->CopyObject(entry.Get()))
              historyAdded = log->Update();
          }
        }
        // The entries the comparison counted, this save's own, and the next.
        Revision = history ? history->get_Count() + (historyAdded ? 1 : 0) + 1 : GetRequirementCurrentRevision();
        CreateUser = Element->get_Author();

        if (isNew && createRelation && !AddParentRelation()) {
          // The relation's reason stays in LastError; the lock is given back as on success.
          if (holdsSecurityLock) SetExclusiveLock(false);
          return false;
        }
        if (holdsSecurityLock) SetExclusiveLock(false);
        batch.Commit();
        LastError_.Clear();
        return true;
      },
      [&](const Failure&) {
        // Rolled back with the batch: the lock and the element were never stored.
        if (!SaveBatch::Open()) return;
        keepInserted();
        if (holdsSecurityLock) SetExclusiveLock(false);
      });
}

void Requirement::ForgetOnRollback() {
  // What the object took from a save that is not stored: a new one stays new (its drawn ID and
  // the GUID made for it go, a number drawn in vain may be drawn again), and an existing one
  // reads its element again at the next use.
  struct Kept {
    decltype(ObjStatus) objStatus;
    decltype(TLAID) tlaid;
    std::string guid, requirementId, createUser;
    double registeredDate, modifiedDate;
    std::optional<TagCache> tags;
    ReadState read;  // what the object read stays what a later save merges with
  };
  auto kept = std::make_shared<Kept>(Kept{ObjStatus, TLAID, GUID, RequirementID, CreateUser, RegisteredDate,
                                          ModifiedDate, TagCache_, Read_});
  com::ComPtr<_Requirement> self(static_cast<_Requirement*>(this));
  SaveBatch::OnRollback([self, kept] {
    auto* r = static_cast<Requirement*>(self.Get());
    r->ObjStatus = kept->objStatus;
    r->TLAID = kept->tlaid;
    r->GUID = kept->guid;
    r->RequirementID = kept->requirementId;
    r->CreateUser = kept->createUser;
    r->RegisteredDate = kept->registeredDate;
    r->ModifiedDate = kept->modifiedDate;
    r->TagCache_ = kept->tags;
    r->Read_ = kept->read;
    r->Element = nullptr;
  });
}

void Requirement::DrawNewID() {
  if (RequirementID.empty() && AutoIDEnabled())
    RequirementID = valdo::com::CallMethod(Globals().CurrentAutoIDCounter.Get(), "CountUP",
                                           {com::Variant(com::ComPtr<com::IDispatch>(static_cast<_Requirement*>(this)))})
                        .ToString();
}

void Requirement::CopyAttributeToTLObj(std::optional<bool> storedLocked, bool keepStoredMark) {
  const GlobalVariables& g = Globals();
  tool::IElement& element = ToolElement();
  // The flag is stored at once: cleared only where it is set, or may be as far as we know.
  if (storedLocked.value_or(true) || element.get_Locked()) element.put_Locked(false);
  ParentPackageToolID = element.get_PackageID();

  if (!RequirementID.empty() && AutoIDEnabled() && g.AddIDInDescriptionFlag) {
    std::string prefix = g.AddPackageIDInDescriptionFlag ? GetParentPackageID() : GetCategoryPrefix();
    element.put_Name(prefix + RequirementID + CounterSuffix() + Name);
  } else {
    element.put_Name(Name);
  }
  element.put_Alias(Alias);
  if (g.SysMLMode) {
    SetTagValue("text", Repository().GetFormatFromField("TXT", DetailText));
    element.put_Notes(LocalizedText(kTextTagNotice));
  } else {
    element.put_Notes(DetailText);
  }
  const std::string objectType = GetCategoryObjectType();
  element.put_Status(Status);
  element.put_Version(Version);
  element.put_Phase(Phase);
  element.put_TreePos(Tpos);
  element.put_Type(objectType);

  LogStereotypes(element, "PRE");
  TraceLog("Requirement::CopyAttributeToTLObj SET RequirementType [" + RequirementType + "]");
  std::string stereotype = GlobalFunctions::GetStereotypeByTypeName(RequirementType);
  const std::string& profile = g.SysMLProfileVersion;
  if (stereotype == "functionalRequirement" && g.SysMLMode && profile.empty()) stereotype = "functionalRe";
  TraceLog("Requirement::CopyAttributeToTLObj SET Stereotype [" + stereotype + "]");
  if (stereotype != element.get_StereotypeEx()) {
    if (!profile.empty()) {
      if (objectType == "Requirement") {
        const auto& known = g.SysMLRequirementStereotypes;
        if (std::find(known.begin(), known.end(), stereotype) != known.end())
          SetStereotypes(element, profile + "::" + stereotype, profile + "::" + stereotype);
        else
          SetStereotypes(element, profile + "::requirement", profile + "::requirement," + stereotype);
      } else {
        std::string name = RequirementType.substr(0, 12);
        if (name == "requirement") name = "Requirement";
        SetStereotypes(element, name, name);
      }
    } else if (size_t colons = stereotype.find("::"); colons != std::string::npos) {
      const std::string shortName = stereotype.substr(colons + 2);
      SetStereotypes(element, shortName, shortName);
      element.Update();
      TraceLog("Requirement::CopyAttributeToTLObj update t_xref [" + stereotype + "]");
      Repository().Execute("update t_xref set Description = '@STEREO;Name=" + EscapeSQLString(shortName) +
                           ";FQName=" + EscapeSQLString(stereotype) +
                           ";@ENDSTEREO;' where Name='Stereotypes' and Type='element property' and Client='" +
                           EscapeSQLString(element.get_ElementGUID()) + "'");
      element.Refresh();
    } else {
      SetStereotypes(element, stereotype, stereotype);
    }
    LogStereotypes(element, "POST");
  }
  element.put_Keywords(KeyWords);

  // The levels are stored with their default; the object holds what is stored, so that the
  // next save of a new object does not record "Medium" to "" as a change.
  Difficulty = LevelTextOrDefault(Difficulty);
  Priority = LevelTextOrDefault(Priority);
  RiskLevel = LevelTextOrDefault(RiskLevel);
  Stability = LevelTextOrDefault(Stability);
  SetTagValue("RequirementCategory", get_RequirementCategoryName());
  if (objectType != "UseCase") {
    element.put_Difficulty(Difficulty);
    element.put_Priority(Priority);
  } else {
    SetTagValue("Difficulty", Difficulty);
    SetTagValue("Priority", Priority);
  }
  SetTagValue("IsChange", BoolToString(IsChange));
  SetTagValue("IsApproved", BoolToString(IsApproved));
  SetTagValue("IsFinished", BoolToString(IsFinished));
  SetTagValue("IsReconsider", BoolToString(IsReconsider));
  if (g.SysMLMode) SetTagValue("id", GetRequirementID());
  SetTagValue("RequirementID", RequirementID);
  SetTagValue("RiskLevel", RiskLevel);
  SetTagValue("Stability", Stability);
  SetTagValue("TimeLimit", TagDate(TimeLimit, false));
  SetTagValue("WorkAmount", std::to_string(WorkAmount));
  SetTagValue("ApprovedUser", ApprovedUser);
  SetTagValue("LastModifiedUser", LastModifiedUser);

  if (!PendingLinkedDocumentFile.empty()) {
    std::string file = std::move(PendingLinkedDocumentFile);
    PendingLinkedDocumentFile.clear();
    if (!element.LoadLinkedDocument(file)) Raise(kErrFileNotFound, element.GetLastError());
    UseLinkedDocument = true;
    element.put_Notes(LocalizedText(kLinkedDocumentNotice));
  }
  PendingLinkedDocumentFile.clear();
  SetTagValue("UseLinkedDocument", BoolToString(UseLinkedDocument));

  for (const com::ComPtr<RequirementTXData>& translation : CachedTranslations()) translation->UpdateElement(element);

  if (!element.Update()) Raise(kErrObjectNotSet, element.GetLastError());
  // A Jet connection would refresh its read cache here after a stereotype change; project
  // files here are SQLite.

  ModifiedDate = element.get_Modified().ToDate();
  SetTagValue("LastModifiedDate", TagDate(ModifiedDate, true));
  SaveTagValues();
  // The flag was cleared above and stored so with the element's update: only a set one is
  // written again.
  const bool locked = IsLocked || keepStoredMark;
  if (locked || element.get_Locked()) element.put_Locked(locked);

  TLAID = IDFuctory::NewTLAID(TypeRequirement, element.get_ElementID());
  RegisteredDate = element.get_Created().ToDate();
  GUID = element.get_ElementGUID();
  ObjStatus = StatusNoNew;
  KeepWrittenState();
}

}  // namespace tessaly
