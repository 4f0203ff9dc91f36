/*
 * Answers a message box without drawing one: an installed handler decides, and without a handler
 * the box's default button is the answer and the text goes to the debug output.
 */
#include "platform/win/message_box.h"

#include <vector>

#include "platform/win/debug_output.h"
#include "replaceable.h"

namespace valdo::win {

namespace {

Replaceable<MessageBoxHandler> g_handler;

std::vector<int> Buttons(UINT type) {
  std::vector<int> b;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: b = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: b = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: b = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: b = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: b = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: b = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    default: b = {IDOK}; break;
  }
  return b;
}

int AnswerWithoutDialog(const MessageBoxRequest& r) {
  int answer = DefaultButtonAnswer(r.type);
  OutputDebugString("MessageBox [" + r.caption + "][" + r.text + "] answered " + std::to_string(answer));
  return answer;
}

}  // namespace

int DefaultButtonAnswer(UINT type) {
  std::vector<int> buttons = Buttons(type);
  // The default button's number sits in bits 8 and up: MB_YESNO with 0x100 gives index 1, so IDNO.
  // An index beyond the last button, such as 0x100 with only IDOK, falls back to the first.
  size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  // The shared pointer keeps this handler alive during the call, even if another thread replaces
  // it meanwhile.
  std::shared_ptr<const MessageBoxHandler> handler = g_handler.Get();
  MessageBoxRequest request{owner, std::string(text), std::string(caption), type};
  return handler ? (*handler)(request) : AnswerWithoutDialog(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return g_handler.Set(std::move(handler));
}

}  // namespace valdo::win
