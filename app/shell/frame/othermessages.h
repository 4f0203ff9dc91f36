// The main window's side of the pipe commands: each member hands its work to the
// user-interface thread, as a sent or a posted window message would. Private to the frame.
#pragma once

#include "shell/frame/guithreadcalls.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/pipereceiver.h"

namespace dorvane {

class CMainFrame::PipeWindow final : public PipeReceiverWindow {
 public:
  PipeWindow(CMainFrame& frame, GuiThreadCalls& calls) : frame_(frame), calls_(calls) {}
  std::optional<std::string> ProjectGUID() override;
  bool SendUpdateAllViews(int kind, int32_t value) override;
  void PostSelectRequirement(int page, int32_t element) override;
  void SetForeground() override;

 private:
  CMainFrame& frame_;
  GuiThreadCalls& calls_;
};

}  // namespace dorvane
