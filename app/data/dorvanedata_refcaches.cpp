// CDorvaneData: the caches of the open project's categories, types and statuses, the option
// status colours, and the status options handed to the library.
#include <algorithm>
#include <cstdlib>

#include "data/dorvanedata.h"
#include "data/managercall.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_RefInfo;
using tessaly::_TLManager;

namespace {

// The status options the library keeps for itself, in the order it is given them.
constexpr const char* kStatusOptionKeys[] = {"ApproveStatus", "FinishStatus", "InitialStatus",
                                             "InitialVersion", "InitialPhase", "InitialType"};

// Statuses and types by position, with position 0 (none given) after every other.
template <class T>
void SortByPosition(std::vector<com::ComPtr<T>>& items) {
  // Each position is read once into a key, so sorting makes no further calls on the objects. The
  // items are moved out here and moved back in order below.
  std::vector<std::pair<int32_t, com::ComPtr<T>>> keyed;
  keyed.reserve(items.size());
  for (auto& item : items) keyed.emplace_back(item->get_Tpos(), std::move(item));
  // The stable sort keeps items with equal positions in the order the library gave them: positions
  // 3, 0, 1, 0 end as 1, 3, 0, 0.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // With a zero on either side, a goes first only if b alone is the zero. Two zeros count as
    // equal, which the sort's ordering rule requires.
    if (a.first == 0 || b.first == 0) return a.first != 0 && b.first == 0;
    return a.first < b.first;
  });
  for (size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

// A colour too light to read on white: each byte halved.
uint32_t ReadableStatusColor(int32_t color) {
  // Red is the low byte, then green, then blue. White (255 each, sum 765) becomes 127 each, while
  // 200, 200, 112 (sum 512) is still returned unchanged.
  uint32_t c = static_cast<uint32_t>(color);
  uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (r + g + b <= 512) return c;
  return (b / 2) * 65536 + (g / 2) * 256 + r / 2;
}

// Only decimal digits are read; text that does not start with a number gives 0, which is black.
uint32_t ColorOption(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)); }

}  // namespace

// The first request names the kind and the later ones ask for the next item, so the library holds
// the place in the list. An object that does not offer T ends the list just as a null one does.
template <class T>
std::vector<com::ComPtr<T>> CDorvaneData::ReadReferenceObjects(int32_t kind) {
  if (!m_pRefInfo) throw DataCallError(com::E_POINTER, "No reference data", _RefInfo::kIID);
  std::vector<com::ComPtr<T>> items;
  for (int32_t next = kind;; next = tessaly::RefTypeNextItem) {
    com::ComPtr<com::IDispatch> object =
        CallDataLayer(_RefInfo::kIID, [&] { return m_pRefInfo->GetReferenceInfoObject(next); });
    com::ComPtr<T> item = object ? object.template As<T>() : com::ComPtr<T>();
    if (!item) return items;
    items.push_back(std::move(item));
  }
}

void CDorvaneData::LoadRequirementCategories() {
  auto categories = ReadReferenceObjects<tessaly::_RequirementCategory>(tessaly::RefTypeRequirementCategory);
  struct Row {
    std::string name, objectType;
    int icon;
  };
  // The rows are read completely before any cache is cleared, so an exception during the reading
  // leaves the former caches whole.
  std::vector<Row> rows;
  rows.reserve(categories.size());
  CallDataLayer(tessaly::_RequirementCategory::kIID, [&] {
    for (auto& c : categories) rows.push_back({c->get_Name(), c->get_ObjectType(), c->get_IconID()});
  });
  m_aCategoryNames.clear();
  m_mapCategoryIndex.clear();
  m_mapCategoryIcon.clear();
  m_mapCategoryObjectTypes.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    m_aCategoryNames.push_back(rows[i].name);
    // The index is the place in m_aCategoryNames. If a name comes twice, the list keeps both, but
    // the maps keep the later index and icon.
    m_mapCategoryIndex[rows[i].name] = static_cast<int>(i);
    m_mapCategoryIcon[rows[i].name] = rows[i].icon;
    m_mapCategoryObjectTypes[rows[i].objectType] = 1;
  }
  m_session.m_bNewCategoryMenuOutOfDate = true;
}

void CDorvaneData::LoadRequirementTypes() {
  auto types = ReadReferenceObjects<tessaly::_RequirementType>(tessaly::RefTypeRequirementType);
  std::vector<std::string> names;
  CallDataLayer(tessaly::_RequirementType::kIID, [&] {
    // Sorting asks every object for its position, so it runs inside the data-layer call like the
    // reading of the names.
    SortByPosition(types);
    for (auto& t : types) names.push_back(t->get_Name());
  });
  m_aTypeNames = std::move(names);
}

void CDorvaneData::LoadRequirementStatuses() {
  auto statuses = ReadReferenceObjects<tessaly::_RequirementStatus>(tessaly::RefTypeRequirementStatus);
  std::vector<std::pair<std::string, int32_t>> rows;
  CallDataLayer(tessaly::_RequirementStatus::kIID, [&] {
    SortByPosition(statuses);
    for (auto& s : statuses) rows.emplace_back(s->get_Name(), s->get_Color());
  });
  m_aStatusNames.clear();
  m_mapStatusColor.clear();
  for (const auto& [name, color] : rows) {
    m_aStatusNames.push_back(name);
    m_mapStatusColor[name] = ReadableStatusColor(color);
  }
}

void CDorvaneData::LoadStatusColors() {
  // The keys are status names taken from the options, so the options must be final first. If both
  // options name one status, the approved colour is written last and stays.
  m_mapSpecialStatusColor.clear();
  m_mapSpecialStatusColor[m_session.Option("FinishStatus")] = ColorOption(m_session.Option("ConsideredColor"));
  m_mapSpecialStatusColor[m_session.Option("ApproveStatus")] = ColorOption(m_session.Option("ApprovedColor"));
}

bool CDorvaneData::ApplyStatusSettings(bool updateAllItems) {
  for (const char* key : kStatusOptionKeys) {
    std::string value = m_session.Option(key);
    Call([&](_TLManager& m) { return m.SetOption(key, value); });
  }
  // The items are updated only after all the options have been handed over, so the library works
  // with the new values.
  if (updateAllItems) Call([](_TLManager& m) { return m.StatusChangeAllItem(); });
  return true;
}

}  // namespace dorvane
