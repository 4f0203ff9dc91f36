// The reference resolution of generated RTF documents.
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "docoutput/terrtfconverter.h"
#include "shell/tracelog.h"

namespace dorvane {

bool CDorvaneData::ReplaceTermReferences(const std::string& path, bool addPackageId,
                                         const std::function<void()>& pump) {
  // The converter works on the attribute factory by reference, so without a factory nothing can be
  // converted. That case is logged, leaves the file at path as it is, and still counts as success.
  if (!m_pRequirementAttributeFactory) {
    TraceLog("CDorvaneData::ReplaceTermReferences no project\n");
    return true;
  }
  CTerRTFConverter converter(*m_pRequirementAttributeFactory);
  converter.SetOptions(addPackageId ? 1 : 0);
  converter.SetPump(pump);
  converter.convert(path, m_pManager);
  return true;
}

}  // namespace dorvane
