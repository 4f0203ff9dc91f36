// CListDorvanePaintManager: the list pages' text drawing. Texts wrap at words unless
// "ListWordBreak" is "false", single-line texts centre vertically unless "ListVCenter" is
// "false", long words end in an ellipsis, and the selected row takes the option colours.
#pragma once

#include "ui/report/reportpaintmanager.h"

namespace dorvane {

class DorvaneSession;

class CListDorvanePaintManager : public valdo::ui::ReportPaintManager {
 public:
  explicit CListDorvanePaintManager(const DorvaneSession& session);
  // "SelectedTextColor" and "SelectedBackColor": a decimal 0x00BBGGRR, empty for the system's.
  void RefreshSelectionColours();
  QStringList drawItemText(valdo::ui::ReportTextArgs& args, bool multiLine) override;
  int measureTextHeight(const QString& text, const QFont& font, int width, bool multiLine) const override;
  // The draw format the manager hands on for a cell's format.
  unsigned DrawFormat(unsigned format, bool multiLine) const;
  bool WordBreak() const { return wordBreak_; }
  bool VCenter() const { return vCenter_; }

 private:
  const DorvaneSession& session_;
  bool wordBreak_;
  bool vCenter_;
};

}  // namespace dorvane
