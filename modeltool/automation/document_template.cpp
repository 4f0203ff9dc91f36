// The sections of a document template and how they are filled (DOCUMENT-TEMPLATES.md).
#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <unordered_map>

#include "document_data.h"
#include "modeltool/document_template.h"
#include "modeltool/ids.h"
#include "platform/com/error.h"
#include "platform/rtf/notemarkup.h"
#include "tool_progress.h"

namespace valdo::modeltool {
namespace {

// Limits the recursion of WritePackage and WriteRequirement. Lists of children that lead back to
// an ancestor would otherwise recurse until the stack is used up. Depth 10000 is still written,
// depth 10001 raises the fault.
constexpr int kMaxFillDepth = 10000;
// A child requirement stands this much further in than its parent (twips).
constexpr int kNestingIndent = 360;

struct Section;
// Parse sets exactly one of the two members: block for content to be filled and copied, section
// for a nested section. The block pointer leads into the parsed template, which must therefore
// outlive the items.
struct Item {
  const rtf::Block* block = nullptr;
  std::shared_ptr<Section> section;
};
// The name is the first word of the opening marker and arg the rest of it. The outermost section
// has an empty name, which is what the entries "" in Places are compared with.
struct Section {
  std::string name, arg;
  std::vector<Item> items;
};

struct Marker {
  bool open = false;
  std::string name, arg;
};

// Text of nothing but blanks gives an empty string. Past that test a non-blank character exists,
// so the search from the end finds one too.
std::string Trimmed(std::string text) {
  const char* space = " \t\r\n";
  size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A paragraph that holds nothing but "[[#name arg]]" or "[[/name]]".
std::optional<Marker> MarkerOf(const rtf::Block& block) {
  const auto* p = std::get_if<rtf::Paragraph>(&block);
  if (!p) return std::nullopt;
  std::string text;
  // The runs are joined before the test, so a marker is recognised even when a change of format
  // splits it into several runs.
  for (const rtf::Run& run : p->runs) text += run.text;
  text = Trimmed(std::move(text));
  // The size test comes first because text[2] is read below. The shortest text that passes is
  // "[[#]]"; its empty name is then refused by Parse as an unknown section.
  if (text.size() < 5 || text.compare(0, 2, "[[") != 0 || text.compare(text.size() - 2, 2, "]]") != 0 ||
      (text[2] != '#' && text[2] != '/'))
    return std::nullopt;
  Marker m;
  m.open = text[2] == '#';
  // Three characters go at the front and two at the end: "[[#package]]" has 12 characters, so 7
  // are taken from position 3 and give "package".
  std::string inner = Trimmed(text.substr(3, text.size() - 5));
  // The first space ends the name. Without one, find gives npos and the substr below takes the
  // whole text, leaving arg empty.
  size_t space = inner.find(' ');
  m.name = inner.substr(0, space);
  if (space != std::string::npos) m.arg = Trimmed(inner.substr(space + 1));
  return m;
}

// Where each section may stand: the section it must be directly inside ("" for the top).
const std::unordered_map<std::string, std::string>& Places() {
  // One permitted parent per name means that no section can stand inside itself and that the
  // deepest nesting is package, requirement and one section within it.
  static const std::unordered_map<std::string, std::string> places = {
      {"head", ""},          {"package", ""},          {"requirement", "package"}, {"relations", "requirement"},
      {"incoming", "requirement"}, {"comments", "requirement"}, {"files", "requirement"}};
  return places;
}

// Declared noreturn because callers go on after a failed test as if it had passed, such as Parse
// using the place it looked up.
[[noreturn]] void TemplateFault(const std::string& text) { throw com::Error(kToolError, text); }

// Builds the section tree with a stack: open.back() is the innermost section not yet closed, and
// it receives the next block or section. The stack starts with top, which no marker may close.
Section Parse(const rtf::Document& templ) {
  Section top;
  std::vector<Section*> open{&top};
  for (const rtf::Block& block : templ.blocks) {
    std::optional<Marker> m = MarkerOf(block);
    // Tables end up here as well, since MarkerOf accepts paragraphs only. A marker typed into a
    // table cell is thus ordinary text.
    if (!m) {
      open.back()->items.push_back({&block, nullptr});
      continue;
    }
    // The name is looked up before the kind of marker matters, so a misspelt end marker is
    // reported as an unknown section too.
    auto place = Places().find(m->name);
    if (place == Places().end()) TemplateFault(UnknownSectionError(m->name));
    if (!m->open) {
      // A size of 1 means that just top is open; popping it would leave the later open.back()
      // without an element. Sections must close in reverse order: "[[/package]]" while a
      // requirement is open is a fault.
      if (open.size() == 1 || open.back()->name != m->name)
        TemplateFault("The end of the section " + m->name + " of the document template closes no section of that name.");
      open.pop_back();
      continue;
    }
    // For "[[#relations]]" directly in a package, the open name is "package" but the place is
    // "requirement", so the template is refused. WriteSection relies on this check when it takes
    // scope.index for an element.
    if (open.back()->name != place->second)
      TemplateFault("The section " + m->name + " of the document template must stand " +
           (place->second.empty() ? std::string("outside every other section.")
                                  : "directly inside a section " + place->second + "."));
    // Held through a pointer so that its address stays the same when the parent's items grow and
    // move; the stack keeps that raw address.
    auto section = std::make_shared<Section>(Section{m->name, m->arg, {}});
    open.back()->items.push_back({nullptr, section});
    open.push_back(section.get());
  }
  if (open.size() > 1) TemplateFault("The section " + open.back()->name + " of the document template has no end.");
  return top;
}

// The top level is enough to look at, because a nested section lies inside one that stands there.
bool AnySection(const Section& s) {
  for (const Item& item : s.items)
    if (item.section) return true;
  return false;
}

// One step of the way from the current place out to the head. The outer pointers lead to scopes
// living on the call stack, so a scope must not be kept after the call it was made for.
struct Scope {
  enum Kind { Head, Package, Requirement, Relation, Comment, File } kind = Head;
  const Scope* outer = nullptr;
  size_t index = 0;  // the package, or the element (the other end for a relation)
  std::string number;
  const DocRelation* relation = nullptr;
  const DocFile* file = nullptr;
  // In twips, added by Emit to everything it writes. Sections inside a requirement take over the
  // requirement's value.
  int indent = 0;
};

// A field's value: text, or note markup written with its formats.
struct Value {
  std::string text;
  bool formatted = false;
};

// Walks the section tree and the data together and appends to doc_.blocks in output order.
// WriteItems sends plain blocks to Emit and sections to WriteSection, which calls WriteItems again
// with a narrower scope for each entry of the data. Data, document and steps are held by reference
// and must outlive the filler.
class Filler {
 public:
  Filler(const DocumentData& data, rtf::Document& doc, ToolSteps& steps) : data_(data), doc_(doc), steps_(steps) {}

  void WriteItems(const std::vector<Item>& items, const Scope& scope) {
    for (const Item& item : items) {
      if (item.block) Emit(*item.block, scope);
      else WriteSection(*item.section, scope);
    }
  }

 private:
  void WriteSection(const Section& s, const Scope& scope) {
    if (s.name == "head") return WriteItems(s.items, scope);
    // Starts at the root, packages[0], with an empty number, so the data must hold at least one
    // package. The root's children become "1.", "2." and so on.
    if (s.name == "package") return WritePackage(s, 0, "", scope, 0);
    // From here on the scope is a requirement: the remaining section names are accepted by Parse
    // nowhere else, so the index is one of an element.
    const DocElement& e = data_.elements[scope.index];
    if (s.name == "relations" || s.name == "incoming") {
      for (const DocRelation& r : s.name == "relations" ? e.outgoing : e.incoming) {
        // An argument limits the section to one kind of relation, compared exactly, case included.
        // Without an argument every relation of that direction is written.
        if (!s.arg.empty() && r.kind != s.arg) continue;
        // The index is the other end's, so [[Summary]] in this section gives the summary of the
        // related element, not of the requirement around it.
        Scope inner{Scope::Relation, &scope, r.other, "", &r, nullptr, scope.indent};
        WriteItems(s.items, inner);
      }
    } else if (s.name == "comments") {
      for (size_t c : e.comments) {
        // Comments not marked public stay out of the document.
        if (!data_.elements[c].isPublic) continue;
        WriteItems(s.items, Scope{Scope::Comment, &scope, c, "", nullptr, nullptr, scope.indent});
      }
    } else if (s.name == "files") {
      // The index 0 is a filler: Field reads the file pointer for this kind, and other names are
      // looked up in the scopes further out.
      for (const DocFile& f : e.files) WriteItems(s.items, Scope{Scope::File, &scope, 0, "", nullptr, &f, scope.indent});
    }
  }

  // Writes the whole section for one package and then again for each child, depth first. The
  // number grows by one part per level: the second child of package "1." gets "1.2.".
  void WritePackage(const Section& s, size_t index, const std::string& number, const Scope& outer, int depth) {
    if (depth > kMaxFillDepth) TemplateFault("The package tree is damaged.");
    // Nested packages get the same outer scope as the root, so a lookup from a child does not pass
    // through its parent package.
    Scope scope{Scope::Package, &outer, index, number, nullptr, nullptr, 0};
    for (const Item& item : s.items) {
      if (item.block) {
        Emit(*item.block, scope);
      } else {
        // Requirement is the one section Places allows in a package, so the name needs no test.
        // Template blocks after it follow all requirements of this package and come before its
        // child packages.
        for (size_t e : data_.packages[index].elements) WriteRequirement(*item.section, e, scope, 0);
      }
    }
    const std::vector<size_t>& children = data_.packages[index].packages;
    for (size_t i = 0; i < children.size(); ++i)
      WritePackage(s, children[i], number + std::to_string(i + 1) + ".", outer, depth + 1);
  }

  void WriteRequirement(const Section& s, size_t element, const Scope& outer, int depth) {
    if (depth > kMaxFillDepth) TemplateFault("The requirement tree is damaged.");
    // The depth sets the indent: a grandchild at depth 2 stands 2 * 360 = 720 twips in.
    Scope scope{Scope::Requirement, &outer, element, "", nullptr, nullptr, depth * kNestingIndent};
    WriteItems(s.items, scope);
    steps_.Step();
    // Children get the outer scope, not this one, so a child's fields are not looked up in its
    // parent requirement.
    for (size_t child : data_.elements[element].children) WriteRequirement(s, child, outer, depth + 1);
  }

  static std::optional<Value> ElementField(const DocElement& e, const std::string& name) {
    // A tag the element lacks gives an empty value rather than none. The field then disappears
    // from the text, and the search does not go on to outer scopes.
    if (name.rfind("tag:", 0) == 0) {
      const std::string* tag = e.Tag(Trimmed(name.substr(4)));
      return Value{tag ? *tag : std::string()};
    }
    static const std::unordered_map<std::string, std::string DocElement::*> fields = {
        {"ID", &DocElement::id},           {"Summary", &DocElement::summary}, {"Type", &DocElement::stereotype},
        {"Status", &DocElement::status},   {"Priority", &DocElement::priority}, {"Version", &DocElement::version},
        {"Phase", &DocElement::phase},     {"Author", &DocElement::author},   {"Created", &DocElement::created},
        {"Modified", &DocElement::modified}};
    // The note is the one element field that carries markup; Fill hands it to Splice.
    if (name == "Detail") return Value{e.note, true};
    if (auto f = fields.find(name); f != fields.end()) return Value{e.*(f->second)};
    return std::nullopt;
  }

  std::optional<Value> Field(const Scope& scope, const std::string& name) const {
    // Goes from the innermost scope outwards and takes the first that knows the name. [[Date]]
    // among the comments is the comment's date, but elsewhere that of the document data; [[Name]]
    // among the files is the file's, not the package's.
    for (const Scope* s = &scope; s; s = s->outer) {
      switch (s->kind) {
        case Scope::Head:
          if (name == "Project") return Value{data_.project};
          if (name == "Package") return Value{data_.packages[0].name};
          if (name == "Date") return Value{data_.date};
          if (name == "User") return Value{data_.user};
          break;
        case Scope::Package:
          if (name == "Number") return Value{s->number};
          if (name == "Name") return Value{data_.packages[s->index].name};
          if (name == "Notes") return Value{data_.packages[s->index].notes, true};
          break;
        case Scope::Relation:
          if (name == "Kind") return Value{s->relation->kind};
          // Apart from its kind, a relation answers with the fields of the element at its other
          // end.
          [[fallthrough]];
        case Scope::Requirement:
          if (auto v = ElementField(data_.elements[s->index], name)) return v;
          break;
        case Scope::Comment: {
          const DocElement& c = data_.elements[s->index];
          if (name == "Author") return Value{c.author};
          if (name == "Date") return Value{c.created};
          // Not marked as formatted, so a comment's text is written literally, whatever markup it
          // holds.
          if (name == "Text") return Value{c.note};
          break;
        }
        case Scope::File:
          if (name == "Name") return Value{s->file->name};
          if (name == "Address") return Value{s->file->address};
          if (name == "Note") return Value{s->file->note};
          break;
      }
    }
    return std::nullopt;
  }

  // The GUID a reference "{DV_caption}" of this scope names: its requirement's.
  static const Scope* ElementScope(const Scope& scope) {
    // Comment and file scopes are passed over to reach the requirement around them; inside a
    // relation the result is the other end. In the head or directly in a package there is none.
    for (const Scope* s = &scope; s; s = s->outer)
      if (s->kind == Scope::Requirement || s->kind == Scope::Relation) return s;
    return nullptr;
  }

  void Emit(const rtf::Block& block, const Scope& scope) {
    if (const auto* p = std::get_if<rtf::Paragraph>(&block)) {
      // Collected apart from the document first, because one template paragraph can become several
      // and each needs the scope's indent.
      std::vector<rtf::Paragraph> out;
      Fill(*p, scope, out);
      for (rtf::Paragraph& para : out) {
        para.format.leftIndent += scope.indent;
        doc_.blocks.push_back(std::move(para));
      }
      return;
    }
    // The rows and cells of the template, the paragraphs filled: the template's own paragraphs
    // are not copied only to be replaced (a table per requirement).
    const rtf::Table& source = std::get<rtf::Table>(block);
    rtf::Table table;
    table.rows.reserve(source.rows.size());
    for (const rtf::TableRow& from : source.rows) {
      rtf::TableRow& row = table.rows.emplace_back();
      // The left edge and the right edges of the cells move by the same amount, which keeps the
      // cell widths. The paragraphs in the cells get no extra indent, as they move with the cells.
      row.left = from.left + scope.indent;
      row.gap = from.gap;
      row.borders = from.borders;
      row.cells.reserve(from.cells.size());
      for (const rtf::TableCell& cell : from.cells) {
        rtf::TableCell& to = row.cells.emplace_back();
        to.rightEdge = cell.rightEdge + scope.indent;
        for (const rtf::Paragraph& p : cell.paragraphs) Fill(p, scope, to.paragraphs);
      }
    }
    doc_.blocks.push_back(std::move(table));
  }

  // The paragraph with its fields filled: more than one when a formatted value has paragraphs.
  void Fill(const rtf::Paragraph& source, const Scope& scope, std::vector<rtf::Paragraph>& out) {
    rtf::Paragraph current;
    current.format = source.format;
    for (const rtf::Run& run : source.runs) {
      // Runs with a picture or without the start of a field or reference are copied whole. Fields
      // are looked for within a single run, so one that is split over two runs stays as text.
      if (run.picture || (run.text.find("[[") == std::string::npos && run.text.find("{DV_") == std::string::npos)) {
        current.runs.push_back(run);
        continue;
      }
      const std::string& text = run.text;
      size_t at = 0;
      while (at < text.size()) {
        size_t field = text.find("[[", at), reference = text.find("{DV_", at);
        // npos is the largest size_t, so the smaller value is the nearer hit, and npos is left
        // only when neither was found.
        size_t next = std::min(field, reference);
        if (next == std::string::npos) {
          rtf::AppendText(current, std::string_view(text).substr(at), run.format, run.field);
          break;
        }
        rtf::AppendText(current, std::string_view(text).substr(at, next - at), run.format, run.field);
        if (next == reference) {
          at = Reference(text, next, scope, run, current);
          continue;
        }
        size_t end = text.find("]]", next + 2);
        std::optional<Value> value;
        if (end != std::string::npos) value = Field(scope, Trimmed(text.substr(next + 2, end - next - 2)));
        if (!value) {
          // Not a field of this place: written as it stands.
          rtf::AppendText(current, "[[", run.format, run.field);
          // Only the two brackets are passed, so the rest is searched again: in "[[x [[ID]]" the
          // name "x [[ID" is unknown, but the inner [[ID]] is still filled.
          at = next + 2;
          continue;
        }
        at = end + 2;
        if (value->formatted) {
          // May finish the current paragraph and begin others; the rest of the run then goes on at
          // the end of the last one.
          Splice(value->text, run.format, source.format, current, out);
        } else {
          rtf::AppendText(current, value->text, run.format, run.field);
          // An empty field takes one following space with it, so "[[ID]] [[Summary]]" without an
          // ID does not begin with a blank.
          if (value->text.empty() && at < text.size() && text[at] == ' ') ++at;
        }
      }
    }
    rtf::NormalizeRuns(current);
    out.push_back(std::move(current));
  }

  // "{DV_caption}" gets the GUID of its requirement: "{DV_caption{GUID}}", resolved later by the
  // program. A reference that names its GUID already is left as it stands.
  size_t Reference(const std::string& text, size_t at, const Scope& scope, const rtf::Run& run, rtf::Paragraph& para) {
    size_t close = text.find('}', at);
    size_t brace = text.find('{', at + 1);
    const Scope* owner = ElementScope(scope);
    // In "{DV_caption{GUID}}" the inner brace comes before the first closing one, which marks a
    // reference that has its GUID. Writing the four characters "{DV_" and returning the position
    // after them keeps Fill from finding the same start again; it copies the rest.
    if (close == std::string::npos || (brace != std::string::npos && brace < close) || !owner) {
      rtf::AppendText(para, "{DV_", run.format, run.field);
      return at + 4;
    }
    // The closing brace is left out of the copied part and added after the GUID. The GUID has to
    // bring its own braces for the result to have the form above.
    rtf::AppendText(para, text.substr(at, close - at) + data_.elements[owner->index].guid + "}", run.format, run.field);
    return close + 1;
  }

  // Note markup at the place of a field: its first paragraph goes on the current one, the
  // others follow in the field's paragraph format; bold, italic, underline, colour and lists
  // stay, the font and size are the field's.
  void Splice(const std::string& markup, const rtf::CharFormat& base, const rtf::ParaFormat& paraFormat,
              rtf::Paragraph& current, std::vector<rtf::Paragraph>& out) {
    if (markup.empty()) return;
    rtf::Document part = rtf::NoteMarkupToDocument(markup);
    // Taken before the lists are appended: list numbers in the markup count from 0 within it. With
    // 3 lists already in the document, its list 1 becomes 4.
    const int firstList = static_cast<int>(doc_.lists.size());
    doc_.lists.insert(doc_.lists.end(), part.lists.begin(), part.lists.end());
    bool first = true;
    for (const rtf::Paragraph* p : rtf::AllParagraphs(std::as_const(part))) {
      if (!first) {
        rtf::NormalizeRuns(current);
        out.push_back(std::move(current));
        current = rtf::Paragraph{};
        current.format = paraFormat;
      }
      first = false;
      if (p->format.list >= 0) {
        current.format.list = p->format.list + firstList;
        current.format.listLevel = p->format.listLevel;
        // A list item is indented from the field's paragraph, not from the margin. The scope's
        // indent is not included, since Emit adds it later.
        current.format.leftIndent = paraFormat.leftIndent + p->format.leftIndent;
        current.format.firstLineIndent = p->format.firstLineIndent;
      }
      for (const rtf::Run& r : p->runs) {
        rtf::CharFormat format = base;
        // Formats are added to those of the field: in a bold field all of the note is bold.
        format.bold = format.bold || r.format.bold;
        format.italic = format.italic || r.format.italic;
        format.underline = format.underline || r.format.underline;
        // Colour 0 counts as no colour of its own and keeps the field's. Other numbers refer to
        // the markup's own table, so the colour is looked up or added in the document's table.
        if (r.format.color > 0 && r.format.color < static_cast<int>(part.colors.size())) {
          const rtf::Color& c = part.colors[static_cast<size_t>(r.format.color)];
          format.color = rtf::FindOrAddColor(doc_, c.red, c.green, c.blue);
        }
        rtf::AppendText(current, r.text, format, r.field);
      }
    }
  }

  const DocumentData& data_;
  rtf::Document& doc_;
  ToolSteps& steps_;
};

}  // namespace

// Parses the whole template, so a misplaced or unclosed section raises its fault here already.
bool HasSections(const rtf::Document& templ) { return AnySection(Parse(templ)); }

// Parsing comes first, so a faulty template leaves doc as it was. After that the former content of
// doc is replaced. The two must be different documents, because the parsed items point into the
// blocks of templ.
void FillTemplate(const DocumentData& data, const rtf::Document& templ, rtf::Document& doc, ToolSteps& steps) {
  Section top = Parse(templ);
  doc = rtf::TablesOf(templ);
  // Entry 0 has to exist before Splice adds colours, or the first added one could take the number
  // that stands for no colour.
  if (doc.colors.empty()) doc.colors.push_back({});
  // The default scope is the head without an outer one, where each field lookup ends.
  Filler(data, doc, steps).WriteItems(top.items, Scope{});
}

}  // namespace valdo::modeltool
