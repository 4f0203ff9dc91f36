// Query results of the modelling tool's SQL query call (module GlobalFunctions).
//
// The tool answers one SELECT with an XML document: one element Data (found by "//Data")
// whose children are the rows (elements Row), each with one child element per selected
// column in SELECT order; NULL is an empty element; no Data element means no rows. Callers
// read columns by position, or by name ignoring case with FindChildElement.
#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tessaly::GlobalFunctions {

// A parsed result document; its nodes are valid while it lives.
class QueryResult {
 public:
  QueryResult();
  QueryResult(QueryResult&&) noexcept;
  QueryResult& operator=(QueryResult&&) noexcept;
  ~QueryResult();

  // The Data element; a null node when the document has none (no rows).
  pugi::xml_node Data() const { return data_; }
  explicit operator bool() const { return static_cast<bool>(data_); }
  const pugi::xml_document& Document() const { return *doc_; }

 private:
  friend QueryResult LoadQueryResult(std::string_view xml, std::string_view sql);
  std::unique_ptr<pugi::xml_document> doc_;
  pugi::xml_node data_;
};

// The document of a query answer; raises error 1 "XML parse Error (<sql>)" when it does not
// parse. Column texts come back exactly as stored (DecodeQueryText).
QueryResult LoadQueryResult(std::string_view xml, std::string_view sql);

// Decodes, in place and before parsing, the tool's escape of the control characters XML
// cannot carry (platform/text/controlescape.h) in the column texts of an answer, leaving the
// markup alone; answers the new size. Every reader of answers calls it.
size_t DecodeQueryText(char* xml, size_t size);

// Runs the statement through the tool's SQL query call. A failure of the call itself reaches
// the caller unchanged; nothing is logged here.
QueryResult QueryXML(std::string_view sql);

// The first child element whose name equals name ignoring case; a null node when none.
pugi::xml_node FindChildElement(pugi::xml_node node, std::string_view name);

// The comma-separated package IDs extended, level by level, by the IDs of every package below
// them, until a level has no children or (limit not 0) the text is longer than limit; the
// result is not cut to limit. IDs are decimal integers: the list given must be one, and IDs
// read back are checked as integers before they enter the next statement. A package reached
// twice (a damaged tree with a cycle) is not walked again. On the tool path an answer that
// does not parse ends the walk with what was collected.
std::string GetPackageSubtreeIDList(std::string_view packageIds, int16_t limit);

}  // namespace tessaly::GlobalFunctions
