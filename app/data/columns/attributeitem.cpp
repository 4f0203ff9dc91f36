/*
 * Holds one attribute's fixed description and adds two things worked out on demand: a computed
 * value's text and the user's column width. Formulas go to an evaluator created when the first one
 * is set. The width is looked up in the registry on first request, then served from a cached copy
 * that SaveWidth also updates.
 */
#include "data/columns/attributeitem.h"

#include <cmath>
#include <cstdio>

#include "data/columns/columnformats.h"
#include "platform/win/registry.h"
#include "resources/stringtable.h"
#include "shell/profile.h"

namespace dorvane {

namespace {

inline constexpr const char* kErrorText = "ERROR";

// The full number goes into the key, so an attribute and its other-end twin keep separate widths.
std::string WidthKey(int32_t id) {
  char key[32];
  std::snprintf(key, sizeof key, columns::kColumnWidthKeyFormat, id);
  return key;
}

std::string SettingsKey() {
  std::string key(kProfileRoot);
  key += '\\';
  key += kSettingsSection;
  return key;
}

}  // namespace

std::string CalculatedValueText(double value) {
  double whole = std::trunc(value);
  // The range is tested before the cast, since converting a double that does not fit an int32_t is
  // undefined. 2.9 gives "2", -0.9 gives "0", 1e10 and NaN give "ERROR".
  if (!std::isfinite(whole) || whole < -2147483648.0 || whole > 2147483647.0) return kErrorText;
  return std::to_string(static_cast<int32_t>(whole));
}

CAttributeItem::CAttributeItem(int32_t id, int32_t kind, int32_t flags, int32_t width, std::string defaultValue,
                               int32_t group)
    : id_(id), kind_(kind), flags_(flags), width_(width), group_(group), defaultValue_(std::move(defaultValue)) {
  int32_t captionId = id & ~columns::kOtherEndOffset;
  const char* text = captionId >= 0 ? FindResourceString(static_cast<uint32_t>(captionId)) : nullptr;
  // The fallback uses the full id, other-end bit included, unlike the lookup above.
  caption_ = text && *text ? text : std::to_string(id);
}

CAttributeItem::CAttributeItem(int32_t id, int32_t kind, std::string defaultValue, std::string caption,
                               const std::vector<std::string>& choices, const std::string& formula, int32_t group)
    : id_(id),
      kind_(kind),
      flags_(0),
      width_(70),
      group_(group),
      caption_(std::move(caption)),
      defaultValue_(std::move(defaultValue)) {
  if (kind == columns::kKindChoice) choices_ = choices;
  if (kind == columns::kKindComputed) {
    flags_ = columns::kFlagReadOnly | columns::kFlagNeverImported;
    SetFormula(formula);
  }
}

CAttributeItem::~CAttributeItem() = default;

void CAttributeItem::SetChoices(const std::vector<std::string>& choices) {
  choices_.clear();
  choices_.insert(choices_.end(), choices.begin(), choices.end());
}

int CAttributeItem::SetFormula(const std::string& formula) {
  // The evaluator is created once and reused; a built-in computed item has none until this call.
  if (!calc_) calc_ = std::make_unique<CCalc>();
  return calc_->SetExpression(formula);
}

double CAttributeItem::Calculate(const CalcValues& values) const { return calc_ ? calc_->Calculate(values) : 0.0; }

std::string CAttributeItem::GetCalculatedText(const CalcValues& values) const {
  // Calculate gives 0.0 here, which as text would pass for a real result.
  if (!calc_) return kErrorText;
  return CalculatedValueText(calc_->Calculate(values));
}

int32_t CAttributeItem::GetWidth(bool useDefault) const {
  if (useDefault) return width_;
  // An empty optional means not read yet; 0 means read, with nothing stored.
  if (!storedWidth_) {
    std::optional<uint32_t> stored;
    try {
      stored = valdo::win::registry::GetDword(valdo::win::Hive::CurrentUser, SettingsKey(), WidthKey(id_));
    } catch (const std::exception&) {
      // An unreadable profile reads as no stored width, as the profile calls do.
    }
    storedWidth_ = stored ? static_cast<int32_t>(*stored) : 0;
  }
  return *storedWidth_ != 0 ? *storedWidth_ : width_;
}

void CAttributeItem::SaveWidth(int32_t width) {
  try {
    valdo::win::registry::SetDword(valdo::win::Hive::CurrentUser, SettingsKey(), WidthKey(id_),
                                   static_cast<uint32_t>(width));
  } catch (const std::exception&) {
    // The profile's writes report nothing either; the width stays for this run.
  }
  // Set even when the write failed. Saving 0 brings the default width back.
  storedWidth_ = width;
}

}  // namespace dorvane
