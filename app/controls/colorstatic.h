// CColorStatic: a static text in its own colour (default black) on the window colour, as the
// view options page shows its colour samples. GUI thread only.
#pragma once

#include <QLabel>

#include "controls/colorref.h"

namespace dorvane {

class CColorStatic : public QLabel {
  Q_OBJECT

 public:
  explicit CColorStatic(const QString& text = QString(), QWidget* parent = nullptr);

  // Stored; shown at the next repaint.
  void SetTextColor(COLORREF color);
  COLORREF TextColor() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  COLORREF text_ = kBlack;
};

}  // namespace dorvane
