/*
 * Finds tagged values in a collection and moves option text in and out of them, choosing between
 * value and notes by length. Store writes both fields and saves through Save, which turns a
 * refused update into a raised error; Text makes the reverse choice when reading.
 */
#include "options/taggedvalues.h"

#include "manager/errorhandler.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"

namespace tessaly::OptionTags {

namespace tool = valdo::modeltool;
namespace com = valdo::com;

namespace {

size_t CharacterCount(std::string_view utf8) {
  // UTF-8 continuation bytes start with the bits 10 and are skipped, so C3 A4 counts as one
  // character.
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

com::ComPtr<tool::ITaggedValue> Find(tool::ICollection& tags, std::string_view name) {
  for (int32_t i = 0, n = tags.get_Count(); i < n; ++i) {
    auto tag = tags.GetAt(i).As<tool::ITaggedValue>();
    if (tag && tag->get_Name() == name) return tag;
  }
  return {};
}

com::ComPtr<tool::ITaggedValue> FindOrAdd(tool::ICollection& tags, const std::string& name) {
  com::ComPtr<tool::ITaggedValue> tag = Find(tags, name);
  if (!tag) tag = tags.AddNew(name, "TaggedValue").As<tool::ITaggedValue>();
  if (!tag) Raise(kErrObjectNotSet);
  return tag;
}

std::string Text(tool::ITaggedValue& tag) {
  std::string value = tag.get_Value();
  return value == kMemoValue ? tag.get_Notes() : value;
}

void Store(tool::ITaggedValue& tag, const std::string& text) {
  if (CharacterCount(text) <= kMaxValueLength) {
    tag.put_Value(text);
    // Drops the notes of a longer text stored earlier.
    tag.put_Notes("");
  } else {
    tag.put_Value(std::string(kMemoValue));
    tag.put_Notes(text);
  }
  Save(tag);
}

void Save(tool::ITaggedValue& tag) {
  if (!tag.Update()) Raise(1, tag.GetLastError());
}

}  // namespace tessaly::OptionTags
