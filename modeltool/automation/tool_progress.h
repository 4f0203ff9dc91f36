// The steps of one long service of the tool, counted on the host's progress of its project
// (progress.h). Cheap when the host handed none in; a step is one virtual call otherwise, so
// count elements, not rows.
#pragma once

#include <cstdint>

#include "project.h"

namespace valdo::modeltool {

class ToolSteps {
 public:
  explicit ToolSteps(const Project& project, int32_t total = 0) : progress_(project.progress.Get()), total_(total) {
    Report();
  }

  void SetTotal(int32_t total) {
    total_ = total;
    Report();
  }
  void Step(int32_t steps = 1) {
    done_ += steps;
    Report();
  }
  int32_t Done() const { return done_; }

 private:
  void Report() {
    if (progress_) progress_->Progress(done_, total_);
  }

  IToolProgress* progress_;
  int32_t done_ = 0;
  int32_t total_;
};

}  // namespace valdo::modeltool
