/*
 * Gives every failure of a library call one exception type with a result code, a text and the
 * interface called. CallDataLayer catches whatever a call raises and hands over to
 * RethrowAsDataCallError, which sorts it by type.
 */
#include "data/datacallerror.h"

#include <new>

#include "platform/com/error.h"

namespace dorvane {

namespace com = valdo::com;

namespace {
std::string WhatText(com::HRESULT hr, const std::string& text) {
  return com::FormatHResult(hr) + (text.empty() ? "" : " " + text);
}
}  // namespace

// The base class is initialised first, so it reads text before text_ moves it away.
DataCallError::DataCallError(com::HRESULT hr, std::string text, const com::IID& iid)
    : std::runtime_error(WhatText(hr, text.empty() ? com::HResultMessage(hr) : text)),
      hr_(hr),
      text_(text.empty() ? com::HResultMessage(hr) : std::move(text)),
      iid_(iid) {}

// Call only inside a catch block: a bare throw with no current exception terminates the program.
void RethrowAsDataCallError(const com::IID& iid) {
  try {
    throw;
  } catch (const DataCallError&) {
    throw;
  } catch (const com::Error& e) {
    throw DataCallError(e.Code(), e.Description(), iid);
  } catch (const std::bad_alloc&) {
    throw DataCallError(com::E_OUTOFMEMORY, {}, iid);
  } catch (const std::exception& e) {
    throw DataCallError(com::E_FAIL, e.what(), iid);
  } catch (...) {
    throw DataCallError(com::E_UNEXPECTED, {}, iid);
  }
}

}  // namespace dorvane
