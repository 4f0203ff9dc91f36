// Figures of the grid control on a matrix of 100k rows by 20 columns, each beside the plain Qt
// (or standard library) way of doing the same, with the ratio and the limit it should keep.
#include <malloc.h>
#include <sys/resource.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "../tests/countingdelegate.h"
#include "ui/grid/gridcontrol.h"
#include "ui/images/imagelist.h"
#include "ui/images/imagestrip.h"

using valdo::ui::GridControl;
using valdo::ui::gridtest::CountingDelegate;

namespace {

// Body cells only: Fill adds the fixed row and column on top, so the grid itself has 100001 rows
// and 21 columns.
constexpr int kRows = 100000;
constexpr int kColumns = 20;
constexpr int kRepeats = 3;

// The strip is four times 14 pixels wide, to go with the picture indexes 0 to 3 that MarkOf hands
// out.
valdo::ui::ImageList Marks() {
  QImage strip(4 * 14, 14, QImage::Format_ARGB32);
  strip.fill(QColor(0, 160, 0));
  valdo::ui::ImageList marks(QSize(14, 14));
  marks.Append(valdo::ui::ImageStrip(strip, 14));
  return marks;
}

// The remainder runs from 0 to 4, so the result runs from -1 (no picture) to 3. Row 1, column 1
// gives 10 % 5 - 1 = -1 and row 1, column 2 gives 13 % 5 - 1 = 2.
int MarkOf(int row, int column) { return (row * 7 + column * 3) % 5 - 1; }

// Consecutive numbers, mixed from a fixed seed: a sort by them has real work to do and meets no
// ties, and repeated runs get the same order.
std::vector<qint64> Handles() {
  std::vector<qint64> handles(kRows);
  std::iota(handles.begin(), handles.end(), qint64(0x2000000));
  std::shuffle(handles.begin(), handles.end(), std::mt19937(17));
  return handles;
}

// Row 0 and column 0 are the fixed ones, so body row r takes handles[r - 1]. VectorModel::Fill
// stores the same marks, which keeps the two fills comparable.
void Fill(GridControl& grid, const std::vector<qint64>& handles) {
  grid.SetRowCount(kRows + 1);
  grid.SetColumnCount(kColumns + 1);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetImageList(Marks());
  for (int c = 1; c <= kColumns; ++c) grid.SetItemData(0, c, 0x3000000 + c);
  for (int r = 1; r <= kRows; ++r) {
    grid.SetItemData(r, 0, handles[r - 1]);
    for (int c = 1; c <= kColumns; ++c) grid.SetItemImage(r, c, MarkOf(r, c));
  }
}

// The plain way: one integer per cell in a vector behind a table model.
class VectorModel : public QAbstractTableModel {
 public:
  // Cells lie row after row without the fixed ones: grid cell (2, 3) lands at 1 * 20 + 2 = 22. The
  // writes stay between the two reset calls, so an attached view starts afresh on the new
  // contents.
  void Fill(const std::vector<qint64>& handles) {
    beginResetModel();
    header_.assign(handles.begin(), handles.end());
    cells_.assign(std::size_t(kRows) * kColumns, -1);
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) cells_[std::size_t(r - 1) * kColumns + c - 1] = MarkOf(r, c);
    }
    endResetModel();
  }
  int rowCount(const QModelIndex& = {}) const override { return kRows; }
  int columnCount(const QModelIndex& = {}) const override { return kColumns; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return cells_[std::size_t(index.row()) * kColumns + index.column()];
  }

 private:
  std::vector<qint64> header_;
  std::vector<int> cells_;
};

// Minor and major faults since the process began; only the difference of two readings says
// something about one run.
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// One run in milliseconds, with its page faults (fresh memory costs much on some machines).
template <class F>
double Ms(F f, long* faults) {
  // Both readings of the fault counter lie outside the timed span.
  const long before = PageFaults();
  QElapsedTimer timer;
  timer.start();
  f();
  const double ms = timer.nsecsElapsed() / 1e6;
  *faults = PageFaults() - before;
  return ms;
}

// A ratio below 1 means the grid is the faster one: 30 ms against 20 ms gives 1.50, within a limit
// of 2.0. "OVER" is only printed; the exit code stays 0.
void Report(const char* what, double ours, double plain, double limit) {
  const double ratio = ours / plain;
  std::printf("%-44s %9.1f ms  plain %9.1f ms  ratio %5.2f (limit %.1f) %s\n", what, ours, plain,
              ratio, limit, ratio <= limit ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin when constructed.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::vector<qint64> handles = Handles();
  std::printf("grid of %d rows by %d columns with pictures and header data\n", kRows, kColumns);

  // Filling.
  // Taken in turns, so neither runs on memory the other has just given back.
  long faultsOurs = 0;
  long faultsPlain = 0;
  // Larger than any real time, so the first turn always replaces it.
  double fillOurs = 1e300;
  double fillPlain = 1e300;
  for (int i = 0; i < kRepeats; ++i) {
    fillPlain = std::min(fillPlain, Ms(
                                        [&] {
                                          // View and model live inside the timed call, so their
                                          // construction and destruction count, as the grid's do
                                          // below. The model is attached before it is filled, so
                                          // the view's answer to the reset counts too.
                                          QTableView view;
                                          VectorModel model;
                                          view.setModel(&model);
                                          model.Fill(handles);
                                        },
                                        &faultsPlain));
    fillOurs = std::min(fillOurs, Ms(
                                      [&] {
                                        GridControl grid;
                                        Fill(grid, handles);
                                      },
                                      &faultsOurs));
  }
  Report("fill", fillOurs, fillPlain, 2.0);
  // Ms overwrites the fault counts on each turn, so these belong to the last turn, while the times
  // above are the best of all turns.
  std::printf("%-44s %9ld     plain %9ld\n", "  page faults of one fill", faultsOurs, faultsPlain);

  // Memory of the 2M cells.
  const std::size_t heapBefore = mallinfo2().uordblks;
  // This grid stays alive for the sorting, sizing and painting below.
  auto grid = std::make_unique<GridControl>();
  Fill(*grid, handles);
  // The handles were allocated before the first reading and do not count. 64 MB over 2 million
  // cells leaves about 33 bytes for each.
  const double megabytes = double(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
  std::printf("%-44s %9.1f MB  (limit 64 MB) %s\n", "memory of the grid", megabytes,
              megabytes < 64 ? "ok" : "OVER");

  // Sorting by the header data of the rows.
  auto byHandle = [&](int a, int b) { return grid->GetItemData(a, 0) < grid->GetItemData(b, 0); };
  std::vector<int> rows(kRows);
  double sortPlain = 1e300;
  double sortOurs = 1e300;
  for (int i = 0; i < kRepeats; ++i) {
    // Undoes the order the previous turn left, so both sorts start from mixed rows. 7919 shares no
    // factor with 100000, so the keys are all different: row 13 gets 2947 and comes before row 1
    // with 7919.
    grid->SortRows([&](int a, int b) { return (a * 7919) % kRows < (b * 7919) % kRows; });
    std::iota(rows.begin(), rows.end(), 1);
    QElapsedTimer timer;
    timer.start();
    // The plain sort goes first because it only reorders its own list; SortRows changes the grid
    // that byHandle reads. SortRows runs the same stable sort, so the ratio shows what fetching
    // the rows and applying their order add.
    std::stable_sort(rows.begin(), rows.end(), byHandle);
    sortPlain = std::min(sortPlain, timer.nsecsElapsed() / 1e6);
    timer.restart();
    grid->SortRows(byHandle, 0, true);
    sortOurs = std::min(sortOurs, timer.nsecsElapsed() / 1e6);
  }
  Report("sort rows by header data", sortOurs, sortPlain, 1.5);

  // Sizing the rows and columns to their contents, with a title on every row.
  for (int r = 1; r <= kRows; ++r) grid->SetItemText(r, 0, QString("REQ-%1 Requirement").arg(r));
  QElapsedTimer timer;
  timer.start();
  grid->AutoSize();
  std::printf("%-44s %9.1f ms\n", "automatic sizing with 100k row titles", timer.nsecsElapsed() / 1e6);

  // One paint in the middle of the grid.
  grid->resize(1280, 900);
  grid->show();
  // Lets the shown grid lay itself out, so that the scroll bar has its range before the maximum is
  // read.
  app.processEvents();
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
  // Repaints caused by scrolling are handled here and stay out of the measured paint.
  app.processEvents();
  QAbstractItemDelegate* own = grid->itemDelegate();
  CountingDelegate counting(own);
  grid->setItemDelegate(&counting);
  timer.restart();
  grid->grab();
  const double paintMs = timer.nsecsElapsed() / 1e6;
  const QRect port = grid->viewport()->rect();
  // The 2 extra allow for a row or column cut off at either edge: 850 pixels of 20-pixel rows give
  // 42 + 2 = 44. Row 1 and column 1 stand for the size of the others.
  const int inView = (port.height() / grid->GetRowHeight(1) + 2) *
                     std::min(kColumns, port.width() / grid->GetColumnWidth(1) + 2);
  std::printf("%-44s %9.1f ms  cells painted %d, at most %d in view %s\n", "one paint", paintMs,
              counting.painted, inView, counting.painted <= inView ? "ok" : "OVER");
  // The counting delegate is a local declared after the grid and dies before it, so the grid gets
  // its own delegate back first.
  grid->setItemDelegate(own);
  return 0;
}
