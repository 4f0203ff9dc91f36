// The click's steps over a fake office and a stand-in main window in another process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "child_process.h"
#include "platform/win/log_monitor.h"
#include "platform/win/window_endpoint.h"
#include "platform/win/window_messages.h"
#include "testsupport/sandbox.h"
#include "wordlatchclick.h"

namespace dorvane::wordlatch {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs CConnectorClick without an office: FakeWord supplies the selection and records the
// messages, while a child process plays the main window and logs what it receives. Each outcome is
// checked from both sides, by the returned id and the text shown, and by the lines in the child's
// log. Two further tests cover the language of the texts and the bytes of the trace lines.
class FakeWord : public IWordHost {
 public:
  std::string selection;
  std::vector<std::pair<std::string, std::string>> shown;
  std::string SelectionText() override { return selection; }
  void ShowMessage(const std::string& caption, const std::string& text) override { shown.push_back({caption, text}); }
};

// A file that does not exist yet gives no lines, so WaitFor can start before the log is written.
Lines Read(const fs::path& path) {
  Lines lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The log once it holds n lines (the posted message arrives after the click has returned).
Lines WaitFor(const fs::path& path, size_t n) {
  // Waits up to about 5 seconds (500 times 10 ms). After that the lines read so far are returned,
  // so the comparison shows what is missing.
  for (int i = 0; i < 500; ++i) {
    Lines lines = Read(path);
    if (lines.size() >= n) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Read(path);
}

TEST(WordlatchClick, WithoutTheMainProgramSays102) {
  FakeWord word;
  word.selection = "text";
  EXPECT_EQ(CConnectorClick(word, Language::English).OnButtonClick(), IDS_NOT_RUNNING);
  ASSERT_EQ(word.shown.size(), 1u);
  EXPECT_EQ(word.shown[0], (std::pair<std::string, std::string>{"Regist to Dorvane", "Not Exec Dorvane"}));
}

TEST(WordlatchClick, OutcomesAgainstTheMainWindow) {
  struct Case {
    const char* name;
    const char* open;
    const char* accept;
    std::string selection;
    Language language;
    int shown;
    // The text arrives as little-endian UTF-16 with a two-byte terminator: "Hi" is 4800 6900 0000,
    // 6 bytes, and an empty selection is 0000, 2 bytes.
    Lines log;
  } cases[] = {
      {"sent and posted", "1", "1", "Hi", Language::English, IDS_POSTED,
       {"open", "copydata 1036 6 480069000000", "posted 1036"}},
      {"empty selection: the terminator alone", "1", "1", "", Language::English, IDS_POSTED,
       {"open", "copydata 1036 2 0000", "posted 1036"}},
      {"Japanese text as UTF-16", "1", "1", "要求", Language::Japanese, IDS_POSTED,
       {"open", "copydata 1036 6 8189426c0000", "posted 1036"}},
      {"no project: nothing sent", "0", "1", "Hi", Language::English, IDS_NO_PROJECT, {"open"}},
      {"text refused: nothing posted", "1", "0", "Hi", Language::English, IDS_SEND_TEXT_FAILED,
       {"open", "copydata 1036 6 480069000000"}},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that lines of an earlier case are not counted.
    fs::path log = valdo::testsupport::NewFolder("window") / "log.txt";
    valdo::modeltool::testing::ChildProcess window({TEST_WINDOW, log.string(), c.open, c.accept});
    // The click must not start before the window exists, which the child reports with READY.
    ASSERT_EQ(window.ReadLine().value_or(""), "READY") << c.name;
    FakeWord word;
    word.selection = c.selection;
    EXPECT_EQ(CConnectorClick(word, c.language).OnButtonClick(), c.shown) << c.name;
    ASSERT_EQ(word.shown.size(), 1u) << c.name;
    EXPECT_EQ(word.shown[0].first, LoadString(IDS_CAPTION, c.language)) << c.name;
    EXPECT_EQ(word.shown[0].second, LoadString(c.shown, c.language)) << c.name;
    EXPECT_EQ(WaitFor(log, c.log.size()), c.log) << c.name;
    window.CloseInput();
    EXPECT_EQ(window.Wait(), 0);
  }
}

TEST(WordlatchClick, TextsFollowTheUsersLocale) {
  // LC_ALL takes precedence over the other locale variables, so the result does not depend on the
  // machine's settings.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(LoadString(IDS_CAPTION), "Dorvaneへ登録");
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  EXPECT_EQ(LoadString(IDS_CAPTION), "Regist to Dorvane");
  unsetenv("LC_ALL");
}

// The add-in's log lines reach the monitor in the ANSI form: the code page's bytes and one zero.
TEST(WordlatchTraceLog, LinesGoToTheMonitorInTheAnsiForm) {
  const valdo::testsupport::ScopedEnvironment ansi("VALDO_ANSI_CODEPAGE", "1252");
  std::mutex mutex;
  std::vector<std::string> records;
  valdo::win::WindowEndpoint monitor(valdo::win::kLogMonitorClass, "Lumilog", [&](const valdo::win::WindowMessage& m) {
    if (m.message == valdo::win::WM_COPYDATA && m.copyData) {
      // The callback runs on the serving thread, while records belongs to the test's thread.
      std::lock_guard lock(mutex);
      records.emplace_back(static_cast<const char*>(m.copyData->lpData), m.copyData->cbData);
    }
    return valdo::win::LRESULT{1};
  });
  std::thread serve([&] { monitor.Run(); });
  TraceLog("CConnector::OnConnection ERROR [caf\u00e9]");
  monitor.Stop();
  // After the join nothing writes to records any more, so it is read below without the lock.
  serve.join();
  ASSERT_EQ(records.size(), 1u);
  // The length is given because the string would otherwise end at the zero: 37 characters, with é
  // as the single byte e9, and the zero make 38.
  EXPECT_EQ(records[0], std::string("CConnector::OnConnection ERROR [caf\xe9]\0", 38));
}

}  // namespace
}  // namespace dorvane::wordlatch
