/*
 * Reads the translation settings of the open project and turns languages into blocks of three
 * attribute numbers and back. Load fills the fields from usys_system, extends the language list
 * with the secondary languages it lacks and writes the list back when it changed. The position of
 * a language in that list decides its numbers, so both lookups depend on Load having run and on
 * entries keeping their places.
 */
#include "refdata/multilanguagesettings.h"

#include <pugixml.hpp>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "refdata/querypaths.h"
#include "refdata/splittext.h"

namespace tessaly {

namespace {

// The row of the system's language list: stored in project files, it cannot change.
constexpr const char* kLanguageListProperty = "DorvaneTransLang";

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  for (std::string_view piece : SplitText(text, ";")) parts.emplace_back(piece);
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ";" : "") + parts[i];
  return out;
}

// Listed among all items but the last (the empty one).
bool Listed(const std::vector<std::string>& list, const std::string& language) {
  for (size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i] == language) return true;
  return false;
}

}  // namespace

// stored_ is declared before languages_ and joined_, so its default ";" is already set when they
// are built from it.
MultiLanguageSettings::MultiLanguageSettings() : languages_(Split(stored_)), joined_(stored_) {}

bool MultiLanguageSettings::DorvaneTransEnabled() {
  return Globals().ToolLibraryVersion >= kTranslationLibraryVersion && enabled_;
}

void MultiLanguageSettings::Load() {
  std::string value = GlobalFunctions::QuoteColumnName("Value");
  std::string xml = Repository().SQLQuery(
      "select Property, " + value +
      " from usys_system where Property in "
      "('TransAllowEdit','TransAuto','TransEnabled','TranslateSecondary','TranslateURL','TransPrimary','" +
      kLanguageListProperty + "')");
  GlobalFunctions::QueryResult doc;
  try {
    doc = GlobalFunctions::LoadQueryResult(xml, "");
  } catch (const valdo::com::Error&) {
    TraceLog("MultiLanguageSettings::Load XML parse Error");
    // The fields keep what they held before, and nothing is written to the database.
    return;
  }
  if (pugi::xml_node data = doc.Data()) {
    for (pugi::xml_node row : data.children()) {
      // The columns are taken by position, Property then Value, as the select lists them.
      pugi::xml_node first = row.first_child();
      pugi::xml_node second = first.next_sibling();
      if (!first || !second) Raise(kErrObjectNotSet);
      std::string property = first.text().get(), text = second.text().get();
      TraceLog("MultiLanguageSettings::Load [" + property + "][" + text + "]");
      if (property == "TransEnabled") {
        enabled_ = text == "1";
      } else if (property == "TranslateSecondary") {
        secondary_ = text;
      } else if (property == kLanguageListProperty) {
        stored_ = text;
        rowExists_ = true;
      }
    }
  }
  std::vector<std::string> secondary = Split(secondary_);
  // The piece after the last ";" counts too: "de;" gives two pieces and turns translation off,
  // "de;fr;" gives three and leaves the flag as read.
  if (secondary.size() < 3) enabled_ = false;
  languages_ = Split(stored_);
  // New languages go only at the end, so listed ones keep their index and numbers. With ";" stored
  // and "de;fr;" secondary, the list becomes "", "de", "fr", "" and is joined as ";de;fr;".
  for (size_t i = 0; i + 1 < secondary.size(); ++i) {
    if (Listed(languages_, secondary[i])) continue;
    languages_.back() = secondary[i];
    languages_.emplace_back();
  }
  joined_ = Join(languages_);
  if (joined_ == stored_) return;
  if (rowExists_)
    Repository().Execute("update usys_system set " + value + " = " + SqlLiteral(joined_) +
                         " where Property = '" + kLanguageListProperty + "'");
  else
    Repository().Execute("insert into usys_system (Property, " + value + ") values ('" + kLanguageListProperty +
                         "', " + SqlLiteral(joined_) + ")");
}

int32_t MultiLanguageSettings::GetAttrNumBaseByLang(const std::string& lang) {
  int32_t base = 0;
  // The last, empty item is left out. In ";de;fr;" de has index 1 and base 50003, fr has 50006; an
  // unlisted language gives 0.
  for (size_t i = 0; i + 1 < languages_.size(); ++i)
    if (languages_[i] == lang) base = kTranslationAttributeBase + 3 * static_cast<int32_t>(i);
  return base;
}

std::string MultiLanguageSettings::GetLangByAttrNum(int32_t num) {
  if (num < kTranslationAttributeBase || num > kTranslationAttributeLast) Raise(999, "Innner Error.");
  // Three consecutive numbers share a language: 50003 to 50005 give index 1.
  size_t index = static_cast<size_t>((num - kTranslationAttributeBase) / 3);
  // A number inside the range can still lie past the list: with four items 50012 gives index 4 and
  // raises.
  if (index >= languages_.size()) Raise(kErrSubscript);
  return languages_[index];
}

const com::DispatchTable<MultiLanguageSettings>& MultiLanguageSettings::Table() {
  using T = MultiLanguageSettings;
  using I = _MultiLanguageSettings;
  static const com::DispatchTable<MultiLanguageSettings> table{
      com::Method("DorvaneTransEnabled", I::idDorvaneTransEnabled, &T::DorvaneTransEnabled),
      com::Method("DorvanTranslateSecondary", I::idDorvanTranslateSecondary, &T::DorvanTranslateSecondary),
      com::Method("DorvaneTranslateLangages", I::idDorvaneTranslateLangages, &T::DorvaneTranslateLangages),
      com::Method("Load", I::idLoad, &T::Load),
      com::Method("GetAttrNumBaseByLang", I::idGetAttrNumBaseByLang, &T::GetAttrNumBaseByLang),
      com::Method("GetLangByAttrNum", I::idGetLangByAttrNum, &T::GetLangByAttrNum),
  };
  return table;
}

}  // namespace tessaly
