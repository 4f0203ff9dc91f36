/*
 * Recognises project strings that lead to a database server and turns them into a ServerAddress.
 * Such a string has a repository name, the mark " --- " and, somewhere after it, "Connect=" with a
 * list of items. ParseServerProjectString cuts out these two parts and hands them to
 * ParseConnectText, which splits the list, checks that the server is PostgreSQL and picks the
 * address from the items. A string that cannot be used ends in Refuse, which throws StorageError
 * with the code kServerBadString and names the repository; no connection is attempted here.
 */
#include "modeltool/storage/server.h"

#include <strings.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "modeltool/storage/database.h"
#include "platform/text/connectionstring.h"

namespace valdo::modeltool::storage {
namespace {

constexpr std::string_view kServerMark = " --- ";
// Searched for in exactly this spelling, unlike the keys of the items behind it, which are
// compared without regard to case.
constexpr std::string_view kConnectItem = "Connect=";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool Same(std::string_view a, std::string_view b) {
  // The sizes are compared first because a string_view need not end in a zero byte: strncasecmp
  // then reads no further than both views reach.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool Contains(std::string_view text, std::string_view part) {
  // Adding to i instead of subtracting the sizes keeps the unsigned arithmetic from wrapping when
  // part is longer than text.
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (Same(text.substr(i, part.size()), part)) return true;
  return false;
}

struct Item {
  std::string key;
  std::string value;
};

// Items "key=value" separated by ";"; a value in double quotes (a doubled quote inside standing
// for one) or in braces may hold ";".
std::vector<Item> SplitItems(std::string_view text) {
  std::vector<Item> items;
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    size_t semi = text.find(';', i);
    // A piece without "=" is skipped. In "abc;Port=5433" the ";" at 3 comes before the "=" at 8,
    // so reading goes on at 4.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      i = semi == std::string_view::npos ? text.size() : semi + 1;
      continue;
    }
    Item item{std::string(Trim(text.substr(i, eq - i))), {}};
    size_t v = eq + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    size_t end;
    if (v < text.size() && text[v] == '"') {
      valdo::text::FieldText quoted = valdo::text::ReadFieldValue(text, v);
      item.value = std::move(quoted.value);
      end = quoted.end < text.size() ? quoted.end : std::string_view::npos;
    } else if (v < text.size() && text[v] == '{') {
      size_t closeAt = text.find('}', v + 1);
      // Without a closing brace the value runs to the end of the text. "Driver={A;B};Port=5433"
      // gives "A;B", since the search for the next ";" starts at the brace.
      if (closeAt == std::string_view::npos) closeAt = text.size();
      item.value = std::string(text.substr(v + 1, closeAt - v - 1));
      end = text.find(';', closeAt);
    } else {
      end = text.find(';', v);
      item.value = std::string(Trim(text.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v)));
    }
    items.push_back(std::move(item));
    i = end == std::string_view::npos ? text.size() : end + 1;
  }
  return items;
}

// The order of the items decides, not that of the keys: "Host=a;Server=b" gives "a". An item with
// an empty value is found, and differs from nullopt.
std::optional<std::string> Find(const std::vector<Item>& items, std::initializer_list<std::string_view> keys) {
  for (const Item& item : items)
    for (std::string_view key : keys)
      if (Same(item.key, key)) return item.value;
  return std::nullopt;
}

[[noreturn]] void Refuse(const std::string& text) { throw StorageError(kServerBadString, text); }

std::string Repo(std::string_view repository) {
  return repository.empty() ? std::string("the server repository")
                            : "the repository \"" + std::string(repository) + "\"";
}

}  // namespace

// Leaves out user and password, so the text can be shown in messages.
std::string ServerAddress::Describe() const {
  std::string server = host + (port.empty() ? "" : ":" + port);
  return "database \"" + database + "\" on server \"" + server + "\"";
}

bool IsServerProjectString(std::string_view projectString) {
  return projectString.find(kServerMark) != std::string_view::npos;
}

ServerAddress ParseServerProjectString(std::string_view projectString) {
  size_t mark = projectString.find(kServerMark);
  if (mark == std::string_view::npos) Refuse("The project string names no database server.");
  std::string_view repository = Trim(projectString.substr(0, mark));
  size_t connect = projectString.find(kConnectItem, mark);
  if (connect == std::string_view::npos)
    Refuse("The connection string of " + Repo(repository) + " has no item \"Connect=\"; it cannot be opened.");
  return ParseConnectText(projectString.substr(connect + kConnectItem.size()), repository);
}

ServerAddress ParseConnectText(std::string_view connect, std::string_view repository) {
  std::vector<Item> items = SplitItems(connect);
  std::optional<std::string> provider = Find(items, {"Provider"});
  std::optional<std::string> driver = Find(items, {"Driver"});
  // MSDASQL is the general bridge to ODBC drivers, so the driver decides there, as it does when no
  // provider is named. With another provider the driver is not considered.
  bool postgres = (provider && Contains(*provider, "postgres")) ||
                  ((!provider || Contains(*provider, "MSDASQL")) && driver && Contains(*driver, "postgres"));
  if (!postgres) {
    if (!provider && !driver)
      Refuse("The connection string of " + Repo(repository) +
             " names no provider (item \"Provider=\"); only PostgreSQL servers can be opened here.");
    std::string named = provider ? "the provider \"" + *provider + "\" (item \"Provider=\")"
                                 : "the driver \"" + *driver + "\" (item \"Driver=\")";
    Refuse(Repo(repository) + " is on a server of another kind: " + named +
           " is not PostgreSQL; only PostgreSQL servers can be opened here.");
  }
  ServerAddress a;
  a.repository = std::string(repository);
  a.host = Find(items, {"Data Source", "Server", "Host", "Address"}).value_or("");
  a.port = Find(items, {"Port"}).value_or("");
  if (!a.host.empty() && a.host.front() != '/') {
    // "dbhost:5433" and "dbhost,5433" both become host "dbhost" and port "5433". A host that
    // starts with "/" is a socket directory and is not split.
    size_t sep = a.host.find_last_of(":,");
    if (sep != std::string::npos && a.port.empty()) {
      a.port = a.host.substr(sep + 1);
      a.host.resize(sep);
    }
  }
  a.database = Find(items, {"Database", "Initial Catalog", "Location"}).value_or("");
  a.user = Find(items, {"User ID", "UID", "User Name"}).value_or("");
  if (auto password = Find(items, {"Password", "PWD"})) {
    a.password = *password;
    // Tells an empty password that was given from none at all.
    a.hasPassword = true;
  }
  // Checked after the port was split off, so ":5433" is refused too.
  if (a.host.empty())
    Refuse("The connection string of " + Repo(repository) + " names no server (item \"Data Source=\").");
  if (a.database.empty())
    Refuse("The connection string of " + Repo(repository) + " names no database (item \"Database=\").");
  return a;
}

}  // namespace valdo::modeltool::storage
