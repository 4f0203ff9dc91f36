// Tidewatch, the dialog watcher: started hidden by the main program just before the modelling
// tool opens a project, it brings the tool's dialog boxes forward and answers those left lying
// behind. Takes no arguments.
#include <iostream>

#include "tidewatchapp.h"

int main() {
  try {
    tidewatch::CTidewatchApp app;
    app.InitInstance();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Tidewatch: " << e.what() << "\n";
    return 1;
  }
}
