/*
 * Packs the differences of a history entry into one text and unpacks them again, and moves the
 * entry between its fields and the tool constraint that stores it. AddDifference appends to Notes,
 * while the parsed list follows only when ParseDifferences runs, as SetAttributes and
 * HasDifferences do. Update needs a constraint, given by SetAttributes or AttachNewConstraint;
 * both load Notes from it, so differences are added afterwards.
 */
#include "history/requirementlog.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "idmap/idfuctory.h"
#include "manager/savebatch.h"
#include "manager/textfunctions.h"
#include "manager/tracelog.h"
#include "platform/win/message_box.h"
#include "requirement/datetext.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The stored form of the differences: a separator that never occurs inside an escaped text.
constexpr std::string_view kSeparator = "##";
constexpr std::string_view kHash = "#";
constexpr std::string_view kEscapedHash = "'#'";
// Last Updated: a difference of this number alone is no change.
constexpr int32_t kLastUpdatedTerm = 183;
// The constraint type of a history entry.
constexpr const char* kConstraintType = "Constraint";

using GlobalFunctions::Replaced;

// The whole text must be the number: from_chars skips no blanks and stops at the first foreign
// character, so "", " 12" and "12a" raise, as does a value beyond 32 bits.
int32_t EntryNumberOrRaise(const std::string& text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) Raise(kErrTypeMismatch);
  return value;
}

double DayNumberOrRaise(const std::string& text) {
  double value = 0;
  // The fixed format takes no exponent, so "1e5" stops at the e and raises; "inf" and "nan" are
  // read, hence the test for a finite value.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    Raise(kErrTypeMismatch);
  return value;
}

// Both signs change in one pass, since two replacements in a row would merge them: "1.234,5"
// becomes "1,234.5".
std::string SwapDecimalSeparators(std::string text) {
  for (char& c : text) c = c == ',' ? '.' : c == '.' ? ',' : c;
  return text;
}

}  // namespace

// "a##b" becomes "a'#''#'b": the quotes keep neighbouring hashes apart, so splitting at the
// separator cannot cut a text.
std::string RequirementLog::EscapeHistoryText(const std::string& text) { return Replaced(text, kHash, kEscapedHash); }

std::string RequirementLog::UnescapeHistoryText(const std::string& text) {
  return Replaced(text, kEscapedHash, kHash);
}

std::string RequirementLog::DateText(double oleDate) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, oleDate);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Term 178 with "a#b" and "c" appends "178##a'#'b##c##"; the closing separator lets the next
// difference follow directly.
bool RequirementLog::AddDifference(int32_t term, const std::string& before, const std::string& after) {
  Notes += std::to_string(term) + std::string(kSeparator) + EscapeHistoryText(before) + std::string(kSeparator) +
           EscapeHistoryText(after) + std::string(kSeparator);
  return true;
}

void RequirementLog::ParseDifferences() {
  std::vector<std::string> pieces;
  size_t at = 0;
  for (size_t hit; (hit = Notes.find(kSeparator, at)) != std::string::npos; at = hit + kSeparator.size())
    pieces.push_back(Notes.substr(at, hit - at));
  // The rest after the last separator is a piece too: "178##a##b##" gives four, the last empty,
  // and (4 - 1) / 3 = 1 difference. Empty Notes give one piece and no difference; an incomplete
  // last group is dropped.
  pieces.push_back(Notes.substr(at));
  std::vector<Difference> parsed;
  for (size_t i = 0, n = (pieces.size() - 1) / 3; i < n; ++i)
    parsed.push_back({EntryNumberOrRaise(pieces[3 * i]), UnescapeHistoryText(pieces[3 * i + 1]),
                      UnescapeHistoryText(pieces[3 * i + 2])});
  // Assigned only once every number was read, so a raise above leaves the former list in place.
  Differences_ = std::move(parsed);
}

const std::vector<RequirementLog::Difference>& RequirementLog::Differences() const {
  static const std::vector<Difference> none;
  return Differences_ ? *Differences_ : none;
}

bool RequirementLog::HasDifferences() {
  ParseDifferences();
  const std::vector<Difference>& d = *Differences_;
  return !d.empty() && !(d.size() == 1 && d.front().term == kLastUpdatedTerm);
}

bool RequirementLog::GetDifference(int16_t pos, com::Variant& term, com::Variant& before, com::Variant& after) {
  const int32_t count = Differences_ ? static_cast<int32_t>(Differences_->size()) : 0;
  if (pos < 0 || pos > count) Raise(kErrSubscript);
  // One past the end gives 0 and two empty texts: with two differences, position 2 is blank and 3
  // raises. Before any parse only position 0 is accepted.
  if (pos == count) {
    term = com::Variant(int32_t{0});
    before = com::Variant(std::string());
    after = com::Variant(std::string());
    return true;
  }
  const Difference& d = (*Differences_)[pos];
  term = com::Variant(d.term);
  before = com::Variant(d.before);
  after = com::Variant(d.after);
  return true;
}

int16_t RequirementLog::GetDifferenceCount() {
  return Guard(Handler{"RequirementLog::GetDifferenceCount", &LastError_}, int16_t{0}, [&] {
    // Separates an entry never parsed, which fails, from one parsed to no differences, which
    // returns 0.
    if (!Differences_) Raise(kErrObjectNotSet);
    return static_cast<int16_t>(Differences_->size());
  });
}

// The constraint and the parsed list are not copied, so this entry still saves to its own
// constraint.
bool RequirementLog::CopyObject(RequirementLog* other) {
  return Guard(Handler{"RequirementLog::CopyObject", &LastError_}, false, [&] {
    if (!other) Raise(kErrObjectNotSet);
    ParentTLAID = other->ParentTLAID;
    ModifiedUser = other->ModifiedUser;
    Name = other->Name;
    Revision = other->Revision;
    Notes = other->Notes;
    ModifiedDate = other->ModifiedDate;
    return true;
  });
}

// Each step is guarded by itself, so an unreadable date does not stop the differences from being
// parsed.
void RequirementLog::SetAttributes(const com::ComPtr<tool::IConstraint>& constraint) {
  Constraint = constraint;
  const Handler handler{"RequirementLog::SetAttributes", &LastError_};
  GuardStep(handler, [&] {
    if (!Constraint) Raise(kErrObjectNotSet);
    ParentTLAID = IDFuctory::NewTLAID(TypeRequirement, Constraint->get_ParentID());
  });
  GuardStep(handler, [&] {
    if (!Constraint) Raise(kErrObjectNotSet);
    ModifiedUser = Constraint->get_HistoryUser();
    Name = Constraint->get_Name();
    Notes = Constraint->get_Notes();
    Revision = Constraint->get_Revision();
  });
  GuardStep(handler, [&] {
    if (!Constraint) Raise(kErrObjectNotSet);
    ReadDateText(Constraint->get_DateText());
  });
  GuardStep(handler, [&] { ParseDifferences(); });
  // Failures of the steps above are not left in the last error.
  LastError_.Clear();
}

void RequirementLog::AttachNewConstraint(tool::ICollection& constraints, const std::string& name) {
  auto constraint = constraints.AddNew(name, kConstraintType).As<tool::IConstraint>();
  if (!constraint) Raise(kErrObjectNotSet);
  // SetAttributes reads the date text at once, and an empty one is no day number. The new
  // constraint is not saved here; that takes Update.
  constraint->put_DateText("0");
  SetAttributes(constraint);
}

void RequirementLog::ReadDateText(const std::string& text) {
  double date = 0;
  if (ParseDateText(text, date)) {
    ModifiedDate = date;
    return;
  }
  try {
    ModifiedDate = DayNumberOrRaise(text);
    return;
  } catch (...) {
    Failure f = CurrentFailure();
    TraceLog("RequirementLog::SetAttributes DateErrHandler data = [" + text + "] ERR = [" + std::to_string(f.number) +
             "][" + f.description + "]");
  }
  // "46373,55" fails above at the comma and is read here as 46373.55. A failure now reaches the
  // caller, with ModifiedDate unchanged.
  ModifiedDate = DayNumberOrRaise(SwapDecimalSeparators(text));
}

bool RequirementLog::Update() {
  return Guard(
      Handler{"RequirementLog::Update", &LastError_}, false,
      [&] {
        if (!Constraint) Raise(kErrObjectNotSet);
        Constraint->put_Name(Name);
        Constraint->put_Notes(Notes);
        Constraint->put_Revision(Revision);
        Constraint->put_DateText(DateText(ModifiedDate));
        Constraint->put_HistoryUser(ModifiedUser);
        // The tool reports a refused write by returning false; raising turns it into the same
        // failure path, message box included, as an exception.
        if (!Constraint->Update()) Raise(kErrObjectNotSet, Constraint->GetLastError());
        LastError_.Clear();
        return true;
      },
      [](const Failure& failure) {
        // The box waits for the user: shown after the save's write, which another user waits for.
        SaveBatch::AfterEnd(
            [text = failure.description] { valdo::win::MessageBox(0, text, "", valdo::win::MB_OK); });
      });
}

// Notes has no setter here and AddDifference and Update are not listed, so callers through this
// table can read differences but not record or save them.
const com::DispatchTable<RequirementLog>& RequirementLog::Table() {
  using Id = RequirementLogDispId;
  using R = RequirementLog;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  static const com::DispatchTable<RequirementLog> table{
      com::Property("Name", id(Id::Name), &R::get_Name, &R::put_Name),
      com::Property("ModifiedUser", id(Id::ModifiedUser), &R::get_ModifiedUser, &R::put_ModifiedUser),
      com::Property("Revision", id(Id::Revision), &R::get_Revision, &R::put_Revision),
      com::Property("ParentTLAID", id(Id::ParentTLAID), &R::get_ParentTLAID, &R::put_ParentTLAID),
      com::Property("Notes", id(Id::Notes), &R::get_Notes),
      com::Property("ModifiedDate", id(Id::ModifiedDate), &R::get_ModifiedDate, &R::put_ModifiedDate),
      com::Method("GetDifference", id(Id::GetDifference), &R::GetDifference),
      com::Method("GetDifferenceCount", id(Id::GetDifferenceCount), &R::GetDifferenceCount),
      com::Method("GetLastError", id(Id::GetLastError), &R::GetLastError),
  };
  return table;
}

}  // namespace tessaly
