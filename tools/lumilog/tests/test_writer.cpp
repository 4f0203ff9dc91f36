// Writes each argument as one log line through the main program's log writer.
#include "shell/tracelog.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) dorvane::TraceLog("%s", argv[i]);
  return 0;
}
