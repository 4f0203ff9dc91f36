// Figures of the report control beside plain Qt: filling and showing 100k rows of 15 text
// cells, sorting them by a text column, what one paint asks of the records, and what a one-row
// refresh costs the view.
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/report/reportcontrol.h"
#include "ui/report/reportrecorditems.h"

using namespace valdo::ui;

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 15;

class PlainModel : public QAbstractTableModel {
 public:
  explicit PlainModel(std::vector<QString> cells) : cells_(std::move(cells)) {}
  int rowCount(const QModelIndex& = {}) const override {
    return static_cast<int>(cells_.size() / kColumns);
  }
  int columnCount(const QModelIndex& = {}) const override { return kColumns; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return cells_[static_cast<size_t>(index.row()) * kColumns + static_cast<size_t>(index.column())];
  }

 private:
  std::vector<QString> cells_;
};

// Counts the cells the control draws: it is asked before every draw of one of its cells.
class CountingRecord : public ReportRecord {
 public:
  explicit CountingRecord(long* asked) : asked_(asked) {}
  void getItemMetrics(const ReportItemArgs&, ReportItemMetrics&) const override { ++*asked_; }

 private:
  long* asked_;
};

std::vector<QString> makeCells() {
  std::vector<QString> cells;
  cells.reserve(static_cast<size_t>(kRows) * kColumns);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      cells.push_back(QStringLiteral("Cell %1 of row %2").arg(c).arg((r * 7919) % kRows));
  return cells;
}

void settle() {
  QApplication::processEvents();
  QApplication::processEvents();
}

// A list makes its cell texts from its data while it fills; with `made` the texts come from
// `cells` as they stand.
QString cellText(const std::vector<QString>& cells, int r, int c, bool made) {
  const QString& text = cells[static_cast<size_t>(r) * kColumns + static_cast<size_t>(c)];
  return made ? QString(text.constData(), text.size()) : text;
}

double fillReport(ReportControl& control, const std::vector<QString>& cells, bool made) {
  QElapsedTimer timer;
  timer.start();
  for (int c = 0; c < kColumns; ++c)
    control.addColumn(std::make_unique<ReportColumn>(c, QStringLiteral("Column %1").arg(c), 80));
  control.beginUpdate();
  for (int r = 0; r < kRows; ++r) {
    auto record = std::make_unique<ReportRecord>();
    for (int c = 0; c < kColumns; ++c)
      record->add<ReportRecordItemText>(cellText(cells, r, c, made));
    control.addRecord(std::move(record));
  }
  control.endUpdate();
  const double added = timer.nsecsElapsed() / 1e6;
  control.populate();
  const double populated = timer.nsecsElapsed() / 1e6;
  control.show();
  settle();
  const double shown = timer.nsecsElapsed() / 1e6;
  std::printf("    report fill: add %.1f ms, populate %.1f ms, show %.1f ms\n", added,
              populated - added, shown - populated);
  return shown;
}

double fillPlain(QTableView& view, const std::vector<QString>& cells, bool made) {
  QElapsedTimer timer;
  timer.start();
  std::vector<QString> texts;
  texts.reserve(cells.size());
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) texts.push_back(cellText(cells, r, c, made));
  auto* model = new PlainModel(std::move(texts));
  model->setParent(&view);
  view.setModel(model);
  view.show();
  settle();
  return timer.nsecsElapsed() / 1e6;
}

void ratioLine(const char* what, double ours, double plain, double limit) {
  const double ratio = ours / std::max(plain, 1e-3);
  std::printf("%-44s %9.1f ms  plain %9.1f ms  ratio %5.2f  (limit %.1f) %s\n", what, ours,
              plain, ratio, limit, ratio <= limit ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::vector<QString> cells = makeCells();

  // Best of three rounds each, each side after its own rounds: memory one side frees is what
  // its next round reuses, so neither runs on pages the other paid for. Cell texts are made
  // during the fill, as a list makes them from its data; the second figure shares ready
  // strings, so that it shows what the records and cells themselves cost.
  for (const bool made : {true, false}) {
    double plainFill = 1e12, ourFill = 1e12, plainSort = 1e12, ourSort = 1e12;
    for (int round = 0; round < 3; ++round) {
      QTableView plainView;
      plainView.resize(1200, 800);
      plainFill = std::min(plainFill, fillPlain(plainView, cells, made));
    }
    for (int round = 0; round < 3; ++round) {
      ReportControl control;
      control.resize(1200, 800);
      ourFill = std::min(ourFill, fillReport(control, cells, made));
      if (!made) continue;

      std::vector<QString> column;
      column.reserve(kRows);
      for (int r = 0; r < kRows; ++r) column.push_back(cellText(cells, r, 3, false));
      QElapsedTimer timer;
      timer.start();
      std::stable_sort(column.begin(), column.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
      });
      plainSort = std::min(plainSort, timer.nsecsElapsed() / 1e6);
      timer.restart();
      control.setSortColumn(control.column(3), true);
      control.populate();
      settle();
      ourSort = std::min(ourSort, timer.nsecsElapsed() / 1e6);
    }
    if (made) {
      ratioLine("add 100k x 15 text cells and show", ourFill, plainFill, 2.0);
      ratioLine("sort 100k rows by a text column", ourSort, plainSort, 2.0);
    } else {
      std::printf("%-44s %9.1f ms  plain %9.1f ms  ratio %5.2f  (records and cells only)\n",
                  "the same fill with ready strings", ourFill, plainFill,
                  ourFill / std::max(plainFill, 1e-3));
    }
  }

  {
    ReportControl control;
    control.resize(1200, 800);
    long asked = 0;
    for (int c = 0; c < kColumns; ++c)
      control.addColumn(std::make_unique<ReportColumn>(c, QStringLiteral("C%1").arg(c), 80));
    control.beginUpdate();
    for (int r = 0; r < kRows; ++r) {
      auto record = std::make_unique<CountingRecord>(&asked);
      for (int c = 0; c < kColumns; ++c)
        record->add<ReportRecordItemText>(cells[static_cast<size_t>(r) * kColumns + c]);
      control.addRecord(std::move(record));
    }
    control.endUpdate();
    control.populate();
    control.show();
    settle();
    asked = 0;
    control.viewport()->repaint();
    const int rowHeight = control.cellRect(control.row(0), control.column(0)).height();
    const int visible = control.viewport()->height() / rowHeight + 1;
    const double perColumn = double(asked) / kColumns;
    std::printf("%-44s %9.1f per column  visible rows %d  (limit %d) %s\n",
                "cells asked by one paint of the viewport", perColumn, visible, visible + 2,
                perColumn <= visible + 2 ? "ok" : "OVER");

    int resets = 0;
    int layouts = 0;
    int changes = 0;
    QObject::connect(control.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(control.model(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    QObject::connect(control.model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    asked = 0;
    QElapsedTimer timer;
    timer.start();
    control.updateRecord(control.row(5));
    settle();
    std::printf("%-44s %9.3f ms  resets %d  layouts %d  row changes %d  cells asked %ld %s\n",
                "refresh one row", timer.nsecsElapsed() / 1e6, resets, layouts, changes, asked,
                resets == 0 && layouts == 0 && changes == 1 ? "ok" : "OVER");
  }
  return 0;
}
