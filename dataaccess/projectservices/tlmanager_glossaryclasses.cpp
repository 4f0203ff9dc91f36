// The manager's glossary terms turned into classes of a package: one class per term, named by
// the term, its meaning as the notes; with a labelled meaning ("説明: " the description,
// "英語表記: " the English notation) the description becomes the notes and the English
// notation the alias.
#include "manager/tlmanager.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"

namespace tessaly {

namespace {

// Labels of a labelled meaning (TermConvert writes them). Part of the stored format.
constexpr std::string_view kDescriptionLabel = "説明: ";
constexpr std::string_view kEnglishLabel = "英語表記: ";

}  // namespace

bool TLManager::MakeClassFromTerm(int32_t Package_ID, int32_t mode) {
  return Guard(Handler{"TLManager::MakeClassFromTerm", &last_}, false, [&] {
    tool::IRepository& repository = Repository();
    com::ComPtr<tool::IPackage> package = repository.GetPackageByID(Package_ID);
    com::ComPtr<tool::ICollection> elements = package->get_Elements();
    elements->Refresh();
    com::ComPtr<tool::ICollection> terms = repository.get_Terms();
    terms->Refresh();
    for (int32_t i = 0, n = terms->get_Count(); i < n; ++i) {
      com::ComPtr<tool::ITerm> term = terms->GetAt(i).As<tool::ITerm>();
      if (!term) Raise(kErrObjectNotSet);
      std::string meaning = term->get_Meaning(), notes = meaning, alias;
      if (mode != 0) {
        if (size_t at = meaning.find(kDescriptionLabel); at != std::string::npos)
          notes = meaning.substr(at + kDescriptionLabel.size());
        if (size_t at = meaning.find(kEnglishLabel); at != std::string::npos) {
          size_t from = at + kEnglishLabel.size();
          size_t end = meaning.find("\r\n", from);
          alias = meaning.substr(from, end == std::string::npos ? std::string::npos : end - from);
        }
      }
      com::ComPtr<tool::IElement> element = elements->AddNew(term->get_Term(), "Class").As<tool::IElement>();
      if (!element) Raise(kErrObjectNotSet);
      element->put_Name(term->get_Term());
      element->put_Notes(repository.GetFieldFromFormat("TXT", notes));
      element->put_Alias(alias);
      if (!element->Update()) Raise(1, element->GetLastError());
    }
    last_.Clear();
    return true;
  });
}

}  // namespace tessaly
