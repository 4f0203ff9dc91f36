/*
 * Reads the tagged values of a package's element whose names start with the template prefix into
 * items, and writes changed items back as comma-joined text. The list has to be given its package
 * by Initialize first, because the other calls that touch the element go through it. An item keeps
 * the element and the id of its tag, so a later Update finds the same tag again. Errors inside an
 * item are raised to its caller, while the list's own methods catch them and keep the text as the
 * list's last error.
 */
#include "attached/templateitem.h"

#include <charconv>
#include <vector>

#include "manager/savebatch.h"
#include "attached/itemkeys.h"
#include "attached/toolobjects.h"
#include "manager/errorhandler.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// Stored formats of a list template: the tagged value's name prefix and the length above which
// the text moves into the notes.
constexpr std::string_view kTemplatePrefix = "Template_";
// Stands in the tag's value when the real text is in the notes. SetAttributes compares the whole
// value with it to decide which of the two to read, so writer and reader must agree on the
// spelling.
constexpr std::string_view kMemoValue = "<memo>";
// The limit is inclusive: a text of 128 characters stays in the value, one of 129 goes to the
// notes.
constexpr size_t kMaxValueCharacters = 128;

// Counts code points rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): "é" is two
// bytes and counts as one. The length limit is in characters, so size() would move accented texts
// to the notes too early.
size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The whole field must be a number that fits 16 bits. An empty field, "12a", " 5" and "40000" all
// raise a type mismatch instead of giving a partial value.
int16_t NumberField(const std::string& field) {
  int16_t value = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size()) Raise(kErrTypeMismatch);
  return value;
}

// The comparison is case-sensitive, and a name shorter than the prefix simply does not match.
bool IsTemplateTag(const std::string& name) { return name.compare(0, kTemplatePrefix.size(), kTemplatePrefix) == 0; }

// A text with a comma in one of its fields is stored escaped, marked by an eighth field: older
// texts (seven fields at most) read exactly as they always did, and a text that needs no escape
// is stored as it always was.
constexpr std::string_view kEscapedMark = "%";

// The percent sign is escaped along with the comma, otherwise a field that really contains "%2C"
// would come back as a comma. "a,%2C" becomes "a%2C%252C".
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%')
      out += "%25";
    else if (c == ',')
      out += "%2C";
    else
      out += c;
  }
  return out;
}

// Goes through the text once from left to right, so "%252C" gives "%2C" and is not decoded a
// second time to ",". A percent sign that starts neither sequence is copied as it is.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "%25") == 0) {
      out += '%';
      // Two here and one from the loop step over the three characters of the sequence.
      i += 2;
    } else if (text.compare(i, 3, "%2C") == 0) {
      out += ',';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Without a tagged value the item keeps its defaults and an empty id, which makes the first Update
// add a tag. The element is stored before that early return because Update needs it in both cases.
void TemplateItem::SetAttributes(com::ComPtr<tool::IElement> element, com::ComPtr<tool::ITaggedValue> taggedValue) {
  element_ = std::move(element);
  if (!taggedValue) return;
  // Taken before the text is looked at, so a tag with an empty text is still rewritten by Update
  // rather than joined by a second one.
  idText_ = std::to_string(taggedValue->get_PropertyID());
  std::string text = taggedValue->get_Value();
  if (text == kMemoValue) text = taggedValue->get_Notes();
  if (text.empty()) return;

  std::vector<std::string> f = ItemKeys::Pieces(text, ",");
  if (f.size() < 5) Raise(kErrSubscript);
  // Both the field count and the mark are required, so a "%2C" in an unmarked text stays literal.
  // The indexes are the four text fields; the numeric ones cannot hold a comma and are not
  // escaped.
  if (f.size() == 8 && f[7] == kEscapedMark)
    for (size_t i : {0, 1, 2, 4}) f[i] = Unescape(f[i]);
  name_ = f[0];
  note_ = f[1];
  style_ = f[2];
  direction_ = NumberField(f[3]);
  // Five fields are the shortest accepted form; the update and delimiter numbers then keep their
  // present values, 0 in a new item.
  if (f.size() == 5) {
    template_ = f[4];
    return;
  }
  template_ = f[4];
  updateItem_ = NumberField(f[5]);
  // A text of six fields has no delimiter, which is left as it was.
  if (f.size() > 6) delimiter_ = NumberField(f[6]);
}

std::string TemplateItem::StoredText() const {
  // One comma in one text field escapes all four, since the mark applies to the whole text. Name
  // "A,B" with note "50%" is stored as "A%2CB,50%25,..." with the mark at the end; without the
  // comma, "50%" is stored raw and read back raw.
  const bool escaped = (name_ + note_ + style_ + template_).find(',') != std::string::npos;
  auto field = [escaped](const std::string& text) { return escaped ? Escape(text) : text; };
  std::string text = field(name_) + "," + field(note_) + "," + field(style_) + "," + std::to_string(direction_) + "," +
                     field(template_) + "," + std::to_string(updateItem_) + "," + std::to_string(delimiter_);
  if (escaped) text += "," + std::string(kEscapedMark);
  return text;
}

// Answers true or raises; it has no false result.
bool TemplateItem::Update() {
  if (!element_) Raise(kErrObjectNotSet);
  SaveBatch batch;
  com::ComPtr<tool::ICollection> tags = element_->get_TaggedValues();
  com::ComPtr<tool::ITaggedValue> tag;
  // The tag is searched by id and not by name, so a renamed template rewrites its own tag instead
  // of leaving the old one beside a new one.
  if (!idText_.empty()) {
    for (int32_t i = 0; i < tags->get_Count() && !tag; ++i) {
      auto candidate = tags->GetAt(i).As<tool::ITaggedValue>();
      if (candidate && std::to_string(candidate->get_PropertyID()) == idText_) tag = candidate;
    }
  }
  // Reached for a new template, and also when the remembered tag is no longer in the collection.
  if (!tag) tag = tags->AddNew("", "").As<tool::ITaggedValue>();
  if (!tag) Raise(kErrObjectNotSet);

  const std::string text = StoredText();
  tag->put_Name(std::string(kTemplatePrefix) + name_);
  if (CharacterCount(text) <= kMaxValueCharacters) {
    tag->put_Value(text);
    // Clears a long text left from an earlier save, now that the value holds the whole text.
    tag->put_Notes("");
  } else {
    tag->put_Value(std::string(kMemoValue));
    tag->put_Notes(text);
  }
  // The element is unlocked just for the save of its tag and locked afterwards, whatever its state
  // was before.
  element_->put_Locked(false);
  ToolObject::Save(tag.Get());
  element_->put_Locked(true);
  batch.Commit();
  // Read after the save, so that the next Update of a new template finds the tag added here.
  idText_ = std::to_string(tag->get_PropertyID());
  return true;
}

const com::DispatchTable<TemplateItem>& TemplateItem::Table() {
  using T = TemplateItem;
  // Built on the first call and shared by all items from then on.
  static const com::DispatchTable<TemplateItem> table{
      com::Property("Name", 1, &T::get_Name, &T::put_Name),
      com::Property("Note", 2, &T::get_Note, &T::put_Note),
      com::Property("Style", 3, &T::get_Style, &T::put_Style),
      com::Property("Direction", 4, &T::get_Direction, &T::put_Direction),
      com::Property("Template", 5, &T::get_Template, &T::put_Template),
      com::Property("UpdateItem", 6, &T::get_UpdateItem, &T::put_UpdateItem),
      com::Property("Delimiter", 7, &T::get_Delimiter, &T::put_Delimiter),
      com::Method("Update", 8, &T::Update),
  };
  return table;
}

// Asks the package anew at each call. An uninitialised list and a package without an element raise
// the same error.
com::ComPtr<tool::IElement> TemplateItemList::Element() {
  if (!package_) Raise(kErrObjectNotSet);
  com::ComPtr<tool::IElement> element = package_->get_Element();
  if (!element) Raise(kErrObjectNotSet);
  return element;
}

int32_t TemplateItemList::Count() {
  const std::string where = slots_.Where("Count");
  return Guard(Handler{where, &slots_.Last(), "ErrHandler", "NULL"}, int32_t{0}, [&] { return slots_.Count(); });
}

bool TemplateItemList::Initialize(com::ComPtr<com::IDispatch> package) {
  const std::string where = slots_.Where("Initialize");
  return Guard(slots_.On(where), false, [&] {
    package_ = package ? package.As<tool::IPackage>() : com::ComPtr<tool::IPackage>();
    if (!package_) Raise(kErrObjectNotSet);
    // A list that has slots is not read again, so a repeated call adds no duplicates and keeps
    // unsaved edits.
    if (slots_.Size() > 0) {
      slots_.Last().Clear();
      return true;
    }
    com::ComPtr<tool::IElement> element = Element();
    com::ComPtr<tool::ICollection> tags = element->get_TaggedValues();
    tags->Refresh();
    for (int32_t i = 0; i < tags->get_Count(); ++i) {
      auto tag = tags->GetAt(i).As<tool::ITaggedValue>();
      if (!tag || !IsTemplateTag(tag->get_Name())) continue;
      auto item = com::MakeCom<TemplateItem>();
      slots_.Append(item);
      item->SetAttributes(element, tag);
    }
    slots_.Last().Clear();
    return true;
  });
}

// Adds the item to the slots alone; the tagged value comes into being with the item's Update. The
// element is fetched first, so a list without a package fails before a slot is added.
com::ComPtr<_TemplateItem> TemplateItemList::AddNew() {
  const std::string where = slots_.Where("AddNew");
  return Guard(slots_.On(where), com::ComPtr<_TemplateItem>(), [&] {
    com::ComPtr<tool::IElement> element = Element();
    auto item = com::MakeCom<TemplateItem>();
    slots_.Append(item);
    item->SetAttributes(element, {});
    slots_.Last().Clear();
    return com::ComPtr<_TemplateItem>(item);
  });
}

// Searches the stored tags, not the slots: name "X" looks for the tag "Template_X". It deletes the
// first match and returns at once, so the changed positions after the deletion do not matter; no
// match answers false.
bool TemplateItemList::DeleteByName(const std::string& name) {
  const std::string where = slots_.Where("DeleteByName");
  return Guard(slots_.On(where), false, [&] {
    com::ComPtr<tool::ICollection> tags = Element()->get_TaggedValues();
    tags->Refresh();
    const std::string tagName = std::string(kTemplatePrefix) + name;
    for (int32_t i = 0; i < tags->get_Count(); ++i) {
      auto tag = tags->GetAt(i).As<tool::ITaggedValue>();
      if (tag && tag->get_Name() == tagName) {
        tags->DeleteAt(i, true);
        return true;
      }
    }
    return false;
  });
}

// Compares the names the items hold now, including a name set but not yet saved. No match answers
// no object and sets the last error directly, without raising.
com::ComPtr<_TemplateItem> TemplateItemList::GetByName(const std::string& name) {
  const std::string where = slots_.Where("GetByName");
  return Guard(slots_.On(where), com::ComPtr<_TemplateItem>(), [&] {
    int32_t at = slots_.Find([&](TemplateItem& item) { return item.get_Name() == name; });
    if (at < 0) {
      slots_.Last().Set("Nothing to match");
      return com::ComPtr<_TemplateItem>();
    }
    slots_.Last().Clear();
    return com::ComPtr<_TemplateItem>(slots_.At(at));
  });
}

const com::DispatchTable<TemplateItemList>& TemplateItemList::Table() {
  using L = TemplateItemList;
  static const com::DispatchTable<TemplateItemList> table{
      com::Method("GetAt", 1, &L::GetAt),
      com::Method("Count", 2, &L::Count),
      com::Method("GetLastError", 3, &L::GetLastError),
      com::Method("AddNew", 4, &L::AddNew),
      com::Method("Initialize", 5, &L::Initialize),
      com::Method("DeleteByName", 6, &L::DeleteByName),
      com::Method("GetByName", 7, &L::GetByName),
  };
  return table;
}

}  // namespace tessaly
