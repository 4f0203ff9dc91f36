// Internal steps of a project open, apart so that tests reach them. Both let their errors
// reach the caller (the open sequence's handler).
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

class ProgressDialog;

// Raises -1 "MSG:332" (after the line "CheckJournalFile MSG:332") when another program holds
// an SQLite project file (".qtl") for writing. A journal beside the file (rollback or
// write-ahead) is the sign; the check then waits up to kJournalWriterWaitMs for the writer to
// end. What a killed writer left is settled here instead (a hot journal rolled back, a dead
// one removed) and the open goes on.
void CheckJournalFile(const std::string& projectString);
constexpr int kJournalWriterWaitMs = 3000;

// Builds the child list of node (a Package or Requirement) and of every node below it, depth
// first, advancing the bar once per node; raises -1 with the node's reason when a list cannot
// be built, Overflow below kMaxTreeDepth levels (a tree that holds itself).
void ReadItems(valdo::com::IDispatch& node, ProgressDialog& progress, int depth);

}  // namespace tessaly
