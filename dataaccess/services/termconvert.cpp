/*
 * Unpacks glossary names that hold several fields joined by "##" and stores them as a plain name
 * with a labelled meaning. TermConvert walks the repository's terms and passes each packed name to
 * LabelledMeaning, which only builds text; writing back stays in the loop. Each term is a guarded
 * step of its own, so one that fails does not stop the rest.
 */
#include "services/termconvert.h"

#include <algorithm>
#include <vector>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "modeltool/collection.h"
#include "modeltool/repository.h"

namespace tessaly::TermConvertModule {

namespace tool = valdo::modeltool;
namespace com = valdo::com;

namespace {

constexpr std::string_view kFieldSeparator = "##";
// The labels of the meaning's lines, in their order. Part of the stored meaning format.
constexpr const char* kReading = "ふりがな: ";
constexpr const char* kAbbreviation = "略語: ";
constexpr const char* kEnglish = "英語表記: ";
constexpr const char* kEnglishAbbreviation = "英語略語: ";
constexpr const char* kOther = "その他: ";
constexpr const char* kDescription = "説明: ";

// Keeps empty fields: "a####b" gives "a", an empty part and "b". Text without a separator gives
// one part, so the first part is always there.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(kFieldSeparator, start)) != std::string::npos; start = at + kFieldSeparator.size())
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

const Handler kStep{"TermConvert", nullptr};

}  // namespace

std::string LabelledMeaning(const std::string& packedName, const std::string& meaning, std::string& name) {
  std::vector<std::string> parts = Split(packedName);
  // A name of fewer parts leaves the missing fields empty; parts beyond the sixth stay in
  // "other", so nothing of the name is lost.
  parts.resize(std::max<size_t>(parts.size(), 6));
  // The third field of the name goes to the fifth line of the meaning, so the parts are not used
  // in their order.
  std::string other = parts[2];
  // The separator is put back: with "misc" as third part and a seventh part "x", this gives
  // "misc##x".
  for (size_t i = 6; i < parts.size(); ++i) other += std::string(kFieldSeparator) + parts[i];
  name = parts[0];
  return std::string(kReading) + parts[1] + "\r\n" + kAbbreviation + parts[3] + "\r\n" + kEnglish + parts[4] + "\r\n" +
         kEnglishAbbreviation + parts[5] + "\r\n" + kOther + other + "\r\n" + kDescription + meaning;
}

void TermConvert() {
  com::ComPtr<tool::ICollection> terms;
  GuardStep(kStep, [&] {
    terms = Repository().get_Terms();
    terms->Refresh();
  });
  // Stays 0 when the collection cannot be fetched or counted, which skips the loop.
  int32_t count = 0;
  if (terms) GuardStep(kStep, [&] { count = terms->get_Count(); });
  for (int32_t i = 0; i < count; ++i) {
    GuardStep(kStep, [&] {
      auto term = terms->GetAt(i).As<tool::ITerm>();
      if (!term) Raise(kErrObjectNotSet);
      std::string packed = term->get_Term();
      // Leaves only this step; the loop goes on with the next term.
      if (packed.find(kFieldSeparator) == std::string::npos) return;
      std::string name;
      std::string meaning = LabelledMeaning(packed, term->get_Meaning(), name);
      term->put_Term(name);
      term->put_Meaning(meaning);
      // Update reports failure by its result, so it is raised here for the guard to handle.
      if (!term->Update()) Raise(1, term->GetLastError());
    });
  }
  if (terms) GuardStep(kStep, [&] { terms->Refresh(); });
}

}  // namespace tessaly::TermConvertModule
