// The tool's document of a package: the package subtree as an RTF document, filled into the
// sections of the named template (DOCUMENT-TEMPLATES.md beside this file), or as an outline
// when the template has none.
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>

#include "document_data.h"
#include "modeltool/ids.h"
#include "note_format.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "project.h"
#include "tool_progress.h"

namespace valdo::modeltool {
namespace {

using storage::Database;

// Bounds the recursion over nested elements and packages, so that too deep a chain ends in a tool
// error instead of descending without limit.
constexpr int kMaxDepth = 10000;

std::string DayOf(std::string_view stamp) { return std::string(stamp.substr(0, 10)); }

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The ID and summary of a requirement as its element keeps them: the library names the element
// "<ID> - <summary>", the ID ending in the number of its tagged value RequirementID (a SysML
// requirement keeps its ID in the tagged value "id" and the summary alone as its name).
void SplitIdAndSummary(DocElement& e) {
  std::string number;
  if (const std::string* tag = e.Tag("RequirementID")) number = *tag;
  // The fallback runs when RequirementID is missing or empty. It does not stop at the first hit,
  // so with several matching tags the last one decides.
  if (number.empty())
    for (const auto& [name, value] : e.tags)
      if (name == "id" || EndsWith(name, "::id")) number = value;
  const size_t dash = e.name.find(" - ");
  // With the name "REQ-12 - Login works" and the number "12", dash is 6 and the head is "REQ-12":
  // it has no space and ends in "12", so it becomes the ID, and the summary starts at 6 + 3 = 9
  // with "Login works". A head such as "Step 12" has a space and leaves the name whole.
  if (!number.empty() && dash != std::string::npos && dash > 0) {
    std::string_view head = std::string_view(e.name).substr(0, dash);
    if (head.find(' ') == std::string_view::npos && EndsWith(head, number)) {
      e.id = std::string(head);
      e.summary = e.name.substr(dash + 3);
      return;
    }
  }
  e.id = number;
  e.summary = e.name;
}

rtf::Paragraph TextParagraph(const std::string& text, int size, bool bold, bool italic = false) {
  rtf::Paragraph p;
  rtf::CharFormat format = rtf::PlainCharFormat();
  format.size = size;
  format.bold = bold;
  format.italic = italic;
  rtf::AppendText(p, text, format);
  return p;
}

void AddNotes(rtf::Document& doc, const std::string& note) {
  std::string text = NoteToFormat("TXT", note);
  if (text.empty()) return;
  size_t start = 0;
  // Each line becomes a paragraph of its own, blank ones included. The test is <= because text
  // ending in a line break leaves start equal to the size, and that last empty line still gets its
  // paragraph: "a\r\n" gives "a" and "".
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    doc.blocks.push_back(TextParagraph(line, 20, false));
    if (end == std::string::npos) break;
    start = end + 2;
  }
}

// Writes the element, its public comments and then its children, depth first. It steps once per
// element and not for comments, which keeps the progress in line with the total from
// RequirementCount.
void AddOutlineElement(const DocumentData& data, rtf::Document& doc, size_t index, int depth, ToolSteps& steps) {
  if (depth > kMaxDepth) throw com::Error(kToolError, "The package tree is damaged.");
  steps.Step();
  const DocElement& e = data.elements[index];
  doc.blocks.push_back(TextParagraph(e.name, 22, true));
  AddNotes(doc, e.note);
  for (size_t c : e.comments) {
    const DocElement& comment = data.elements[c];
    if (!comment.isPublic) continue;
    doc.blocks.push_back(TextParagraph("Comment (" + comment.author + ", " + comment.created + ")", 20, false, true));
    AddNotes(doc, comment.note);
  }
  for (size_t child : e.children) AddOutlineElement(data, doc, child, depth + 1, steps);
}

void AddOutlinePackage(const DocumentData& data, rtf::Document& doc, size_t index, int level, ToolSteps& steps) {
  if (level > kMaxDepth) throw com::Error(kToolError, "The package tree is damaged.");
  const DocPackage& p = data.packages[index];
  doc.blocks.push_back(TextParagraph(p.name, level == 0 ? 32 : level == 1 ? 28 : 24, true));
  AddNotes(doc, p.notes);
  for (size_t e : p.elements) AddOutlineElement(data, doc, e, 0, steps);
  for (size_t child : p.packages) AddOutlinePackage(data, doc, child, level + 1, steps);
}

// Counts the element itself and everything nested below it: one with two children, one of which
// has a child, gives 4. It follows the same child lists as AddOutlineElement.
int32_t ElementCount(const DocumentData& data, size_t index, int depth) {
  if (depth > kMaxDepth) throw com::Error(kToolError, "The package tree is damaged.");
  int32_t count = 1;
  for (size_t child : data.elements[index].children) count += ElementCount(data, child, depth + 1);
  return count;
}

std::string ProjectName(const Project& project, Database& db) {
  // A path containing '=' is taken for connection settings, which have no file name to use, so the
  // first root package lends its name. Otherwise the file name without its extension serves:
  // "models/plant.db" gives "plant".
  if (project.path.find('=') == std::string::npos) return std::filesystem::path(project.path).stem().string();
  auto st = db.prepare("select Name from t_package where Parent_ID = 0 order by TPos, Package_ID");
  return st.step() ? st.text(0) : std::string();
}

// The template's RTF, or none when no template of that name is stored or it holds no RTF.
std::optional<rtf::Document> ReadTemplate(Database& db, const std::string& name) {
  if (name.empty()) return std::nullopt;
  auto st = db.prepare(
      "select StrContent from t_document where ElementID = 'VSDOCSTYLE' and DocName = ? order by DocID");
  st.bind(1, name);
  if (!st.step()) return std::nullopt;
  std::string content = st.text(0);
  // Stored text that is not RTF counts as no template and leads to the outline; RTF that fails to
  // parse raises an error instead, naming the template.
  if (!rtf::LooksLikeRtf(content)) return std::nullopt;
  try {
    return rtf::ReadRtf(content);
  } catch (const std::exception& e) {
    throw com::Error(kToolError, "The document template " + name + " cannot be read: " + e.what());
  }
}

}  // namespace

// Returns the first tag of that name, or null when there is none; a tag with an empty value still
// gives a pointer. The pointer leads into tags and must not be kept across a change to that list.
const std::string* DocElement::Tag(std::string_view name) const {
  for (const auto& [tag, value] : tags)
    if (tag == name) return &value;
  return nullptr;
}

// Reads each table once and links the rows by their index in data.packages and data.elements,
// since indexes stay valid while the vectors grow. The top package gets index 0, which the outline
// and the document title rely on. Elements of the whole project are loaded, but only those under
// the top package are reachable from the package lists.
DocumentData LoadDocumentData(Database& db, int64_t topPackageId) {
  DocumentData data;
  std::unordered_map<int64_t, size_t> packageIndex;
  {
    struct Row {
      int64_t id, parent;
      std::string name, notes;
    };
    std::vector<Row> rows;
    auto st = db.prepare("select Package_ID, Parent_ID, Name, Notes from t_package order by TPos, Package_ID");
    while (st.step()) rows.push_back({st.int64(0), st.int64(1), st.text(2), st.text(3)});
    std::unordered_map<int64_t, std::vector<size_t>> childrenOf;
    // This and the pointers in order lead into rows, so rows must not grow after this point.
    const Row* top = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
      childrenOf[rows[i].parent].push_back(i);
      if (rows[i].id == topPackageId) top = &rows[i];
    }
    if (!top) throw com::Error(kToolError, "No package has the ID " + std::to_string(topPackageId) + ".");
    // Breadth first from the top; a package met twice (a damaged tree) is not entered again.
    std::vector<const Row*> order{top};
    packageIndex[top->id] = 0;
    // The loop goes by index because order grows while it is walked. Positions in order and
    // data.packages match, so a child's index is known before its entry exists: a top package with
    // children A and B queues them as 1 and 2, and a child of A then becomes 3.
    for (size_t at = 0; at < order.size(); ++at) {
      data.packages.push_back({order[at]->name, order[at]->notes, {}, {}});
      for (size_t child : childrenOf[order[at]->id]) {
        if (packageIndex.count(rows[child].id)) continue;
        packageIndex[rows[child].id] = order.size();
        data.packages[at].packages.push_back(order.size());
        order.push_back(&rows[child]);
      }
    }
  }

  std::unordered_map<int64_t, size_t> elementIndex;
  {
    // In SQL a null type compared with <> gives null, which would drop the row; coalesce keeps
    // such elements in the result.
    auto st = db.prepare(
        "select Object_ID, Object_Type, Name, Note, Package_ID, ParentID, Stereotype, Status, pdata2, Version, Phase, "
        "Author, CreatedDate, ModifiedDate, tl_guid from t_object where coalesce(Object_Type, '') <> 'Package' "
        "order by TPos, Object_ID");
    while (st.step()) {
      DocElement e;
      e.type = st.text(1);
      e.name = st.text(2);
      e.note = st.text(3);
      e.packageId = st.int64(4);
      e.parentId = st.int64(5);
      e.stereotype = st.text(6);
      e.status = st.text(7);
      e.priority = st.text(8);
      e.version = st.text(9);
      e.phase = st.text(10);
      e.author = st.text(11);
      e.created = DayOf(st.textView(12));
      e.modified = DayOf(st.textView(13));
      e.guid = st.text(14);
      e.isComment = e.type == "Note";
      e.isPublic = e.isComment && e.stereotype == "Public";
      elementIndex[st.int64(0)] = data.elements.size();
      data.elements.push_back(std::move(e));
    }
  }
  {
    auto st = db.prepare("select Object_ID, Property, \"Value\", Notes from t_objectproperties order by PropertyID");
    while (st.step()) {
      auto at = elementIndex.find(st.int64(0));
      if (at == elementIndex.end()) continue;
      std::string value = st.text(2);
      // This marker says that the real value is in the Notes column.
      if (value == "<memo>") value = st.text(3);
      data.elements[at->second].tags.emplace_back(st.text(1), std::move(value));
    }
  }
  for (size_t i = 0; i < data.elements.size(); ++i) {
    DocElement& e = data.elements[i];
    // Needs the tags, so this pass must come after the tagged values are loaded.
    SplitIdAndSummary(e);
    if (e.isComment) continue;
    // An element nested in another is listed under that parent alone, or it would be written and
    // counted twice. When the parent was not loaded, or the element names itself as parent, it
    // falls back to its package.
    if (e.parentId != 0) {
      auto parent = elementIndex.find(e.parentId);
      if (parent != elementIndex.end() && parent->second != i) {
        data.elements[parent->second].children.push_back(i);
        continue;
      }
    }
    if (auto package = packageIndex.find(e.packageId); package != packageIndex.end())
      data.packages[package->second].elements.push_back(i);
  }
  {
    auto st = db.prepare("select Connector_Type, Start_Object_ID, End_Object_ID from t_connector order by Connector_ID");
    while (st.step()) {
      auto start = elementIndex.find(st.int64(1)), end = elementIndex.find(st.int64(2));
      if (start == elementIndex.end() || end == elementIndex.end() || start->second == end->second) continue;
      std::string kind = st.text(0);
      DocElement& source = data.elements[start->second];
      DocElement& target = data.elements[end->second];
      if (kind == "NoteLink") {
        // The link may run in either direction; whichever end is the comment is attached to the
        // other. A link between two comments, or between two ordinary elements, is dropped.
        if (target.isComment && !source.isComment) source.comments.push_back(end->second);
        else if (source.isComment && !target.isComment) target.comments.push_back(start->second);
        continue;
      }
      if (source.isComment || target.isComment) continue;
      source.outgoing.push_back({kind, end->second});
      target.incoming.push_back({std::move(kind), start->second});
    }
  }
  {
    auto st = db.prepare("select Object_ID, FileName, Note from t_objectfiles order by FileID");
    while (st.step()) {
      auto at = elementIndex.find(st.int64(0));
      if (at == elementIndex.end()) continue;
      DocFile file{"", st.text(1), st.text(2)};
      if (file.address.rfind("UML:", 0) == 0) continue;  // references to model items
      // The notes begin with a head line "[name][file ID][time]" and go on with the file's note.
      if (file.note.rfind("[", 0) == 0) {
        // The bracket must close within the first line to count as a head.
        // "[spec.pdf][7][10:15]\r\nSigned copy" gives the name "spec.pdf" and the note "Signed
        // copy"; a head line with nothing after it leaves an empty note.
        size_t close = file.note.find(']');
        size_t lineEnd = file.note.find("\r\n");
        if (close != std::string::npos && (lineEnd == std::string::npos || close < lineEnd)) {
          file.name = file.note.substr(1, close - 1);
          file.note = lineEnd == std::string::npos ? std::string() : file.note.substr(lineEnd + 2);
        }
      }
      data.elements[at->second].files.push_back(std::move(file));
    }
  }
  return data;
}

int32_t RequirementCount(const DocumentData& data) {
  int32_t count = 0;
  for (const DocPackage& p : data.packages)
    for (size_t e : p.elements) count += ElementCount(data, e, 0);
  return count;
}

void WriteOutline(const DocumentData& data, rtf::Document& doc, ToolSteps& steps) {
  AddOutlinePackage(data, doc, 0, 0, steps);
}

void WritePackageDocument(const Project& project, const std::string& packageGuid, const std::string& templateName,
                          const std::string& file) {
  if (file.empty()) throw com::Error(kToolError, "No document file was given.");
  Database& db = project.database();
  int64_t packageId = 0;
  {
    auto st = db.prepare("select Package_ID from t_package where tl_guid = ? order by Package_ID limit 1");
    st.bind(1, packageGuid);
    if (!st.step()) throw com::Error(kToolError, "No package has the GUID " + packageGuid + ".");
    packageId = st.int64(0);
  }
  // The template is read and checked before anything else, so that a bad one writes no file.
  std::optional<rtf::Document> templ = ReadTemplate(db, templateName);
  const bool filled = templ && HasSections(*templ);
  // The host counts the requirements as they are written.
  ToolSteps steps(project);
  DocumentData data = LoadDocumentData(db, packageId);
  // The total has to be known before the writers below start stepping.
  steps.SetTotal(RequirementCount(data));
  data.project = ProjectName(project, db);
  data.user = project.loginName.empty() ? LoginName() : project.loginName;
  data.date = LocalTimeText("%Y-%m-%d");

  rtf::Document doc;
  if (filled) {
    FillTemplate(data, *templ, doc, steps);
  } else {
    doc.fonts.push_back({std::string(rtf::kPlainFontFace), 0, "swiss", 0});
    doc.defaultFont = 0;
    doc.colors.push_back({});
    WriteOutline(data, doc, steps);
  }
  // Entries copied from a template would otherwise stand beside the new title and subject. The
  // title goes in first, so begin() + 1 is a valid place for the subject.
  std::erase_if(doc.info, [](const auto& entry) { return entry.first == "title" || entry.first == "subject"; });
  doc.info.insert(doc.info.begin(), {"title", data.packages[0].name});
  if (!templateName.empty()) doc.info.insert(doc.info.begin() + 1, {"subject", templateName});
  // The same count again now and then: the host may repaint while a large document's text is
  // made.
  std::string text = rtf::WriteRtf(doc, {.pump = [&steps] { steps.Step(0); }});
  steps.Step(0);
  // Opening empties an existing file, so it waits until the whole text is made: an error while
  // loading or filling leaves the old file as it was.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw com::Error(kToolError, "The document file " + file + " cannot be written.");
  out << text;
  // Buffered text may reach the disk only on closing, so a full disk can show up as late as this;
  // the stream is therefore tested once more afterwards.
  out.close();
  if (!out) throw com::Error(kToolError, "The document file " + file + " cannot be written.");
}

}  // namespace valdo::modeltool
