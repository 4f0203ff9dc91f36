// Figures of the column model's hot paths, each as a ratio to a plain baseline:
// the parsed "Priority value" formula against the same lookups and arithmetic in C++,
// CTextFile::ReadLine against std::getline on one large CSV, and column widths asked again.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/columns/attributeitem.h"
#include "data/columns/calc.h"
#include "data/columns/textfile.h"

using namespace dorvane;
using Clock = std::chrono::steady_clock;

namespace {

// A steady clock never runs backwards, so a change of the system time during a run cannot distort
// a figure.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Ten passes over 100,000 value maps give the 1M evaluations of the printed line. Parsing happens
// before the clock starts, so the ratio compares evaluation alone.
void Formula() {
  std::vector<CalcValues> rows(100000);
  // Small whole numbers keep each product and sum exact in a double: one result is at most
  // (3*5+2*5)*6 = 150, so the totals can be compared with ==. Difficulty and Stability are not in
  // the formula; they just make each map larger to search.
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i] = {{"Priority", double(i % 3 + 1)}, {"Risk", double(i % 2 + 1)}, {"Effort", double(i % 7)},
               {"Difficulty", 2}, {"Stability", 1}};
  CCalc calc;
  calc.SetExpression("($Priority*5+$Risk*5)*$Effort");
  double sumCalc = 0, sumPlain = 0;
  auto start = Clock::now();
  for (int pass = 0; pass < 10; ++pass)
    for (const CalcValues& v : rows) sumCalc += calc.Calculate(v);
  double tCalc = Seconds(start);
  start = Clock::now();
  for (int pass = 0; pass < 10; ++pass)
    for (const CalcValues& v : rows) {
      // Mirrors the evaluator's rule that a missing variable counts as 0.0, so both sides do the
      // same lookups.
      auto get = [&](const char* n) {
        auto it = v.find(n);
        return it == v.end() ? 0.0 : it->second;
      };
      sumPlain += (get("Priority") * 5 + get("Risk") * 5) * get("Effort");
    }
  double tPlain = Seconds(start);
  // Printing a result that depends on both sums also keeps the compiler from dropping the timed
  // loops.
  std::printf("formula: 1M evaluations %.3f s, C++ %.3f s, ratio %.2f (limit 3.00)%s\n", tCalc, tPlain,
              tCalc / tPlain, sumCalc == sumPlain ? "" : " RESULTS DIFFER");
}

void ReadLines() {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "dv_columns_bench.csv";
  {
    // The inner block closes the stream, and so flushes it, before the readers open the file.
    // Binary mode keeps the "\r\n" as written.
    std::ofstream out(path, std::ios::binary);
    std::string row = "\"REQ00001\",\"A summary of some length, with commas\",Medium,Proposed,Functional,12\r\n";
    for (size_t written = 0; written < 100u * 1024 * 1024; written += row.size()) out << row;
  }
  size_t linesOwn = 0, linesStd = 0;
  auto start = Clock::now();
  {
    // Opening and closing fall inside the timed span here and in the std::getline run below, so
    // both carry the same overhead.
    CTextFile file;
    file.OpenRead(path.string());
    std::string line;
    while (file.ReadLine(line)) ++linesOwn;
  }
  double tOwn = Seconds(start);
  start = Clock::now();
  {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) ++linesStd;
  }
  double tStd = Seconds(start);
  std::filesystem::remove(path);
  std::printf("ReadLine: 100 MB %.3f s, std::getline %.3f s, ratio %.2f (limit 2.00)%s\n", tOwn, tStd, tOwn / tStd,
              linesOwn == linesStd ? "" : " LINE COUNTS DIFFER");
}

void Widths() {
  std::vector<std::unique_ptr<CAttributeItem>> items;
  for (int i = 0; i < 15; ++i) items.push_back(std::make_unique<CAttributeItem>(177 + i, 1, 0, 70, "", 0));
  // The first round is timed apart because it has to fetch the widths; the 100,000 later calls go
  // round the same 15 items.
  auto start = Clock::now();
  for (auto& item : items) item->GetWidth(false);
  double first = Seconds(start);
  start = Clock::now();
  long sum = 0;
  for (int i = 0; i < 100000; ++i) sum += items[i % 15]->GetWidth(false);
  double again = Seconds(start);
  std::printf("GetWidth: first 15 from the registry %.6f s, then 100k cached %.6f s (%.1f ns each, sum %ld)\n", first,
              again, again / 100000 * 1e9, sum);
}

}  // namespace

int main() {
  Formula();
  ReadLines();
  Widths();
}
