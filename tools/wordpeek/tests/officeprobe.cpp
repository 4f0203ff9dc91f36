// The office as a test reaches it from a process of its own, on the pipe and profile of the
// environment (office.h): "make <file>" stores a Writer document with the bookmarks "Intro"
// ("Introduction.") and "Goal" ("The goal.") as .docx, starting the office when none answers;
// "selection <file>" prints the selected text of that document as the office shows it (and
// "<not open>" with exit code 3); "quit" ends the office. Exit code 2 for a failure.
#include <cstdio>
#include <iostream>
#include <string>

#include "bookmarkdocument.h"

namespace {

namespace uno = css::uno;
using dorvane::wordpeek::Office;

int Run(const std::string& command, const std::string& path) {
  dorvane::wordpeek::OfficeOptions options = dorvane::wordpeek::OfficeOptionsFromEnvironment();
  options.startLimit = std::chrono::seconds(150);
  const Office office = dorvane::wordpeek::ConnectOffice(options);
  if (command == "make") {
    dorvane::wordpeek::testing::MakeBookmarkDocument(office, path);
    return 0;
  }
  if (command == "selection") {
    const std::string text = dorvane::wordpeek::testing::SelectedText(office, path);
    std::cout << text;
    return text == "<not open>" ? 3 : 0;
  }
  if (command == "quit") {
    // The office was started by an earlier run of this program.
    office.desktop->terminate();
    return 0;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "", path = argc > 2 ? argv[2] : "";
  int code = 2;
  try {
    code = Run(command, path);
  } catch (const uno::Exception& e) {
    std::cout << dorvane::wordpeek::testing::Utf8(e.Message);
  } catch (const std::exception& e) {
    std::cout << e.what();
  }
  std::cout.flush();
  // The bridge's own threads are not joined: the process ends without the runtime's teardown.
  std::fflush(nullptr);
  std::_Exit(code);
}
