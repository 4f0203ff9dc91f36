#include "ui/report/reportrecorditem.h"

#include "ui/report/reportrecord.h"

namespace valdo::ui {

ReportRecordItem::~ReportRecordItem() = default;

QString ReportRecordItem::caption() const { return {}; }

int ReportRecordItem::compare(const ReportRecordItem& other) const {
  return caption().compare(other.caption(), Qt::CaseInsensitive);
}

void ReportRecordItem::getItemMetrics(const ReportItemArgs&, ReportItemMetrics& metrics) const {
  if (iconIndex_ >= 0) metrics.iconIndex = iconIndex_;
}

bool ReportRecordItem::onClick(const ReportItemArgs&) { return false; }

bool ReportRecordItem::onRequestEdit(const ReportItemArgs&) { return true; }

void ReportRecordItem::onEditChanged(const ReportItemArgs&, const QString&) {}

void ReportRecordItem::onEditCanceled(const ReportItemArgs&) {}

ReportRecord::ReportRecord() = default;
ReportRecord::~ReportRecord() = default;

ReportRecordItem* ReportRecord::addItem(std::unique_ptr<ReportRecordItem> item) {
  items_.push_back(std::move(item));
  return items_.back().get();
}

ReportRecordItem* ReportRecord::item(int index) const {
  return index >= 0 && index < itemCount() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void ReportRecord::getItemMetrics(const ReportItemArgs&, ReportItemMetrics&) const {}

}  // namespace valdo::ui
