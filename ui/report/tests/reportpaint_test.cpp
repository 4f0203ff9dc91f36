// Painting: selection colours, row colours from the record, word break and measured rows, text
// placement, caption alignment, and that a paint asks only for the cells it shows.
#include <QImage>
#include <QPainter>

#include "reportfixture.h"
#include "ui/images/imagelist.h"
#include "ui/report/reportpaintmanager.h"

namespace valdo::ui::testing {
namespace {

namespace tf = text_format;

// QRect's bottom() and right() are the last pixels inside it, so both loops include them: a 16 by
// 14 rect visits 224 pixels. The match is exact, so the blended edges of smoothed text do not
// count. An empty rect gives 0.
int pixelsOf(const QImage& image, const QRect& rect, const QColor& color) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y) == color) ++count;
  return count;
}

// Text in a large bold font leaves pixels of the pen's own colour, not only blends.
void useLargeFont(ReportControl& control) {
  QFont font = control.paintManager()->textFont();
  // A size in pixels keeps the glyphs equally large whatever the screen's resolution.
  font.setPixelSize(24);
  font.setBold(true);
  control.paintManager()->setTextFont(font);
  control.applyPaintSettings();
}

// Grabbing renders the viewport at once, so it also serves to force a paint when the image is
// dropped. RGB32 has no alpha, so the pixels compare equal to opaque colours.
QImage grabViewport(ReportControl& control) {
  return control.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A list paint manager as the program configures it: rows sized by their texts, wrapping or
// not, and the text formats adjusted before the base draws.
class WordBreakPaintManager : public ReportPaintManager {
 public:
  // Without a fixed height the rows are sized through measureTextHeight(), which the tests on tall
  // rows and on the number of measurements rely on.
  explicit WordBreakPaintManager(bool wordBreak) : wordBreak_(wordBreak) {
    setFixedRowHeight(false);
  }
  // Changes the caller's format in place and then lets the base draw with it. A single-line cell
  // is centred on one line, a multi-line cell with word break on keeps the format it was given
  // plus the ellipsis, and one with word break off loses its wrapping. The flags must agree with
  // those in measureTextHeight(), or rows would be sized for another layout than the one drawn.
  QStringList drawItemText(ReportTextArgs& args, bool multiLine) override {
    args.format |= tf::kWordEllipsis;
    if (!multiLine) {
      args.format |= tf::kSingleLine | tf::kVCenter;
    } else if (!wordBreak_) {
      // Only wrapping is taken away. kSingleLine stays unset, so line breaks within the text still
      // start new lines.
      args.format = (args.format & ~tf::kWordBreak) | tf::kNoFullWidthCharBreak;
      multiLine = false;
    }
    drawn = ReportPaintManager::drawItemText(args, multiLine);
    return drawn;
  }
  int measureTextHeight(const QString& text, const QFont& font, int width,
                        bool multiLine) const override {
    // The method is const, so the counter has to be mutable.
    ++measured;
    unsigned format = tf::kNoPrefix | tf::kEditControl | tf::kWordEllipsis;
    if (!multiLine) format |= tf::kSingleLine;
    else if (wordBreak_) format |= tf::kWordBreak;
    // A multi-line cell with word break off reaches this with neither kSingleLine nor kWordBreak:
    // "first\nsecond" measures two lines, while a long text without breaks measures one.
    return textHeight(text, font, width, format);
  }

  // The lines of the last cell drawn, overwritten by each draw. A test has to repaint just the
  // cell it wants before reading this.
  QStringList drawn;
  mutable int measured = 0;

 private:
  bool wordBreak_;
};

// Counts what the control asks of it.
// Counts the cells the control draws: it is asked before every draw of one of its cells.
class CountingRecord : public ReportRecord {
 public:
  // The counter belongs to the test and is shared by all its records.
  explicit CountingRecord(int* asked) : asked_(asked) {}
  // Leaves the metrics as they came, so counting does not change how the cell looks.
  void getItemMetrics(const ReportItemArgs&, ReportItemMetrics&) const override { ++*asked_; }

 private:
  int* asked_;
};

class RedRecord : public TextRecord {
 public:
  using TextRecord::TextRecord;
  // Does not look at which cell is asked about, so the one colour reaches the whole row. The other
  // metrics stay as the control set them.
  void getItemMetrics(const ReportItemArgs&, ReportItemMetrics& metrics) const override {
    metrics.foreground = Qt::red;
  }
};

using ReportPaintTest = ReportFixture;

TEST_F(ReportPaintTest, SelectedRowsTakeTheManagersColours) {
  ReportColumn* name = addColumn(0, "Name", 200);
  auto* other = addRow(0, {"other"});
  auto* record = addRow(1, {"WWWWWWWW"});
  // Keeps the column at the 200 pixels it was made with.
  control_->setAutoColumnSizing(false);
  useLargeFont(*control_);
  const QColor back = ReportPaintManager::fromColorRef(0xFF0000);  // blue
  const QColor text = ReportPaintManager::fromColorRef(0x00FF00);  // green
  control_->paintManager()->setSelectedBackColor(back);
  control_->paintManager()->setSelectedTextColor(text);
  control_->populate();
  show();
  // The focused row carries the style's focus mark; the row looked at is only selected.
  control_->setFocusedRecord(other);
  control_->setRecordSelected(other, false);
  control_->setRecordSelected(record, true);
  const QRect cell = control_->cellRect(record, name);
  QImage image = grabViewport(*control_);
  // One pixel near the right edge stands for the background, and the count over the whole cell
  // stands for the text, whose exact place does not matter.
  EXPECT_EQ(image.pixelColor(cell.right() - 4, cell.center().y()), back);
  EXPECT_GT(pixelsOf(image, cell, text), 0);

  // Without colours of their own, selected rows are drawn in button face and button text.
  control_->paintManager()->setSelectedBackColor(QColor());
  control_->paintManager()->setSelectedTextColor(QColor());
  control_->redraw();
  image = grabViewport(*control_);
  EXPECT_EQ(image.pixelColor(cell.right() - 4, cell.center().y()),
            control_->palette().color(QPalette::Button));
  EXPECT_EQ(control_->paintManager()->selectedTextColor(),
            QApplication::palette().color(QPalette::ButtonText));
  // No green left shows that the earlier text colour is really gone, not just the background
  // changed.
  EXPECT_EQ(pixelsOf(image, cell, text), 0);
}

// The lowest byte is red, the next green, the third blue, so 0x804020 splits into red 0x20, green
// 0x40 and blue 0x80, and 255 is pure red.
TEST(ReportColorRef, IsBlueGreenRed) {
  EXPECT_EQ(ReportPaintManager::fromColorRef(0), QColor(Qt::black));
  EXPECT_EQ(ReportPaintManager::fromColorRef(255), QColor(255, 0, 0));
  EXPECT_EQ(ReportPaintManager::fromColorRef(0x804020), QColor(0x20, 0x40, 0x80));
}

TEST_F(ReportPaintTest, TheRecordColoursEveryCellOfItsRow) {
  ReportColumn* name = addColumn(0, "Name");
  ReportColumn* value = addColumn(1, "Value");
  useLargeFont(*control_);
  auto* plain = addRow(1, {"WWW", "WWW"});
  // addRecord() hands back the base type. The cast holds because the record made here is a
  // RedRecord, which derives from TextRecord.
  auto* red = static_cast<TextRecord*>(
      control_->addRecord(std::make_unique<RedRecord>(0, QStringList{"WWW", "WWW"})));
  control_->populate();
  show();
  // Puts the focus on the plain row, so that the red row is drawn without the focus mark.
  control_->setFocusedRecord(plain);
  const QImage image = grabViewport(*control_);
  EXPECT_GT(pixelsOf(image, control_->cellRect(red, name), Qt::red), 0);
  EXPECT_GT(pixelsOf(image, control_->cellRect(red, value), Qt::red), 0);
  EXPECT_EQ(pixelsOf(image, control_->cellRect(plain, name), Qt::red), 0);
}

class ReportWordBreakTest : public ReportFixture {
 protected:
  // Sets up two rows: the first holds the text under test in the wrapping Memo column, the second
  // a single "x" whose height serves as the measure of one line. Column widths are fixed, so where
  // the text breaks depends only on the font.
  void build(bool wordBreak, const QString& text) {
    auto manager = std::make_unique<WordBreakPaintManager>(wordBreak);
    // Taken before the move, which leaves the unique_ptr null. The control owns the manager from
    // then on.
    manager_ = manager.get();
    control_->setPaintManager(std::move(manager));
    control_->setAutoColumnSizing(false);
    addColumn(0, "Name", 80);
    memo_ = addColumn(1, "Memo", 120);
    memo_->setWordWrap(true);
    record_ = addRow(0, {"short", text});
    addRow(1, {"short", "x"});
    control_->populate();
    show();
    // The image is not needed. The paint brings the rows into view, so their heights are measured
    // before a test asks for them.
    grabViewport(*control_);
  }
  // Height of the "x" cell, padding included. Valid only after build(), which makes row 1.
  int oneLine() const {
    return control_->cellRect(control_->row(1), memo_).height();
  }

  WordBreakPaintManager* manager_ = nullptr;
  ReportColumn* memo_ = nullptr;
  TextRecord* record_ = nullptr;
};

// Words are parted by single spaces, so that wrapped lines joined with a space give the same text
// back.
const QString kLongText =
    QStringLiteral("one two three four five six seven eight nine ten eleven twelve");

TEST_F(ReportWordBreakTest, OffGivesOneLineRowsWithAnEllipsis) {
  build(false, kLongText);
  EXPECT_EQ(control_->cellRect(record_, memo_).height(), oneLine());
  // repaint() draws before it returns, and limiting it to this cell leaves its lines in drawn.
  control_->viewport()->repaint(control_->cellRect(record_, memo_));
  // Stops here on an empty list, since front() below needs an element.
  ASSERT_EQ(manager_->drawn.size(), 1);
  EXPECT_TRUE(manager_->drawn.front().endsWith(QChar(0x2026))) << manager_->drawn.front().toStdString();
}

TEST_F(ReportWordBreakTest, OffStillGrowsForLineBreaksInTheText) {
  build(false, "first\nsecond");
  const int lineSpacing = QFontMetrics(control_->paintManager()->textFont()).lineSpacing();
  // Both cells carry the same padding, so the second line adds exactly one line spacing.
  EXPECT_EQ(control_->cellRect(record_, memo_).height(), oneLine() + lineSpacing);
}

TEST_F(ReportWordBreakTest, OnGivesTallerRows) {
  build(true, kLongText);
  const int lineSpacing = QFontMetrics(control_->paintManager()->textFont()).lineSpacing();
  // One line plus two more spacings means at least three lines, as the count of drawn lines below
  // confirms.
  EXPECT_GE(control_->cellRect(record_, memo_).height(), oneLine() + 2 * lineSpacing);
  control_->viewport()->repaint(control_->cellRect(record_, memo_));
  EXPECT_GE(manager_->drawn.size(), 3);
  // Equality shows that no word was lost or cut by an ellipsis and that the spaces at the breaks
  // were dropped.
  EXPECT_EQ(manager_->drawn.join(' '), kLongText);
}

TEST_F(ReportWordBreakTest, RowsAreMeasuredOnlyAsTheyComeIntoView) {
  build(true, kLongText);
  control_->beginUpdate();
  for (int i = 0; i < 20000; ++i) addRow(i + 2, {"row", kLongText});
  control_->endUpdate();
  // Cleared after the rows are added, so that only populate() and the paint are counted.
  manager_->measured = 0;
  control_->populate();
  grabViewport(*control_);
  // Guards the limit below, which would also hold if nothing were measured at all.
  EXPECT_GT(manager_->measured, 0);
  // There are 20002 rows by now, so measuring each of them would go far past this limit.
  EXPECT_LT(manager_->measured, 500);
}

TEST_F(ReportPaintTest, APaintAsksForTheCellsOfTheShownRowsOnly) {
  int asked = 0;
  for (int c = 0; c < 3; ++c) addColumn(c, QString("C%1").arg(c));
  for (int i = 0; i < 20000; ++i) {
    auto record = std::make_unique<CountingRecord>(&asked);
    for (int c = 0; c < 3; ++c) record->add<ReportRecordItemText>(QString("r%1c%2").arg(i).arg(c));
    control_->addRecord(std::move(record));
  }
  control_->populate();
  show();
  // The first showing may already have painted, so the count starts again just before the one
  // repaint under test.
  asked = 0;
  control_->viewport()->repaint();
  const int rowHeight = control_->cellRect(control_->row(0), control_->column(0)).height();
  // The division drops a partly shown last row, so one is added: a viewport of 400 with rows of 20
  // gives 21.
  const int shown = control_->viewport()->height() / rowHeight + 1;
  EXPECT_GT(asked, 0);
  // Three cells a row, with two rows to spare. With 21 rows shown the limit is 69, against 60000
  // cells in the list.
  EXPECT_LE(asked, 3 * (shown + 2));
}

TEST(ReportDrawText, SingleLinesCentreOnlyWhenAsked) {
  QImage image(80, 60, QImage::Format_RGB32);
  // Draws on a fresh white image and gives the first row from the top with a pixel that is not
  // white, or -1 when nothing was drawn. The painter is ended before the image is read.
  const auto topOfInk = [&](unsigned format) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    ReportPaintManager::drawText(painter, image.rect(), "XX", format);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != QColor(Qt::white)) return y;
    return -1;
  };
  const int top = topOfInk(tf::kSingleLine);
  const int centred = topOfInk(tf::kSingleLine | tf::kVCenter);
  // With -1 for both, the comparison below would fail without telling that nothing had been drawn.
  ASSERT_GE(top, 0);
  EXPECT_GT(centred, top + 10);
}

TEST(ReportDrawText, EllipsisOnlyWhenAskedAndOnlyWhenTooLong) {
  QImage image(60, 20, QImage::Format_RGB32);
  QPainter painter(&image);
  const QString text = "a rather long text";
  EXPECT_TRUE(ReportPaintManager::drawText(painter, image.rect(), text,
                                           tf::kSingleLine | tf::kEndEllipsis)
                  .front()
                  .endsWith(QChar(0x2026)));
  // Without the flag the returned line is the full text, although it is wider than the image.
  EXPECT_EQ(ReportPaintManager::drawText(painter, image.rect(), text, tf::kSingleLine).front(),
            text);
  EXPECT_EQ(ReportPaintManager::drawText(painter, image.rect(), "ab",
                                         tf::kSingleLine | tf::kEndEllipsis)
                .front(),
            "ab");
}

TEST_F(ReportPaintTest, IconCellsAndHeadersDrawTheImageListsImages) {
  ImageList icons(QSize(16, 14));
  // Positions in the list follow the order of appending: 0 red, 1 green, 2 blue.
  for (const QColor& color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
    QImage image(16, 14, QImage::Format_ARGB32);
    image.fill(color);
    icons.Append(image);
  }
  control_->setImageList(&icons);
  ReportColumn* icon = addColumn(0, "", 24);
  icon->setHeaderIcon(1);
  // An empty record takes the focus, so that no focus mark is drawn over the icon row.
  ReportRecord* focused = control_->addRecord(std::make_unique<ReportRecord>());
  auto record = std::make_unique<ReportRecord>();
  record->add<ReportRecordItemIcon>(2);
  ReportRecord* row = control_->addRecord(std::move(record));
  control_->populate();
  show();
  control_->setFocusedRecord(focused);
  const QImage image = grabViewport(*control_);
  // An image has 16 times 14, that is 224 pixels. Asking for more than 100 leaves room for some
  // being covered.
  EXPECT_GT(pixelsOf(image, control_->cellRect(row, icon), Qt::blue), 100);
  EXPECT_EQ(pixelsOf(image, control_->cellRect(row, icon), Qt::red), 0);
  // The header is a widget of its own and does not appear in the viewport's image.
  const QImage header = control_->header()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(pixelsOf(header, header.rect(), Qt::green), 100);
}

TEST_F(ReportPaintTest, CaptionsTakeTheColumnsAlignmentWhenAsked) {
  ReportColumn* right = addColumn(0, "Right");
  right->setAlignment(Qt::AlignRight);
  ReportColumn* own = addColumn(1, "Own");
  own->setAlignment(Qt::AlignRight);
  own->setCaptionAlignment(Qt::AlignHCenter);
  // Asks the model, as the header view does, and masks out the vertical part so that only left,
  // right or centre is compared.
  const auto alignment = [&](ReportColumn* column) {
    return Qt::Alignment(control_->model()
                             ->headerData(column->index(), Qt::Horizontal, Qt::TextAlignmentRole)
                             .toInt()) &
           Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(alignment(right), Qt::AlignLeft);
  EXPECT_EQ(alignment(own), Qt::AlignHCenter);
  control_->paintManager()->setColumnAlignmentForCaptions(true);
  EXPECT_EQ(alignment(right), Qt::AlignRight);
  // An alignment set for the caption itself wins over the column's, before and after the switch.
  EXPECT_EQ(alignment(own), Qt::AlignHCenter);
}

}  // namespace
}  // namespace valdo::ui::testing
