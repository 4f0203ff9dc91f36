// Term and TermList: the project's glossary (Tessaly.Term, Tessaly.TermList), mirrored from
// the tool's glossary collection.
#pragma once

#include <string>

#include "attached/slotlist.h"
#include "tessaly/projectlists.h"

namespace tessaly {

// A working copy of one glossary entry: getters and setters touch the fields alone, and Update
// carries them to the entry. The id has no setter.
class Term final : public com::DispatchObject<Term, _Term> {
 public:
  std::string get_Term() override { return term_; }
  void put_Term(const std::string& value) override { term_ = value; }
  std::string get_TermType() override { return termType_; }
  void put_TermType(const std::string& value) override { termType_ = value; }
  std::string get_Meaning() override { return meaning_; }
  void put_Meaning(const std::string& value) override { meaning_ = value; }
  int32_t get_TermID() override { return termID_; }
  bool Update() override;
  void SetAttributes(com::ComPtr<com::IDispatch> entry) override;
  std::string GetLastError() override { return last_.Text(); }

  static const com::DispatchTable<Term>& Table();

 private:
  // Empty until SetAttributes; Update fails without it.
  com::ComPtr<com::IDispatch> entry_;
  std::string term_, termType_, meaning_;
  // Stays 0 until an entry has been read.
  int32_t termID_ = 0;
  LastError last_;
};

// Starts without slots; Initialize fills it from the glossary.
class TermList final : public com::DispatchObject<TermList, _TermList> {
 public:
  com::ComPtr<_Term> GetAt(int32_t index) override { return slots_.GetAt(index); }
  // Counts emptied slots as well and clears the last error, so GetLastError has to be read before
  // Count.
  int32_t Count() override { return slots_.Count(); }
  std::string GetLastError() override { return slots_.Last().Text(); }
  com::ComPtr<_Term> AddNew(const std::string& name) override;
  bool Initialize() override;
  bool DeleteByTermID(int32_t termID) override;
  com::ComPtr<_Term> GetByTerm(const std::string& term) override;

  static const com::DispatchTable<TermList>& Table();

 private:
  // Holds the list's last error along with the terms; the name given here starts the logged
  // "TermList::..." texts.
  SlotList<Term> slots_{"TermList"};
};

}  // namespace tessaly
