// ProgressDialog: the modal progress window of a project open, over the current progress view
// (open/userinterface.h). Its first activation, while the bar's value is still 0, runs the
// open sequence; the window then closes itself. Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

class TLManager;

class ProgressDialog {
 public:
  void put_Message(const std::string& text);
  void put_Max(float max);
  void put_Value(int16_t value);
  float Max() const { return max_; }
  float Value() const { return value_; }
  // One step of the tree walk; repaints about a hundred times whatever Max is.
  void ValuePlusOne();
  // Shows the window over the owner and runs its activation; returns once it has closed.
  void ShowModal(int64_t ownerWindow);
  void Form_Activate();

 private:
  float max_ = 100;
  float value_ = 0;
  bool running_ = false;
};

}  // namespace tessaly
