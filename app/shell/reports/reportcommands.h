// The Project menu's reports and "Collect Related Files" on the main window: the status
// summary (which stores the day's snapshot), the snapshots as a CSV file, the duplicate-ID
// check, and the copy of every related file into a folder the user chooses.
// User-interface thread only.
#pragma once

namespace dorvane {

struct ProgramRegistry;

void RegisterReports(ProgramRegistry& registry);

}  // namespace dorvane
