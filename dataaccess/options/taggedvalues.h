// Tagged values of a tool element as the project options keep them: lookup by exact name, the
// stored form of a long text ("<memo>" in the value, the text in the notes) and its reading.
// Errors of the tool reach the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {
struct ICollection;
struct ITaggedValue;
}  // namespace valdo::modeltool

namespace tessaly::OptionTags {

// The value of a tagged value that stands for a text kept in the notes. Part of the file format.
inline constexpr std::string_view kMemoValue = "<memo>";
// A text of more characters than this goes to the notes.
inline constexpr size_t kMaxValueLength = 128;

// The first tagged value of the collection named exactly name, or none.
valdo::com::ComPtr<valdo::modeltool::ITaggedValue> Find(valdo::modeltool::ICollection& tags, std::string_view name);
// The first tagged value named name, added with the type "TaggedValue" when there is none.
valdo::com::ComPtr<valdo::modeltool::ITaggedValue> FindOrAdd(valdo::modeltool::ICollection& tags,
                                                              const std::string& name);
// The option text of a tagged value: its notes when the value is "<memo>", else its value.
std::string Text(valdo::modeltool::ITaggedValue& tag);
// Sets value and notes by the length rule (characters, not bytes) and saves the tagged value.
void Store(valdo::modeltool::ITaggedValue& tag, const std::string& text);
// Saves a tool object, raising its own error text when the save is refused.
void Save(valdo::modeltool::ITaggedValue& tag);

}  // namespace tessaly::OptionTags
