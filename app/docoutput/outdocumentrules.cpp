/*
 * Holds the decisions behind the export dialog as free functions: which controls a type enables,
 * when Run is allowed, which file name to propose, and how options and errors are passed on.
 * RememberDocumentTemplate differs in that it reads and writes the current user's registry.
 */
#include "docoutput/outdocumentrules.h"

#include "platform/win/registry.h"
#include "resources/stringtable.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace reg = valdo::win::registry;
using valdo::win::Hive;

int32_t DocumentOptionBits(const OutDocumentOptions& options) {
  return (options.addNumber ? kDocumentOptionNumbers : 0) | (options.enableHtmlTag ? kDocumentOptionHtmlTags : 0) |
         (options.addPackageId ? kDocumentOptionPackageId : 0);
}

OutDocumentControlStates ControlStatesForType(int type, bool haveTemplates) {
  OutDocumentControlStates s;
  const bool html = type == kDocumentTypeHtml;
  s.templateEnabled = !html && haveTemplates;
  s.htmlTagEnabled = html;
  s.numberEnabled = html;
  s.packageIdEnabled = true;
  return s;
}

bool CanRunExport(const std::string& fileName, bool havePackage, int type, const std::string& templateText) {
  if (fileName.empty() || !havePackage) return false;
  // RTF is written through a template and needs one; HTML does without.
  return type != kDocumentTypeRtf || !templateText.empty();
}

const char* DocumentExtension(int type) { return type == kDocumentTypeRtf ? "rtf" : "htm"; }

// Package "Billing" with template "Spec" gives "Billing(Spec).rtf" for RTF and "Billing.htm" for
// HTML.
std::string ProposedDocumentFileName(const std::string& packageName, int type, const std::string& templateName) {
  std::string name = packageName;
  if (type == kDocumentTypeRtf && !templateName.empty()) name += "(" + templateName + ")";
  return name + "." + DocumentExtension(type);
}

// Resolves a message key first, then splits at line feeds: "a\nb" gives "(a)" and "(b)". An empty
// error still gives one line, "()".
std::vector<std::string> GenerationErrorLines(const std::string& lastError) {
  std::string error = lastError;
  if (error.rfind("MSG:", 0) == 0) error = ResolveMessageKey(error);
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = error.find('\n', start);
    lines.push_back("(" + error.substr(start, end == std::string::npos ? std::string::npos : end - start) + ")");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Fills the value only where the options key exists and holds none or an empty text; a template
// already recorded is kept. Returns true only after writing, and a registry error is traced
// without stopping the export.
bool RememberDocumentTemplate(const std::string& optionsKey, int32_t toolVersion, const std::string& templateName) {
  if (toolVersion < kFirstVersionWithLastTemplate) return false;
  try {
    if (!reg::KeyExists(Hive::CurrentUser, optionsKey)) return false;
    // A value of another type holds bytes too, so it counts as set.
    std::optional<valdo::win::RegistryValue> current = reg::GetValue(Hive::CurrentUser, optionsKey, kLastDocTemplateValue);
    const std::string* text = current ? std::get_if<std::string>(&current->data) : nullptr;
    if (current && (!text || !text->empty())) return false;
    reg::SetString(Hive::CurrentUser, optionsKey, kLastDocTemplateValue, templateName);
    return true;
  } catch (const valdo::win::RegistryError&) {
    TraceLog("COutDocumentDialog::OnOK LAST_DOC_TEMPLATE write error");
    return false;
  }
}

}  // namespace dorvane
