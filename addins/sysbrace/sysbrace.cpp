/*
 * Serves the tool's diagram events: it supplies the text of a requirement compartment, hides
 * system tags on new SysML diagrams and places requirements dropped from the tree. The methods
 * depend on each other through state in CMainClass: TL_OnPreDropFromTree notes the element and
 * position that TL_OnPostNewDiagramObject applies, and the latter sets the UCRect style that
 * CompartmentData asks for. The check for a Dorvane project is made once and kept until
 * TL_FileOpen clears it. The tool's build number decides at many steps which calls are made and
 * whether an event is handled at all.
 */
#include "sysbrace.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "modeltool/collection.h"
#include "modeltool/diagram.h"
#include "modeltool/element.h"
#include "modeltool/event_properties.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "tooldispatch.h"
#include "platform/win/executable_image.h"
#include "platform/win/registry.h"

namespace dorvane::sysbrace {

namespace com = valdo::com;
namespace mt = valdo::modeltool;
namespace win = valdo::win;
using com::ComPtr;
using com::IDispatch;
using com::Variant;
using addins::As;
using addins::Call;
using addins::Get;
using addins::Put;

namespace {

void Trace(const std::string& text) { win::OutputDebugString(text); }


std::string Text(IDispatch* object, com::DISPID id) { return Get(object, id).ToString(); }
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contained the searched text
  // would not be replaced again.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// A missing value and a failing registry call both give an empty string, so callers have one case
// to test.
std::string ReadRegistryString(const char* key, const char* value) {
  try {
    return win::registry::GetString(win::Hive::CurrentUser, key, value).value_or("");
  } catch (const std::exception&) {
    return {};
  }
}

int32_t Build(IDispatch* repository) { return Get(repository, mt::IRepository::idLibraryVersion).ToInt32(); }

int32_t Count(IDispatch* collection) { return Get(collection, mt::ICollection::idCount).ToInt32(); }
ComPtr<IDispatch> At(IDispatch* collection, int32_t index) {
  return Call(collection, mt::ICollection::idGetAt, {Variant(static_cast<int16_t>(index))}).ToDispatch();
}
void Refresh(IDispatch* collection) { Call(collection, mt::ICollection::idRefresh); }

ComPtr<IDispatch> FindPackageByName(IDispatch* packages, const std::string& name) {
  for (int32_t i = 0, n = Count(packages); i < n; ++i) {
    ComPtr<IDispatch> package = As<mt::IPackage>(Variant(At(packages, i)));
    // The comparison is exact, including case, and the first match wins.
    if (package && Text(package.Get(), mt::IPackage::idName) == name) return package;
  }
  return nullptr;
}

ComPtr<IDispatch> FindTaggedValueByName(IDispatch* tags, const std::string& name) {
  for (int32_t i = 0, n = Count(tags); i < n; ++i) {
    ComPtr<IDispatch> tag = As<mt::ITaggedValue>(Variant(At(tags, i)));
    if (tag && Text(tag.Get(), mt::ITaggedValue::idName) == name) return tag;
  }
  return nullptr;
}

// The collection's tagged value of that name (collection DISPID 5); none when it has none.
ComPtr<IDispatch> TaggedValueNamed(IDispatch* tags, const std::string& name) {
  try {
    return As<mt::ITaggedValue>(Call(tags, mt::ICollection::idGetByName, {Variant(name)}));
  } catch (const com::Error&) {
    // An error counts as "no such tag", so CompartmentData can go on to its next fallback.
    return nullptr;
  }
}

// The SysML-qualified tagged value "SysML...::<name>"; none on builds up to 903.
ComPtr<IDispatch> FindTaggedValue(IDispatch* repository, IDispatch* tags, const std::string& name) {
  // Later code keeps the same boundary: CompartmentData reads qualified names for the other tags
  // only from build 904.
  if (Build(repository) <= 903) return nullptr;
  std::string suffix = "::" + name;
  for (int32_t i = 0, n = Count(tags); i < n; ++i) {
    ComPtr<IDispatch> tag = As<mt::ITaggedValue>(Variant(At(tags, i)));
    if (!tag) continue;
    std::string qualified = Text(tag.Get(), mt::ITaggedValue::idFQName);
    if (StartsWith(qualified, "SysML") && EndsWith(qualified, suffix)) return tag;
  }
  return nullptr;
}

std::string GetTaggedValueText(IDispatch* tag) {
  std::string value = Text(tag, mt::ITaggedValue::idValue);
  // "<memo>" in the value means that the real text is in the tag's notes.
  return value == "<memo>" ? Text(tag, mt::ITaggedValue::idNotes) : value;
}
std::string GetTaggedValueName(IDispatch* tag) { return Text(tag, mt::ITaggedValue::idName); }

std::string GetToolInstallPath() { return ReadRegistryString(kToolKey, "Install Path"); }

int32_t EventValue(IDispatch* info, const char* name) {
  ComPtr<IDispatch> property = Call(info, mt::IEventProperties::idGet, {Variant(name)}).ToDispatch();
  // A missing property reads as 0, which is why TL_OnPostNewDiagram takes a DiagramID of 0 as
  // none.
  return property ? Get(property.Get(), mt::IEventProperty::idValue).ToInt32() : 0;
}

// A GUID as the tool writes it: braces around 36 hexadecimal digits and hyphens. Nothing
// else may reach the SQL text it is formatted into.
bool IsBracedGuid(const std::string& guid) {
  // 38 is the 36 characters and two braces. Hyphens are accepted at any place, but a quote is not,
  // so the text cannot end the SQL string around it.
  if (guid.size() != 38 || guid.front() != '{' || guid.back() != '}') return false;
  for (size_t i = 1; i < 37; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(guid[i])) && guid[i] != '-') return false;
  return true;
}

// Tried from the newest down; the loops over this list stop at the first version that matches.
const char* const kSysMLVersions[] = {"SysML1.4", "SysML1.3", "SysML1.2", "SysML1.1"};

// The system's own requirement tags, hidden on new SysML diagrams.
const char* const kSuppressedTags[] = {
    "IsChange",      "IsApproved",       "IsFinished",       "IsReconsider",
    "RequirementID", "RiskLevel",        "Stability",        "TimeLimit",
    "WorkAmount",    "ApprovedUser",     "LastModifiedDate", "LastModifiedUser",
    "RequirementCategory", "UseLinkedDocument", "AutoIDCounter", "UseCaseRefID"};

// Runs an event's work; a failing tool call ends it, and nothing crosses back into the tool.
template <class F>
void Guarded(const char* event, F&& work) {
  // Whatever the work has already written to an out parameter stays when a later call fails, so
  // the handlers set their result last or on purpose first.
  try {
    work();
  } catch (const std::exception& e) {
    Trace(std::string(event) + " failed [" + e.what() + "]");
  } catch (...) {
    Trace(std::string(event) + " failed");
  }
}

}  // namespace

// Breaks text into lines of about width UTF-16 units with CR LF, keeping the breaks it already
// has. In the first branch "alpha beta gamma" at width 10 becomes "alpha", " beta" and " gamma":
// the break goes in before the last blank of the window, and the blank starts the next line.
std::u16string WrapCompartmentText(std::u16string text, int width) {
  if (width < 1) width = kDefaultWidth;
  const size_t w = static_cast<size_t>(width);
  if (text.size() <= w) return text;
  const std::u16string crlf = u"\r\n";
  std::string bytes = valdo::text::Utf8ToCodePage(valdo::text::Utf16ToUtf8(text), valdo::text::AnsiCodePage());
  size_t p = 0;
  // Equal counts mean one code page byte for each UTF-16 unit, and such text is broken at blanks.
  // Otherwise, as with double-byte characters, the other branch breaks at a fixed count.
  if (bytes.size() == text.size()) {
    while (p + w < text.size()) {
      std::u16string_view piece(text.data() + p, w);
      size_t br = piece.find(crlf);
      if (br != std::u16string::npos) {
        // A break inside the window starts a new line, so counting begins again behind it.
        p += br + 2;
        continue;
      }
      size_t n = piece.rfind(u' ');
      // The window often begins with the blank left by the last break. Breaking there again would
      // add two units and move p by two for ever, so a blank at 0 does not count.
      if (n != std::u16string::npos && n > 0) {
        text.insert(p + n, crlf);
        p += n + 2;
        continue;
      }
      // No usable blank in the window: the word is kept whole and the break goes before the next
      // blank. Without one, the rest stays a single long line.
      size_t next = text.find(u' ', p + w);
      if (next == std::u16string::npos) break;
      text.insert(next, crlf);
      p = next + 2;
    }
  } else {
    while (p + w < text.size()) {
      size_t br = text.find(crlf, p);
      // A break exactly at p + w also counts, so a line that just fills the width does not get a
      // second one.
      if (br != std::u16string::npos && br <= p + w) {
        p = br + 2;
        continue;
      }
      // At width 3, "abcdefg" becomes "abc", "def" and "g"; p moves by the width plus the two
      // inserted units.
      text.insert(p + w, crlf);
      p += w + 2;
    }
  }
  return text;
}

CMainClass::CMainClass() {
  // Read once, when the object is made: a version entered later does not change the answer for
  // this object. -1 makes the event handlers that test it leave without acting.
  m_nMainProgram = ReadRegistryString(kMainProgramKey, "Version").empty() ? -1 : 1;
}

const com::DispatchTable<CMainClass>& CMainClass::Table() {
  using T = CMainClass;
  static const com::DispatchTable<T> table{
      com::Method("TL_QueryAvailableCompartments", 1, &T::TL_QueryAvailableCompartments),
      com::Method("TL_GetCompartmentData", 2, &T::TL_GetCompartmentData),
      com::Method("TL_OnPostNewDiagram", 3, &T::TL_OnPostNewDiagram),
      com::Method("TL_OnPostNewDiagramObject", 4, &T::TL_OnPostNewDiagramObject),
      com::Method("TL_OnPreDropFromTree", 5, &T::TL_OnPreDropFromTree),
      com::Method("TL_FileOpen", 6, &T::TL_FileOpen),
  };
  return table;
}

// A project counts when a model named "Dorvane" holds the package "##DorvaneInfo##" whose element
// has the tag "RootPackageID"; the tag's value is not looked at. NG1, NG2 and NG3 in the trace
// tell which of the three steps found nothing.
bool CMainClass::IsDorvaneRepository(IDispatch* repository) {
  if (m_bRepositoryDone) return m_bRepositoryResult;
  // Marked as done with the answer no before the search, so each early return, and also a failing
  // call, leaves no as the kept answer.
  m_bRepositoryDone = true;
  m_bRepositoryResult = false;
  if (!repository) return false;
  ComPtr<IDispatch> models = Get(repository, mt::IRepository::idModels).ToDispatch();
  if (!models) return false;
  Refresh(models.Get());
  ComPtr<IDispatch> root = FindPackageByName(models.Get(), "Dorvane");
  if (!root) {
    Trace("IsDorvaneRepository NG1");
    return false;
  }
  ComPtr<IDispatch> children = Get(root.Get(), mt::IPackage::idPackages).ToDispatch();
  if (children) Refresh(children.Get());
  ComPtr<IDispatch> info = children ? FindPackageByName(children.Get(), "##DorvaneInfo##") : nullptr;
  if (!info) {
    Trace("IsDorvaneRepository NG2");
    return false;
  }
  ComPtr<IDispatch> element = As<mt::IElement>(Get(info.Get(), mt::IPackage::idElement));
  ComPtr<IDispatch> tags = element ? Get(element.Get(), mt::IElement::idTaggedValues).ToDispatch() : nullptr;
  if (tags && FindTaggedValueByName(tags.Get(), "RootPackageID")) {
    Trace("IsDorvaneRepository OK");
    m_bRepositoryResult = true;
    return true;
  }
  Trace("IsDorvaneRepository NG3");
  return false;
}

void CMainClass::TL_FileOpen(IDispatch*) {
  // Another project may be open now, so the next event has to look again.
  m_bRepositoryDone = false;
  m_bRepositoryResult = false;
}

// The trace separates the two refusals: NG1 is a project that is not Dorvane's, NG2 a missing main
// program version.
bool CMainClass::Serves(IDispatch* repository, const char* event) {
  if (!IsDorvaneRepository(repository)) {
    Trace(std::string(event) + " NG1");
    return false;
  }
  if (m_nMainProgram == -1) {
    Trace(std::string(event) + " NG2");
    return false;
  }
  return true;
}

void CMainClass::TL_QueryAvailableCompartments(IDispatch* repository, Variant& out) {
  Guarded("TL_QueryAvailableCompartments", [&] {
    if (!Serves(repository, "TL_QueryAvailableCompartments")) return;
    Trace("TL_QueryAvailableCompartments");
    out = Variant(kCompartmentName);
    // The width is looked up once, at the first query that gets this far. Text that is not a
    // number reads as 0, and values up to 9 are ignored, so "9" keeps the default and "10" is
    // used.
    if (m_nWidth == 0) {
      m_nWidth = kDefaultWidth;
      int width = std::atoi(ReadRegistryString(kWidthKey, "Width").c_str());
      if (width > 9) m_nWidth = width;
    }
  });
}

void CMainClass::TL_GetCompartmentData(IDispatch* repository, const std::string& compartment,
                                       const std::string& guid, int32_t objectType, Variant& out) {
  Trace("TL_GetCompartmentData");
  Guarded("TL_GetCompartmentData", [&] {
    std::string text;
    if (compartment != kCompartmentName || !repository || objectType != 4) return;
    // out is written only when the whole text was built; a refusal or an error halfway leaves it
    // as the caller passed it.
    if (CompartmentData(repository, guid, text)) out = Variant(text);
  });
}

// Builds "Name=...;OwnerGUID=...;Options=;CompartmentData=" followed by comma-separated entries:
// id first, then text, then the other SysML tags. It returns false as soon as the diagram, the
// element or its object on the diagram does not qualify. These tests come before text is touched.
bool CMainClass::CompartmentData(IDispatch* repository, const std::string& guid, std::string& text) {
  ComPtr<IDispatch> diagram = As<mt::IDiagram>(Call(repository, mt::IRepository::idGetCurrentDiagram));
  if (!diagram) return false;
  const int32_t build = Build(repository);
  std::string type = Text(diagram.Get(), mt::IDiagram::idType);
  std::string notes = Text(diagram.Get(), mt::IDiagram::idNotes);
  // The diagram's type alone is enough only up to build 1399. On later builds the diagram needs
  // the "SysML Tag Only" meta type or both words in its notes.
  bool served = (build <= 1399 && StartsWith(type, "SysML")) ||
                Text(diagram.Get(), mt::IDiagram::idMetaType) == "SysML Tag Only" ||
                (Contains(notes, "Dorvane") && Contains(notes, "SysML"));
  if (!served) return false;
  if (Contains(Text(diagram.Get(), mt::IDiagram::idExtendedStyle), "ShowTags=1")) return false;

  ComPtr<IDispatch> element = As<mt::IElement>(Call(repository, mt::IRepository::idGetElementByGuid, {Variant(guid)}));
  if (!element) return false;
  std::string elementType = Text(element.Get(), mt::IElement::idType);
  if (elementType != "Requirement" && elementType != "Feature") return false;

  if (build >= 1200) {
    bool sysml = false;
    for (const char* version : kSysMLVersions) {
      if (Call(element.Get(), mt::IElement::idHasStereotype, {Variant(std::string(version) + "::Requirement")}).ToBool()) {
        sysml = true;
        break;
      }
    }
    // SUPTAG= is the list that TL_OnPostNewDiagram writes. On these builds it rules out the
    // compartment for elements that report one of the SysML requirement stereotypes.
    if (sysml && Contains(Text(diagram.Get(), mt::IDiagram::idStyleEx), "SUPTAG=")) return false;
  }

  const int32_t elementId = Get(element.Get(), mt::IElement::idElementID).ToInt32();
  ComPtr<IDispatch> object;
  // Below build 1000 the object is found by going through the diagram's objects; from 1000 on the
  // diagram is asked for it by element id.
  if (build < 1000) {
    ComPtr<IDispatch> objects = Get(diagram.Get(), mt::IDiagram::idDiagramObjects).ToDispatch();
    for (int32_t i = 0, n = objects ? Count(objects.Get()) : 0; i < n && !object; ++i) {
      ComPtr<IDispatch> candidate = As<mt::IDiagramObject>(Variant(At(objects.Get(), i)));
      if (candidate && Get(candidate.Get(), mt::IDiagramObject::idElementID).ToInt32() == elementId) object = candidate;
    }
  } else {
    object = As<mt::IDiagramObject>(
        Call(diagram.Get(), mt::IDiagram::idGetDiagramObjectByID, {Variant(elementId), Variant("")}));
  }
  if (!object) return false;
  std::string style = Text(object.Get(), mt::IDiagramObject::idStyle);
  // UCRect=1 is what PostNewDiagramObject sets on requirements it handles. An object whose style
  // already has Tag=1 gets no compartment.
  if (!Contains(style, "UCRect=1") || Contains(style, "Tag=1;")) return false;

  ComPtr<IDispatch> tags = Get(element.Get(), mt::IElement::idTaggedValues).ToDispatch();
  if (!tags) return false;
  Refresh(tags.Get());

  text = "Name=";
  // "tags" stays the title on builds below 825, where the technologies are not asked for, and
  // where no listed SysML version is in use.
  std::string title = "tags";
  if (build >= 825) {
    for (const char* version : kSysMLVersions) {
      if (Call(repository, mt::IRepository::idIsTechnologyInUse, {Variant(version)}).ToBool()) {
        title.clear();
        break;
      }
    }
  }
  text += title + ";OwnerGUID=" + guid + ";Options=;CompartmentData=";

  // The SysML tag is preferred, then a plain "id", then the system's own RequirementID. With none
  // of them the entry still appears, without a value.
  ComPtr<IDispatch> idTag = FindTaggedValue(repository, tags.Get(), "id");
  if (!idTag) idTag = TaggedValueNamed(tags.Get(), "id");
  if (!idTag) idTag = TaggedValueNamed(tags.Get(), "RequirementID");
  AppendCompartmentEntry(text, "id", idTag ? GetTaggedValueText(idTag.Get()) : std::string());

  ComPtr<IDispatch> textTag = FindTaggedValue(repository, tags.Get(), "text");
  if (!textTag) textTag = TaggedValueNamed(tags.Get(), "text");
  std::string value = textTag ? GetTaggedValueText(textTag.Get()) : std::string();
  // Without a text tag, or with an empty one, the element's notes are used, first turned into
  // plain text so that they can be compared with the tool's two standard sentences.
  if (value.empty()) {
    std::string plain = Call(repository, mt::IRepository::idGetFormatFromField,
                             {Variant("TXT"), Variant(Text(element.Get(), mt::IElement::idNotes))})
                            .ToString();
    // This sentence only points back to the tag that was just found empty, so the value stays
    // empty and the sentence itself is not shown.
    if (plain == "Please see the \"text\" Tagged Value." || plain == "text タグ付き値を参照してください。") {
    } else if (plain == "Please see Linked Document." || plain == "付属ドキュメントを参照してください。") {
      // The notes only point to the linked document, so its content is used instead, converted
      // first as RTF and then as TXT.
      std::string document = Call(element.Get(), mt::IElement::idGetLinkedDocument).ToString();
      std::string rtf = Call(repository, mt::IRepository::idGetFieldFromFormat, {Variant("RTF"), Variant(document)}).ToString();
      value = Call(repository, mt::IRepository::idGetFieldFromFormat, {Variant("TXT"), Variant(rtf)}).ToString();
    } else {
      value = plain;
    }
  }
  text += ",";
  AppendCompartmentEntry(text, "text", value);

  if (build >= 904) {
    for (int32_t i = 0, n = Count(tags.Get()); i < n; ++i) {
      ComPtr<IDispatch> tag = As<mt::ITaggedValue>(Variant(At(tags.Get(), i)));
      if (!tag) continue;
      std::string qualified = Text(tag.Get(), mt::ITaggedValue::idFQName);
      // id and text already have their entries above, so they are left out here, as are tags
      // outside SysML.
      if (!StartsWith(qualified, "SysML") || EndsWith(qualified, "::id") || EndsWith(qualified, "::text")) continue;
      text += ",";
      AppendCompartmentEntry(text, GetTaggedValueName(tag.Get()), GetTaggedValueText(tag.Get()));
    }
  }
  text += ";";
  return true;
}

// Wrapping comes before the escapes, so the width counts the characters of the value and not the
// longer escape codes. "a=b,c;d" becomes "a&_eq_^b&_c_^c:d"; a semicolon is changed to a colon
// because it has no escape here.
void CMainClass::AppendCompartmentEntry(std::string& text, const std::string& label, const std::string& value) const {
  std::string wrapped = valdo::text::Utf16ToUtf8(
      WrapCompartmentText(valdo::text::Utf8ToUtf16(value), m_nWidth > 0 ? m_nWidth : kDefaultWidth));
  ReplaceAll(wrapped, "=", "&_eq_^");
  ReplaceAll(wrapped, ",", "&_c_^");
  ReplaceAll(wrapped, ";", ":");
  // Each further line becomes a Data entry of its own. This has to follow the comma step, because
  // the text inserted here holds a comma that must stay a separator.
  ReplaceAll(wrapped, "\r\n", "&_sc_^,Data&_eq_^");
  text += "Data&_eq_^" + label + " = ";
  if (!value.empty()) text += "\"" + wrapped + "\"";
  text += "&_sc_^";
}

void CMainClass::TL_OnPostNewDiagram(IDispatch* repository, IDispatch* info, Variant& handled) {
  Guarded("TL_OnPostNewDiagram", [&] {
    if (!Serves(repository, "TL_OnPostNewDiagram")) return;
    if (!info || Get(info, mt::IEventProperties::idCount).ToInt32() == 0) return;
    int32_t diagramId = EventValue(info, "DiagramID");
    if (diagramId == 0) return;
    ComPtr<IDispatch> diagram = As<mt::IDiagram>(Call(repository, mt::IRepository::idGetDiagramByID, {Variant(diagramId)}));
    if (!diagram || !StartsWith(Text(diagram.Get(), mt::IDiagram::idType), "SysML")) return;
    std::string style = Text(diagram.Get(), mt::IDiagram::idStyleEx);
    // Without a separator the list would run into the style's last value.
    if (!style.empty() && style.back() != ';') style += ";";
    style += "SUPTAG=";
    bool first = true;
    for (const char* name : kSuppressedTags) {
      // The names are parted by line breaks, and one semicolon closes the list. "A=1" thus becomes
      // "A=1;SUPTAG=IsChange", the other names on lines below it, and ";" at the end.
      if (!first) style += "\r\n";
      style += name;
      first = false;
    }
    style += ";";
    Put(diagram.Get(), mt::IDiagram::idStyleEx, Variant(style));
    Call(diagram.Get(), mt::IDiagram::idUpdate);
    // Set only after the update succeeded, so the tool hears of a change only when there was one.
    handled = Variant(true);
  });
}

void CMainClass::TL_OnPreDropFromTree(IDispatch* repository, IDispatch* info, Variant& handled) {
  // Set before any check and outside Guarded, so the answer is true even when the event is not for
  // this add-in or a call fails.
  handled = Variant(true);
  Guarded("TL_OnPreDropFromTree", [&] {
    if (!repository) return;
    const int32_t build = Build(repository);
    if (build > 1227 || !IsDorvaneRepository(repository) || m_nMainProgram == -1) return;
    if (!info || Get(info, mt::IEventProperties::idCount).ToInt32() == 0) return;
    if (EventValue(info, "Type") != 4) return;
    m_nDropElementID = EventValue(info, "ID");
    m_nDropX = EventValue(info, "PositionX");
    m_nDropY = EventValue(info, "PositionY");
    // From build 1201 the position's sign is turned for the diagram, where top is negative: 300 is
    // kept as -300. Build 1200 and below keep it as it comes.
    if (build > 1200) m_nDropY = -m_nDropY;
  });
}

void CMainClass::TL_OnPostNewDiagramObject(IDispatch* repository, IDispatch* info, Variant& handled) {
  Guarded("TL_OnPostNewDiagramObject", [&] { PostNewDiagramObject(repository, info, handled); });
}

void CMainClass::PostNewDiagramObject(IDispatch* repository, IDispatch* info, Variant& handled) {
  if (!repository || !info) return;
  if (Build(repository) > 1227 || !IsDorvaneRepository(repository) || m_nMainProgram == -1) return;
  // -1 means not looked up yet. The answer is found at the first event that gets here and kept as
  // 0 or 1 for the life of the object.
  if (m_nLocalized == -1) {
    m_nLocalized = IsLocalizedToolBuild() ? 1 : 0;
    char line[32];
    std::snprintf(line, sizeof line, "CMainClass [%x]", m_nLocalized);
    Trace(line);
  }
  if (m_nLocalized == 1) return;
  int32_t elementId = EventValue(info, "ID");
  ComPtr<IDispatch> element = As<mt::IElement>(Call(repository, mt::IRepository::idGetElementByID, {Variant(elementId)}));
  if (!element || Text(element.Get(), mt::IElement::idType) != "Requirement") return;
  std::string guid = Text(element.Get(), mt::IElement::idElementGUID);
  if (!IsBracedGuid(guid)) {
    Trace("TL_OnPostNewDiagramObject not a GUID [" + guid + "]");
    return;
  }
  // The stereotypes are read from the project's table, and "FQName=SysML" in the description marks
  // a SysML requirement; other requirements stay as the tool placed them.
  std::string stereotypes = Call(repository, mt::IRepository::idSQLQuery,
                                 {Variant("select Description from t_xref where Name = 'Stereotypes' and Client = '" +
                                          guid + "'")})
                                .ToString();
  if (!Contains(stereotypes, "FQName=SysML")) return;
  ComPtr<IDispatch> diagram = As<mt::IDiagram>(Call(repository, mt::IRepository::idGetCurrentDiagram));
  if (!diagram || !StartsWith(Text(diagram.Get(), mt::IDiagram::idType), "SysML")) return;
  ComPtr<IDispatch> object = As<mt::IDiagramObject>(
      Call(diagram.Get(), mt::IDiagram::idGetDiagramObjectByID, {Variant(elementId), Variant("")}));
  if (!object) return;
  // Only the element noted by TL_OnPreDropFromTree is moved. Bottom lies below top and is
  // therefore the smaller number: -300 - 70 = -370. Other new requirements keep their place but
  // still get the style below.
  if (elementId == m_nDropElementID) {
    Put(object.Get(), mt::IDiagramObject::idLeft, Variant(m_nDropX));
    Put(object.Get(), mt::IDiagramObject::idTop, Variant(m_nDropY));
    Put(object.Get(), mt::IDiagramObject::idRight, Variant(m_nDropX + kDroppedWidth));
    Put(object.Get(), mt::IDiagramObject::idBottom, Variant(m_nDropY - kDroppedHeight));
  }
  Call(object.Get(), mt::IDiagramObject::idSetStyleEx, {Variant("UCRect"), Variant("1")});
  Call(object.Get(), mt::IDiagramObject::idUpdate);
  handled = Variant(true);
}

bool CMainClass::IsLocalizedToolBuild() {
  std::string folder = GetToolInstallPath();
  // Without an install path there is no program to examine, and the answer no lets the drop
  // handling go on.
  if (folder.empty()) return false;
  std::string exe = (std::filesystem::path(folder) / "tl.exe").string();
  return win::HasVersionEntry(exe, "\\StringFileInfo\\041104b0\\CompanyName");
}

}  // namespace dorvane::sysbrace
