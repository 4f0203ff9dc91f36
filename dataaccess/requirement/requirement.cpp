/*
 * Fills a requirement from its element in the modeling tool or from rows read in bulk, and answers
 * its properties, ID texts and revision. SetAttributes and SetAttributesFromXML both copy the
 * element's own columns first and then call SetAttributesFromTags, which settles approval, finish
 * and lock from the tagged values and so needs Status and IsLocked already set. The tool's object
 * is kept in Element; the bulk way leaves it empty, and ToolElement fetches it by TLAID once it is
 * needed. Refresh empties and refills the tag cache before it takes the first way again. Table
 * maps the names and numbers of automation callers to the members.
 */
#include "requirement/requirement.h"

#include <cctype>
#include <pugixml.hpp>

#include "connection/dbconnection.h"
#include "elementlist/elementlist.h"
#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/referencetexts.h"
#include "manager/textfunctions.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "package/treeaccess.h"
#include "platform/text/utf.h"
#include "requirement/datetext.h"
#include "requirement/objectpool.h"
#include "refdata/tagattribute.h"
#include "requirement/projectsettings.h"
#include "richtext/requirementtxdata.h"
#include "tessaly/attached.h"
#include "tessaly/requirementlog.h"

namespace tessaly {

namespace tool = valdo::modeltool;
using valdo::com::GetProperty;

namespace {

// Entries of the user-interface text table read here.
constexpr int kMiddleLevelText = 2;
// Stands in for the category's name when no category is found.
constexpr int kRequirementWordText = 62;
// Texts that count as no detail text when the notes consist of exactly one of them.
constexpr int kPlaceholderTexts[] = {59, 60, 64, 65};

// The category is known only as an IDispatch, so its properties are read by name.
std::string CategoryText(const com::ComPtr<com::IDispatch>& category, const char* property) {
  return GetProperty(category.Get(), property).ToString();
}

// "{8-4-4-4-12}" of letters and digits.
bool IsBracedGuid(const std::string& text) {
  // 32 characters in five groups, four dashes and two braces make the 38 asked for below.
  static constexpr int kGroups[] = {8, 4, 4, 4, 12};
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  size_t at = 1;
  for (size_t g = 0; g < 5; ++g) {
    // Any letter passes, not just the hexadecimal ones. The cast is needed because isalnum is
    // undefined for negative char values.
    for (int i = 0; i < kGroups[g]; ++i, ++at)
      if (!std::isalnum(static_cast<unsigned char>(text[at]))) return false;
    // Steps over the dash after the first four groups. From 1, the position runs 9, 10, 14, 15,
    // 19, 20, 24, 25 and ends at 37, the closing brace.
    if (g < 4 && text[at++] != '-') return false;
  }
  return at == 37;
}

// The tag rows of the owner from the first of them on (the rows are in owner order).
size_t TagRowsOf(const PreReadRows& rows, int32_t first, int32_t owner) {
  // Counts the run of rows whose column 3 is the owner, starting at first; rows of one owner must
  // stand together.
  size_t end = static_cast<size_t>(first);
  while (end < rows.size() && ColumnInt(rows[end], 3) == owner) ++end;
  // A number of rows, not the index where they end.
  return end - static_cast<size_t>(first);
}

// A missing date reads as now, but a text that is no date raises a type mismatch, which ends the
// reading of the requirement in SetAttributesFromXML.
double DateOrNow(const std::string& text) {
  if (text.empty()) return NowOleDate();
  double date = 0;
  if (!ParseDateText(text, date)) Raise(kErrTypeMismatch);
  return date;
}

}  // namespace

Requirement::Requirement() = default;
Requirement::~Requirement() = default;

namespace {
// Never destroyed: requirements held by other modules may outlive this one's statics.
ObjectPool& RequirementPool() {
  // Made at the first allocation, with slots for exactly one Requirement.
  static ObjectPool* pool = new ObjectPool(sizeof(Requirement));
  return *pool;
}
}  // namespace

// The pool's slots fit a Requirement only, so a derived class of another size gets its memory from
// the general heap.
void* Requirement::operator new(size_t size) {
  return size == sizeof(Requirement) ? RequirementPool().Allocate() : ::operator new(size);
}

// Chooses by the same size test as operator new. The two must stay alike, or memory would go back
// to a place it did not come from.
void Requirement::operator delete(void* object, size_t size) noexcept {
  if (size == sizeof(Requirement))
    RequirementPool().Free(object);
  else
    ::operator delete(object);
}

// An empty level is stored as the middle one in the language of the user interface.
std::string Requirement::LevelTextOrDefault(const std::string& text) {
  return text.empty() ? LocalizedText(kMiddleLevelText) : text;
}

// LockChanged tells whether the flag differs from its starting value, not whether it was set:
// false to true turns LockChanged on, back to false turns it off again, and setting the same value
// does nothing. The read methods assign IsLocked directly and so don't count as a change.
void Requirement::put_IsLocked(bool value) {
  if (value != IsLocked) LockChanged = !LockChanged;
  IsLocked = value;
}

// IsFinished follows the status: with a FinishStatus of "Done", "Done" sets it and any other
// status clears it. Without that option it stays as it was.
void Requirement::put_Status(const std::string& value) {
  Status = value;
  std::string finish = ProjectSettings::Option("FinishStatus");
  if (!finish.empty()) IsFinished = value == finish;
}

// Keeps what it finds in Category, so even a plain reading of the name can set the category. The
// answer can still be null, which is why the callers have a fallback.
com::ComPtr<com::IDispatch> Requirement::CategoryOrFirst() {
  if (!Category) Category = GlobalFunctions::FindRequirementCategory("", "", true);
  return Category;
}

std::string Requirement::get_RequirementCategoryName() {
  com::ComPtr<com::IDispatch> category = CategoryOrFirst();
  return category ? CategoryText(category, "Name") : LocalizedText(kRequirementWordText);
}

void Requirement::put_RequirementCategoryName(const std::string& value) {
  Category = GlobalFunctions::FindRequirementCategory(value, "", true);
}

// Unlike the name, the icon does not look for a category: it is 0 until one is set.
int32_t Requirement::get_RequirementCategoryIconID() {
  return Category ? GetProperty(Category.Get(), "IconID").ToInt32() : 0;
}

std::string Requirement::GetCategoryObjectType() {
  com::ComPtr<com::IDispatch> category = CategoryOrFirst();
  return category ? CategoryText(category, "ObjectType") : "Requirement";
}

std::string Requirement::GetCategoryPrefix() {
  com::ComPtr<com::IDispatch> category = CategoryOrFirst();
  return category ? CategoryText(category, "Prefix") : std::string();
}

// Stores the ID without the category's prefix: with the prefix "REQ-", "REQ-1.2" becomes "1.2",
// while "1.2" stays as it is. It uses the category as it stands and looks for none, so the
// category has to be set before the ID.
void Requirement::put_RequirementID(const std::string& value) {
  std::string prefix = Category ? CategoryText(Category, "Prefix") : std::string();
  RequirementID = !prefix.empty() && value.compare(0, prefix.size(), prefix) == 0 ? value.substr(prefix.size()) : value;
}

// Puts back the prefix that put_RequirementID took off, so "1.2" is shown as "REQ-1.2", but only
// while an automatic ID scheme is on and the project's prefix flag is set. Otherwise the bare
// number is the answer.
std::string Requirement::GetRequirementID() {
  // Without a counter, or with an AutoIDType of 0, no scheme is on.
  const com::ComPtr<com::IDispatch>& counter = Globals().CurrentAutoIDCounter;
  bool schemeOn = counter && GetProperty(counter.Get(), "AutoIDType").ToInt32() != 0;
  if (schemeOn && ProjectSettings::AddCategoryPrefixFlag()) return GetCategoryPrefix() + RequirementID;
  return RequirementID;
}

// Sets the GUID once: if there is one already, the call changes nothing and does not even check
// the new text. A malformed text raises error 999.
void Requirement::CheckGUIDFormat(const std::string& guid) {
  if (!GUID.empty()) return;
  if (!IsBracedGuid(guid)) Raise(999, "GUID Format Error.");
  GUID = guid;
}

// Climbs from the requirement's own package until one has an ID. The answer is "" when a package
// is not found or none within the depth has an ID.
std::string Requirement::GetParentPackageID() {
  int32_t toolId = ParentPackageToolID;
  // The bound ends the climb even if the packages should form a ring.
  for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
    auto package = DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, toolId)).As<_Package>();
    if (!package) return {};
    std::string id = package->get_ID();
    if (!id.empty()) return id;
    // A key of the tool, not a TLAID; the next turn makes the TLAID from it.
    toolId = package->GetParentPackageTLID();
  }
  return {};
}

// Asks the direct parent only and does not climb as GetParentPackageID does.
std::string Requirement::GetParentPackageName() {
  auto package = DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, ParentPackageToolID)).As<_Package>();
  return package ? package->get_Name() : std::string();
}

// Fetches the element at first use and keeps it. TLAID must be set by then, since the key comes
// from it; an element that is not found raises an error, so callers need not test for null.
tool::IElement& Requirement::ToolElement() {
  if (!Element) Element = Repository().GetElementByID(ToolKeyOf(TLAID));
  if (!Element) Raise(kErrObjectNotSet);
  return *Element;
}

// Reads the requirement from the tool's element. With freshlyRead the element's own values are
// taken as current; without it the lock is asked of the database.
void Requirement::SetAttributes(const com::ComPtr<tool::IElement>& element, bool freshlyRead) {
  if (!element) Raise(kErrObjectNotSet);
  Element = element;
  const int32_t elementId = element->get_ElementID();
  TLAID = IDFuctory::NewTLAID(TypeRequirement, elementId);
  std::string storedName = element->get_Name();
  // The stored name may have an ID in front. Name gets it without that, while
  // SetAttributesFromTags is given the stored form, as it may need the number.
  Name = GlobalFunctions::RemoveIDFromName(storedName, "");
  std::string type = element->get_Type();
  // A use case has its difficulty and priority in tagged values; SetAttributesFromTags reads them.
  if (type != "UseCase") {
    put_Difficulty(element->get_Difficulty());
    put_Priority(element->get_Priority());
  }
  RegisteredDate = element->get_Created().ToDate();
  put_Status(element->get_Status());
  Alias = element->get_Alias();
  Version = element->get_Version();
  Phase = element->get_Phase();
  Tpos = element->get_TreePos();
  RequirementType = GlobalFunctions::GetTypeNameFromStereotypeList(element->get_StereotypeEx(), element->get_MetaType(),
                                                                  element->get_FQStereotype());
  KeyWords = element->get_Keywords();
  // While this program holds the exclusive lock, the mark in the style is its own and must not
  // make the requirement look locked to its editor. Under user security the mark is read in any
  // case. GUID is still the one from before this call, as it is set only further down.
  if (LockFunctions::GetLockCount(GUID) == 0 || Globals().UserSecurityEnabled) {
    if (freshlyRead) {
      IsLocked = element->get_Locked();
    } else {
      // An element object kept for a while may hold an old style, so the row itself is asked.
      std::string style = Repository().SQLQuery("select Style from t_object where Object_ID = " + std::to_string(elementId));
      IsLocked = style.find("Locked=true;") != std::string::npos;
    }
  }
  // A parent element of 0 means that the requirement lies directly in its package.
  int32_t parentElement = element->get_ParentID();
  ParentTLAID = parentElement != 0 ? IDFuctory::NewTLAID(TypeRequirement, parentElement)
                                   : IDFuctory::NewTLAID(TypePackage, element->get_PackageID());
  GUID = element->get_ElementGUID();
  ParentPackageToolID = element->get_PackageID();
  SetAttributesFromTags(storedName, element->get_Notes(), element->get_Author(), element->get_Modified().ToDate(),
                        type);
  // Drops the child list of an earlier bulk read, which may no longer be true.
  PreReadChildIDs = com::Variant();
  KeepReadState();
}

// Reads one requirement from rows fetched for many. The tag, child and stereotype rows are walked
// side by side with the requirements: each cursor is shared by successive calls and only moves
// forward, so a whole project takes one pass. This needs the requirements in ascending object id
// and the tag and child rows in ascending owner or parent. A null row set is skipped.
bool Requirement::SetAttributesFromXML(const PreReadRow& row, const PreReadRows* tagRows, int32_t& tagCursor,
                                       const PreReadRows* childRows, int32_t& childCursor,
                                       const PreReadRows* stereotypeRows, int32_t& stereotypeCursor) {
  return Guard(Handler{"Requirement::SetAttributesFromXML", &LastError_}, false, [&] {
    // Drops any element held before; the bulk way does without the tool's object until ToolElement
    // is called.
    Element.Reset();
    const int32_t objectId = ColumnInt(row, 0);
    std::string rawName = ColumnText(row, 1);
    TLAID = IDFuctory::NewTLAID(TypeRequirement, objectId);
    if (!rawName.empty()) Name = GlobalFunctions::RemoveIDFromName(rawName, "");
    Alias = ColumnText(row, 19);
    std::string notes = ColumnText(row, 2);
    put_Difficulty(ColumnText(row, 3));
    put_Priority(ColumnText(row, 4));
    RegisteredDate = DateOrNow(ColumnText(row, 5));
    put_Status(ColumnText(row, 6));
    Version = ColumnText(row, 7);
    Phase = ColumnText(row, 8);
    Tpos = ColumnInt(row, 9);
    KeyWords = ColumnText(row, 11);

    // This cursor moves on a match only, so the rows must belong to requirements being read, in
    // the same order and with one row each. An object without a row leaves the cursor where it is.
    if (stereotypeRows && stereotypeCursor < static_cast<int32_t>(stereotypeRows->size()) &&
        ColumnInt((*stereotypeRows)[stereotypeCursor], 1) == objectId) {
      RequirementType = GlobalFunctions::GetTypeNameFromStereotypeText(ColumnText((*stereotypeRows)[stereotypeCursor], 0));
      ++stereotypeCursor;
    }
    // Without a type from the stereotype rows, the element's own stereotype column decides.
    if (RequirementType.empty()) RequirementType = GlobalFunctions::GetTypeNameByStereotype(ColumnText(row, 10));

    IsLocked = ColumnText(row, 12).find("Locked=true") != std::string::npos;
    int32_t parentElement = ColumnInt(row, 13);
    ParentTLAID = parentElement != 0 ? IDFuctory::NewTLAID(TypeRequirement, parentElement)
                                     : IDFuctory::NewTLAID(TypePackage, ColumnInt(row, 14));
    GUID = ColumnText(row, 15);
    ParentPackageToolID = ColumnInt(row, 14);

    // Made anew, so that no tag of an earlier read remains.
    TagCache_.emplace();
    // For object 7, rows of owner 5 are passed over, rows of owner 7 are taken, and the first row
    // of owner 9 ends the loop and stays under the cursor for a later call.
    for (; tagRows && tagCursor < static_cast<int32_t>(tagRows->size()); ++tagCursor) {
      const PreReadRow tag = (*tagRows)[tagCursor];
      int32_t owner = ColumnInt(tag, 3);
      if (owner > objectId) break;
      if (owner < objectId) continue;
      // Done once, at the first tag: the rows of this owner are counted ahead and room is made for
      // all of them.
      if (TagCache_->Empty()) TagCache_->Reserve(TagRowsOf(*tagRows, tagCursor, objectId));
      std::string name = ColumnText(tag, 0);
      // "ID" and "Id" are kept as "id", the spelling SetAttributesFromTags asks for.
      if (valdo::text::EqualsNoCase(name, "id")) name = "id";
      std::string value = ColumnText(tag, 1);
      // A long text stands in column 2; the value column then holds a marker, or the tag is known
      // by its name to be a memo.
      bool memo = value == kMemoMarker || TagAttribute::GetTagType(name) == "Memo";
      // memo is worked out before this line because name and value may be moved away here.
      TagCache_->Set(std::move(name), memo ? ColumnText(tag, 2) : std::move(value));
    }

    // Only now, since it reads the tag cache filled above and the status and lock taken from the
    // row.
    SetAttributesFromTags(rawName, notes, ColumnText(row, 16), DateOrNow(ColumnText(row, 17)), ColumnText(row, 18));

    com::VariantArray children;
    // The same walk as for the tags: rows of smaller parents are passed over, and the first row of
    // a greater one is left for a later call.
    for (; childRows && childCursor < static_cast<int32_t>(childRows->size()); ++childCursor) {
      const PreReadRow child = (*childRows)[childCursor];
      int32_t parent = ColumnInt(child, 1);
      if (parent > objectId) break;
      if (parent == objectId) children.emplace_back(ColumnInt(child, 0));
    }
    // Set for a childless requirement too, as an empty array; SetAttributes leaves an empty
    // Variant instead.
    PreReadChildIDs = com::Variant(std::move(children));
    KeepReadState();
    return true;
  });
}

// The common last part of both ways of reading. The order matters: the tags give the flags, then
// the flags and the status are brought into line, and the lock is derived from the result.
void Requirement::SetAttributesFromTags(const std::string& elementName, const std::string& notes,
                                        const std::string& author, double modifiedDate,
                                        const std::string& elementType) {
  DetailText = notes;
  // Notes that are just a placeholder of the user interface count as empty; an entry without a
  // text is not compared.
  for (int entry : kPlaceholderTexts)
    if (!LocalizedText(entry).empty() && DetailText == LocalizedText(entry)) DetailText.clear();
  // A "text" tag goes below the notes: notes "A" and tag "B" give "A\r\nB", and with empty notes
  // just "B".
  const std::string& text = TagText("text");
  if (!text.empty()) DetailText = DetailText.empty() ? text : DetailText + "\r\n" + text;

  LastModifiedUser = TagText("LastModifiedUser");
  if (LastModifiedUser.empty()) LastModifiedUser = author;
  // A missing or unreadable tag leaves the element's own date.
  if (!ParseDateText(TagText("LastModifiedDate"), ModifiedDate)) ModifiedDate = modifiedDate;

  // The ID is looked for in three places, each only if the one before gave nothing: the
  // RequirementID tag, the number at the end of the "id" tag, and the number in the element's
  // name.
  RequirementID = TagText("RequirementID");
  if (RequirementID.empty()) {
    const std::string& id = TagText("id");
    // Walks back over digits and dots: "REQ-1.2" gives "1.2". An id that ends in a letter gives
    // "", and the name is tried next.
    size_t start = id.size();
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(id[start - 1])) || id[start - 1] == '.')) --start;
    RequirementID = id.substr(start);
  }
  if (RequirementID.empty()) {
    std::string idNumber, rest;
    if (GlobalFunctions::SplitIDFromName(elementName, idNumber, rest, "")) RequirementID = idNumber;
  }

  IsChange = GlobalFunctions::StringToBool(TagText("IsChange"));
  IsApproved = GlobalFunctions::StringToBool(TagText("IsApproved"));
  // Holds only if the project has no FinishStatus; otherwise the status decides further down.
  IsFinished = GlobalFunctions::StringToBool(TagText("IsFinished"));
  IsReconsider = GlobalFunctions::StringToBool(TagText("IsReconsider"));
  UseLinkedDocument = GlobalFunctions::StringToBool(TagText("UseLinkedDocument"));
  PendingLinkedDocumentFile.clear();

  // For other element types both values were already taken from the element's own columns.
  if (elementType == "UseCase") {
    put_Difficulty(TagText("Difficulty"));
    put_Priority(TagText("Priority"));
  }
  put_RiskLevel(TagText("RiskLevel"));
  put_Stability(TagText("Stability"));
  // 0 stands for no time limit, and for one that can't be read.
  if (!ParseDateText(TagText("TimeLimit"), TimeLimit)) TimeLimit = 0;

  Category = GlobalFunctions::FindRequirementCategory(TagText("RequirementCategory"), elementType, true);

  WorkAmount = 0;
  const std::string& work = TagText("WorkAmount");
  // The whole text must be a number that fits 32 bits: "12" gives 12, while "12h" (only two of
  // three characters used) and "3000000000" (too large) leave 0.
  if (!work.empty()) {
    try {
      size_t used = 0;
      long long value = std::stoll(work, &used);
      if (used == work.size() && value >= INT32_MIN && value <= INT32_MAX) WorkAmount = static_cast<int32_t>(value);
    } catch (const std::exception&) {
      WorkAmount = 0;  // a text that does not convert leaves 0
    }
  }
  CreateUser = author;

  // Where flag and status disagree, the IsApproved flag wins: an approved requirement gets the
  // approval status, and one that is not approved but has that status falls back to the initial
  // one. Status is assigned directly, as IsFinished is worked out once below.
  std::string approve = ProjectSettings::Option("ApproveStatus");
  if (!approve.empty()) {
    if (IsApproved && Status != approve)
      Status = approve;
    else if (!IsApproved && Status == approve)
      Status = ProjectSettings::Option("InitialStatus");
  }
  // After the approval step, because that may have replaced the status compared here.
  std::string finish = ProjectSettings::Option("FinishStatus");
  if (!finish.empty()) IsFinished = Status == finish;
  // An approver left in the tags of a requirement that is no longer approved is ignored.
  ApprovedUser = IsApproved ? TagText("ApprovedUser") : std::string();
  // Finished and approved requirements are locked even without a mark in the style. The direct
  // assignment keeps LockChanged as it is.
  if ((IsFinished || IsApproved) && !IsLocked) IsLocked = true;
  // UpdateTpos writes only for an object that has this bit.
  ObjStatus = StatusNoNew;
}

// Each name and each role is followed by "##": bob as Tester and ann without a role give
// "bob##Tester##ann####".
std::string Requirement::GetUserListString() {
  com::ComPtr<tool::ICollection> resources = ToolElement().get_Resources();
  // The collection may have been filled earlier, so it is read again before it is counted.
  resources->Refresh();
  std::string text;
  for (int32_t i = 0, n = resources->get_Count(); i < n; ++i) {
    auto resource = resources->GetAt(i).As<tool::IResource>();
    text += resource->get_Resource() + "##" + resource->get_Role() + "##";
  }
  return text;
}

// 0 means not counted yet, as a counted revision is at least 1. After a failure the count is 0
// too, so the next call tries again. Otherwise the number is kept until Refresh.
std::string Requirement::get_Revision() {
  if (Revision == 0) Revision = GetRequirementCurrentRevision();
  return std::to_string(Revision);
}

// The current revision is one more than the number of constraint entries of the element: none
// gives 1, three give 4.
int32_t Requirement::GetRequirementCurrentRevision() {
  return Guard(Handler{"Requirement::GetRequirementCurrentRevision"}, int32_t{0}, [&] {
    DbConnection* direct = Globals().DirectConnection.get();
    // The direct query serves requirements whose tool element has not been fetched, and spares
    // that fetch. With an element at hand, or when the query fails, the tool's collection is
    // counted.
    if (direct && !Element) {
      try {
        DbConnection::Recordset rows = direct->Open("select Object_ID from t_objectconstraint where Object_ID = " +
                                                    std::to_string(ToolKeyOf(TLAID)));
        int32_t count = 0;
        while (rows.Next()) ++count;
        return count + 1;
      } catch (const valdo::com::Error&) {
        // The tool's constraint collection answers instead.
      }
    }
    // The collection counts the entries when it is made; their texts are read only for an entry asked for.
    return ToolElement().get_Constraints()->get_Count() + 1;
  });
}

// Reads everything again from the repository: the element by its GUID, the tags, the attributes
// and the revision.
bool Requirement::Refresh() {
  return Guard(Handler{"Requirement::Refresh", &LastError_}, false, [&] {
    Element.Reset();
    Element = Repository().GetElementByGuid(GUID);
    // TLAID is made from the element's id. If the GUID now leads to another id, this object would
    // stand for the wrong element, so nothing is read.
    if (Element->get_ElementID() != ToolKeyOf(TLAID)) {
      TraceLog("Requirement::Refresh ERROR WARNING can't match ElementID");
      return false;
    }
    Element->Refresh();
    // The tags have to be renewed before SetAttributes, which works from the cache; otherwise old
    // tag values would be combined with new columns.
    TagCache_.emplace();
    ReadAllToCache(true);
    SetAttributes(Element);
    // Counted here because get_Revision would go on answering the number it kept.
    Revision = GetRequirementCurrentRevision();
    return true;
  });
}

// Writes the tree position alone, without a full save of the requirement. An object without the
// StatusNoNew bit is refused with false.
bool Requirement::UpdateTpos() {
  return Guard(Handler{"Requirement::UpdateTpos", &LastError_}, false, [&] {
    if ((ObjStatus & StatusNoNew) == 0) return false;
    Repository().Execute("update t_object set TPos = " + std::to_string(Tpos) +
                         " where Object_ID = " + std::to_string(ToolKeyOf(TLAID)));
    return true;
  });
}

int32_t Requirement::GetParentPackageTLAID() { return IDFuctory::NewTLAID(TypePackage, ParentPackageToolID); }

// What automation callers see of a requirement: each entry ties a name and a number to a member. A
// property given one function can only be read, such as TLAID or GUID. RequirementID answers the
// bare ID, while GetRequirementID adds the prefix.
const com::DispatchTable<Requirement>& Requirement::Table() {
  using Id = RequirementDispId;
  using R = Requirement;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  // Built at the first call and shared by all requirements.
  static const com::DispatchTable<Requirement> table{
      com::Property("ConstraintList", id(Id::ConstraintList), &R::get_ConstraintList, &R::put_ConstraintList),
      com::Property("Difficulty", id(Id::Difficulty), &R::get_Difficulty, &R::put_Difficulty),
      com::Property("TLAID", id(Id::TLAID), &R::get_TLAID),
      com::Property("ObjStatus", id(Id::ObjStatus), &R::get_ObjStatus, &R::put_ObjStatus),
      com::Property("ParentTLAID", id(Id::ParentTLAID), &R::get_ParentTLAID, &R::put_ParentTLAID),
      com::Property("IsChange", id(Id::IsChange), &R::get_IsChange, &R::put_IsChange),
      com::Property("IsReconsider", id(Id::IsReconsider), &R::get_IsReconsider, &R::put_IsReconsider),
      com::Property("IsLocked", id(Id::IsLocked), &R::get_IsLocked, &R::put_IsLocked),
      com::Property("IsApproved", id(Id::IsApproved), &R::get_IsApproved, &R::put_IsApproved),
      com::Property("IsFinished", id(Id::IsFinished), &R::get_IsFinished, &R::put_IsFinished),
      com::Property("LastModifiedUser", id(Id::LastModifiedUser), &R::get_LastModifiedUser),
      com::Property("ApprovedUser", id(Id::ApprovedUser), &R::get_ApprovedUser, &R::put_ApprovedUser),
      com::Property("ModifiedDate", id(Id::ModifiedDate), &R::get_ModifiedDate),
      com::Property("Name", id(Id::Name), &R::get_Name, &R::put_Name),
      com::Property("Alias", id(Id::Alias), &R::get_Alias, &R::put_Alias),
      com::Property("Priority", id(Id::Priority), &R::get_Priority, &R::put_Priority),
      com::Property("RegisteredDate", id(Id::RegisteredDate), &R::get_RegisteredDate),
      com::Property("RequirementID", id(Id::RequirementID), &R::GetInnerRequirementID, &R::put_RequirementID),
      com::Method("GetInnerRequirementID", id(Id::GetInnerRequirementID), &R::GetInnerRequirementID),
      com::Method("GetRequirementID", id(Id::GetRequirementID), &R::GetRequirementID),
      com::Property("RequirementType", id(Id::RequirementType), &R::get_RequirementType, &R::put_RequirementType),
      com::Property("RequirementCategoryName", id(Id::RequirementCategoryName), &R::get_RequirementCategoryName,
                    &R::put_RequirementCategoryName),
      com::Property("RequirementCategoryIconID", id(Id::RequirementCategoryIconID), &R::get_RequirementCategoryIconID),
      com::Property("RiskLevel", id(Id::RiskLevel), &R::get_RiskLevel, &R::put_RiskLevel),
      com::Property("Stability", id(Id::Stability), &R::get_Stability, &R::put_Stability),
      com::Property("Status", id(Id::Status), &R::get_Status, &R::put_Status),
      com::Property("TimeLimit", id(Id::TimeLimit), &R::get_TimeLimit, &R::put_TimeLimit),
      com::Property("Version", id(Id::Version), &R::get_Version, &R::put_Version),
      com::Property("Phase", id(Id::Phase), &R::get_Phase, &R::put_Phase),
      com::Property("Revision", id(Id::Revision), &R::get_Revision),
      com::Property("WorkAmount", id(Id::WorkAmount), &R::get_WorkAmount, &R::put_WorkAmount),
      com::Property("Tpos", id(Id::Tpos), &R::get_Tpos, &R::put_Tpos),
      com::Property("GUID", id(Id::GUID), &R::get_GUID),
      com::Property("CreateUser", id(Id::CreateUser), &R::get_CreateUser),
      com::Property("KeyWords", id(Id::KeyWords), &R::get_KeyWords, &R::put_KeyWords),
      com::Method("GetUserListString", id(Id::GetUserListString), &R::GetUserListString),
      com::Method("GetCommentItemList", id(Id::GetCommentItemList), &R::GetCommentItemList),
      com::Method("GetFileItemList", id(Id::GetFileItemList), &R::GetFileItemList),
      com::Method("GetTestItemList", id(Id::GetTestItemList), &R::GetTestItemList),
      com::Method("GetMemberItemList", id(Id::GetMemberItemList), &R::GetMemberItemList),
      com::Method("GetReferenceList", id(Id::GetReferenceList), &R::GetReferenceList),
      com::Method("SetIDMapper", id(Id::SetIDMapper), &R::SetIDMapper),
      com::Method("Refresh", id(Id::Refresh), &R::Refresh),
      com::Method("GetParentPackageID", id(Id::GetParentPackageID), &R::GetParentPackageID),
      com::Method("GetParentPackageName", id(Id::GetParentPackageName), &R::GetParentPackageName),
      com::Method("GetLastError", id(Id::GetLastError), &R::GetLastError),
      com::Method("RewriteTextTag", id(Id::RewriteTextTag), &R::RewriteTextTag),
      com::Method("GetExtendedAttribute", id(Id::GetExtendedAttribute), &R::GetExtendedAttribute),
      com::Method("SetExtendedAttribute", id(Id::SetExtendedAttribute), &R::SetExtendedAttribute),
      com::Method("DelExtendedAttribute", id(Id::DelExtendedAttribute), &R::DelExtendedAttribute),
      com::Method("RenameExtendedAttribute", id(Id::RenameExtendedAttribute), &R::RenameExtendedAttribute),
      com::Method("GetRequirementCurrentRevision", id(Id::GetRequirementCurrentRevision),
                  &R::GetRequirementCurrentRevision),
      com::Method("GetRequirementLogList", id(Id::GetRequirementLogList), &R::GetRequirementLogList),
      com::Method("GetRequirementByRevision", id(Id::GetRequirementByRevision), &R::GetRequirementByRevision),
      com::Method("SetRequirementByRevision", id(Id::SetRequirementByRevision), &R::SetRequirementByRevision),
      com::Method("UpdateWithRelation", id(Id::UpdateWithRelation), &R::UpdateWithRelation),
      com::Method("AddRelation", id(Id::AddRelation), &R::AddRelation),
      com::Method("SetRelationState", id(Id::SetRelationState), &R::SetRelationState),
      com::Method("GetRelationState", id(Id::GetRelationState), &R::GetRelationState),
      com::Method("DeleteRelation", id(Id::DeleteRelation), &R::DeleteRelation),
      com::Method("GetRelationRecord", id(Id::GetRelationRecord), &R::GetRelationRecord),
      com::Method("RestoreRelations", id(Id::RestoreRelations), &R::RestoreRelations),
      com::Method("GetRelatedRequirements", id(Id::GetRelatedRequirements), &R::GetRelatedRequirements),
      com::Method("GetParentRequirementTlaid", id(Id::GetParentRequirementTlaid), &R::GetParentRequirementTlaid),
      com::Method("GetChildList", id(Id::GetChildList), &R::GetChildList),
      com::Method("IsSelfOrParentTLAID", id(Id::IsSelfOrParentTLAID), &R::IsSelfOrParentTLAID),
      com::Method("IsInTrash", id(Id::IsInTrash), &R::IsInTrash),
      com::Method("UpdateTpos", id(Id::UpdateTpos), &R::UpdateTpos),
      com::Method("GetParentPackageTLAID", id(Id::GetParentPackageTLAID), &R::GetParentPackageTLAID),
      com::Method("GenerateDiagram", id(Id::GenerateDiagram), &R::GenerateDiagram),
      com::Method("ClipDiagram", id(Id::ClipDiagram), &R::ClipDiagram),
      com::Method("Move", id(Id::Move), &R::Move),
      com::Method("CopyWithRelation", id(Id::CopyWithRelation), &R::CopyWithRelation),
      com::Method("Delete", id(Id::Delete), &R::Delete),
      com::Method("SetExclusiveLock", id(Id::SetExclusiveLock), &R::SetExclusiveLock),
      com::Method("GetEnableUserSecurity", id(Id::GetEnableUserSecurity), &R::GetEnableUserSecurity),
      com::Method("GetIsLockByVersionControl", id(Id::GetIsLockByVersionControl), &R::GetIsLockByVersionControl),
      com::Method("GetSecurityLockStatus", id(Id::GetSecurityLockStatus), &R::GetSecurityLockStatus),
      com::Method("GetSecurityLockedUser", id(Id::GetSecurityLockedUser), &R::GetSecurityLockedUser),
      com::Method("ChangeSecurityLock", id(Id::ChangeSecurityLock), &R::ChangeSecurityLock),
      com::Method("IsCanAddDelChildBySecurity", id(Id::IsCanAddDelChildBySecurity), &R::IsCanAddDelChildBySecurity),
      com::Property("DetailText", id(Id::DetailText), &R::get_DetailText, &R::put_DetailText),
      com::Property("RTFDetail", id(Id::RTFDetail), &R::get_RTFDetail),
      com::Property("RTFEDDetail", id(Id::RTFEDDetail), &R::get_RTFEDDetail, &R::put_RTFEDDetail),
      com::Method("GetLinkedDocumentString", id(Id::GetLinkedDocumentString), &R::GetLinkedDocumentString),
      com::Method("SetLoadLinkedDocumentFilename", id(Id::SetLoadLinkedDocumentFilename),
                  &R::SetLoadLinkedDocumentFilename),
      com::Method("GetTLRTFEDLinkedDocumentString", id(Id::GetTLRTFEDLinkedDocumentString),
                  &R::GetTLRTFEDLinkedDocumentString),
      com::Method("IsUseLinkedDocument", id(Id::IsUseLinkedDocument), &R::IsUseLinkedDocument),
      com::Method("SetUseLinkedDocument", id(Id::SetUseLinkedDocument), &R::SetUseLinkedDocument),
      com::Method("GetTXData", id(Id::GetTXData), &R::GetTXData),
      com::Method("GetAttributeString", id(Id::GetAttributeString), &R::GetAttributeString),
      com::Method("SetAttributeString", id(Id::SetAttributeString), &R::SetAttributeString),
  };
  return table;
}

}  // namespace tessaly
