// RequirementLog: one history entry of a requirement (Tessaly.RequirementLog).
//
// The fields are plain; the differences live in Notes in their stored form and are parsed
// into records when the entry is read from its constraint (SetAttributes) or asked
// (HasDifferences). The entry keeps the constraint it was read from or created as, so that
// Update writes it back there. The date text of a constraint is the OLE day number, written
// with "." always; one written with "," (a machine whose decimal separator is a comma) reads
// after the separators are swapped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/errorhandler.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "tessaly/requirementlog.h"

namespace tessaly {

class RequirementLog final : public com::DispatchObject<RequirementLog, _RequirementLog> {
 public:
  std::string get_Name() override { return Name; }
  void put_Name(const std::string& value) override { Name = value; }
  std::string get_ModifiedUser() override { return ModifiedUser; }
  void put_ModifiedUser(const std::string& value) override { ModifiedUser = value; }
  int32_t get_Revision() override { return Revision; }
  void put_Revision(int32_t value) override { Revision = value; }
  int32_t get_ParentTLAID() override { return ParentTLAID; }
  void put_ParentTLAID(int32_t value) override { ParentTLAID = value; }
  std::string get_Notes() override { return Notes; }
  double get_ModifiedDate() override { return ModifiedDate; }
  void put_ModifiedDate(double value) override { ModifiedDate = value; }
  bool GetDifference(int16_t pos, com::Variant& term, com::Variant& before, com::Variant& after) override;
  int16_t GetDifferenceCount() override;
  std::string GetLastError() override { return LastError_.Text(); }

  // Internal to the library.
  struct Difference {
    int32_t term = 0;
    std::string before;
    std::string after;
  };
  // Appends one difference to Notes in the stored form; true.
  bool AddDifference(int32_t term, const std::string& before, const std::string& after);
  bool CopyObject(RequirementLog* other);
  void ParseDifferences();
  bool Update();
  void SetAttributes(const com::ComPtr<valdo::modeltool::IConstraint>& constraint);
  // Binds the entry to a new, not yet stored constraint of the collection (an element's
  // constraints) named name; raises when the collection gives none.
  void AttachNewConstraint(valdo::modeltool::ICollection& constraints, const std::string& name);
  // False without differences or when the only one is 183 (Last Updated).
  bool HasDifferences();
  // The parsed differences; empty before a parse.
  const std::vector<Difference>& Differences() const;

  // The stored forms, also used by tests: Notes of a list of differences, the date text.
  static std::string EscapeHistoryText(const std::string& text);
  static std::string UnescapeHistoryText(const std::string& text);
  static std::string DateText(double oleDate);

  static const com::DispatchTable<RequirementLog>& Table();

 private:
  void ReadDateText(const std::string& text);

  std::string Name;
  std::string ModifiedUser;
  int32_t Revision = 0;
  int32_t ParentTLAID = 0;
  std::string Notes;
  double ModifiedDate = 0;
  std::optional<std::vector<Difference>> Differences_;
  com::ComPtr<valdo::modeltool::IConstraint> Constraint;
  tessaly::LastError LastError_;
};

}  // namespace tessaly
