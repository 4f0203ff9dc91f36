#include "baselines/xmioperate.h"

#include <pugixml.hpp>

#include "baselines/baselinedata.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"

namespace dorvane {
namespace {

// Names of the turnout-information baseline, which the list leaves out (exact text).
constexpr uint32_t kTurnoutInfoString = 577;
constexpr const char* kTurnoutInfoNames[] = {"作業中の情報", "TurnoutInfo"};
// The model element of an XMI file and the length of its identifier's prefix.
constexpr const char* kModelElement = "UML:Model";
constexpr size_t kModelIdPrefix = 8;

// What a loaded document keeps: declarations, comments, instructions and the document type,
// and every text byte for byte (no line-end or attribute-whitespace normalisation), since the
// notes and tagged values inside are the project's own.
constexpr unsigned kLoadOptions = (pugi::parse_default & ~(pugi::parse_eol | pugi::parse_wconv_attribute)) |
                                  pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                  pugi::parse_doctype;

pugi::xml_node FirstElementNamed(pugi::xml_node node, const char* name) {
  return node.find_node([name](pugi::xml_node n) {
    return n.type() == pugi::node_element && std::string_view(n.name()) == name;
  });
}

}  // namespace

std::string CXMIOperate::GetAttributeText(const pugi::xml_node& element, const char* name) {
  return element.attribute(name).value();
}

void CXMIOperate::ReadBaselineList(const std::string& xml, std::vector<std::unique_ptr<CBaselineData>>& list) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default)) return;
  pugi::xml_node root = doc.document_element();
  if (!root) return;
  std::string turnoutInfo = ResourceString(kTurnoutInfoString);
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string name = GetAttributeText(child, "name");
    if (name == turnoutInfo || name == kTurnoutInfoNames[0] || name == kTurnoutInfoNames[1]) continue;
    auto record = std::make_unique<CBaselineData>(GetAttributeText(child, "guid"));
    record->SetName(name);
    record->SetVersion(GetAttributeText(child, "version"));
    record->SetNote(GetAttributeText(child, "notes"));
    list.push_back(std::move(record));
  }
}

bool CXMIOperate::ReadModelGuid(const std::string& path, std::string& guid) {
  pugi::xml_document doc;
  if (!doc.load_file(path.c_str(), pugi::parse_default)) return false;
  pugi::xml_node model = FirstElementNamed(doc, kModelElement);
  pugi::xml_attribute id = model.attribute("xmi.id");
  if (!model || !id) return false;
  std::string text = id.value();
  std::string rest = text.size() > kModelIdPrefix ? text.substr(kModelIdPrefix) : std::string();
  for (char& c : rest)
    if (c == '_') c = '-';
  guid = "{" + rest + "}";
  return true;
}

bool CXMIOperate::SaveWithEncoding(const std::string& sourcePath, const std::string& targetPath,
                                   const std::string& encoding) {
  pugi::xml_encoding target;
  unsigned flags = pugi::format_raw | pugi::format_no_declaration;
  if (valdo::text::EqualsNoCase(encoding, "UTF-16")) {
    target = pugi::encoding_utf16_le;
    flags |= pugi::format_write_bom;
  } else if (valdo::text::EqualsNoCase(encoding, "UTF-8")) {
    target = pugi::encoding_utf8;
  } else {
    return false;
  }
  pugi::xml_document doc;
  if (!doc.load_file(sourcePath.c_str(), kLoadOptions)) return false;
  pugi::xml_node first = doc.first_child();
  // Only a declaration is replaced; any other first node stays, with the declaration before it.
  pugi::xml_node declaration = first.type() == pugi::node_declaration ? doc.insert_child_before(pugi::node_pi, first)
                                                                       : doc.prepend_child(pugi::node_pi);
  if (first.type() == pugi::node_declaration) doc.remove_child(first);
  declaration.set_name("xml");
  declaration.set_value(("version='1.0' encoding='" + encoding + "'").c_str());
  return doc.save_file(targetPath.c_str(), "", flags, target);
}

}  // namespace dorvane
