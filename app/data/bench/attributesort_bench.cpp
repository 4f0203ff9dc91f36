// Sorting 100,000 requirement IDs (as text and as numbers) and dates in the attribute order,
// each text read once into its sort key (the time includes reading them), beside std::sort of
// the same values as plain strings and doubles. Best of five, alternating; the aim is 3x.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/attributevalues.h"
#include "testsupport/figures.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int kCount = 100000;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  using dorvane::AttributeValueSources;
  namespace kind = dorvane::sortkind;
  // Both pointers stay null, so the rows below name their sort kind outright and none leaves it to
  // the attribute with kind 0.
  const AttributeValueSources none;
  // The fixed seed gives the same values on every run, which keeps figures of different runs
  // comparable.
  std::mt19937 random(11);
  std::vector<std::string> ids, dates;
  std::vector<double> idNumbers, dateNumbers;
  char buffer[40];
  for (int i = 0; i < kCount; ++i) {
    const unsigned n = random() % 1000000;
    ids.push_back(std::to_string(n));
    idNumbers.push_back(n);
    const unsigned r = random();
    // Each field takes its own shifted bits of r, and days stop at 28 so that the date exists in
    // every month. For r = 37: 37 % 25 = 12, 37 >> 5 = 1 and the higher shifts give 0, hence
    // "2012/02/01 00:00:00".
    std::snprintf(buffer, sizeof buffer, "%u/%02u/%02u %02u:%02u:%02u", 2000 + r % 25, 1 + (r >> 5) % 12,
                  1 + (r >> 9) % 28, (r >> 14) % 24, (r >> 19) % 60, (r >> 25) % 60);
    dates.push_back(buffer);
    dateNumbers.push_back(static_cast<double>(r));
  }

  // Takes the values by copy: the copy is made before the clock starts, and each round sorts the
  // unsorted order again.
  auto time = [](auto values, auto less) {
    const auto start = Clock::now();
    std::sort(values.begin(), values.end(), less);
    return Seconds(start);
  };
  // The clock starts before the keys are made, so reading the texts counts here, while the
  // reference times its sort alone.
  auto byKeys = [&none](const std::vector<std::string>& texts, int32_t id, int32_t k) {
    const auto start = Clock::now();
    std::vector<dorvane::AttributeSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& t : texts) keys.push_back(dorvane::MakeAttributeSortKey(none, id, t, k));
    std::sort(keys.begin(), keys.end(), [](const dorvane::AttributeSortKey& a, const dorvane::AttributeSortKey& b) {
      return dorvane::CompareAttributeSortKeys(a, b) < 0;
    });
    return Seconds(start);
  };
  // A null numbers pointer makes the reference sort the strings themselves. The texts are held by
  // reference, so ids and dates must outlive the rows.
  const struct {
    const char* name;
    const std::vector<std::string>& texts;
    const std::vector<double>* numbers;
    int32_t id, kind;
  } rows[] = {{"Sort 100,000 IDs as text / std::sort of the strings", ids, nullptr, 177, kind::kText},
              {"Sort 100,000 IDs as numbers / std::sort of the doubles", ids, &idNumbers, 177, kind::kDecimal},
              {"Sort 100,000 dates / std::sort of the doubles", dates, &dateNumbers, 182, kind::kDateTime}};
  for (const auto& row : rows) {
    valdo::testsupport::Figure figure{row.name, "s", "3"};
    // The first callable is the reference, the second the key sort; the ratio printed below
    // divides the second's figure by the first's.
    valdo::testsupport::MeasureAlternating(
        figure, 5,
        [&] {
          return row.numbers ? time(*row.numbers, std::less<double>()) : time(row.texts, std::less<std::string>());
        },
        [&] { return byKeys(row.texts, row.id, row.kind); });
    valdo::testsupport::PrintFigure(figure);
    std::printf("RATIO\t%s\t%.2fx (aim <= 3x)\n", row.name, figure.ours / figure.reference);
  }
  return 0;
}
