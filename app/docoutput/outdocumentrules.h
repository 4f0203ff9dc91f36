// The Export Document dialog's rules, without widgets: which controls a type enables, when
// "Run" may start, the proposed file name, the generator's option bits, the progress lines of
// a failure and the tool's remembered template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

// Positions of the type combo box, and the generator's document types.
inline constexpr int kDocumentTypeRtf = 0;
inline constexpr int kDocumentTypeHtml = 1;

// The generator's option bits (a contract with the data layer).
inline constexpr int32_t kDocumentOptionNumbers = 16;
inline constexpr int32_t kDocumentOptionHtmlTags = 32;
inline constexpr int32_t kDocumentOptionPackageId = 64;

// The project options the three boxes are kept in.
inline constexpr const char* kOptionAddNumber = "AddNumberToDocument";
inline constexpr const char* kOptionEnableHtmlTag = "EnableHTMLTag";
inline constexpr const char* kOptionAddPackageId = "AddPackageIDToDocument";

// The tool's per-user option that names the template last used, and the first tool version
// that reads it.
inline constexpr const char* kLastDocTemplateValue = "LAST_DOC_TEMPLATE";
inline constexpr int32_t kFirstVersionWithLastTemplate = 1500;

struct OutDocumentOptions {
  bool addNumber = false;
  bool enableHtmlTag = false;
  bool addPackageId = false;
};

// The boxes keep their values while disabled and are passed whatever the type.
int32_t DocumentOptionBits(const OutDocumentOptions& options);

struct OutDocumentControlStates {
  bool templateEnabled = false;
  bool htmlTagEnabled = false;
  bool numberEnabled = false;
  bool packageIdEnabled = true;
  bool operator==(const OutDocumentControlStates&) const = default;
};
// RTF with no templates also disables the template box.
OutDocumentControlStates ControlStatesForType(int type, bool haveTemplates);

bool CanRunExport(const std::string& fileName, bool havePackage, int type, const std::string& templateText);

// "<package>(<template>).rtf" for RTF with a template, "<package>.rtf", "<package>.htm".
std::string ProposedDocumentFileName(const std::string& packageName, int type, const std::string& templateName);
// "rtf" or "htm".
const char* DocumentExtension(int type);

// A failed generation's reason as progress lines: "MSG:<id>" read from the string table, then
// each line in parentheses; an empty reason gives "()".
std::vector<std::string> GenerationErrorLines(const std::string& lastError);

// Writes the template into the tool's options key when the tool reads it, the key exists and
// the value is missing or empty. True when it wrote; a failed write is logged.
bool RememberDocumentTemplate(const std::string& optionsKey, int32_t toolVersion, const std::string& templateName);

}  // namespace dorvane
