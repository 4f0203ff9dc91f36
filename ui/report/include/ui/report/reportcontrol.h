// The report control: a flat list of records shown in columns, with sorting, in-place editing,
// check cells, custom painting through a paint manager, and printing (ReportPrinter).
//
// The control owns its columns and records. Records are kept in the order they were added (all
// records held) and, after populate(), in the shown order: sorted, stable, by the sort column's
// cells. One model answers the view from the records, so a row costs no widget and no copy;
// refreshing one record repaints that row only, and only populate() resets the view. Adding or
// removing records between beginUpdate() and endUpdate() repaints once at the end.
//
// The control is a QTreeView in flat mode; a subclass may override its event handlers (a drag
// that must keep the right-button release to itself, for example). UI thread only.
#pragma once

#include <QTreeView>
#include <memory>
#include <vector>

#include "ui/report/reportcolumn.h"
#include "ui/report/reportrecord.h"

namespace valdo::ui {

class ImageList;
class ReportModel;
class ReportPaintManager;
class SlotGaps;

// What lies under a point of the viewport: all null below the last row.
struct ReportHitInfo {
  ReportRecord* record = nullptr;
  ReportColumn* column = nullptr;
  ReportRecordItem* item = nullptr;
};

class ReportControl : public QTreeView {
  Q_OBJECT

 public:
  explicit ReportControl(QWidget* parent = nullptr);
  ~ReportControl() override;

  // Columns, in the order shown.
  ReportColumn* addColumn(std::unique_ptr<ReportColumn> column);
  int columnCount() const { return static_cast<int>(columns_.size()); }
  ReportColumn* column(int index) const;
  ReportColumn* findColumn(const QString& internalName) const;
  void removeAllColumns();
  // On (the default): the auto-sized columns share the view's width. Off: widths are the user's.
  void setAutoColumnSizing(bool on);
  bool autoColumnSizing() const { return autoColumnSizing_; }
  // The least width automatic sizing gives the column: its caption and the widest of its first
  // screenful of texts (its caption alone when it wraps).
  int sharedMinimumWidth(const ReportColumn& column) const;

  // Records. Added records show after the next populate(); removed ones leave at once, or at
  // endUpdate() when removed inside an update. After removals one by one the shared widths
  // are laid out again once, when the events waiting have run.
  ReportRecord* addRecord(std::unique_ptr<ReportRecord> record);
  void removeRecord(ReportRecord* record);
  void removeAllRecords();
  int recordCount() const;
  ReportRecord* record(int index) const;  // in the order added
  // Shows every record, sorted by the sort column; keeps the focused and selected records.
  void populate();
  int rowCount() const;
  ReportRecord* row(int index) const;  // in the order shown; null out of range
  void beginUpdate();
  void endUpdate();
  // Repaints one record's row after its cells changed.
  void updateRecord(ReportRecord* record);
  void redraw();

  // Sorting; a null column shows the records in the order added.
  void setSortColumn(ReportColumn* column, bool ascending = true);
  ReportColumn* sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return sortAscending_; }
  // On (the default): a click on a sortable column's header sorts by it, a second reverses.
  void setSortOnHeaderClick(bool on) { sortOnHeaderClick_ = on; }

  // Focus and selection.
  ReportRecord* focusedRecord() const;
  ReportColumn* focusedColumn() const;
  void setFocusedRecord(ReportRecord* record, ReportColumn* column = nullptr);
  std::vector<ReportRecord*> selectedRecords() const;  // in the order shown
  void setRecordSelected(ReportRecord* record, bool selected);
  ReportHitInfo hitTest(const QPoint& viewportPoint) const;
  QRect cellRect(ReportRecord* record, ReportColumn* column) const;

  // In-place editing. Off by default; on, a cell edits on a click or, with editOnClick off, on
  // a double click.
  void setAllowEdit(bool on) { allowEdit_ = on; }
  bool allowEdit() const { return allowEdit_; }
  void setEditOnClick(bool on) { editOnClick_ = on; }
  bool editOnClick() const { return editOnClick_; }
  // Whether the control, the record, the column and the cell all allow editing.
  bool canEdit(const ReportRecord* record, const ReportColumn* column,
               const ReportRecordItem* item) const;
  // The same for the record's cell that the column shows, which a record that put off its
  // cells answers without making them.
  bool canEditAt(const ReportRecord* record, const ReportColumn* column) const;
  // Opens the in-place editor when the cell may be edited and its request is not refused.
  bool editItem(ReportRecord* record, ReportColumn* column);
  bool isEditing() const { return editing_.item != nullptr; }
  // Commits what the open editor holds, or drops it.
  void endEdit();
  void cancelEdit();

  // Enter on the focused row, while no cell is edited and Ctrl is up, double-clicks one pixel
  // inside the focused cell's top-left corner. Off by default.
  void setEnterAsDoubleClick(bool on) { enterAsDoubleClick_ = on; }

  // Painting.
  void setPaintManager(std::unique_ptr<ReportPaintManager> manager);
  ReportPaintManager* paintManager() const { return paintManager_.get(); }
  // The row and header icons, addressed by index; not owned, it must outlive the control or
  // be replaced.
  void setImageList(const ImageList* icons);
  const ImageList* imageList() const { return icons_; }
  // Row heights follow the paint manager after its fonts or switches changed.
  void applyPaintSettings();

  ReportItemArgs itemArgs(ReportRecord* record, ReportColumn* column) const;
  ReportItemMetrics itemMetrics(const ReportItemArgs& args) const;

 signals:
  void columnWidthChanged(valdo::ui::ReportColumn* column);  // after the user resized it
  void headerClicked(valdo::ui::ReportColumn* column);
  void headerRightClicked(valdo::ui::ReportColumn* column, const QPoint& globalPos);
  void rowClicked(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column,
                  const QPoint& point);
  void rowDoubleClicked(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column,
                        const QPoint& point);
  void rowRightClicked(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column,
                       const QPoint& point);
  void keyPressed(int key, Qt::KeyboardModifiers modifiers);  // every key, also when handled
  void keyReleased(int key, Qt::KeyboardModifiers modifiers);
  void mouseMoved(const QPoint& point, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers);
  void focusedRowChanged(valdo::ui::ReportRecord* record);
  void checkToggled(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column,
                    valdo::ui::ReportRecordItem* item);
  // Set *refuse to keep the editor closed.
  void editRequested(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column,
                     bool* refuse);
  void editCommitted(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column,
                     const QString& text);
  void editCanceled(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void commitData(QWidget* editor) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;

 private:
  friend class ReportColumn;
  friend class ReportModel;
  friend class ReportRecord;
  friend class ReportItemDelegate;

  struct Editing {
    ReportRecord* record = nullptr;
    ReportColumn* column = nullptr;
    ReportRecordItem* item = nullptr;
    bool committed = false;
  };

  QModelIndex indexOf(ReportRecord* record, ReportColumn* column) const;
  ReportRecordItem* itemAt(ReportRecord* record, ReportColumn* column) const;
  void sortRows();
  void renumberRows();
  void renumberRecords();
  // The records' row (or record) slot as its position in the shown order (or the order added).
  int shownRow(const ReportRecord* record) const;
  // Closes the gaps that removals left; positions stay as they were.
  void compact();
  void tidyAfterRemovals();
  void resortKeepingLayout();
  void layoutColumns();
  // The width that shows the column's caption and the widest of its texts in the screenful of
  // rows from `firstRow`.
  int contentWidth(const ReportColumn& column, int firstRow = 0) const;
  // In automatic sizing, a drag's change of width taken from (or given to) the columns after it.
  void takeFromFollowingColumns(int section, int oldSize, int newSize);
  void columnChanged(ReportColumn* column);
  void onHeaderClicked(int section);
  void onSectionResized(int section, int oldSize, int newSize);
  void finishEditing(bool commit);
  void doubleClickAt(ReportRecord* record, ReportColumn* column, const QPoint& point);
  bool uniformHeights() const;

  std::vector<std::unique_ptr<ReportColumn>> columns_;
  // Both may hold empty slots of records removed one by one, until the next compaction: a
  // removal from a long list then moves and renumbers nothing.
  std::vector<std::unique_ptr<ReportRecord>> records_;
  std::vector<ReportRecord*> rows_;
  std::unique_ptr<SlotGaps> recordGaps_;
  std::unique_ptr<SlotGaps> rowGaps_;
  std::unique_ptr<ReportPaintManager> paintManager_;
  const ImageList* icons_ = nullptr;
  ReportModel* model_ = nullptr;
  ReportColumn* sortColumn_ = nullptr;
  Editing editing_;
  QPoint pressPoint_;
  ReportRecord* pressRecord_ = nullptr;
  ReportColumn* pressColumn_ = nullptr;
  int updateDepth_ = 0;
  int headerResizing_ = -1;  // section resized by the user's current drag, or -1
  bool userResize_ = false;
  bool pendingRemovals_ = false;
  bool layingOutColumns_ = false;
  bool tidyWaiting_ = false;
  bool columnLayoutWaiting_ = false;
  bool sortAscending_ = true;
  bool sortOnHeaderClick_ = true;
  bool autoColumnSizing_ = true;
  bool allowEdit_ = false;
  bool editOnClick_ = true;
  bool enterAsDoubleClick_ = false;
};

}  // namespace valdo::ui
