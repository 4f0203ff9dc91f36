// CGridView: the modeless matrix window. Requirements of a chosen package as rows against one
// kind of target as columns; relations added and deleted cell by cell, rows and columns
// sorted and filtered, unrelated ones coloured, the matrix exported as CSV or RTF. The model
// of the chosen kind (griddata.h) makes the columns and changes the repository.
#pragma once

#include <QDialog>
#include <QColor>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "matrix/griddata.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QMenu;

namespace valdo::ui {
class GridControl;
class ImageManager;
}

namespace dorvane {

class CSearchReqDialog;
class PackageChooser;

// The matrix pictures in mark order: ">", "<", ">?", "<?".
valdo::ui::GridControl* NewMatrixGridControl(QWidget* parent);

// Toolbar 295, the pictures of the cell menu: the marks ">" for 32917 and "<" for 32919 on
// 16 x 15 buttons; its third button, 32918 (delete), has none.
const valdo::ui::ImageManager& CellMenuImages();

// The rows sorted by the marks of a column in the first or second mark order (MarkSortRank);
// equal rows keep their order.
void SortRowsByMarks(valdo::ui::GridControl& control, const MatrixGrid& grid, int column, bool secondOrder);

class CGridView : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kUnrelatedRed = 0xC80000;  // RGB(200, 0, 0)

  CGridView(int kind, MatrixServices services, QWidget* parent = nullptr);
  ~CGridView() override;

  int GetShowCommand() const { return m_nShowCommand; }
  bool HasInitError() const { return m_bInitError; }

  // Rebuilds; false when it failed (a message has been shown where one belongs).
  bool UpdateMatrix();
  void OnKindChanged();
  void ExportMatrixCsv();
  void ExportMatrixRtf();
  void OnHeaderClick(int column);
  void SortRowsByIdOrName(bool byId);
  void SetColumnSortCommand(int key);
  void ApplyCellCommand(int command);
  // The cell popup for a cell, filled and enabled as it would show; the caller owns it.
  std::unique_ptr<QMenu> MakeCellPopup(int row, int column);
  std::unique_ptr<QMenu> MakeCornerPopup();
  void SetRowFilter(std::unique_ptr<CSearchReqDialog> dialog);
  void SetColumnFilter(std::unique_ptr<CSearchReqDialog> dialog);
  // The row and target packages as if chosen in the package dialog.
  void SetRowPackage(int32_t packageTlid);
  void SetTargetPackage(int32_t packageTlid);

  valdo::ui::GridControl* Grid() const { return m_pGrid; }
  MatrixGrid& GridData() const { return *m_pMatrixGrid; }
  CGridData* Model() const { return m_pModel.get(); }

  // Where the save dialog would save (path, filter index from 1); empty path: cancelled.
  std::function<std::pair<std::string, int>(bool csv)> askSavePath;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void Build();
  void LayoutForKind(int kind);
  void FillFilterLists();
  void BuildRows();
  bool FillColumns();
  void ColorUnrelated();
  void OnDoubleClick(int row, int column);
  void OnRightClick(int row, int column, const QPoint& globalPos);
  void OnButtonRow();
  void OnButtonCol();
  void OnFilter(bool rows);
  void OnClear(bool rows);
  void SaveWindowState();
  // Inputs changed since the last rebuild are drawn in the ModifiedBkColor colour (0: not).
  void MarkChanged(QWidget* input);
  void ClearChanged();
  int CurrentKind() const;

  MatrixServices m_services;
  int m_nGivenKind;
  std::unique_ptr<CGridData> m_pModel;
  int m_nColumnSortKey = 0;
  int m_nColumnSortDirection = 1;
  int m_nShowCommand = 5;
  bool m_bInitError = false;
  bool m_bMarkSecondOrder = false;

  int32_t m_nRowPackage = 0;
  valdo::com::ComPtr<tessaly::_ElementList> m_pRowList;
  bool m_bRowIncludeSub = true;
  std::unique_ptr<CSearchReqDialog> m_pRowFilter;
  int32_t m_nTargetPackage = 0;
  int m_nTargetDialogKind = -1;
  bool m_bTargetIncludeSub = true;
  bool m_bTargetChanged = false;
  std::unique_ptr<CSearchReqDialog> m_pColumnFilter;
  std::map<int64_t, int> m_mapBuildOrder;  // row handle -> row index when made

  valdo::ui::GridControl* m_pGrid = nullptr;
  std::unique_ptr<MatrixGrid> m_pMatrixGrid;
  QLineEdit* m_pRowPackageEdit = nullptr;
  QPushButton* m_pRowBrowse = nullptr;
  QCheckBox* m_pRowColors = nullptr;
  QLineEdit* m_pRowFilterEdit = nullptr;
  QComboBox* m_pKind = nullptr;
  QLineEdit* m_pTargetEdit = nullptr;
  QPushButton* m_pTargetBrowse = nullptr;
  QCheckBox* m_pColumnColors = nullptr;
  QComboBox* m_pGroup = nullptr;
  QComboBox* m_pType = nullptr;
  QLineEdit* m_pColumnFilterEdit = nullptr;
  QPushButton* m_pColumnFilterButton = nullptr;
  QPushButton* m_pColumnClearButton = nullptr;
  QPushButton* m_pUpdate = nullptr;
  QPushButton* m_pExportCsv = nullptr;
  QPushButton* m_pExportRtf = nullptr;
  QColor m_changedColour;
  std::vector<QWidget*> m_changed;
  std::unique_ptr<PackageChooser> m_pRowDialog;
  std::unique_ptr<PackageChooser> m_pTargetDialog;
};

}  // namespace dorvane
