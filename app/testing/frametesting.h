// A main window for tests over a data object: no published window, projects opened and closed
// through the data object. For tests that link the frame.
#pragma once

#include <memory>

#include "data/dorvanedata.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"

namespace dorvane::testing {

// The services of such a window; a test changes what it needs before making the window.
inline CMainFrame::Services TestFrameServices(DorvaneSession& session, CDorvaneData& data, ProgramRegistry& registry) {
  CMainFrame::Services s;
  s.session = &session;
  s.data = &data;
  s.registry = &registry;
  s.programFolder = "/opt/dorvane/";
  s.publishWindow = false;
  s.openProject = [&data](const std::string& text, bool) { return data.Open(text, false); };
  s.closeProject = [&data] { data.CloseProject(); };
  return s;
}

inline std::unique_ptr<CMainFrame> NewTestFrame(CMainFrame::Services services) {
  return std::make_unique<CMainFrame>(std::move(services));
}

inline std::unique_ptr<CMainFrame> NewTestFrame(DorvaneSession& session, CDorvaneData& data, ProgramRegistry& registry) {
  return NewTestFrame(TestFrameServices(session, data, registry));
}

}  // namespace dorvane::testing
