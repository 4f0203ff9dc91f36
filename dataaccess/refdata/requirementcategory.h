// RequirementCategory: one requirement category (Tessaly.RequirementCategory), a t_xref row of
// Type 'DorvaneCategory' identified by its XrefID: the element type its requirements are made
// as (Visibility), an icon (Behavior), an ID prefix (Namespace) and the ID counter (Partition).
//
// Two records of the fields, stored and edited; the setters (but Tpos) mark the object
// modified, Update writes the edited record (or deletes the row) and makes it the stored one.
// The name is the category's key in the requirements and in the enumeration that orders the
// categories: Update never writes it to an existing row, and refuses a changed name of a
// stored category rather than fork it into a second category with a fresh counter.
// CountUP draws the next number as one atomic read-and-write of the counter column on the
// project's file or server database, so two users never draw the same number and no other
// pending edit is written.
#pragma once

#include <string>
#include <unordered_map>

#include "manager/errorhandler.h"
#include "refdata/countertext.h"
#include "refdata/querypaths.h"
#include "tessaly/refinfo.h"

namespace tessaly {

class DbConnection;

// Category name to its 1-based place in the enumeration (exact names).
using PositionMap = std::unordered_map<std::string, int32_t>;

class RequirementCategory final : public com::DispatchObject<RequirementCategory, _RequirementCategory> {
 public:
  std::string get_Name() override { return edited_.name; }
  void put_Name(const std::string& value) override;
  std::string get_ObjectType() override { return edited_.objectType; }
  void put_ObjectType(const std::string& value) override;
  int32_t get_IconID() override { return edited_.iconID; }
  void put_IconID(int32_t value) override;
  std::string get_Description() override { return edited_.description; }
  void put_Description(const std::string& value) override;
  std::string get_IDCounter() override { return edited_.idCounter; }
  void put_IDCounter(const std::string& value) override;
  std::string get_Prefix() override { return edited_.prefix; }
  void put_Prefix(const std::string& value) override;
  int32_t get_Tpos() override { return edited_.tpos; }
  void put_Tpos(int32_t value) override;
  bool Delete() override;
  bool IsNew() override { return !loaded_; }
  std::string GetLastError() override { return failure_.description; }
  bool Cancel() override;

  // Internal to the library.
  bool IsDeleted() const { return stored_.deleted; }
  const std::string& XrefID() const { return xrefID_; }
  // Fills the object from a row (Name, Description, Visibility, Behavior, Partition,
  // Namespace, XrefID) and the positions of the enumeration.
  void SetAttributes(const FieldRow& row, const PositionMap& positions);
  bool Update(DbConnection* connection);
  // Re-reads the counter over the direct connection (none: nothing to do); false on failure.
  bool GetNowCount();
  // The next number of the category's counter (raises on failure, writing nothing).
  std::string CountUP();

  static const com::DispatchTable<RequirementCategory>& Table();

 private:
  struct Record {
    std::string name, objectType, description, idCounter, prefix;
    int32_t iconID = 0;
    int32_t tpos = 0;
    bool deleted = false;
  };
  void Edit() { modified_ = true; }
  void Write(DbConnection* connection);
  void TakeStoredRow(const FieldRow& row);
  std::string DrawFromRow(DbConnection& connection);
  std::string DrawThroughTool();
  void KeepCounter(const std::string& counter) { stored_.idCounter = edited_.idCounter = counter; }

  Record stored_, edited_;
  bool modified_ = false;
  // The counter was put since the last write: only then does an update write it, so a counter
  // that other users advanced meanwhile is not set back by an edit of another field.
  bool counterPut_ = false;
  bool rowMark_ = false;
  bool loaded_ = false;
  std::string xrefID_;
  Failure failure_;
};

}  // namespace tessaly
