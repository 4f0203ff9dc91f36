/*
 * Reads and writes the option texts of t_genopt and turns them into dictionaries. GetCollection
 * fetches a text and hands it to one of two parsers by format; SetCollection stores a text as
 * given. Both work on a direct connection when they get one and otherwise through the tool's
 * repository, and both log a failure before passing it on. LongEntry reads a number out of a
 * filled dictionary.
 */
#include "refdata/optiontexts.h"

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "refdata/querypaths.h"
#include "refdata/splittext.h"

namespace tessaly {

namespace {

// Logs the failure being handled with the operation's prefix; the caller rethrows it.
void LogPassedOn(std::string_view where) { WriteErrorLine(where, CurrentFailure()); }

}  // namespace

// An entry counts only with both a name and a colour: "sName=Open,sColor=255;" sets Open to 255,
// while "sName=Open;" is dropped. A name met again takes the later colour.
void ConvertCollection(std::string_view text, TextDictionary& dictionary) {
  for (std::string_view entry : SplitText(text, ";")) {
    std::string name, colour;
    for (std::string_view part : SplitText(entry, ",")) {
      std::vector<std::string_view> pieces = SplitText(part, "=");
      if (pieces.size() < 2 || pieces[1].empty()) continue;
      if (pieces[0] == "sName") name = pieces[1];
      if (pieces[0] == "sColor") colour = pieces[1];
    }
    if (!name.empty() && !colour.empty()) dictionary[name] = colour;
  }
}

void ConvertCollection2(std::string_view text, TextDictionary& dictionary) {
  for (std::string_view entry : SplitText(text, ";")) {
    if (entry.empty()) continue;
    std::vector<std::string_view> pieces = SplitText(entry, "=");
    // An entry without "=" is dropped, but "k=" is kept with an empty value, unlike in
    // ConvertCollection.
    if (pieces.size() < 2) continue;
    dictionary[std::string(pieces[0])] = std::string(pieces[1]);
  }
}

void GetCollection(DbConnection* connection, std::string_view key, TextDictionary& dictionary, int format,
                   LastError& last) {
  try {
    std::string text;
    if (connection) {
      ResultRows rows = DirectRows(
          *connection, "select " + GlobalFunctions::QuoteColumnName("Option") + " from t_genopt where appliesto = ?",
          {std::string(key)});
      // No row or a null value leaves the text empty, which adds no entry; what the dictionary
      // already held stays.
      if (!rows.rows.empty() && rows.rows.front().front()) text = *rows.rows.front().front();
    } else {
      ResultRows rows =
          ToolRows("select [Option] from t_genopt where appliesto = " + SqlLiteral(key), {""}, last);
      if (!rows.rows.empty()) text = TextOf(rows.rows.front().front());
    }
    if (format == StatusColourText)
      ConvertCollection(text, dictionary);
    else
      ConvertCollection2(text, dictionary);
  } catch (...) {
    LogPassedOn("RefInfo::GetCollection");
    throw;
  }
}

void SetCollection(DbConnection* connection, std::string_view key, const std::string& text, LastError& last) {
  if (!connection) {
    try {
      // The row is looked up first to choose between update and insert.
      ResultRows rows =
          ToolRows("select [Option] from t_genopt where AppliesTo = " + SqlLiteral(key), {""}, last);
      if (!rows.rows.empty())
        Repository().Execute("update t_genopt set [Option] = " + SqlLiteral(text) + " where AppliesTo = " + SqlLiteral(key));
      else
        Repository().Execute("insert into t_genopt (AppliesTo, [Option]) values (" + SqlLiteral(key) + ", " +
                             SqlLiteral(text) + ")");
    } catch (...) {
      LogPassedOn("RefInfo::SetCollection");
      throw;
    }
    return;
  }
  std::string option = GlobalFunctions::QuoteColumnName("Option");
  try {
    DbTransaction transaction(*connection);
    int affected = connection->Execute("update t_genopt set " + option + " =? where AppliesTo = ?",
                                       {text, std::string(key)});
    // No row updated means the key is new, so it is inserted in the same transaction; Commit is
    // reached only once one of the two statements has affected a row.
    if (affected == 0) {
      affected = connection->Execute("insert into t_genopt(AppliesTo, " + option + ") values(?, ?)",
                                     {std::string(key), text});
      if (affected == 0) {
        TraceLog("RefInfo::SetCollection Error [Can't Insert t_genopt.]");
        Raise(999, "Can't Insert t_genopt.");
      }
    }
    transaction.Commit();
  } catch (...) {
    LogPassedOn("RefInfo::SetCollection");
    throw;
  }
}

// A missing key gives 0 in both modes; lenient also turns a text that ToLong refuses into 0
// instead of raising.
int32_t LongEntry(const TextDictionary& dictionary, const std::string& key, bool lenient) {
  auto found = dictionary.find(key);
  if (found == dictionary.end()) return 0;
  if (!lenient) return ToLong(found->second);
  try {
    return ToLong(found->second);
  } catch (const valdo::com::Error&) {
    return 0;
  }
}

}  // namespace tessaly
