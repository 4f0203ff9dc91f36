// The matrix at 2,000 x 2,000 requirements: building the requirement kind against a raw SELECT
// of the connectors plus filling a plain array; scrolling the matrix view against a plain
// QTableView over a constant model; sorting rows by a column's marks against std::stable_sort;
// the memory of the marks. Prints its figures for scripts/bench.
#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <random>
#include <vector>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "matrix/griddata.h"
#include "matrix/memorygrid.h"
#include "matrix/gridview.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "ui/grid/gridcontrol.h"

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds since the given point, fractions kept, so that even steps far below one millisecond
// can be averaged.
double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Works each cell out on demand and stores nothing, so the reference view pays for Qt's painting
// and not for data access. The marks lie on diagonals: row 0 column 97, row 1 column 96 and so on,
// about one cell in 97.
class ConstantModel : public QAbstractTableModel {
 public:
  explicit ConstantModel(int n) : n_(n) {}
  int rowCount(const QModelIndex&) const override { return n_; }
  int columnCount(const QModelIndex&) const override { return n_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && (index.row() + index.column()) % 97 == 0) return QStringLiteral(">");
    return {};
  }

 private:
  int n_;
};

// Gives the mean time of one scroll step. Showing the view and handling its first events happens
// before the clock starts, so layout and the first paint are not counted.
double ScrollScreens(QAbstractItemView& view, int screens) {
  view.resize(1200, 800);
  view.show();
  QApplication::processEvents();
  auto start = Clock::now();
  for (int i = 0; i < screens; ++i) {
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + view.viewport()->height());
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + view.viewport()->width() / 4);
    // repaint() paints at once; update() would only queue the paint and leave it outside the
    // measured time.
    view.viewport()->repaint();
  }
  return Ms(start) / screens;
}

}  // namespace

int main(int argc, char** argv) {
  valdo::testsupport::InitSandbox();
  QApplication app(argc, argv);
  // The first argument replaces the size. Relations grow with it, three per requirement: 2000
  // gives 6000.
  const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int relations = n * 3;
  std::string path = (valdo::testsupport::NewFolder("matrixbench") / "bench.qtl").string();
  auto fixture = valdo::modeltool::storage::BuildFixture(
      path, {.packages = 1, .requirements = n, .tagsPerRequirement = 2, .relations = relations, .historyPerRequirement = 0});

  // Reference: the raw SELECT of the connectors among the requirements, into a plain array.
  auto rawSelect = [&] {
    // Opening the database and preparing the statement count as part of the reference time.
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "select Start_Object_ID, End_Object_ID from t_connector c join t_object a on a.Object_ID = "
                       "c.Start_Object_ID join t_object b on b.Object_ID = c.End_Object_ID where a.Object_Type = "
                       "'Requirement' and b.Object_Type = 'Requirement'",
                       -1, &st, nullptr);
    // One byte a cell with -1 for unmarked. Row 0 and column 0 stay unused, as the headers do in
    // the matrix: n = 2000 takes 2001 x 2001 = 4,004,001 bytes.
    std::vector<int8_t> plain(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1), -1);
    const int64_t first = fixture.requirementIds.front();
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Turns object IDs into 1-based positions, taking them to run on from the first: with first
      // = 10, ID 12 becomes 3. The range check below drops whatever falls outside the array.
      int64_t a = sqlite3_column_int64(st, 0) - first + 1, b = sqlite3_column_int64(st, 1) - first + 1;
      if (a > 0 && a <= n && b > 0 && b <= n) plain[static_cast<size_t>(a) * (n + 1) + b] = 0;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return Ms(start);
  };

  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  if (!data.Open(path, false)) {
    std::printf("the project did not open: %s\n", data.GetLastError().c_str());
    return 1;
  }
  dorvane::MatrixServices services{data, session, {}, {}, false};
  // Declared outside the measured function because the memory, scroll and sort figures use the
  // grid and rows that the last run leaves behind.
  auto gridHolder = std::make_unique<dorvane::MemoryMatrixGrid>();
  dorvane::MatrixRows rows;
  const std::string size = std::to_string(n) + " x " + std::to_string(n);
  valdo::testsupport::Figure build{"matrix build " + size + " / raw select into a plain array", "ms", "3"};
  valdo::testsupport::MeasureAlternating(build, 3, rawSelect, [&] {
    const auto start = Clock::now();
    rows.clear();
    gridHolder = std::make_unique<dorvane::MemoryMatrixGrid>();
    dorvane::AddMatrixRows(data.GetRootPackage()->GetChildList(), true, {}, false, rows);
    // The rows must be in the grid before BuildColumns, which looks up the row handles to place
    // its marks.
    gridHolder->SetRows(rows);
    auto model = dorvane::CreateGridData(dorvane::kMatrixRequirement, services);
    // The model gets a plain pointer and dies at the end of the run; the holder keeps the grid
    // alive.
    model->SetGrid(gridHolder.get());
    model->BuildColumns("", 0, "", true, {}, false);
    return Ms(start);
  });
  valdo::testsupport::PrintFigure(build);
  // Bound after the measuring, since each run replaces the grid in the holder.
  const dorvane::MemoryMatrixGrid& grid = *gridHolder;
  constexpr double kMB = 1024.0 * 1024.0;
  valdo::testsupport::Figure memory{"matrix marks memory " + size + " / one byte a cell", "MB", "1.3"};
  memory.ours = static_cast<double>(grid.MarkBytes()) / kMB;
  // At n = 2000 this is 4,000,000 bytes, about 3.81 MB.
  memory.reference = static_cast<double>(n) * n / kMB;
  valdo::testsupport::PrintFigure(memory);

  // Scrolling: the matrix window's grid against a plain table.
  auto* matrixGrid = dorvane::NewMatrixGridControl(nullptr);
  matrixGrid->SetRowCount(n + 1);
  matrixGrid->SetColumnCount(n + 1);
  matrixGrid->SetFixedRowCount(1);
  matrixGrid->SetFixedColumnCount(1);
  for (int r = 1; r <= n; ++r) {
    // Grid rows start at 1 below the header and the vector at 0, hence r - 1. The loop needs at
    // least n entries in rows.
    matrixGrid->SetItemText(r, 0, QString::fromStdString(rows[static_cast<size_t>(r - 1)].first));
    for (int c = 1; c <= n; ++c)
      if (int m = grid.GetItemImage(r, c); m >= 0) matrixGrid->SetItemImage(r, c, m);
  }
  // The same 18 pixels as the plain table below, so that both views paint about as many columns a
  // screen.
  for (int c = 1; c <= n; ++c) matrixGrid->SetColumnWidth(c, 18);
  const double gridScroll = ScrollScreens(*matrixGrid, 40);
  QTableView plainView;
  ConstantModel constant(n);
  plainView.setModel(&constant);
  plainView.horizontalHeader()->setDefaultSectionSize(18);
  const double plainScroll = ScrollScreens(plainView, 40);
  valdo::testsupport::Figure scroll{"matrix scroll of one screen / a plain QTableView", "ms", "2"};
  scroll.ours = gridScroll;
  scroll.reference = plainScroll;
  valdo::testsupport::PrintFigure(scroll);

  // Sorting rows by one column's marks.
  int column = 1;
  for (int c = 1; c <= n; ++c) {
    int marked = 0;
    for (int r = 1; r <= n; ++r) marked += grid.GetItemImage(r, c) >= 0;
    if (marked > 0) {
      column = c;
      break;
    }
  }
  // The best of several runs of each, on a machine that others share.
  double sortMs = 1e9, stdMs = 1e9;
  std::mt19937 random(1);
  for (int run = 0; run < 20; ++run) {
    auto start = Clock::now();
    // The last argument alternates from run to run, so two runs in a row do not ask for the same
    // order.
    dorvane::SortRowsByMarks(*matrixGrid, grid, column, run % 2 == 1);
    sortMs = std::min(sortMs, Ms(start));
    std::vector<int> ints(static_cast<size_t>(n));
    // Values 0 to 5, as many as the ranks MarkSortRank can give. The fixed seed repeats the same
    // numbers in every execution.
    for (int& i : ints) i = static_cast<int>(random() % 6);
    start = Clock::now();
    std::stable_sort(ints.begin(), ints.end());
    stdMs = std::min(stdMs, Ms(start));
  }
  valdo::testsupport::Figure sort{"matrix sort of rows by marks / std::stable_sort of as many ints", "ms", "2"};
  sort.ours = sortMs;
  // Keeps the reference above zero when the clock sees no time pass, which a small n can cause.
  sort.reference = std::max(stdMs, 1e-6);
  valdo::testsupport::PrintFigure(sort);
  // Created without a parent, so nothing else deletes it, and a widget has to go before the
  // QApplication does.
  delete matrixGrid;
  data.CloseProject();
  return 0;
}
