/*
 * Holds the logic of the multi-selection dialog that needs no window. On loading, CommonValues
 * narrows the texts down to those that agree and ShownCommonText and DueDateOf turn them into what
 * an item shows. On saving, CheckChangedValues must run before SaveChangedValues, because it also
 * brings flags into their stored spelling; SaveChangedValues then fetches, fills and saves one
 * requirement after another through PutChangedValues.
 */
#include "multiedit/multieditrules.h"

#include <algorithm>
#include <exception>

#include "controls/dialoghost.h"
#include "data/attributevalues.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/columnformats.h"
#include "data/datetext.h"
#include "data/dorvanedata.h"
#include "platform/com/variant.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/tracelog.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace {

using namespace multiedit;

constexpr uint32_t kNotDefined = 176;
constexpr uint32_t kNotANumber = 703;

using columns::kKindFlag;
using columns::kKindNumber;

bool IsTrue(const std::string& text) { return valdo::text::EqualsNoCase(text, "true"); }

}  // namespace

AttributeItemType MultiEditItemOf(const CAttributeItem& attribute) {
  if (attribute.GetId() == kId || attribute.TestFlags(columns::kFlagReadOnly)) return AttributeItemType::None;
  return AttributeItemTypeOf(attribute);
}

std::vector<std::string> OfferedStatuses(const std::vector<std::string>& statuses, const std::string& approveStatus) {
  std::vector<std::string> offered;
  // With no approve status configured, every status is offered.
  for (const std::string& s : statuses)
    if (approveStatus.empty() || s != approveStatus) offered.push_back(s);
  return offered;
}

void CommonValues::Add(tessaly::_Requirement* requirement) {
  if (!requirement) {
    // started_ is set along with the empty map so that a later requirement cannot fill it again;
    // from then on the map can only stay empty.
    texts_.clear();
    started_ = true;
    return;
  }
  if (!started_) {
    started_ = true;
    for (int32_t id : attributes_) texts_[id] = requirement->GetAttributeString(id);
    return;
  }
  // After the first requirement the map only shrinks. If the first has "Open" for 180 and the
  // second "Closed", 180 is erased for good, even if a third says "Open" again.
  for (auto it = texts_.begin(); it != texts_.end();)
    it = requirement->GetAttributeString(it->first) == it->second ? std::next(it) : texts_.erase(it);
}

std::string ShownCommonText(int32_t attribute, const std::string& text) {
  if (attribute != kLock && attribute != kReviewRequired) return text;
  if (IsTrue(text)) return "true";
  return text.empty() ? "false" : text;
}

std::optional<QDate> DueDateOf(const std::string& text) {
  if (text.empty() || text == ResourceString(kNotDefined)) return std::nullopt;
  double ole = 0;
  // The second parser is tried only when the first one refuses the text.
  if (!valdo::com::ParseOleDate(text, ole) && !ParseDateText(text, ole)) return std::nullopt;
  const valdo::com::DateParts p = valdo::com::OleDateToParts(ole);
  QDate date(p.year, p.month, p.day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<std::string> CheckChangedValues(AttributeTexts& changed, const CAttributeList& all) {
  for (auto& [id, text] : changed) {
    // An attribute that the list does not hold passes unchecked and unchanged.
    if (!all.HasAttr(id)) continue;
    const CAttributeItem* attribute = all.GetAttrByID(id);
    if (attribute->GetKind() == kKindNumber) {
      // The comparison with the rewritten number refuses "007", which reads as 7, and also an
      // empty text, since a number never prints as nothing.
      if (std::to_string(ReadInteger32(text)) != text)
        return FormatText(ResourceString(kNotANumber).c_str(), attribute->GetCaption().c_str());
    } else if (attribute->GetKind() == kKindFlag) {
      text = IsTrue(text) ? "True" : "False";
    }
  }
  return std::nullopt;
}

bool PutChangedValues(tessaly::_Requirement& requirement, const AttributeTexts& changed,
                      const std::string& finishStatus, bool* refused) {
  // The lock is only noted in the loop and put once after it, when the other values are in place.
  bool lock = false;
  for (const auto& [id, text] : changed) {
    if (id == kLock) {
      // Clearing the box never unlocks: only a tick asks for the lock.
      lock = lock || IsTrue(text);
      continue;
    }
    if (id == kDateDue) {
      double due = 0;
      // An empty text puts 0, which stands for no due date.
      if (!text.empty() && !valdo::com::ParseOleDate(text, due)) due = 0;
      requirement.put_TimeLimit(due);
      continue;
    }
    // The finish status brings the lock with it, even when the Lock item itself was changed to
    // "False" in the same map.
    if (id == kStatus && !finishStatus.empty() && text == finishStatus) lock = true;
    // A refusal does not stop the loop; the remaining values are still put, and the caller decides
    // whether the object is saved.
    if (!requirement.SetAttributeString(id, text, false) && refused) *refused = true;
  }
  if (lock) requirement.put_IsLocked(true);
  return lock;
}

valdo::com::ComPtr<tessaly::_Requirement> FetchRequirement(CDorvaneData& data, int32_t handle) {
  // An exception becomes an empty pointer, so that one unreadable requirement does not end a whole
  // batch.
  try {
    return data.GetElementByTLAID(handle).As<tessaly::_Requirement>();
  } catch (const std::exception& e) {
    TraceLog("GetElementByTLAID %08X [%s]", static_cast<unsigned>(handle), e.what());
    return {};
  }
}

std::vector<int32_t> SaveChangedValues(CDorvaneData& data, DialogHost& host, const std::vector<int32_t>& handles,
                                       const AttributeTexts& changed, const std::string& finishStatus,
                                       const std::function<void()>& step) {
  std::vector<int32_t> failed;
  // With nothing changed no requirement is fetched, saved or announced, and step is not called.
  if (changed.empty()) return failed;
  // Each requirement succeeds or fails alone: if the second of three fails, the first and third
  // stay saved and only the second handle is returned.
  for (int32_t handle : handles) {
    valdo::com::ComPtr<tessaly::_Requirement> requirement = FetchRequirement(data, handle);
    if (!requirement) {
      failed.push_back(handle);
      if (step) step();
      continue;
    }
    bool refused = false;
    // A refusal skips UpdateWithRelation altogether, because the condition below stops at its
    // first true part.
    PutChangedValues(*requirement, changed, finishStatus, &refused);
    // A requirement saved with only some of the values would be counted as changed.
    if (refused || !requirement->UpdateWithRelation(false)) {
      TraceLog("CRequirementAttributes::OnOK %s NG %08X [%s]", refused ? "SetAttributeString" : "UpdateWithRelation",
               static_cast<unsigned>(handle), requirement->GetLastError().c_str());
      failed.push_back(handle);
      // The lists share this object and save it in place: it must not keep what was refused.
      requirement->Refresh();
    }
    // Announced after a failure too, since the object was changed and read again in between.
    host.UpdateAllViews(hint::kRefreshElement, handle);
    if (step) step();
  }
  return failed;
}

}  // namespace dorvane
