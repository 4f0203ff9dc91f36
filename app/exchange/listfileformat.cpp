/*
 * Turns list values into delimited text or workbook cell text, and splits delimited text back into
 * fields. On the way out CsvField shapes each value and JoinFields makes the line, while
 * HeaderLine does both for the captions. On the way in splitRecord undoes the quoting and draws
 * further lines from its source when a quoted field runs past a line end. The functions keep no
 * state between calls.
 */
#include "exchange/listfileformat.h"

#include "data/columns/columnformats.h"

namespace dorvane::listfile {

using namespace columns;

char SeparatorOf(int delimiter) { return delimiter == kDelimiterSemicolon ? ';' : ','; }

// Inner quotes are doubled, so a"b becomes "a""b"; splitRecord reverses this.
std::string QuoteText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool NeedsQuotes(std::string_view text, char separator) {
  for (char c : text)
    if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

bool IsFlagTrue(std::string_view text) {
  if (text.size() != 4) return false;
  static constexpr char kTrue[] = "true";
  // Setting bit 0x20 folds ASCII capitals to small letters: "TRUE" and "True" pass, "1" and "yes"
  // fail on length.
  for (size_t i = 0; i < 4; ++i)
    if ((text[i] | 0x20) != kTrue[i]) return false;
  return true;
}

namespace {

std::string Bare(std::string_view text, char separator) {
  return NeedsQuotes(text, separator) ? QuoteText(text) : std::string(text);
}

}  // namespace

// The recursive call passes false for firstOfRecord, so one hyphen is added and no more: a text
// "-5" that opens a record is written as "--5" in quotes.
std::string CsvField(int32_t kind, std::string_view text, bool logicalValue, char separator, bool firstOfRecord) {
  // The reader takes one leading hyphen of a record as its delete mark and two as one hyphen.
  if (firstOfRecord && !text.empty() && text[0] == '-')
    return CsvField(kind, "-" + std::string(text), logicalValue, separator, false);
  switch (kind) {
    case kKindText:
    case kKindMultiLine: return QuoteText(text);
    case kKindPlaceholder: return {};
    // With logicalValue the flag's own text is written; otherwise anything but "true", an empty
    // text included, becomes "false".
    case kKindFlag: return logicalValue ? Bare(text, separator) : QuoteText(IsFlagTrue(text) ? "true" : "false");
    default: return Bare(text, separator);
  }
}

// A cell is not parsed for separators, so it gets neither quotes nor the extra hyphen.
std::string ExcelCell(int32_t kind, std::string_view text, bool logicalValue) {
  if (kind == kKindPlaceholder) return {};
  if (kind == kKindFlag && !logicalValue) return IsFlagTrue(text) ? "true" : "false";
  return std::string(text);
}

std::string JoinFields(const std::vector<std::string>& fields, char separator) {
  // One extra character per field covers the separators between them.
  size_t size = fields.size();
  for (const std::string& f : fields) size += f.size();
  std::string line;
  line.reserve(size);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += separator;
    line += fields[i];
  }
  return line;
}

std::string HeaderLine(const std::vector<std::string>& captions, char separator, bool withDateAndUser,
                       std::string_view dateText, std::string_view userName) {
  std::vector<std::string> fields;
  fields.reserve(captions.size() + 2);
  for (const std::string& caption : captions) fields.push_back(QuoteText(caption));
  // The date and user follow the captions as two further fields: three captions give five.
  if (withDateAndUser) {
    fields.emplace_back(dateText);
    fields.emplace_back(userName);
  }
  return JoinFields(fields, separator);
}

namespace {

// Every pair of double quotes made one.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // Skips the second quote of a pair; a single one is kept.
    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
  return out;
}

}  // namespace

// Splits one record and raises lineNumber for each further line it takes from the source. An empty
// line gives no fields, and "a,b," gives three, the last one empty.
std::vector<std::string> splitRecord(std::string line, char separator, LineSource& more, int& lineNumber) {
  std::vector<std::string> fields;
  size_t pos = 0;
  // Set when the last thing read was a separator standing at the very end of the line.
  bool separatorAtEnd = false;
  while (pos < line.size()) {
    separatorAtEnd = false;
    // Quotes have a meaning at the start of a field; in a"b they are ordinary characters.
    if (line[pos] != '"') {
      const size_t at = line.find(separator, pos);
      if (at == std::string::npos) {
        fields.emplace_back(line, pos);
        pos = line.size();
      } else {
        fields.emplace_back(line, pos, at - pos);
        pos = at + 1;
        separatorAtEnd = pos == line.size();
      }
      continue;
    }
    std::string saved;  // the lines of the field before the current one, each with CR LF
    size_t start = pos + 1;
    size_t from = start;
    for (;;) {
      const size_t quote = line.find('"', from);
      if (quote == std::string::npos) {
        saved.append(line, start, std::string::npos);
        saved += "\r\n";
        // When the input ends inside quotes, the text gathered so far becomes the last field.
        if (!more.NextLine(line)) {
          fields.push_back(Unescape(saved));
          return fields;
        }
        ++lineNumber;
        start = from = 0;
        continue;
      }
      // A doubled quote belongs to the text: the search goes on behind it, and Unescape merges the
      // pair later.
      if (quote + 1 < line.size() && line[quote + 1] == '"') {
        from = quote + 2;
        continue;
      }
      saved.append(line, start, quote - start);
      fields.push_back(Unescape(saved));
      if (quote + 1 == line.size()) return fields;
      // Whatever stands behind the closing quote is taken as the separator.
      pos = quote + 2;
      // So "a", in quotes with a comma after it gives a second, empty field, while another
      // character there does not.
      separatorAtEnd = pos == line.size() && line[quote + 1] == separator;
      break;
    }
  }
  if (separatorAtEnd) fields.emplace_back();
  return fields;
}

}  // namespace dorvane::listfile
