/*
 * Maps a string number to its fixed text through a switch; an unknown number gives "", never null.
 */
#include "lumilogstrings.h"

namespace lumilog {

const char* LoadString(int id) {
  switch (id) {
    case kDocumentString: return "Lumilog\n\nLumil\nlog files (*.txt)\n.txt\nLumilog.Document\nLumil Document";
    case 129: return "date";
    case 130: return "time(ms)";
    case 131: return "value";
    case 132: return "message";
  }
  return "";
}

}  // namespace lumilog
