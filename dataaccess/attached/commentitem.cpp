/*
 * Reads, adds, saves and deletes the comments of a requirement, keeping the note element, its
 * connector and the mirroring issue in step. Initialize and AddNew fill a slot list with
 * CommentItem objects, and SetAttributes copies the note's fields into each. The setters change
 * those copies; Update writes them to the note and then through SyncIssue to the issue. AddNew and
 * both deletes work on the element id that Initialize stored, so Initialize has to run first.
 * Errors raised inside a Guard end in the fallback value passed to it.
 */
#include "attached/commentitem.h"

#include "attached/itemkeys.h"
#include "attached/toolobjects.h"
#include "idmap/guidfactory.h"
#include "idmap/idfuctory.h"
#include "manager/savebatch.h"
#include "manager/globalvariables.h"
#include "modeltool/connector.h"
#include "platform/com/guid.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// How a comment is stored: its link, its status stereotypes, and the mirroring issue with its
// members as the tool names them.
constexpr std::string_view kNoteLink = "NoteLink";
constexpr std::string_view kForward = "Source -> Destination";
constexpr std::string_view kPublic = "Public";
constexpr std::string_view kPrivate = "Private";
constexpr std::string_view kIssues = "Issues";
constexpr std::string_view kIssueType = "Issue";
constexpr std::string_view kIssueName = "Name";
constexpr std::string_view kIssuePerson = "Person";
constexpr std::string_view kIssueDate1 = "Date1";
constexpr std::string_view kIssueDate2 = "Date2";
constexpr std::string_view kIssueNotes = "Notes";

// One source for the whole process, set up on first use. It is returned by reference so that
// ReplaceGuidSource can swap it, which affects every list at once.
CommentItemList::GuidSource& GuidSourceSlot() {
  static CommentItemList::GuidSource source = [] { return GUIDFactory::GetGUID(); };
  return source;
}

// An empty or null date becomes 0, the same value the date fields start with.
double DateOf(const com::Variant& value) { return value.IsEmpty() || value.IsNull() ? 0 : value.ToDate(); }

// The last issue named name, or none; a failure is logged and gives none.
com::ComPtr<com::IDispatch> GetIssueByName(tool::ICollection& issues, const std::string& name) {
  return Guard(Handler{"CommentItem::GetIssueByName"}, com::ComPtr<com::IDispatch>(), [&] {
    com::ComPtr<com::IDispatch> found;
    for (int32_t i = 0; i < issues.get_Count(); ++i) {
      com::ComPtr<com::IDispatch> issue = ToolObject::EntryAt(issues, i);
      if (ToolObject::Text(issue.Get(), kIssueName) == name) found = issue;
    }
    return found;
  });
}

// A valid braced GUID is the only text that enters the note's insert statement.
bool IsBracedGuid(const std::string& text) {
  // 38 is 32 hex digits, four hyphens and two braces. Length and braces are checked here as well,
  // so a GUID written without braces is refused whatever the parser accepts.
  return text.size() == 38 && text.front() == '{' && text.back() == '}' && com::GuidFromString(text).has_value();
}

// Releases the note's user lock on every way out of an update.
class UserLockHold {
 public:
  // A null note makes the hold do nothing; Update passes null when no lock is required.
  explicit UserLockHold(tool::IElement* note) : note_(note) {
    if (note_) note_->ApplyUserLock();
  }
  ~UserLockHold() {
    if (note_) note_->ReleaseUserLock();
  }
  // A copy would release the same lock a second time.
  UserLockHold(const UserLockHold&) = delete;
  UserLockHold& operator=(const UserLockHold&) = delete;

 private:
  // Not owned: the note has to outlive the hold, which Update ensures through its own note_
  // reference.
  tool::IElement* note_;
};

}  // namespace

// Without rewrite, as when a comment is read, an existing issue is left alone and only a missing
// one is made. With rewrite, an existing issue is written whatever the status. A missing issue is
// made only for a status other than 0. Errors go to the caller's Guard, since there is none here.
void CommentItem::SyncIssue(bool rewrite) {
  com::ComPtr<tool::IElement> requirement = ToolObject::Element(ItemKeys::NumberOf(requirementTlaid_));
  // A tool without element issues keeps no mirror; the note holds the whole comment.
  if (!ToolObject::Has(requirement.Get(), kIssues)) return;
  com::ComPtr<tool::ICollection> issues = ToolObject::Collection(requirement.Get(), kIssues);
  // The note's GUID is the issue's name and the one tie between the two; DeleteComment finds the
  // issue by it as well.
  const std::string guid = note_->get_ElementGUID();
  com::ComPtr<com::IDispatch> issue = GetIssueByName(*issues, guid);
  if (issue && !rewrite) return;
  if (!issue) {
    if (statusFlag_ == 0) return;
    issue = issues->AddNew(guid, std::string(kIssueType));
    if (!issue) Raise(kErrObjectNotSet);
  }
  ToolObject::Put(issue.Get(), kIssueName, com::Variant(guid));
  ToolObject::Put(issue.Get(), kIssuePerson, com::Variant(user_));
  ToolObject::Put(issue.Get(), kIssueDate1, com::Variant::Date(registeredDate_));
  ToolObject::Put(issue.Get(), kIssueDate2, com::Variant::Date(updatedDate_));
  ToolObject::Put(issue.Get(), kIssueNotes, com::Variant(detail_));
  ToolObject::Save(issue.Get());
}

// Reading can write: a public comment whose issue is missing gets one here. SyncIssue uses note_,
// the copied fields and requirementTlaid_, so it has to come after all of them are set.
void CommentItem::SetAttributes(com::ComPtr<tool::IElement> note, int32_t requirementElementId) {
  GuardStep(Handler{"CommentItem::SetAttributes", &last_}, [&] {
    if (!note) Raise(kErrObjectNotSet);
    note_ = std::move(note);
    user_ = note_->get_Author();
    registeredDate_ = DateOf(note_->get_Created());
    updatedDate_ = DateOf(note_->get_Modified());
    detail_ = note_->get_Notes();
    // Just the exact text "Public" counts as public; an empty or any other stereotype reads as 0.
    statusFlag_ = note_->get_Stereotype() == kPublic ? 1 : 0;
    requirementTlaid_ = ItemKeys::Requirement(requirementElementId);
    tlaid_ = IDFuctory::NewTLAID(TypeComment, note_->get_ElementID());
    if (statusFlag_ != 0) SyncIssue(false);
    last_.Clear();
  });
}

bool CommentItem::Update() {
  return Guard(Handler{"CommentItem::Update", &last_}, false, InOneWrite([&] {
    if (!note_) Raise(kErrObjectNotSet);
    {
      // The inner block ends the lock once the note is saved, before the issue is written.
      UserLockHold lock(Globals().RequireLockFlag ? note_.Get() : nullptr);
      note_->put_Author(user_);
      note_->put_Notes(detail_);
      note_->put_Stereotype(std::string(statusFlag_ != 0 ? kPublic : kPrivate));
      ToolObject::Save(note_.Get());
      // Read back after the save, so that the issue written below carries the note's new
      // modification time in Date2.
      updatedDate_ = DateOf(note_->get_Modified());
    }
    DataFactory::RegisterObject(AsDispatch());
    SyncIssue(true);
    last_.Clear();
    return true;
  }));
}

const com::DispatchTable<CommentItem>& CommentItem::Table() {
  using C = CommentItem;
  // Built once, on the first call. A property listed with a getter alone, such as UpdatedDate,
  // cannot be set by name.
  static const com::DispatchTable<CommentItem> table{
      com::Property("User", 1, &C::get_User, &C::put_User),
      com::Property("RegisteredDate", 2, &C::get_RegisteredDate),
      com::Property("UpdatedDate", 3, &C::get_UpdatedDate),
      com::Property("Detail", 4, &C::get_Detail, &C::put_Detail),
      com::Property("StatusFlag", 5, &C::get_StatusFlag, &C::put_StatusFlag),
      com::Property("RequirementTlaid", 6, &C::get_RequirementTlaid),
      com::Property("TLAID", 7, &C::get_TLAID),
      com::Method("Update", 8, &C::Update),
      com::Method("GetLastError", 9, &C::GetLastError),
  };
  return table;
}

// Hands back the source it replaces, so a test can restore it afterwards.
CommentItemList::GuidSource CommentItemList::ReplaceGuidSource(GuidSource source) {
  return std::exchange(GuidSourceSlot(), std::move(source));
}

bool CommentItemList::Initialize(int32_t elementID) {
  const std::string where = slots_.Where("Initialize");
  return Guard(slots_.On(where), false, [&] {
    elementId_ = elementID;
    slots_.Clear();
    com::ComPtr<tool::ICollection> connectors = ToolObject::Element(elementID)->get_Connectors();
    for (int32_t i = 0; i < connectors->get_Count(); ++i) {
      auto link = ToolObject::EntryAt(*connectors, i).As<tool::IConnector>();
      if (!link || link->get_Type() != kNoteLink) continue;
      // The note is whichever end is not the requirement. For element 7, a link from 7 to 12 and
      // one from 12 to 7 both give note 12.
      const int32_t noteId = link->get_ClientID() == elementID ? link->get_SupplierID() : link->get_ClientID();
      slots_.Append(RegisteredOrMade<CommentItem>(IDFuctory::NewTLAID(TypeComment, noteId), [&] {
        auto comment = com::MakeCom<CommentItem>();
        comment->SetAttributes(ToolObject::Element(noteId), elementID);
        return comment;
      }));
    }
    slots_.Last().Clear();
    return true;
  });
}

// Inserts the note as a row, reads it back as an element, then links it to the requirement. The
// insert returns no id, so the GUID is what leads to the new note.
com::ComPtr<_CommentItem> CommentItemList::AddNew() {
  const std::string where = slots_.Where("AddNew");
  return Guard(slots_.On(where), com::ComPtr<_CommentItem>(), [&] {
    com::ComPtr<tool::IElement> requirement = ToolObject::Element(elementId_);
    const std::string guid = GuidSourceSlot()();
    // An empty or malformed GUID would make the lookup below find some other element.
    if (!IsBracedGuid(guid)) Raise(999, "GUID Format Error.");
    const int32_t packageId = requirement->get_PackageID();
    const int32_t elementId = requirement->get_ElementID();
    Repository().Execute(
        "insert into t_object(object_type, name, Package_ID, ParentID, tl_guid) values('Note', '', " +
        std::to_string(packageId) + "," + std::to_string(elementId) + ",'" + guid + "')");
    com::ComPtr<tool::IElement> note = Repository().GetElementByGuid(guid);
    if (!note) Raise(kErrObjectNotSet);
    auto comment = com::MakeCom<CommentItem>();
    slots_.Append(comment);
    // The insert sets no stereotype, so the comment starts out private and without an issue;
    // Update makes the issue once the caller has set the status.
    comment->SetAttributes(note, elementId);

    auto link = requirement->get_Connectors()->AddNew("", std::string(kNoteLink)).As<tool::IConnector>();
    if (!link) Raise(kErrObjectNotSet);
    link->put_Type(std::string(kNoteLink));
    // Direction, client and supplier together form the link that DeleteComment looks for; change
    // them in both places.
    link->put_Direction(std::string(kForward));
    link->put_ClientID(elementId);
    link->put_SupplierID(note->get_ElementID());
    ToolObject::Save(link.Get());
    slots_.Last().Clear();
    return com::ComPtr<_CommentItem>(comment);
  });
}

bool CommentItemList::DeleteByTLAID(int32_t tlaid) {
  const std::string where = slots_.Where("DeleteByTLAID");
  return Guard(slots_.On(where), false, [&] { return DeleteComment(tlaid); });
}

// Deletes the link, then the note, then the issue. The link comes first as a check: a TLAID that
// belongs to another requirement finds no link here and stops before any note is touched.
bool CommentItemList::DeleteComment(int32_t tlaid) {
  const int32_t noteId = ItemKeys::NumberOf(tlaid);
  com::ComPtr<tool::IElement> requirement = ToolObject::Element(elementId_);

  com::ComPtr<tool::ICollection> connectors = requirement->get_Connectors();
  // Deletion goes by position, so the collection is brought up to date before its entries are
  // counted.
  connectors->Refresh();
  bool unlinked = false;
  for (int32_t i = 0; i < connectors->get_Count() && !unlinked; ++i) {
    auto link = ToolObject::EntryAt(*connectors, i).As<tool::IConnector>();
    if (link && link->get_Direction() == kForward && link->get_Type() == kNoteLink &&
        link->get_ClientID() == elementId_ && link->get_SupplierID() == noteId) {
      connectors->DeleteAt(i, false);
      connectors->Refresh();
      unlinked = true;
    }
  }
  if (!unlinked) {
    slots_.Last().Set("not match link");
    return false;
  }

  // The note is a child of the requirement, or was moved into the requirement's package.
  std::string guid;
  auto removeFrom = [&](tool::ICollection& elements) {
    elements.Refresh();
    for (int32_t i = 0; i < elements.get_Count(); ++i) {
      auto element = ToolObject::EntryAt(elements, i).As<tool::IElement>();
      if (element && element->get_ElementID() == noteId) {
        // Taken before the deletion, because the GUID is needed further down to find the issue and
        // the element is gone by then.
        guid = element->get_ElementGUID();
        elements.DeleteAt(i, true);
        return true;
      }
    }
    return false;
  };
  if (!removeFrom(*requirement->get_Elements())) {
    com::ComPtr<tool::IPackage> package = Repository().GetPackageByID(requirement->get_PackageID());
    if (!package || !removeFrom(*package->get_Elements())) {
      slots_.Last().Set("not match item");
      return false;
    }
  }

  // The slot is emptied, not removed, so the other comments keep their index. Code that walks the
  // slots has to expect null entries.
  for (int32_t i = 0; i < slots_.Size(); ++i)
    if (slots_.At(i) && slots_.At(i)->get_TLAID() == tlaid) slots_.Empty(i);

  requirement = ToolObject::Element(elementId_);
  if (ToolObject::Has(requirement.Get(), kIssues)) {
    com::ComPtr<tool::ICollection> issues = ToolObject::Collection(requirement.Get(), kIssues);
    for (int32_t i = 0; i < issues->get_Count(); ++i) {
      if (ToolObject::Text(ToolObject::EntryAt(*issues, i).Get(), kIssueName) == guid) {
        issues->DeleteAt(i, true);
        break;
      }
    }
  }
  slots_.Last().Clear();
  return true;
}

// Goes by the comment's TLAID, so every slot holding that comment is emptied. A slot emptied
// earlier holds no comment and raises the subscript error.
bool CommentItemList::Delete(int32_t index) {
  const std::string where = slots_.Where("Delete");
  return Guard(slots_.On(where), false, [&] {
    CommentItem* comment = slots_.At(index);
    if (!comment) Raise(kErrSubscript);
    return DeleteComment(comment->get_TLAID());
  });
}

const com::DispatchTable<CommentItemList>& CommentItemList::Table() {
  using L = CommentItemList;
  static const com::DispatchTable<CommentItemList> table{
      com::Method("GetAt", 1, &L::GetAt),
      com::Method("Count", 2, &L::Count),
      com::Method("GetLastError", 3, &L::GetLastError),
      com::Method("AddNew", 4, &L::AddNew),
      com::Method("Initialize", 5, &L::Initialize),
      com::Method("Delete", 6, &L::Delete),
      com::Method("DeleteByTLAID", 7, &L::DeleteByTLAID),
  };
  return table;
}

}  // namespace tessaly
