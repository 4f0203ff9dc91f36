// Changing the login user: the dialog's defaults from the tool's options, what OK stores,
// the three attempts, and the older tools' own login.
#include "shell/dialogs/changelogin.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <deque>

#include "platform/win/registry.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
const std::string kKey = "Software\\Valdo Systems\\TL64\\TL\\OPTIONS";

// A `save` without a value stands for a missing SAVE_LASTUSER, which is a different case from a
// stored 0.
struct DefaultsCase {
  const char* name;
  std::optional<uint32_t> save;
  std::string expectedUser;
  bool expectedRemember;
};
class LoginDefaultsTable : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(LoginDefaultsTable, FollowTheRememberSetting) {
  // The user is stored in every row, so an empty user name in the "Off" row comes from the setting
  // and not from missing data.
  win::registry::SetString(win::Hive::CurrentUser, kKey, "LASTUSER", "alice");
  if (GetParam().save)
    win::registry::SetDword(win::Hive::CurrentUser, kKey, "SAVE_LASTUSER", *GetParam().save);
  else
    win::registry::DeleteValue(win::Hive::CurrentUser, kKey, "SAVE_LASTUSER");
  // The dialog reads its defaults while it is constructed, so the registry must be prepared before
  // this line.
  CLoginDialog dialog(kKey);
  EXPECT_EQ(dialog.UserName(), GetParam().expectedUser);
  EXPECT_EQ(dialog.Remember(), GetParam().expectedRemember);
  EXPECT_EQ(dialog.Password(), "");
  EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("1007"))->echoMode(), QLineEdit::Password);
}

// A missing setting behaves like 1: the box is checked and the stored user is filled in.
INSTANTIATE_TEST_SUITE_P(Rows, LoginDefaultsTable,
                         ::testing::Values(DefaultsCase{"Off", 0u, "", false}, DefaultsCase{"On", 1u, "alice", true},
                                           DefaultsCase{"Missing", std::nullopt, "alice", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoginDefaults, NoKeyChecksTheBoxAndUncheckingKeepsTheRememberedUser) {
  const std::string other = "Software\\Valdo Systems\\TL400\\TL\\OPTIONS";
  // This test writes nothing under this key, so the built-in defaults show: remember on, no user.
  LoginDefaults none = ReadLoginDefaults(other);
  EXPECT_TRUE(none.remember);
  EXPECT_EQ(none.user, "");

  win::registry::SetString(win::Hive::CurrentUser, kKey, "LASTUSER", "alice");
  CLoginDialog dialog(kKey);
  dialog.findChild<QLineEdit*>(QStringLiteral("1003"))->setText(QStringLiteral("bob"));
  dialog.findChild<QLineEdit*>(QStringLiteral("1007"))->setText(QStringLiteral("secret"));
  dialog.findChild<QCheckBox*>(QStringLiteral("1055"))->setChecked(false);
  // OK with the box unchecked stores the 0 but leaves LASTUSER alone, so alice stays and bob is
  // not written.
  dialog.accept();
  EXPECT_EQ(win::registry::GetDword(win::Hive::CurrentUser, kKey, "SAVE_LASTUSER"), 0u);
  EXPECT_EQ(win::registry::GetString(win::Hive::CurrentUser, kKey, "LASTUSER"), "alice");
  // Goes through every value under the key, so the password would be found under whatever name it
  // was stored.
  for (const std::string& name : win::registry::EnumValueNames(win::Hive::CurrentUser, kKey))
    EXPECT_NE(win::registry::GetString(win::Hive::CurrentUser, kKey, name), "secret") << name;

  // With remember on, the new user does replace the stored one.
  StoreLoginDefaults(kKey, "carol", true);
  EXPECT_EQ(ReadLoginDefaults(kKey).user, "carol");
}

// Plays the user and the library from prepared queues and records what ChangeLoginUser does with
// them. A test must queue an answer for each attempt it lets happen, because ChangeLoginUserEx
// takes the front of `answers` without checking for an empty queue.
class ScriptedLogin : public LoginServices {
 public:
  // High enough for the program's own dialog; the last test lowers it to 1599 to reach the
  // library's login.
  int32_t version = 1700;
  std::deque<std::optional<Credentials>> dialogs;
  std::deque<bool> answers;
  bool ownLogin = false;
  std::string lastError;
  std::vector<std::string> messages;
  std::vector<std::string> tried;
  int announced = 0;

  int32_t LibraryVersion() override { return version; }
  std::optional<Credentials> AskLogin() override {
    // An empty queue acts as the user pressing Cancel.
    if (dialogs.empty()) return std::nullopt;
    auto c = dialogs.front();
    dialogs.pop_front();
    return c;
  }
  bool ChangeLoginUserEx(const std::string& user, const std::string& password) override {
    tried.push_back(user + "/" + password);
    bool ok = answers.front();
    answers.pop_front();
    return ok;
  }
  bool ChangeLoginUser() override { return ownLogin; }
  std::string LastError() override { return lastError; }
  void Message(const std::string& text) override { messages.push_back(text); }
  void AnnounceLoginChange() override { ++announced; }
};

TEST(ChangeLoginUser, AWrongThenARightPasswordLogsIn) {
  ScriptedLogin s;
  s.dialogs = {LoginServices::Credentials{"bob", "wrong"}, LoginServices::Credentials{"bob", "right"}};
  s.answers = {false, true};
  EXPECT_TRUE(ChangeLoginUser(s));
  EXPECT_EQ(s.tried, (std::vector<std::string>{"bob/wrong", "bob/right"}));
  // Only the failed attempt leaves a message; the successful one is silent.
  EXPECT_EQ(s.messages, std::vector<std::string>{"Unknown user or incorrect password."});
  EXPECT_EQ(s.announced, 1);
}

TEST(ChangeLoginUser, ThreeFailuresEndTheAttempts) {
  ScriptedLogin s;
  // Four dialogs are queued and the fourth answer would succeed, so a loop that ran once too often
  // would return true and record four tries.
  for (int i = 0; i < 4; ++i) s.dialogs.push_back(LoginServices::Credentials{"bob", "x"});
  s.answers = {false, false, false, true};
  EXPECT_FALSE(ChangeLoginUser(s));
  EXPECT_EQ(s.tried.size(), 3u);
  // Each failure has its own message, the third included, and the closing one follows it.
  EXPECT_EQ(s.messages, (std::vector<std::string>{"Unknown user or incorrect password.", "Unknown user or incorrect password.",
                                                  "Unknown user or incorrect password.", "Failed on 3 attempts to login."}));
}

TEST(ChangeLoginUser, CancelStillAnnouncesAndOlderToolsUseTheirOwnLogin) {
  // No dialogs are queued, so the first question is already cancelled: no message, but the views
  // are still told once.
  ScriptedLogin cancelled;
  EXPECT_FALSE(ChangeLoginUser(cancelled));
  EXPECT_TRUE(cancelled.messages.empty());
  EXPECT_EQ(cancelled.announced, 1);

  ScriptedLogin older;
  older.version = 1599;
  // The library's error arrives as a coded text, and the user must see the readable message for
  // it. `ownLogin` stays false, so this login fails.
  older.lastError = "MSG:594";
  EXPECT_FALSE(ChangeLoginUser(older));
  EXPECT_TRUE(older.tried.empty()) << "no dialog of ours";
  EXPECT_EQ(older.messages, std::vector<std::string>{"Unknown user or incorrect password."});
  EXPECT_EQ(older.announced, 1);
}

}  // namespace
}  // namespace dorvane
