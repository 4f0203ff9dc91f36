// CTerRTFConverter: resolves the requirement references in an RTF document the data layer has
// generated, and saves the document again under its own path.
//
// A reference is text of the document (not RTF control words): "{DV_", the caption of a
// requirement column, the requirement's GUID in braces, "}". Its braces may be escaped in the
// RTF source and it may run across differently formatted runs, but it lies in one paragraph.
// Each resolved reference gives way to its value: an attribute's text in the reference's
// character format (kind 0), the linked document (kind 1), or the formatted detail in the
// reference's font face and size (kind 2). A reference that names no requirement or no column
// stays as it is, and the search goes on behind its GUID's opening brace.
//
// The document is written to a temporary file beside it and renamed over it, so a failed save
// leaves the generated document as it was. Failed calls of the data layer raise to the caller.
// User-interface thread (the data layer's apartment).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/com/unknown.h"
#include "tessaly/idmapper.h"
#include "tessaly/manager.h"

namespace dorvane {

class CAttributeListRequirementFactory;

class CTerRTFConverter {
 public:
  // How the value of a reference enters the document.
  enum Kind : int32_t { kText = 0, kLinkedDocument = 1, kRtfDetail = 2 };

  // Captions are looked up among these columns (the open project's requirement columns).
  explicit CTerRTFConverter(const CAttributeListRequirementFactory& columns);
  virtual ~CTerRTFConverter();

  // Not 0: values of the "ID" column get the ID of the requirement's package in front.
  void SetOptions(int32_t options) { m_nOptions = options; }
  // Called between the parts of a conversion (the read, each paragraph with references, the
  // write), so that a host on this thread can repaint while a large document is converted.
  void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }

  // False, with the file untouched, when it cannot be read as RTF or the result cannot be
  // saved (both logged). A null manager raises the pointer error.
  bool convert(const std::string& path, valdo::com::ComPtr<tessaly::_TLManager> manager);

  // The value of one reference; false, with value and kind untouched, when the GUID names no
  // requirement, and false with an empty value when the caption names no column.
  bool GetReplaceString(valdo::com::ComPtr<tessaly::_IDMapper> mapper, const std::string& guid,
                        const std::string& caption, std::string& value, int32_t& kind);

  int32_t m_nOptions = 0;

 private:
  void Pump() const {
    if (m_pump) m_pump();
  }

  const CAttributeListRequirementFactory& m_columns;
  std::function<void()> m_pump;
};

}  // namespace dorvane
