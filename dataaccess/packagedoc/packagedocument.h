// The HTML document of a package subtree: the writer behind Package::GenerateDocument.
//
// The whole document is built in memory; only a complete document is written to disk, through
// a temporary file renamed over the target, so a failure leaves an existing file unchanged.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

class Package;
class Requirement;

// The three switches of one run, from the option bits of GenerateDocument.
struct DocumentSwitches {
  bool numbering = false;        // bit 16
  bool escaping = true;          // bit 32 clear
  bool packageIDPrefix = false;  // bit 64

  static DocumentSwitches FromOptions(int32_t optionType);
};

class PackageDocumentWriter {
 public:
  PackageDocumentWriter(Package& top, DocumentSwitches switches) : top_(top), switches_(switches) {}

  // The document text (UTF-8, no byte-order mark); errors reach the caller. The requirements
  // written count on the library's progress view (UserInterface::ElementDone), of a total
  // set first.
  std::string Build();

  // A section and what lies below it; while counting, only the requirements are counted.
  void WritePackageSection(Package& package, int level, const std::string& numberPrefix, int position);
  void WriteRequirementSection(Requirement& requirement, const std::string& context);
  void WritePackageUnderRequirement(Package& package);

  // The block texts; a failure inside one is logged and gives the empty text.
  std::string GetFileList(Requirement& requirement, bool withLinks);
  std::string GetMemberList(Requirement& requirement);
  std::string GetCommentList(Requirement& requirement);
  std::string GetRelatedReq(Requirement& requirement, int32_t kind, bool withNameAndDate);
  // Mode 2 raw, mode 3 escaped; errors reach the caller.
  std::string GetExAttributeList(Requirement& requirement, int mode);

 private:
  // Model text in element content: always escaped, so that no name, user or comment becomes
  // markup in a file that is mailed around.
  static std::string Text(std::string text);
  // The detail, the one text that "Allow HTML tags" leaves as typed.
  std::string DetailText(std::string text) const;
  // Attribute values are always escaped, quotes included, so that no model text ends them.
  static std::string AttributeValue(std::string text);
  std::string IdPrefix(Requirement& requirement);
  void WritePackageHeading(Package& package, int level, const std::string& number);
  void WriteRequirementBody(Requirement& requirement, const std::string& context);
  // The names of the extended attributes the project shows, read at the first requirement.
  const std::vector<std::string>& ExAttributeNames();

  Package& top_;
  DocumentSwitches switches_;
  std::string out_;
  std::optional<std::vector<std::string>> exAttributeNames_;
  // The first walk counts the requirement sections; the second writes them, each one counted
  // on the host's progress view.
  // The elements that have files, member assignments or note links; none: ask every one.
  std::optional<std::vector<int32_t>> withFiles_, withMembers_, withComments_;
  // The change-history entries of each element that has any, sorted by element ID.
  std::optional<std::vector<std::pair<int32_t, int32_t>>> historyCounts_;
  bool counting_ = false;
  int32_t sections_ = 0;
  int32_t written_ = 0;
};

// Writes content with a UTF-8 byte-order mark to path through a temporary file and a rename.
void SaveDocumentFile(const std::string& path, const std::string& content);

}  // namespace tessaly
