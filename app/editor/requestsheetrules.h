// The parts of the editor's page base that hold no widget, so that every page (and the
// requirement list, which shows details too) shares them and tests reach them headless:
// the splitter layout, the settings keys, the package-ID prefix, the detail loading order and
// the detail font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "tessaly/requirement.h"

class QFont;

namespace dorvane {

class CDorvaneData;
class DorvaneSession;

// The control id of the hidden placeholder that marks a page's splitter.
inline constexpr int kSplitterControlId = 130;

// A page's splitter as its template placed it; top is measured from the anchor edge.
struct SplitterTemplate {
  int top = 0;        // from the client bottom (anchor 1) or top (anchor 0)
  int anchor = 1;     // 1: follows the bottom edge when the page grows; 0: the top edge
  int minTop = 0;     // least distance from the client top
  int minBottom = 0;  // least distance from the client bottom
};

// Where the splitter goes in a client area of that height, and how far it may be dragged.
struct SplitterPlacement {
  int offset = 0;  // the offset after clamping (what the next move starts from)
  int y = 0;
  int maxUp = 0;
  int maxDown = 0;
};
// The offset is clamped above to minTop, then below to the bottom margin; the second clamp
// wins when the page is too small for both.
SplitterPlacement PlaceSplitter(const SplitterTemplate& t, int clientHeight, int offset);

// "SplitterValue<page>"; empty for an unnamed page (its offset is neither loaded nor saved).
std::string SplitterSettingKey(const std::string& pageName);
// "<list>TabListColumnWidth<column>".
std::string ColumnWidthSettingKey(const std::string& listName, int column);

// The page after (forward) or before the current one with Ctrl+Tab; wraps around except in
// the three-pane layout, where -1 says the focus passes to the neighbouring pane.
int NextPageIndex(int current, int count, bool forward, bool threePane);

// The package ID shown before a requirement ID when "AddPackageID" is "true": the given
// requirement's package ID, else that of the editor's parent element (a package's own ID, a
// requirement's package ID), else of the work package. Empty (after message 377) when the
// element is missing.
std::string GetPackageIDPrefix(CDorvaneData& data, const DorvaneSession& session, tessaly::_Requirement* requirement,
                               int32_t parentTlaid);

// How a requirement's detail goes into a rich-text pane, in order.
struct DetailStep {
  enum Kind { LoadRtf, InsertRtf, Plain, ApplyFont };
  Kind kind;
  std::string text;
  bool operator==(const DetailStep&) const = default;
};
// What a requirement holds of its detail.
struct DetailSources {
  bool useLinkedDocument = false;
  std::string detailText, rtfDetail, rtfEdDetail;
  std::string linkedDocument;    // GetLinkedDocumentString (extended format)
  std::string tlLinkedDocument;  // GetTLRTFEDLinkedDocumentString
  // False: detailText was not read, the plan takes the detail for one with text; whoever reads
  // the RTF detail finds out whether it has any.
  bool detailTextRead = true;
};
// Reads a linked document only where the plan uses it: the program's form with the extended
// format, the tool's form without it when the requirement uses a linked document. With
// plainTextOnDemand the plain form is not read where it would only tell whether the detail is
// empty, the RTF detail alone being loaded otherwise: the note's two forms carry one text.
DetailSources ReadDetailSources(tessaly::_Requirement& requirement, bool useExFormat, bool plainTextOnDemand = false);
std::vector<DetailStep> PlanDetail(const DetailSources& sources, bool useExFormat, bool withFont);
// One text for what the steps build (the font counts where a step applies it): equal texts
// build the same content.
std::string DetailContentSource(const std::vector<DetailStep>& steps, const QFont* font);

// The detail font of which 0 ("FontReqDetail", "FontReqDetailSize") or 1 ("FontDetail",
// "FontDetailSize"); false, font untouched, when the face key is absent.
bool CreateDetailFont(const DorvaneSession& session, QFont& font, int which);

}  // namespace dorvane
