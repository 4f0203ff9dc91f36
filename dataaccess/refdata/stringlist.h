// StringList: a list of texts handed to the main program (Tessaly.StringList).
//
// The items sit in a growable array indexed from 0 with one spare empty slot after the last:
// Count is the index of that slot. The array is absent until Initialize; Count then fails
// with the subscript error, as every index outside 0..Count does for GetAt (handled there).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "manager/errorhandler.h"
#include "tessaly/valuelists.h"

namespace tessaly {

class StringList final : public com::DispatchObject<StringList, _StringList> {
 public:
  std::string GetLastError() override;
  std::string GetAt(int32_t index) override;
  int32_t Count() override;

  // Internal to the library.
  bool Initialize();
  bool Add(const std::string& text);

  static const com::DispatchTable<StringList>& Table();

 private:
  std::optional<std::vector<std::string>> items_;
  LastError last_;
};

}  // namespace tessaly
