// Test helper: a fixture project opened by a manager as the main program opens it, with the
// trash package set, and short ways to the repository's rows and the tool's objects.
#pragma once

#include <string>
#include <vector>

#include "modeltool/element.h"
#include "modeltool/package.h"
#include "open/tests/openfixture.h"

namespace tessaly::testing {

class ServicesFixture : public OpenFixture {
 protected:
  void SetUp() override;

  // Opens a new fixture project of the given shape; ASSERTs inside.
  void OpenProject(const valdo::modeltool::storage::FixtureSpec& spec);
  // The first column of the first row ("" when none) and all rows as "a|b;c|d" of a select.
  std::string Value(const std::string& select) const { return OpenFixture::Value(path_, select); }
  std::string Rows(const std::string& select) const;
  void Exec(const std::string& statement) const;

  valdo::com::ComPtr<valdo::modeltool::IElement> Requirement(size_t index) const;
  std::string RootGuid() const { return fixture_.rootPackageGuid; }
  std::string TrashGuid() const;

  std::string path_;
};

}  // namespace tessaly::testing
