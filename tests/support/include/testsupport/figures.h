// The figures of a benchmark in the form scripts/bench gathers into its table: one line per
// figure, "FIGURE<tab>name<tab>ours<tab>reference<tab>unit<tab>aim", where aim is the largest
// ratio ours / reference that the figure may reach ("-" for none). Each benchmark measures its
// reference and its own figure side by side, alternating, and keeps the best of its runs.
// A growth of single-threaded work is given in the process's CPU time, the clock's beside it.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace valdo::testsupport {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figure {
  std::string name;
  std::string unit;
  std::string aim = "-";
  double ours = std::numeric_limits<double>::infinity();
  double reference = std::numeric_limits<double>::infinity();
};

// Runs reference and ours alternately, rounds times each, keeping the smallest of each.
inline void MeasureAlternating(Figure& figure, int rounds, const std::function<double()>& reference,
                               const std::function<double()>& ours) {
  for (int i = 0; i < rounds; ++i) {
    figure.reference = std::min(figure.reference, reference());
    figure.ours = std::min(figure.ours, ours());
  }
}

inline void PrintFigure(const Figure& f) {
  std::printf("FIGURE\t%s\t%.4g\t%.4g\t%s\t%s\n", f.name.c_str(), f.ours, f.reference, f.unit.c_str(), f.aim.c_str());
  std::fflush(stdout);
}

// Seconds of the process's CPU, user and system, of all its threads.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A run's seconds on the clock and of the process's CPU; Keep holds the best of several.
struct Took {
  double wall = std::numeric_limits<double>::infinity();
  double cpu = std::numeric_limits<double>::infinity();
  void Keep(const Took& run) {
    wall = std::min(wall, run.wall);
    cpu = std::min(cpu, run.cpu);
  }
};

// Times work on the clock and in CPU time.
inline Took Measured(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  const double cpu = CpuSeconds();
  work();
  return {SecondsSince(start), CpuSeconds() - cpu};
}

// The growth rows of a command from the smaller size to the larger: in the process's CPU time,
// which the machine's other load does not lengthen, against the aim; the clock's beside it for
// information. Given the best run of each size where the two sizes' runs of a round lie apart
// (each size runs several commands in turn); else GrowthRounds.
inline void PrintGrowth(const std::string& name, const std::string& sizes, const Took& larger, const Took& smaller,
                        const std::string& aim) {
  PrintFigure({name + " growth: " + sizes + " (CPU)", "s", aim, larger.cpu, smaller.cpu});
  PrintFigure({name + " growth on the clock (for information)", "s", "-", larger.wall, smaller.wall});
}

// The growth rows of a command from rounds that run its two sizes one after the other, as
// PrintGrowth prints them. On a shared virtual machine one run's CPU time moves by up to half
// from one round to the next while the two runs of a round move together, so the best of each
// size apart would set one size's fastest moment against the other's slower one. Each round's
// own ratio is taken instead, and the row shows the two runs of the round of the median ratio.
class GrowthRounds {
 public:
  void Add(const Took& larger, const Took& smaller) { rounds_.push_back({larger, smaller}); }

  void Print(const std::string& name, const std::string& sizes, const std::string& aim) const {
    if (rounds_.empty()) return;
    const Round& cpu = Median([](const Took& t) { return t.cpu; });
    const Round& wall = Median([](const Took& t) { return t.wall; });
    PrintGrowth(name, sizes, {wall.larger.wall, cpu.larger.cpu}, {wall.smaller.wall, cpu.smaller.cpu}, aim);
  }

 private:
  struct Round {
    Took larger, smaller;
  };

  // Of an even count, the higher of the two middle ratios.
  template <class Of>
  const Round& Median(Of of) const {
    std::vector<const Round*> order;
    for (const Round& r : rounds_) order.push_back(&r);
    std::sort(order.begin(), order.end(), [&](const Round* a, const Round* b) {
      return of(a->larger) / of(a->smaller) < of(b->larger) / of(b->smaller);
    });
    return *order[order.size() / 2];
  }

  std::vector<Round> rounds_;
};

}  // namespace valdo::testsupport
