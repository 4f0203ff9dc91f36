/*
 * Opens a fixture project through the manager and gives tests a second way into the same project,
 * by SQL on path_, to prepare rows and check what the manager wrote; OpenProject has to run first,
 * since it sets path_.
 */
#include "projectservices/tests/servicesfixture.h"

#include "manager/globalvariables.h"
#include "modeltool/storage/database.h"

namespace tessaly::testing {

void ServicesFixture::SetUp() { OpenFixture::SetUp(); }

void ServicesFixture::OpenProject(const valdo::modeltool::storage::FixtureSpec& spec) {
  path_ = NewProject(spec);
  ASSERT_TRUE(Open(path_)) << manager_->GetLastError();
  ASSERT_TRUE(Globals().TrashPackage) << "the open sets the trash package";
}

std::string ServicesFixture::Rows(const std::string& select) const {
  valdo::modeltool::storage::Database db(path_, valdo::modeltool::storage::Database::OpenMode::Existing);
  valdo::modeltool::storage::Statement st = db.prepare(select, false);
  std::string out;
  // Null and empty text both read as "", so a row of 1 and null gives "1|". A row separator is
  // written only once there is text before it.
  while (st.step()) {
    if (!out.empty()) out += ";";
    for (int i = 0; i < st.columnCount(); ++i) out += (i ? "|" : "") + (st.isNull(i) ? std::string() : st.text(i));
  }
  return out;
}

void ServicesFixture::Exec(const std::string& statement) const { OpenFixture::Exec(path_, statement); }

valdo::com::ComPtr<valdo::modeltool::IElement> ServicesFixture::Requirement(size_t index) const {
  return Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds.at(index)));
}

std::string ServicesFixture::TrashGuid() const { return Globals().TrashPackage->get_PackageGUID(); }

}  // namespace tessaly::testing
