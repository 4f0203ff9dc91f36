/*
 * Keeps one progress view and one prompt for the whole process in a single state object and hands
 * out references to them. The setters replace a pointer, and the getters fill an empty one with a
 * headless object, so callers get a usable reference without a null check. Progress from the tool
 * runs through ToolProgressOnView into ElementDone, which writes the count to whichever view is
 * current at that moment.
 */
#include "open/userinterface.h"

#include "platform/win/message_box.h"

namespace tessaly::UserInterface {

namespace {

class HeadlessProgress final : public com::ComObject<_ProgressView> {
 public:
  void Show(int64_t) override {}
  void Hide() override {}
  void SetMessage(const std::string&) override {}
  void SetMaximum(float) override {}
  void SetValue(float) override {}
  void Pump() override {}
};

// The platform's message box: its default handler logs the box and answers the default button.
class HeadlessPrompt final : public com::ComObject<_Prompt> {
 public:
  bool Ask(const std::string& caption, const std::string& text, bool defaultYes) override {
    namespace win = valdo::win;
    win::UINT type = win::MB_YESNO | win::MB_ICONQUESTION | (defaultYes ? win::MB_DEFBUTTON1 : win::MB_DEFBUTTON2);
    return win::MessageBox(0, text, caption, type) == win::IDYES;
  }
  void Inform(const std::string& caption, const std::string& text) override {
    valdo::win::MessageBox(0, text, caption, valdo::win::MB_OK);
  }
};

struct Current {
  com::ComPtr<_ProgressView> view;
  com::ComPtr<_Prompt> prompt;
};

// The object is never deleted, so no static destructor releases the host's view or prompt at
// process exit.
Current& State() {
  static auto* state = new Current;
  return *state;
}

}  // namespace

void SetProgressView(com::ComPtr<_ProgressView> view) { State().view = std::move(view); }
void SetPrompt(com::ComPtr<_Prompt> prompt) { State().prompt = std::move(prompt); }

_ProgressView& ProgressView() {
  if (!State().view) State().view = com::MakeCom<HeadlessProgress>();
  return *State().view;
}

void ElementDone(int32_t done) {
  _ProgressView& view = ProgressView();
  view.SetValue(static_cast<float>(done));
  view.Pump();
}

namespace {

class ToolProgressOnView final : public com::ComObject<valdo::modeltool::IToolProgress> {
 public:
  void Progress(int32_t done, int32_t total) override {
    // Only a positive total that differs from the last one is passed on: totals 10, 10, 12 set the
    // maximum twice.
    if (total > 0 && total != total_) ProgressView().SetMaximum(static_cast<float>(total_ = total));
    ElementDone(done);
  }

 private:
  int32_t total_ = 0;
};

}  // namespace

com::ComPtr<valdo::modeltool::IToolProgress> ToolProgress() { return com::MakeCom<ToolProgressOnView>(); }

_Prompt& Prompt() {
  if (!State().prompt) State().prompt = com::MakeCom<HeadlessPrompt>();
  return *State().prompt;
}

}  // namespace tessaly::UserInterface
