// The main program.
#include <QApplication>

#include "data/processheap.h"
#include "shell/app/dorvaneapp.h"
#include "shell/app/terminationsignal.h"

int main(int argc, char** argv) {
  dorvane::KeepLargeBlocksInTheHeap();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dorvane"));
  QApplication::setOrganizationName(QStringLiteral("Valdo Systems"));
  dorvane::EndEventLoopOnTermination();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int code = 0;
  {
    // The block destroys the app object while the QApplication still exists, as its widgets need.
    // ExitInstance runs even after a refused start, and its code counts only when the loop gave 0.
    dorvane::CDorvaneApp app;
    if (app.InitInstance(arguments)) code = QApplication::exec();
    int exitCode = app.ExitInstance();
    if (code == 0) code = exitCode;
  }
  return code;
}
