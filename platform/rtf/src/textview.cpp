/*
 * Lays a document's runs and separators end to end in one UTF-8 string and keeps a segment for
 * each piece, so that a byte offset can be turned into a paragraph, run and offset, and back. The
 * constructor fills the string and the segments together through WalkText; both lookups are binary
 * searches that rely on the segments staying in that order. FindDvReference works on any text and
 * does not touch the view.
 */
#include "platform/rtf/textview.h"

#include <algorithm>
#include <tuple>

#include "platform/rtf/error.h"
#include "textwalker.h"

namespace valdo::rtf {

namespace {

// As the largest value it sorts a separator's segment after the runs of its paragraph, which
// OffsetOf's search depends on.
constexpr std::size_t npos = static_cast<std::size_t>(-1);
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC

}  // namespace

TextView::TextView(const Document& doc) {
  class Sink : public TextSink {
   public:
    explicit Sink(TextView& view) : view_(view) {}
    void OnRun(std::size_t paragraph, std::size_t run, const Run& r) override {
      std::string_view piece = r.picture ? kObjectReplacement : std::string_view(r.text);
      // The segment goes in before the text grows, since its begin is the size so far. An empty
      // run gets a segment of size 0, so OffsetOf can still find it.
      view_.segments_.push_back(
          {view_.text_.size(), piece.size(), paragraph, run, r.picture.has_value()});
      view_.text_ += piece;
    }
    void OnSeparator(std::size_t paragraph, std::string_view separator) override {
      view_.segments_.push_back({view_.text_.size(), separator.size(), paragraph, npos, false});
      view_.text_ += separator;
    }

   private:
    TextView& view_;
  } sink(*this);
  WalkText(doc, sink);
  // PlaceOf indexes these counts with WalkText's paragraph numbers, so both must follow one order.
  for (const Paragraph* para : AllParagraphs(doc)) paragraphRuns_.push_back(para->runs.size());
}

std::size_t TextView::Find(std::string_view needle, std::size_t from) const {
  if (from > text_.size()) return npos;
  return text_.find(needle, from);
}

TextView::Place TextView::PlaceOf(std::size_t offset) const {
  if (paragraphRuns_.empty()) throw RtfError("the document has no paragraph");
  if (offset >= text_.size() || segments_.empty()) {
    std::size_t last = paragraphRuns_.size() - 1;
    return Place{last, paragraphRuns_[last], 0};
  }
  auto it = std::upper_bound(segments_.begin(), segments_.end(), offset,
                             [](std::size_t o, const Segment& s) { return o < s.begin; });
  // With segments beginning at 0, 5 and 7, offset 6 finds the one at 7 and steps back to 5. Where
  // an empty run shares its begin with the next piece, the later one is taken.
  const Segment& seg = *(it - 1);
  if (seg.run == npos) return Place{seg.paragraph, paragraphRuns_[seg.paragraph], 0};
  const std::size_t inside = offset - seg.begin;
  if (seg.picture) return Place{seg.paragraph, seg.run + (inside > 0 ? 1 : 0), 0};
  return Place{seg.paragraph, seg.run, inside};
}

std::size_t TextView::OffsetOf(const Place& place) const {
  const bool atEnd = place.paragraph < paragraphRuns_.size() &&
                     place.run >= paragraphRuns_[place.paragraph];
  const std::size_t run = atEnd ? npos : place.run;
  auto it = std::lower_bound(segments_.begin(), segments_.end(), place,
                             [run](const Segment& s, const Place& p) {
                               return std::tie(s.paragraph, s.run) < std::tie(p.paragraph, run);
                             });
  // The last paragraph may have no separator, so its end is the end of the text, as is a place
  // that matches no segment.
  if (it == segments_.end() || it->paragraph != place.paragraph || it->run != run)
    return text_.size();
  return it->begin + (atEnd ? 0 : place.offset);
}

std::optional<DvReference> FindDvReference(std::string_view text, std::size_t from) {
  constexpr std::string_view kOpening = "{DV_";
  std::size_t start = text.find(kOpening, from);
  if (start == std::string_view::npos) return std::nullopt;
  std::size_t guidOpen = text.find('{', start + 1);
  if (guidOpen == std::string_view::npos) return std::nullopt;
  std::size_t guidClose = text.find('}', guidOpen + 1);
  if (guidClose == std::string_view::npos) return std::nullopt;
  std::size_t close = text.find('}', guidClose + 1);
  if (close == std::string_view::npos) return std::nullopt;
  // In "{DV_Name{12}}" the braces are at 0, 8, 11 and 12: the caption is "Name", the guid "{12}"
  // with its braces, and end is 13.
  DvReference ref;
  ref.begin = start;
  ref.end = close + 1;
  ref.guidBegin = guidOpen;
  ref.caption = std::string(text.substr(start + kOpening.size(), guidOpen - start - kOpening.size()));
  ref.guid = std::string(text.substr(guidOpen, guidClose + 1 - guidOpen));
  return ref;
}

}  // namespace valdo::rtf
