/*
 * Keeps the running number of one element type in the notes text of its 'Autocount' row in
 * t_trxtypes. Init must come first, as it sets the element type that selects the row and the
 * defaults used when there is none. Reading parses the notes into the fields, and writing turns
 * all the fields back into one text. Both go over a direct connection with bound values or,
 * without one, through the tool's repository with quoted SQL. CountUP joins the two around a draw,
 * so each call reads the row afresh.
 */
#include "idcounter/tlidcounter.h"

#include "connection/dbconnection.h"
#include "idcounter/drawconnection.h"
#include "idcounter/toolquery.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "refdata/countertext.h"

namespace tessaly {

namespace {

// The row's filter; the element type enters bound or escaped.
constexpr const char* kRowFilter = " from t_trxtypes where description = 'Autocount' and trx = ";
constexpr const char* kDefaultSuffix = " - ";

// For the repository route, which takes finished SQL text and has no bound parameters.
std::string Quoted(const std::string& text) { return "'" + GlobalFunctions::EscapeSQLString(text) + "'"; }

// Only the number 1 switches a flag on; "0" or "2" leaves it off.
bool ActiveFlag(const std::string& value) { return com::Variant(value).ToInt32() == 1; }

}  // namespace

// Touches no database. The defaults are merely remembered: until the counter is read, the prefix
// is empty and the counter inactive, even when defaultActive is true.
bool TLIDCounter::Init(const std::string& elementType, const std::string& defaultPrefix, bool defaultActive) {
  prefix_.clear();
  counter_ = kFirstCounter;
  suffix_.clear();
  active_ = false;
  prefixA_.clear();
  counterA_.clear();
  suffixA_.clear();
  activeA_ = false;
  elementType_ = elementType;
  defaultPrefix_ = defaultPrefix;
  defaultActive_ = defaultActive;
  return true;
}

// A missing row and a row with empty notes both give an empty text, which ApplyNotes takes as the
// signal to use the defaults.
std::string TLIDCounter::ReadNotes(DbConnection* connection) {
  if (connection) {
    DbConnection::Recordset rows = connection->Open(std::string("select notes") + kRowFilter + "?", {elementType_});
    return rows.Next() ? rows.Text(0) : std::string();
  }
  bool parsed = false;
  GlobalFunctions::QueryResult answer = ToolQuery(std::string("select notes") + kRowFilter + Quoted(elementType_), parsed);
  pugi::xml_node row = answer ? answer.Data().first_child() : pugi::xml_node();
  return row.first_child() ? row.first_child().text().get() : std::string();
}

// Reads texts such as "prefix=REQ;suffix= - ;counter=005;active=1;". A key that does not occur
// leaves its field as it was, and the defaults never touch the fields ending in A.
void TLIDCounter::ApplyNotes(const std::string& notes) {
  TraceLog("TLIDCounter::GetNowCount = [" + notes + "]");
  if (notes.empty()) {
    prefix_ = defaultPrefix_;
    suffix_ = kDefaultSuffix;
    counter_ = kFirstCounter;
    active_ = defaultActive_;
    TraceLog("TLIDCounter::GetNowCount is DEFAULT settings [" + defaultPrefix_ + "]");
    return;
  }
  // The text after the last ";" (empty in a written text) is never read.
  for (size_t start = 0, end; (end = notes.find(';', start)) != std::string::npos; start = end + 1) {
    std::string piece = notes.substr(start, end - start);
    size_t eq = piece.find('=');
    // Without a "=", eq is npos and the whole piece becomes the key. The split is at the first
    // "=", so further ones stay part of the value.
    std::string key = piece.substr(0, eq);
    std::string* text = key == "prefix"      ? &prefix_
                        : key == "suffix"    ? &suffix_
                        : key == "counter"   ? &counter_
                        : key == "prefix_a"  ? &prefixA_
                        : key == "suffix_a"  ? &suffixA_
                        : key == "counter_a" ? &counterA_
                                             : nullptr;
    bool* flag = key == "active" ? &active_ : key == "active_a" ? &activeA_ : nullptr;
    // Unknown keys are passed over before the check for "=", so a stray piece does no harm, while
    // a bare "counter" raises an error.
    if (!text && !flag) continue;
    if (eq == std::string::npos) Raise(kErrSubscript);
    std::string value = piece.substr(eq + 1);
    if (text)
      *text = value;
    else
      *flag = ActiveFlag(value);
  }
}

// Guard turns an error while reading or parsing into a false result. Fields parsed before the
// error keep their new values.
bool TLIDCounter::GetNowCountOver(DbConnection* connection) {
  return Guard(Handler{"TLIDCounter::GetNowCount"}, false, [&] {
    ApplyNotes(ReadNotes(connection));
    return true;
  });
}

bool TLIDCounter::GetNowCount() { return GetNowCountOver(Globals().DirectConnection.get()); }

// The closing ";" is required, because ApplyNotes reads only pieces that end in one.
std::string TLIDCounter::NotesText() const {
  auto flag = [](bool on) { return on ? "1" : "0"; };
  return "prefix=" + prefix_ + ";suffix=" + suffix_ + ";counter=" + counter_ + ";active=" + flag(active_) +
         ";prefix_a=" + prefixA_ + ";suffix_a=" + suffixA_ + ";counter_a=" + counterA_ + ";active_a=" + flag(activeA_) +
         ";";
}

// On Oracle the key is taken from a sequence; elsewhere the column is left out and the database
// has to supply it. Both routes of WriteNotes use this text, so the values are escaped here even
// when a direct connection exists.
std::string TLIDCounter::InsertStatement(const std::string& notes) const {
  std::string head = Globals().DatabaseType == DbOracle
                         ? "insert into t_trxtypes(TRX_ID, Description,NumericWeight,Notes,TRX) "
                           "values(TRX_ID_SEQ.NEXTVAL,'Autocount',1,'"
                         : "insert into t_trxtypes(Description,NumericWeight,Notes,TRX) values('Autocount',1,'";
  return head + GlobalFunctions::EscapeSQLString(notes) + "','" + GlobalFunctions::EscapeSQLString(elementType_) +
         "')";
}

// Looks for the row first, then updates or inserts, so that an element type keeps a single row.
void TLIDCounter::WriteNotes(DbConnection* connection) {
  const std::string notes = NotesText();
  if (connection) {
    DbConnection::Recordset rows = connection->Open(std::string("select *") + kRowFilter + "?", {elementType_});
    bool exists = rows.Next();
    if (exists)
      connection->Execute(
          "update t_trxtypes set Notes = ? where Description = 'Autocount' and TRX = ?", {notes, elementType_});
    else
      connection->Execute(InsertStatement(notes));
    return;
  }
  bool parsed = false;
  GlobalFunctions::QueryResult answer = ToolQuery(std::string("select *") + kRowFilter + Quoted(elementType_), parsed);
  if (!parsed) {
    // A row that might exist must not get a twin: stop instead of inserting.
    TraceLog("TLIDCounter::Update XML parse Error");
    Raise(1, "XML parse Error");
  }
  // Reached only with a readable answer, so an empty one really means that there is no row yet.
  if (!answer)
    Repository().Execute(InsertStatement(notes));
  else
    Repository().Execute("update t_trxtypes set Notes = " + Quoted(notes) +
                         " where Description = 'Autocount' and TRX = " + Quoted(elementType_));
}

// The caller gets just true or false; the error's number and text are kept in failure_ so that
// CountUP can raise them again.
bool TLIDCounter::UpdateOver(DbConnection* connection) {
  return Guard(
      Handler{"TLIDCounter::Update"}, false,
      [&] {
        WriteNotes(connection);
        return true;
      },
      [&](const Failure& failure) { failure_ = failure; });
}

bool TLIDCounter::Update() { return UpdateOver(Globals().DirectConnection.get()); }

// Returns draw.drawn but stores draw.next. The write comes before the return, so a number is not
// handed out when saving its successor failed.
std::string TLIDCounter::CountUP() {
  DrawConnection connection;
  if (!connection.get()) {
    GetNowCount();
    CounterDraw draw = DrawCounter(counter_);
    counter_ = draw.next;
    if (!Update()) Raise(failure_.number, failure_.description);
    return draw.drawn;
  }
  // The read, the draw and the write as one step on the file.
  DbTransaction transaction(*connection.get(), kDrawWriterWait);
  // Read and write must use the connection that owns the transaction; GetNowCount and Update would
  // go to the global one instead.
  GetNowCountOver(connection.get());
  CounterDraw draw = DrawCounter(counter_);
  counter_ = draw.next;
  // Raising here leaves before Commit, so the draw is not committed.
  if (!UpdateOver(connection.get())) Raise(failure_.number, failure_.description);
  transaction.Commit();
  return draw.drawn;
}

// Script clients reach the methods by name or by these numbers, so existing numbers should stay as
// they are and new methods take fresh ones.
const com::DispatchTable<TLIDCounter>& TLIDCounter::Table() {
  using T = TLIDCounter;
  // Built on the first call and shared by all counters.
  static const com::DispatchTable<TLIDCounter> table{
      com::Method("GetPrefix", 1, &T::GetPrefix),     com::Method("SetPrefix", 2, &T::SetPrefix),
      com::Method("GetCounter", 3, &T::GetCounter),   com::Method("SetCounter", 4, &T::SetCounter),
      com::Method("GetSuffix", 5, &T::GetSuffix),     com::Method("SetSuffix", 6, &T::SetSuffix),
      com::Method("GetActive", 7, &T::GetActive),     com::Method("SetActive", 8, &T::SetActive),
      com::Method("Init", 9, &T::Init),               com::Method("GetNowCount", 10, &T::GetNowCount),
      com::Method("CountUP", 11, &T::CountUP),        com::Method("Update", 12, &T::Update),
  };
  return table;
}

}  // namespace tessaly
