// Password hashes, users, groups, permissions and logins.
#include <gtest/gtest.h>

#include "modeltool/storage/database.h"
#include "password_hash.h"
#include "platform/text/utf.h"
#include "security_fixture.h"
#include "sha256.h"
#include "user_security.h"

namespace valdo::modeltool::testing {
namespace {

std::string Hex(const uint8_t* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  // The inner append returns s, so the low four bits follow the high four: the byte 0x4f gives "4"
  // and then "f".
  for (size_t i = 0; i < n; ++i) (s += d[p[i] >> 4]) += d[p[i] & 15];
  return s;
}
// Takes containers that offer data() and size() over bytes, so digests and derived keys of
// different lengths share one helper.
template <class C>
std::string Hex(const C& c) {
  return Hex(c.data(), c.size());
}

// The input is a std::string because one of the cases builds a million characters at run time.
struct DigestCase {
  const char* name;
  std::string input;
  const char* sha256;
};

TEST(PasswordHashTest, Sha256MatchesTheStandardVectors) {
  // The lengths reach different paths of the padding. The empty text is padding alone. 56 bytes
  // plus the marker byte and the 8-byte length make 65, one more than a 64-byte block, so a second
  // block is needed. A million bytes fill exactly 15625 blocks, and the padding gets a block to
  // itself.
  const DigestCase cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"million_a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(security::Sha256(c.input)), c.sha256) << c.name;
}

TEST(PasswordHashTest, HmacAndPbkdf2MatchThePublishedVectors) {
  EXPECT_EQ(Hex(security::HmacSha256(std::string(20, '\x0b'), "Hi There")),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  // HMAC hashes a key that is longer than the 64-byte block before using it. The 131 bytes here
  // take that path, the 20 bytes above do not.
  EXPECT_EQ(Hex(security::HmacSha256(std::string(131, '\xaa'),
                                     "Test Using Larger Than Block-Size Key - Hash Key First")),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  // The iteration counts 1 and 4096 check the repeated step. The last case asks for 40 bytes, more
  // than the 32 that one HMAC gives, so a second block is derived and its first 8 bytes are used.
  struct Case {
    const char* password;
    const char* salt;
    uint32_t iterations;
    size_t length;
    const char* key;
  } cases[] = {
      {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(security::Pbkdf2HmacSha256(c.password, c.salt, c.iterations, c.length)), c.key)
        << c.password << " " << c.iterations;
}

TEST(PasswordHashTest, StoredTextVerifiesOnlyTheRightPassword) {
  std::string stored = security::HashPassword("s3cret", 1000);
  // The scheme and the iteration count stand in the stored text itself, so a verification can
  // repeat the derivation without being told the count.
  EXPECT_EQ(stored.rfind("pbkdf2-sha256$1000$", 0), 0u) << stored;
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_NE(stored, security::HashPassword("s3cret", 1000));  // a salt of its own
  EXPECT_TRUE(security::VerifyPassword("s3cret", stored));
  EXPECT_FALSE(security::VerifyPassword("s3cret ", stored));
  EXPECT_FALSE(security::VerifyPassword("", stored));
  // Damaged text must give false and not raise. The name of the scheme has 13 characters, so a
  // search from 14 on finds the "$" after 1000, and what follows it is the real salt and hash,
  // here under a count of 0. The last entry's count does not fit in 32 bits.
  const std::string damaged[] = {"", "s3cret", "md5$1000$00$00", stored.substr(0, stored.size() - 2),
                                 "pbkdf2-sha256$0$" + stored.substr(stored.find('$', 14) + 1),
                                 "pbkdf2-sha256$99999999999$00$00"};
  for (const auto& d : damaged) EXPECT_FALSE(security::VerifyPassword("s3cret", d)) << d;
}

TEST_P(SecureProjectTest, LoginRightAndWrong) {
  // The wrong password is bob's own, so a password that is valid for some other user must not open
  // the project either.
  struct Case {
    const char* name;
    std::string items;
    bool opens;
  } cases[] = {
      {"right", ";User=alice;Password=a-pass", true},
      {"login_in_other_case", ";User=ALICE;Password=a-pass", true},
      {"wrong_password", ";User=alice;Password=b-pass", false},
      {"empty_password", ";User=alice;Password=", false},
      {"unknown_user", ";User=carol;Password=a-pass", false},
      {"no_credentials", "", false},
  };
  for (const auto& c : cases) {
    // A new repository for each case, so that no login is carried over from the one before.
    auto r = CreateRepository();
    EXPECT_EQ(r->OpenFile(WithItems(c.items)), c.opens) << c.name;
    if (c.opens) {
      EXPECT_EQ(r->GetCurrentLoginUser(true), aliceId_) << c.name;
      // The answer is the login as it was stored: ";User=ALICE" is accepted and still reported as
      // "alice".
      EXPECT_EQ(r->GetCurrentLoginUser(false), "alice") << c.name;
    } else {
      // An unknown user, a wrong password and missing credentials give the same text, so the
      // answer does not tell which of them it was. The refused open also leaves no project behind,
      // hence the empty GUID.
      EXPECT_EQ(r->GetLastError(), "WrongPassword") << c.name;
      EXPECT_EQ(r->get_ProjectGUID(), "") << c.name;
    }
  }
}

TEST_P(SecureProjectTest, APasswordInDoubleQuotesMayHoldSemicolonsAndQuotes) {
  // Inside double quotes a semicolon belongs to the password and a doubled quote stands for one.
  // Without quotes the field ends at the semicolon, so Password=x;y offers just "x" and is
  // refused. In the last case the User item inside the quotes must stay part of the password, or
  // alice would be tried instead of dave.
  struct Case {
    const char* name;
    const char* password;  // dave's
    std::string items;
    bool opens;
  } cases[] = {
      {"quote_unquoted", "a\"b", ";User=dave;Password=a\"b", true},
      {"quote_doubled_in_quotes", "a\"b", ";User=dave;Password=\"a\"\"b\"", true},
      {"semicolon_in_quotes", "x;y", ";User=dave;Password=\"x;y\"", true},
      {"semicolon_unquoted_ends_the_field", "x;y", ";User=dave;Password=x;y", false},
      {"quoted_then_more_items", "x;y", ";Password=\"x;y\";User=dave", true},
      {"user_inside_a_quoted_password", "p;User=alice", ";User=dave;Password=\"p;User=alice\"", true},
  };
  auto security = alice_->get_Security();
  security->AddUser("dave", "Dave", "Dunn", "first");
  for (const auto& c : cases) {
    // Replaces dave's password for the case at hand. The "first" given above merely creates him,
    // as AddUser refuses an empty password.
    security->SetPassword("dave", c.password);
    auto r = CreateRepository();
    EXPECT_EQ(r->OpenFile(WithItems(c.items)), c.opens) << c.name << ": " << r->GetLastError();
    if (c.opens) EXPECT_EQ(r->GetCurrentLoginUser(false), "dave") << c.name;
  }
}

TEST_P(SecureProjectTest, ChangeLoginUserSwitchesTheUserAndAWrongOneKeepsThePrevious) {
  EXPECT_TRUE(alice_->ChangeLoginUser("bob", "b-pass"));
  EXPECT_EQ(alice_->GetCurrentLoginUser(true), bobId_);
  // A failed change is no logout: bob, who was switched to above, stays the current user, and the
  // writes that follow would still be his.
  EXPECT_FALSE(alice_->ChangeLoginUser("alice", "nope"));
  EXPECT_EQ(alice_->GetLastError(), "WrongPassword");
  EXPECT_EQ(alice_->GetCurrentLoginUser(false), "bob");
  // An empty login with an empty password is answered with false and a message about the login
  // dialog, not with "WrongPassword".
  EXPECT_FALSE(alice_->ChangeLoginUser("", ""));
  EXPECT_NE(alice_->GetLastError().find("login dialog"), std::string::npos);
  EXPECT_EQ(alice_->GetCurrentLoginUser(false), "bob");
}

TEST_P(SecureProjectTest, APasswordAloneLogsInTheUserRunningTheTool) {
  std::string me = repo_->get_CurrentUser();
  ASSERT_FALSE(me.empty());
  auto security = alice_->get_Security();
  // Makes a project user whose login equals the name the tool runs under. The string opened below
  // has a password and no User item, so the login has to come from that name.
  security->AddUser(me, "", "", "mine");
  auto r = CreateRepository();
  ASSERT_TRUE(r->OpenFile(WithItems(";Password=mine"))) << r->GetLastError();
  EXPECT_EQ(r->GetCurrentLoginUser(false), me);
}

TEST_P(SecureProjectTest, PasswordsAreStoredOnlyAsSaltedHashes) {
  // Carol gets the same password as alice, so that the two stored texts can be compared below.
  alice_->get_Security()->AddUser("carol", "Carol", "", "a-pass");
  std::string xml = alice_->SQLQuery("select Password from t_secuser");
  EXPECT_EQ(xml.find("a-pass"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("b-pass"), std::string::npos) << xml;
  std::string alice = Body(alice_->SQLQuery("select Password from t_secuser where UserLogin = 'alice'"));
  std::string carol = Body(alice_->SQLQuery("select Password from t_secuser where UserLogin = 'carol'"));
  // Body returns the value inside its XML tags, so the scheme is searched for and not expected at
  // the start.
  EXPECT_NE(alice.find("pbkdf2-sha256$"), std::string::npos) << alice;
  EXPECT_NE(alice, carol);  // the same password, salted apart
}

TEST_P(SecureProjectTest, FlagsAndPoliciesAreTheRowsTheLibraryReads) {
  EXPECT_TRUE(alice_->get_IsSecurityEnabled());
  auto security = alice_->get_Security();
  EXPECT_FALSE(security->get_RequireLock());
  security->put_RequireLock(true);
  EXPECT_TRUE(security->get_RequireLock());
  // The two policies are written differently: RequireLock as 1, UserSecurity as the word Enabled.
  // Whoever reads the rows by SQL depends on these exact values.
  EXPECT_EQ(Body(alice_->SQLQuery("select value from t_secpolicies where property = 'RequireLock'")),
            "<Result><Data><Row><Value>1</Value></Row></Data></Result>");
  EXPECT_EQ(Body(alice_->SQLQuery("select value from t_secpolicies where property = 'UserSecurity'")),
            "<Result><Data><Row><Value>Enabled</Value></Row></Data></Result>");
  security->put_Enabled(false);
  // Bob's repository was opened while security was on, yet it reports alice's switch at once, so
  // the flag is read from the project and not kept from the open.
  EXPECT_FALSE(bob_->get_IsSecurityEnabled());
}

TEST_P(RepositoryTest, SecurityCannotBeSwitchedOnBeforeAUserExists) {
  auto security = repo_->get_Security();
  // With security on and no user in the project nobody could log in, so the switch is refused
  // until the first user exists.
  EXPECT_THROW(security->put_Enabled(true), com::Error);
  EXPECT_NE(security->GetLastError().find("Add a user"), std::string::npos);
  EXPECT_FALSE(repo_->get_IsSecurityEnabled());
  EXPECT_THROW(security->AddUser("x", "", "", ""), com::Error);  // no password
  security->AddUser("x", "", "", "pw");
  // "x" and "X" count as one login, in line with the login that ignores letter case.
  EXPECT_THROW(security->AddUser("X", "", "", "pw"), com::Error);  // the login is taken
  security->put_Enabled(true);
  EXPECT_TRUE(repo_->get_IsSecurityEnabled());
}

TEST_P(SecureProjectTest, WithoutALoginUserNothingCanBeChanged) {
  // repo_ switched security on itself and logged nobody in.
  auto e = Model()->get_Elements()->AddNew("R", "Requirement").As<IElement>();
  EXPECT_THROW(e->Update(), com::Error);
  EXPECT_NE(e->GetLastError().find("No user is logged in"), std::string::npos) << e->GetLastError();
  // Looks at the stored rows directly, past the repository objects, to show that the refused
  // Update left nothing behind.
  storage::Database db(path_, storage::Database::OpenMode::Existing);
  EXPECT_EQ(Count(db, "select count(*) from t_object where Name = 'R'"), 0);
}

TEST_P(SecureProjectTest, GroupPermissionsAreTheRowsTheLibraryJoins) {
  auto security = alice_->get_Security();
  security->AddGroup("Reviewers", "");
  security->AddUserToGroup("bob", "Reviewers");
  security->GrantGroupPermission("Reviewers", 33);
  security->GrantUserPermission("alice", 2);
  // A permission counts when either query returns a row: one looks for a direct grant, the other
  // goes from the user's groups to the permissions of those groups. The test is whether the
  // column's name turns up in the XML, as an empty result has no such tag. Lower-casing makes it
  // independent of how the name is spelt.
  auto granted = [&](const std::string& userId, int permission) {
    std::string id = std::to_string(permission);
    std::string direct = alice_->SQLQuery("select PermissionID from t_secuserpermission where UserID = '" +
                                          userId + "' and PermissionID = " + id);
    std::string group = alice_->SQLQuery(
        "select * from t_secusergroup, t_secgrouppermission where UserID = '" + userId +
        "' and t_secusergroup.GroupID = t_secgrouppermission.GroupID and PermissionID = " + id);
    return text::ToLowerAscii(direct + group).find("permissionid") != std::string::npos;
  };
  EXPECT_TRUE(granted(bobId_, 33));
  // The grants stay apart: bob has 33 through his group and not alice's 2, and she does not gain
  // his 33.
  EXPECT_FALSE(granted(bobId_, 2));
  EXPECT_TRUE(granted(aliceId_, 2));
  EXPECT_FALSE(granted(aliceId_, 33));
  EXPECT_THROW(security->AddUserToGroup("bob", "Nobody"), com::Error);
  EXPECT_THROW(security->GrantUserPermission("nobody", 2), com::Error);
}

// Each write reads the policy anew: a switch by another user between two writes of the same
// object is honoured by the next one, both ways.
TEST_P(SecureProjectTest, APolicySwitchedByAnotherUserIsHonouredByTheNextWrite) {
  auto made = ModelOf(alice_)->get_Elements()->AddNew("Policy", "Requirement").As<IElement>();
  ASSERT_TRUE(made->Update()) << made->GetLastError();
  // One object is kept for all three writes, so a policy remembered from its first write would
  // show up in the later ones.
  auto nobodys = repo_->GetElementByID(made->get_ElementID());  // repo_ logged nobody in
  nobodys->put_Name("refused");
  EXPECT_THROW(nobodys->Update(), com::Error);
  alice_->get_Security()->put_Enabled(false);
  nobodys->put_Name("while security is off");
  EXPECT_TRUE(nobodys->Update()) << nobodys->GetLastError();
  alice_->get_Security()->put_Enabled(true);
  nobodys->put_Name("refused again");
  EXPECT_THROW(nobodys->Update(), com::Error);
  EXPECT_NE(nobodys->GetLastError().find("No user is logged in"), std::string::npos) << nobodys->GetLastError();
  storage::Database db(path_, storage::Database::OpenMode::Existing);
  // The stored name is that of the middle write, so neither refused name reached the row.
  EXPECT_EQ(Count(db, "select count(*) from t_object where Name = 'while security is off'"), 1);
}

// Within one write the guard sees the policy as the write itself left it.
TEST_P(SecureProjectTest, TheGuardOfAWriteSeesThePolicyItsTransactionChanged) {
  storage::Database db(path_, storage::Database::OpenMode::Existing);
  storage::Transaction tx(db);
  // With empty arguments the guard refuses while security is on and lets the write pass while it
  // is off. The calls below switch the policy between the two inside one open transaction, so the
  // guard has to read what is not yet committed.
  EXPECT_THROW(security::CheckWriteAllowed(db, {}, ""), storage::StorageError);
  security::SetSecurityEnabled(db, false);
  EXPECT_FALSE(security::SecurityEnabled(db));
  EXPECT_NO_THROW(security::CheckWriteAllowed(db, {}, ""));
  // Switched on again before the commit, so the project ends as it began, and bob's repository
  // sees it enabled.
  security::SetSecurityEnabled(db, true);
  EXPECT_THROW(security::CheckWriteAllowed(db, {}, ""), storage::StorageError);
  tx.commit();
  EXPECT_TRUE(bob_->get_IsSecurityEnabled());
}

// The policies a transaction read hold for its later guards only until it writes them, also
// by a statement of its own.
TEST_P(SecureProjectTest, TheGuardOfAWriteSeesAPolicyItsTransactionChangedBySql) {
  storage::Database db(path_, storage::Database::OpenMode::Existing);
  storage::Transaction tx(db);
  EXPECT_THROW(security::CheckWriteAllowed(db, {}, ""), storage::StorageError);
  // The second call may be answered from what the transaction has read already. The SQL below must
  // put an end to that, or the guard would go on refusing after the policy is disabled.
  EXPECT_THROW(security::CheckWriteAllowed(db, {}, ""), storage::StorageError) << "asked again";
  db.prepare("update t_secpolicies set \"Value\" = 'Disabled' where Property = 'UserSecurity'").run();
  EXPECT_NO_THROW(security::CheckWriteAllowed(db, {}, ""));
  // The leading blanks and the capitals are part of the test: a write to the policies has to be
  // noticed however the statement is laid out.
  db.prepare("  UPDATE t_secpolicies set \"Value\" = 'Enabled' where Property = 'UserSecurity'").run();
  EXPECT_THROW(security::CheckWriteAllowed(db, {}, ""), storage::StorageError);
  tx.commit();
  // A new transaction starts without the values of the one before and must find the committed
  // Enabled by itself.
  storage::Transaction next(db);
  EXPECT_THROW(security::CheckWriteAllowed(db, {}, ""), storage::StorageError);
  next.commit();
}

}  // namespace
// Registers the SecureProjectTest cases for the backends, so the checks that open path_ as a
// storage::Database also run on each of them.
VALDO_ON_BOTH_BACKENDS(SecureProjectTest);

}  // namespace valdo::modeltool::testing
