// CProgressWindow: the modal window of a long command that has no progress of its own: its
// caption, a bar and the count done ("120 of 3000"), and no button. The work stays on the
// interface thread, where the library's objects live; each step repaints the program and runs
// its timers now and then, while the user's input waits (QEventLoop::ExcludeUserInputEvents).
// While a window is open, IsRunning() is true and the main frame starts no other command.
//
// Pump() is the same repaint for work that shows its progress elsewhere (a dialog's progress
// lines): it marks the program busy for as long as a LongWork lives. Interface thread only.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QProgressBar;

namespace dorvane {

// The program is busy for as long as one lives: the main frame starts no command meanwhile.
class LongWork {
 public:
  LongWork();
  ~LongWork();
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  static bool IsRunning();
  // Whether a repaint is due at a step: at the first step, then one every few tens of
  // milliseconds, so that a step costs nothing when the work is fast.
  bool Due() const;
  // Whether the last repaint is a few tens of milliseconds old.
  bool TimeDue() const;
  // A step: repaints and runs timers, input left waiting, when due unless forced. A forced one
  // (the window's first paint) is no step.
  void Pump(bool force = false);
  // Within a step that takes long: the same repaint, when the last one is old enough.
  void PumpWithinStep();

 private:
  QElapsedTimer sincePump_;
  bool stepped_ = false;
};

class CProgressWindow : public QDialog {
  Q_OBJECT
 public:
  // Shown at once over the owner's window; total 0 shows a busy bar until SetTotal.
  CProgressWindow(QWidget* owner, const QString& caption, int total);
  ~CProgressWindow() override;

  void SetTotal(int total);
  // Counts steps done and repaints now and then.
  void Step(int steps = 1);
  void SetDone(int done);
  // A repaint now and then inside a step that takes long.
  void Pump();
  // The count changed (a library service's elements): shown at its repaint.
  void CountChanged();
  int Done() const { return done_; }
  int Total() const { return total_; }
  QProgressBar* Bar() const { return bar_; }

  static bool IsRunning() { return LongWork::IsRunning(); }
  // The window of the innermost long work running; null when none runs.
  static CProgressWindow* Current();

 private:
  void ShowCount();

  LongWork work_;
  CProgressWindow* outer_ = nullptr;
  QProgressBar* bar_ = nullptr;
  int done_ = 0;
  int total_ = 0;
};

}  // namespace dorvane
