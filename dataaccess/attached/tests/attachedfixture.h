// Test helper: the tree fixture project with what the attached-item tests add: reopening the
// project (the handles and the identity map start again, as at a real open) and the rows of
// one query.
#pragma once

#include <string>

#include "package/tests/treefixture.h"

namespace tessaly::testing {

class AttachedProject : public TreeProject {
 protected:
  int32_t Req(size_t i) const { return static_cast<int32_t>(fixture_.requirementIds.at(i)); }
  int32_t Package(size_t i) const { return static_cast<int32_t>(fixture_.packageIds.at(i)); }

  // Closes and opens the project file again.
  void Reopen() {
    CloseLibraryRepository();
    OpenAsLibraryRepository(path_);
  }

  // The count of rows a query answers.
  static int CountOf(const std::string& sql) {
    std::string rows = Rows(sql);
    int n = 0;
    for (char c : rows) n += c == ';';
    return n;
  }
};

}  // namespace tessaly::testing
