// CLumilogApp: start-up of the log monitor, one instance per session.
#pragma once

#include <memory>

namespace lumilog {

class CMainFrame;

class CLumilogApp {
 public:
  CLumilogApp();
  ~CLumilogApp();

  // When a monitor runs already, restores it, brings it forward and answers false (the new
  // process then ends). Otherwise creates and shows the main window and answers true.
  bool InitInstance();
  CMainFrame* MainFrame() const { return frame_.get(); }

 private:
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace lumilog
