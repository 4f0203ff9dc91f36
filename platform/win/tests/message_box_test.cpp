/*
 * Checks what MessageBox returns when nobody can click. Without a handler it answers with the
 * default button and sends one line to the debug output; with one, the handler's return value is
 * the answer. Sink and handler outlast a single call and refer to locals of the test, so each test
 * takes its own out again.
 */
#include "platform/win/message_box.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/win/debug_output.h"

using namespace valdo::win;

namespace {

struct DefaultCase {
  const char* name;
  UINT type;
  int answer;
};
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxDefault : public testing::TestWithParam<DefaultCase> {};

TEST_P(MessageBoxDefault, AnswersTheDefaultButtonAndLogsTheBox) {
  std::vector<std::string> lines;
  SetDebugOutputSink([&](std::string_view text) { lines.emplace_back(text); });
  EXPECT_EQ(MessageBox(0, "Delete the requirement?", "Dorvane", GetParam().type), GetParam().answer);
  // Taken out before the checks, because ASSERT_EQ may leave the test early while the sink still
  // refers to lines.
  SetDebugOutputSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "MessageBox [Dorvane][Delete the requirement?] answered " + std::to_string(GetParam().answer));
}

// The default button flag picks by position: MB_YESNO with MB_DEFBUTTON2 gives the second button,
// No. A position past the last answer falls back to the first, so MB_OKCANCEL with MB_DEFBUTTON3
// gives OK. The help button cannot be the answer either, hence Yes in the last case.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxDefault,
    testing::Values(DefaultCase{"ok", MB_OK | MB_ICONINFORMATION, IDOK},
                    DefaultCase{"yes_no", MB_YESNO | MB_ICONQUESTION, IDYES},
                    DefaultCase{"yes_no_second", MB_YESNO | MB_DEFBUTTON2, IDNO},
                    DefaultCase{"yes_no_cancel_third", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                    DefaultCase{"ok_cancel_beyond", MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
                    DefaultCase{"abort_retry_ignore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                    DefaultCase{"retry_cancel", MB_RETRYCANCEL, IDRETRY},
                    DefaultCase{"cancel_try_continue", MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
                    DefaultCase{"help_button_default", MB_YESNO | MB_HELP | MB_DEFBUTTON3, IDYES}),
    [](const testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

TEST(MessageBox, AScriptedHandlerAnswersAndSeesEveryBox) {
  // One answer for each box shown while the handler is set; front() on an empty deque would be
  // undefined.
  std::deque<int> answers{IDNO, IDCANCEL};
  std::vector<MessageBoxRequest> seen;
  MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
    seen.push_back(r);
    int a = answers.front();
    answers.pop_front();
    return a;
  });
  EXPECT_FALSE(previous);
  // The default would be Yes here and OK in the next call, so these answers can only come from the
  // handler.
  EXPECT_EQ(MessageBox(77, "Save changes?", "Dorvane", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(0, "Retry?", "Tessaly", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].owner, 77u);
  EXPECT_EQ(seen[0].text, "Save changes?");
  EXPECT_EQ(seen[0].caption, "Dorvane");
  EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(seen[1].caption, "Tessaly");
  EXPECT_TRUE(SetMessageBoxHandler({}));
  EXPECT_EQ(MessageBox(0, "x", "y", MB_YESNO | MB_DEFBUTTON2), IDNO);  // the default again
  // Still two: the last box did not reach the removed handler.
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
