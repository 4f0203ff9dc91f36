#include "data/attributevalues.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/userattributes.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/com/variant.h"
#include "resources/stringtable.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace {

// Half a second as a fraction of a day.
constexpr double kHalfSecond = 5.787037037037037e-6;
constexpr double kSecondsPerDay = 86400.0;

std::unordered_map<std::string, int>& LevelTable() {
  static std::unordered_map<std::string, int> table;
  return table;
}

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int CompareText(std::string_view a, std::string_view b) {
  // By UTF-16 code units. Below U+E000 the UTF-8 bytes order alike, so only texts with
  // such characters pay for the conversion.
  auto plain = [](std::string_view t) {
    return std::none_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xEE; });
  };
  if (plain(a) && plain(b)) return Sign(static_cast<double>(a.compare(b)));
  const std::u16string ua = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())).toStdU16String();
  const std::u16string ub = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())).toStdU16String();
  return Sign(static_cast<double>(ua.compare(ub)));
}

int CompareInteger(std::string_view a, std::string_view b) {
  const int32_t x = ReadInteger32(a), y = ReadInteger32(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareDecimal(std::string_view a, std::string_view b) {
  return Sign(std::atof(std::string(a).c_str()) - std::atof(std::string(b).c_str()));
}

bool ParseDateTime(std::string_view text, double& value) {
  if (text.empty()) return false;
  if (valdo::com::ParseOleDate(text, value)) return true;
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (const QLocale& locale : {QLocale::system(), QLocale::c()}) {
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
      QDateTime t = locale.toDateTime(q, format);
      if (!t.isValid()) {
        const QDate d = locale.toDate(q, format);
        if (d.isValid()) t = QDateTime(d, QTime(0, 0));
      }
      if (t.isValid()) {
        const QDate d = t.date();
        const QTime tm = t.time();
        value = valdo::com::OleDateFromParts(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second());
        return true;
      }
    }
  }
  return false;
}

// An OLE date below zero counts its whole days backwards and its time of day forwards.
double LinearDays(double x) { return x > -kHalfSecond ? x : 2 * std::ceil(x) - x; }

int CompareDateTime(std::string_view a, std::string_view b) {
  double x = 0, y = 0;
  const bool va = ParseDateTime(a, x), vb = ParseDateTime(b, y);
  if (!va && !vb) return 0;
  if (!va) return 1;
  if (!vb) return -1;
  // Whole seconds: "closer than half a second" would not be transitive, and sorting needs
  // an order that is.
  const long long sx = std::llround(LinearDays(x) * kSecondsPerDay);
  const long long sy = std::llround(LinearDays(y) * kSecondsPerDay);
  return sx < sy ? -1 : (sx > sy ? 1 : 0);
}

int PositionIn(const std::vector<std::string>& names, std::string_view text) {
  auto it = std::find(names.begin(), names.end(), text);
  return static_cast<int>(it - names.begin());
}

int32_t KindOfAttribute(const AttributeValueSources& sources, int32_t id) {
  switch (id) {
    case 177: {
      if (!sources.data || !sources.data->m_pRequirementAttributeFactory) return sortkind::kText;
      const CAttributeItem* item = sources.data->m_pRequirementAttributeFactory->AllItems().GetAttrByID(177);
      const int32_t mode = item ? item->GetSortMode() : 0;
      return mode == 0 ? sortkind::kText : mode;
    }
    case 178: case 185: case 220: case 221: case 222: case 344: case 364: case 365: case 371:
      return sortkind::kText;
    case 179: case 223: case 224: case 225:
      return sortkind::kLevel;
    case 180: case 218: case 652:
      return sortkind::kListOrder + id;
    case 181: case 217: case 244: case 374: case 379:
      return sortkind::kDecimal;
    case 182: case 183: case 184:
      return sortkind::kDateTime;
    default:
      break;
  }
  const CUserAttribute* user =
      sources.session && sources.session->m_pUserAttributes ? sources.session->m_pUserAttributes->Find(id) : nullptr;
  if (user && user->GetKind() == 2) return sortkind::kInteger;
  if (user && user->GetKind() == 512) return sortkind::kDecimal;
  return sortkind::kText;
}

}  // namespace

void ResetLevelTableForTests() { LevelTable().clear(); }

int32_t ReadInteger32(std::string_view text) {
  const long long v = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

int GetLevelValue(const AttributeValueSources& sources, std::string_view text) {
  auto& table = LevelTable();
  if (table.empty()) {
    table["High"] = 3;
    table["Medium"] = 2;
    table["Low"] = 1;
    if (sources.data) {
      const auto& names = sources.data->m_aPriorityNames;
      const int n = static_cast<int>(names.size());
      for (int i = 0; i < n; ++i) table[names[static_cast<size_t>(i)]] = n - i;
    }
  }
  auto it = table.find(std::string(text));
  return it == table.end() ? 0 : it->second;
}

int32_t ParseLeadingInteger(std::string_view text) {
  size_t start = text.find_first_of("0123456789");
  if (start == std::string_view::npos) return 0;
  long long value = 0;
  for (size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) {
      value = static_cast<long long>(INT_MAX) + 1;
      break;
    }
  }
  const bool negative = start > 0 && text[start - 1] == '-';
  if (negative) return static_cast<int32_t>(std::max<long long>(-value, INT_MIN));
  return static_cast<int32_t>(std::min<long long>(value, INT_MAX));
}

std::unique_ptr<CalcValues> GetPriorityValueVariables(const AttributeValueSources& sources,
                                                      tessaly::_Requirement* requirement) {
  auto table = std::make_unique<CalcValues>();
  if (!requirement) return table;
  CalcValues& t = *table;
  t[ResourceString(179)] = GetLevelValue(sources, requirement->get_Priority());
  t[ResourceString(181)] = requirement->get_WorkAmount();
  t[ResourceString(223)] = GetLevelValue(sources, requirement->get_Difficulty());
  t[ResourceString(224)] = GetLevelValue(sources, requirement->get_Stability());
  t[ResourceString(225)] = GetLevelValue(sources, requirement->get_RiskLevel());
  if (sources.session && sources.session->m_pUserAttributes) {
    const CUserAttributes& users = *sources.session->m_pUserAttributes;
    for (int i = 0; i < users.GetCount(); ++i) {
      const CUserAttribute* a = users.GetAt(i);
      if (a->GetKind() == 2 || a->GetKind() == 4)
        t[a->GetName()] = ParseLeadingInteger(requirement->GetExtendedAttribute(a->GetName()));
    }
  }
  AddCalculatedUserAttributes(sources, t);
  return table;
}

void AddCalculatedUserAttributes(const AttributeValueSources& sources, CalcValues& table) {
  if (!sources.data || !sources.data->m_pRequirementAttributeFactory) return;
  if (!sources.session || !sources.session->m_pUserAttributes) return;
  const CAttributeList& all = sources.data->m_pRequirementAttributeFactory->AllItems();
  const CUserAttributes& users = *sources.session->m_pUserAttributes;
  for (int i = 0; i < users.GetCount(); ++i) {
    const CUserAttribute* a = users.GetAt(i);
    if (a->GetKind() != 512 || !all.HasAttr(a->GetId())) continue;
    table[a->GetName()] = all.GetAttrByID(a->GetId())->Calculate(table);
  }
}

int32_t ResolveSortKind(const AttributeValueSources& sources, int32_t id, int32_t kind) {
  return kind == sortkind::kByAttribute ? KindOfAttribute(sources, id) : kind;
}

int CompareAttributeValues(const AttributeValueSources& sources, int32_t id, std::string_view a,
                           std::string_view b, int32_t kind) {
  kind = ResolveSortKind(sources, id, kind);
  switch (kind) {
    case sortkind::kText:
      return CompareText(a, b);
    case sortkind::kInteger:
      return CompareInteger(a, b);
    case sortkind::kLevel:
      return GetLevelValue(sources, b) - GetLevelValue(sources, a);
    case sortkind::kDateTime:
      return CompareDateTime(a, b);
    case sortkind::kDecimal:
      return CompareDecimal(a, b);
    case sortkind::kListOrder + 180:
      return sources.data ? PositionIn(sources.data->m_aStatusNames, a) - PositionIn(sources.data->m_aStatusNames, b) : 0;
    case sortkind::kListOrder + 218:
      return sources.data ? PositionIn(sources.data->m_aTypeNames, a) - PositionIn(sources.data->m_aTypeNames, b) : 0;
    case sortkind::kListOrder + 652: {
      if (!sources.data) return 0;
      const auto& map = sources.data->m_mapCategoryIndex;
      auto pos = [&](std::string_view t) {
        auto it = map.find(std::string(t));
        return it == map.end() ? 0 : it->second;
      };
      return pos(a) - pos(b);
    }
    default:
      return 0;
  }
}

}  // namespace dorvane
