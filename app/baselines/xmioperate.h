// CXMIOperate: the three XML tasks of the baseline dialogs, each over a document of its own.
//
// Reading the baseline list the data layer answers into records (the turnout-information
// baselines are not listed); reading the GUID of the package an XMI file holds; saving an XMI
// file again under a declaration that names another encoding. Text that does not parse is no
// error here: the readers answer false or an empty list and log nothing. Stateless.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace dorvane {

class CBaselineData;

class CXMIOperate {
 public:
  virtual ~CXMIOperate() = default;

  // Appends one record per listed baseline (each child element of the root), in order.
  static void ReadBaselineList(const std::string& xml, std::vector<std::unique_ptr<CBaselineData>>& list);
  // The GUID of the package: from "xmi.id" of the first "UML:Model", its first eight characters
  // dropped, "_" read as "-", in braces. False (guid untouched) without one or for no XML.
  static bool ReadModelGuid(const std::string& path, std::string& guid);
  // Writes the source again under "<?xml version='1.0' encoding='<name>'?>", in that
  // encoding: "UTF-16" (little-endian, with its byte-order mark) or "UTF-8". The source's own
  // declaration is replaced; a source without one keeps every node, the declaration set before
  // them. False for a source that does not parse, another encoding or a target not written.
  static bool SaveWithEncoding(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& encoding);
  // The value of the element's attribute; "" when it has none.
  static std::string GetAttributeText(const pugi::xml_node& element, const char* name);
};

}  // namespace dorvane
