// CGUIDFactory: new GUIDs in the text form the modelling tool's repository stores them:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", 38 characters, upper-case hexadecimal digits.
//
// GUIDs come from QUuid's random generator. The generator can be replaced while a scope lives
// (tests force its failure); replace it only while no other thread draws GUIDs. Drawing itself
// is thread-safe.
#pragma once

#include <QUuid>
#include <functional>
#include <string>

#include "platform/com/hresult.h"

namespace dorvane {

class CGUIDFactory {
 public:
  // Makes one GUID, or answers a failure code.
  using Generator = std::function<valdo::com::HRESULT(QUuid& out)>;

  CGUIDFactory() = delete;

  // A new GUID's text; on failure the generator's code, and `out` keeps its contents.
  static valdo::com::HRESULT NewGuidString(std::string& out);
  static valdo::com::HRESULT NewGuidStringW(std::u16string& out);

  class ScopedGenerator {
   public:
    explicit ScopedGenerator(Generator generator);
    ~ScopedGenerator();
    ScopedGenerator(const ScopedGenerator&) = delete;
    ScopedGenerator& operator=(const ScopedGenerator&) = delete;

   private:
    Generator previous_;
  };
};

}  // namespace dorvane
