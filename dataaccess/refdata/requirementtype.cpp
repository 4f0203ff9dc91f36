/*
 * Turns one t_requiretypes row into an editable object and writes the edits back. SetAttributes
 * splits the notes column into stereotype, display name and user note, and NotesText joins them
 * again, so both must agree on prefixes and line ends. The setters change current_ and mark the
 * object changed, except put_Tpos. Update checks the names, picks a key through FreeTypeKey for a
 * type that has none, lets Write store the row and only then copies current_ to stored_. A null
 * connection selects the tool's repository, any other the direct database.
 */
#include "refdata/requirementtype.h"

#include <vector>

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "refdata/namerules.h"
#include "refdata/splittext.h"

namespace tessaly {

namespace {

// Prefixes of the notes lines: stored in project files, they cannot change.
constexpr std::string_view kStereotypePrefix = "Stereotype:";
constexpr std::string_view kLabelPrefix = "DorvaneLabel:";
constexpr std::string_view kCrLf = "\r\n";

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The first count characters of a UTF-8 text.
std::string FirstCharacters(std::string_view text, size_t count) {
  size_t pos = 0, seen = 0;
  while (pos < text.size()) {
    // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted. The loop
    // stops in front of the lead byte that would exceed count and so cuts no character in half:
    // two characters of "née" are three bytes.
    if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
      if (seen == count) break;
      ++seen;
    }
    ++pos;
  }
  return std::string(text.substr(0, pos));
}

// CR LF becomes LF, then every LF becomes CR LF: the parser keeps single line feeds only.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR dropped here is put back when its LF is reached, so "a\r\nb\nc" becomes "a\r\nb\r\nc"
    // without a doubled CR. A CR with no LF after it is copied as it is.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::string RequirementType::GetNoteBody(std::string_view notes) {
  std::string body;
  bool first = true;
  for (std::string_view line : SplitText(notes, kCrLf)) {
    if (StartsWith(line, kStereotypePrefix) || StartsWith(line, kLabelPrefix)) continue;
    // A flag decides on the break, not body.empty(), so that an empty first line of the note
    // survives.
    if (!first) body.append(kCrLf);
    body.append(line);
    first = false;
  }
  return body;
}

std::string RequirementType::GetNoteValue(std::string_view notes, std::string_view prefix) {
  for (std::string_view line : SplitText(notes, kCrLf))
    if (StartsWith(line, prefix) && line.size() > prefix.size()) return std::string(line.substr(prefix.size()));
  return {};
}

// After a load the name is empty when the notes hold neither a label nor a stereotype; the
// stereotype, then equal to the row key, is shown.
std::string RequirementType::get_Name() { return current_.name.empty() ? current_.stereotype : current_.name; }

void RequirementType::put_Name(const std::string& value) {
  current_.name = value;
  changed_ = true;
}

void RequirementType::put_Stereotype(const std::string& value) {
  // An empty value is ignored and does not mark the object changed; a stereotype once set can be
  // replaced but not cleared.
  if (value.empty()) return;
  current_.stereotype = value;
  changed_ = true;
}

void RequirementType::put_Description(const std::string& value) {
  current_.description = value;
  changed_ = true;
}

void RequirementType::put_Note(const std::string& value) {
  current_.note = value;
  changed_ = true;
}

// The position is no column of the row, so it does not set changed_ and causes no write in Update.
// Setting both copies means that Cancel keeps it.
void RequirementType::put_Tpos(int32_t value) { current_.tpos = stored_.tpos = value; }

bool RequirementType::Delete() {
  current_.deleted = true;
  changed_ = true;
  return true;
}

bool RequirementType::Cancel() {
  // changed_ is left as it is: after an edit and a Cancel the next Update writes the stored values
  // again.
  current_ = stored_;
  return true;
}

std::string RequirementType::GetProfile() {
  size_t at = current_.stereotype.find("::");
  return at == std::string::npos ? std::string() : current_.stereotype.substr(0, at);
}

bool RequirementType::SetAttributes(const FieldRow& row, bool fromTool, const TextDictionary& order) {
  Values v;
  typeKey_ = TextOf(row.at(0));
  v.stereotype = typeKey_;
  v.description = TextOf(row.at(1));
  if (row.at(2)) {
    std::string notes = fromTool ? WithCrLf(*row[2]) : *row[2];
    v.note = GetNoteBody(notes);
    std::string label = GetNoteValue(notes, kLabelPrefix);
    if (!label.empty()) v.name = label;
    std::string stereotype = GetNoteValue(notes, kStereotypePrefix);
    if (!stereotype.empty()) {
      // Without a label the name comes from the stereotype, but a profile is not shown: for key
      // "Rule" and the line "Stereotype:P::Rule" the name is "Rule", while "Stereotype:Business
      // Rule" under key "Business Rul" gives the full "Business Rule".
      if (v.name.empty()) v.name = stereotype.find("::") != std::string::npos ? typeKey_ : stereotype;
      v.stereotype = stereotype;
    }
  }
  // The order option is looked up by stereotype, not by key, so this must follow the reading of
  // the notes.
  v.tpos = LongEntry(order, v.stereotype, fromTool);
  stored_ = current_ = v;
  inTable_ = storedFlag_ = true;
  changed_ = false;
  return true;
}

std::string RequirementType::NotesText(const std::string& key) const {
  std::vector<std::string> lines;
  // Key "Rule", stereotype "P::Rule", name "House rule" and note "x" give "Stereotype:P::Rule",
  // "DorvaneLabel:House rule" and "x" on three lines. What equals the key is left out, since
  // SetAttributes gets it back from the key.
  if (current_.stereotype != key) lines.push_back(std::string(kStereotypePrefix) + current_.stereotype);
  if (!current_.name.empty() && current_.name != key) lines.push_back(std::string(kLabelPrefix) + current_.name);
  if (!current_.note.empty()) lines.push_back(current_.note);
  std::string notes;
  for (const std::string& line : lines) {
    if (!notes.empty()) notes.append(kCrLf);
    notes.append(line);
  }
  return notes;
}

// The key of the stereotype: the part after its profile, cut to the column's width; when a row
// holds it already, the stem shortened for a number that makes it free.
std::string RequirementType::FreeTypeKey(DbConnection* connection) const {
  std::string base = current_.stereotype;
  if (size_t at = base.find("::"); at != std::string::npos) base = base.substr(at + 2);
  // Asks the table on the same path that Write will use. On the tool's path errors go to a local
  // object, so last_ is not touched.
  auto taken = [&](const std::string& key) {
    if (connection)
      return !DirectRows(*connection, "select requirement from t_requiretypes where requirement=?", {key}).rows.empty();
    LastError ignored;
    return !ToolRows("select requirement from t_requiretypes where requirement = " + SqlLiteral(key), {""}, ignored)
                .rows.empty();
  };
  std::string key = FirstCharacters(base, kTypeKeyLength);
  // The stem shrinks as the number grows, which keeps the key within kTypeKeyLength: "Functional
  // Requirement" gives "Functional R", then "Functional 1" and, from ten on, "Functional10".
  for (int n = 1; taken(key); ++n) {
    std::string number = std::to_string(n);
    key = FirstCharacters(base, kTypeKeyLength - number.size()) + number;
  }
  return key;
}

void RequirementType::Write(DbConnection* connection, const std::string& key, const std::string& notes) {
  const std::string& description = current_.description;
  if (!connection) {
    std::string where = " where requirement = " + SqlLiteral(key);
    if (current_.deleted)
      Repository().Execute("delete from t_requiretypes" + where);
    else if (inTable_)
      Repository().Execute("update t_requiretypes set description = " + SqlLiteralOrNull(description) +
                           ", notes = " + SqlLiteralOrNull(notes) + where);
    else
      Repository().Execute("insert into t_requiretypes (requirement, description, numericweight, notes) values (" +
                           SqlLiteral(key) + ", " + SqlLiteralOrNull(description) + ", '1.0', " +
                           SqlLiteralOrNull(notes) + ")");
    return;
  }
  // The look-up and the write that depends on it share one transaction.
  DbTransaction transaction(*connection);
  bool found = !DirectRows(*connection,
                           "select requirement, description, numericweight, notes from t_requiretypes where requirement=?",
                           {key})
                    .rows.empty();
  if (current_.deleted) {
    if (found) connection->Execute("delete from t_requiretypes where requirement=?", {key});
  } else if (inTable_) {
    // A row that has gone since the load is not created again; the update then writes nothing.
    if (found)
      connection->Execute("update t_requiretypes set description=?, notes=? where requirement=?",
                          {TextOrNull(description), TextOrNull(notes), key});
  } else if (!found) {
    connection->Execute("insert into t_requiretypes(requirement, description, numericweight, notes) values(?, ?, ?, ?)",
                        {key, TextOrNull(description), std::string("1.0"), TextOrNull(notes)});
  }
  transaction.Commit();
}

bool RequirementType::Update(DbConnection* connection) {
  return Guard(Handler{"RequirementType::Update", &last_}, false, [&] {
    if (!changed_) return true;
    // A type deleted before it was ever stored has no row to remove. Only the stored deletion mark
    // is set, which get_Deleted reads.
    if (current_.deleted && !inTable_) {
      changed_ = false;
      stored_.deleted = true;
      return true;
    }
    if (!current_.deleted) {
      if (current_.stereotype.empty()) current_.stereotype = current_.name;
      RequireStorableName(current_.stereotype, kTypeNameForbidden, "The type stereotype");
      // The name takes one line of the notes; a line break in it would push its rest into the
      // user's note at the next load.
      RequireStorableName(current_.name, "\r\n", "The type name");
    }
    // An existing key is kept even when the stereotype was edited; the new stereotype then goes
    // into the notes.
    std::string key = typeKey_.empty() ? FreeTypeKey(connection) : typeKey_;
    Write(connection, key, current_.deleted ? std::string() : NotesText(key));
    // The members below change only after Write has returned, so an error raised there leaves key
    // and stored values as they were.
    typeKey_ = key;
    inTable_ = !current_.deleted;
    stored_ = current_;
    changed_ = false;
    storedFlag_ = true;
    return true;
  });
}

const com::DispatchTable<RequirementType>& RequirementType::Table() {
  using T = RequirementType;
  using I = _RequirementType;
  // Stereotype has no getter in the table; library code reads it through get_Stereotype.
  static const com::DispatchTable<RequirementType> table{
      com::Property("Name", I::idName, &T::get_Name, &T::put_Name),
      com::DispatchMember<T>("Stereotype", I::idStereotype, false, {},
                             com::detail::MakePutter<T>(&T::put_Stereotype)),
      com::Property("Description", I::idDescription, &T::get_Description, &T::put_Description),
      com::Property("Note", I::idNote, &T::get_Note, &T::put_Note),
      com::Property("Tpos", I::idTpos, &T::get_Tpos, &T::put_Tpos),
      com::Method("Delete", I::idDelete, &T::Delete),
      com::Method("IsNew", I::idIsNew, &T::IsNew),
      com::Method("GetLastError", I::idGetLastError, &T::GetLastError),
      com::Method("Cancel", I::idCancel, &T::Cancel),
      com::Method("GetProfile", I::idGetProfile, &T::GetProfile),
  };
  return table;
}

}  // namespace tessaly
