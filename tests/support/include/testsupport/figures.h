// The figures of a benchmark in the form scripts/bench gathers into its table: one line per
// figure, "FIGURE<tab>name<tab>ours<tab>reference<tab>unit<tab>aim", where aim is the largest
// ratio ours / reference that the figure may reach ("-" for none). Each benchmark measures its
// reference and its own figure side by side, alternating, and keeps the best of its runs.
#pragma once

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

}  // namespace valdo::testsupport
