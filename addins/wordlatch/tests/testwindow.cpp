// A stand-in main window for the click tests, in a process of its own:
//   wordlatch_test_window <log file> <project open: 0|1> <WM_COPYDATA answer: 0|1>
// It logs one line per message ("open", "copydata <dwData> <cbData> <bytes in hex>",
// "posted <message>"), prints "READY" once it can be found and serves until its input ends.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "platform/win/window_endpoint.h"

int main(int argc, char** argv) {
  using namespace valdo::win;
  if (argc != 4) return 2;
  std::string log = argv[1];
  LRESULT open = std::stoi(argv[2]), accept = std::stoi(argv[3]);
  auto note = [&](const std::string& line) { std::ofstream(log, std::ios::app) << line << "\n"; };
  WindowEndpoint window("DorvaneWindow", "Dorvane", [&](const WindowMessage& m) -> LRESULT {
    if (!m.sent) {
      note("posted " + std::to_string(m.message));
      return 0;
    }
    if (m.message == WM_USER + 13) {
      note("open");
      return open;
    }
    if (m.message == WM_COPYDATA && m.copyData) {
      static const char* digits = "0123456789abcdef";
      std::string hex;
      auto* bytes = static_cast<const unsigned char*>(m.copyData->lpData);
      for (DWORD i = 0; i < m.copyData->cbData; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
      }
      note("copydata " + std::to_string(m.copyData->dwData) + " " + std::to_string(m.copyData->cbData) + " " + hex);
      return accept;
    }
    return 0;
  });
  std::thread serve([&] { window.Run(); });
  std::cout << "READY" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  window.Stop();
  serve.join();
  return 0;
}
