/*
 * Shows how requirements relate to other elements as a matrix in a dialog, and lets the user edit,
 * sort and export the relations. Rows come from a list of elements. Columns and marks come from a
 * model object made for the chosen kind, which works on the grid through the MatrixGrid adapter.
 * Changing an input colours it at most, and the matrix stays as it is until UpdateMatrix makes a
 * new model, lays down rows, then columns, then sizes and colours the result. Row 0 and column 0
 * are headers, so cells start at 1,1. The item data in column 0 holds the element id by which
 * later steps find a row again.
 */
#include "matrix/gridview.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include "controls/colorref.h"
#include "controls/progresswindow.h"
#include "controls/xfiledialog.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "matrix/matrixexport.h"
#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "resources/stringtable.h"
#include "search/searchreqdialog.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "ui/grid/gridcontrol.h"
#include "ui/images/dpiscale.h"
#include "ui/images/imagelist.h"
#include "ui/images/imagemanager.h"
#include "ui/images/imagestrip.h"

namespace dorvane {

namespace com = valdo::com;
namespace win = valdo::win;
using valdo::ui::GridControl;

namespace {

// Upper limits in pixels for the two headers, applied after the grid has sized itself. The height
// also serves in Build as the header height when the smallest window is worked out.
constexpr int kFixedColumnMaxWidth = 266;
constexpr int kFixedRowMaxHeight = 250;
constexpr int kPictureCell = 18;  // a mark picture and its margin

// The matrix grid on the window's grid control.
class ControlMatrixGrid : public MatrixGrid {
 public:
  // The control is borrowed and must outlive the adapter. In CGridView it does: members are
  // destroyed before the QWidget base deletes its child widgets.
  explicit ControlMatrixGrid(GridControl& grid) : grid_(grid) {}
  int GetRowCount() const override { return grid_.GetRowCount(); }
  int GetColumnCount() const override { return grid_.GetColumnCount(); }
  int InsertColumn(const std::string& heading, int at) override {
    return grid_.InsertColumn(QString::fromStdString(heading), at);
  }
  void SetTurnedHeader(int column) override {
    grid_.SetItemFont(0, column, {grid_.font(), 900});
    grid_.SetItemFormat(0, column,
                        valdo::ui::GridFormat::Bottom | valdo::ui::GridFormat::SingleLine | valdo::ui::GridFormat::NoPrefix);
  }
  std::string GetItemText(int row, int column) const override { return grid_.GetItemText(row, column).toStdString(); }
  int64_t GetItemData(int row, int column) const override { return grid_.GetItemData(row, column); }
  void SetItemData(int row, int column, int64_t data) override { grid_.SetItemData(row, column, data); }
  int GetItemImage(int row, int column) const override { return grid_.GetItemImage(row, column); }
  void SetItemImage(int row, int column, int image) override { grid_.SetItemImage(row, column, image); }
  bool IsReadOnly(int row, int column) const override {
    return (grid_.GetItemState(row, column) & valdo::ui::GridState::ReadOnly) != 0;
  }
  // The flag is added to the state the cell already has, so its other state bits survive.
  void SetReadOnlyGrey(int row, int column) override {
    grid_.SetItemState(row, column, grid_.GetItemState(row, column) | valdo::ui::GridState::ReadOnly);
    grid_.SetItemBkColour(row, column, grid_.palette().color(QPalette::Button));
  }
  void RedrawCell(int row, int column) override { grid_.RedrawCell(row, column); }

 private:
  GridControl& grid_;
};

// Draws a 14 by 14 picture: an arrow pointing up from (5,13) to its tip at (5,0), or one pointing
// left from (13,5) to its tip at (0,5). A suspect mark also gets a red question mark in the box
// from (6,4) to (14,14), beside the upright shaft.
QImage MarkPicture(bool up, bool suspect) {
  QImage image(14, 14, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it must be filled before anything is drawn on it.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor green(0, 150, 0);
  p.setPen(QPen(green, 2));
  p.setBrush(green);
  if (up) {
    p.drawLine(QPointF(5, 13), QPointF(5, 4));
    p.drawPolygon(QPolygonF({QPointF(5, 0), QPointF(1, 5), QPointF(9, 5)}));
  } else {
    p.drawLine(QPointF(13, 5), QPointF(4, 5));
    p.drawPolygon(QPolygonF({QPointF(0, 5), QPointF(5, 1), QPointF(5, 9)}));
  }
  if (suspect) {
    p.setPen(QPen(Qt::red));
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(6, 4, 8, 10), Qt::AlignCenter, "?");
  }
  return image;
}

// The order of the four calls is the numbering of the marks that cells store as their image: up,
// left, then the same two as suspect. CellMenuImages looks pictures up by the kMark constants, so
// a change of order here needs the same change there.
valdo::ui::ImageList MarkImages() {
  valdo::ui::ImageList images(QSize(14, 14));
  images.Append(MarkPicture(true, false));
  images.Append(MarkPicture(false, false));
  images.Append(MarkPicture(true, true));
  images.Append(MarkPicture(false, true));
  return images;
}

// The wait cursor from here to the end of the scope, on every path.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each push needs exactly one pop, and nested waits
  // work.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

constexpr int kShownRows = 8;
constexpr int kShownColumns = 6;

void ShowError(uint32_t id) { ShowMessageBox(ResourceString(id), win::MB_OK | win::MB_ICONEXCLAMATION); }

}  // namespace

// A parent widget owns the control by Qt's rules; with a null parent the caller has to delete it.
GridControl* NewMatrixGridControl(QWidget* parent) {
  auto* grid = new GridControl(parent);
  grid->SetImageList(MarkImages());
  return grid;
}

// Orders rows by the mark they have in one column. Rows of equal rank keep the order they came in:
// rows 1, 2 and 3 with ranks 2, 0 and 2 come out as 2, 1, 3. The rank indexes the array directly,
// so MarkSortRank must stay within 0 to 5; a further rank needs a further bucket.
void SortRowsByMarks(GridControl& control, const MatrixGrid& grid, int column, bool secondOrder) {
  // Six ranks only: one stable pass into buckets instead of comparisons.
  std::vector<int> buckets[6];
  for (int row : control.RowsToSort())
    buckets[MarkSortRank(grid.GetItemImage(row, column), grid.IsReadOnly(row, column), secondOrder)].push_back(row);
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(control.GetRowCount()));
  for (const auto& bucket : buckets) rows.insert(rows.end(), bucket.begin(), bucket.end());
  control.ApplyRowOrder(rows, column, true);
}

// A negative kind opens the dialog with nothing chosen and with the controls that need a kind
// disabled. Any other kind is selected and the matrix is built at once. A failure there does not
// stop the construction; it is recorded in m_bInitError.
CGridView::CGridView(int kind, MatrixServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_nGivenKind(kind) {
  setWindowFlag(Qt::Window);
  setWindowFlag(Qt::WindowMinMaxButtonsHint);
  setWindowTitle(QString::fromStdString(ResourceString(606)));
  Build();
  // Opening: the kind given, or none yet.
  const QSize creation = sizeHint();
  // Qt raises a saved size below this minimum to the minimum, so an old or damaged setting cannot
  // make the window too small.
  setMinimumSize(creation);
  resize(GetProfileInt("Settings", "MatrixDlgCX", creation.width()),
         GetProfileInt("Settings", "MatrixDlgCY", creation.height()));
  m_nShowCommand = GetProfileInt("Settings", "MatrixDlgSHOW", 5);
  // SaveWindowState writes 2 for a minimized window. It is turned into 1, the normal state, so
  // that the saved state does not bring the dialog up minimized.
  if (m_nShowCommand == 2) m_nShowCommand = 1;
  // atol gives 0 for an empty or non-numeric option, and then m_changedColour is left as it was.
  // MarkChanged does nothing while that colour is invalid.
  if (long colour = std::atol(m_services.session.Option("ModifiedBkColor").c_str()); colour != 0)
    m_changedColour = ColorRefToQColor(static_cast<COLORREF>(colour));
  m_nTargetDialogKind = kind;
  if (kind < 0) {
    m_pTargetBrowse->setEnabled(false);
    m_pType->setEnabled(false);
    m_pExportCsv->setEnabled(false);
    m_pExportRtf->setEnabled(false);
  } else {
    // The kind number is not the position in the box: kind 0 is the third entry. Setting the index
    // from code does not emit activated, which is why OnKindChanged is called by hand on the next
    // line.
    m_pKind->setCurrentIndex(m_pKind->findData(kind));
    OnKindChanged();
    if (!UpdateMatrix()) {
      m_bInitError = true;
      win::OutputDebugString("CGridView::OnInitDialog Update ERROR == TRUE");
    } else {
      m_pKind->setCurrentIndex(m_pKind->findText(QString::fromStdString(m_pModel->GetKindName())));
    }
  }
  m_pRowColors->setChecked(false);
  m_pColumnColors->setChecked(false);
  ClearChanged();
  // These connections come last on purpose. The check boxes emit toggled for changes made by code
  // too, so connecting earlier could colour inputs during the set-up. On m_pKind this slot runs
  // after the OnKindChanged one from Build, as Qt calls slots in the order of connection.
  connect(m_pKind, qOverload<int>(&QComboBox::activated), this, [this] { MarkChanged(m_pKind); });
  connect(m_pGroup, qOverload<int>(&QComboBox::activated), this, [this] { MarkChanged(m_pGroup); });
  connect(m_pType, qOverload<int>(&QComboBox::activated), this, [this] { MarkChanged(m_pType); });
  connect(m_pRowColors, &QCheckBox::toggled, this, [this] { MarkChanged(m_pRowColors); });
  connect(m_pColumnColors, &QCheckBox::toggled, this, [this] { MarkChanged(m_pColumnColors); });
  m_pUpdate->setFocus();
}

CGridView::~CGridView() = default;

// Creates the controls, lays them out and connects them, in that order. Each control made through
// the helpers gets its number as object name, so it can be found by that number with findChild.
void CGridView::Build() {
  auto named = [](QWidget* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
  };
  auto edit = [&](int id) {
    auto* e = new QLineEdit(this);
    e->setReadOnly(true);
    named(e, id);
    return e;
  };
  auto button = [&](int id, uint32_t textId, const char* text) {
    auto* b = new QPushButton(textId ? QString::fromStdString(ResourceString(textId)) : QString(text), this);
    named(b, id);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. With this off, Enter goes to the default button, Update.
    b->setAutoDefault(false);
    return b;
  };
  m_pRowPackageEdit = edit(1378);
  m_pRowBrowse = button(1380, 0, "Browse");
  m_pRowColors = new QCheckBox("Colors Unrelated", this);
  named(m_pRowColors, 1055);
  m_pRowFilterEdit = edit(1429);
  auto* rowFilter = button(1431, 0, "Filter");
  auto* rowClear = button(1455, 0, "Clear");
  m_pKind = new QComboBox(this);
  named(m_pKind, 1194);
  // The item data carries the kind, so the entries can be reordered freely as long as each text
  // keeps its number.
  for (auto [id, kind] : {std::pair{592u, 1}, {130u, 2}, {591u, 0}, {476u, 3}})
    m_pKind->addItem(QString::fromStdString(ResourceString(id)), kind);
  // Adding the first item to an empty box selects it, so the selection has to be taken back to
  // show that no kind is chosen yet.
  m_pKind->setCurrentIndex(-1);
  m_pTargetEdit = edit(1379);
  m_pTargetBrowse = button(1381, 0, "Browse");
  m_pColumnColors = new QCheckBox("Colors Unrelated", this);
  named(m_pColumnColors, 1088);
  m_pGroup = new QComboBox(this);
  named(m_pGroup, 1193);
  m_pType = new QComboBox(this);
  named(m_pType, 1154);
  m_pColumnFilterEdit = edit(1430);
  m_pColumnFilterButton = button(1432, 0, "Filter");
  m_pColumnClearButton = button(1456, 0, "Clear");
  m_pUpdate = button(1047, 0, "&Update");
  m_pUpdate->setDefault(true);
  m_pExportCsv = button(1266, 0, "&Export CSV");
  m_pExportRtf = button(1385, 0, "Export &RTF");
  auto* close = button(1052, 0, "&Close");
  m_pGrid = NewMatrixGridControl(this);
  named(m_pGrid, 1189);
  // The models get a raw pointer to this adapter, so it must exist before FillFilterLists or
  // UpdateMatrix runs.
  m_pMatrixGrid = std::make_unique<ControlMatrixGrid>(*m_pGrid);
  // Without a face name the size option is ignored as well. A size that is not a positive number
  // leaves the size QFont starts with.
  if (std::string face = m_services.session.Option("FontMatrix"); !face.empty()) {
    QFont font(QString::fromStdString(face));
    if (int points = std::atoi(m_services.session.Option("FontMatrixSize").c_str()); points > 0) font.setPointSize(points);
    m_pGrid->setFont(font);
  }
  // The creation size, and so the smallest the window gets, shows about eight rows and six
  // columns of cells below the tallest header of column names a matrix is given.
  m_pGrid->setMinimumSize(m_pGrid->SizeForCells(kShownRows, kShownColumns, kFixedRowMaxHeight));

  auto* rowBox = new QGroupBox(QString::fromStdString(ResourceString(592)), this);
  auto* rowLayout = new QGridLayout(rowBox);
  rowLayout->addWidget(m_pRowPackageEdit, 0, 0);
  rowLayout->addWidget(m_pRowBrowse, 0, 1);
  rowLayout->addWidget(m_pRowColors, 0, 2);
  rowLayout->addWidget(m_pRowFilterEdit, 1, 0);
  rowLayout->addWidget(rowFilter, 1, 1);
  rowLayout->addWidget(rowClear, 1, 2);
  auto* targetBox = new QGroupBox("Target", this);
  auto* targetLayout = new QGridLayout(targetBox);
  targetLayout->addWidget(m_pKind, 0, 0);
  // The member groups take the place of the package name, the filter text that of the types.
  targetLayout->addWidget(m_pTargetEdit, 0, 1);
  targetLayout->addWidget(m_pGroup, 0, 1);
  targetLayout->addWidget(m_pTargetBrowse, 0, 2);
  targetLayout->addWidget(m_pColumnColors, 0, 3);
  targetLayout->addWidget(m_pType, 1, 1);
  targetLayout->addWidget(m_pColumnFilterEdit, 1, 1);
  targetLayout->addWidget(m_pColumnFilterButton, 1, 2);
  targetLayout->addWidget(m_pColumnClearButton, 1, 3);
  auto* layout = new QGridLayout(this);
  layout->addWidget(rowBox, 0, 0, 1, 4);
  layout->addWidget(targetBox, 1, 0, 1, 4);
  layout->addWidget(m_pGrid, 2, 0, 1, 4);
  layout->addWidget(m_pUpdate, 3, 0);
  layout->addWidget(m_pExportCsv, 3, 1);
  layout->addWidget(m_pExportRtf, 3, 2);
  layout->addWidget(close, 3, 3);
  layout->setRowStretch(2, 1);
  // Several controls share layout cells, so one of each pair has to be hidden. Until a kind is
  // chosen, the package name and the type box are the ones on show; LayoutForKind decides
  // afterwards.
  m_pGroup->hide();
  m_pColumnFilterEdit->hide();
  m_pColumnFilterButton->hide();
  m_pColumnClearButton->hide();

  connect(m_pRowBrowse, &QPushButton::clicked, this, &CGridView::OnButtonRow);
  connect(m_pTargetBrowse, &QPushButton::clicked, this, &CGridView::OnButtonCol);
  connect(rowFilter, &QPushButton::clicked, this, [this] { OnFilter(true); });
  connect(rowClear, &QPushButton::clicked, this, [this] { OnClear(true); });
  connect(m_pColumnFilterButton, &QPushButton::clicked, this, [this] { OnFilter(false); });
  connect(m_pColumnClearButton, &QPushButton::clicked, this, [this] { OnClear(false); });
  connect(m_pKind, qOverload<int>(&QComboBox::activated), this, [this](int) { OnKindChanged(); });
  connect(m_pUpdate, &QPushButton::clicked, this, [this] { UpdateMatrix(); });
  connect(m_pExportCsv, &QPushButton::clicked, this, &CGridView::ExportMatrixCsv);
  connect(m_pExportRtf, &QPushButton::clicked, this, &CGridView::ExportMatrixRtf);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_pGrid, &GridControl::cellDoubleClicked, this, &CGridView::OnDoubleClick);
  connect(m_pGrid, &GridControl::cellRightClicked, this, &CGridView::OnRightClick);
  connect(m_pGrid, &GridControl::headerRowClicked, this, &CGridView::OnHeaderClick);
}

// The test for no selection matters: the data of an empty selection converts to 0, which is a real
// kind.
int CGridView::CurrentKind() const { return m_pKind->currentIndex() < 0 ? -1 : m_pKind->currentData().toInt(); }

// Prepares the inputs for a newly chosen kind. The grid keeps showing the former matrix until the
// next Update.
void CGridView::OnKindChanged() {
  {
    WaitCursor wait;
    FillFilterLists();
  }
  // The package was picked for the former kind, so it is dropped together with its name. Zero
  // stands for no package.
  m_nTargetPackage = 0;
  m_pTargetEdit->clear();
  LayoutForKind(CurrentKind());
}

// Shows the controls that suit the kind. The group box replaces the package name for members, and
// the type box and the column filter take turns in the second row; for the remaining kind that row
// stays empty. Enabling Browse here also undoes the disabling done when the dialog opens without a
// kind.
void CGridView::LayoutForKind(int kind) {
  const bool requirement = kind == kMatrixRequirement;
  const bool member = kind == kMatrixMember;
  m_pTargetEdit->setVisible(!member);
  m_pTargetBrowse->setVisible(!member);
  m_pTargetBrowse->setEnabled(!member);
  m_pGroup->setVisible(member);
  m_pType->setVisible(kind == kMatrixItem);
  m_pColumnFilterEdit->setVisible(requirement);
  m_pColumnFilterButton->setVisible(requirement);
  m_pColumnClearButton->setVisible(requirement);
}

// Asks a short-lived model of the chosen kind for its groups and types. Both boxes are emptied
// first, so a kind without a model leaves no entries of the former kind behind. The model goes
// away on return; m_pModel and the matrix on show are not touched.
void CGridView::FillFilterLists() {
  m_pGroup->clear();
  m_pType->clear();
  std::unique_ptr<CGridData> temporary = CreateGridData(CurrentKind(), m_services);
  if (!temporary) return;
  temporary->SetGrid(m_pMatrixGrid.get());
  auto fill = [](QComboBox* box, const GridDataPackageList& list) {
    // A kind may offer no list at all, which is different from an empty one. In both cases the box
    // ends up without entries.
    if (!list) return;
    for (const auto& entry : *list) box->addItem(QString::fromStdString(entry.name), entry.value);
    box->setCurrentIndex(box->count() ? 0 : -1);
  };
  fill(m_pGroup, temporary->GetGroupList());
  GridDataPackageList types = temporary->GetTypeList();
  fill(m_pType, types);
  // Enabled by the presence of a list, not by its length: an empty list still leaves the box
  // enabled.
  m_pType->setEnabled(types.has_value());
}

// Rebuilds the whole matrix from the current inputs. With no kind chosen it returns false and
// leaves the grid alone. If the columns fail it also returns false, but by then the old matrix is
// gone, the changed inputs keep their colour and m_bTargetChanged stays set for the next try.
bool CGridView::UpdateMatrix() {
  WaitCursor wait;
  if (m_pKind->currentIndex() < 0) {
    ShowError(501);
    return false;
  }
  // The cells are emptied while the old model still exists, and the model is released after that;
  // done keeps the same order.
  m_pGrid->DeleteAllItems();
  if (m_pModel) m_pModel->ClearSortKeys();
  m_pModel.reset();
  m_pGrid->SetImageList(MarkImages());
  m_pGrid->SetFixedRowCount(1);
  m_pGrid->SetFixedColumnCount(1);
  // Each rebuild turns resizing off and forgets the sorted column, so a choice made in the corner
  // menu has to be made again afterwards.
  m_pGrid->EnableResize(false, false);
  m_pGrid->SetSortColumn(-1);
  m_pModel = CreateGridData(CurrentKind(), m_services);
  m_pModel->SetGrid(m_pMatrixGrid.get());
  // The column order is kept in the view because the model is new each time and would otherwise
  // lose it.
  m_pModel->SetColumnSortMode(m_nColumnSortKey, m_nColumnSortDirection);
  setWindowTitle(QString::fromStdString(FormatText(ResourceString(329).c_str(), m_pModel->GetKindName().c_str())));
  m_mapBuildOrder.clear();
  bool filled;
  {
    // The columns count on the window: the rows before them and the sizing after are quick.
    CProgressWindow progress(this, windowTitle(), 0);
    // The callback refers to the local progress window, so it must be taken away from the model
    // before this block ends. A call with done at 0 sets just the total.
    m_pModel->SetProgress([&progress](int done, int total) {
      progress.SetTotal(total);
      if (done > 0) progress.SetDone(done);
    });
    // Rows must come first: BuildColumns is handed no row list, and the model reaches the rows
    // through the grid.
    BuildRows();
    filled = FillColumns();
    m_pModel->SetProgress({});
    // Sized from the headers and one picture cell, not cell by cell.
    if (filled) m_pGrid->AutoSize();
  }
  if (!filled) return false;
  // Cuts back what AutoSize chose: a first column of 400 pixels becomes 266, one of 120 stays.
  if (m_pGrid->GetColumnWidth(0) > kFixedColumnMaxWidth) m_pGrid->SetColumnWidth(0, kFixedColumnMaxWidth);
  if (m_pGrid->GetRowHeight(0) > kFixedRowMaxHeight) m_pGrid->SetRowHeight(0, kFixedRowMaxHeight);
  m_pExportCsv->setEnabled(true);
  m_pExportRtf->setEnabled(true);
  // Has to follow the filling of the columns, as it decides by the marks already in the cells.
  ColorUnrelated();
  ClearChanged();
  m_bTargetChanged = false;
  return true;
}

// Fills the header column with the elements of the chosen row package, or of the root package if
// none was chosen. If there is no list, a message appears and no rows are added, but the caller
// still goes on to the columns.
void CGridView::BuildRows() {
  com::ComPtr<tessaly::_ElementList> list = m_pRowList;
  if (!list) {
    auto root = m_services.data.GetRootPackage();
    list = root ? root->GetChildList() : nullptr;
    if (!list) {
      ShowError(304);
      return;
    }
  }
  MatrixFilter filter;
  if (m_pRowFilter && m_pRowFilter->HasCondition()) {
    // The filter holds a plain pointer to the dialog that m_pRowFilter owns. That is enough
    // because the filter is used within this method and not stored.
    filter = [dialog = m_pRowFilter.get()](const com::ComPtr<tessaly::_Requirement>& r) {
      return dialog->MatchRequirement(r);
    };
  }
  MatrixRows rows;
  AddMatrixRows(list, m_bRowIncludeSub, filter, AddPackageIdOption(m_services.session), rows);
  // One more than the elements, for the header: three elements give a row count of 4, and the
  // elements stand in rows 1 to 3.
  m_pGrid->SetRowCount(static_cast<int>(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    m_pGrid->SetItemText(row, 0, QString::fromStdString(rows[i].first));
    // The id moves with the row when the rows are sorted, whereas the row number does not. Code
    // that needs the element must go through it.
    m_pGrid->SetItemData(row, 0, rows[i].second);
    m_pGrid->SetItemFormat(row, 0,
                           valdo::ui::GridFormat::Bottom | valdo::ui::GridFormat::SingleLine | valdo::ui::GridFormat::NoPrefix);
    // Remembers where each element stood at first, so that OnHeaderClick can bring that order
    // back. An id that occurs twice keeps the later row.
    m_mapBuildOrder[rows[i].second] = row;
  }
}

// Collects the target and lets the model build the columns. For members the target is the chosen
// group, for the other kinds the chosen package, or 0 when there is none. The column filter is
// passed on whatever the kind.
bool CGridView::FillColumns() {
  const int kind = CurrentKind();
  std::string targetText = kind == kMatrixMember ? m_pGroup->currentText().toStdString() : m_pTargetEdit->text().toStdString();
  int32_t target = kind == kMatrixMember ? m_pGroup->currentData().toInt() : m_nTargetPackage;
  MatrixFilter filter;
  if (m_pColumnFilter && m_pColumnFilter->HasCondition()) {
    filter = [dialog = m_pColumnFilter.get()](const com::ComPtr<tessaly::_Requirement>& r) {
      return dialog->MatchRequirement(r);
    };
  }
  int result = m_pModel->BuildColumns(targetText, target, m_pType->currentText().toStdString(), m_bTargetIncludeSub,
                                      filter, m_bTargetChanged);
  // The result is 0 for success, or else a failure. A positive number is also the id of the
  // message to show; a negative one fails without a message.
  if (result > 0) ShowError(static_cast<uint32_t>(result));
  return result == 0;
}

// Paints rows or columns without a mark red, header included: the search starts at 1, the painting
// at 0. It adds colour and takes none away, so unticking a box shows after the next Update, which
// starts from emptied cells. In a matrix without columns each row counts as unrelated. Red
// replaces the grey of read-only cells in such a row or column.
void CGridView::ColorUnrelated() {
  const QColor red(200, 0, 0);
  const int rows = m_pGrid->GetRowCount();
  const int columns = m_pGrid->GetColumnCount();
  if (m_pRowColors->isChecked()) {
    for (int r = 1; r < rows; ++r) {
      bool marked = false;
      for (int c = 1; c < columns && !marked; ++c) marked = m_pGrid->GetItemImage(r, c) != kMarkNone;
      if (!marked)
        for (int c = 0; c < columns; ++c) m_pGrid->SetItemBkColour(r, c, red);
    }
  }
  if (m_pColumnColors->isChecked()) {
    for (int c = 1; c < columns; ++c) {
      bool marked = false;
      for (int r = 1; r < rows && !marked; ++r) marked = m_pGrid->GetItemImage(r, c) != kMarkNone;
      if (!marked)
        for (int r = 0; r < rows; ++r) m_pGrid->SetItemBkColour(r, c, red);
    }
  }
}

// Headers and read-only data are ignored. The model changes the cell and the view redraws it, so a
// toggle needs no rebuild.
void CGridView::OnDoubleClick(int row, int column) {
  if (m_services.data.m_bReadOnly || !m_pModel || row < 1 || column < 1) return;
  m_pModel->ToggleCell(row, column);
  m_pGrid->RedrawCell(row, column);
}

// Builds the menu pictures once, at the first call, and keeps them for the life of the program, at
// the screen scale of that moment.
const valdo::ui::ImageManager& CellMenuImages() {
  static const valdo::ui::ImageManager images = [] {
    const valdo::ui::ImageList marks = MarkImages();
    // The two arrays run in step: the picture at a position belongs to the command at the same
    // position.
    const unsigned buttons[] = {kCellAddToColumn, kCellAddToRow};
    const int pictures[] = {kMarkToColumn, kMarkToRow};
    const QSize button(16, 15);
    QImage strip(button.width() * 2, button.height(), QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < 2; ++i) {
      const QImage mark = marks.Image(pictures[i]);
      // Centres each 14 by 14 mark in its 16 by 15 button: the margins are (16-14)/2 = 1 and
      // (15-14)/2 = 0, so the marks land at (1,0) and (17,0).
      p.drawImage(QPoint(i * button.width() + (button.width() - mark.width()) / 2, (button.height() - mark.height()) / 2),
                  mark);
    }
    // Painting has to be finished before the strip is handed on and scaled.
    p.end();
    valdo::ui::ImageManager manager;
    manager.AddToolbar(valdo::ui::ImageStrip(strip, button.width()).Scaled(valdo::ui::DpiScale::Screen()), buttons);
    return manager;
  }();
  return images;
}

// Builds the menu for a matrix cell. A click inside the selection keeps it, so the command applies
// to all selected cells; a click outside moves the selection to the clicked cell first. The caller
// owns the menu, and deleting it also removes it from its parent.
std::unique_ptr<QMenu> CGridView::MakeCellPopup(int row, int column) {
  bool selected = false;
  for (const auto& cell : m_pGrid->GetSelectedCellsInOrder()) selected = selected || (cell.row == row && cell.column == column);
  if (!selected) m_pGrid->SetSelectedCell(row, column);
  bool anyReadOnly = false;
  // Read again because the selection may just have changed. A single read-only cell in it disables
  // all the entries.
  for (const auto& cell : m_pGrid->GetSelectedCellsInOrder())
    anyReadOnly = anyReadOnly || m_pMatrixGrid->IsReadOnly(cell.row, cell.column);
  const int kind = CurrentKind();
  auto menu = std::make_unique<QMenu>(this);
  const valdo::ui::ImageManager& images = CellMenuImages();
  struct Item {
    int command;
    bool enabled;
    const char* tip;
  };
  // The kind decides which directions can be added: members allow just column, use cases and items
  // just row, requirements both. Deleting is open to each kind.
  const Item items[] = {{kCellAddToRow, kind != kMatrixMember, "Add a relation from the column to the row"},
                        {kCellAddToColumn, kind != kMatrixUseCase && kind != kMatrixItem,
                         "Add a relation from the row to the column"},
                        {kCellDelete, true, "Delete the relation"}};
  // The texts are blank: the pictures say it, and the tips for one who cannot see them.
  menu->setToolTipsVisible(true);
  for (const Item& item : items) {
    QAction* action = menu->addAction(images.Icon(static_cast<unsigned>(item.command)), " ");
    action->setToolTip(QString::fromUtf8(item.tip));
    action->setObjectName(QString::number(item.command));
    action->setEnabled(item.enabled && !anyReadOnly);
    // The command is copied into the slot because the item array is gone by the time the user
    // picks an entry.
    connect(action, &QAction::triggered, this, [this, command = item.command] { ApplyCellCommand(command); });
  }
  return menu;
}

// Builds the menu of the top left corner. Column sorting is enabled for requirements alone, since
// SetColumnSortCommand works by the rules of that model.
std::unique_ptr<QMenu> CGridView::MakeCornerPopup() {
  auto menu = std::make_unique<QMenu>(this);
  const bool requirement = CurrentKind() == kMatrixRequirement;
  auto add = [&](int id, const char* text, bool enabled, std::function<void()> run) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::number(id));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, std::move(run));
    return action;
  };
  add(32910, "Sort row by ID", true, [this] { SortRowsByIdOrName(true); });
  add(32911, "Sort row by Name", true, [this] { SortRowsByIdOrName(false); });
  add(32912, "Sort column by ID", requirement, [this] { SetColumnSortCommand(1); });
  add(32913, "Sort column by Name", requirement, [this] { SetColumnSortCommand(2); });
  menu->addSeparator();
  QAction* resize = add(32960, "Resizable height/width", true, [this] {
    const bool on = !m_pGrid->IsRowResizeEnabled();
    m_pGrid->EnableResize(on, on);
  });
  resize->setCheckable(true);
  // The menu is made anew for each click, so the tick is read from the grid. Setting it here does
  // not run the action, as setChecked emits toggled and not triggered.
  resize->setChecked(m_pGrid->IsRowResizeEnabled() && m_pGrid->IsColumnResizeEnabled());
  return menu;
}

// A click on a cell or on the corner opens a menu; the other headers have none. exec returns once
// the menu is closed, and the menu is freed after that.
void CGridView::OnRightClick(int row, int column, const QPoint& globalPos) {
  if (m_services.data.m_bReadOnly || !m_pModel) return;
  std::unique_ptr<QMenu> menu;
  if (row >= 1 && column >= 1) menu = MakeCellPopup(row, column);
  else if (row == 0 && column == 0) menu = MakeCornerPopup();
  if (menu) menu->exec(globalPos);
}

// Applies the command cell by cell and stops at the first failure with the model's reason, or a
// general text if it gives none. Cells handled before the failure keep their change.
void CGridView::ApplyCellCommand(int command) {
  if (!m_pModel) return;
  for (const auto& cell : m_pGrid->GetSelectedCellsInOrder()) {
    if (m_pModel->OnCellCommand(cell.row, cell.column, command)) {
      m_pGrid->RedrawCell(cell.row, cell.column);
      continue;
    }
    std::string reason = m_pModel->GetLastErrorText();
    if (reason.empty()) reason = ResourceString(448);
    ShowMessageBox(FormatText(ResourceString(287).c_str(), reason.c_str()), win::MB_OK | win::MB_ICONERROR);
    return;
  }
}

// Sorts by keys collected beforehand, so each element is looked up once and not at each
// comparison. The keys are indexed by row number, with place 0 unused for the header. A row whose
// element is not found keeps an empty key, which compares lower than the others.
void CGridView::SortRowsByIdOrName(bool byId) {
  const bool addPackageId = AddPackageIdOption(m_services.session);
  std::vector<std::u16string> keys(static_cast<size_t>(m_pGrid->GetRowCount()));
  for (int r = 1; r < m_pGrid->GetRowCount(); ++r) {
    auto req = m_services.data.GetElementByTLAID(static_cast<int32_t>(m_pGrid->GetItemData(r, 0))).As<tessaly::_Requirement>();
    if (!req) continue;
    std::string key = byId ? (addPackageId ? req->GetParentPackageID() : std::string()) + req->GetRequirementID()
                           : req->get_Name();
    // Keys compare by UTF-16 code unit, not by number or language: "R10" comes before "R2", and
    // capitals before small letters.
    keys[r] = valdo::text::Utf8ToUtf16(key);
  }
  // Turns the order round if column 0 is already sorted upwards, otherwise starts upwards. Both
  // menu commands and a click on the first header share this state.
  const bool ascending = !(m_pGrid->GetSortColumn() == 0 && m_pGrid->GetSortAscending());
  m_pGrid->SortRows([&](int a, int b) { return keys[a] < keys[b]; }, 0, ascending);
}

// A throwaway model holds the rule for the next key and direction. It is given the present mode,
// told the command and read back; UpdateMatrix then passes the result to the model it creates.
void CGridView::SetColumnSortCommand(int key) {
  CGridDataRequirement rule(m_services);
  rule.SetColumnSortMode(m_nColumnSortKey, m_nColumnSortDirection);
  rule.SetColumnSort(key);
  m_nColumnSortKey = rule.GetColumnSortKey();
  m_nColumnSortDirection = rule.GetColumnSortDirection();
  UpdateMatrix();
}

// The first header sorts by title, changing direction with each click. A mark column goes through
// stages on repeated clicks: first order, then for requirements the second order, then back to the
// order in which the rows were built. Another kind goes back at the second click.
void CGridView::OnHeaderClick(int column) {
  if (!m_pModel) return;
  if (column == 0) {
    std::vector<std::u16string> titles(static_cast<size_t>(m_pGrid->GetRowCount()));
    for (int r = 1; r < m_pGrid->GetRowCount(); ++r) titles[r] = m_pGrid->GetItemText(r, 0).toStdU16String();
    const bool ascending = !(m_pGrid->GetSortColumn() == 0 && m_pGrid->GetSortAscending());
    m_pGrid->SortRows([&](int a, int b) { return titles[a] < titles[b]; }, 0, ascending);
    return;
  }
  auto byMarks = [&](bool secondOrder) {
    SortRowsByMarks(*m_pGrid, *m_pMatrixGrid, column, secondOrder);
    m_bMarkSecondOrder = secondOrder;
  };
  if (column != m_pGrid->GetSortColumn()) {
    byMarks(false);
  } else if (CurrentKind() == kMatrixRequirement && !m_bMarkSecondOrder) {
    byMarks(true);
  } else {
    // Brings the build order back through the ids, as the row numbers have changed with the
    // sorting.
    m_pGrid->SortRows(
        [&](int a, int b) {
          return m_mapBuildOrder[m_pGrid->GetItemData(a, 0)] < m_mapBuildOrder[m_pGrid->GetItemData(b, 0)];
        },
        -1, true);
    // With no sorted column left, the next click on the same header starts again at the first
    // order.
    m_pGrid->SetSortColumn(-1);
    m_bMarkSecondOrder = false;
  }
}

// Lets the user pick the row package. The chooser is made at the first use and then kept. Without
// a factory for it the button does nothing.
void CGridView::OnButtonRow() {
  if (!m_services.data.m_dialogs.createPackageChooser) return;
  if (!m_pRowDialog) {
    m_pRowDialog = m_services.data.m_dialogs.createPackageChooser(m_services.data);
    m_pRowDialog->SetTitle(205);
    m_pRowDialog->SetCheckText(611);
    m_pRowDialog->SetRootPackage(m_services.data.GetRootPackage());
  }
  // The check box means the opposite of the member: ticked is without sub-packages. It is read
  // back whatever the answer was, while the package needs OK and an id other than 0.
  m_pRowDialog->SetCheck(!m_bRowIncludeSub);
  const int answer = m_pRowDialog->DoModal();
  m_bRowIncludeSub = !m_pRowDialog->GetCheck();
  if (answer == win::IDOK && m_pRowDialog->GetSelectedPackageID()) SetRowPackage(m_pRowDialog->GetSelectedPackageID());
}

// Stores the child list that BuildRows will walk. An unknown id leaves the former choice
// untouched, and the rows on show change with the next Update.
void CGridView::SetRowPackage(int32_t packageTlid) {
  auto package = m_services.data.GetPackageByTLID(packageTlid);
  if (!package) return;
  m_nRowPackage = packageTlid;
  m_pRowList = package->GetChildList();
  m_pRowPackageEdit->setText(QString::fromStdString(package->get_Name()));
  MarkChanged(m_pRowPackageEdit);
}

void CGridView::OnButtonCol() {
  const int kind = CurrentKind();
  if (!m_services.data.m_dialogs.createPackageChooser) return;
  if (kind != m_nTargetDialogKind) m_pTargetDialog.reset();
  if (!m_pTargetDialog) {
    m_pTargetDialog = m_services.data.m_dialogs.createPackageChooser(m_services.data);
    m_pTargetDialog->SetTitle(205);
    m_pTargetDialog->SetCheckText(611);
    // The starting point depends on the kind: use cases have their own package, requirements the
    // root package, and the other kinds may pick the model root.
    if (kind == kMatrixUseCase) m_pTargetDialog->SetRootPackage(m_services.data.GetUsecasePackage());
    else if (kind == kMatrixRequirement) m_pTargetDialog->SetRootPackage(m_services.data.GetRootPackage());
    else m_pTargetDialog->AllowModelRoot();
  }
  m_pTargetDialog->SetCheck(!m_bTargetIncludeSub);
  const int answer = m_pTargetDialog->DoModal();
  m_bTargetIncludeSub = !m_pTargetDialog->GetCheck();
  if (answer == win::IDOK && m_pTargetDialog->GetSelectedPackageID()) {
    m_nTargetDialogKind = kind;
    SetTargetPackage(m_pTargetDialog->GetSelectedPackageID());
  }
}

void CGridView::SetTargetPackage(int32_t packageTlid) {
  auto package = m_services.data.GetPackageByTLID(packageTlid);
  if (!package) {
    win::OutputDebugString("CGridView::OnButtonCol ERROR");
    return;
  }
  m_nTargetPackage = packageTlid;
  m_pTargetEdit->setText(QString::fromStdString(package->get_Name()));
  // Handed to BuildColumns with the next Update and cleared once that succeeds, so a failed build
  // still counts the target as new.
  m_bTargetChanged = true;
  MarkChanged(m_pTargetEdit);
}

// Takes over the dialog, which holds the conditions. Null removes the filter and empties its text.
// The field is coloured in both cases, as the rows do not match it until the next Update.
void CGridView::SetRowFilter(std::unique_ptr<CSearchReqDialog> dialog) {
  m_pRowFilter = std::move(dialog);
  m_pRowFilterEdit->setText(m_pRowFilter ? QString::fromStdString(m_pRowFilter->BuildConditionText()) : QString());
  MarkChanged(m_pRowFilterEdit);
}

void CGridView::SetColumnFilter(std::unique_ptr<CSearchReqDialog> dialog) {
  m_pColumnFilter = std::move(dialog);
  m_pColumnFilterEdit->setText(m_pColumnFilter ? QString::fromStdString(m_pColumnFilter->BuildConditionText()) : QString());
  MarkChanged(m_pColumnFilterEdit);
}

// Works on a reference to the member, so a dialog created here stays and shows its conditions
// again next time. If the user cancels, the text is left alone; a kept dialog without conditions
// does no filtering.
void CGridView::OnFilter(bool rows) {
  std::unique_ptr<CSearchReqDialog>& kept = rows ? m_pRowFilter : m_pColumnFilter;
  if (!kept) kept = std::make_unique<CSearchReqDialog>(kMatrixFilterMode, m_services.session);
  if (!kept->Run(this)) return;
  QLineEdit* edit = rows ? m_pRowFilterEdit : m_pColumnFilterEdit;
  edit->setText(QString::fromStdString(kept->BuildConditionText()));
  MarkChanged(edit);
}

// Drops the dialog itself and not just the text, so the next use of Filter starts with a new one.
void CGridView::OnClear(bool rows) {
  if (rows) SetRowFilter(nullptr);
  else SetColumnFilter(nullptr);
}

// Writes the matrix to a CSV file. If askSavePath is set, it answers in place of the file dialog.
// An empty path means that the user cancelled, and nothing is written or reported.
void CGridView::ExportMatrixCsv() {
  if (!m_pModel) return;
  std::pair<std::string, int> target;
  if (askSavePath) {
    target = askSavePath(true);
  } else {
    CXFileDialog dialog(false, "csv", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        QString::fromStdString(ResourceString(660) + ResourceString(194) + "|"), this);
    if (dialog.DoModal() == win::IDOK) target = {dialog.GetPathName().toStdString(), dialog.GetFilterIndex()};
  }
  if (target.first.empty()) return;
  bool written;
  {
    WaitCursor wait;
    MatrixTexts texts = MatrixCellTexts(*m_pMatrixGrid, *m_pModel, m_services.data, AddPackageIdOption(m_services.session));
    // The inner block ends the wait cursor before a message box opens.
    written = WriteMatrixCsv(target.first, texts, target.second == 1);
  }
  if (!written) {
    ShowMessageBox(FormatText(ResourceString(561).c_str(), target.first.c_str()), win::MB_OK | win::MB_ICONERROR);
    return;
  }
  ShowMessageBox(FormatText(ResourceString(207).c_str(), "CSV"), win::MB_OK | win::MB_ICONINFORMATION);
}

void CGridView::ExportMatrixRtf() {
  if (!m_pModel) return;
  // A large matrix needs a confirmation first, with No as the default button, so a quick Enter
  // does not start a long export. The counts include the header row and column.
  if (MatrixRtfIsLarge(m_pGrid->GetRowCount(), m_pGrid->GetColumnCount()) &&
      ShowMessageBox(ResourceString(624), win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) != win::IDYES) {
    return;
  }
  std::string path;
  if (askSavePath) {
    path = askSavePath(false).first;
  } else {
    CXFileDialog dialog(false, "rtf", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        QString::fromStdString(ResourceString(464) + "|"), this);
    if (dialog.DoModal() == win::IDOK) path = dialog.GetPathName().toStdString();
  }
  if (path.empty()) return;
  bool written;
  {
    WaitCursor wait;
    written = WriteMatrixRtf(path, MatrixCellTexts(*m_pMatrixGrid, *m_pModel, m_services.data,
                                                  AddPackageIdOption(m_services.session)));
  }
  if (!written) {
    ShowMessageBox(FormatText(ResourceString(561).c_str(), path.c_str()), win::MB_OK | win::MB_ICONERROR);
    return;
  }
  ShowMessageBox(FormatText(ResourceString(207).c_str(), "RTF"), win::MB_OK | win::MB_ICONINFORMATION);
}

// Colours an input whose value the matrix does not show yet. The list keeps each input from being
// entered twice, and ClearChanged uses it to undo the colour.
void CGridView::MarkChanged(QWidget* input) {
  if (!m_changedColour.isValid() || std::find(m_changed.begin(), m_changed.end(), input) != m_changed.end()) return;
  QPalette palette = input->palette();
  // Three roles are set because the widgets paint with different ones: line edits use Base,
  // buttons and many combo boxes use Button. A check box has no background of its own, so it needs
  // Window together with the automatic fill.
  palette.setColor(QPalette::Base, m_changedColour);
  palette.setColor(QPalette::Button, m_changedColour);
  palette.setColor(QPalette::Window, m_changedColour);
  input->setPalette(palette);
  input->setAutoFillBackground(true);
  m_changed.push_back(input);
}

void CGridView::ClearChanged() {
  for (QWidget* input : m_changed) {
    // An empty palette makes the widget inherit its colours again, so the old ones need not be
    // saved.
    input->setPalette(QPalette());
    input->setAutoFillBackground(false);
  }
  m_changed.clear();
}

// For a maximized or minimized window the normal geometry is saved, so the size read at the next
// opening is the one the user gave it. The state is 3 for maximized, 2 for minimized and 1
// otherwise; the constructor reads all three values back.
void CGridView::SaveWindowState() {
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  WriteProfileInt("Settings", "MatrixDlgCX", normal.width());
  WriteProfileInt("Settings", "MatrixDlgCY", normal.height());
  WriteProfileInt("Settings", "MatrixDlgSHOW", isMaximized() ? 3 : (isMinimized() ? 2 : 1));
}

// The common way out: QDialog's reject, which the Close button calls, ends here, and so does
// closeEvent. The state is saved while the window still has its size, and the grid is emptied
// before the model goes. After that m_pModel is null, which the grid's handlers test for.
void CGridView::done(int result) {
  SaveWindowState();
  m_pGrid->DeleteAllItems();
  m_pModel.reset();
  QDialog::done(result);
}

// Sends the window's own close button through done as well, so that the size and state are saved
// on that path too.
void CGridView::closeEvent(QCloseEvent* event) {
  done(QDialog::Rejected);
  event->accept();
}

}  // namespace dorvane

#include "moc_gridview.cpp"
