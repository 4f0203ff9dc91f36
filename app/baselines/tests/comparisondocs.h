// Comparison documents of the tool's shape, written by hand for the cases the stand-in's
// comparison cannot give.
#pragma once

#include <filesystem>
#include <string>

#include "platform/text/utf.h"
#include "testsupport/sandbox.h"

namespace dorvane::comparisondocs {

namespace fs = std::filesystem;

// Pieces of a comparison document.
inline std::string Prop(const std::string& name, const std::string& status, const std::string& model,
                 const std::string& baseline) {
  // The values are pasted in unescaped, so a caller passes text that is already valid inside an
  // XML attribute.
  return "<Property name=\"" + name + "\" status=\"" + status + "\" model=\"" + model + "\" baseline=\"" + baseline +
         "\"/>";
}
// The type is the same on both sides and marked Identical; more is appended as it stands, normally
// further Prop pieces.
inline std::string Properties(const std::string& type, const std::string& more = "") {
  return "<Properties>" + Prop("Type", "Identical", type, type) + more + "</Properties>";
}
// The status sits on the TaggedValue alone, and the name is equal on both sides, so a difference
// can lie in the notes or the value.
inline std::string Tag(const std::string& status, const std::string& name, const std::string& model, const std::string& baseline,
                const std::string& notesModel = "", const std::string& notesBaseline = "") {
  return "<TaggedValue status=\"" + status + "\"><Props>" + "<Property name=\"Name\" model=\"" + name +
         "\" baseline=\"" + name + "\"/>" + "<Property name=\"Notes\" model=\"" + notesModel + "\" baseline=\"" +
         notesBaseline + "\"/>" + "<Property name=\"Value\" model=\"" + model + "\" baseline=\"" + baseline +
         "\"/></Props></TaggedValue>";
}
inline std::string Tags(const std::string& tags) { return "<Section name=\"Tagged Values\">" + tags + "</Section>"; }
inline std::string Element(const std::string& name, const std::string& status, const std::string& inner) {
  return "<Element name=\"" + name + "\" status=\"" + status + "\">" + inner + "</Element>";
}
// The properties come first and inner follows them, so tags or nested elements are passed through
// inner.
inline std::string Requirement(const std::string& name, const std::string& status, const std::string& inner = "") {
  return Element(name, status, Properties("Requirement") + inner);
}
// rootAttributes follows the tag name directly and must begin with a space when it is not empty.
// The compared pieces land inside a package element that is itself marked Changed.
inline std::string Document(const std::string& compared, const std::string& rootAttributes = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?><CompareResult" + rootAttributes +
         "><ComparePackage name=\"Requirements\"><Element name=\"Requirements\" status=\"Changed\">" + compared +
         "</Element></ComparePackage></CompareResult>";
}

// Writes the document as the tool does: UTF-16LE with its mark.
inline std::string WriteDocument(const std::string& xml) {
  fs::path file = valdo::testsupport::NewFolder("compare") / "result.xml";
  // The text is built as UTF-8 although it declares UTF-16; the declaration becomes true with this
  // conversion.
  valdo::testsupport::WriteFile(file, "\xFF\xFE" + valdo::text::Utf8ToUtf16LeBytes(xml));
  return file.string();
}

}  // namespace dorvane::comparisondocs
