// Lumilog, the log monitor: lists the log lines every program of the system sends it, colours
// error and warning lines on request and saves the list as a log file. Takes no arguments; a
// second start brings the running one forward and ends.
#include <QApplication>

#include <iostream>

#include "lumilogapp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Lumilog");
  try {
    lumilog::CLumilogApp lumilog;
    if (!lumilog.InitInstance()) return 0;
    return app.exec();
  } catch (const std::exception& e) {
    std::cerr << "Lumilog: " << e.what() << "\n";
    return 1;
  }
}
