/*
 * Runs SELECTs through the tool, turns the XML answers into QueryResult documents and walks the
 * package tree with them. LoadQueryResult parses a copy of the answer, decoded first when it may
 * hold escapes, and keeps the Data node beside its document. GetPackageSubtreeIDList uses that
 * loader once per tree level.
 */
#include "manager/queryxml.h"

#include <charconv>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "platform/text/controlescape.h"
#include "platform/text/utf.h"

namespace tessaly::GlobalFunctions {

namespace {

// Whitespace-only column values are data, not layout (the answers have no layout).
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// A decimal integer with nothing around it.
bool ParseId(std::string_view text, int64_t& id) {
  if (text.empty()) return false;
  // from_chars stops at the first character that is no digit and reports overflow in ec, so "12a"
  // and a number beyond int64_t are both refused.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  return ec == std::errc() && end == text.data() + text.size();
}

std::vector<int64_t> ParseIdList(std::string_view list) {
  std::vector<int64_t> ids;
  size_t start = 0;
  // The test admits start == size, so an empty list, or the end of "12,", gives an empty item and
  // raises.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string_view item =
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    int64_t id = 0;
    if (!ParseId(item, id)) Raise(kErrInvalidArgument, "Invalid package ID list: " + std::string(list));
    ids.push_back(id);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return ids;
}

std::string JoinIds(const std::vector<int64_t>& ids) {
  std::string out;
  for (int64_t id : ids) {
    if (!out.empty()) out.push_back(',');
    out.append(std::to_string(id));
  }
  return out;
}

}  // namespace

// The document lives on the heap so that a move leaves it in place and data_ still points into it.
QueryResult::QueryResult() : doc_(std::make_unique<pugi::xml_document>()) {}
QueryResult::QueryResult(QueryResult&&) noexcept = default;
QueryResult& QueryResult::operator=(QueryResult&&) noexcept = default;
QueryResult::~QueryResult() = default;

size_t DecodeQueryText(char* xml, size_t size) {
  // Answers without a token (nearly all) are left as they are after one fast search.
  if (std::string_view(xml, size).find("_x") == std::string_view::npos) return size;
  size_t read = 0, write = 0;
  // Each round decodes the text up to the next '<', then copies the tag up to its '>' unchanged,
  // so "_x" inside an element name survives. Decoded text shrinks, so write trails read and the
  // overlapping pieces need memmove. A tag without '>' is copied to the end.
  while (read < size) {
    const char* open = static_cast<const char*>(std::memchr(xml + read, '<', size - read));
    size_t textEnd = open ? static_cast<size_t>(open - xml) : size;
    size_t decoded = valdo::text::UnescapeControlsInPlace(xml + read, textEnd - read);
    std::memmove(xml + write, xml + read, decoded);
    write += decoded;
    read = textEnd;
    if (!open) break;
    const char* close = static_cast<const char*>(std::memchr(xml + read, '>', size - read));
    size_t tagEnd = close ? static_cast<size_t>(close - xml) + 1 : size;
    std::memmove(xml + write, xml + read, tagEnd - read);
    write += tagEnd - read;
    read = tagEnd;
  }
  return write;
}

QueryResult LoadQueryResult(std::string_view xml, std::string_view sql) {
  QueryResult result;
  pugi::xml_parse_result parsed;
  if (xml.find("_x") == std::string_view::npos) {
    parsed = result.doc_->load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8);
  } else {
    // The document owns the decoded copy.
    void* copy = pugi::get_memory_allocation_function()(xml.size() ? xml.size() : 1);
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, xml.data(), xml.size());
    size_t size = DecodeQueryText(static_cast<char*>(copy), xml.size());
    // pugixml takes the buffer over and frees it with its own deallocation function, hence the
    // matching allocation above; nothing is released here.
    parsed = result.doc_->load_buffer_inplace_own(copy, size, kParseOptions, pugi::encoding_utf8);
  }
  if (!parsed) Raise(1, "XML parse Error (" + std::string(sql) + ")");
  result.data_ = result.doc_->select_node("//Data").node();
  return result;
}

QueryResult QueryXML(std::string_view sql) {
  std::string xml = Repository().SQLQuery(std::string(sql));
  return LoadQueryResult(xml, sql);
}

pugi::xml_node FindChildElement(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element && valdo::text::EqualsNoCase(child.name(), name)) return child;
  return {};
}

std::string GetPackageSubtreeIDList(std::string_view packageIds, int16_t limit) {
  std::vector<int64_t> frontier = ParseIdList(packageIds);
  // Holds the given IDs too, so a cycle leading back to a starting package adds nothing. Starting
  // from "1" with children 2 and 3, the result grows to "1,2,3" and the next query asks for the
  // children of 2 and 3 only.
  std::unordered_set<int64_t> seen(frontier.begin(), frontier.end());
  std::string result(packageIds);
  while (!frontier.empty()) {
    std::string sql = "select Package_ID from t_package where Parent_ID in (" + JoinIds(frontier) + ")";
    frontier.clear();
    // Stays outside the try: a failing call reaches the caller, while only a failure to load the
    // answer ends the walk quietly.
    std::string xml = Repository().SQLQuery(sql);
    QueryResult rows;
    try {
      rows = LoadQueryResult(xml, sql);
    } catch (const valdo::com::Error&) {
      break;  // an answer that does not parse ends the walk
    }
    for (pugi::xml_node row : rows.Data().children()) {
      int64_t id = 0;
      if (ParseId(row.first_child().text().get(), id) && seen.insert(id).second) frontier.push_back(id);
    }
    if (!frontier.empty()) result += "," + JoinIds(frontier);
    // Counts characters, not IDs, and only after a whole level was added: with limit 4, "1,2,3"
    // has 5 and ends the walk uncut.
    if (limit != 0 && static_cast<int64_t>(result.size()) > limit) break;
  }
  return result;
}

}  // namespace tessaly::GlobalFunctions
