#include "wordlatchclick.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "platform/win/log_monitor.h"
#include "platform/win/window_messages.h"

namespace dorvane::wordlatch {

namespace win = valdo::win;

namespace {

// The main program's window and the messages it takes from this add-in.
constexpr const char* kMainWindowClass = "DorvaneWindow";
constexpr win::UINT UM_REGIST_FROM_WORD_ADDIN = win::WM_USER + 12;
constexpr win::UINT UM_IS_PROJECT_OPEN = win::WM_USER + 13;
constexpr win::ULONG_PTR COPYDATA_WORD_TEXT = 0x40C;
// The sent messages wait for the main program as long as the platform's SendMessage would.
constexpr std::chrono::milliseconds kSendTimeout = win::kInfinite;

struct Text {
  int id;
  const char* english;
  const char* japanese;
};
constexpr Text kTexts[] = {
    {IDS_CAPTION, "Regist to Dorvane", "Dorvaneへ登録"},
    {IDS_NOT_RUNNING, "Not Exec Dorvane", "Dorvaneが実行されていません。"},
    {IDS_NO_PROJECT, "Not Open Repository on Dorvane", "プロジェクトが開かれていません。"},
    {IDS_SEND_TEXT_FAILED, "Fail to send text", "文字列の送信に失敗しました。"},
    {IDS_POST_FAILED, "Fail to send regist request", "登録要求の送信に失敗しました。"},
    {IDS_POSTED, "Success to send regist request", "登録要求の送信に成功しました。"},
};

// The office ends paragraphs with a line feed (or CR LF); the main program ends the name at the
// first carriage return and takes the rest as the detail.
std::string ParagraphsEndWithCarriageReturns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

}  // namespace

Language UserLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string_view(value).substr(0, 2) == "ja" ? Language::Japanese : Language::English;
  }
  return Language::English;
}

std::string LoadString(int id, Language language) {
  for (const Text& t : kTexts)
    if (t.id == id) return language == Language::Japanese ? t.japanese : t.english;
  return {};
}

void TraceLog(const std::string& line) {
  win::OutputDebugString(line);
  win::SendAnsiToLogMonitor(line, static_cast<win::ULONG_PTR>(::gettid()));
}

int CConnectorClick::Show(int id) {
  m_host.ShowMessage(LoadString(IDS_CAPTION, m_language), LoadString(id, m_language));
  return id;
}

int CConnectorClick::OnButtonClick() {
  std::string selection = ParagraphsEndWithCarriageReturns(m_host.SelectionText());
  win::HWND window = win::FindWindow(kMainWindowClass);
  if (!window) return Show(IDS_NOT_RUNNING);
  win::SendResult open = win::SendMessageTimeout(window, UM_IS_PROJECT_OPEN, 0, 0, kSendTimeout);
  if (!open.Ok() || open.result == 0) return Show(IDS_NO_PROJECT);
  // UTF-16 with its terminating zero: two bytes a unit, the terminator counted.
  std::string bytes = valdo::text::Utf8ToUtf16LeBytes(selection);
  bytes.append(2, '\0');
  win::SendResult sent = win::SendCopyData(window, 0, COPYDATA_WORD_TEXT, bytes, kSendTimeout);
  if (!sent.Ok() || sent.result == 0) return Show(IDS_SEND_TEXT_FAILED);
  if (!win::PostMessage(window, UM_REGIST_FROM_WORD_ADDIN, 0, 0)) return Show(IDS_POST_FAILED);
  return Show(IDS_POSTED);
}

}  // namespace dorvane::wordlatch
