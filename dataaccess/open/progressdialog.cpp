/*
 * Keeps the bar's maximum and value and passes them on to the current progress view. ShowModal
 * shows the view and activates it; the activation runs the active manager's open, if there is one,
 * and then hides the view.
 */
#include "open/progressdialog.h"

#include <cmath>

#include "manager/globalvariables.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "open/userinterface.h"

namespace tessaly {

void ProgressDialog::put_Message(const std::string& text) {
  _ProgressView& view = UserInterface::ProgressView();
  view.SetMessage(text);
  view.Pump();
}

void ProgressDialog::put_Max(float max) {
  max_ = max;
  UserInterface::ProgressView().SetMaximum(max);
}

void ProgressDialog::put_Value(int16_t value) {
  value_ = value;
  UserInterface::ProgressView().SetValue(value_);
}

void ProgressDialog::ValuePlusOne() {
  // Steps beyond the maximum change nothing and do not pump.
  if (!(max_ > value_)) return;
  value_ += 1;
  _ProgressView& view = UserInterface::ProgressView();
  view.SetValue(value_);
  if (max_ > 100) {
    // With a maximum of 250 the quotient 2.5 is cut to 2, so every second step pumps; at 100 or
    // below each step does.
    auto every = static_cast<int64_t>(max_ / 100);
    if (every > 0 && std::llround(value_) % every == 0) view.Pump();
  } else {
    view.Pump();
  }
}

void ProgressDialog::ShowModal(int64_t ownerWindow) {
  _ProgressView& view = UserInterface::ProgressView();
  view.Show(ownerWindow);
  Form_Activate();
}

void ProgressDialog::Form_Activate() {
  // An activation while the open runs (the bar may still stand at 0) never starts a second one.
  if (value_ != 0 || running_) {
    TraceLog("ProgressDialogActivate second");
    return;
  }
  running_ = true;
  if (TLManager* manager = Globals().ActiveManager) manager->OpenProjectSub();
  running_ = false;
  _ProgressView& view = UserInterface::ProgressView();
  view.Pump();
  view.Hide();
}

}  // namespace tessaly
