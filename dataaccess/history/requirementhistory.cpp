// Requirement: its change history list, the differences a save records and the roll-back to
// an earlier revision.
#include <charconv>

#include "history/requirementloglist.h"
#include "manager/globalvariables.h"
#include "manager/textfunctions.h"
#include "modeltool/collection.h"
#include "package/treeaccess.h"
#include "requirement/projectsettings.h"
#include "requirement/requirement.h"
#include "richtext/requirementtxdata.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The attributes a save compares, in the order they are recorded: ID, Summary, Alias,
// Category, Priority, Status, Version, Type, Difficulty, Effort, Date Due, Approved,
// Stability, Risk, Reviewed, Review Required, Approved by, Phase, KeyWords.
constexpr int32_t kRecordedTerms[] = {177, 178, 717, 652, 179, 180, 217, 218, 223, 181,
                                      184, 221, 224, 225, 364, 365, 371, 379, 526};
constexpr int32_t kLockTerm = 220;
constexpr const char* kEntryNamePrefix = "RequirementLog";

// The user-defined attribute numbers of the option ExAttributes: each number followed by a
// comma; what follows the last comma is not a number.
std::vector<int32_t> UserAttributeTerms() {
  std::string text = ProjectSettings::Option("ExAttributes");
  std::vector<int32_t> terms;
  size_t at = 0;
  for (size_t comma; (comma = text.find(',', at)) != std::string::npos; at = comma + 1) {
    std::string_view piece(text.data() + at, comma - at);
    int32_t term = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), term);
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) Raise(kErrTypeMismatch);
    terms.push_back(term);
  }
  return terms;
}

}  // namespace

com::ComPtr<_RequirementLogList> Requirement::GetRequirementLogList() {
  auto list = com::MakeCom<RequirementLogList>();
  if (!list->InitializeOver(TLAID, Element)) {
    LastError_.Set(list->GetLastError());
    return {};
  }
  return com::ComPtr<_RequirementLogList>(list);
}

com::ComPtr<RequirementLog> Requirement::GetRevisionDiff(Requirement& stored,
                                                         com::ComPtr<tool::ICollection>* history) {
  return Guard(Handler{"Requirement::GetRevisionDiff"}, com::ComPtr<RequirementLog>(), [&] {
    auto entry = com::MakeCom<RequirementLog>();
    auto compare = [&](int32_t term) {
      std::string now = GetTargetValue(term, false);
      std::string before = stored.GetTargetValue(term, false);
      if (now != before) entry->AddDifference(term, before, now);
    };
    for (int32_t term : kRecordedTerms) compare(term);
    if (LockChanged) {
      using GlobalFunctions::BoolToString;
      entry->AddDifference(kLockTerm, BoolToString(!IsLocked), BoolToString(IsLocked));
    }
    LockChanged = false;
    for (const com::ComPtr<RequirementTXData>& translation : CachedTranslations())
      translation->AddDifferences([&](int32_t term, const std::string& before, const std::string& after) {
        entry->AddDifference(term, before, after);
      });
    for (int32_t term : UserAttributeTerms()) compare(term);
    // The collection counts the entries when it is made; their texts are read only for an entry asked for.
    com::ComPtr<tool::ICollection> constraints = ToolElement().get_Constraints();
    const int32_t revision = constraints->get_Count() + 2;
    entry->put_Revision(revision);
    entry->put_Name(kEntryNamePrefix + std::to_string(revision));
    if (history) *history = std::move(constraints);
    return entry;
  });
}

bool Requirement::SetRequirementByRevision(int32_t targetRevision) {
  return Guard(Handler{"Requirement::SetRequirementByRevision", &LastError_}, false, [&] {
    IsLocked = false;
    if (targetRevision != 0 && targetRevision < GetRequirementCurrentRevision()) {
      com::ComPtr<_RequirementLogList> history = GetRequirementLogList();
      auto* list = dynamic_cast<RequirementLogList*>(history.Get());
      if (!list) Raise(kErrObjectNotSet, LastError_.Text());
      for (int32_t i = list->Count() - 1; i >= 0; --i) {
        RequirementLog* entry = list->EntryAt(i);
        // The writer without the refusals of SetAttributeString: an approved status is
        // restored too. A number the writer does not take (418), or a text it fails on (a
        // date column's text that is no date), is passed over.
        for (const RequirementLog::Difference& d : entry->Differences())
          GuardStep(Handler{"Requirement::SetRequirementByRevision", nullptr, "WarningHandler"},
                    [&] { SetTargetValue(d.term, d.before); });
        if (entry->get_Revision() == targetRevision + 1) break;
      }
    }
    Revision = targetRevision;
    return true;
  });
}

com::ComPtr<_Requirement> Requirement::GetRequirementByRevision(int32_t targetRevision) {
  auto copy = com::MakeCom<Requirement>();
  copy->SetAttributes(Repository().GetElementByID(ToolKeyOf(TLAID)));
  if (!copy->SetRequirementByRevision(targetRevision)) return {};
  return com::ComPtr<_Requirement>(copy);
}

}  // namespace tessaly
