// TypeListModel: the rules of the requirement types page over its edit buffers, without widgets.
//
// The model holds one COptionTypeData per row in list order. Saving a row writes its buffer into
// the data layer's type object in memory; nothing reaches the project until Commit
// (_RefInfo::Update(1)); Cancel (_RefInfo::Cancel(1)) throws every uncommitted edit away. The
// changed flag tells whether the list holds uncommitted edits. User-interface thread; failed
// library calls raise its error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "options/optiontypedata.h"
#include "platform/com/unknown.h"

namespace tessaly {
struct _RefInfo;
}

namespace dorvane {

// The order rule of types and statuses: ascending, 0 (no position) after every other.
bool CompareTypeOrder(int32_t a, int32_t b);
bool CompareTypeDataOrder(const COptionTypeData& a, const COptionTypeData& b);

// Whether a new entry's name may be saved: "Duplicate names." (case-insensitive match) or
// "The name is too long." (more than `limit` characters).
enum class NameCheck { Ok, Duplicate, TooLong };
NameCheck CheckNewEntryName(const std::vector<std::string>& existing, const std::string& name, size_t limit);

class TypeListModel {
 public:
  static constexpr size_t kNameLimit = 12;
  static constexpr int32_t kKind = 1;  // RefTypeRequirementType

  TypeListModel();
  ~TypeListModel();
  TypeListModel(TypeListModel&&) noexcept;
  TypeListModel& operator=(TypeListModel&&) noexcept;

  // The eight extended requirement types, in the order they are added.
  static const std::vector<std::string>& ExtendedTypeNames();

  // Reads the types from the reference data, sorted by the order rule; clears the changed flag.
  // `sysml`: the project keeps SysML types (no extended types then).
  void Load(valdo::com::ComPtr<tessaly::_RefInfo> refInfo, bool sysml);

  int Count() const { return static_cast<int>(rows_.size()); }
  const COptionTypeData& Row(int index) const { return *rows_[static_cast<size_t>(index)]; }
  std::vector<std::string> Names() const;
  // The row whose name matches (exact, or ignoring letter case); -1 when none.
  int Find(const std::string& name, bool ignoreCase) const;

  bool Changed() const { return changed_; }
  bool ExtendedTypesAllowed() const { return extendedAllowed_; }

  // A new type: checked, appended with order = rows + 1 and saved into the reference data.
  // The new row's index, or -1 with the refusal in `check`.
  int SaveNew(const std::string& name, const std::string& description, const std::string& note, NameCheck& check);
  // Description and note of an existing row, saved into its type object.
  void SaveRow(int index, const std::string& description, const std::string& note);
  // Asks the data layer whether the type is unused; when it is, marks it deleted and removes
  // the row. False with the library's reason in `reason` ("MSG:<n>" resolved) otherwise.
  bool Delete(int index, std::string& reason);
  // Moves a row one place (delta -1 or +1); false at the ends.
  bool Move(int index, int delta);
  // Adds the extended types not yet listed (name ignoring case); the number added.
  int AddExtendedTypes();
  // Gives every row its position (1, 2, 3 ...) and saves it; the first failure's text, or "".
  std::string Renumber();
  // Commits the list (after Renumber); false (with the library's reason in `error`) keeps the
  // edits and the changed flag.
  bool Commit(std::string& error);
  // Throws uncommitted edits away; false when the data layer refused.
  bool Cancel();

 private:
  valdo::com::ComPtr<tessaly::_RefInfo> refInfo_;
  std::vector<std::unique_ptr<COptionTypeData>> rows_;
  bool changed_ = false;
  bool extendedAllowed_ = true;
};

}  // namespace dorvane
