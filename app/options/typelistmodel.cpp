#include "options/typelistmodel.h"

#include <algorithm>

#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "tessaly/refinfo.h"

namespace dorvane {

namespace {
constexpr int32_t kRefTypeNextItem = 0;

size_t CharacterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}
}  // namespace

bool CompareTypeOrder(int32_t a, int32_t b) {
  if (a == 0) return false;
  if (b == 0) return true;
  return a < b;
}

bool CompareTypeDataOrder(const COptionTypeData& a, const COptionTypeData& b) {
  return CompareTypeOrder(a.m_nOrder, b.m_nOrder);
}

NameCheck CheckNewEntryName(const std::vector<std::string>& existing, const std::string& name, size_t limit) {
  for (const std::string& e : existing)
    if (valdo::text::EqualsNoCase(e, name)) return NameCheck::Duplicate;
  if (CharacterCount(name) > limit) return NameCheck::TooLong;
  return NameCheck::Ok;
}

TypeListModel::TypeListModel() = default;
TypeListModel::~TypeListModel() = default;
TypeListModel::TypeListModel(TypeListModel&&) noexcept = default;
TypeListModel& TypeListModel::operator=(TypeListModel&&) noexcept = default;

const std::vector<std::string>& TypeListModel::ExtendedTypeNames() {
  static const std::vector<std::string> names = {
      "FunctionalRequirement",    "BusinessRequirement",       "UserRequirement",       "NonfunctionalRequirement",
      "ArchitecturalRequirement", "ImplementationRequirement", "RegulatoryRequirement", "SecurityRequirement"};
  return names;
}

void TypeListModel::Load(valdo::com::ComPtr<tessaly::_RefInfo> refInfo, bool sysml) {
  refInfo_ = std::move(refInfo);
  rows_.clear();
  extendedAllowed_ = !sysml;
  if (refInfo_) {
    for (auto o = refInfo_->GetReferenceInfoObject(kKind); o; o = refInfo_->GetReferenceInfoObject(kRefTypeNextItem)) {
      auto type = o.As<tessaly::_RequirementType>();
      if (!type) break;
      rows_.push_back(std::make_unique<COptionTypeData>(refInfo_, type));
      if (rows_.back()->m_strProfile == "TLREQ") extendedAllowed_ = false;
    }
  }
  std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return CompareTypeDataOrder(*a, *b); });
  changed_ = false;
}

std::vector<std::string> TypeListModel::Names() const {
  std::vector<std::string> names;
  for (const auto& r : rows_) names.push_back(r->m_strName);
  return names;
}

int TypeListModel::Find(const std::string& name, bool ignoreCase) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& n = rows_[static_cast<size_t>(i)]->m_strName;
    if (ignoreCase ? valdo::text::EqualsNoCase(n, name) : n == name) return i;
  }
  return -1;
}

int TypeListModel::SaveNew(const std::string& name, const std::string& description, const std::string& note,
                           NameCheck& check) {
  check = CheckNewEntryName(Names(), name, kNameLimit);
  if (check != NameCheck::Ok) return -1;
  auto buffer = std::make_unique<COptionTypeData>(refInfo_);
  buffer->m_nOrder = Count() + 1;
  buffer->m_strName = name;
  buffer->m_strDescription = description;
  buffer->m_strNote = note;
  buffer->Update();
  rows_.push_back(std::move(buffer));
  changed_ = true;
  return Count() - 1;
}

void TypeListModel::SaveRow(int index, const std::string& description, const std::string& note) {
  COptionTypeData& row = *rows_[static_cast<size_t>(index)];
  row.m_strDescription = description;
  row.m_strNote = note;
  row.Update();
  changed_ = true;
}

bool TypeListModel::Delete(int index, std::string& reason) {
  COptionTypeData& row = *rows_[static_cast<size_t>(index)];
  if (!refInfo_->IsNotUseInfo(kKind, row.m_strName)) {
    std::string last = refInfo_->GetLastError();
    reason = last.rfind("MSG:", 0) == 0 ? ResolveMessageKey(last) : std::string();
    return false;
  }
  row.m_bDeleted = true;
  row.Update();
  rows_.erase(rows_.begin() + index);
  changed_ = true;
  return true;
}

bool TypeListModel::Move(int index, int delta) {
  int to = index + delta;
  if (index < 0 || index >= Count() || to < 0 || to >= Count()) return false;
  std::swap(rows_[static_cast<size_t>(index)], rows_[static_cast<size_t>(to)]);
  changed_ = true;
  return true;
}

int TypeListModel::AddExtendedTypes() {
  int added = 0;
  const auto& names = ExtendedTypeNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (Find(names[i], true) >= 0) continue;
    auto buffer = std::make_unique<COptionTypeData>(refInfo_);
    buffer->m_strName = names[i];
    buffer->m_strStereotype = "TLREQ::" + names[i];
    buffer->m_strDescription = names[i];
    buffer->m_nOrder = static_cast<int32_t>(i);
    buffer->Update();
    rows_.push_back(std::move(buffer));
    ++added;
  }
  changed_ = true;
  extendedAllowed_ = false;
  return added;
}

std::string TypeListModel::Renumber() {
  std::string firstError;
  for (int i = 0; i < Count(); ++i) {
    COptionTypeData& row = *rows_[static_cast<size_t>(i)];
    row.m_nOrder = i + 1;
    if (!row.Update() && firstError.empty()) firstError = row.GetLastError();
  }
  return firstError;
}

bool TypeListModel::Commit(std::string& error) {
  if (!refInfo_->Update(kKind)) {
    error = refInfo_->GetLastError();
    return false;
  }
  changed_ = false;
  return true;
}

bool TypeListModel::Cancel() { return !refInfo_ || refInfo_->Cancel(kKind); }

}  // namespace dorvane
