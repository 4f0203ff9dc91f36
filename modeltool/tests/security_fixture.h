// A project with user security on and two users, alice and bob, for the security tests.
#pragma once

#include "modeltool/security.h"
#include "repository_fixture.h"

namespace valdo::modeltool::testing {

class SecureProjectTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    auto security = repo_->get_Security();
    aliceId_ = security->AddUser("alice", "Alice", "Archer", "a-pass");
    bobId_ = security->AddUser("bob", "Bob", "Baker", "b-pass");
    security->put_Enabled(true);
    alice_ = OpenAs("alice", "a-pass");
    bob_ = OpenAs("bob", "b-pass");
  }

  // A repository object on the same file, logged in at open.
  ComPtr<IRepository> OpenAs(const std::string& login, const std::string& password) {
    auto r = CreateRepository();
    EXPECT_TRUE(r->OpenFile(WithLogin(login, password))) << r->GetLastError();
    return r;
  }

  ComPtr<IPackage> ModelOf(const ComPtr<IRepository>& r) { return Item<IPackage>(r->get_Models(), 0); }

  std::string aliceId_, bobId_;
  ComPtr<IRepository> alice_, bob_;
};

}  // namespace valdo::modeltool::testing
