// UserAttributeList: the rules of the "User-Defined Attributes" page without widgets: the rows
// in stored order with their numbers (60001 to 60099), kinds and value texts, the numbers
// deleted and the renames since the last apply, and the definitions an apply hands to the
// project's collection (CUserAttributes).
//
// A rename is recorded only for an attribute the project already stores: the collection
// renames the tagged values of the old name in the project, and a new attribute has none of
// its own there (an unrelated tagged value of that name would be renamed).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dorvane {

class CUserAttribute;
class CUserAttributes;

class UserAttributeList {
 public:
  static constexpr int32_t kFirstNumber = 60001;
  static constexpr int32_t kLastNumber = 60099;
  static constexpr int32_t kEnum = 4, kCalculation = 512;

  struct Row {
    int32_t number = 0;
    std::string name;
    int32_t kind = 1;
  };
  // The kinds the page offers: value and caption.
  static const std::vector<std::pair<int32_t, std::string>>& Kinds();
  static bool HasValueText(int32_t kind) { return kind == kEnum || kind == kCalculation; }

  void Load(const CUserAttributes& stored);
  int Count() const { return static_cast<int>(rows_.size()); }
  const Row& At(int index) const { return rows_[static_cast<size_t>(index)]; }
  std::string ValueText(int32_t number) const;

  // Stores the fields into the row (-1: a new attribute). The row's index, or -1 with the
  // message that refuses it (424 a formula that does not parse, 285 a duplicate name, 372 no
  // number left).
  int Save(int row, const std::string& name, int32_t kind, const std::string& valueText, uint32_t& message);
  void Delete(int row);
  bool Move(int row, int delta);

  const std::map<int32_t, std::string>& Renames() const { return renames_; }
  const std::vector<int32_t>& Deleted() const { return deleted_; }
  // A calculation refers to one that comes after it (its value would be computed too late).
  bool OrderWarning() const;
  // The definitions in list order, for CUserAttributes::SaveDefinitions.
  std::vector<std::unique_ptr<CUserAttribute>> Definitions() const;
  // After an apply: the renames and deletions are done; the stored numbers are the rows'.
  void Applied();

 private:
  int32_t FreeNumber() const;

  std::vector<Row> rows_;
  std::map<int32_t, std::string> values_;
  std::vector<int32_t> deleted_;
  std::map<int32_t, std::string> renames_;
  std::set<int32_t> stored_;
};

}  // namespace dorvane
