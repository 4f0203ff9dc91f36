// Another program talking to the main window, for the tests: each argument is one message to
// the window of class "DorvaneWindow", in order, and prints one line with what came back.
//   send:<message>:<wParam>:<lParam>   sent; prints "send <result>"
//   post:<message>:<wParam>:<lParam>   posted; prints "post 1" or "post 0"
//   copy:<dwData>:<hex bytes>          WM_COPYDATA; prints "copy <result>"
// Numbers are decimal; a negative wParam travels as the platform's unsigned word.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/win/window_messages.h"

namespace win = valdo::win;

namespace {

std::string Field(const std::string& text, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = text.find(':', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return text.substr(start, text.find(':', start) - start);
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  win::HWND window = win::FindWindow("DorvaneWindow");
  if (!window) {
    std::printf("no window\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    std::string action = argv[i];
    std::string kind = Field(action, 0);
    if (kind == "copy") {
      win::SendResult r = win::SendCopyData(window, 0, std::stoull(Field(action, 1)), FromHex(Field(action, 2)),
                                            std::chrono::seconds(30));
      std::printf("copy %lld\n", r.Ok() ? static_cast<long long>(r.result) : -999LL);
      continue;
    }
    auto message = static_cast<win::UINT>(std::stoul(Field(action, 1)));
    auto wParam = static_cast<win::WPARAM>(std::stoll(Field(action, 2)));
    auto lParam = static_cast<win::LPARAM>(std::stoll(Field(action, 3)));
    if (kind == "send") {
      win::SendResult r = win::SendMessageTimeout(window, message, wParam, lParam, std::chrono::seconds(30));
      std::printf("send %lld\n", r.Ok() ? static_cast<long long>(r.result) : -999LL);
    } else if (kind == "post") {
      std::printf("post %d\n", win::PostMessage(window, message, wParam, lParam) ? 1 : 0);
    }
  }
  std::fflush(stdout);
  return 0;
}
