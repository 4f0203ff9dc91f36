#include "gridextents.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "gridmodel.h"

namespace valdo::ui {

namespace {

constexpr int kMargins = 2 * CellLook::kMargin;

// A quick upper bound of a text's width from cached advances of its characters: shaping (the
// kerning and ligatures of the scripts below U+0590) narrows a text, but for the rounding of
// glyph positions, which stays below 1.5 px on 40 characters. Other scripts may shape wider;
// their texts are always measured.
class WidthBound {
 public:
  explicit WidthBound(const QFont& font) : metrics_(font) { advances_.fill(-1); }

  qreal Of(const QString& text) {
    qreal sum = 0;
    for (QChar ch : text) {
      const char16_t u = ch.unicode();
      if (u >= advances_.size()) return std::numeric_limits<qreal>::infinity();
      qreal& advance = advances_[u];
      if (advance < 0) advance = metrics_.horizontalAdvance(ch);
      sum += advance;
    }
    return sum * 1.01 + 3;
  }
  const QFontMetricsF& Metrics() const { return metrics_; }

 private:
  QFontMetricsF metrics_;
  std::array<qreal, 0x0590> advances_;
};

}  // namespace

GridExtents MeasureGrid(const GridModel& model, const QFont& font) {
  const GridStore& store = model.Store();
  const QFontMetricsF metrics(font);
  GridExtents extents;
  extents.widths.assign(store.ColumnCount(), int(std::ceil(metrics.averageCharWidth())) + kMargins);
  extents.heights.assign(store.RowCount(), int(std::ceil(metrics.height())) + kMargins);
  std::vector<int>& widths = extents.widths;
  std::vector<int>& heights = extents.heights;

  const QSize image = model.LargestImage();
  if (!image.isEmpty()) {
    for (int c = 0; c < store.ColumnCount(); ++c) {
      if (store.ColumnHasImage(c)) widths[c] = std::max(widths[c], image.width() + kMargins);
    }
    const std::vector<char> withImage = store.RowsWithImage();
    for (int r = 0; r < store.RowCount(); ++r) {
      if (withImage[r]) heights[r] = std::max(heights[r], image.height() + kMargins);
    }
  }

  // An upright single-line text is as high as its font, whatever it says; its width is
  // measured only where it could be the widest of its column, so 100k row titles stay quick.
  struct Candidate {
    GridCell cell;
    qreal bound;
  };
  std::vector<Candidate> upright;
  const GridFont ownFont{font, 0};
  WidthBound ownBound(font);
  std::vector<std::unique_ptr<WidthBound>> bounds;  // by font index
  store.texts.ForEach([&](std::uint64_t key, const QString& text) {
    const GridCell cell = store.LogicalCell(key);
    const std::uint16_t* fontIndex = store.fonts.Find(key);
    const GridFont& cellFont = fontIndex ? store.FontAt(*fontIndex) : ownFont;
    const unsigned* format = store.formats.Find(key);
    const int picture = store.Image(cell.row, cell.column);
    const bool singleLine = (format ? *format : GridFormat::kDefault) & GridFormat::SingleLine;
    if (cellFont.escapement == 0 && singleLine && (picture < 0 || picture >= model.ImageCount())) {
      WidthBound* bound = &ownBound;
      if (fontIndex) {
        if (bounds.size() <= *fontIndex) bounds.resize(*fontIndex + 1);
        if (!bounds[*fontIndex]) bounds[*fontIndex] = std::make_unique<WidthBound>(cellFont.font);
        bound = bounds[*fontIndex].get();
      }
      const int height = int(std::ceil(bound->Metrics().height())) + kMargins;
      heights[cell.row] = std::max(heights[cell.row], height);
      upright.push_back({cell, bound->Of(text) + kMargins});
      return;
    }
    const QSize extent = model.Look(cell.row, cell.column, font).Extent();
    widths[cell.column] = std::max(widths[cell.column], extent.width());
    heights[cell.row] = std::max(heights[cell.row], extent.height());
  });
  std::sort(upright.begin(), upright.end(),
            [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; });
  for (const Candidate& candidate : upright) {
    int& width = widths[candidate.cell.column];
    if (candidate.bound <= width) continue;
    width = std::max(width, model.Look(candidate.cell.row, candidate.cell.column, font).Extent().width());
  }
  return extents;
}

}  // namespace valdo::ui
