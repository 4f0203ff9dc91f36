// What the library shows while it works: the progress window of a project open and the
// questions it asks. The library draws nothing itself: it talks to these two interfaces, and a
// host that has windows hands in its own implementations; without one, headless defaults run
// (the progress goes nowhere, a question gets its default button through the platform's
// message box, whose handler a host or a test may replace).
//
// Threading: called on the library's thread only (the main program's user-interface thread).
#pragma once

#include <string>

#include "platform/com/unknown.h"

namespace tessaly {

namespace com = valdo::com;

// The progress window of an open: shown while the open runs, a label text and a bar. A long
// service (a use-case synchronisation) only sets the value, the elements done, and pumps between
// its elements, for the window the host shows around it.
struct _ProgressView : com::IUnknown {
  static constexpr com::IID kIID{0x5B0F7A21, 0x3C44, 0x4E8A, {0x9D, 0x17, 0x2E, 0x61, 0xA4, 0x0C, 0x73, 0x58}};

  // Shown modally over the main program's main window (0: none), centred on it.
  virtual void Show(int64_t ownerWindow) = 0;
  virtual void Hide() = 0;
  virtual void SetMessage(const std::string& text) = 0;
  virtual void SetMaximum(float maximum) = 0;
  virtual void SetValue(float value) = 0;
  // Repaints and lets pending window messages run; cheap when nothing waits.
  virtual void Pump() = 0;

 protected:
  ~_ProgressView() = default;
};

// Questions and notices to the user.
struct _Prompt : com::IUnknown {
  static constexpr com::IID kIID{0x7E2C4D90, 0x1A6B, 0x4F3E, {0xB2, 0x85, 0x0F, 0x9A, 0x37, 0xC1, 0x64, 0xDE}};

  // A Yes/No question; defaultYes names the default button. True for Yes.
  virtual bool Ask(const std::string& caption, const std::string& text, bool defaultYes) = 0;
  virtual void Inform(const std::string& caption, const std::string& text) = 0;

 protected:
  ~_Prompt() = default;
};

}  // namespace tessaly
