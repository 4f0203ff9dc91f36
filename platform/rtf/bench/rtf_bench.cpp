// Read and write throughput of the RTF engine on a 1 MB document of requirement-like text:
// formatted runs, Japanese text as \uN, list items and tables.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"

using namespace valdo::rtf;

namespace {

// Builds a small document in memory, repeats its blocks until the written RTF reaches the target
// size, then times reading that text and writing that document separately. Both loops work on the
// same content, so their rates are comparable. Building and growing happen before the first clock
// reading and don't count.
constexpr std::size_t kTargetBytes = 1 << 20;
constexpr int kRounds = 20;

Document SampleBlocks() {
  Document doc = NewDocument();
  const int mincho = FindOrAddFont(doc, "MS Mincho", 128);
  const int red = FindOrAddColor(doc, 192, 0, 0);
  // One numbering level starting at 1; it becomes index 0, which the paragraphs below refer to.
  doc.lists.push_back(List{{{NumberFormat::Decimal, 1}}});
  CharFormat plain = PlainCharFormat(), bold = plain, colored = plain, japanese = plain;
  bold.bold = true;
  colored.color = red;
  colored.italic = true;
  japanese.font = mincho;
  for (int i = 0; i < 40; ++i) {
    Paragraph p;
    // Items 0, 4, 8 and so on up to 36 join the list, 10 of the 40; -1 leaves the others plain.
    p.format.list = i % 4 == 0 ? 0 : -1;
    AppendText(p, "REQ-" + std::to_string(i) + ": The system shall ", plain);
    AppendText(p, "validate every login request", bold);
    AppendText(p, " within two seconds {measured at the server} and ", plain);
    AppendText(p, "log each failure", colored);
    AppendText(p, " \xE5\x88\xA9\xE7\x94\xA8\xE8\x80\x85\xE3\x81\xAE\xE8\xAA\x8D\xE8\xA8\xBC\t",
               japanese);
    doc.blocks.push_back(std::move(p));
  }
  Table table;
  for (int r = 0; r < 4; ++r) {
    TableRow row;
    row.borders = true;
    for (int c = 0; c < 3; ++c) {
      Paragraph p;
      AppendText(p, "cell " + std::to_string(r) + "/" + std::to_string(c), plain);
      // Right edges in twips, one inch apart: 1440, 2880, 4320.
      row.cells.push_back(TableCell{1440 * (c + 1), {p}});
    }
    table.rows.push_back(row);
  }
  doc.blocks.push_back(table);
  return doc;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  Document doc = SampleBlocks();
  // A separate copy, because a vector can't insert a range of its own elements. Repeated blocks
  // keep valid indices since the document's tables don't change.
  const std::vector<Block> sample = doc.blocks;
  std::string rtf = WriteRtf(doc, {1252});
  while (rtf.size() < kTargetBytes) {
    doc.blocks.insert(doc.blocks.end(), sample.begin(), sample.end());
    rtf = WriteRtf(doc, {1252});
  }
  // Taken from the real size, as the last round of growth may overshoot the target.
  const double megabytes = static_cast<double>(rtf.size()) / (1 << 20);

  auto start = std::chrono::steady_clock::now();
  std::size_t blocks = 0;
  // Summing the block counts uses every result; the time includes destroying each document.
  for (int i = 0; i < kRounds; ++i) blocks += ReadRtf(rtf).blocks.size();
  const double read = Seconds(std::chrono::steady_clock::now() - start);

  start = std::chrono::steady_clock::now();
  std::size_t bytes = 0;
  for (int i = 0; i < kRounds; ++i) bytes += WriteRtf(doc, {1252}).size();
  const double write = Seconds(std::chrono::steady_clock::now() - start);

  // The sum over all rounds, divided back to one read's count.
  std::printf("document: %.2f MB of RTF, %zu blocks\n", megabytes, blocks / kRounds);
  std::printf("read:  %.1f MB/s\n", megabytes * kRounds / read);
  std::printf("write: %.1f MB/s (%zu bytes per write)\n", megabytes * kRounds / write,
              bytes / kRounds);
  return 0;
}
