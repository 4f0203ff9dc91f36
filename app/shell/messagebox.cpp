/*
 * Shows the text under kProgramTitle, without an owner window, and returns the answer.
 */
#include "shell/messagebox.h"

namespace dorvane {

int ShowMessageBox(std::string_view text, valdo::win::UINT type) {
  return valdo::win::MessageBox(0, text, kProgramTitle, type);
}

}  // namespace dorvane
