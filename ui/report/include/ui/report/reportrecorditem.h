// A cell of a report row. The control asks a cell for its caption, its draw metrics, how it
// compares with the cell of another row in the same column, and lets it accept, take or drop an
// in-place edit; concrete cells (text, number, date-time, check, icon: reportrecorditems.h) and
// the program's own cells derive from it. Cells are owned by their record; UI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>

namespace valdo::ui {

class ReportColumn;
class ReportControl;
class ReportRecord;
class ReportRecordItem;

// What a cell is drawn with. The control fills the defaults, then the cell and then its record
// may change them before every draw.
struct ReportItemMetrics {
  QColor foreground;            // invalid: the control's text colour
  QColor background;            // invalid: the row's own background
  QFont font;                   // the paint manager's text font unless changed
  int iconIndex = -1;           // index into the control's icons; -1 none
  Qt::Alignment alignment = Qt::AlignLeft;
};

// Where a cell is drawn, clicked or edited. `column` is null when a cell is asked outside a
// column (a whole-row draw); `point` is in the control's viewport coordinates.
struct ReportItemArgs {
  ReportControl* control = nullptr;
  ReportRecord* record = nullptr;
  ReportColumn* column = nullptr;
  ReportRecordItem* item = nullptr;
  QRect rect;
  QPoint point;
};

// A cell's sort value, read once per sort. `compare` orders two keys of cells that answered the
// same function as compare() orders those cells; `key` stays valid until the sort ends.
struct ReportSortKey {
  using Compare = int (*)(const void* a, const void* b);
  const void* key = nullptr;
  Compare compare = nullptr;  // null: the cell offers no key
  // Optional: the key's leading part as a number. Where two prefixes differ they order as
  // their keys; equal ones leave it to `compare`. Held beside the row, it spares most
  // comparisons a visit to the cell, used when every key of the column has one.
  bool hasPrefix = false;
  uint64_t prefix = 0;
};

class ReportRecordItem {
 public:
  ReportRecordItem() = default;
  virtual ~ReportRecordItem();
  ReportRecordItem(const ReportRecordItem&) = delete;
  ReportRecordItem& operator=(const ReportRecordItem&) = delete;

  // The text shown in the cell.
  virtual QString caption() const;
  // The text an in-place editor starts with.
  virtual QString editText() const { return caption(); }

  // Negative, zero or positive as this cell sorts before, with or after `other` in ascending
  // order. The base compares captions without regard to case.
  virtual int compare(const ReportRecordItem& other) const;
  // Optional. The control's sort compares keys instead of calling compare() for every pair
  // when every cell of the sorted column offers one with the same `compare`; a cell that
  // offers one must order by it exactly as by compare(). The base offers none.
  virtual ReportSortKey sortKey() const { return {}; }

  // Asked before each draw; the base sets the cell's icon.
  virtual void getItemMetrics(const ReportItemArgs& args, ReportItemMetrics& metrics) const;

  // A click on the cell (left button released over it). Answers whether the cell used it.
  virtual bool onClick(const ReportItemArgs& args);

  // In-place editing: a request may refuse (no editor opens); a commit passes the typed text
  // once; a cancel follows Esc or a closed editor that committed nothing.
  virtual bool onRequestEdit(const ReportItemArgs& args);
  virtual void onEditChanged(const ReportItemArgs& args, const QString& text);
  virtual void onEditCanceled(const ReportItemArgs& args);

  // Check cells draw a box (or their icon) and toggle on click; see ReportRecordItemCheck.
  virtual bool hasCheckBox() const { return false; }
  virtual bool isChecked() const { return false; }

  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  int iconIndex() const { return iconIndex_; }
  void setIconIndex(int index) { iconIndex_ = index; }

 private:
  int iconIndex_ = -1;
  bool editable_ = true;
};

}  // namespace valdo::ui
