/*
 * Mirrors the repository's glossary collection in a list of terms and writes changes back entry by
 * entry. A term copies the members of its entry when it receives it; the setters change just that
 * copy, and Update puts the texts back and saves the entry. The list asks the repository for the
 * collection at each operation and keeps none between calls. Failures of the list's methods and of
 * Update end as a false or empty answer, with the text in the last error of the list or term
 * concerned.
 */
#include "attached/term.h"

#include "manager/savebatch.h"
#include "attached/mirroredlist.h"
#include "attached/toolobjects.h"
#include "manager/globalvariables.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The repository's glossary and its entries' members, as the tool names them.
constexpr std::string_view kGlossary = "Terms";
constexpr std::string_view kTerm = "Term";
constexpr std::string_view kType = "Type";
constexpr std::string_view kMeaning = "Meaning";
// Read from the entry but not put back by Update.
constexpr std::string_view kTermID = "TermID";

// The returned pointer owns the collection, so an expression such as *Glossary() passed to a call
// keeps it alive until that statement ends.
com::ComPtr<tool::ICollection> Glossary() { return ToolObject::Collection(&Repository(), kGlossary); }

}  // namespace

// Reading replaces every field, so edits not yet saved are lost when an entry is set again. The
// last error is cleared at the end, once all members have been read.
void Term::SetAttributes(com::ComPtr<com::IDispatch> entry) {
  GuardStep(Handler{"Term::SetAttributes", &last_}, [&] {
    if (!entry) Raise(kErrObjectNotSet);
    entry_ = entry;
    term_ = ToolObject::Text(entry.Get(), kTerm);
    termType_ = ToolObject::Text(entry.Get(), kType);
    meaning_ = ToolObject::Text(entry.Get(), kMeaning);
    termID_ = ToolObject::Long(entry.Get(), kTermID);
    last_.Clear();
  });
}

// Writes the three texts whether or not they changed. A term that was never given an entry fails
// here, because Update saves an existing entry and does not create one.
bool Term::Update() {
  return Guard(Handler{"Term::Update", &last_}, false, InOneWrite([&] {
    if (!entry_) Raise(kErrObjectNotSet);
    ToolObject::Put(entry_.Get(), kTerm, com::Variant(term_));
    ToolObject::Put(entry_.Get(), kType, com::Variant(termType_));
    ToolObject::Put(entry_.Get(), kMeaning, com::Variant(meaning_));
    ToolObject::Save(entry_.Get());
    // Read again after the save, so an id assigned by saving is the one callers see.
    termID_ = ToolObject::Long(entry_.Get(), kTermID);
    last_.Clear();
    return true;
  }));
}

const com::DispatchTable<Term>& Term::Table() {
  using T = Term;
  static const com::DispatchTable<Term> table{
      com::Property("Term", 1, &T::get_Term, &T::put_Term),
      com::Property("TermType", 2, &T::get_TermType, &T::put_TermType),
      com::Property("Meaning", 3, &T::get_Meaning, &T::put_Meaning),
      com::Property("TermID", 4, &T::get_TermID),
      com::Method("Update", 5, &T::Update),
      com::Method("SetAttributes", 6, &T::SetAttributes),
      com::Method("GetLastError", 7, &T::GetLastError),
  };
  return table;
}

bool TermList::Initialize() {
  const std::string where = slots_.Where("Initialize");
  return Guard(slots_.On(where), false, [&] {
    FillFromCollection(slots_, *Glossary());
    slots_.Last().Clear();
    return true;
  });
}

com::ComPtr<_Term> TermList::AddNew(const std::string& name) {
  const std::string where = slots_.Where("AddNew");
  return Guard(slots_.On(where), com::ComPtr<_Term>(), [&] {
    com::ComPtr<Term> term = AddEntry(slots_, *Glossary(), name);
    slots_.Last().Clear();
    return com::ComPtr<_Term>(term);
  });
}

// Slot and stored entry are looked up separately by id, so an entry added to the glossary after
// the list was filled is deleted too. An id found in neither place still answers true.
bool TermList::DeleteByTermID(int32_t termID) {
  const std::string where = slots_.Where("DeleteByTermID");
  return Guard(slots_.On(where), false, [&] {
    int32_t at = slots_.Find([&](Term& t) { return t.get_TermID() == termID; });
    // The slot is emptied and not removed, which keeps the positions of the other terms.
    if (at >= 0) slots_.Empty(at);
    com::ComPtr<tool::ICollection> glossary = Glossary();
    glossary->Refresh();
    for (int32_t i = 0; i < glossary->get_Count(); ++i) {
      if (ToolObject::Long(ToolObject::EntryAt(*glossary, i).Get(), kTermID) == termID) {
        glossary->DeleteAt(i, true);
        // Stops at the first match, before the positions moved by the deletion could be used.
        break;
      }
    }
    slots_.Last().Clear();
    return true;
  });
}

// An exact, case-sensitive match on the current text, saved or not; the first filled slot wins. No
// match sets the last error without raising.
com::ComPtr<_Term> TermList::GetByTerm(const std::string& term) {
  const std::string where = slots_.Where("GetByTerm");
  return Guard(slots_.On(where), com::ComPtr<_Term>(), [&] {
    int32_t at = slots_.Find([&](Term& t) { return t.get_Term() == term; });
    if (at < 0) {
      slots_.Last().Set("Not match");
      return com::ComPtr<_Term>();
    }
    slots_.Last().Clear();
    return com::ComPtr<_Term>(slots_.At(at));
  });
}

const com::DispatchTable<TermList>& TermList::Table() {
  using L = TermList;
  static const com::DispatchTable<TermList> table{
      com::Method("GetAt", 1, &L::GetAt),
      com::Method("Count", 2, &L::Count),
      com::Method("GetLastError", 3, &L::GetLastError),
      com::Method("AddNew", 4, &L::AddNew),
      com::Method("Initialize", 5, &L::Initialize),
      com::Method("DeleteByTermID", 6, &L::DeleteByTermID),
      com::Method("GetByTerm", 7, &L::GetByTerm),
  };
  return table;
}

}  // namespace tessaly
