// CDorvaneColorCheckBox: a check box that fills its square with the changed colour while its
// tick differs from the state the program last set (ChangeMarker).
//
// SetInitialCheck (and SetCheck, which the program's dialogs call) sets the state without
// marking; a user click re-marks. The owner sets the changed colour from ModifiedBkColor.
// GUI thread only.
#pragma once

#include "controls/colorcheckbox.h"
#include "controls/controlrules.h"

namespace dorvane {

class CDorvaneColorCheckBox : public CColorCheckBox {
  Q_OBJECT

 public:
  explicit CDorvaneColorCheckBox(QWidget* parent = nullptr);
  explicit CDorvaneColorCheckBox(const QString& text, QWidget* parent = nullptr);

  // Every state the program sets becomes the initial state.
  void SetInitialCheck(int state);
  void SetCheck(int state) override { SetInitialCheck(state); }
  void ShowChanged(bool changed);
  void SetChangedColor(COLORREF color) { changed_ = color; }
  bool IsMarked() const { return marker_.Marked(); }

 protected:
  void nextCheckState() override;

 private:
  ChangeMarker marker_;
  COLORREF changed_;
};

}  // namespace dorvane
