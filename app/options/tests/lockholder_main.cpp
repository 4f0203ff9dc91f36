// A second user of a project for the sheet tests: opens the project, takes the project-options
// lock, writes "held" or "refused" to the ready file, waits (at most a minute) until the stop
// file exists, releases the lock and closes. Arguments: project path, ready file, stop file.
#include <QGuiApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/dorvanedata.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  QGuiApplication app(argc, argv);
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  if (!data.m_pManager->OpenProjectWithDialog(argv[1])) return 3;
  bool held = data.GetProjectOptionLock(1);
  {
    std::ofstream ready(std::string(argv[2]) + ".part");
    ready << (held ? "held" : "refused");
  }
  std::filesystem::rename(std::string(argv[2]) + ".part", argv[2]);
  auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!std::filesystem::exists(argv[3]) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (held) data.GetProjectOptionLock(0);
  data.m_pManager->CloseProject(false);
  return 0;
}
