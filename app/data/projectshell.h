// ProjectShell: what the central data object's open and close need of the main window.
//
// The main window implements it and hands itself to CDorvaneData::SetShell once it exists;
// without one (before the window is made, or headless) the data object sets no caption, adds
// nothing to the recent lists and hands the manager the window handle 0. Everything the open
// asks of the user goes through the platform's message-box handler instead, so an open runs
// without a window. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace dorvane {

class ProjectShell {
 public:
  virtual ~ProjectShell() = default;

  // The main window's caption and the title of its active document (one text for both).
  virtual void SetProjectTitle(const std::string& title) = 0;

  // Puts the project string first in the recent-file list (CDorvaneRecentFileList) and adds
  // its file to the desktop's recent documents. The string is the caller's: a file path, a
  // shortcut file or a connection string that may hold ";Password=<value>"; the list must
  // store and show it with the password value emptied, and the desktop's list gets only the
  // file of a path, without the login fields, never a connection string. May throw std::exception; the open
  // logs the message and goes on.
  virtual void AddToRecentFileList(const std::string& projectString) = 0;

  // The main window's handle as the manager takes it (SetMainHWND); 0 when there is none.
  virtual int64_t MainWindowHandle() const = 0;

  // Status-bar pane 1: string 293 "Current Baseline: %s" with the name.
  virtual void SetBaselinePaneText(const std::string& baselineName) = 0;

  // Broadcasts an update of the given kind to every view of the active document, with a
  // CDorvaneHint whose value is hintValue (the options-changed update is kind 4096, value 4).
  virtual void UpdateAllViews(int kind, int64_t hintValue) = 0;

  // Long work of an open (the GUID renewal of a copied project): a progress window over the
  // main window for as long as the answer lives, told the count done; none without a window.
  class Progress {
   public:
    virtual ~Progress() = default;
    virtual void Report(int done, int total) = 0;
  };
  virtual std::unique_ptr<Progress> ShowProgress(const std::string& /*caption*/) { return nullptr; }
};

}  // namespace dorvane
