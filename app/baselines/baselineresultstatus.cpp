/*
 * Translates between the tool's status texts and the codes through one table. SetText finds the
 * code for a text in either language, and GetText goes back from code to text, so a status read as
 * "変更あり" is shown as "Changed".
 */
#include "baselines/baselineresultstatus.h"

#include <string_view>

#include "platform/text/utf.h"

namespace dorvane {
namespace {

struct StatusText {
  int code;
  const char* english;
  std::vector<std::string_view> second;
};

// In the order the texts are compared.
const StatusText kStatusTexts[] = {
    {CBaselineResultStatus::Identical, "Identical", {"変更なし"}},
    {CBaselineResultStatus::Changed, "Changed", {"変更", "変更あり"}},
    {CBaselineResultStatus::ModelOnly, "Model only", {"モデルのみ"}},
    {CBaselineResultStatus::BaselineOnly, "Baseline only", {"ベースラインのみ"}},
    {CBaselineResultStatus::NoDifferences, "No Differences Detected", {"差分なし"}},
    {CBaselineResultStatus::MovedAndChanged, "Moved and Changed", {"移動と変更"}},
    {CBaselineResultStatus::Moved, "Moved", {"移動"}},
};

}  // namespace

void CBaselineResultStatus::SetText(const std::string& text) {
  // Cleared first, so that an object used again keeps no unknown text from an earlier call.
  m_strText.clear();
  for (const StatusText& s : kStatusTexts) {
    bool match = valdo::text::EqualsNoCase(text, s.english);
    for (std::string_view other : s.second) match = match || text == other;
    if (match) {
      m_nCode = s.code;
      return;
    }
  }
  // Reached when no row matches; the text is kept because the table has none for this code.
  m_nCode = Other;
  m_strText = text;
}

std::string CBaselineResultStatus::GetText() const { return m_nCode == Other ? m_strText : TextOf(m_nCode); }

std::string CBaselineResultStatus::TextOf(int code) {
  for (const StatusText& s : kStatusTexts)
    if (s.code == code) return s.english;
  return {};
}

}  // namespace dorvane
