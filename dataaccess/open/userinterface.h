// The library's current progress view and prompt (include/tessaly/userinterface.h): the host's
// when it handed them in, else the headless defaults. One set per process, used on the
// library's thread.
#pragma once

#include <cstdint>

#include "modeltool/progress.h"
#include "tessaly/userinterface.h"

namespace tessaly::UserInterface {

// Replaces the progress view or the prompt; none restores the headless default.
void SetProgressView(com::ComPtr<_ProgressView> view);
void SetPrompt(com::ComPtr<_Prompt> prompt);

_ProgressView& ProgressView();
_Prompt& Prompt();

// One more element of a long service done (done counts them): the host's view shows the count
// and may repaint.
void ElementDone(int32_t done);

// The tool's progress that the library hands to its repository: the steps of the tool's long
// services count on the current progress view, as the library's own do.
com::ComPtr<valdo::modeltool::IToolProgress> ToolProgress();

}  // namespace tessaly::UserInterface
