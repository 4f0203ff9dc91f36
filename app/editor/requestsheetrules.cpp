/*
 * Works out what the editor's pages need without a widget: the splitter's place, setting keys, the
 * page Ctrl+Tab reaches, the package ID prefix and how a detail gets into a pane.
 * ReadDetailSources pulls a detail's texts from the requirement, PlanDetail orders them into
 * steps, and DetailContentSource folds such steps into one comparable string. Reader and planner
 * must get the same useExFormat, because only the linked document for that flag is read.
 */
#include "editor/requestsheetrules.h"

#include <QFont>
#include <cctype>
#include <cstdlib>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/package.h"
#include "tessaly/types.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

// A package ID below 0x10000 written as a number stands for a string of the table.
std::string PackageIdText(const std::string& id) {
  // The number must fill the whole text: "120" is looked up, while "120a", "0" and "70000" are
  // returned as they stand.
  char* end = nullptr;
  const long number = std::strtol(id.c_str(), &end, 10);
  if (!id.empty() && end && *end == '\0' && number > 0 && number < 0x10000) return ResourceString(static_cast<uint32_t>(number));
  return id;
}

}  // namespace

// With anchor 1, top -180, minTop 160, minBottom 100 and height 480, y0 is 300 and the offset may
// run from -140 to 80; -200 becomes -140, giving y 160, maxUp 0 and maxDown 220. At height 200 the
// clamps conflict: y is 100 and maxUp -60, so callers must expect a negative range.
SplitterPlacement PlaceSplitter(const SplitterTemplate& t, int clientHeight, int offset) {
  const int base = t.anchor == 1 ? clientHeight : 0;
  const int y0 = t.top + base;
  if (offset < -(y0 - t.minTop)) offset = -(y0 - t.minTop);
  if (offset > clientHeight - (t.minBottom + y0)) offset = clientHeight - (t.minBottom + y0);
  SplitterPlacement p;
  p.offset = offset;
  p.y = y0 + offset;
  p.maxUp = offset + y0 - t.minTop;
  p.maxDown = clientHeight - t.minBottom - y0 - offset;
  return p;
}

std::string SplitterSettingKey(const std::string& pageName) {
  return pageName.empty() ? std::string() : "SplitterValue" + pageName;
}

std::string ColumnWidthSettingKey(const std::string& listName, int column) {
  return listName + "TabListColumnWidth" + std::to_string(column);
}

// With five pages, forward from 4 gives 0 and back from 0 gives 4. -1 also comes back when there
// are no pages.
int NextPageIndex(int current, int count, bool forward, bool threePane) {
  if (count <= 0) return -1;
  const int next = forward ? current + 1 : current - 1;
  if (next >= 0 && next < count) return next;
  if (threePane) return -1;
  return forward ? 0 : count - 1;
}

std::string GetPackageIDPrefix(CDorvaneData& data, const DorvaneSession& session, tessaly::_Requirement* requirement,
                               int32_t parentTlaid) {
  if (!COptionBoolStr::IsTrue(session.Option("AddPackageID"))) return {};
  if (requirement) return PackageIdText(requirement->GetParentPackageID());
  int32_t handle = parentTlaid;
  const int32_t type = handle & tessaly::kObjectTypeMask;
  if (handle == 0 || (type != tessaly::TypePackage && type != tessaly::TypeRequirement)) {
    com::ComPtr<tessaly::_Package> work = data.GetRootPackage();
    handle = work ? work->get_TLAID() : 0;
  }
  com::ComPtr<com::IDispatch> element = handle ? data.GetElementByTLAID(handle) : com::ComPtr<com::IDispatch>();
  if (!element) {
    ShowMessageBox(ResourceString(377));
    return {};
  }
  if (auto package = element.As<tessaly::_Package>()) return PackageIdText(package->get_ID());
  if (auto parent = element.As<tessaly::_Requirement>()) return PackageIdText(parent->GetParentPackageID());
  return {};
}

DetailSources ReadDetailSources(tessaly::_Requirement& r, bool useExFormat, bool plainTextOnDemand) {
  DetailSources s;
  s.useLinkedDocument = r.IsUseLinkedDocument();
  s.rtfDetail = r.get_RTFDetail();
  s.rtfEdDetail = r.get_RTFEDDetail();
  s.detailTextRead = !(plainTextOnDemand && !useExFormat && !s.useLinkedDocument && s.rtfDetail.empty() &&
                       !s.rtfEdDetail.empty());
  if (s.detailTextRead) s.detailText = r.get_DetailText();
  if (useExFormat)
    s.linkedDocument = r.GetLinkedDocumentString();
  else if (s.useLinkedDocument)
    s.tlLinkedDocument = r.GetTLRTFEDLinkedDocumentString();
  return s;
}

std::vector<DetailStep> PlanDetail(const DetailSources& s, bool useExFormat, bool withFont) {
  std::vector<DetailStep> steps;
  const bool linked = s.useLinkedDocument;
  TraceLog("CRequestSheet::SetDetail IsUseLinkedDocument = [%x]", linked ? 1u : 0u);
  auto body = [&](bool withRtfDetail) {
    if (withRtfDetail && !s.rtfDetail.empty()) return steps.push_back({DetailStep::LoadRtf, s.rtfDetail});
    // A text read and found empty means no detail, even if rtfEdDetail holds something; an unread
    // one counts as present.
    if (!s.detailText.empty() || !s.detailTextRead) {
      if (!s.rtfEdDetail.empty()) return steps.push_back({DetailStep::LoadRtf, s.rtfEdDetail});
      steps.push_back({DetailStep::Plain, s.detailText});
    }
  };
  // Only the first step may load, so a linked document is LoadRtf on its own but InsertRtf after a
  // body. With no text at all an empty Plain step is added, so the plan still sets the content.
  auto document = [&](std::string text) {
    if (!text.empty())
      steps.push_back({steps.empty() ? DetailStep::LoadRtf : DetailStep::InsertRtf, std::move(text)});
    else if (steps.empty())
      steps.push_back({DetailStep::Plain, ""});
  };
  // This branch returns before the font step, so withFont has no effect with the extended format.
  if (useExFormat) {
    body(true);
    document(s.linkedDocument);
    TraceLog("CRequestSheet::SetDetail END 2");
    return steps;
  }
  if (linked) {
    // With a linked document rtfDetail is passed over; the body comes from rtfEdDetail or the
    // plain text.
    body(false);
    document(s.tlLinkedDocument);
  } else {
    body(true);
    if (steps.empty()) steps.push_back({DetailStep::Plain, ""});
  }
  if (withFont) steps.push_back({DetailStep::ApplyFont, ""});
  TraceLog(linked ? "CRequestSheet::SetDetail END 3" : "CRequestSheet::SetDetail END 4");
  return steps;
}

std::string DetailContentSource(const std::vector<DetailStep>& steps, const QFont* font) {
  std::string source;
  for (const DetailStep& step : steps) {
    // The length before each text keeps a ':' or ';' inside it from passing for a separator; a
    // Plain step with "ab" gives "2:2:ab;".
    source += std::to_string(static_cast<int>(step.kind)) + ":" + std::to_string(step.text.size()) + ":";
    source += step.text;
    if (step.kind == DetailStep::ApplyFont && font) source += font->toString().toStdString();
    source += ';';
  }
  return source;
}

bool CreateDetailFont(const DorvaneSession& session, QFont& font, int which) {
  const char* faceKey = which == 0 ? "FontReqDetail" : "FontDetail";
  const char* sizeKey = which == 0 ? "FontReqDetailSize" : "FontDetailSize";
  if (!session.OptionMap.count(faceKey)) return false;
  QFont created(QString::fromStdString(session.Option(faceKey)));
  const long size = std::strtol(session.Option(sizeKey).c_str(), nullptr, 10);
  // A size that is not a positive number leaves the font at its default point size.
  if (size > 0) created.setPointSize(static_cast<int>(size));
  font = created;
  return true;
}

}  // namespace dorvane
