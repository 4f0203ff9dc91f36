// Requirement: what the object read, and the merge of a save with the stored state, so that
// two users of one project who change different fields of one requirement keep both changes.
#include <array>

#include "package/readstate.h"
#include "platform/com/dispatch.h"
#include "refdata/projectreference.h"
#include "refdata/refinfo.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace {

// Names a copy filled from the tool's tagged values does not read: their absence there says
// nothing about the stored element.
bool UnreadByStored(std::string_view name) {
  return name == "RTFDetail" || name == "UseCaseRefID" || name == "AutoIDCounter";
}

std::string CategoryName(const com::ComPtr<com::IDispatch>& category) {
  return category ? valdo::com::GetProperty(category.Get(), "Name").ToString() : std::string();
}

}  // namespace

// Every field a save writes that a user may change, with how it is fingerprinted and taken
// from the stored state. The lock flag is fingerprinted only: the mark it stands for is also the
// other user's exclusive lock, which the save keeps (CopyAttributeToTLObj).
const Requirement::MergedField* Requirement::MergedFields(size_t& count) {
  using R = Requirement;
#define DV_MERGED(member)                                                         \
  MergedField{[](const R& r) { return FingerprintOf(r.member); },                 \
              [](R& r, const R& stored) { r.member = stored.member; }}
  static const std::array kFields{
      // The object's by name (its objects are made again when the categories are read again);
      // the stored one as the tag holds it: the category a load finds for it depends on the
      // categories the program has read.
      MergedField{[](const R& r) { return FingerprintOf(CategoryName(r.Category)); },
                  [](R& r, const R& stored) {
                    r.Category = stored.Category;
                    // A category another user added: the stored copy found none of its name.
                    const std::string* tag = stored.TagCache_ ? stored.TagCache_->Find("RequirementCategory") : nullptr;
                    if (tag && CategoryName(r.Category) != *tag)
                      if (auto current = ProjectReference::Current())
                        if (auto added = current->ReadCategoryAddedElsewhere(*tag)) r.Category = added;
                  },
                  [](const R& r) {
                    const std::string* tag = r.TagCache_ ? r.TagCache_->Find("RequirementCategory") : nullptr;
                    return FingerprintOf(tag ? *tag : std::string());
                  }},
      DV_MERGED(RequirementType),
      DV_MERGED(Name),
      DV_MERGED(Alias),
      DV_MERGED(Version),
      DV_MERGED(Phase),
      DV_MERGED(DetailText),
      DV_MERGED(IsChange),
      DV_MERGED(WorkAmount),
      DV_MERGED(Status),
      DV_MERGED(Priority),
      DV_MERGED(Difficulty),
      DV_MERGED(RiskLevel),
      DV_MERGED(RequirementID),
      DV_MERGED(Stability),
      DV_MERGED(TimeLimit),
      MergedField{[](const R& r) { return FingerprintOf(static_cast<int32_t>(r.Tpos)); },
                  [](R& r, const R& stored) { r.Tpos = static_cast<int32_t>(stored.Tpos); }},
      DV_MERGED(IsApproved),
      DV_MERGED(IsFinished),
      DV_MERGED(ApprovedUser),
      DV_MERGED(IsReconsider),
      DV_MERGED(KeyWords),
      DV_MERGED(UseLinkedDocument),
      MergedField{[](const R& r) { return FingerprintOf(r.IsLocked); }, nullptr},
  };
#undef DV_MERGED
  count = kFields.size();
  return kFields.data();
}

std::vector<Fingerprint> Requirement::FieldPrints(bool storedForm) const {
  size_t count = 0;
  const MergedField* fields = MergedFields(count);
  std::vector<Fingerprint> prints;
  prints.reserve(count);
  for (size_t i = 0; i < count; ++i) prints.push_back(StoredPrint(fields[i], storedForm));
  return prints;
}

Fingerprint Requirement::StoredPrint(const MergedField& field, bool storedForm) const {
  return storedForm && field.stored ? field.stored(*this) : field.fingerprint(*this);
}

void Requirement::KeepReadState() {
  Read_.Keep(FieldPrints(false), FieldPrints(true), TagCache_ ? &*TagCache_ : nullptr);
}

void Requirement::KeepWrittenState() {
  // A load does not read every field back as it was written (the type from its stereotype, the
  // summary from the element's name): what a load of the element as written reads is what a
  // later save compares the stored state with. The element and the tags are as just written.
  auto written = com::MakeCom<Requirement>();
  written->TagCache_ = TagCache_;
  written->SetAttributes(Element, true);
  Read_.Keep(FieldPrints(false), written->FieldPrints(true), TagCache_ ? &*TagCache_ : nullptr);
}

void Requirement::MergeStored(Requirement& stored) {
  if (!Read_.Known()) return;
  size_t count = 0;
  const MergedField* fields = MergedFields(count);
  for (size_t i = 0; i < count; ++i)
    if (fields[i].take && TakesStored(Read_, i, fields[i].fingerprint(*this), stored.StoredPrint(fields[i], true)))
      fields[i].take(*this, stored);
  if (TagCache_) MergeTags(*TagCache_, stored.Tags(), Read_, UnreadByStored);
}

bool Requirement::KeepsStoredLock(const Requirement& stored) const {
  size_t count = 0;
  const MergedField* fields = MergedFields(count);
  const size_t lock = count - 1;
  return TakesStored(Read_, lock, fields[lock].fingerprint(*this), stored.StoredPrint(fields[lock], true));
}

}  // namespace tessaly
