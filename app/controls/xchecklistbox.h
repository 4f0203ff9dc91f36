// CXCheckListBox: a check list whose check boxes are the program's own images (bitmap 368:
// unticked, ticked, grey, ticked and disabled). A disabled item (or a disabled list) shows
// image 2 or 3 and never the highlight background. The caller's own data of an item lives in
// Qt::UserRole. GUI thread only.
#pragma once

#include <QImage>
#include <QListWidget>

namespace dorvane {

class CXCheckListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit CXCheckListBox(QWidget* parent = nullptr);

  int AddString(const QString& text);  // a checkable item; its index
  void SetCheck(int index, int state);  // 0, 1 or 2 (grey)
  int GetCheck(int index) const;
  void Enable(int index, bool enabled);
  bool IsEnabled(int index) const;
  // Which image and background the item paints with now.
  int ImageIndex(int index) const;
  bool PaintsHighlight(int index) const;
  QSize CheckSize() const { return checkSize_; }

 private:
  class CheckDelegate;
  QImage checks_;
  QSize checkSize_;
};

}  // namespace dorvane
