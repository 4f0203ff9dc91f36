// A row of the report control: it owns its cells, addressed by index (a column shows the cell
// of its item index), and may colour all of them before each draw. Records are owned by the
// control once added; UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "ui/report/reportrecorditem.h"

namespace valdo::ui {

class ReportRecord {
 public:
  ReportRecord();
  virtual ~ReportRecord();
  ReportRecord(const ReportRecord&) = delete;
  ReportRecord& operator=(const ReportRecord&) = delete;

  // Appends a cell and answers it.
  ReportRecordItem* addItem(std::unique_ptr<ReportRecordItem> item);
  template <class Item, class... Args>
  Item* add(Args&&... args) {
    auto item = std::make_unique<Item>(std::forward<Args>(args)...);
    Item* raw = item.get();
    addItem(std::move(item));
    return raw;
  }
  // Null when there is no cell at that index.
  ReportRecordItem* item(int index) const;
  int itemCount() const { return static_cast<int>(items_.size()); }
  void removeAllItems() { items_.clear(); }

  // A record that is not editable makes every cell of the row read-only.
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }

  // Asked after the cell's own metrics, before every draw of one of the row's cells.
  virtual void getItemMetrics(const ReportItemArgs& args, ReportItemMetrics& metrics) const;

  // The control that holds the record (null before it is added) and the record's position in
  // the shown order (-1 while not shown).
  ReportControl* control() const { return control_; }
  int rowIndex() const { return row_; }

 private:
  friend class ReportControl;
  std::vector<std::unique_ptr<ReportRecordItem>> items_;
  ReportControl* control_ = nullptr;
  int row_ = -1;
  bool editable_ = true;
  bool removed_ = false;
};

}  // namespace valdo::ui
