// The tool's document of a package: the package subtree as an RTF document, one heading per
// package and one titled paragraph per element, in tree order.
#include <fstream>

#include "note_format.h"
#include "platform/rtf/writer.h"
#include "project.h"
#include "modeltool/ids.h"

namespace valdo::modeltool {
namespace {

using storage::Database;

constexpr int kMaxDepth = 10000;

rtf::Paragraph TextParagraph(const std::string& text, int size, bool bold) {
  rtf::Paragraph p;
  rtf::Run run;
  run.text = text;
  run.format.font = 0;
  run.format.size = size;
  run.format.bold = bold;
  p.runs.push_back(std::move(run));
  return p;
}

void AddNotes(rtf::Document& doc, const std::string& note) {
  std::string text = NoteToFormat("TXT", note);
  if (text.empty()) return;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    doc.blocks.push_back(TextParagraph(line, 20, false));
    if (end == std::string::npos) break;
    start = end + 2;
  }
}

void AddElements(Database& db, rtf::Document& doc, int64_t packageId, int64_t parentId, int depth) {
  if (depth > kMaxDepth) throw com::Error(kToolError, "The package tree is damaged.");
  auto st = db.prepare(
      "select Object_ID, coalesce(Name, ''), coalesce(Note, ''), coalesce(Object_Type, '') from t_object "
      "where Package_ID = ? and ParentID = ? and coalesce(Object_Type, '') <> 'Package' order by TPos, Object_ID");
  st.bind(1, packageId).bind(2, parentId);
  struct Row {
    int64_t id;
    std::string name, note, type;
  };
  std::vector<Row> rows;
  while (st.step()) rows.push_back({st.int64(0), st.text(1), st.text(2), st.text(3)});
  for (const Row& r : rows) {
    doc.blocks.push_back(TextParagraph(r.name, 22, true));
    AddNotes(doc, r.note);
    AddElements(db, doc, packageId, r.id, depth + 1);
  }
}

void AddPackage(Database& db, rtf::Document& doc, int64_t packageId, int level) {
  if (level > kMaxDepth) throw com::Error(kToolError, "The package tree is damaged.");
  std::string name, notes;
  {
    auto st = db.prepare("select coalesce(Name, ''), coalesce(Notes, '') from t_package where Package_ID = ?");
    st.bind(1, packageId);
    if (!st.step()) throw com::Error(kToolError, "No package has the ID " + std::to_string(packageId) + ".");
    name = st.text(0);
    notes = st.text(1);
  }
  doc.blocks.push_back(TextParagraph(name, level == 0 ? 32 : level == 1 ? 28 : 24, true));
  AddNotes(doc, notes);
  AddElements(db, doc, packageId, 0, 0);
  std::vector<int64_t> children;
  {
    auto st = db.prepare("select Package_ID from t_package where Parent_ID = ? order by TPos, Package_ID");
    st.bind(1, packageId);
    while (st.step()) children.push_back(st.int64(0));
  }
  for (int64_t child : children) AddPackage(db, doc, child, level + 1);
}

}  // namespace

void WritePackageDocument(Database& db, const std::string& packageGuid, const std::string& templateName,
                          const std::string& file) {
  if (file.empty()) throw com::Error(kToolError, "No document file was given.");
  int64_t packageId = 0;
  {
    auto st = db.prepare("select Package_ID from t_package where tl_guid = ? order by Package_ID limit 1");
    st.bind(1, packageGuid);
    if (!st.step()) throw com::Error(kToolError, "No package has the GUID " + packageGuid + ".");
    packageId = st.int64(0);
  }
  rtf::Document doc;
  doc.fonts.push_back({std::string(rtf::kPlainFontFace), 0, "swiss", 0});
  doc.defaultFont = 0;
  doc.colors.push_back({});
  if (!templateName.empty()) doc.info.push_back({"subject", templateName});
  AddPackage(db, doc, packageId, 0);
  if (!doc.blocks.empty()) doc.info.insert(doc.info.begin(), {"title", std::get<rtf::Paragraph>(doc.blocks[0]).runs[0].text});
  std::string text = rtf::WriteRtf(doc);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw com::Error(kToolError, "The document file " + file + " cannot be written.");
  out << text;
  out.close();
  if (!out) throw com::Error(kToolError, "The document file " + file + " cannot be written.");
}

}  // namespace valdo::modeltool
