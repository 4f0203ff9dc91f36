/*
 * Loads a script from a file, standard input or the command line, runs it with the remaining
 * arguments, and returns its result as the process exit code.
 */
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/script/script.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: scripthost <script file | -> [arguments...]\n"
                 "       scripthost -e <statement> [arguments...]\n";
    return 2;
  }
  std::string first = argv[1];
  std::string source;
  if (first == "-e" && argc >= 3) {
    source = argv[2];
    // Shifting by one puts the statement where the file name would be, so argv + 2 below is the
    // first script argument in each form.
    argv += 1;
    argc -= 1;
  } else if (first == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    source = s.str();
  } else {
    std::ifstream in(first, std::ios::binary);
    if (!in) {
      std::cerr << "scripthost: cannot read " << first << "\n";
      return 2;
    }
    std::ostringstream s;
    s << in.rdbuf();
    source = s.str();
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  valdo::script::RunResult r = valdo::script::Run(source, args, std::cout);
  std::cout.flush();
  if (r.exitCode != 0) std::cerr << "scripthost: " << r.message << "\n";
  return r.exitCode;
}
