// What the document generator reads of a project: the package subtree and every element it
// refers to, loaded by one query per table (a document costs the same per requirement at any
// size), and the writers of the two document forms over it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "modeltool/storage/database.h"
#include "platform/rtf/document.h"

namespace valdo::modeltool {

struct DocRelation {
  std::string kind;  // the connector type
  size_t other = 0;  // the element at the other end
};

struct DocFile {
  std::string name, address, note;
};

struct DocElement {
  std::string type, name, note, stereotype, status, priority, version, phase, author, guid;
  std::string created, modified;  // "yyyy-mm-dd"
  std::string id, summary;
  int64_t packageId = 0, parentId = 0;
  bool isComment = false, isPublic = false;
  std::vector<std::pair<std::string, std::string>> tags;
  std::vector<size_t> children;  // child elements that are no notes, in tree order
  std::vector<size_t> comments;  // note elements linked to it, in link order
  std::vector<DocRelation> outgoing, incoming;
  std::vector<DocFile> files;
  const std::string* Tag(std::string_view name) const;
};

struct DocPackage {
  std::string name, notes;
  std::vector<size_t> packages;  // child packages, in tree order
  std::vector<size_t> elements;  // elements directly in the package that are no notes
};

struct DocumentData {
  std::string project, user, date;
  std::vector<DocPackage> packages;  // [0] is the package the document is made of
  std::vector<DocElement> elements;
};

DocumentData LoadDocumentData(storage::Database& db, int64_t topPackageId);

class ToolSteps;

// The requirements the document writes: those of its packages and their child requirements.
int32_t RequirementCount(const DocumentData& data);

// The outline written when the template has no sections: a heading per package, a titled
// paragraph per element and its notes, public comments under their label. A step per element.
void WriteOutline(const DocumentData& data, rtf::Document& doc, ToolSteps& steps);

// True when the template text holds any section; throws com::Error for an unknown section, a
// section in a place it cannot stand, or one that is not closed.
bool HasSections(const rtf::Document& templ);
// The template's sections filled from data, over the template's font, colour and list tables.
// A step per requirement written.
void FillTemplate(const DocumentData& data, const rtf::Document& templ, rtf::Document& doc, ToolSteps& steps);

}  // namespace valdo::modeltool
