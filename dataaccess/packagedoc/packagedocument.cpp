// The HTML document of a package subtree, and Package::GenerateDocument.
#include "packagedoc/packagedocument.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "elementlist/elementlist.h"
#include "idmap/idfuctory.h"
#include "manager/filereplace.h"
#include "manager/globalvariables.h"
#include "manager/integerrows.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "open/userinterface.h"
#include "modeltool/collection.h"
#include "modeltool/document_template.h"
#include "modeltool/element.h"
#include "modeltool/project_interface.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"
#include "relations/relationsnapshot.h"
#include "requirement/datetext.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int32_t kDocumentRtf = 0;
constexpr int32_t kDocumentHtml = 1;
// "The document template has an unknown section: %s"
constexpr int kUnknownSectionEntry = 67;

const std::string& Label(int entry) { return Globals().LocalizedTextTable[static_cast<size_t>(entry)]; }

using GlobalFunctions::Replaced;

// Must run after escaping; the other way round the br tags it adds would be escaped too. A lone
// line feed is left as it is.
std::string Breaks(const std::string& text) { return Replaced(text, kCrLf, "<br>"); }

std::string ShortDate(double date) {
  valdo::com::DateParts p = valdo::com::OleDateToParts(date);
  // A date such as 2024-03-05 takes ten characters and the terminator.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  return buf;
}

std::string GeneralDate(double date) { return valdo::com::FormatOleDate(date); }

com::IDispatch* Dispatch(Requirement& r) { return static_cast<_Requirement*>(&r); }

// Count and GetAt of a list object reached by name.
template <class Visit>
void ForEachListItem(const com::Variant& listValue, Visit&& visit) {
  // A value that holds no object is treated as an empty list.
  com::ComPtr<com::IDispatch> list = listValue.ToDispatch();
  if (!list) return;
  int32_t count = com::CallMethod(list.Get(), "Count").ToInt32();
  for (int32_t i = 0; i < count; ++i) {
    com::ComPtr<com::IDispatch> item = com::CallMethod(list.Get(), "GetAt", {com::Variant(i)}).ToDispatch();
    if (item) visit(*item);
  }
}

std::string Prop(com::IDispatch& object, const char* name) { return com::GetProperty(&object, name).ToString(); }

// A list text whose failure is logged and passed over.
template <class Body>
std::string ListText(const char* where, Body&& body) {
  // On a failure the whole text is given up, including entries already built, and the empty string
  // makes the caller leave the section out.
  return Guard(Handler{where}, std::string(), body);
}

// The elements with any row in the answer of sql (their IDs in its first column), sorted; none
// when the read fails, and then every element is asked.
std::optional<std::vector<int32_t>> OwnersOf(const std::string& sql) {
  std::vector<int32_t> ids;
  LastError last;
  try {
    // Both ways of failing, a false answer and a com::Error, end in none, so a failed read costs
    // speed but loses no content.
    if (!ForEachIntegerRow(sql, last, "Package::GenerateDocument", [&](auto column) { ids.push_back(column(0)); }))
      return std::nullopt;
  } catch (const com::Error&) {
    return std::nullopt;
  }
  // An element has one row per file or member, so IDs can repeat: 7, 7, 3 becomes 3, 7, in the
  // order that the binary search in MayHave needs.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The number of change-history entries of each element that has any, by element ID; none when
// the read fails, and then every requirement reads its own.
std::optional<std::vector<std::pair<int32_t, int32_t>>> HistoryCounts() {
  std::vector<std::pair<int32_t, int32_t>> counts;
  LastError last;
  try {
    if (!ForEachIntegerRow("select Object_ID, count(*) from t_objectconstraint group by Object_ID", last,
                           "Package::GenerateDocument",
                           [&](auto column) { counts.emplace_back(column(0), column(1)); }))
      return std::nullopt;
  } catch (const com::Error&) {
    return std::nullopt;
  }
  // Sorted by element ID for the lower_bound in WriteRequirementBody; the grouping already gives
  // one pair per element.
  std::sort(counts.begin(), counts.end());
  return counts;
}

// Answers false just when the read succeeded and the ID is not in it; an unknown set counts as a
// possible yes.
bool MayHave(const std::optional<std::vector<int32_t>>& owners, int32_t elementId) {
  return !owners || std::binary_search(owners->begin(), owners->end(), elementId);
}

// Holds the project's relations for one document, unless a caller holds them already.
class RelationsHeldForDocument {
 public:
  // Remembers whether the hold was taken here. If a caller holds the relations already, they stay
  // held after this object is gone; otherwise the destructor releases them, also when the build
  // throws.
  RelationsHeldForDocument() : mine_(!RelationSnapshot::Held()) {
    if (mine_) RelationSnapshot::Hold(true);
  }
  ~RelationsHeldForDocument() {
    if (mine_) RelationSnapshot::Hold(false);
  }
  // A copy would carry mine_ along and release the same hold twice.
  RelationsHeldForDocument(const RelationsHeldForDocument&) = delete;
  RelationsHeldForDocument& operator=(const RelationsHeldForDocument&) = delete;

 private:
  bool mine_;
};

}  // namespace

// Bits 16 and 64 switch something on, while bit 32 switches escaping off. So 0 gives escaping
// alone, 80 (64 + 16) gives numbering, the ID prefix and escaping, and 32 gives none of the three.
DocumentSwitches DocumentSwitches::FromOptions(int32_t optionType) {
  DocumentSwitches s;
  s.numbering = (optionType & 16) != 0;
  s.escaping = (optionType & 32) == 0;
  s.packageIDPrefix = (optionType & 64) != 0;
  return s;
}

std::string PackageDocumentWriter::Text(std::string text) {
  GlobalFunctions::XmlEscape(text);
  return text;
}

// With escaping off, markup inside the detail text reaches the page as markup.
std::string PackageDocumentWriter::DetailText(std::string text) const {
  if (switches_.escaping) GlobalFunctions::XmlEscape(text);
  return text;
}

// The values stand between double quotes, so a quote inside would end the attribute early. It is
// replaced after XmlEscape, because otherwise the ampersand of the new entity would be escaped
// again.
std::string PackageDocumentWriter::AttributeValue(std::string text) {
  GlobalFunctions::XmlEscape(text);
  return Replaced(std::move(text), "\"", "&quot;");
}

std::string PackageDocumentWriter::IdPrefix(Requirement& r) {
  return switches_.packageIDPrefix ? r.GetParentPackageID() : std::string();
}

// Runs the same walk twice, with counting_ deciding whether it counts or writes. The owner sets
// and history counts are loaded between the two passes, since only WriteRequirementBody uses them
// and the counting pass does not reach it. Requirements in packages below a requirement are
// counted too, so both passes arrive at the same number while the tree is unchanged.
std::string PackageDocumentWriter::Build() {
  out_.clear();
  // The tree is walked once to count the requirements (its child lists are the library's
  // cached ones), so that the host's window shows how many of how many are written.
  counting_ = true;
  sections_ = 0;
  WritePackageSection(top_, 0, "", 0);
  counting_ = false;
  UserInterface::ProgressView().SetMaximum(static_cast<float>(sections_));
  // Most requirements have no files, members or comments: one read each tells which have, so
  // that the others ask their lists nothing (each list is an element read and a query).
  withFiles_ = OwnersOf("select Object_ID from t_objectfiles");
  withMembers_ = OwnersOf("select Object_ID from t_objectresource");
  // A requirement's revision is its count of history entries and one.
  historyCounts_ = HistoryCounts();
  // A note link can have the requirement at either end, so both ends are collected.
  withComments_ = OwnersOf(
      "select Start_Object_ID from t_connector where Connector_Type = 'NoteLink' union select End_Object_ID from "
      "t_connector where Connector_Type = 'NoteLink'");
  written_ = 0;
  WritePackageSection(top_, 0, "", 0);
  return out_;
}

// Writes the heading, then the children in list order, descending into packages. The number grows
// by one part per level: the top package has none, its first child package gets 1. and the second
// package inside that gets 1.2.
void PackageDocumentWriter::WritePackageSection(Package& p, int level, const std::string& numberPrefix, int position) {
  // Stops the recursion in a tree that contains itself. The counting pass meets it first, so the
  // error comes before any output is written.
  if (level > kMaxTreeDepth) Raise(kErrOverflow);
  std::string number = numberPrefix;
  if (switches_.numbering && level > 0) number = numberPrefix + std::to_string(position + 1) + ".";
  if (!counting_) WritePackageHeading(p, level, number);

  com::ComPtr<_ElementList> children = p.GetChildList();
  if (!children) Raise(kErrObjectNotSet, p.GetLastError());
  // Counts packages alone, so requirements standing between them leave no gaps in the numbering.
  int packagePosition = 0;
  ForEachChild(
      *children, [&](Requirement& r) { WriteRequirementSection(r, ""); },
      [&](Package& child) { WritePackageSection(child, level + 1, number, packagePosition++); });
}

void PackageDocumentWriter::WritePackageHeading(Package& p, int level, const std::string& number) {
  if (level == 0)
    out_ += "<div align=\"right\">" + GeneralDate(NowOleDate()) + " " + Text(CurrentManager().GetLoginUserName()) + "</div>";
  // Level 0 becomes h1, level 1 h2, and level 2 and deeper all h3; h4 is used for requirements.
  const std::string h = std::to_string(std::min(level, 2) + 1);
  out_ += "<h" + h + ">";
  if (switches_.numbering && level > 0) out_ += number + " ";
  out_ += Text(p.get_Name()) + "</h" + h + ">" + kCrLf;
  std::string paragraph;
  if (p.get_Tpos() == 0)
    paragraph = Label(32) + ": " + top_.GetTagValue("GOAL") + kCrLf + Label(33) + ": " + top_.GetTagValue("RANGE") + kCrLf;
  paragraph += Label(34) + ": " + p.get_Note();
  // The paragraph is joined with plain line breaks, escaped as a whole and only then given its br
  // tags.
  out_ += "<p>" + Breaks(Text(paragraph)) + "</p>" + kCrLf;
}

// A requirement's children follow it at the same heading level, so nesting does not show in the
// document. The context is handed down unchanged to nested requirements.
void PackageDocumentWriter::WriteRequirementSection(Requirement& r, const std::string& context) {
  if (counting_) {
    ++sections_;
  } else {
    WriteRequirementBody(r, context);
    UserInterface::ElementDone(++written_);
  }
  com::ComPtr<_ElementList> children = r.GetChildList();
  if (!children) Raise(kErrObjectNotSet, r.GetLastError());
  ForEachChild(
      *children, [&](Requirement& child) { WriteRequirementSection(child, context); },
      [&](Package& child) {
        // A package below a requirement is written just when its element carries a PRGUID tag; one
        // without an element or without the tag is skipped along with its content. The check runs
        // in both passes, which keeps the count and the output in step.
        com::ComPtr<tool::IPackage> package = Repository().GetPackageByID(ToolKeyOf(child.get_TLAID()));
        com::ComPtr<tool::IElement> element = package->get_Element();
        if (!element) return;
        com::ComPtr<tool::ICollection> tags = element->get_TaggedValues();
        // The tags are read afresh before the lookup by name.
        tags->Refresh();
        if (tags->GetByName("PRGUID")) WritePackageUnderRequirement(child);
      });
}

void PackageDocumentWriter::WriteRequirementBody(Requirement& r, const std::string& context) {
  const int32_t element = ToolKeyOf(r.get_TLAID());
  if (historyCounts_) {
    // Searching for the pair (element, 0) lands on the element's own entry if there is one,
    // because a stored count is at least 1. With 3 history entries the revision becomes 4; an
    // element without an entry gets 1.
    auto at = std::lower_bound(historyCounts_->begin(), historyCounts_->end(), std::pair<int32_t, int32_t>(element, 0));
    r.SetRevisionIfUnknown((at != historyCounts_->end() && at->first == element ? at->second : 0) + 1);
  }
  const std::string prefix = IdPrefix(r);
  std::string heading = prefix + r.GetRequirementID() + " " + r.get_Name();
  if (!context.empty()) heading = context + " " + heading;
  // This anchor is the target of the links that GetRelatedReq writes. Both sides pass the GUID
  // through AttributeValue, so they have to be changed together.
  out_ += "<h4><a name=\"" + AttributeValue(r.get_GUID()) + "\">" + Text(heading) + "</a></h4>" + kCrLf +
          "<p><table border=1>";
  // The value goes in as HTML, so escaping is up to each call below.
  auto row = [&](int label, const std::string& value) {
    out_ += "<tr><td>" + Label(label) + ": " + "</td><td>" + value + "</td></tr>";
  };
  std::string detail = r.GetAttributeString(624);
  row(18, Breaks(DetailText(detail)));
  row(19, Text(r.get_RequirementType()));
  row(20, Text(r.get_Version()));
  row(41, Text(r.get_Revision()));
  row(42, Text(r.get_Phase()));
  // A limit of 0 means that no date is set, and a fixed label is shown in its place.
  row(21, r.get_TimeLimit() == 0 ? Label(17) : ShortDate(r.get_TimeLimit()));
  row(11, GeneralDate(r.get_RegisteredDate()));
  row(47, Text(r.get_CreateUser()));
  row(12, GeneralDate(r.get_ModifiedDate()));
  row(48, Text(r.get_LastModifiedUser()));
  row(5, Text(r.get_Status()));
  row(22, Text(r.get_ApprovedUser()));
  row(23, Label(r.get_IsLocked() ? 35 : 36));
  row(24, Label(r.get_IsReconsider() ? 37 : 38));
  row(7, Text(r.get_Priority()));
  row(6, Text(r.get_Difficulty()));
  row(8, Text(r.get_RiskLevel()));
  row(9, std::to_string(r.get_WorkAmount()));
  row(10, Text(r.get_Stability()));
  row(54, Text(r.get_KeyWords()));
  out_ += std::string("</table></p>") + kCrLf;

  // Takes finished HTML. An empty text writes nothing, not even the label, which covers both a
  // list without entries and one whose reading failed.
  auto block = [&](int label, const std::string& text) {
    if (text.empty()) return;
    out_ += "<p><table border=1><tr><td>" + Label(label) + ": " + "</td><td>" + text + kCrLf +
            "</td></tr></table></p>" + kCrLf;
  };
  if (MayHave(withFiles_, element)) block(25, Breaks(GetFileList(r, true)));
  // Unlike the lists around it, this one is not wrapped in ListText, so an error here ends the
  // whole document.
  std::string attributes = GetExAttributeList(r, 3);
  if (!attributes.empty())
    out_ += "<p><table border=0><tr><td>" + Label(26) + "</td></tr></table><table border=1>" + Breaks(attributes) +
            "</table></p>" + kCrLf;
  if (MayHave(withMembers_, element)) block(27, Breaks(GetMemberList(r)));
  if (MayHave(withComments_, element)) block(28, Breaks(GetCommentList(r)));
  // When IsReconsider is set, the relations of kind 0 appear twice: first with names and dates,
  // then in the plain list of IDs. No Breaks is needed for these, since GetRelatedReq writes its
  // own br tags.
  if (r.get_IsReconsider()) block(29, GetRelatedReq(r, 0, true));
  block(30, GetRelatedReq(r, 0, false));
  block(31, GetRelatedReq(r, 1, false));
}

// Writes no heading for the package; its name goes in front of each requirement's heading instead.
// A package nested deeper passes its own name and not the path, so a requirement shows the package
// nearest to it.
void PackageDocumentWriter::WritePackageUnderRequirement(Package& q) {
  // The angle brackets are plain text here and are escaped with the rest of the heading in
  // WriteRequirementBody.
  const std::string context = "<" + q.get_Name() + ">";
  com::ComPtr<_ElementList> children = q.GetChildList();
  if (!children) Raise(kErrObjectNotSet, q.GetLastError());
  ForEachChild(
      *children, [&](Requirement& r) { WriteRequirementSection(r, context); },
      [&](Package& child) { WritePackageUnderRequirement(child); });
}

// Each property is escaped on its own, because the link tags around the address must stay markup.
// Line ends are left as CR LF for the caller, which turns them into br tags.
std::string PackageDocumentWriter::GetFileList(Requirement& r, bool withLinks) {
  return ListText("Package::GetFileList", [&] {
    std::string text;
    ForEachListItem(com::CallMethod(Dispatch(r), "GetFileItemList"), [&](com::IDispatch& file) {
      std::string address = Prop(file, "Address");
      text += Text(Prop(file, "FileID")) + " " + Text(Prop(file, "Name")) + " ";
      if (withLinks) text += "<a href=\"" + AttributeValue(address) + "\">";
      text += Text(address) + kCrLf;
      if (withLinks) text += "</a>";
      text += Text(Prop(file, "Note")) + kCrLf;
    });
    return text;
  });
}

std::string PackageDocumentWriter::GetMemberList(Requirement& r) {
  return ListText("Package::GetMemberList", [&] {
    std::string text;
    ForEachListItem(com::CallMethod(Dispatch(r), "GetMemberItemList"), [&](com::IDispatch& member) {
      text += Text(Prop(member, "Name")) + " " + Text(Prop(member, "Role")) + kCrLf;
    });
    return text;
  });
}

std::string PackageDocumentWriter::GetCommentList(Requirement& r) {
  return ListText("Package::GetCommentList", [&] {
    std::string text;
    ForEachListItem(com::CallMethod(Dispatch(r), "GetCommentItemList"), [&](com::IDispatch& comment) {
      // Leaves out this one comment; the return ends the visit of the item, not the loop.
      if (com::GetProperty(&comment, "StatusFlag").ToInt32() == 0) return;
      text += GeneralDate(com::GetProperty(&comment, "RegisteredDate").ToDate()) + " " + Text(Prop(comment, "User")) +
              kCrLf + Text(Prop(comment, "Detail")) + kCrLf;
    });
    return text;
  });
}

std::string PackageDocumentWriter::GetRelatedReq(Requirement& r, int32_t kind, bool withNameAndDate) {
  return ListText("Package::GetRelatedReq", [&] {
    std::string text;
    com::ComPtr<_ElementList> related = r.GetRelatedRequirements(kind);
    // The raise is caught by ListText, so a missing list costs this section and not the document.
    if (!related) Raise(kErrObjectNotSet, r.GetLastError());
    const std::string prefix = IdPrefix(r);
    ForEachChild(
        *related,
        [&](Requirement& other) {
          text += "<a href=\"#" + AttributeValue(other.get_GUID()) + "\">" + Text(prefix + other.GetRequirementID()) +
                  "</a>";
          if (withNameAndDate) text += " " + Text(other.get_Name()) + " " + GeneralDate(other.get_RegisteredDate());
          text += "<br>";
        },
        [](Package&) {});
    return text;
  });
}

// Fills the cache on the first call and returns the stored names afterwards. The cache is set at
// the very end, so an error on the way leaves it unset and the next call starts again.
const std::vector<std::string>& PackageDocumentWriter::ExAttributeNames() {
  if (exAttributeNames_) return *exAttributeNames_;
  // Each option read is a read of the information package's tags: once per document, not per
  // requirement.
  std::vector<std::string> names;
  std::string option = CurrentManager().GetOptionByName("ExAttributes");
  size_t start = 0;
  // An entry is taken when a comma follows it: \"3,5,\" yields the options named 3 and 5.
  for (size_t comma = option.find(','); comma != std::string::npos; comma = option.find(',', start)) {
    std::string entry = option.substr(start, comma - start);
    start = comma + 1;
    // Going through a number brings the entry to its plain decimal form, so 03 asks for the option
    // named 3.
    std::string number = std::to_string(com::Variant(entry).ToInt32());
    names.push_back(CurrentManager().GetOptionByName(number));
  }
  return exAttributeNames_.emplace(std::move(names));
}

std::string PackageDocumentWriter::GetExAttributeList(Requirement& r, int mode) {
  std::string rows;
  // The name is a copy because XmlEscape changes it in place. With a reference, the cached name
  // would be escaped and the next requirement's GetExtendedAttribute would be asked for the wrong
  // one.
  for (std::string name : ExAttributeNames()) {
    std::string value = r.GetExtendedAttribute(name);
    if (value.empty()) continue;
    // Mode 3 escapes name and value for the HTML page; with another mode they go into the row as
    // they are.
    if (mode == 3) {
      GlobalFunctions::XmlEscape(name);
      GlobalFunctions::XmlEscape(value);
    }
    rows += "<tr><td>" + name + ": " + "</td>" + "<td>" + value + "</td></tr>";
  }
  return rows;
}

void SaveDocumentFile(const std::string& path, const std::string& content) {
  const std::string failed = "The file " + path + " cannot be written.";
  WriteReplacing(
      path,
      [&](const std::string& temporary) {
        // Binary mode keeps the CR LF pairs in the content from being translated again on Windows.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) Raise(kErrFileNotFound, failed);
        // The three bytes in front are the UTF-8 byte order mark, by which readers recognise the
        // encoding.
        file << "\xEF\xBB\xBF" << content;
        // Closed before the check, since buffered data may be written out only now and a full disk
        // would show up here.
        file.close();
        if (!file) Raise(kErrFileNotFound, failed);
      },
      kErrFileNotFound, failed);
}

// Errors raised in the body end in Guard, which records them in m_LastError and gives false. The
// HTML text is built completely before the file is touched, so a failed build leaves an existing
// document as it was.
bool Package::GenerateDocument(int32_t documentType, const std::string& filePath, int32_t optionType,
                               const std::string& optionStr) {
  return Guard(Handler{"Package::GenerateDocument", &m_LastError}, false, [&] {
    DocumentSwitches switches = DocumentSwitches::FromOptions(optionType);
    Repository().RefreshModelView(IDFuctory::GetTLID(m_TLAID).ToInt32());
    if (documentType == kDocumentRtf) {
      com::ComPtr<tool::IProjectInterface> project = Repository().GetProjectInterface();
      if (!project->RunReport(ToolPackage().get_PackageGUID(), optionStr, filePath)) {
        std::string reason = project->GetLastError();
        // The reason is replaced by the localized message, with the section's name put in for %s,
        // when the report failed on an unknown section and the table has a text for it. In other
        // cases the project's own reason is raised.
        if (auto section = tool::UnknownSectionOf(reason); section && !Label(kUnknownSectionEntry).empty())
          reason = Replaced(Label(kUnknownSectionEntry), "%s", *section);
        Raise(kErrInvalidArgument, reason);
      }
    } else if (documentType == kDocumentHtml) {
      std::string document;
      try {
        // Every requirement's relations are asked: one read of them all instead of a query each.
        RelationsHeldForDocument held;
        // The relations are held just for the build and released before the file is written.
        document = PackageDocumentWriter(*this, switches).Build();
      } catch (...) {
        TraceLog("Package::GenerateDocument CloseHandler");
        // Passed on after logging, so that Guard still records the error.
        throw;
      }
      SaveDocumentFile(filePath, document);
    }
    m_LastError.Clear();
    return true;
  });
}

}  // namespace tessaly
