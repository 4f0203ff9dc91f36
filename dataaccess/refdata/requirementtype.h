// RequirementType: one requirement type (Tessaly.RequirementType), a row of t_requiretypes.
//
// The row key (TypeKey, at most 12 characters) is formed from the stereotype when the type is
// first stored and never changes. The notes column carries, one per CR LF line, "Stereotype:"
// and the stereotype when it differs from the key, "DorvaneLabel:" and the display name when
// it differs from the key, then the user's note. A key that another row holds already is not
// shared: the store takes the next free key made of a shorter stem and a number ("Business Ru1"),
// so two types never address one row.
// Every field exists twice, as stored and as edited; getters read the edited values, which
// equal the stored ones while nothing is changed. Update writes the edits (or the deletion)
// and makes them the stored values; on failure nothing of the object changes.
#pragma once

#include <string>
#include <string_view>

#include "manager/errorhandler.h"
#include "refdata/optiontexts.h"
#include "refdata/querypaths.h"
#include "tessaly/refinfo.h"

namespace tessaly {

class DbConnection;

// The longest row key t_requiretypes holds.
inline constexpr size_t kTypeKeyLength = 12;

class RequirementType final : public com::DispatchObject<RequirementType, _RequirementType> {
 public:
  std::string get_Name() override;
  void put_Name(const std::string& value) override;
  void put_Stereotype(const std::string& value) override;
  std::string get_Description() override { return current_.description; }
  void put_Description(const std::string& value) override;
  std::string get_Note() override { return current_.note; }
  void put_Note(const std::string& value) override;
  int32_t get_Tpos() override { return current_.tpos; }
  void put_Tpos(int32_t value) override;
  bool Delete() override;
  bool IsNew() override { return !storedFlag_; }
  std::string GetLastError() override { return last_.Text(); }
  bool Cancel() override;
  std::string GetProfile() override;

  // Internal to the library.
  const std::string& get_TypeKey() const { return typeKey_; }
  const std::string& get_Stereotype() const { return current_.stereotype; }
  bool get_Deleted() const { return stored_.deleted; }
  // Fills the object from a row (requirement, description, notes) and the order option. On the
  // tool's path line breaks become CR LF first and a failing conversion leaves only that field
  // empty; on the direct path it raises.
  bool SetAttributes(const FieldRow& row, bool fromTool, const TextDictionary& order);
  // Writes the edits; false with the reason in GetLastError.
  bool Update(DbConnection* connection);

  static std::string GetNoteBody(std::string_view notes);
  // The rest of the first line that begins with prefix and has a rest; "" when none.
  static std::string GetNoteValue(std::string_view notes, std::string_view prefix);

  static const com::DispatchTable<RequirementType>& Table();

 private:
  struct Values {
    std::string name, stereotype, description, note;
    int32_t tpos = 0;
    bool deleted = false;
  };
  std::string NotesText(const std::string& key) const;
  std::string FreeTypeKey(DbConnection* connection) const;
  void Write(DbConnection* connection, const std::string& key, const std::string& notes);

  std::string typeKey_;
  Values stored_, current_;
  bool inTable_ = false;
  bool changed_ = false;
  bool storedFlag_ = false;
  LastError last_;
};

}  // namespace tessaly
