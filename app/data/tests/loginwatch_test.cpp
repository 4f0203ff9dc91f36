// The data layer's open with the login watcher and the password retry: over the real module
// with a secured project, over a manager that answers by script where the library cannot be
// made to, and the watcher against published login windows.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "apptesting.h"
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "fakemanager.h"
#include "projectharness.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/security.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "platform/text/connectionstring.h"
#include "platform/win/window_endpoint.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
using dorvane::testing::FakeManager;
namespace com = valdo::com;
namespace win = valdo::win;
using namespace std::chrono_literals;

namespace {

// Both texts are the whole message as the box shows it: a fixed first line, a newline, then the
// reason in parentheses. They are compared exactly, so a changed space or line break fails the
// tests below.
constexpr const char* kUnableThirdTime = "Unable to open project.\n(Incorrect password for the third time.)";
constexpr const char* kUnableCanceled = "Unable to open project.\n(User canceled operation.)";

// Builds the project file in a folder of its own and returns its path. In the secured form the
// user is added before security is switched on, and the admin's repository exits before the path
// is handed out, so a test opens the project with no admin session left over.
std::string NewProject(bool secured, const std::string& alicePassword = "a-pass") {
  std::string path = (valdo::testsupport::NewFolder("project") / "project.qtlx").string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 2, .tagsPerRequirement = 1,
                                                 .relations = 0, .historyPerRequirement = 0});
  if (secured) {
    auto admin = com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(admin->OpenFile(path));
    auto security = admin->get_Security();
    security->AddUser("alice", "Alice", "Archer", alicePassword);
    security->put_Enabled(true);
    admin->Exit();
  }
  return path;
}

// Waits until the log holds the line; how long it took.
std::chrono::milliseconds WaitForLine(const dorvane::testing::DebugLines& log, const std::string& line,
                                      std::chrono::milliseconds limit = 5000ms) {
  // Reaching the limit is not reported: the time is returned either way, so a caller that needs
  // the line must still ask the log for it.
  auto start = std::chrono::steady_clock::now();
  while (!log.Has(line) && std::chrono::steady_clock::now() - start < limit) std::this_thread::sleep_for(5ms);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Runs the real data object against project files or a server, with only the password dialog
// replaced. The message boxes and debug lines are collected for comparison.
class LoginWatch : public ::testing::Test {
 protected:
  // Answers the password dialog with the next scripted password; none: cancelled.
  void Passwords(std::vector<std::optional<std::string>> answers) {
    // The dialog callback steps through this list. A scripted nullopt moves the count on and so
    // shows up in asked_, while a question past the end of the list is answered as cancelled
    // without being counted.
    answers_ = std::move(answers);
    data_->m_dialogs.askPassword = [this]() -> std::optional<std::string> {
      if (asked_ >= answers_.size()) return std::nullopt;
      return answers_[asked_++];
    };
  }

  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  dorvane::testing::DebugLines log_;
  // Declared after the session, the boxes and the log, so it is built last of these and destroyed
  // before them.
  std::unique_ptr<CDorvaneData> data_ = std::make_unique<CDorvaneData>(session_);
  std::vector<std::optional<std::string>> answers_;
  size_t asked_ = 0;
};

TEST_F(LoginWatch, AFirstTimeOpenAsksNothingAndTheWatcherEndsWithinAPause) {
  std::string effective = NewProject(false);
  Passwords({});
  ASSERT_TRUE(data_->OpenProjectWithLoginWatch(effective, 0)) << data_->GetLastError();
  // The flag is already down when the open returns, but the watcher runs on its own thread and may
  // still be in its pause. That is why its END line is waited for and not simply looked up.
  EXPECT_EQ(data_->m_bWatchLogin.load(), 0);
  std::chrono::milliseconds ended = WaitForLine(log_, "CDorvaneData::ThreadFunc END");
  EXPECT_TRUE(log_.Has("CDorvaneData::ThreadFunc END"));
  // A wait that ran into its limit would return 5000 ms or more, so this fails for a late end as
  // well as for a missing one.
  EXPECT_LT(ended, 500ms) << "a cleared flag ends the pause";
  EXPECT_TRUE(log_.Has("CDorvaneData::ThreadFunc START"));
  EXPECT_FALSE(log_.Has("CDorvaneData::ThreadFunc Found"));
  EXPECT_TRUE(log_.Has("OpenProjectWithDialog Start\n"));
  EXPECT_EQ(asked_, 0u);
  EXPECT_TRUE(boxes_.Texts().empty());
  data_->m_pManager->CloseProject(false);
}

// Three opens in all: "wrong" from the string and "still wrong" from the dialog are refused, then
// "a-pass" succeeds. That makes two questions.
TEST_F(LoginWatch, ARefusedPasswordIsAskedAgainAndTheEnteredOneOpens) {
  std::string path = NewProject(true);
  std::string effective = path + ";User=alice;Password=wrong";
  Passwords({"still wrong", "a-pass"});
  ASSERT_TRUE(data_->OpenProjectWithLoginWatch(effective, 0)) << data_->GetLastError();
  EXPECT_EQ(asked_, 2u);
  // The open also hands back the string that worked: the entered password has replaced the refused
  // one in its field, and the rest is unchanged.
  EXPECT_EQ(effective, path + ";User=alice;Password=a-pass");
  EXPECT_TRUE(boxes_.Texts().empty());
  data_->m_pManager->CloseProject(false);
}

// The string's own password fails first, then w1, w2 and w3, which makes four refusals for three
// questions. The correct "a-pass" stands fourth in the script to show that no further question is
// put.
TEST_F(LoginWatch, ThreeRefusalsAndAFourthEndWithTheThirdTimeMessage) {
  std::string effective = NewProject(true) + ";User=alice;Password=wrong";
  Passwords({"w1", "w2", "w3", "a-pass"});
  EXPECT_FALSE(data_->OpenProjectWithLoginWatch(effective, 0));
  EXPECT_EQ(asked_, 3u) << "the dialog is shown three times at most";
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kUnableThirdTime});
  EXPECT_TRUE(log_.Has(std::string("CDorvaneData::Open ERROR END [") + kUnableThirdTime + "]"));
  EXPECT_EQ(data_->m_bWatchLogin.load(), 0);
}

// A server project with the tool's user security on, whose database user needs a password,
// as the recent-file list keeps it: both password fields emptied.
TEST_F(LoginWatch, AServerProjectFromTheRecentListAsksForEachEmptiedPasswordInTurn) {
  using valdo::testsupport::PgServer;
  PgServer& pg = PgServer::Get();
  // Held as a string of its own because ProjectString takes its address, and the checks below
  // search for the same text.
  const std::string dbPassword = PgServer::kPasswordUserPassword;
  const std::string server =
      pg.ProjectString(pg.NewDatabase("recent", PgServer::kPasswordUser), PgServer::kPasswordUser, &dbPassword);
  valdo::modeltool::storage::BuildFixture(server, {.packages = 1, .requirements = 2, .tagsPerRequirement = 1,
                                                   .relations = 0, .historyPerRequirement = 0});
  {
    // The block drops the admin's repository before the project is opened again through the data
    // layer.
    auto admin = com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(server)) << admin->GetLastError();
    auto security = admin->get_Security();
    security->AddUser("alice", "Alice", "Archer", "a-pass");
    security->put_Enabled(true);
    admin->Exit();
  }
  const size_t connect = server.find(";Connect=");
  ASSERT_NE(connect, std::string::npos);
  // The tool's login goes in front of the Connect field: "X;Connect=Y" becomes
  // "X;User=alice;Password=a-pass;Connect=Y". The database password stays in the server part.
  const std::string full = server.substr(0, connect) + ";User=alice;Password=a-pass" + server.substr(connect);
  std::string effective = valdo::text::MaskPassword(full, "");  // what the recent-file list stores
  // Precondition of the test: with either password still in the string, the open would have less
  // to ask for and the count of two would prove nothing.
  ASSERT_EQ(effective.find("a-pass"), std::string::npos);
  ASSERT_EQ(effective.find(dbPassword), std::string::npos);
  // The order matters: the first question is for alice's password, the second for the database
  // user's. The comparison with the full string below shows that each answer landed in its own
  // field.
  Passwords({"a-pass", dbPassword});
  ASSERT_TRUE(data_->OpenProjectWithLoginWatch(effective, 0))
      << (boxes_.Texts().empty() ? "" : boxes_.Texts().back());
  EXPECT_EQ(asked_, 2u) << "one question for each emptied field";
  EXPECT_EQ(effective, full);
  EXPECT_TRUE(boxes_.Texts().empty());
  data_->m_pManager->CloseProject(false);
}

// The script holds a correct password after the cancel. A count of one shows that cancelling ends
// the retries and is not treated as another wrong answer.
TEST_F(LoginWatch, CancellingTheDialogEndsAtOnce) {
  std::string effective = NewProject(true) + ";User=alice;Password=wrong";
  Passwords({std::nullopt, "a-pass"});
  EXPECT_FALSE(data_->OpenProjectWithLoginWatch(effective, 0));
  EXPECT_EQ(asked_, 1u);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kUnableCanceled});
}

// Passwords that a field of the project string cannot hold bare: given quoted or typed into the
// retry, the tool reads them whole, and no log line shows any part of them.
TEST(LoginWithAQuotedPassword, OpensAtOnceOrAfterTheRetryAndNoLogLineHoldsThePassword) {
  // Each value would mislead a plain split of the string: a quote inside, a separator inside, a
  // leading quote with field-like text behind it, and text that would read as a second User field.
  const char* const passwords[] = {"a\"b", "x;y", "\"q\";r=1", "p;User=bob"};
  for (const char* password : passwords) {
    SCOPED_TRACE(password);
    const std::string path = NewProject(true, password);
    const std::string quoted = valdo::text::QuoteFieldValue(password);
    for (bool typed : {false, true}) {
      SCOPED_TRACE(typed ? "typed into the retry" : "given in the project string");
      // Boxes, log and harness are new in every round, so the log searched below holds only the
      // lines of this password given in this way.
      dorvane::testing::MessageBoxes boxes;
      dorvane::testing::DebugLines log;
      dorvane::testing::DataHarness h;
      int asked = 0;
      h.data->m_dialogs.askPassword = [&]() -> std::optional<std::string> {
        ++asked;
        return std::string(password);
      };
      // The typed round starts from a password known to be refused, which forces exactly one
      // question; the other round must open without any.
      const std::string given = path + ";User=alice;Password=" + (typed ? std::string("wrong") : quoted);
      ASSERT_TRUE(h.data->Open(given, false)) << (boxes.Texts().empty() ? "" : boxes.Texts().back());
      EXPECT_EQ(asked, typed ? 1 : 0);
      EXPECT_EQ(h.session.m_strLoginUserName, "alice");
      // The logged line is the same in both rounds, since whatever stood in the password field is
      // replaced by the same "xxx".
      EXPECT_TRUE(log.Has("FilePath = " + path + ";User=alice;Password=xxx"));
      // Both spellings are searched for, because quoting can change the text and a search for the
      // bare password could then miss the quoted one.
      for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find(quoted), std::string::npos) << line;
      }
      h.data->CloseProject();
    }
  }
}

// Failures only a scripted manager gives.
class ScriptedOpen : public ::testing::Test {
 protected:
  // Every question gets the same answer, without end, so the number of questions is limited only
  // by the code under test.
  void SetUp() override {
    data_ = dorvane::testing::StartDataOver(session_, fake_);
    data_->m_dialogs.askPassword = [this]() -> std::optional<std::string> {
      ++asked_;
      return "pw";
    };
  }

  DorvaneSession session_;
  // The test keeps its own pointer to the fake, so it can change the scripted answers and count
  // calls while the data object uses it.
  com::ComPtr<FakeManager> fake_ = com::MakeCom<FakeManager>();
  // Before the data object: its login watcher writes to them until the data object ends it.
  dorvane::testing::MessageBoxes boxes_;
  dorvane::testing::DebugLines log_;
  std::unique_ptr<CDorvaneData> data_;
  int asked_ = 0;
};

TEST_F(ScriptedOpen, TheMessageOfEachFailureText) {
  // Per case, the text the manager gives as its last error and the whole box that must follow. A
  // known message key is replaced by its text without the first line, an unusable key is shown
  // like any other text, and an empty error leaves the parentheses out.
  const struct {
    const char* name;
    const char* error;
    std::string message;
  } cases[] = {
      {"wrong_password_other_case", "wrongpassword", "Unable to open project.\n(wrongpassword)"},
      {"message_key", "MSG:488", "User canceled operation."},
      {"message_key_without_number", "MSG:", "Unable to open project.\n(MSG:)"},
      {"message_key_unknown_number", "MSG:99999", "Unable to open project.\n(MSG:99999)"},
      {"tool_text", "The file is locked.", "Unable to open project.\n(The file is locked.)"},
      {"empty", "", "Unable to open project."},
  };
  // One data object serves all cases and the boxes pile up, so the last one belongs to the current
  // case. The final count shows one open per case, with no retry.
  for (const auto& c : cases) {
    fake_->answers["GetLastError"] = c.error;
    std::string effective = "/p/main.qtlx";
    EXPECT_FALSE(data_->OpenProjectWithLoginWatch(effective, 0)) << c.name;
    ASSERT_FALSE(boxes_.Texts().empty());
    EXPECT_EQ(boxes_.Texts().back(), c.message) << c.name;
  }
  EXPECT_EQ(asked_, 0) << "only \"WrongPassword\" in its own case asks again";
  EXPECT_EQ(fake_->Count("OpenProjectWithDialog"), std::size(cases));
}

// One first try and three retries make four opens. The window is handed to the manager once,
// before or outside the retries, not again for each of them.
TEST_F(ScriptedOpen, TheLibraryOpensFourTimesAtMost) {
  fake_->answers["GetLastError"] = "WrongPassword";
  std::string effective = "R --- A=1";
  EXPECT_FALSE(data_->OpenProjectWithLoginWatch(effective, 7));
  EXPECT_EQ(fake_->Count("OpenProjectWithDialog"), 4u);
  EXPECT_EQ(fake_->Count("SetMainHWND"), 1u);
  EXPECT_EQ(asked_, 3);
  // The string came without a password field, so one is appended. Later answers replace its value:
  // three questions still leave a single field.
  EXPECT_EQ(effective, "R --- A=1;Password=pw");
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kUnableThirdTime});
}

// The manager's COM error reaches the caller as a DataCallError. The flag has to be cleared on
// this way out too, or the watcher would go on looking for a dialog after the open has ended.
TEST_F(ScriptedOpen, AnErrorLeavingTheOpenClearsTheFlagAndTheWatcherEnds) {
  fake_->raises.emplace("OpenProjectWithDialog", com::Error(com::E_OUTOFMEMORY));
  std::string effective = "/p/main.qtlx";
  EXPECT_THROW(data_->OpenProjectWithLoginWatch(effective, 0), DataCallError);
  EXPECT_EQ(data_->m_bWatchLogin.load(), 0);
  WaitForLine(log_, "CDorvaneData::ThreadFunc END");
  EXPECT_TRUE(log_.Has("CDorvaneData::ThreadFunc END"));
}

// A login dialog of the tool, published as the tool's window would be.
class LoginWindow {
 public:
  // The handler stores each message under the mutex, because the endpoint runs on its own thread
  // while the test reads the list from another.
  explicit LoginWindow(const char* title)
      : endpoint_("#32770", title, [this](const win::WindowMessage& m) {
          std::lock_guard lock(mutex_);
          received_.emplace_back(m.message, m.wParam);
          return win::LRESULT{0};
        }),
        thread_([this] { endpoint_.Run(); }) {}
  ~LoginWindow() {
    // Stop comes first, since the join waits for Run to return; a thread still joinable at its
    // destruction would end the program.
    endpoint_.Stop();
    thread_.join();
  }
  // Polls up to 500 times with 5 ms between, about 2.5 seconds, and then returns whatever has
  // arrived. Too few messages therefore show in the caller's comparison; asking for 0 returns at
  // once.
  std::vector<std::pair<win::UINT, win::WPARAM>> Received(size_t atLeast) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (received_.size() >= atLeast) break;
      }
      // Slept outside the lock, so the handler can add messages in the meantime.
      std::this_thread::sleep_for(5ms);
    }
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<win::UINT, win::WPARAM>> received_;
  win::WindowEndpoint endpoint_;
  // Declared last: the thread starts in the constructor and uses the members above it, which must
  // be complete by then.
  std::thread thread_;
};

// Both dialogs are up in the first run, the English one published earlier, yet only the Japanese
// one gets messages. When the block ends that window is gone, and the second run finds the English
// one.
TEST_F(ScriptedOpen, TheWatcherRestoresAndActivatesTheJapaneseTitledDialogFirst) {
  const std::vector<std::pair<win::UINT, win::WPARAM>> raised = {{0x0112, 0xF120}, {0x0006, 1}};
  LoginWindow english("Login to TL Repository");
  {
    LoginWindow japanese("ログイン");
    // The watcher function is called directly on the test's thread. No open is running that would
    // clear the flag, so its return shows that it stops by itself after finding a dialog.
    data_->m_bWatchLogin = 1;
    EXPECT_EQ(CDorvaneData::ThreadFunc(data_.get()), 0u);
    EXPECT_EQ(japanese.Received(2), raised);
  }
  EXPECT_TRUE(english.Received(0).empty());
  // Set again so that the second run does not depend on how the first one left the flag.
  data_->m_bWatchLogin = 1;
  CDorvaneData::ThreadFunc(data_.get());
  EXPECT_EQ(english.Received(2), raised);
  EXPECT_EQ(log_.Containing("CDorvaneData::ThreadFunc Found").size(), 2u);
}

}  // namespace
