#include "platform/com/variant.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/com/dispatch.h"
#include "platform/com/error.h"

namespace valdo::com {

namespace {

[[noreturn]] void Mismatch() { throw Error(DISP_E_TYPEMISMATCH); }
[[noreturn]] void Overflow() { throw Error(DISP_E_OVERFLOW); }

// Strips blanks and tabs only, so a line break stays. The result points into the caller's text and
// must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return LowerName(a) == LowerName(b);
}

double ParseNumber(std::string_view text) {
  std::string t(Trim(text));
  if (t.empty()) Mismatch();
  // Hexadecimal text is read as unsigned: "&HFFFFFFFF" is 4294967295, not -1, and so overflows
  // ToInt32. A bare "&H" fails the length test and is refused by strtod below.
  if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(t.c_str() + 2, &end, 16);
    if (*end || errno) Mismatch();
    return static_cast<double>(v);
  }
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(t.c_str(), &end);
  if (*end || end == t.c_str()) Mismatch();
  // strtod sets ERANGE for results too small as well as too large; only the infinite ones are an
  // overflow, and a tiny value is kept.
  if (errno == ERANGE && std::isinf(v)) Overflow();
  // strtod also accepts words such as "inf" and "nan", which are not numbers here.
  if (std::isnan(v) || std::isinf(v)) Mismatch();
  return v;
}

int64_t RoundToInt(double d, double lo, double hi) {
  double r = std::nearbyint(d);  // half to even under the default rounding mode
  // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
  if (!(r >= lo && r <= hi)) Overflow();
  return static_cast<int64_t>(r);
}

// Default member of an object, as change-type asks for it.
Variant DefaultValue(const ComPtr<IDispatch>& d) {
  // A null object has no default member to ask, so it is a mismatch and not zero or empty text.
  if (!d) Mismatch();
  return Invoke(d.Get(), DISPID_VALUE, DISPATCH_PROPERTYGET);
}

std::string FormatDouble(double d) {
  // Whole numbers below 1e15 print in full, without an exponent. The rest get 15 significant
  // digits, which hides binary noise: 0.1 + 0.2 prints as 0.3.
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

}  // namespace

Variant::Variant(bool v) : v_(v) {}
Variant::Variant(int16_t v) : v_(v) {}
Variant::Variant(int32_t v) : v_(v) {}
Variant::Variant(int64_t v) : v_(v) {}
// Widened to 64 bits, so values above 2147483647 stay positive. The type then reports as VT_I8.
Variant::Variant(uint32_t v) : v_(static_cast<int64_t>(v)) {}
Variant::Variant(double v) : v_(v) {}
// Without this overload a string literal would convert to bool, since a pointer converts to bool
// ahead of any class type.
Variant::Variant(const char* v) : v_(std::string(v)) {}
Variant::Variant(std::string v) : v_(std::move(v)) {}
Variant::Variant(std::string_view v) : v_(std::string(v)) {}
Variant::Variant(Variant&& o) noexcept = default;
Variant& Variant::operator=(Variant&& o) noexcept = default;
Variant::Variant(ComPtr<IDispatch> v) : v_(std::move(v)) {}
Variant::Variant(ComPtr<IUnknown> v) : v_(std::move(v)) {}
Variant::Variant(IDispatch* v) : v_(ComPtr<IDispatch>(v)) {}
Variant::Variant(VariantArray v) : v_(ArrayBox{std::make_unique<VariantArray>(std::move(v))}) {}

// Starts as Empty so that the assignment has a valid value to replace.
Variant::Variant(const Variant& o) : v_(std::monostate{}) { *this = o; }

Variant& Variant::operator=(const Variant& o) {
  if (this == &o) return *this;
  if (const ArrayBox* a = std::get_if<ArrayBox>(&o.v_)) {
    // The items are copied in full before v_ changes, so a failed allocation leaves the old value
    // in place.
    v_ = ArrayBox{std::make_unique<VariantArray>(*a->items)};
  } else {
    std::visit(
        [this](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          // ArrayBox owns its items through a unique_ptr and cannot be copied, so this branch must
          // not be compiled for it. A copied reference still points at the same target.
          if constexpr (!std::is_same_v<X, ArrayBox>) v_ = x;
        },
        o.v_);
  }
  return *this;
}

Variant::~Variant() = default;

Variant Variant::Null() {
  Variant v;
  v.v_ = NullTag{};
  return v;
}
Variant Variant::Date(double oleDate) {
  Variant v;
  v.v_ = DateValue{oleDate};
  return v;
}
Variant Variant::ErrorCode(HRESULT hr) {
  Variant v;
  v.v_ = ErrorValue{hr};
  return v;
}
// Keeps the bare pointer without owning it: the target must outlive this value and each copy of
// it.
Variant Variant::Ref(Variant* target) {
  Variant v;
  v.v_ = RefValue{target};
  return v;
}

uint16_t Variant::Type() const {
  // Indexed by the position of the alternative in v_, so the order must match the variant's
  // declaration, as must kNames in Describe. References are not followed here: a Ref reports
  // VT_BYREF.
  static constexpr uint16_t kTypes[] = {VT_EMPTY, VT_NULL,    VT_BOOL,     VT_I2,    VT_I4,
                                        VT_I8,    VT_R8,      VT_DATE,     VT_BSTR,  VT_UNKNOWN,
                                        VT_DISPATCH, VT_ERROR, VT_ARRAY | VT_VARIANT,
                                        VT_BYREF | VT_VARIANT};
  return kTypes[v_.index()];
}

bool Variant::IsNull() const { return std::holds_alternative<NullTag>(v_); }
// An omitted argument travels as an error value with this particular code, which keeps it distinct
// from Empty and Null.
bool Variant::IsMissing() const {
  const ErrorValue* e = std::get_if<ErrorValue>(&v_);
  return e && e->hr == DISP_E_PARAMNOTFOUND;
}
bool Variant::IsObject() const {
  return std::holds_alternative<ComPtr<IDispatch>>(v_) || std::holds_alternative<ComPtr<IUnknown>>(v_);
}
bool Variant::IsString() const { return std::holds_alternative<std::string>(v_); }
bool Variant::IsArray() const { return std::holds_alternative<ArrayBox>(v_); }
bool Variant::IsRef() const { return std::holds_alternative<RefValue>(v_); }

Variant& Variant::Deref() {
  // Follows a reference to a reference down to the plain value. The chain must not loop, or the
  // recursion would not end.
  if (RefValue* r = std::get_if<RefValue>(&v_)) return r->target->Deref();
  return *this;
}
const Variant& Variant::Deref() const {
  if (const RefValue* r = std::get_if<RefValue>(&v_)) return r->target->Deref();
  return *this;
}

double Variant::ToDouble() const {
  const Variant& d = Deref();
  // Null, error values, arrays and plain IUnknown pointers end in Mismatch; Empty counts as 0 and
  // true as -1. An object's default value is converted by the same rules in turn.
  return std::visit(
      [&](const auto& x) -> double {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) return 0;
        else if constexpr (std::is_same_v<X, bool>) return x ? -1 : 0;
        else if constexpr (std::is_same_v<X, int16_t> || std::is_same_v<X, int32_t> ||
                           std::is_same_v<X, int64_t> || std::is_same_v<X, double>)
          return static_cast<double>(x);
        else if constexpr (std::is_same_v<X, DateValue>) return x.day;
        else if constexpr (std::is_same_v<X, std::string>) return ParseNumber(x);
        else if constexpr (std::is_same_v<X, ComPtr<IDispatch>>) return DefaultValue(x).ToDouble();
        else Mismatch();
      },
      d.v_);
}

int64_t Variant::ToInt64() const {
  const Variant& d = Deref();
  // Integers are returned directly because a double holds whole numbers exactly only up to 2 to
  // the power 53.
  if (auto p = std::get_if<int64_t>(&d.v_)) return *p;
  if (auto p = std::get_if<int32_t>(&d.v_)) return *p;
  if (auto p = std::get_if<int16_t>(&d.v_)) return *p;
  if (auto p = std::get_if<bool>(&d.v_)) return *p ? -1 : 0;
  if (auto p = std::get_if<std::string>(&d.v_)) {
    std::string_view t = Trim(*p);
    int64_t v = 0;
    // Whole-number text is read without passing through a double, so "9007199254740993" keeps its
    // last digit. "2.5" stops at the point and "+5" at the sign, and both go on to the rounding
    // path below.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc() && end == t.data() + t.size()) return v;
    if (ec == std::errc::result_out_of_range) Overflow();
  }
  // The upper bound is the largest double below 2 to the power 63. Allowing 2 to the power 63
  // itself would make the cast to int64_t undefined.
  return RoundToInt(d.ToDouble(), -9223372036854775808.0, 9223372036854774784.0);
}

int32_t Variant::ToInt32() const {
  int64_t v = ToInt64();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) Overflow();
  return static_cast<int32_t>(v);
}

// The range is checked after rounding: "32767.4" becomes 32767 and passes, while 40000 throws.
int16_t Variant::ToInt16() const {
  int64_t v = ToInt64();
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) Overflow();
  return static_cast<int16_t>(v);
}

bool Variant::ToBool() const {
  const Variant& d = Deref();
  if (auto p = std::get_if<bool>(&d.v_)) return *p;
  if (auto p = std::get_if<std::string>(&d.v_)) {
    std::string_view t = Trim(*p);
    if (EqualsNoCase(t, "true")) return true;
    if (EqualsNoCase(t, "false")) return false;
    // Other text counts by its numeric value without rounding, so "0.5" is true although ToInt32
    // makes it 0.
    return ParseNumber(t) != 0;
  }
  if (d.IsEmpty()) return false;
  return d.ToDouble() != 0;
}

double Variant::ToDate() const {
  const Variant& d = Deref();
  if (auto p = std::get_if<DateValue>(&d.v_)) return p->day;
  if (auto p = std::get_if<std::string>(&d.v_)) {
    double day;
    // Trimming matters at the end of the text, as the parser refuses a trailing blank. day is set
    // only when the parse succeeds.
    if (ParseOleDate(Trim(*p), day)) return day;
    Mismatch();
  }
  // Numbers are taken as day numbers as they stand, and Empty becomes day 0. The text "36526" does
  // not get here: it is no date and throws above.
  return d.ToDouble();
}

std::string Variant::ToString() const {
  const Variant& d = Deref();
  return std::visit(
      [&](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) return {};
        else if constexpr (std::is_same_v<X, std::string>) return x;
        else if constexpr (std::is_same_v<X, bool>) return x ? "True" : "False";
        else if constexpr (std::is_same_v<X, int16_t> || std::is_same_v<X, int32_t> ||
                           std::is_same_v<X, int64_t>)
          return std::to_string(x);
        else if constexpr (std::is_same_v<X, double>) return FormatDouble(x);
        else if constexpr (std::is_same_v<X, DateValue>) return FormatOleDate(x.day);
        else if constexpr (std::is_same_v<X, ComPtr<IDispatch>>) return DefaultValue(x).ToString();
        else Mismatch();
      },
      d.v_);
}

ComPtr<IDispatch> Variant::ToDispatch() const {
  const Variant& d = Deref();
  if (auto p = std::get_if<ComPtr<IDispatch>>(&d.v_)) return *p;
  if (auto p = std::get_if<ComPtr<IUnknown>>(&d.v_)) {
    if (!*p) return {};
    // The object is asked for IDispatch at this point. A null pointer has already returned null,
    // so an empty result here means the object lacks that interface.
    ComPtr<IDispatch> out = p->As<IDispatch>();
    if (!out) throw Error(DISP_E_TYPEMISMATCH, "The object cannot be called by name");
    return out;
  }
  if (d.IsEmpty()) return {};
  Mismatch();
}

ComPtr<IUnknown> Variant::ToUnknown() const {
  const Variant& d = Deref();
  if (auto p = std::get_if<ComPtr<IUnknown>>(&d.v_)) return *p;
  if (auto p = std::get_if<ComPtr<IDispatch>>(&d.v_)) {
    if (!*p) return {};
    // Asks the object for its IUnknown instead of casting the pointer; by COM's rules that is the
    // pointer which identifies an object.
    return p->As<IUnknown>();
  }
  if (d.IsEmpty()) return {};
  Mismatch();
}

HRESULT Variant::ToErrorCode() const {
  const Variant& d = Deref();
  if (auto p = std::get_if<ErrorValue>(&d.v_)) return p->hr;
  Mismatch();
}

const VariantArray& Variant::Array() const {
  const Variant& d = Deref();
  if (auto p = std::get_if<ArrayBox>(&d.v_)) return *p->items;
  Mismatch();
}
// Returns the stored items themselves, so writes change this value, or the target when this is a
// reference.
VariantArray& Variant::Array() {
  Variant& d = Deref();
  if (auto p = std::get_if<ArrayBox>(&d.v_)) return *p->items;
  Mismatch();
}

// Compares the items, not the pointers, so that a deep copy equals its source.
bool Variant::ArrayBox::operator==(const ArrayBox& o) const { return *items == *o.items; }

// References are followed, but the types must agree: a 32-bit 1 and a 64-bit 1 are unequal because
// they sit in different alternatives.
bool operator==(const Variant& a0, const Variant& b0) {
  const Variant& a = a0.Deref();
  const Variant& b = b0.Deref();
  return a.v_ == b.v_;
}

std::string Variant::Describe() const {
  const Variant& d = Deref();
  static const char* kNames[] = {"VT_EMPTY", "VT_NULL", "VT_BOOL", "VT_I2", "VT_I4",
                                 "VT_I8", "VT_R8", "VT_DATE", "VT_BSTR", "VT_UNKNOWN",
                                 "VT_DISPATCH", "VT_ERROR", "VT_ARRAY", "VT_BYREF"};
  // d is already dereferenced, so a reference is described as its target.
  std::string out = kNames[d.v_.index()];
  if (d.IsString()) return out + ":\"" + std::get<std::string>(d.v_) + "\"";
  if (d.IsEmpty() || d.IsNull() || d.IsObject()) return out;
  if (d.IsArray()) return out + "[" + std::to_string(d.Array().size()) + "]";
  if (auto e = std::get_if<ErrorValue>(&d.v_)) return out + ":" + FormatHResult(e->hr);
  // Only booleans, numbers and dates are left by now, all of which ToString can convert, giving
  // for example "VT_I4:42".
  return out + ":" + d.ToString();
}

// Days from 1899-12-30 by the proleptic Gregorian calendar (Howard Hinnant's algorithm).
namespace {
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as months of the year before, which puts the leap day at the end of
  // the counted year.
  y -= m <= 2;
  // Integer division rounds towards zero; the shift by 399 makes negative years round down, so
  // that yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Counts days from 1 March. 1 January is month 10 of that year: (153 * 10 + 2) / 5 = 306. For
  // months after February the -3 relies on unsigned wraparound.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The last constant makes 1970-01-01 day 0. For 2000-01-01 this is 4 * 146097 + 146037 - 719468
  // = 10957.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
// The inverse of DaysFromCivil. Days past the end of a month come out in the next one, which
// ParseOleDate uses to detect them.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the year before, so they get their year back here.
  y = static_cast<int>(yy + (m <= 2));
}
// DaysFromCivil counts from 1970, which makes this -25569: 2000-01-01 is 10957 + 25569 = 36526. It
// is not constexpr, so static initialisers in other files cannot rely on it being set.
const int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);
}  // namespace

// Checks no ranges; ParseOleDate does so before it calls. 1899-12-29 06:00 is day -1 with fraction
// 0.25 and becomes -1.25.
double OleDateFromParts(int year, int month, int day, int hour, int minute, int second) {
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpoch;
  double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before the epoch the platform keeps the time as a positive fraction of a negative day.
  return days >= 0 ? days + frac : days - frac;
}

DateParts OleDateToParts(double ole) {
  // Truncation, not floor, matches how negative dates are stored: -1.25 splits into day -1 and a
  // quarter of a day, 06:00.
  double whole = std::trunc(ole);
  double frac = std::fabs(ole - whole);
  // Most times of day have no exact binary fraction, so the seconds are rounded; cutting them off
  // could show a time one second early.
  int64_t secs = static_cast<int64_t>(std::llround(frac * 86400.0));
  if (secs >= 86400) {
    secs -= 86400;
    whole += ole >= 0 ? 1 : -1;
  }
  DateParts p{};
  CivilFromDays(static_cast<int64_t>(whole) + kOleEpoch, p.year, p.month, p.day);
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>(secs / 60 % 60);
  p.second = static_cast<int>(secs % 60);
  return p;
}

std::string FormatOleDate(double ole) {
  DateParts p = OleDateToParts(ole);
  char buf[40];
  if (p.hour == 0 && p.minute == 0 && p.second == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
  return buf;
}

namespace {

// A number as scanf's %d reads one: blanks skipped, an optional sign, at least one digit; the
// value as strtol gives it (held at its limits) cut to an int. Nothing is consumed on failure.
bool ScanInt(std::string_view t, size_t& at, int& value) {
  // Works on a copy of the position, so at moves only once a number has been read.
  size_t i = at;
  while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const size_t digits = i;
  // The magnitude of INT64_MIN, one more than the largest positive value.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  // Testing against a tenth of the limit before multiplying keeps the product within 64 bits. Once
  // the limit is reached, further digits leave it there.
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    magnitude = magnitude > kLimit / 10 ? kLimit
                                        : std::min<uint64_t>(magnitude * 10 + static_cast<uint64_t>(t[i] - '0'), kLimit);
  if (i == digits) return false;
  // INT64_MIN is named outright because its magnitude has no positive int64_t to negate.
  const int64_t number = negative ? (magnitude >= kLimit ? INT64_MIN : -static_cast<int64_t>(magnitude))
                                  : static_cast<int64_t>(std::min(magnitude, kLimit - 1));
  // Keeps the low 32 bits, so 4294969296 becomes 2000.
  value = static_cast<int>(number);
  at = i;
  return true;
}

}  // namespace

// "y-m-d" or "y/m/d", then optionally " h:m" or " h:m:s", read as scanf's "%d%c%d%c%d" and
// " %d:%d:%d" read them; the open reads a few of these per requirement.
bool ParseOleDate(std::string_view t, double& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  size_t at = 0;
  if (!ScanInt(t, at, y) || at >= t.size()) return false;
  // The separator must directly follow the digits, while ScanInt skips blanks before a number:
  // "2023- 1- 5" is read, "2023 -1-5" is not.
  const char sep1 = t[at++];
  if (!ScanInt(t, at, mo) || at >= t.size()) return false;
  const char sep2 = t[at++];
  if (!ScanInt(t, at, d)) return false;
  if (sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return false;
  // Whatever follows the day must be a complete time, so a single trailing blank is enough to
  // refuse the text.
  if (at < t.size()) {
    if (!ScanInt(t, at, h) || at >= t.size() || t[at] != ':') return false;
    ++at;
    if (!ScanInt(t, at, mi)) return false;
    if (at < t.size() && t[at] == ':') {
      // Tries the seconds at a separate position. In "07:05:" no digits follow, at stays on the
      // colon, and the check for the end of the text refuses it.
      size_t seconds = at + 1;
      if (ScanInt(t, seconds, s)) at = seconds;
    }
    if (at != t.size()) return false;
  }
  // Has to come before the casts to unsigned below, where a negative month or day would turn into
  // a huge number.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    return false;
  int ry, rm, rd;
  CivilFromDays(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)), ry, rm, rd);
  if (ry != y || rm != mo || rd != d) return false;  // 2023-02-30 and the like
  // out is written on success only, so a caller's value survives a refused text.
  out = OleDateFromParts(y, mo, d, h, mi, s);
  return true;
}

}  // namespace valdo::com
