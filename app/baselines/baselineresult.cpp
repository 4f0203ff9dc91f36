/*
 * Shows the outcome of a baseline comparison in a window with a tree on the left and the details
 * of the selected item on the right. ShowResult passes the file to the frame, whose reader parses
 * it; the frame then builds tree nodes that carry only the index of their reader item. Selecting a
 * node looks up that index in the reader and fills the right side, which is either a plain text or
 * a three-column report. Window and tree sizes are read from the settings on construction and
 * written back when the dialog finishes.
 */
#include "baselines/baselineresult.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "baselines/baselineresultsettings.h"
#include "data/dorvanedata.h"
#include "resources/stringtable.h"
#include "resources/qtext.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportpaintmanager.h"
#include "ui/report/reportrecorditems.h"

namespace dorvane {
namespace {

// The role under which a node keeps its index into the frame's reader. An index is valid only for
// the file that reader currently holds.
constexpr int kReaderItemRole = Qt::UserRole + 1;
// The report's columns: caption string and width at a view of their summed width.
struct Column {
  uint32_t caption;
  int width;
};
// The order must match the one in which ShowList adds a record's texts: attribute, baseline,
// model. The widths add up to 340, so the first column gets 80/340 of the view, a little under a
// quarter.
constexpr Column kColumns[] = {{434, 80}, {648, 130}, {649, 130}};


}  // namespace

BaselineComparisonContext ComparisonContextOf(CDorvaneData& data) {
  BaselineComparisonContext context;
  // Only the map's keys are needed; the object types they map to are ignored.
  for (const auto& [type, unused] : data.m_mapCategoryObjectTypes) context.categoryTypes.insert(type);
  context.libraryVersion = data.GetLibraryVersion();
  return context;
}

CBaselineResultTree::CBaselineResultTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setItemsExpandable(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets the view measure one row and reuse its height, which holds as long as each item has a
  // single line of text in the same font.
  setUniformRowHeights(true);
}

void CBaselineResultTree::SetItemColor(QTreeWidgetItem* item, const QColor& color) {
  // The delegate draws the text in this colour, and a selected item in the selection's colours.
  item->setForeground(0, color);
}

// An item that was never given a colour returns an invalid QColor, so callers can tell "no colour"
// from black.
QColor CBaselineResultTree::ItemColor(QTreeWidgetItem* item) const {
  QVariant v = item->data(0, Qt::ForegroundRole);
  return v.isValid() ? v.value<QBrush>().color() : QColor();
}

CBaselineResultListView::CBaselineResultListView(QWidget* parent) : QWidget(parent) {
  setObjectName("346");
  m_pStack = new QStackedWidget(this);
  m_pText = new QLabel(m_pStack);
  m_pText->setObjectName("1160");
  m_pText->setWordWrap(true);
  m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Without this QLabel guesses the format, and text containing tags could be rendered as markup.
  m_pText->setTextFormat(Qt::PlainText);
  m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The columns share the view's width in the proportions of their widths; long values wrap.
  m_pReport = new valdo::ui::ReportControl(m_pStack);
  m_pReport->setObjectName("1423");
  // A difference of several lines (a note) is shown whole: rows take the height of their text.
  m_pReport->paintManager()->setFixedRowHeight(false);
  int index = 0;
  for (const Column& c : kColumns) {
    valdo::ui::ReportColumn* column =
        m_pReport->addColumn(std::make_unique<valdo::ui::ReportColumn>(index++, Q(ResourceString(c.caption)), c.width));
    column->setWordWrap(true);
  }
  m_pStack->addWidget(m_pText);
  m_pStack->addWidget(m_pReport);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pStack);
  // Starts on the empty text page, so no bare report shows before something is selected.
  ShowText({});
}

bool CBaselineResultListView::ShowsReport() const { return m_pStack->currentWidget() == m_pReport; }

void CBaselineResultListView::ShowText(const std::string& text) {
  m_pText->setText(Q(text));
  m_pStack->setCurrentWidget(m_pText);
}

// A status in the first entry replaces the whole table: its text is shown and the remaining
// entries are ignored. An empty list still switches to the report, with no rows.
void CBaselineResultListView::ShowList(const CBaselineResultDiffList& list) {
  if (!list.empty() && !list.front().m_strStatus.empty()) {
    ShowText(list.front().m_strStatus);
    return;
  }
  m_pReport->beginUpdate();
  // The report is reused between selections, so the previous item's rows have to go first.
  m_pReport->removeAllRecords();
  for (const CBaselineResultDiffValue& v : list) {
    auto record = std::make_unique<valdo::ui::ReportRecord>();
    for (const std::string* text : {&v.m_strAttribute, &v.m_strBaseline, &v.m_strModel})
      record->add<valdo::ui::ReportRecordItemText>(Q(*text));
    m_pReport->addRecord(std::move(record));
  }
  m_pReport->endUpdate();
  m_pReport->populate();
  m_pStack->setCurrentWidget(m_pReport);
}

CBaselineResultFrame::CBaselineResultFrame(BaselineComparisonContext context, QWidget* parent)
    : QWidget(parent), m_reader(std::move(context)) {
  setObjectName("Frame");
  m_pSplitter = new QSplitter(Qt::Horizontal, this);
  m_pSplitter->setChildrenCollapsible(false);
  m_pTree = new CBaselineResultTree(m_pSplitter);
  m_pTree->setMinimumWidth(kBaselineResultFrmCX.minimum);
  m_pListView = new CBaselineResultListView(m_pSplitter);
  m_pSplitter->addWidget(m_pTree);
  m_pSplitter->addWidget(m_pListView);
  // Extra width goes to the details when the window grows; the tree keeps the width the user gave
  // it.
  m_pSplitter->setStretchFactor(0, 0);
  m_pSplitter->setStretchFactor(1, 1);
  int treeWidth = ReadBaselineResultSize(kBaselineResultFrmCX);
  // The details get what the stored window width leaves: 800 with a tree of 250 gives 550. The two
  // values are stored separately, so the lower bound of 1 covers a tree width that reaches or
  // exceeds the window's.
  m_pSplitter->setSizes({treeWidth, std::max(1, ReadBaselineResultSize(kBaselineResultDlgCX) - treeWidth)});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pSplitter);
  // Connected before any file is loaded, because SetFile relies on this signal to show the first
  // item's details.
  connect(m_pTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectItem(current); });
}

void CBaselineResultFrame::ClearTree() {
  m_pTree->clear();
  m_pTree->setFocus();
}

void CBaselineResultFrame::SetFont(const QFont& font) {
  setFont(font);
  m_pTree->setFont(font);
  m_pListView->setFont(font);
}

void CBaselineResultFrame::StoreTreeWidth() { WriteBaselineResultSize(kBaselineResultFrmCX, m_pTree->width()); }

void CBaselineResultFrame::OnSelectItem(QTreeWidgetItem* item) {
  // The signal passes null when the tree no longer has a current item; the details then stay as
  // they are.
  if (!item) return;
  m_pListView->ShowList(m_reader.ListOf(item->data(0, kReaderItemRole).toInt()));
}

// Builds the node for one reader item and, by recursion, its whole subtree, parents before
// children. A null parent yields a detached top node that the caller must hand to the tree, which
// then owns it. The reference to the reader's item is used across WhileLoading and the recursion,
// so the reader must not move its items meanwhile.
QTreeWidgetItem* CBaselineResultFrame::AddItems(int index, QTreeWidgetItem* parent) {
  const CBaselineResultReader::Item& item = m_reader.GetItem(index);
  m_reader.WhileLoading();
  // Built away from the tree and added whole: one insertion for the view, not one per item.
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
  node->setText(0, Q(item.text));
  node->setData(0, kReaderItemRole, index);
  if (item.red) m_pTree->SetItemColor(node, QColor(255, 0, 0));
  for (int child : item.children) AddItems(child, node);
  return node;
}

// Returns false only when the reader refuses the file. A result without a usable tree still counts
// as shown: the tree is disabled, the reader's message fills the right side and the answer is
// true.
bool CBaselineResultFrame::SetFile(const std::string& path) {
  if (!m_reader.SetFile(path)) return false;
  if (!m_reader.TreeEnabled()) {
    m_pTree->setEnabled(false);
    m_pListView->ShowText(m_reader.Message());
    return true;
  }
  QList<QTreeWidgetItem*> tops;
  for (int top : m_reader.TopItems()) tops.append(AddItems(top, nullptr));
  m_pTree->addTopLevelItems(tops);
  QTreeWidgetItem* first = tops.front();
  // Expanding and selecting work only on items already in the tree, so both follow the insertion.
  // Making the item current triggers OnSelectItem, which fills the details without a click.
  first->setExpanded(true);
  m_pTree->setCurrentItem(first);
  return true;
}

CBaselineResult::CBaselineResult(BaselineComparisonContext context, QWidget* parent) : QDialog(parent) {
  setObjectName("331");
  // The dialog deletes itself once closed, so it must be created with new, and a plain pointer to
  // it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kCaption);
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  setWindowIcon(QApplication::windowIcon());
  resize(ReadBaselineResultSize(kBaselineResultDlgCX), ReadBaselineResultSize(kBaselineResultDlgCY));
  auto* placeholder = new QLabel(this);
  placeholder->setObjectName("1370");
  placeholder->hide();
  m_pFrame = new CBaselineResultFrame(std::move(context), this);
  m_pFrame->ClearTree();
  // Passes the dialog's font on explicitly, so that the tree and the details use the same one.
  m_pFrame->SetFont(font());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pFrame);
}

// The title is appended to the present caption, so this is meant to be called once per window; a
// second call would add a second bracketed part. The caption changes even when the file is
// refused.
bool CBaselineResult::ShowResult(const std::string& path, const std::string& title) {
  setWindowTitle(windowTitle() + " [" + Q(title) + "]");
  return m_pFrame->SetFile(path);
}

// Accepting, rejecting and closing the visible window all end here, which makes it the one place
// to save the sizes. The flag keeps a repeated call from writing them again, and they are taken
// before the base class hides the window.
void CBaselineResult::done(int result) {
  if (!m_bSizesStored) {
    m_bSizesStored = true;
    WriteBaselineResultSize(kBaselineResultDlgCX, width());
    WriteBaselineResultSize(kBaselineResultDlgCY, height());
    m_pFrame->StoreTreeWidth();
  }
  QDialog::done(result);
}

}  // namespace dorvane
