/*
 * Lets code written for SQLite run on a PostgreSQL server. Translator walks once over a statement,
 * copies literals and comments untouched and rewrites names, parameters and a few words;
 * TranslateForServer adds what a single statement needs, such as the clause that returns a new
 * key. Schema() builds the server's tables from SchemaSql on first use and keeps two maps, the
 * declared spelling of names and the numbered key of a table. SpelledColumnName goes the other way
 * and turns the server's lower-case column names into those SQLite would give.
 */
#include "modeltool/storage/server_sql.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "modeltool/storage/schema.h"

namespace valdo::modeltool::storage {
namespace {

// The cast is needed because isalpha and its relatives are undefined for negative values, which a
// plain char can have for bytes outside ASCII.
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsPlainWord(std::string_view s) {
  if (s.empty() || !IsWordStart(s[0])) return false;
  for (char c : s)
    if (!IsWordChar(c) || c == '$') return false;
  return true;
}

// Reserved on the server, so the schema keeps them quoted in this spelling.
bool StaysQuoted(std::string_view name) {
  // Compared with case, because a quoted name keeps its case on the server: "Constraint" and
  // "constraint" would be two columns. A new schema column whose name PostgreSQL reserves has to
  // be added here.
  return name == "Constraint" || name == "Default" || name == "User";
}

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Gives the position after the closing quote, or the end of the text when there is none. For
// 'it''s' the pair at 3 and 4 is stepped over and the result is 7.
size_t LiteralEnd(std::string_view s, size_t i) {
  // s[i] is the opening quote; a doubled quote stays inside.
  for (++i; i < s.size(); ++i) {
    if (s[i] != '\'') continue;
    if (i + 1 < s.size() && s[i + 1] == '\'') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return s.size();
}

struct NumberedKey {
  std::string table;
  std::string column;
};

// The spellings keep the first form met in the schema. "value" leads to "Value" from
// t_objectproperties, although later tag tables write VALUE.
struct ServerSchema {
  std::string sql;
  std::unordered_map<std::string, std::string> spellings;
  std::unordered_map<std::string, std::string> keyOfTable;  // lower-case table -> key column
};

// Good for one run, which moves the result out. It holds just a view of the SQL, so that text must
// outlive it. In a script "?" is copied as it stands.
class Translator {
 public:
  Translator(std::string_view sql, bool script) : sql_(sql), script_(script) {}

  ServerStatementText run();
  const std::vector<std::string>& firstWords() const { return firstWords_; }
  bool hasReturning() const { return returning_; }

 private:
  void word(size_t& i);
  void quotedName(size_t& i, char close);
  void afterLike(size_t& i);
  void parameter(size_t& i);
  // Both maps go from the lower-case form, which the server reports for unquoted names, to the
  // first spelling in the query. A name right after "as" is entered as an alias as well.
  void note(std::string_view spelled) {
    std::string lower = Lower(spelled);
    if (afterAs_) out_.aliases.emplace(lower, std::string(spelled));
    out_.spellings.emplace(std::move(lower), std::string(spelled));
  }

  std::string_view sql_;
  bool script_;
  ServerStatementText out_;
  std::vector<std::string> firstWords_;
  bool returning_ = false;
  bool afterAs_ = false;
  int next_ = 0;
};

ServerStatementText Translator::run() {
  std::string& o = out_.text;
  o.reserve(sql_.size() + 32);
  size_t i = 0;
  while (i < sql_.size()) {
    char c = sql_[i];
    // Literals and comments are copied whole, so a "?" or the word like inside them is not taken
    // for SQL.
    if (c == '\'') {
      size_t end = LiteralEnd(sql_, i);
      o.append(sql_.substr(i, end - i));
      i = end;
    } else if (c == '"' || c == '`') {
      quotedName(i, c);
    } else if (c == '[') {
      quotedName(i, ']');
    } else if (c == '-' && i + 1 < sql_.size() && sql_[i + 1] == '-') {
      size_t end = sql_.find('\n', i);
      if (end == std::string_view::npos) end = sql_.size();
      o.append(sql_.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < sql_.size() && sql_[i + 1] == '*') {
      size_t end = sql_.find("*/", i + 2);
      end = end == std::string_view::npos ? sql_.size() : end + 2;
      o.append(sql_.substr(i, end - i));
      i = end;
    } else if (c == '?' && !script_) {
      parameter(i);
    } else if (c == '=' && i + 1 < sql_.size() && sql_[i + 1] == '=') {
      o += '=';
      i += 2;
    } else if (IsWordStart(c)) {
      word(i);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < sql_.size() && (IsWordChar(sql_[i]) || sql_[i] == '.')) o += sql_[i++];
    } else {
      o += c;
      ++i;
    }
  }
  if (!firstWords_.empty()) {
    const std::string& first = firstWords_[0];
    out_.readOnly = first == "select" || first == "with" || first == "values" || first == "explain";
  }
  return std::move(out_);
}

void Translator::word(size_t& i) {
  size_t start = i;
  while (i < sql_.size() && IsWordChar(sql_[i])) ++i;
  std::string_view w = sql_.substr(start, i - start);
  std::string lower = Lower(w);
  // TranslateForServer looks among these for "into" and the table after it. Lower case makes
  // "INSERT INTO T_Object" match the keys of the schema map.
  if (firstWords_.size() < 6) firstWords_.push_back(lower);
  if (lower == "returning") returning_ = true;
  std::string& o = out_.text;
  // SQLite's like ignores the case of ASCII letters, the server's does not; ilike restores that.
  if (lower == "like") {
    o += "ilike";
    afterLike(i);
    return;
  }
  // Requiring the bracket leaves a column named instr or ifnull alone. strpos takes its arguments
  // in the same order as instr and also gives 0 for no match.
  bool call = SkipBlanks(sql_, i) < sql_.size() && sql_[SkipBlanks(sql_, i)] == '(';
  if (call && lower == "instr") {
    o += "strpos";
  } else if (call && lower == "ifnull") {
    o += "coalesce";
  } else if (lower == "rowid") {
    // The row's place in the table: the order rows were written in, as long as none moved.
    o += "ctid";
  } else {
    o.append(w);
    note(w);
  }
  afterAs_ = lower == "as";
}

void Translator::quotedName(size_t& i, char close) {
  size_t end = sql_.find(close, i + 1);
  if (end == std::string_view::npos) end = sql_.size();
  std::string_view name = sql_.substr(i + 1, end - i - 1);
  std::string& o = out_.text;
  // Dropping the quotes lets the server fold the name to lower case, as it did when the tables
  // were created. With quotes, "Version" would be looked up in that exact case and not be found.
  // Names with blanks or other signs must stay quoted; backquotes and square brackets become
  // double quotes.
  if (IsPlainWord(name) && !StaysQuoted(name)) {
    o.append(name);
  } else {
    o += '"';
    o.append(name);
    o += '"';
  }
  note(name);
  afterAs_ = false;
  if (firstWords_.size() < 6) firstWords_.push_back(Lower(name));
  i = end < sql_.size() ? end + 1 : end;
}

// "?" takes the next number, "?N" the number N (as in SQLite).
void Translator::parameter(size_t& i) {
  ++i;
  size_t start = i;
  while (i < sql_.size() && std::isdigit(static_cast<unsigned char>(sql_[i]))) ++i;
  // A plain "?" continues after the highest number so far: "?2, ?" becomes "$2, $3".
  int number = i > start ? std::atoi(std::string(sql_.substr(start, i - start)).c_str()) : ++next_;
  if (i > start) next_ = std::max(next_, number);
  out_.parameters = std::max(out_.parameters, number);
  // Numbers left out keep 25, used ones become 0. A statement with "?3" alone has three parameters
  // and unused holds 25, 25, 0.
  if (out_.unused.size() < static_cast<size_t>(number)) out_.unused.resize(number, 25);
  out_.unused[number - 1] = 0;
  out_.text += '$';
  out_.text += std::to_string(number);
}

// SQLite's like has no escape character; the server's takes "\" unless told otherwise. The
// pattern is a literal or a parameter almost always; an expression keeps the server's default.
void Translator::afterLike(size_t& i) {
  // Called when "ilike" has just been written. "Name like ?" ends as "Name ilike $1 escape ''",
  // where the empty text switches escaping off.
  std::string& o = out_.text;
  size_t at = SkipBlanks(sql_, i);
  o.append(sql_.substr(i, at - i));
  i = at;
  if (i >= sql_.size()) return;
  if (sql_[i] == '\'') {
    size_t end = LiteralEnd(sql_, i);
    o.append(sql_.substr(i, end - i));
    i = end;
  } else if (sql_[i] == '?' && !script_) {
    parameter(i);
  } else {
    return;
  }
  size_t next = SkipBlanks(sql_, i);
  // The pattern goes on, as in "? || '%'": an escape clause put here would cut the expression in
  // two.
  if (next < sql_.size() && (sql_[next] == '|' || sql_[next] == '+')) return;
  // The query has its own escape clause, and a second one would be a syntax error.
  if (Lower(sql_.substr(next, 6)) == "escape" &&
      (next + 6 >= sql_.size() || !IsWordChar(sql_[next + 6])))
    return;
  o += " escape ''";
}

// SQLite integers have up to 64 bits, hence bigint. The column arrives as the schema writes it,
// with its quotes, which is why timestamp is compared in quotes. Other types, such as numeric,
// pass unchanged.
std::string TypeFor(const std::string& column, const std::string& type) {
  std::string t = Lower(type);
  if (t == "integer") return "bigint";
  if (t == "real") return "double precision";
  if (t == "blob") return "bytea";
  if (t == "text") {
    std::string c = Lower(column);
    if (c == "createddate" || c == "modifieddate" || c == "\"timestamp\"")
      return "timestamp(0)";
  }
  return type;
}

// SQLite's schema with the server's types; the numbered keys get their triggers after it.
ServerSchema MakeServerSchema() {
  ServerSchema schema;
  std::istringstream lines(SchemaSql());
  std::string converted;
  std::vector<NumberedKey> keys;
  std::string table;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("create table ", 0) == 0) {
      table = line.substr(13, line.find(' ', 13) - 13);
      schema.spellings.emplace(Lower(table), table);
    } else if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
      std::istringstream words(line);
      std::string column, type;
      words >> column >> type;
      // Lines for a key or a unique rule over several columns start with these words and hold no
      // column.
      if (column != "primary" && column != "unique" && !type.empty()) {
        std::string bare = column;
        if (bare.front() == '"') bare = bare.substr(1, bare.size() - 2);
        schema.spellings.emplace(Lower(bare), bare);
        // The search starts behind the column name, so that a name containing the type's word does
        // not mislead it.
        std::string rest = line.substr(line.find(type, 2 + column.size()) + type.size());
        constexpr std::string_view kAuto = " primary key autoincrement";
        if (rest.rfind(kAuto, 0) == 0) {
          // "  Object_ID integer primary key autoincrement," becomes "  Object_ID bigint primary
          // key,", and the key is remembered for its sequence and trigger.
          keys.push_back({Lower(table), Lower(bare)});
          schema.keyOfTable[Lower(table)] = Lower(bare);
          rest = " primary key" + rest.substr(kAuto.size());
        }
        // The time of the insert, as the file's engine gives it, is the server's own.
        constexpr std::string_view kFileNow = "(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))";
        if (size_t at = rest.find(kFileNow); at != std::string::npos) rest.replace(at, kFileNow.size(), "localtimestamp(0)");
        std::string comma;
        if (type.back() == ',') {
          type.pop_back();
          comma = ",";
        }
        line = "  " + column + " " + TypeFor(column, type) + comma + rest;
      }
    }
    converted += line;
    converted += '\n';
  }
  // Runs while the static in Schema() is still being built, so the script translation must not
  // call Schema() itself.
  schema.sql = TranslateScriptForServer(converted);
  // Appended after the translation, so it is written in the server's own SQL. The trigger fills a
  // null key before the not-null check. A key given by the caller moves the sequence up: after key
  // 10 the next is 11, while a 3 inserted then changes nothing. On a new sequence is_called is
  // false, last_value - 1 is 0, and a first key of 1 already counts.
  for (const NumberedKey& k : keys) {
    const std::string seq = k.table + "_" + k.column + "_seq";
    const std::string fn = "tl_number_" + k.table;
    schema.sql += "create sequence " + seq + ";\n";
    schema.sql += "create function " + fn +
                  "() returns trigger language plpgsql as $$ begin\n"
                  "  if new." + k.column + " is null then new." + k.column + " := nextval('" + seq +
                  "');\n"
                  "  elsif new." + k.column + " >= (select case when is_called then last_value else "
                  "last_value - 1 end from " + seq + ") then perform setval('" + seq + "', new." +
                  k.column + ");\n"
                  "  end if;\n  return new;\nend $$;\n";
    schema.sql += "create trigger " + fn + " before insert on " + k.table +
                  " for each row execute function " + fn + "();\n";
  }
  return schema;
}

const ServerSchema& Schema() {
  static const ServerSchema schema = MakeServerSchema();
  return schema;
}

// Whether the word at i (a word start) is the keyword.
bool KeywordAt(std::string_view s, size_t i, std::string_view keyword) {
  // Matches whole words: "from" is not found in "fromDate". The keyword must be passed in lower
  // case.
  if (i + keyword.size() > s.size() || (i > 0 && IsWordChar(s[i - 1]))) return false;
  if (Lower(s.substr(i, keyword.size())) != keyword) return false;
  return i + keyword.size() == s.size() || !IsWordChar(s[i + keyword.size()]);
}

// Per column of a query's first select list, the text of an item that is an expression
// without a name of its own (SQLite names such a column by that text; the server by the
// function, or "?column?"); empty for a plain or aliased column. Nothing when the list has a
// star, whose columns the text cannot count.
std::vector<std::string> UnnamedExpressions(std::string_view sql) {
  std::vector<std::string> items;
  size_t start = std::string_view::npos;
  int depth = 0;
  auto close = [&](size_t end) {
    std::string_view item = sql.substr(start, end - start);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
    items.emplace_back(item);
  };
  for (size_t i = 0; i < sql.size();) {
    char c = sql[i];
    if (c == '\'') {
      i = LiteralEnd(sql, i);
    } else if (c == '"' || c == '[' || c == '`') {
      size_t end = sql.find(c == '[' ? ']' : c, i + 1);
      i = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (c == '(') {
      ++depth, ++i;
    } else if (c == ')') {
      --depth, ++i;
    } else if (depth == 0 && start != std::string_view::npos && c == ',') {
      close(i);
      start = ++i;
    } else if (IsWordStart(c)) {
      size_t end = i;
      while (end < sql.size() && IsWordChar(sql[end])) ++end;
      // Brackets are counted so that a select inside a "with" part or a subquery does not start
      // the list.
      if (depth == 0 && start == std::string_view::npos && KeywordAt(sql, i, "select")) {
        start = SkipBlanks(sql, end);
        for (std::string_view quantifier : {"distinct", "all"})
          if (KeywordAt(sql, start, quantifier)) start = SkipBlanks(sql, start + quantifier.size());
      } else if (depth == 0 && start != std::string_view::npos) {
        for (std::string_view ends : {"from", "where", "group", "order", "limit", "union", "except", "intersect"})
          if (KeywordAt(sql, i, ends)) {
            close(i);
            start = std::string_view::npos;
            // Ends the scan, as just the first list names the result's columns.
            i = sql.size();
            break;
          }
      }
      if (i < sql.size()) i = end;
    } else {
      ++i;
    }
  }
  // A query without "from" ends its list with the text.
  if (start != std::string_view::npos && start < sql.size()) close(sql.size());
  std::vector<std::string> out;
  for (const std::string& item : items) {
    // An empty result makes SpelledColumnName go by names alone. "count(*)" does not count as a
    // star.
    if (item == "*" || (item.size() > 2 && item.compare(item.size() - 2, 2, ".*") == 0)) return {};
    // A name of its own: a column (perhaps qualified, perhaps quoted in any of the three
    // ways), or an alias after the expression.
    auto nameChar = [](char ch) { return IsWordChar(ch) || ch == '"' || ch == '[' || ch == ']' || ch == '`'; };
    size_t last = item.size();
    while (last > 0 && nameChar(item[last - 1])) --last;
    bool plain = true;
    for (char ch : item) plain = plain && (nameChar(ch) || ch == '.');
    bool aliased = last > 0 && last < item.size() && std::isspace(static_cast<unsigned char>(item[last - 1]));
    // "o.Name" and "count(*) as n" give an empty entry, "count(*)" gives its own text. The entries
    // stay in step with the column numbers.
    out.push_back(plain || aliased ? std::string() : item);
  }
  return out;
}

}  // namespace

ServerStatementText TranslateForServer(std::string_view sql) {
  Translator t(sql, false);
  ServerStatementText out = t.run();
  // Uses the SQL as it came, because SQLite names such a column by the original text and not by
  // the translated one.
  if (out.readOnly) out.unnamedExpressions = UnnamedExpressions(sql);
  const std::vector<std::string>& w = t.firstWords();
  // "insert into t_package (Name) values (?);" ends as "values ($1) returning package_id", which
  // hands back the number the trigger assigned. Tables without a numbered key, such as t_xref, and
  // inserts with a returning of their own stay as they are.
  if (!w.empty() && w[0] == "insert" && !t.hasReturning()) {
    size_t into = 1;
    while (into < w.size() && w[into] != "into") ++into;
    if (into + 1 < w.size()) {
      auto key = Schema().keyOfTable.find(w[into + 1]);
      if (key != Schema().keyOfTable.end()) {
        std::string& text = out.text;
        size_t end = text.size();
        while (end > 0 && (text[end - 1] == ';' || std::isspace(static_cast<unsigned char>(text[end - 1])))) --end;
        text.resize(end);
        text += " returning " + key->second;
        out.returnedKey = key->second;
      }
    }
  }
  return out;
}

std::string TranslateScriptForServer(std::string_view sql) { return Translator(sql, true).run().text; }

const std::string& ServerSchemaSql() { return Schema().sql; }

// Gives 1 or 0 for a name in the current schema. A table on which the user has no right counts as
// missing, so CheckSchema reports it that way.
const char* const kServerTableCountSql =
    "select count(*) from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
    "where n.nspname = current_schema() and c.relname = ? and c.relkind in ('r', 'p', 'v', 'f') and "
    "(pg_has_role(c.relowner, 'USAGE') or "
    "has_table_privilege(c.oid, 'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') or "
    "has_any_column_privilege(c.oid, 'SELECT, INSERT, UPDATE, REFERENCES'))";

const std::string& SchemaSpelling(const std::string& lowerName) {
  // Lets an unknown name return a reference that stays valid; callers test for the empty text.
  static const std::string none;
  auto it = Schema().spellings.find(lowerName);
  return it == Schema().spellings.end() ? none : it->second;
}

// The order decides. For "count(*) as Total" the server says "total" and the alias gives "Total";
// without the alias it says "count" and the position gives "count(*)". Only then does the schema
// turn "object_id" into "Object_ID", followed by the query's own spelling. A quoted alias such as
// "Row Count" matches nothing and comes back unchanged.
std::string SpelledColumnName(const ServerStatementText& statement, int column, const char* serverName) {
  // As SQLite names them: an alias as the query writes it, a column as the schema declares it,
  // an expression as the query writes it.
  std::string name = serverName ? serverName : "";
  auto alias = statement.aliases.find(name);
  if (alias != statement.aliases.end()) return alias->second;
  if (column >= 0 && static_cast<size_t>(column) < statement.unnamedExpressions.size() &&
      !statement.unnamedExpressions[column].empty())
    return statement.unnamedExpressions[column];
  const std::string& schema = SchemaSpelling(name);
  if (!schema.empty()) return schema;
  auto own = statement.spellings.find(name);
  return own != statement.spellings.end() ? own->second : name;
}

}  // namespace valdo::modeltool::storage
