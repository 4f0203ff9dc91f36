// CColorButton: a push button filled with a face colour, the colour sample of the colour
// option pages. Colours are COLORREF numbers; the defaults are the button face and button
// text of the palette at construction. GUI thread only.
#pragma once

#include <QPushButton>

#include "controls/colorref.h"

namespace dorvane {

class CColorButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CColorButton(QWidget* parent = nullptr);
  explicit CColorButton(const QString& text, QWidget* parent = nullptr);

  COLORREF GetBkColor() const { return face_; }
  COLORREF GetTextColor() const { return text_; }
  // Store the colour and repaint at once.
  bool SetBkColor(COLORREF color);
  bool SetTextColor(COLORREF color);

  // The face rectangle of the last paint (where the focus rectangle goes).
  QRect InnerRect() const { return inner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  COLORREF face_;
  COLORREF text_;
  QRect inner_;
};

}  // namespace dorvane
