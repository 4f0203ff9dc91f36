/*
 * Turns attribute texts into typed sort keys, and computes the numeric variables that calculated
 * user attributes work with. For sorting, the attribute's id is first resolved to a sort kind, the
 * kind then decides how the text is read, and the resulting keys are compared directly or first by
 * a 64-bit prefix. For calculation, levels, work amount and user numbers go into a table by name
 * before the calculated attributes are added to it. Both paths share one process-wide table of
 * level names.
 */
#include "data/attributevalues.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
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

// Created at first use and shared by all callers, whatever sources they pass.
std::unordered_map<std::string, int>& LevelTable() {
  static std::unordered_map<std::string, int> table;
  return table;
}

// Bytes that order as the text's UTF-16 code units. Below U+E000 UTF-8 orders alike; the
// lead bytes of U+E000 to U+FFFF move above those of the characters beyond U+FFFF, which
// UTF-16 (as surrogates) puts below them.
std::string TextSortBytes(std::string_view t) {
  // 0xEE is the lead byte of U+E000, and UTF-8 continuation bytes end at 0xBF, so valid text
  // without a byte from 0xEE up already sorts correctly and is copied as it is.
  const bool plain =
      std::none_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xEE; });
  if (plain) return std::string(t);
  // The round trip through QString replaces malformed sequences, so the shift below works on valid
  // UTF-8 only.
  std::string bytes = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).toUtf8().toStdString();
  for (char& c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // 0xEE becomes 0xF5 and 0xEF becomes 0xF6, just above 0xF4, the highest lead byte of valid
    // UTF-8. U+FF21 (lead byte 0xEF) thus sorts after U+1F600 (lead byte 0xF0).
    if (u == 0xEE || u == 0xEF) c = static_cast<char>(u + 7);
  }
  return bytes;
}

// Digits only, at most nine of them (no overflow); the position after them.
bool ReadDigits(std::string_view t, size_t& pos, int& value) {
  const size_t start = pos;
  value = 0;
  while (pos < t.size() && pos - start < 10 && t[pos] >= '0' && t[pos] <= '9') value = value * 10 + (t[pos++] - '0');
  return pos > start && pos - start <= 9;
}

// The C library's reading of a decimal number; plain digits (a minus, digits, a point and
// digits) are read without it, as the same correctly rounded value.
double ReadDecimal(std::string_view t) {
  size_t i = t.empty() || t[0] != '-' ? 0 : 1;
  const size_t start = i;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] == '.' && !point) point = true;
    else if (t[i] < '0' || t[i] > '9') break;
  }
  double value = 0;
  // The short way needs the whole text scanned and a digit at both ends; i > start comes first
  // because it guards the two index reads. "-12.5" passes, while "1e3", "+5", "7 h" and the empty
  // text go to atof, which gives 1000, 5, 7 and 0.
  if (i == t.size() && i > start && t[i - 1] != '.' && t[start] != '.' &&
      std::from_chars(t.data(), t.data() + t.size(), value).ec == std::errc())
    return value;
  return std::atof(std::string(t).c_str());
}

// By the Gregorian rule 2000 is a leap year and 1900 is not.
bool IsLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// The plain "year/month/day[ hour:minute[:second]]" form (or with '-') without the C
// library's scanning, which would cost more than the sort. Anything else, and any value out
// of range, is left to the full reading, so both agree.
bool ParsePlainDate(std::string_view t, double& value) {
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!ReadDigits(t, pos, y) || pos >= t.size()) return false;
  const char sep = t[pos++];
  // The separator found here must also stand before the day, so "2024/2-9" is not a plain date.
  if (sep != '-' && sep != '/') return false;
  if (!ReadDigits(t, pos, mo) || pos >= t.size() || t[pos++] != sep || !ReadDigits(t, pos, d)) return false;
  if (pos < t.size()) {
    // Hour and minute come together or not at all, and seconds may be left out: "2024/2/29 9:05"
    // reads with s = 0.
    if (t[pos++] != ' ' || !ReadDigits(t, pos, h) || pos >= t.size() || t[pos++] != ':' || !ReadDigits(t, pos, mi))
      return false;
    if (pos < t.size() && (t[pos++] != ':' || !ReadDigits(t, pos, s) || pos != t.size())) return false;
  }
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it serves as an index into kMonthDays. "3/4/2024" reads as year 3,
  // month 4, day 2024 and is refused by the day check below, which leaves it to the full reading.
  if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return false;
  if (d > kMonthDays[mo - 1] + (mo == 2 && IsLeapYear(y) ? 1 : 0)) return false;
  value = valdo::com::OleDateFromParts(y, mo, d, h, mi, s);
  return true;
}

// Tries the readings from the cheapest to the most tolerant, and the first that succeeds decides
// the value.
bool ParseDateTime(std::string_view text, double& value) {
  if (text.empty()) return false;
  if (ParsePlainDate(text, value)) return true;
  if (valdo::com::ParseOleDate(text, value)) return true;
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The system locale goes before the C locale, so a text that both can read is taken the user's
  // way.
  for (const QLocale& locale : {QLocale::system(), QLocale::c()}) {
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
      QDateTime t = locale.toDateTime(q, format);
      if (!t.isValid()) {
        // A date without a time is accepted as midnight of that day.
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

// The first of equal names counts. An unknown text gets names.size(), one past the last position,
// and so a higher number than every listed name.
int PositionIn(const std::vector<std::string>& names, std::string_view text) {
  auto it = std::find(names.begin(), names.end(), text);
  return static_cast<int>(it - names.begin());
}

// Built-in ids have fixed kinds, except 177, whose attribute item carries its own sort mode; other
// ids are looked up among the user attributes.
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
      // The id is added to the base so that MakeAttributeSortKey can tell which list to search:
      // statuses for 180, types for 218, categories for 652.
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
  // User attributes of other kinds sort as text, including kind 4, although
  // GetPriorityValueVariables reads a number from those.
  if (user && user->GetKind() == 2) return sortkind::kInteger;
  if (user && user->GetKind() == 512) return sortkind::kDecimal;
  return sortkind::kText;
}

}  // namespace

void ResetLevelTableForTests() { LevelTable().clear(); }

// The number must begin the text, after optional blanks: "12 days" gives 12 and "No. 7" gives 0.
// Larger values are clamped, so "3000000000" gives 2147483647.
int32_t ReadInteger32(std::string_view text) {
  const long long v = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

int GetLevelValue(const AttributeValueSources& sources, std::string_view text) {
  auto& table = LevelTable();
  // Filled only while empty, so the sources of the first call decide the levels until the table is
  // cleared.
  if (table.empty()) {
    table["High"] = 3;
    table["Medium"] = 2;
    table["Low"] = 1;
    if (sources.data) {
      const auto& names = sources.data->m_aPriorityNames;
      const int n = static_cast<int>(names.size());
      // The first name ranks highest: four names get 4, 3, 2 and 1. A name spelled like one of the
      // three built-in ones replaces its value, and the other built-in ones stay.
      for (int i = 0; i < n; ++i) table[names[static_cast<size_t>(i)]] = n - i;
    }
  }
  auto it = table.find(std::string(text));
  // Known names get at least 1, so an unknown text ranks below them all.
  return it == table.end() ? 0 : it->second;
}

// Takes the first run of digits anywhere in the text, negative when a minus stands directly before
// it: "ABC-12x" gives -12.
int32_t ParseLeadingInteger(std::string_view text) {
  size_t start = text.find_first_of("0123456789");
  if (start == std::string_view::npos) return 0;
  long long value = 0;
  for (size_t i = start; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) {
      // One above INT_MAX is enough to stop at: negated it is exactly INT_MIN, and the positive
      // branch cuts it to INT_MAX. Stopping here also keeps a long run of digits from overflowing
      // value.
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
  // Without a requirement the caller gets an empty table, not a null pointer.
  if (!requirement) return table;
  CalcValues& t = *table;
  // Variable names are resource texts, so they follow the string table. A user attribute of the
  // same name, written later, replaces the built-in value.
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
  // Has to come last, because the calculation is handed the values gathered above.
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
    // HasAttr is asked first because the result of GetAttrByID is dereferenced without a check.
    if (a->GetKind() != 512 || !all.HasAttr(a->GetId())) continue;
    // Each result joins the table at once, so a calculated attribute is given the results of those
    // before it in the list, but not of those after it.
    table[a->GetName()] = all.GetAttrByID(a->GetId())->Calculate(table);
  }
}

// A kind other than kByAttribute passes through unchanged, so a caller can resolve once and reuse
// the result for many texts.
int32_t ResolveSortKind(const AttributeValueSources& sources, int32_t id, int32_t kind) {
  return kind == sortkind::kByAttribute ? KindOfAttribute(sources, id) : kind;
}

AttributeSortKey MakeAttributeSortKey(const AttributeValueSources& sources, int32_t id, std::string_view text,
                                      int32_t kind) {
  AttributeSortKey key;
  key.kind = ResolveSortKind(sources, id, kind);
  switch (key.kind) {
    case sortkind::kText:
      key.text = TextSortBytes(text);
      break;
    case sortkind::kInteger:
      key.number = ReadInteger32(text);
      break;
    case sortkind::kLevel:
      key.number = GetLevelValue(sources, text);
      break;
    case sortkind::kDateTime: {
      double day = 0;
      // An OLE date of -1.25 means a quarter day into the day before day zero; LinearDays makes it
      // -0.75, which is -64800 seconds. An unreadable date stays invalid.
      key.valid = ParseDateTime(text, day);
      // Whole seconds: "closer than half a second" would not be transitive, and sorting
      // needs an order that is.
      if (key.valid) key.number = std::llround(LinearDays(day) * kSecondsPerDay);
      break;
    }
    case sortkind::kDecimal:
      key.decimal = ReadDecimal(text);
      break;
    case sortkind::kListOrder + 180:
      if (sources.data) key.number = PositionIn(sources.data->m_aStatusNames, text);
      break;
    case sortkind::kListOrder + 218:
      if (sources.data) key.number = PositionIn(sources.data->m_aTypeNames, text);
      break;
    case sortkind::kListOrder + 652:
      if (sources.data) {
        const auto& map = sources.data->m_mapCategoryIndex;
        auto it = map.find(std::string(text));
        // An unknown category gets 0, unlike an unknown status or type, which gets the position
        // past the end of its list.
        key.number = it == map.end() ? 0 : it->second;
      }
      break;
    default:
      break;
  }
  return key;
}

// Gives a number for a fast first comparison. Different prefixes settle the order; equal ones do
// not mean equal keys, so the full keys must then be compared.
bool AttributeSortKeyPrefix(const AttributeSortKey& key, uint64_t& prefix) {
  switch (key.kind) {
    case sortkind::kText:
      // The first eight bytes, big-endian, a short text padded with zeros: the bytes compare
      // unsigned, and a text sorts before any longer one it begins.
      prefix = 0;
      // "AB" gives 0x4142000000000000. "Requirement 1" and "Requirement 2" share their first eight
      // bytes and so their prefix.
      for (size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < key.text.size() ? static_cast<unsigned char>(key.text[i]) : 0u);
      return true;
    // Flipping the sign bit makes negative numbers sort below positive ones when compared
    // unsigned: -1 gives 0x3FFFFFFFFFFFFFFF and 0 gives 0x4000000000000000. Because of the dropped
    // bit, 0 and 1 share a prefix.
    case sortkind::kInteger:
    case sortkind::kDateTime:
      // Invalid keys last; the low bit dropped to leave room for them.
      prefix = key.valid ? (static_cast<uint64_t>(key.number) ^ (uint64_t{1} << 63)) >> 1 : UINT64_MAX;
      return true;
    // Levels, decimals and list positions have no prefix; prefix is left untouched and the caller
    // compares the full keys.
    default:
      return false;
  }
}

int CompareAttributeValues(const AttributeValueSources& sources, int32_t id, std::string_view a,
                           std::string_view b, int32_t kind) {
  // Resolved once here, so both keys are built by the same kind and the attribute is not looked up
  // again for each.
  kind = ResolveSortKind(sources, id, kind);
  return CompareAttributeSortKeys(MakeAttributeSortKey(sources, id, a, kind), MakeAttributeSortKey(sources, id, b, kind));
}

}  // namespace dorvane
