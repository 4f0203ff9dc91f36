#include "manager/queryxml.h"

#include <charconv>
#include <unordered_set>
#include <vector>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "platform/text/utf.h"

namespace tessaly::GlobalFunctions {

namespace {

// Whitespace-only column values are data, not layout (the answers have no layout).
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// A decimal integer with nothing around it.
bool ParseId(std::string_view text, int64_t& id) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  return ec == std::errc() && end == text.data() + text.size();
}

std::vector<int64_t> ParseIdList(std::string_view list) {
  std::vector<int64_t> ids;
  size_t start = 0;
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

QueryResult::QueryResult() : doc_(std::make_unique<pugi::xml_document>()) {}
QueryResult::QueryResult(QueryResult&&) noexcept = default;
QueryResult& QueryResult::operator=(QueryResult&&) noexcept = default;
QueryResult::~QueryResult() = default;

QueryResult LoadQueryResult(std::string_view xml, std::string_view sql) {
  QueryResult result;
  pugi::xml_parse_result parsed = result.doc_->load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8);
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
  std::unordered_set<int64_t> seen(frontier.begin(), frontier.end());
  std::string result(packageIds);
  while (!frontier.empty()) {
    std::string sql = "select Package_ID from t_package where Parent_ID in (" + JoinIds(frontier) + ")";
    frontier.clear();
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
    if (limit != 0 && static_cast<int64_t>(result.size()) > limit) break;
  }
  return result;
}

}  // namespace tessaly::GlobalFunctions
