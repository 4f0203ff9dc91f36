// CColorCheckBox: a check box that paints itself, with a settable fill of its check square,
// the base of the change-marking check box (CDorvaneColorCheckBox).
//
// The box holds its own tick (GetCheck/SetCheck, 1 ticked, else 0); a user click inverts it
// and emits clicked() as a plain check box does; SetCheck emits nothing that counts as a
// click. The square and mark follow CheckBoxLayout at the screen's scale. GUI thread only.
#pragma once

#include <QCheckBox>

#include "controls/colorref.h"

namespace dorvane {

class CColorCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit CColorCheckBox(QWidget* parent = nullptr);
  explicit CColorCheckBox(const QString& text, QWidget* parent = nullptr);

  int GetCheck() const { return isChecked() ? 1 : 0; }
  // Ticked exactly when state is 1.
  virtual void SetCheck(int state);
  void SetBoxColor(COLORREF color);
  COLORREF BoxColor() const { return box_; }
  // The scale factors of the painting (default: the screen's small-icon size / 16).
  void SetScale(double scaleX, double scaleY);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  COLORREF box_ = kWhite;
  COLORREF back_;
  COLORREF text_;
  double scaleX_;
  double scaleY_;
};

}  // namespace dorvane
