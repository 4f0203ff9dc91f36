/*
 * Edits the requirement types in buffers that write themselves to the reference data through
 * Update(), so a change made here does not wait for a later save. Load fills the rows and decides
 * whether the extended types may be offered; adding them withdraws the offer.
 */
#include "options/typelistmodel.h"

#include "tessaly/refinfo.h"

namespace dorvane {

bool CompareTypeDataOrder(const COptionTypeData& a, const COptionTypeData& b) {
  return CompareTypeOrder(a.m_nOrder, b.m_nOrder);
}

TypeListModel::TypeListModel() : RefListModel(kKind) {}

const std::vector<std::string>& TypeListModel::ExtendedTypeNames() {
  static const std::vector<std::string> names = {
      "FunctionalRequirement",    "BusinessRequirement",       "UserRequirement",       "NonfunctionalRequirement",
      "ArchitecturalRequirement", "ImplementationRequirement", "RegulatoryRequirement", "SecurityRequirement"};
  return names;
}

void TypeListModel::Load(valdo::com::ComPtr<tessaly::_RefInfo> refInfo, bool sysml) {
  extendedAllowed_ = !sysml;
  // The flag is set before the rows are read because the callback can only turn it off: a single
  // row of the TLREQ profile is enough.
  LoadRows<tessaly::_RequirementType>(std::move(refInfo), true, [this](auto ref, auto type) {
    auto buffer = std::make_unique<COptionTypeData>(ref, type);
    if (buffer->m_strProfile == "TLREQ") extendedAllowed_ = false;
    return buffer;
  });
}

int TypeListModel::SaveNew(const std::string& name, const std::string& description, const std::string& note,
                           NameCheck& check) {
  // The check comes before the buffer is made, so a refused name leaves neither a row nor an entry
  // in the reference data.
  check = CheckNewEntryName(Names(), name, kNameLimit);
  if (check != NameCheck::Ok) return -1;
  auto buffer = std::make_unique<COptionTypeData>(refInfo_);
  buffer->m_nOrder = Count() + 1;
  buffer->m_strName = name;
  buffer->m_strDescription = description;
  buffer->m_strNote = note;
  buffer->Update();
  return Append(std::move(buffer));
}

// Name and order stay as they are. The index must be that of an existing row.
void TypeListModel::SaveRow(int index, const std::string& description, const std::string& note) {
  COptionTypeData& row = MutableRow(index);
  row.m_strDescription = description;
  row.m_strNote = note;
  row.Update();
  MarkChanged();
}

int TypeListModel::AddExtendedTypes() {
  int added = 0;
  const auto& names = ExtendedTypeNames();
  for (size_t i = 0; i < names.size(); ++i) {
    // Types already listed are skipped, so with three of the eight present, five are added.
    if (Find(names[i], true) >= 0) continue;
    auto buffer = std::make_unique<COptionTypeData>(refInfo_);
    // These names do not go through CheckNewEntryName; "FunctionalRequirement" alone has 21
    // characters, against a kNameLimit of 12.
    buffer->m_strName = names[i];
    buffer->m_strStereotype = "TLREQ::" + names[i];
    buffer->m_strDescription = names[i];
    buffer->m_nOrder = static_cast<int32_t>(i);
    buffer->Update();
    Append(std::move(buffer));
    ++added;
  }
  MarkChanged();
  extendedAllowed_ = false;
  return added;
}

}  // namespace dorvane
