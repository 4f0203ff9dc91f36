/*
 * Turns the fields of a status into edit buffers and hands them to the shared list model, which
 * keeps the rows.
 */
#include "options/statuslistmodel.h"

#include "tessaly/refinfo.h"

namespace dorvane {

bool CompareStatusDataOrder(const COptionTypeStatusData& a, const COptionTypeStatusData& b) {
  return CompareTypeOrder(a.m_nOrder, b.m_nOrder);
}

bool CompareStatusObjectOrder(tessaly::_RequirementStatus& a, tessaly::_RequirementStatus& b) {
  return CompareTypeOrder(a.get_Tpos(), b.get_Tpos());
}

StatusListModel::StatusListModel() : RefListModel(kKind) {}

void StatusListModel::Load(valdo::com::ComPtr<tessaly::_RefInfo> refInfo) {
  LoadRows<tessaly::_RequirementStatus>(std::move(refInfo), true, [](auto ref, auto status) {
    return std::make_unique<COptionTypeStatusData>(ref, status);
  });
}

int StatusListModel::SaveNew(const std::string& name, const std::string& description, uint32_t color,
                             NameCheck& check) {
  // The name is checked before a buffer is made, so a refusal leaves the list as it was.
  check = CheckNewEntryName(Names(), name, kNameLimit);
  if (check != NameCheck::Ok) return -1;
  auto buffer = std::make_unique<COptionTypeStatusData>(refInfo_);
  // The new status goes last: with three rows it gets order 4.
  buffer->m_nOrder = Count() + 1;
  buffer->m_strName = name;
  buffer->m_strDescription = description;
  buffer->m_nColor = color;
  // Update comes before Append, so a buffer whose update throws never becomes a row.
  buffer->Update();
  return Append(std::move(buffer));
}

// Takes no name, because a stored status keeps the one it was created with.
void StatusListModel::SaveRow(int index, const std::string& description, uint32_t color) {
  COptionTypeStatusData& row = MutableRow(index);
  row.m_strDescription = description;
  row.m_nColor = color;
  row.Update();
  MarkChanged();
}

}  // namespace dorvane
