// SaveBatch: one save (of a requirement, a package, an attached item, a move) as one write of
// the project, committed at its end or leaving nothing.
//
// It opens the tool's batch (IRepository::BeginBatch) and ends it: every tool call of the save
// writes inside that one transaction of the tool's connection, which holds the project's writer
// lock from the begin to the end. While it is open nothing else writes: the direct connection
// is set aside (the save's reads and writes take the tool's path, which sees what the batch
// wrote) and a counter's draw runs through the tool inside the batch (DrawConnection), so a
// number drawn in a batch that rolls back was never stored and may be drawn again.
// A batch begun while another is open is a part of the outer one (what it wrote before a
// failure stays in the outer one, as the tool calls of one save stay in it). What the library keeps in
// memory of writes that roll back is undone by the steps given to OnRollback.
// One thread (the library's) uses it.
#pragma once

#include <functional>
#include <memory>

namespace tessaly {

class DbConnection;

class SaveBatch {
 public:
  SaveBatch();
  // Rolls back unless committed (nothing of the batch is stored then).
  ~SaveBatch();
  SaveBatch(const SaveBatch&) = delete;
  SaveBatch& operator=(const SaveBatch&) = delete;
  // Commits the outermost batch; raises the tool's failure when the commit fails (then nothing
  // is stored). A part of an outer batch commits with it.
  void Commit();

  // Whether a batch is open.
  static bool Open();
  // Runs undo when the open batch rolls back (the outermost, in reverse order); nothing without
  // a batch or after a commit.
  static void OnRollback(std::function<void()> undo);

 private:
  bool outer_ = false;
  bool done_ = false;
  std::shared_ptr<DbConnection> direct_;
};

// body() as one write: committed when it answers true, rolled back when it answers false or
// raises (the raise passes on). The form of a save's body inside its Guard.
template <class F>
auto InOneWrite(F&& body) {
  return [&body] {
    SaveBatch batch;
    bool done = body();
    if (done) batch.Commit();
    return done;
  };
}

}  // namespace tessaly
