// The rules of changing attributes of several requirements at once, apart from the dialog's
// window: which attributes get an item and of what kind, the values all the requirements
// share, the check of the changed values, and their writing into every requirement.
//
// A value map holds attribute number -> text. The texts are those the requirement objects
// answer (GetAttributeString), except the due date (184), which the dialog hands over as an
// ISO date ("yyyy-MM-dd", empty for none) so that no locale stands between the two.
// User-interface thread only (the data-access objects live there).
#pragma once

#include <QDate>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/columns/attributeitemtype.h"
#include "platform/com/unknown.h"

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

class CAttributeItem;
class CAttributeList;
class CDorvaneData;
class DialogHost;

namespace multiedit {
inline constexpr int32_t kId = 177;
inline constexpr int32_t kStatus = 180;
inline constexpr int32_t kDateDue = 184;
inline constexpr int32_t kLock = 220;
inline constexpr int32_t kReviewRequired = 365;
// The date item under the due-date box; attribute numbers never take it.
inline constexpr uint32_t kDateItemData = 1;
}  // namespace multiedit

using AttributeTexts = std::map<int32_t, std::string>;

// The item an attribute gets in the dialog: none for the ID and read-only attributes (never
// Static).
AttributeItemType MultiEditItemOf(const CAttributeItem& attribute);

// The status entries offered: every status but the approve status.
std::vector<std::string> OfferedStatuses(const std::vector<std::string>& statuses, const std::string& approveStatus);

// The values every requirement added so far has alike (exact comparison). A requirement that
// cannot be fetched leaves nothing in common.
class CommonValues {
 public:
  explicit CommonValues(std::vector<int32_t> attributes) : attributes_(std::move(attributes)) {}
  // null: a requirement that could not be fetched.
  void Add(tessaly::_Requirement* requirement);
  const AttributeTexts& Texts() const { return texts_; }

 private:
  std::vector<int32_t> attributes_;
  AttributeTexts texts_;
  bool started_ = false;
};

// What an item shows for a common text: the lock and review flags as "true"/"false".
std::string ShownCommonText(int32_t attribute, const std::string& text);
// The due date a requirement's 184 text names: none for "Not defined" or a text that is no
// date (the library's "yyyy/MM/dd", ISO, or the user's locale).
std::optional<QDate> DueDateOf(const std::string& text);

// Checks the changed values against the attributes' kinds in the complete list: a number must
// be exactly the decimal form of its value (otherwise the message to show, string 703 with the
// caption, and nothing may be written); flags become "True" or "False".
std::optional<std::string> CheckChangedValues(AttributeTexts& changed, const CAttributeList& all);

// Puts the changed values into one requirement object (the multi-selection never forces a
// locked requirement); answers whether a lock was asked for (Lock ticked, or the finish status).
// refused, when given, is set when the requirement refused a value.
bool PutChangedValues(tessaly::_Requirement& requirement, const AttributeTexts& changed,
                      const std::string& finishStatus, bool* refused = nullptr);

// Writes the changed values into every requirement and saves it; each fetched requirement is
// announced (kind 4) afterwards. One that refuses a value is not saved; it and one whose save
// fails are read again from the repository, so the object every view shares shows what is
// stored. Answers the handles that failed. step is called after each requirement.
std::vector<int32_t> SaveChangedValues(CDorvaneData& data, DialogHost& host, const std::vector<int32_t>& handles,
                                       const AttributeTexts& changed, const std::string& finishStatus,
                                       const std::function<void()>& step = {});

// The requirement of a handle, none when it cannot be fetched (logged).
valdo::com::ComPtr<tessaly::_Requirement> FetchRequirement(CDorvaneData& data, int32_t handle);

}  // namespace dorvane
