// Where the report control takes its row and header icons from: an image list addressed by
// index. The control does not own the source; it must outlive the control or be replaced.
#pragma once

#include <QPixmap>
#include <QSize>
#include <vector>

namespace valdo::ui {

class ReportIconSource {
 public:
  virtual ~ReportIconSource() = default;
  virtual int count() const = 0;
  // A null pixmap for an index out of range.
  virtual QPixmap pixmap(int index) const = 0;
  virtual QSize iconSize() const = 0;
};

// Icons held in memory, all of one size.
class ReportIconList : public ReportIconSource {
 public:
  explicit ReportIconList(QSize size) : size_(size) {}
  void add(const QPixmap& pixmap) { pixmaps_.push_back(pixmap); }
  int count() const override { return static_cast<int>(pixmaps_.size()); }
  QPixmap pixmap(int index) const override {
    return index >= 0 && index < count() ? pixmaps_[static_cast<size_t>(index)] : QPixmap();
  }
  QSize iconSize() const override { return size_; }

 private:
  QSize size_;
  std::vector<QPixmap> pixmaps_;
};

}  // namespace valdo::ui
