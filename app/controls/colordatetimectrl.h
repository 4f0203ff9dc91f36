// CColorDateTimeCtrl: a date-time picker whose background shows the marking colour after the
// user changed the date; SetTime (the program's own date) clears it. Disabled, it shows the
// button face whether changed or not. GUI thread only.
#pragma once

#include <QDateTimeEdit>

#include "controls/colorref.h"

namespace dorvane {

class CColorDateTimeCtrl : public QDateTimeEdit {
  Q_OBJECT

 public:
  explicit CColorDateTimeCtrl(QWidget* parent = nullptr);

  void SetHighlightColor(COLORREF color);  // used at the next repaint
  void SetTime(const QDateTime& time);
  bool IsChanged() const { return changed_; }
  QColor BackgroundColor() const;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ApplyBackground();

  COLORREF highlight_;
  bool changed_ = false;
  int programmatic_ = 0;
};

}  // namespace dorvane
