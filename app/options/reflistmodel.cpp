/*
 * Holds the parts of the reference-list rules that do not depend on the buffer type: ordering,
 * name checks and thin calls into the data layer. The list template calls these for loading,
 * deleting, committing and cancelling.
 */
#include "options/reflistmodel.h"

#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "tessaly/refinfo.h"

namespace dorvane {

namespace {
constexpr int32_t kRefTypeNextItem = 0;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts as one.
size_t CharacterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}
}  // namespace

bool CompareTypeOrder(int32_t a, int32_t b) {
  // Testing a first makes two zeros equal, as a strict ordering for std::stable_sort requires; 3,
  // 0, 1 sorts to 1, 3, 0.
  if (a == 0) return false;
  if (b == 0) return true;
  return a < b;
}

NameCheck CheckNewEntryName(const std::vector<std::string>& existing, const std::string& name, size_t limit) {
  // Duplicates are tested first, so a name both repeated and too long is reported as Duplicate.
  for (const std::string& e : existing)
    if (valdo::text::EqualsNoCase(e, name)) return NameCheck::Duplicate;
  if (CharacterCount(name) > limit) return NameCheck::TooLong;
  return NameCheck::Ok;
}

uint32_t NameCheckMessage(NameCheck check) {
  switch (check) {
    case NameCheck::Duplicate: return 285;
    case NameCheck::TooLong: return 567;
    case NameCheck::PrefixHasSpace: return 731;
    case NameCheck::Ok: break;
  }
  return 0;
}

bool NamesEqual(const std::string& a, const std::string& b, bool ignoreCase) {
  return ignoreCase ? valdo::text::EqualsNoCase(a, b) : a == b;
}

namespace reflist {

std::string RefusalReason(tessaly::_RefInfo& refInfo) {
  std::string last = refInfo.GetLastError();
  return last.rfind("MSG:", 0) == 0 ? ResolveMessageKey(last) : std::string();
}

bool IsNotUsed(tessaly::_RefInfo& refInfo, int32_t kind, const std::string& name, std::string& reason) {
  if (refInfo.IsNotUseInfo(kind, name)) return true;
  reason = RefusalReason(refInfo);
  return false;
}

bool Commit(tessaly::_RefInfo& refInfo, int32_t kind, std::string& error) {
  if (refInfo.Update(kind)) return true;
  error = refInfo.GetLastError();
  return false;
}

// With no data-layer object the cancel succeeds.
bool Cancel(tessaly::_RefInfo* refInfo, int32_t kind) { return !refInfo || refInfo->Cancel(kind); }

valdo::com::ComPtr<valdo::com::IDispatch> First(tessaly::_RefInfo& refInfo, int32_t kind) {
  return refInfo.GetReferenceInfoObject(kind);
}

// Continues the walk that First began on the same object, so call First beforehand.
valdo::com::ComPtr<valdo::com::IDispatch> Next(tessaly::_RefInfo& refInfo) {
  return refInfo.GetReferenceInfoObject(kRefTypeNextItem);
}

}  // namespace reflist

}  // namespace dorvane
