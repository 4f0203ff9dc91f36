/*
 * Draws and measures the text of list cells, adding ellipsis, centring and word-wrap flags to the
 * format a cell asks for. Word break and centring are read once at construction, so a changed
 * option needs a new manager, while the selection colours can be read again on a living one.
 * Drawing and measuring go by the same word-break setting and must stay in step, or row heights
 * would not fit the drawn text.
 */
#include "lists/listpaintmanager.h"

#include <QApplication>
#include <QPalette>

#include <cstdlib>

#include "data/session.h"
#include "lists/listservices.h"

namespace dorvane {

namespace tf = valdo::ui::text_format;

namespace {
// A missing key counts as on.
bool OptionOn(const DorvaneSession& session, const char* key) {
  auto it = session.OptionMap.find(key);
  return it == session.OptionMap.end() || IsTrueText(it->second);
}
}  // namespace

CListDorvanePaintManager::CListDorvanePaintManager(const DorvaneSession& session)
    : session_(session), wordBreak_(OptionOn(session, "ListWordBreak")), vCenter_(OptionOn(session, "ListVCenter")) {
  setFixedRowHeight(false);
  setColumnAlignmentForCaptions(true);
  RefreshSelectionColours();
}

void CListDorvanePaintManager::RefreshSelectionColours() {
  auto colour = [this](const char* key, QPalette::ColorRole system) {
    const std::string text = session_.Option(key);
    if (text.empty()) return QApplication::palette().color(system);
    // The text is read in base 10 with red in the lowest byte: "255" is 0x0000FF, pure red. Text
    // that is no number gives 0, which is black and not the system colour.
    return fromColorRef(static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10)));
  };
  setSelectedTextColor(colour("SelectedTextColor", QPalette::ButtonText));
  setSelectedBackColor(colour("SelectedBackColor", QPalette::Button));
}

unsigned CListDorvanePaintManager::DrawFormat(unsigned format, bool multiLine) const {
  format |= tf::kWordEllipsis;
  if (!multiLine) {
    format |= tf::kSingleLine;
    if (vCenter_) format |= tf::kVCenter;
  } else if (!wordBreak_) {
    // The caller's format may already hold the word-break flag, so it has to be cleared here;
    // adding flags alone would leave the text wrapping.
    format = (format & ~tf::kWordBreak) | tf::kWordEllipsis | tf::kNoFullWidthCharBreak;
  }
  return format;
}

QStringList CListDorvanePaintManager::drawItemText(valdo::ui::ReportTextArgs& args, bool multiLine) {
  args.format = DrawFormat(args.format, multiLine);
  // Without word break a multi-line cell is drawn as the kit draws a plain one.
  return ReportPaintManager::drawItemText(args, multiLine && wordBreak_);
}

int CListDorvanePaintManager::measureTextHeight(const QString& text, const QFont& font, int width,
                                                bool multiLine) const {
  unsigned format = tf::kNoPrefix | tf::kEditControl | tf::kWordEllipsis;
  if (!multiLine)
    format |= tf::kSingleLine;
  else if (wordBreak_)
    format |= tf::kWordBreak;
  return textHeight(text, font, width, format);
}

}  // namespace dorvane
