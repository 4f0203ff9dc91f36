// The viewer's exit codes, shared by the viewer and the main program that starts it and reads
// its code. Exit statuses end at 255, so the viewer's failures beyond 4 have codes of their own.
#pragma once

namespace dorvane::wordpeek {

enum ExitCode : int {
  kExitShown = 0,          // the document is open and the office visible (bookmark or not)
  kExitNoFramework = 1,
  kExitUsage = 2,          // not exactly two arguments
  kExitOldVersion = 3,     // the office is older than the oldest release supported
  kExitOpenFailed = 4,     // the document did not open
  kExitOfficeError = 5,    // an office call failed otherwise (the office is told to quit)
  kExitOtherError = 6,     // any other failure during the office calls
  kExitNoOffice = 7,       // the office could not be started or reached
};

}  // namespace dorvane::wordpeek
