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
// which the machine's other load does not lengthen (the clock of the longer run meets more of
// it, and the best of a few short runs a quiet moment more easily), against the aim; the clock's
// beside it for information.
inline void PrintGrowth(const std::string& name, const std::string& sizes, const Took& larger, const Took& smaller,
                        const std::string& aim) {
  PrintFigure({name + " growth: " + sizes + " (CPU)", "s", aim, larger.cpu, smaller.cpu});
  PrintFigure({name + " growth on the clock (for information)", "s", "-", larger.wall, smaller.wall});
}

}  // namespace valdo::testsupport
