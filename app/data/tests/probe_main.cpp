// A start of the main program's data model as the application object makes it, for the tests
// that watch it from outside: creates the central data object over whatever the registry
// names, loads the application settings and deletes the object again. Exit code 0 when the
// object was made; the object itself ends the process otherwise.
#include <QGuiApplication>

#include "data/dorvanedata.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  dorvane::DorvaneSession session;
  {
    dorvane::CDorvaneData data(session);
    data.LoadAppSettings();
  }
  return 0;
}
