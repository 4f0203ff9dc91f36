// CMainFrame: the log monitor's main window and its window "LumilogWindow", which every
// program of the system sends its log lines to (platform/win/log_monitor.h).
//
// The window's endpoint is served on a thread of its own: a received line becomes an entry
// (tick and time taken at receipt) that is queued for the user-interface thread, and the
// sender is released at once, whatever the list is doing. All list work happens on the
// user-interface thread. Notices of other processes (raise, restore, minimize) and WM_CLOSE
// are queued there too.
#pragma once

#include <QMainWindow>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "lumilogdoc.h"
#include "platform/win/window_endpoint.h"
#include "platform/win/window_state.h"

class QAction;
class QFileDialog;

namespace lumilog {

class CLumilogView;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // Throws what WindowEndpoint throws when the window cannot be published.
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  valdo::win::HWND Handle() const;
  CLumilogDoc& Document() { return document_; }
  CLumilogView& View() { return *view_; }

  // One received line (cbData bytes of lpData, dwData); answers 0, as the default window
  // procedure does.
  valdo::win::LRESULT OnCopyData(const valdo::win::COPYDATASTRUCT& data);

  // Save writes to the document's file, asking for one first (Save As) when it has none.
  bool OnFileSave();
  bool OnFileSaveAs();
  // The save dialog while it is open (for whoever drives the window).
  QFileDialog* SaveDialog() const { return saveDialog_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  valdo::win::LRESULT Receive(const valdo::win::WindowMessage& m);
  void DrainQueue();
  void ApplyNotice(valdo::win::WindowNotice notice);
  void UpdateTitle();
  void BuildMenus();

  CLumilogDoc document_;
  CLumilogView* view_;
  QFileDialog* saveDialog_ = nullptr;
  std::mutex queueMutex_;
  std::deque<std::unique_ptr<CLogData>> queue_;
  std::unique_ptr<valdo::win::WindowEndpoint> endpoint_;
  std::thread serving_;
};

}  // namespace lumilog
