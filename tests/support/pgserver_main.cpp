// The test run's shared PostgreSQL server: "up FILE" starts one and writes its folder into FILE,
// "down FILE" stops it. Without the server programs "up" starts nothing: each server test then
// tries its own and fails with the reason.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "testsupport/pgserver.h"

int main(int argc, char** argv) {
  using valdo::testsupport::PgServer;
  const std::string command = argc == 3 ? argv[1] : "";
  if (command != "up" && command != "down") {
    std::cerr << "usage: valdo_pgserver up|down FILE\n";
    return 2;
  }
  const std::string file = argv[2];
  std::string dir;
  std::ifstream(file) >> dir;
  // The log of the run's server stays beside the file for a look after the run.
  if (!dir.empty()) PgServer::Shutdown(dir, file + ".log");  // (or a run that was killed left it)
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (command == "down") return 0;
  try {
    dir = PgServer::Launch();
  } catch (const std::exception& e) {
    std::cout << "No shared test server: " << e.what() << "\n";
    return 0;
  }
  std::ofstream(file) << dir << "\n";
  std::cout << "The tests' server listens in " << dir << "; its log stays as " << file << ".log\n";
  return 0;
}
