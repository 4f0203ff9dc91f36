// The user-interface texts the main program hands the manager before Init (StoreString), as
// the tests and their helper programs hand them over: the entries a test looks at carry the
// main program's English texts, the others a label.
#pragma once

#include <string>

namespace tessaly::testing {

inline std::string MainProgramText(int entry) {
  switch (entry) {
    case 0: return "ENGLISH";
    case 2: return "Medium";
    case 15: return "Trash";
    case 43: return "Linking to Tarvolin...";
    case 44: return "Loading Dorvane configuration...";
    case 45: return "Loading data...";
    case 46: return "Initializing...";
    case 49: return "Requirements";
    case 50: return "Use Cases";
    case 61: return "The following error occurred, but the operation may be continued. Do you want to continue?";
    case 62: return "Requirement";
    case 66: return "Functional";
    default: return "Label " + std::to_string(entry);
  }
}

}  // namespace tessaly::testing
