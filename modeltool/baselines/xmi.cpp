// The XMI form of a snapshot: one UML:Model for the top package, one Table element per table,
// one Row per row and one c (column) per value with its type: n null, i integer, r real,
// t text, b blob (hexadecimal). Line ends inside values are kept as they are.
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <pugixml.hpp>
#include <stdexcept>

#include "platform/text/controlescape.h"
#include "platform/text/utf.h"
#include "snapshot.h"

namespace valdo::modeltool::baselines {
namespace {

// Indexed by a half byte, 0 to 15, when a blob is written; HexDigit turns each digit back into its
// number.
constexpr const char* kHex = "0123456789ABCDEF";
// Written as UTF-8 like the rest of the document; it becomes true only because Utf16Pieces turns
// the text into UTF-16 on its way out.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";

// The text pugixml writes, handed on as UTF-16 LE a piece at a time: a document of a large
// package is no whole string in either encoding. A wait per piece.
class Utf16Pieces final : public pugi::xml_writer {
 public:
  // Both arguments are kept by reference, so the steps and the receiver must outlive this writer.
  Utf16Pieces(const Steps& steps, const std::function<void(std::string_view)>& out) : steps_(steps), out_(out) {}
  void write(const void* data, size_t size) override {
    std::string_view piece(static_cast<const char*>(data), size);
    // A piece may end in the middle of a multi-byte character, which cannot be converted alone.
    // Its first bytes wait in pending_ and are put before the next piece: if one piece ends with
    // C3 and the next starts with A9, the two are converted together as one character.
    if (!pending_.empty()) piece = pending_.append(piece);
    const size_t whole = text::Utf8WholePrefix(piece);
    Hand(piece.substr(0, whole));
    // The piece may be a view into pending_ itself, so the rest is copied into a new string before
    // pending_ is replaced.
    pending_ = std::string(piece.substr(whole));
    steps_.Wait();
  }
  // To be called once after the last write, to hand on bytes still held back; with none left, the
  // receiver is not called.
  void Finish() { Hand(pending_); }

 private:
  // Converts into piece_, whose room is used again for each piece. The view the receiver gets is
  // overwritten by the next call, so it must use or copy the bytes before it returns.
  void Hand(std::string_view utf8) {
    if (utf8.empty()) return;
    piece_.clear();
    text::AppendUtf16LeBytes(piece_, utf8);
    out_(piece_);
  }
  const Steps& steps_;
  const std::function<void(std::string_view)>& out_;
  std::string pending_;
  std::string piece_;
};

// Drops the braces and swaps the dashes: "{AB-CD}" becomes "TLXMIPK_AB_CD". FromXmi undoes this,
// so the two must change together.
std::string ModelId(const std::string& guid) {
  std::string id = kModelIdPrefix;
  for (char c : guid) {
    if (c == '{' || c == '}') continue;
    id += c == '-' ? '_' : c;
  }
  return id;
}

// Takes lower-case digits too, though WriteValue writes upper-case ones; another character raises
// instead of yielding a wrong byte.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::runtime_error("The XMI file holds a damaged binary value.");
}

// Sets the type letter and the text that ReadValue needs to rebuild the same kind of value; a new
// kind needs a branch in both. A null has the letter alone, which keeps it apart from an empty
// text.
void WriteValue(pugi::xml_node c, const Value& v) {
  switch (v.kind) {
    case Value::Null: c.append_attribute("t") = "n"; break;
    case Value::Integer:
      c.append_attribute("t") = "i";
      c.text() = std::to_string(v.integer).c_str();
      break;
    case Value::Real: {
      char buf[40];
      // Seventeen significant digits are enough for a double to read back as exactly the same
      // number.
      std::snprintf(buf, sizeof buf, "%.17g", v.real);
      c.append_attribute("t") = "r";
      c.text() = buf;
      break;
    }
    case Value::Text:
      c.append_attribute("t") = "t";
      c.text() = valdo::text::EscapeControls(v.text).c_str();
      break;
    case Value::Blob: {
      std::string hex;
      // Taken as unsigned char, so that a byte above 7F gives an index from 0 to 15 and not a
      // negative one. The byte 3F is written as "3F": 3 from the upper half, 15 from the lower.
      for (unsigned char b : v.text) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
      }
      c.append_attribute("t") = "b";
      c.text() = hex.c_str();
      break;
    }
  }
}

// The reverse of WriteValue. The letter "n", an unknown letter or a missing one leaves the value
// null.
Value ReadValue(pugi::xml_node c) {
  Value v;
  std::string type = c.attribute("t").value();
  std::string text = c.text().get();
  if (type == "i") {
    v.kind = Value::Integer;
    v.integer = std::stoll(text);
  } else if (type == "r") {
    v.kind = Value::Real;
    v.real = std::stod(text);
  } else if (type == "t") {
    v.kind = Value::Text;
    v.text = valdo::text::UnescapeControls(text);
  } else if (type == "b") {
    v.kind = Value::Blob;
    // Digits are read in pairs, so an odd count would make the loop below reach past the last
    // digit. "3F" gives 3 * 16 + 15 = 63.
    if (text.size() % 2) throw std::runtime_error("The XMI file holds a damaged binary value.");
    for (size_t i = 0; i < text.size(); i += 2)
      v.text += static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1]));
  }
  return v;
}

}  // namespace

// Builds the whole document in memory first and then saves it through Utf16Pieces, so only the
// converted text goes out in pieces. Tables come in name order, as the map holds them; rows and
// columns keep the order of the snapshot.
void WriteXmi(const Snapshot& s, const Steps& steps, const std::function<void(std::string_view)>& utf16le) {
  pugi::xml_document doc;
  pugi::xml_node xmi = doc.append_child("XMI");
  xmi.append_attribute("xmi.version") = "1.1";
  xmi.append_attribute("xmlns:UML") = "omg.org/UML1.3";
  xmi.append_child("XMI.header").append_child("XMI.documentation").append_child("XMI.exporter").text() =
      "TL modelling-tool stand-in";
  pugi::xml_node model = xmi.append_child("XMI.content").append_child("UML:Model");
  model.append_attribute("name") = s.packageName.c_str();
  model.append_attribute("xmi.id") = ModelId(s.packageGuid).c_str();
  // Only the rows of t_object count as elements, so the number announced here equals the Step()
  // calls below; rows of other tables go through the Pace.
  steps.More(s.RowsOf("t_object").size());
  Pace pace(steps);
  for (const auto& [table, rows] : s.tables) {
    pugi::xml_node t = model.append_child("Table");
    t.append_attribute("name") = table.c_str();
    const bool elements = table == "t_object";
    for (const Row& row : rows) {
      if (elements)
        steps.Step();
      else
        pace.Next();
      pugi::xml_node r = t.append_child("Row");
      // References become attributes of the Row element and columns become its children, which is
      // how FromXmi tells them apart.
      for (const auto& [name, guid] : row.refs) r.append_attribute(name.c_str()) = guid.c_str();
      for (const auto& [name, value] : row.columns) {
        pugi::xml_node c = r.append_child("c");
        c.append_attribute("n") = name.c_str();
        WriteValue(c, value);
      }
    }
  }
  Utf16Pieces out(steps, utf16le);
  // Goes through the same writer as the document, so that it is converted too. pugixml is told to
  // leave out its own declaration, or there would be two. Raw format adds no indents or line
  // breaks.
  out.write(kDeclaration, std::strlen(kDeclaration));
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  out.Finish();
}

Snapshot FromXmi(const std::string& bytes, const Steps& steps) {
  pugi::xml_document doc;
  // Line ends stay as stored; UTF-16 without a byte-order mark is what the archives hold.
  unsigned options = pugi::parse_default & ~pugi::parse_eol;
  pugi::xml_encoding encoding = pugi::encoding_auto;
  bool bom = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  // A "<" followed by a zero byte is how UTF-16 LE text starts without a mark, so the encoding is
  // named outright; in other cases pugixml finds it from the bytes.
  if (!bom && bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') encoding = pugi::encoding_utf16_le;
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), options, encoding);
  if (!parsed) throw std::runtime_error(std::string("The file is no XMI file: ") + parsed.description() + ".");
  pugi::xml_node model = doc.select_node("//UML:Model").node();
  if (!model) throw std::runtime_error("The XMI file holds no model (UML:Model).");
  Snapshot s;
  s.packageName = model.attribute("name").value();
  std::string id = model.attribute("xmi.id").value();
  // Eight is the length of kModelIdPrefix, so a changed prefix needs a change here.
  // "TLXMIPK_AB_CD" becomes "{AB-CD}"; an id with nothing after the prefix leaves the GUID empty.
  if (id.size() > 8) {
    std::string g = id.substr(8);
    for (char& c : g)
      if (c == '_') c = '-';
    s.packageGuid = "{" + g + "}";
  }
  // Without such a table the node is null: it has no rows to announce and equals none of the
  // tables in the loop below.
  pugi::xml_node elementTable = model.find_child_by_attribute("Table", "name", "t_object");
  steps.More(static_cast<size_t>(std::distance(elementTable.children("Row").begin(), elementTable.children("Row").end())));
  Pace pace(steps);
  for (pugi::xml_node t : model.children("Table")) {
    // Creates the entry even for a table without rows; two Table elements of one name add to the
    // same list.
    std::vector<Row>& rows = s.tables[t.attribute("name").value()];
    const bool elements = t == elementTable;
    for (pugi::xml_node r : t.children("Row")) {
      if (elements)
        steps.Step();
      else
        pace.Next();
      Row row;
      for (pugi::xml_attribute a : r.attributes()) row.refs[a.name()] = a.value();
      for (pugi::xml_node c : r.children("c")) row.columns.emplace_back(c.attribute("n").value(), ReadValue(c));
      rows.push_back(std::move(row));
    }
  }
  // A snapshot holds at least its top package, so a file without package rows is refused here,
  // before a caller can restore from it.
  if (s.RowsOf("t_package").empty()) throw std::runtime_error("The XMI file holds no package.");
  return s;
}

}  // namespace valdo::modeltool::baselines
