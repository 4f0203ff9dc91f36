/*
 * Draws GUIDs through one generator shared by the whole process and formats them as text; the wide
 * form is made from the narrow one, so both fail alike.
 */
#include "data/guidfactory.h"

#include <cstdio>

namespace dorvane {

namespace com = valdo::com;

namespace {

com::HRESULT RandomUuid(QUuid& out) {
  out = QUuid::createUuid();
  return out.isNull() ? com::E_FAIL : com::S_OK;
}

CGUIDFactory::Generator& CurrentGenerator() {
  static CGUIDFactory::Generator generator = RandomUuid;
  return generator;
}

}  // namespace

com::HRESULT CGUIDFactory::NewGuidString(std::string& out) {
  QUuid id;
  com::HRESULT hr = CurrentGenerator()(id);
  if (com::FAILED(hr)) return hr;
  // 38 characters and the terminator snprintf writes; the assign below leaves the terminator out.
  char text[39] = {};
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1, id.data2, id.data3,
                id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  out.assign(text, 38);
  return com::S_OK;
}

com::HRESULT CGUIDFactory::NewGuidStringW(std::u16string& out) {
  std::string text;
  com::HRESULT hr = NewGuidString(text);
  if (com::FAILED(hr)) return hr;
  out.assign(text.begin(), text.end());  // plain ASCII
  return com::S_OK;
}

// Takes the current generator over before setting the new one. The destructor puts it back, so
// nested scopes must end in reverse order.
CGUIDFactory::ScopedGenerator::ScopedGenerator(Generator generator) : previous_(std::move(CurrentGenerator())) {
  CurrentGenerator() = std::move(generator);
}

CGUIDFactory::ScopedGenerator::~ScopedGenerator() { CurrentGenerator() = std::move(previous_); }

}  // namespace dorvane
