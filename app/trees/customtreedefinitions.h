// The stored custom tree definitions ("CustomTree0" to "CustomTree9") as the custom tree
// dialog's name list shows them: one entry per stored definition in slot order, and at most
// one placeholder "Custom<k>" for a new one. Add, Change and Delete write the settings through
// at once; the slots stay filled from 0 without gaps. No widgets: the dialog renders the entries.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/commands/factories.h"

namespace dorvane {

inline constexpr int kCustomTreeSlots = 10;

// "name,a1,a2,s1,s2,v1,v2," (every field followed by a comma).
std::string FormatCustomTree(const CustomTreeChoice& choice);
std::string CustomTreeSettingName(int slot);

class CustomTreeDefinitions {
 public:
  struct Entry {
    std::string text;
    int slot = -1;  // -1 for the placeholder
  };
  using Settings = std::map<std::string, std::string>;

  // Reads the slots; selects the placeholder, or the first entry when all ten are used.
  explicit CustomTreeDefinitions(Settings& settings);

  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  bool IsPlaceholderSelected() const;
  // Add is possible only on the placeholder; Change and Delete only on a definition.
  bool CanAdd() const { return IsPlaceholderSelected(); }
  bool CanChange() const { return selected_ >= 0 && !IsPlaceholderSelected(); }
  void Select(int index);
  // The stored layers of the selected definition; none for the placeholder or fewer than
  // seven fields.
  std::optional<AttributeTreeLayers> SelectedLayers() const;

  // 0 when the choice may be stored or viewed, else the id of the message to show.
  static int Validate(const CustomTreeChoice& choice);
  // Each answers the message id of a refused choice, 0 when done.
  int Add(const CustomTreeChoice& choice);
  int Change(const CustomTreeChoice& choice);
  void Delete();

  // The first number from first upward for which "Custom<k>" begins no entry's text (case
  // ignored).
  int NextPlaceholderNumber(int first) const;

 private:
  void AppendPlaceholder(int first);

  Settings& settings_;
  std::vector<Entry> entries_;
  int selected_ = -1;
};

}  // namespace dorvane
