/*
 * Turns result codes into text in two independent, stateless ways: a fixed-width hexadecimal form
 * that works for every value, and a message lookup that covers a fixed list of codes. Both
 * reinterpret the signed code as unsigned first.
 */
#include "platform/com/hresult.h"

#include <cstdio>

namespace valdo::com {

std::string FormatHResult(HRESULT hr) {
  // The text takes ten characters plus the terminating null, 11 bytes in all, so it is never
  // truncated.
  char buf[16];
  // The cast exposes the bit pattern: E_FAIL is negative as an int32_t yet prints as 0x80004005.
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(hr));
  return buf;
}

std::string HResultMessage(HRESULT hr) {
  // The failure labels exceed INT32_MAX, so they would not fit a switch on the signed type.
  switch (static_cast<uint32_t>(hr)) {
    case 0x00000000: return "The operation completed successfully.";
    case 0x80004001: return "Not implemented";
    case 0x80004002: return "No such interface supported";
    case 0x80004003: return "Invalid pointer";
    case 0x80004004: return "Operation aborted";
    case 0x80004005: return "Unspecified error";
    case 0x8000FFFF: return "Catastrophic failure";
    case 0x80070005: return "Access is denied.";
    case 0x8007000E: return "Not enough memory resources are available to complete this operation.";
    case 0x80070057: return "The parameter is incorrect.";
    case 0x8007007E: return "The specified module could not be found.";
    case 0x8007007F: return "The specified procedure could not be found.";
    case 0x80020003: return "Member not found.";
    case 0x80020004: return "Parameter not found.";
    case 0x80020005: return "Type mismatch.";
    case 0x80020006: return "Unknown name.";
    case 0x80020009: return "Exception occurred.";
    case 0x8002000A: return "Out of present range.";
    case 0x8002000B: return "Invalid index.";
    case 0x8002000E: return "Invalid number of parameters.";
    case 0x80040110: return "Class does not support aggregation (or class object is remote)";
    case 0x80040111: return "ClassFactory cannot supply requested class";
    case 0x80040154: return "Class not registered";
    case 0x800401F3: return "Invalid class string";
    case 0x80080005: return "Server execution failed";
    // S_FALSE and DISP_E_UNKNOWNINTERFACE also end here, with an empty string.
    default: return {};
  }
}

}  // namespace valdo::com
