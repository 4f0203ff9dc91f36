/*
 * Nested saves share one tool batch through a file-level depth and undo list: only the instance
 * that raises the depth from 0 begins, commits or rolls back, while inner ones merely count.
 */
#include "manager/savebatch.h"

#include <vector>

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"

namespace tessaly {

namespace {

int g_depth = 0;
std::vector<std::function<void()>> g_undo;

void RunUndo() {
  std::vector<std::function<void()>> undo;
  // The shared list is emptied before the steps run, so no step can run twice.
  undo.swap(g_undo);
  for (auto step = undo.rbegin(); step != undo.rend(); ++step) (*step)();
}

}  // namespace

SaveBatch::SaveBatch() {
  if (g_depth > 0) {
    ++g_depth;
    return;
  }
  // Comes before any state changes: when it raises, the depth stays 0 and the direct connection
  // stays in place.
  Repository().BeginBatch();
  outer_ = true;
  ++g_depth;
  g_undo.clear();
  direct_ = std::move(Globals().DirectConnection);
}

SaveBatch::~SaveBatch() {
  --g_depth;
  if (!outer_ || done_) return;
  Globals().DirectConnection = std::move(direct_);
  try {
    Repository().RollbackBatch();
  } catch (...) {
    // The repository is gone: nothing of the batch was stored.
  }
  RunUndo();
}

void SaveBatch::Commit() {
  if (!outer_ || done_) return;
  done_ = true;
  Globals().DirectConnection = std::move(direct_);
  try {
    Repository().CommitBatch();
  } catch (...) {
    RunUndo();
    throw;
  }
  g_undo.clear();
}

bool SaveBatch::Open() { return g_depth > 0; }

void SaveBatch::OnRollback(std::function<void()> undo) {
  if (g_depth > 0) g_undo.push_back(std::move(undo));
}

}  // namespace tessaly
