// Attributes of a requirement by number: every list column read as one text and written from
// one text. The numbers are the column-caption ids of the main program; 50000-59999 are the
// translated texts and 60001-60099 the user-defined attributes.
#include <algorithm>
#include <cstdio>

#include "attributes/attributetexts.h"
#include "elementlist/elementlist.h"
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "platform/text/utf.h"
#include "requirement/datetext.h"
#include "refdata/multilanguagesettings.h"
#include "refdata/projectreference.h"
#include "requirement/projectsettings.h"
#include "requirement/requirement.h"
#include "richtext/requirementtxdata.h"

namespace tessaly {

namespace {

using valdo::com::CallMethod;
using valdo::com::GetProperty;

// Entry 17 of the user-interface texts: the main program's "Not defined" of an empty due date.
constexpr int kNotDefinedText = 17;

constexpr int32_t kFirstUserAttribute = 60001;
constexpr int32_t kLastUserAttribute = 60099;

bool IsTranslationNumber(int32_t num) {
  return num >= kTranslationAttributeBase && num <= kTranslationAttributeLast;
}
bool IsUserAttributeNumber(int32_t num) { return num >= kFirstUserAttribute && num <= kLastUserAttribute; }
// These numbers must match the columns that GetTargetValue reads with BooleanText and
// SetTargetValue writes with StringToBool. SetAttributeString uses the test to bring "true" in any
// case to one spelling.
bool IsBooleanNumber(int32_t num) {
  return num == 219 || num == 220 || num == 221 || num == 364 || num == 365;
}

// The name of the tagged value that holds a user-defined attribute: the option named by the
// number's five digits.
std::string UserAttributeName(int32_t num) { return ProjectSettings::Option(std::to_string(num)); }

// An empty variant gives an empty text before any conversion is tried. RegisteredDate takes the
// general form, so a date inside a comment list looks like the one in column 182.
std::string FieldText(com::IDispatch* item, const char* field) {
  com::Variant value = GetProperty(item, field);
  if (value.Deref().IsEmpty()) return {};
  return std::string(field) == "RegisteredDate" ? AttributeTexts::GeneralDate(value.ToDate()) : value.ToString();
}

// Strict reading of a whole number: blanks around it are dropped, so " 12 " gives 12, while an
// empty or all-blank text is a type mismatch and not 0.
int32_t ToInt32OrRaise(const std::string& text) {
  size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  if (first == std::string::npos) Raise(kErrTypeMismatch);
  std::string digits = text.substr(first, last - first + 1);
  long long value = 0;
  size_t used = 0;
  try {
    value = std::stoll(digits, &used);
  } catch (const std::out_of_range&) {
    Raise(kErrOverflow);
  } catch (const std::exception&) {
    Raise(kErrTypeMismatch);
  }
  // stoll stops at the first character that is no digit: for "12x" it uses 2 of 3 characters,
  // which is a mismatch and not 12.
  if (used != digits.size()) Raise(kErrTypeMismatch);
  // long long is wider than the target, so a value such as 3000000000 parses and has to be refused
  // here before the cast would change it.
  if (value < INT32_MIN || value > INT32_MAX) Raise(kErrOverflow);
  return static_cast<int32_t>(value);
}

// "hh:mm:ss": the form a date column gives for a time on no day.
bool ParseTimeOfDay(const std::string& text, double& oleDate) {
  int h = 0, m = 0, sec = 0, used = 0;
  // %n stores how many characters were read and does not count among the 3 conversions. Comparing
  // it with the length refuses trailing text: "08:30:00 x" reads 8 characters but is longer.
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%n", &h, &m, &sec, &used) != 3 || used != static_cast<int>(text.size()))
    return false;
  // The pattern takes any two digits, so "25:00:00" gets this far and is refused by its hour.
  if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return false;
  // 1899-12-30 is day 0 of the OLE calendar. The result is therefore a pure fraction of a day,
  // which GeneralDate shows again as the time alone.
  oleDate = valdo::com::OleDateFromParts(1899, 12, 30, h, m, sec);
  return true;
}

// A date column takes every text it hands out; an empty text keeps the date, and a text that
// is no date fails rather than being dropped as if it were stored.
void SetDateOrRaise(const std::string& text, double& date) {
  if (text.empty()) return;
  // Parsing goes into a local value, so the caller's date is untouched when neither form fits and
  // the error is raised.
  double parsed = 0;
  if (!ParseDateText(text, parsed) && !ParseTimeOfDay(text, parsed)) Raise(kErrTypeMismatch);
  date = parsed;
}

// The translation of the language that a translation number names.
com::ComPtr<RequirementTXData> TranslationOfNumber(Requirement& requirement, int32_t num) {
  // The settings exist once the project's translation settings have been loaded; without them a
  // translation number cannot be tied to a language, and both reading and writing fail with an
  // error.
  com::ComPtr<MultiLanguageSettings> settings = ProjectReference::TranslationSettings();
  if (!settings) Raise(kErrObjectNotSet);
  return requirement.TranslationOf(settings->GetLangByAttrNum(num));
}

// Fails for a null pointer as well as for an object of another class, since dynamic_cast gives
// null for both. The reference does not keep the object alive: the caller's ComPtr must last as
// long as it is used, as the temporaries in RelatedIDs do until the end of their statement.
Requirement& RequirementOrRaise(const com::ComPtr<com::IDispatch>& object) {
  auto* requirement = dynamic_cast<Requirement*>(object.Get());
  if (!requirement) Raise(kErrObjectNotSet);
  return *requirement;
}

}  // namespace

com::IDispatch* Requirement::Self() { return static_cast<_Requirement*>(this); }

// The prefix follows a global flag at the time of the call: package "PB" and "REQ00002" give
// "PBREQ00002" with the flag set, else "REQ00002". The parent, child and relation columns share
// this form, but column 177 gives the bare ID.
std::string Requirement::FormatRequirementID(Requirement& other) {
  if (Globals().AddPackageIDFlag) return other.GetParentPackageID() + other.GetRequirementID();
  return other.GetRequirementID();
}

// Calls the list getter by name and writes one quoted entry per item, with the fields joined by a
// bar: Name and Role give "kim|Analyst","lee|Tester". A getter that returns no list gives an empty
// text here, whereas ListCount treats that as an error.
std::string Requirement::ListAttribute(const char* getter, std::initializer_list<const char*> fields,
                                       bool distinct) {
  com::ComPtr<com::IDispatch> list = CallMethod(Self(), getter).ToDispatch();
  if (!list) return {};
  std::vector<std::string> seen;
  std::string text;
  for (int32_t i = 0, n = GetProperty(list.Get(), "Count").ToInt32(); i < n; ++i) {
    com::ComPtr<com::IDispatch> item = CallMethod(list.Get(), "GetAt", {com::Variant(i)}).ToDispatch();
    if (!item) Raise(kErrObjectNotSet);
    std::string entry;
    bool first = true;
    for (const char* field : fields) {
      entry += (first ? "" : "|") + FieldText(item.Get(), field);
      first = false;
    }
    if (distinct) {
      // The whole joined entry is compared, so entries that differ in one field both stay. The
      // first occurrence keeps its place, which preserves the order of the list.
      if (std::find(seen.begin(), seen.end(), entry) != seen.end()) continue;
      seen.push_back(entry);
    }
    // Testing the text instead of the index is sound because an entry adds at least its two
    // quotes, even when its fields are empty.
    text += (text.empty() ? "\"" : ",\"") + entry + "\"";
  }
  return text;
}

// A missing list raises the error the getter left in LastError_, so a failed read does not pass
// for a count of 0.
int32_t Requirement::ListCount(const char* getter) {
  com::ComPtr<com::IDispatch> list = CallMethod(Self(), getter).ToDispatch();
  if (!list) Raise(kErrObjectNotSet, LastError_.Text());
  return GetProperty(list.Get(), "Count").ToInt32();
}

// Kind 0 serves column 334 and kind 1 column 383. IDs are separated by single blanks, the form in
// which ApplyRelationList gets them back from SetTargetValue.
std::string Requirement::RelatedIDs(int32_t kind) {
  com::ComPtr<_ElementList> related = GetRelatedRequirements(kind);
  if (!related) Raise(kErrObjectNotSet, LastError_.Text());
  std::string text;
  for (int32_t i = 0, n = related->Count(); i < n; ++i)
    text += (i ? " " : "") + FormatRequirementID(RequirementOrRaise(related->GetAt(i)));
  return text;
}

std::string Requirement::DetailTextForm(bool plain) {
  tool::IRepository& repository = Repository();
  // A linked document takes the place of DetailText. Its RTF is first brought into the note form,
  // and plain then decides whether that is reduced to text. Without a linked document the result
  // is plain text whatever the flag says.
  if (UseLinkedDocument) {
    std::string note = repository.GetFieldFromFormat("RTF", GetLinkedDocumentString());
    return plain ? repository.GetFormatFromField("TXT", note) : note;
  }
  return repository.GetFormatFromField("TXT", DetailText);
}

// The stored parent is a tool ID, so it is combined with the package type into a TLAID before the
// factory can find the object. The member is then called by name, which lets two path columns
// share this lookup.
std::string Requirement::PackagePath(const char* member) {
  com::ComPtr<com::IDispatch> package =
      DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, ParentPackageToolID));
  if (!package) Raise(kErrObjectNotSet);
  return CallMethod(package.Get(), member).ToString();
}

// Guard turns an error raised while reading into an empty text, so a caller cannot tell a failed
// read from an empty value by the result. The translation and user ranges are tested before the
// switch because they cover many numbers each. With display unset, list columns stay empty and are
// not fetched.
std::string Requirement::GetTargetValue(int32_t num, bool display) {
  return Guard(Handler{"Requirement::GetTargetValue"}, std::string(), [&]() -> std::string {
    using AttributeTexts::BooleanText;
    using AttributeTexts::GeneralDate;
    using AttributeTexts::ShortDate;
    if (IsTranslationNumber(num)) {
      com::ComPtr<RequirementTXData> tx = TranslationOfNumber(*this, num);
      // Each language owns three numbers in the order name, alias, note. With base 50000, number
      // 50005 has offset 5: remainder 2 selects the note, and 5 / 3 = 1 places it in the second
      // language.
      switch ((num - kTranslationAttributeBase) % 3) {
        case 0: return tx->get_TXName();
        case 1: return tx->get_TXAlias();
        default: return Repository().GetFormatFromField("TXT", tx->GetTXNoteText());
      }
    }
    if (IsUserAttributeNumber(num)) return GetExtendedAttribute(UserAttributeName(num));
    switch (num) {
      case 177: return GetRequirementID();
      case 178: return Name;
      case 179: return Priority;
      case 180: return Status;
      case 181: return std::to_string(WorkAmount);
      case 182: return GeneralDate(RegisteredDate);
      case 183: return GeneralDate(ModifiedDate);
      // Zero stands for no due date and has to be caught here, or it would show as the date
      // 1899/12/30.
      case 184: return TimeLimit == 0 ? LocalizedText(kNotDefinedText) : ShortDate(TimeLimit);
      case 185: return DetailTextForm(false);
      case 186: return display ? ListAttribute("GetFileItemList", {"FileID", "Name", "Address", "Note"}) : "";
      case 187: return display ? ListAttribute("GetCommentItemList", {"User", "RegisteredDate", "Detail"}) : "";
      // A member assigned in two roles appears once here because only the name is compared; column
      // 532 adds the role and lists each assignment.
      case 198: return display ? ListAttribute("GetMemberItemList", {"Name"}, true) : "";
      case 217: return Version;
      case 218: return RequirementType;
      case 219: return BooleanText(IsChange, display);
      case 220: return BooleanText(IsLocked, display);
      case 221: return BooleanText(IsApproved, display);
      case 222: return LastModifiedUser;
      case 223: return Difficulty;
      case 224: return Stability;
      case 225: return RiskLevel;
      case 226: return GUID;
      case 272: return CreateUser;
      case 334: return RelatedIDs(0);
      case 344: {
        // The type bits of the ID tell whether the parent is a requirement. For another parent the
        // column is empty without an error; a requirement parent whose object cannot be had is an
        // error.
        if ((ParentTLAID & kObjectTypeMask) != TypeRequirement) return {};
        return FormatRequirementID(RequirementOrRaise(DataFactory::GetByTLAID(ParentTLAID)));
      }
      case 364: return BooleanText(IsFinished, display);
      case 365: return BooleanText(IsReconsider, display);
      case 371: return ApprovedUser;
      case 374: return get_Revision();
      case 379: return Phase;
      case 383: return RelatedIDs(1);
      case 418: return GetParentPackageName();
      case 515: return std::to_string(ListCount("GetReferenceList"));
      case 516: return std::to_string(ListCount("GetFileItemList"));
      case 517: return std::to_string(ListCount("GetMemberItemList"));
      case 518: return std::to_string(ListCount("GetCommentItemList"));
      case 519:
      case 520: {
        // These are the counts behind the ID columns: 519 goes with 334 and 520 with 383.
        com::ComPtr<_ElementList> related = GetRelatedRequirements(num == 519 ? 0 : 1);
        if (!related) Raise(kErrObjectNotSet, LastError_.Text());
        return std::to_string(related->Count());
      }
      case 526: return KeyWords;
      case 532: return display ? ListAttribute("GetMemberItemList", {"Name", "Role"}) : "";
      case 623: return AttributeTexts::ReplaceAnsiEntities(DetailTextForm(true));
      case 624: return DetailTextForm(true);
      case 652: return get_RequirementCategoryName();
      case 674: return ShortDate(ModifiedDate);
      case 675: return ShortDate(RegisteredDate);
      case 692: return display ? ReferencedItemNames() : "";
      case 704: return PackagePath("GetNodePath");
      case 705: return PackagePath("GetTLNodePath");
      case 711: return ChildRequirementIDs();
      case 717: return Alias;
      case 718: return std::to_string(ListCount("GetTestItemList"));
      case 719: return display ? ListAttribute("GetTestItemList", {"Name"}) : "";
      default: return {};
    }
  });
}

// A reference holds just the ID of its item, so each name is fetched through the active manager.
// One item that cannot be found raises an error, and GetTargetValue then gives an empty column
// rather than a partial list.
std::string Requirement::ReferencedItemNames() {
  com::ComPtr<com::IDispatch> list = CallMethod(Self(), "GetReferenceList").ToDispatch();
  if (!list) return {};
  TLManager* manager = Globals().ActiveManager;
  if (!manager) Raise(kErrObjectNotSet);
  std::string text;
  for (int32_t i = 0, n = GetProperty(list.Get(), "Count").ToInt32(); i < n; ++i) {
    com::ComPtr<com::IDispatch> reference = CallMethod(list.Get(), "GetAt", {com::Variant(i)}).ToDispatch();
    if (!reference) Raise(kErrObjectNotSet);
    com::ComPtr<com::IDispatch> item =
        manager->GetElementByTLAID(GetProperty(reference.Get(), "ReferenceItemTLAID").ToInt32());
    if (!item) Raise(kErrObjectNotSet);
    text += (text.empty() ? "\"" : ",\"") + GetProperty(item.Get(), "Name").ToString() + "\"";
  }
  return text;
}

std::string Requirement::ChildRequirementIDs() {
  com::ComPtr<_ElementList> children = GetChildList();
  if (!children) Raise(kErrObjectNotSet, LastError_.Text());
  std::string text;
  for (int32_t i = 0, n = children->Count(); i < n; ++i) {
    // Packages hanging below the requirement have no requirement ID: they are passed over.
    auto* child = dynamic_cast<Requirement*>(children->GetAt(i).Get());
    if (!child) continue;
    // The separator depends on the text, not on the index: when the first child is a package, the
    // first ID must still come without a leading blank.
    text += (text.empty() ? "" : " ") + FormatRequirementID(*child);
  }
  return text;
}

std::string Requirement::GetAttributeString(int32_t num) { return GetTargetValue(num, true); }

// The lock and approval checks stand before Guard, so a refusal returns false without a log line
// and leaves the last error as it was. Force overrides the lock but not the approval rule: the
// approving status cannot be set through this method.
bool Requirement::SetAttributeString(int32_t num, const std::string& str, bool force) {
  if (IsLocked && !force) return false;
  if (num == 180) {
    std::string approve = ProjectSettings::Option("ApproveStatus");
    // An empty option switches the rule off. The comparison is exact, so with the option
    // "Approved" the text "approved" is written.
    if (!approve.empty() && str == approve) return false;
  }
  std::string value = IsBooleanNumber(num) && valdo::text::EqualsNoCase(str, "true") ? "True" : str;
  // An error raised by a setter or a conversion becomes false here, with its text kept in
  // LastError_.
  return Guard(Handler{"Requirement::SetAttributeString", &LastError_}, false,
               [&] { return SetTargetValue(num, value); });
}

// Has three outcomes: true for a number that takes the text, false for one that cannot be written,
// and a raised error for a text that does not fit. It checks neither lock nor approval, so callers
// should come through SetAttributeString.
bool Requirement::SetTargetValue(int32_t num, const std::string& text) {
  if (IsTranslationNumber(num)) {
    com::ComPtr<RequirementTXData> tx = TranslationOfNumber(*this, num);
    switch ((num - kTranslationAttributeBase) % 3) {
      case 0: tx->put_TXName(text); break;
      case 1: tx->put_TXAlias(text); break;
      // Plain text is converted to the note form, so "<b>" is held as "&lt;b&gt;" and the reader's
      // opposite conversion gives "<b>" again.
      default: tx->SetTXNoteText(Repository().GetFieldFromFormat("TXT", text)); break;
    }
    return true;
  }
  if (IsUserAttributeNumber(num)) {
    SetTagValue(UserAttributeName(num), text);
    return true;
  }
  switch (num) {
    case 177: put_RequirementID(text); return true;
    case 178: Name = text; return true;
    case 179:
    // Number 244 writes the priority like 179 but has no case in GetTargetValue, which gives an
    // empty text for it.
    case 244: put_Priority(text); return true;
    case 180: put_Status(text); return true;
    case 181: WorkAmount = ToInt32OrRaise(text); return true;
    case 182: SetDateOrRaise(text, RegisteredDate); return true;
    case 183: SetDateOrRaise(text, ModifiedDate); return true;
    case 184:
      // The reader's word for no due date must be recognised before the date parsing, which would
      // refuse it as a type mismatch.
      if (text == LocalizedText(kNotDefinedText))
        TimeLimit = 0;
      else
        SetDateOrRaise(text, TimeLimit);
      return true;
    case 185:
      // The reader hands out the plain text; it is stored in the note form, so that what is
      // read back is what was written.
      DetailText = Repository().GetFieldFromFormat("TXT", text);
      // DetailTextForm prefers the linked document while this flag is set, so the new text would
      // not be read back without clearing it.
      UseLinkedDocument = false;
      return true;
    case 217: Version = text; return true;
    case 218: RequirementType = text; return true;
    case 219: IsChange = GlobalFunctions::StringToBool(text); return true;
    case 220: put_IsLocked(GlobalFunctions::StringToBool(text)); return true;
    case 221: IsApproved = GlobalFunctions::StringToBool(text); return true;
    case 364: IsFinished = GlobalFunctions::StringToBool(text); return true;
    case 365: IsReconsider = GlobalFunctions::StringToBool(text); return true;
    case 222: LastModifiedUser = text; return true;
    case 223: put_Difficulty(text); return true;
    case 224: put_Stability(text); return true;
    case 225: put_RiskLevel(text); return true;
    // The format counts only while the object has no GUID yet; after that the text is ignored and
    // the write still reports true.
    case 226: CheckGUIDFormat(text); return true;
    case 272: CreateUser = text; return true;
    // The result is that of the relation update itself. An ID with a leading minus, as in
    // "-REQ00004", removes that relation.
    case 334: return ApplyRelationList(text, 0);
    case 383: return ApplyRelationList(text, 1);
    case 371: ApprovedUser = text; return true;
    case 379: Phase = text; return true;
    case 526: KeyWords = text; return true;
    case 652: put_RequirementCategoryName(text); return true;
    case 717: Alias = text; return true;
    // Member names and the parent ID accept a write and change nothing, so the caller gets true
    // although the value stays.
    case 198:
    case 344: return true;
    default: return false;
  }
}

}  // namespace tessaly
