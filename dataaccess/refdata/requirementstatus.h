// RequirementStatus: one requirement status (Tessaly.RequirementStatus), a row of
// t_statustypes found by its name; its colour and order live in the t_genopt option rows that
// RefInfo::UpdateStatus writes for the whole list.
//
// Every field exists twice, as stored and as edited; Update writes the edits (or the deletion)
// and makes them the stored values; on failure nothing of the object changes. A stored status
// keeps its name: the row, both option entries and the requirements that carry the status are
// all found by it, so Update refuses a changed name instead of losing the row.
#pragma once

#include <string>

#include "manager/errorhandler.h"
#include "refdata/optiontexts.h"
#include "refdata/querypaths.h"
#include "tessaly/refinfo.h"

namespace tessaly {

class DbConnection;

class RequirementStatus final : public com::DispatchObject<RequirementStatus, _RequirementStatus> {
 public:
  std::string get_Name() override { return current_.name; }
  void put_Name(const std::string& value) override;
  std::string get_Description() override { return current_.description; }
  void put_Description(const std::string& value) override;
  int32_t get_Color() override { return current_.color; }
  void put_Color(int32_t value) override;
  int32_t get_Tpos() override { return current_.tpos; }
  void put_Tpos(int32_t value) override;
  bool Delete() override;
  bool IsNew() override { return !storedFlag_; }
  std::string GetLastError() override { return last_.Text(); }
  bool Cancel() override;

  // Internal to the library.
  bool get_Deleted() const { return stored_.deleted; }
  // Fills the object from a row (status, description), the colours and the order option. On
  // the tool's path a failing conversion leaves only that field 0; on the direct path it raises.
  bool SetAttributes(const FieldRow& row, bool fromTool, const TextDictionary& colours, const TextDictionary& order);
  bool Update(DbConnection* connection);

  static const com::DispatchTable<RequirementStatus>& Table();

 private:
  struct Values {
    std::string name, description;
    int32_t color = 0;
    int32_t tpos = 0;
    bool deleted = false;
  };
  void Write(DbConnection* connection);

  Values stored_, current_;
  bool inTable_ = false;
  bool changed_ = false;
  bool storedFlag_ = false;
  LastError last_;
};

}  // namespace tessaly
