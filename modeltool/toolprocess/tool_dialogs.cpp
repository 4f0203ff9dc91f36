#include "tool_dialogs.h"

#include "platform/win/window_state.h"

namespace valdo::modeltool {

struct ToolDialogs::Served {
  Served(const std::string& cls, const std::string& title, win::WindowEndpoint::Handler handler)
      : endpoint(cls, title, std::move(handler)), thread([this] { endpoint.Run(); }) {}
  ~Served() {
    endpoint.Stop();
    thread.join();
  }
  // Declared before the thread so that it exists when Run starts and outlives the thread.
  win::WindowEndpoint endpoint;
  std::thread thread;
};

ToolDialogs::ToolDialogs() = default;
ToolDialogs::~ToolDialogs() = default;

win::HWND ToolDialogs::ShowDialog(const std::string& title) {
  dialog_.reset();
  // Zeroed after the old dialog's thread has been joined, so a late Enter cannot count for the new
  // one.
  enterKeys_ = 0;
  dialog_ = std::make_unique<Served>(kToolDialogClass, title, [this](const win::WindowMessage& m) {
    if (m.message == win::WM_KEYDOWN && m.wParam == win::VK_RETURN) ++enterKeys_;
    return win::LRESULT{0};
  });
  return dialog_->endpoint.Handle();
}

void ToolDialogs::CloseDialog() { dialog_.reset(); }

win::HWND ToolDialogs::Cover() {
  cover_.reset();
  cover_ = std::make_unique<Served>(kCoverWindowClass, "Progress", [](const win::WindowMessage&) { return win::LRESULT{0}; });
  win::SetForegroundWindow(cover_->endpoint.Handle());
  return cover_->endpoint.Handle();
}

}  // namespace valdo::modeltool
