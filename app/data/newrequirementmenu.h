// The menu that CDorvaneData::AppendNewRequirementMenu fills with one "New <category>" item
// per requirement category. The owner-drawn menus of the UI kit implement it; the rules of
// which items appear, with which ids, stay in the data object.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

namespace dorvane {

// The menu's enable flags (the platform's MF_ numbers): 0 leaves an item enabled.
inline constexpr uint32_t MF_ENABLED = 0x0;
inline constexpr uint32_t MF_GRAYED = 0x1;
inline constexpr uint32_t MF_DISABLED = 0x2;

class NewRequirementMenu {
 public:
  virtual ~NewRequirementMenu() = default;
  // Appends a plain item drawn with the icon (number iconIndex of the category icons).
  virtual void AppendItem(const std::string& text, int iconIndex, const QImage& icon, uint32_t commandId) = 0;
  // Applies enable flags (MF_GRAYED, MF_DISABLED) to the item of that command.
  virtual void EnableItem(uint32_t commandId, uint32_t enableFlags) = 0;
  virtual int ItemCount() const = 0;
};

}  // namespace dorvane
