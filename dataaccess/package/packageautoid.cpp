// Package: its own requirement-ID counter (tagged values AutoIDEnable and AutoIDCounter of the
// package element, read afresh from the tool at every call) and the renumbering of its subtree.
#include <optional>

#include "elementlist/elementlist.h"
#include "idcounter/taggedcounter.h"
#include "manager/textfunctions.h"
#include "modeltool/collection.h"
#include "package/package.h"
#include "package/treeobjects.h"
#include "refdata/countertext.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// Stored tag names: part of the project format.
constexpr const char* kEnableTag = "AutoIDEnable";
constexpr const char* kCounterTag = "AutoIDCounter";

// A package without an element raises here, so the readers and WriteTag below need no check of
// their own for it.
com::ComPtr<tool::ICollection> RefreshedTags(tool::IPackage& package) {
  com::ComPtr<tool::IElement> element = package.get_Element();
  if (!element) Raise(kErrObjectNotSet);
  com::ComPtr<tool::ICollection> tags = element->get_TaggedValues();
  tags->Refresh();
  return tags;
}

// A null answer means the tag does not exist, which is a normal state: readers fall back to a
// default and WriteTag adds the tag.
com::ComPtr<tool::ITaggedValue> TagNamed(tool::ICollection& tags, const char* name) {
  return tags.GetByName(name).As<tool::ITaggedValue>();
}

// The first counter stands in only for a missing tag; a failed read raises instead of looking like
// a new counter.
std::string CounterText(tool::IPackage& package) {
  com::ComPtr<tool::ITaggedValue> tag = TagNamed(*RefreshedTags(package), kCounterTag);
  return tag ? tag->get_Value() : std::string(kFirstCounter);
}

}  // namespace

bool Package::GetPackageAutoIDEnable() {
  return Guard(Handler{"Package::GetPackageAutoIDEnable"}, false, [&] {
    // The root package answers true without looking at its tag, so a stored value has no effect
    // there.
    if (m_IsRootPackage) return true;
    com::ComPtr<tool::ITaggedValue> tag = TagNamed(*RefreshedTags(ToolPackage()), kEnableTag);
    return tag ? GlobalFunctions::StringToBool(tag->get_Value()) : false;
  });
}

std::string Package::GetPackageAutoIDCounter() {
  return Guard(Handler{"Package::GetPackageAutoIDCounter"}, std::string(),
               [&] { return CounterText(ToolPackage()); });
}

namespace {

// Writes one auto-ID tag, adding it when missing; a refused save raises with the tool's text.
void WriteTag(tool::IPackage& package, const char* name, const std::string& value) {
  com::ComPtr<tool::ICollection> tags = RefreshedTags(package);
  com::ComPtr<tool::ITaggedValue> tag = TagNamed(*tags, name);
  if (!tag) tag = tags->AddNew(name, "TaggedValue").As<tool::ITaggedValue>();
  if (!tag) Raise(kErrObjectNotSet);
  tag->put_Value(value);
  if (!tag->Update()) Raise(1, tag->GetLastError());
}

}  // namespace

bool Package::UpdatePackageAutoIDEnabled(bool bAutoIDEnable) {
  return Guard(Handler{"Package::UpdatePackageAutoIDEnabled"}, false, [&] {
    WriteTag(ToolPackage(), kEnableTag, GlobalFunctions::BoolToString(bAutoIDEnable));
    return true;
  });
}

// A failed write comes back as false here; SetAutoIDCounterPadded turns that into a raise for the
// callers that count.
bool Package::UpdatePackageAutoIDCounter(const std::string& sAutoIDCounter) {
  return Guard(Handler{"Package::UpdatePackageAutoCounter"}, false, [&] {
    WriteTag(ToolPackage(), kCounterTag, sAutoIDCounter);
    return true;
  });
}

void Package::SetAutoIDCounterPadded(int16_t width, int32_t value) {
  // A negative width cast to size_t would become a huge number, so widths of zero or less are
  // passed as 0.
  if (!UpdatePackageAutoIDCounter(FormatCounter(value, width > 0 ? static_cast<size_t>(width) : 0)))
    Raise(1, "The counter of package " + std::to_string(GetPackageTLID()) + " could not be stored");
}

// The counter is read without a handler: a read that failed must not restart the count.
std::string Package::CountUpAutoIDCounter() {
  // The new text keeps the length of the old one as its width: when the current text is "0041" and
  // the next number is 42, "0042" is stored.
  auto next = [](const std::string& current) {
    return FormatCounter(com::Variant(DrawCounter(current).next).ToInt32(), current.size());
  };
  com::ComPtr<tool::IElement> element = ToolPackage().get_Element();
  if (!element) Raise(kErrObjectNotSet);
  if (std::optional<std::string> drawn = TaggedCounter::Draw(element->get_ElementID(), kCounterTag, kFirstCounter, next))
    return *drawn;
  // No file to draw on: through the tool.
  std::string current = CounterText(ToolPackage());
  // The next number is stored before the current text is returned, so a failed store raises and
  // hands out nothing. With "0041" read and 42 next, "0042" is stored and "0041" is returned.
  CounterDraw draw = DrawCounter(current);
  SetAutoIDCounterPadded(static_cast<int16_t>(current.size()), com::Variant(draw.next).ToInt32());
  return current;
}

// The width survives the reset, so "0157" becomes "0001". This package comes first, then its
// children; a failure below raises and leaves the counters already reset as they are.
void Package::ResetAutoIDCounterRecursive() {
  SetAutoIDCounterPadded(static_cast<int16_t>(CounterText(ToolPackage()).size()), 1);
  ResetAutoIDCounterInList(ChildListOrRaise());
}

void Package::ResetAutoIDCounterInList(_ElementList& list) {
  ForEachChild(
      list,
      [&](Requirement& requirement) {
        // Requirements have no counter reset of their own and are only walked through. A missing
        // child list raises with the requirement's error, so that a part of the subtree is not
        // skipped silently.
        com::ComPtr<_ElementList> children = requirement.GetChildList();
        if (!children) Raise(kErrObjectNotSet, requirement.GetLastError());
        ResetAutoIDCounterInList(*children);
      },
      [&](Package& package) { package.ResetAutoIDCounterRecursive(); });
}

bool Package::ReAssignID() {
  ElementList& list = dynamic_cast<ElementList&>(ChildListOrRaise());
  bool done = list.ReAssignID();
  // The list's text is copied on success too, so an older error of this package does not linger.
  m_LastError.Set(list.GetLastError());
  return done;
}

}  // namespace tessaly
