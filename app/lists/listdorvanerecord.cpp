/*
 * Supplies the defaults a list row falls back on, the optional check cell in front of its column
 * cells, and the way its properties are opened. Concrete rows override the getters, and
 * OpenProperties passes on whatever handles those return, 0 by default.
 */
#include "lists/listdorvanerecord.h"

#include "data/columns/attributelist.h"
#include "lists/listcheckcells.h"
#include "lists/listservices.h"
#include "shell/dorvanehint.h"

namespace dorvane {

CListDorvaneRecord::CListDorvaneRecord(const ListServices& services, CAttributeList* attributes)
    : m_pAttributeList(attributes), services_(services) {}

CListDorvaneRecord::~CListDorvaneRecord() = default;

void CListDorvaneRecord::DeleteRecords(const std::vector<CListDorvaneRecord*>&) {}
void CListDorvaneRecord::EditAttributes(const std::vector<CListDorvaneRecord*>&) {}
void CListDorvaneRecord::Refresh() {}
void CListDorvaneRecord::RefreshStatus() {}
void CListDorvaneRecord::OnPropertyChanged() {}
std::string CListDorvaneRecord::GetItemText(const CAttributeItem&) const { return {}; }
int32_t CListDorvaneRecord::GetLocateId() const { return 0; }
int32_t CListDorvaneRecord::GetElementId() const { return 0; }
int32_t CListDorvaneRecord::GetRequirementId() const { return 0; }
RowContextMenu CListDorvaneRecord::GetContextMenu(bool) const { return {}; }

void CListDorvaneRecord::CreateItems() {
  removeAllItems();
  // Reset on each call, because cells can be made again after the option has changed and column
  // cells then start at another index.
  firstColumnItem_ = 0;
  if (HasCheckCell()) {
    add<CListRecordItemCheckBox>();
    firstColumnItem_ = 1;
  }
}

bool CListDorvaneRecord::HasCheckCell() const {
  // A row without an attribute list gets no check cell, and the option is read for requirement
  // lists only.
  return m_pAttributeList && m_pAttributeList->IsRequirementList() && services_.OptionIsTrue("ListCheckBox");
}

void CListDorvaneRecord::OpenProperties(QObject* view) {
  if (services_.threePane && services_.threePane()) {
    CDorvaneHint hint;
    hint.SetValue(GetRequirementId());
    // The value carries the requirement and the parameter the element; receivers depend on this
    // order.
    hint.SetParam(GetElementId());
    if (services_.broadcast) services_.broadcast(nullptr, hint::kOpenAtAttachedItem, hint);
    (void)view;
    return;
  }
  if (services_.openRequirementWindow) services_.openRequirementWindow(GetRequirementId(), GetElementId());
}

}  // namespace dorvane
