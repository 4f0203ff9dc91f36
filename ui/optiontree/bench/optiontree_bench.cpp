// Loading the attribute page of a project with many user attributes: 500 items inserted with
// redrawing off and painted once, beside a QTreeWidget given the same texts.
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/optiontree/choiceitem.h"
#include "ui/optiontree/edititem.h"
#include "ui/optiontree/optiontree.h"
#include "ui/optiontree/staticitem.h"

namespace {

constexpr int kItems = 500;
constexpr int kRuns = 25;

QString Label(int i) { return QStringLiteral("User attribute %1").arg(i); }
QString Value(int i) { return QStringLiteral("Value of attribute %1").arg(i); }

// Answers milliseconds for one load, painting included. From the second run on, the time also
// covers clearing the items of the run before.
double LoadOptionTree(valdo::ui::OptionTree& tree) {
  QElapsedTimer timer;
  timer.start();
  tree.SetRedraw(false);
  tree.Clear();
  auto* top = tree.InsertItem(nullptr, std::make_unique<valdo::ui::StaticItem>("Attributes"));
  tree.Expand(top);
  for (int i = 0; i < kItems; ++i) {
    // One item in five is a drop-down, 100 of the 500, and the rest are edit fields. The value set
    // matches none of the four entries "Choice 0" to "Choice 3", so it is kept as free text.
    if (i % 5 == 0) {
      auto item = std::make_unique<valdo::ui::ChoiceItem>(Label(i), 60001 + i);
      for (int c = 0; c < 4; ++c) item->AddEntry(QStringLiteral("Choice %1").arg(c));
      item->SetValueText(Value(i));
      tree.InsertItem(top, std::move(item));
    } else {
      auto item = std::make_unique<valdo::ui::EditItem>(Label(i), 60001 + i);
      item->SetValueText(Value(i));
      tree.InsertItem(top, std::move(item));
    }
  }
  tree.SetRedraw(true);
  // repaint() paints at once where update() would only queue it, so the painting falls within the
  // measured time.
  tree.repaint();
  return timer.nsecsElapsed() / 1e6;
}

double LoadTreeWidget(QTreeWidget& tree) {
  QElapsedTimer timer;
  timer.start();
  tree.setUpdatesEnabled(false);
  tree.clear();
  auto* top = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Attributes")});
  // Set after the item is in the tree, since expanding has no effect on an item outside one.
  top->setExpanded(true);
  for (int i = 0; i < kItems; ++i) new QTreeWidgetItem(top, QStringList{Label(i), Value(i)});
  tree.setUpdatesEnabled(true);
  tree.repaint();
  return timer.nsecsElapsed() / 1e6;
}

// Sorts its own copy. With 25 values it takes index 12, the true middle; the list must not be
// empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Has to precede QApplication, which picks the platform in its constructor. A value already set
  // is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  valdo::ui::OptionTree optionTree;
  QTreeWidget treeWidget;
  treeWidget.setColumnCount(2);
  // Lets Qt measure one row and use its height for all, which makes the widget compared against
  // faster.
  treeWidget.setUniformRowHeights(true);
  for (QWidget* w : {static_cast<QWidget*>(&optionTree), static_cast<QWidget*>(&treeWidget)}) {
    w->resize(480, 600);
    w->show();
  }
  QApplication::processEvents();

  std::vector<double> ours, theirs;
  // The two loads take turns, so a slow spell of the machine touches both. Leftover events run
  // between rounds, outside the measured time.
  for (int run = 0; run < kRuns; ++run) {
    ours.push_back(LoadOptionTree(optionTree));
    theirs.push_back(LoadTreeWidget(treeWidget));
    QApplication::processEvents();
  }
  const double a = Median(ours), b = Median(theirs);
  std::printf("load %d items, median of %d runs\n", kItems, kRuns);
  std::printf("  OptionTree   %8.3f ms\n", a);
  std::printf("  QTreeWidget  %8.3f ms\n", b);
  // The limit is only printed; the exit code is 0 whatever the ratio.
  std::printf("  ratio        %8.2f (at most 2.00)\n", a / b);
  return 0;
}
