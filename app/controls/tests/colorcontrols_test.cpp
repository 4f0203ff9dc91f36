// The colour, marking and icon controls offscreen: what they paint and the state they keep,
// driven by the user's clicks and keys and by the program's setters.
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "controls/colorbutton.h"
#include "controls/colorcombobox.h"
#include "controls/colordatetimectrl.h"
#include "controls/colorlistctrl.h"
#include "controls/colorstatic.h"
#include "controls/dorvanecolorcheckbox.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/dorvanecombobox.h"
#include "controls/smalliconcombobox.h"
#include "controls/xchecklistbox.h"
#include "widgettesting.h"

using namespace dorvane;
using dorvane::testing::CountPixels;
using dorvane::testing::Picture;
using dorvane::testing::ShowActive;

namespace {

// A COLORREF keeps red in its low byte and blue in its high one, so 0x80FFFF is red 255, green
// 255, blue 128. Compare it with image pixels through ColorRefToQColor, since a QRgb has red and
// blue the other way round.
constexpr COLORREF kMarking = 0x80FFFF;  // pale yellow, as ModifiedBkColor often is

// The picture of one list item of the combo box as its delegate paints it.
QImage ComboItemPicture(CColorComboBox& combo, int row, bool selected) {
  QImage image(240, 40, QImage::Format_RGB32);
  // Grey beforehand, so that a background the delegate failed to fill is not counted as the window
  // or highlight colour.
  image.fill(Qt::gray);
  QPainter p(&image);
  // Large bold glyphs have strokes wide enough to hold pixels of the pure text colour; small ones
  // could be nothing but antialiased blends, and exact colour counts would fail. The font goes to
  // both the painter and the option because a delegate may take it from either.
  QFont big = combo.font();
  big.setPixelSize(28);
  big.setBold(true);
  p.setFont(big);
  QStyleOptionViewItem option;
  option.rect = image.rect();
  option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
  option.font = big;
  combo.itemDelegate()->paint(&p, option, combo.model()->index(row, 0));
  return image;
}

// A solid 16 x 16 icon gives up to 256 pixels of one exact colour, which the icon tests count.
QIcon Swatch(QColor c) {
  QPixmap pixmap(16, 16);
  pixmap.fill(c);
  return QIcon(pixmap);
}

}  // namespace

// Row 0 has no colour of its own and row 1 is red, so the two pictures separate the default from a
// set colour. The pictures are 240 x 40, 9600 pixels: over 1000 of the back colour means a filled
// area, over 30 of the text colour means drawn glyphs.
TEST(ColorComboBox, AnUncolouredItemPaintsInWindowTextAndWhiteWhenSelected) {
  CColorComboBox combo;
  combo.addItems({"WWWW", "MMMM"});
  combo.SetItemTextColor(1, 0x0000FF);  // red
  const QColor windowText = GetSysColor(SystemColor::WindowText);
  EXPECT_EQ(combo.GetItemTextColor(0), QColorToColorRef(windowText));

  QImage plain = ComboItemPicture(combo, 0, false);
  EXPECT_GT(CountPixels(plain, windowText), 30);
  EXPECT_GT(CountPixels(plain, GetSysColor(SystemColor::Window)), 1000) << "on the window colour";
  QImage selected = ComboItemPicture(combo, 0, true);
  // Selected text is the item's colour with each channel inverted, not the system's highlight text
  // colour: black 0x000000 would become 0xFFFFFF.
  EXPECT_GT(CountPixels(selected, ColorRefToQColor(ComplementColorRef(QColorToColorRef(windowText)))), 30);
  EXPECT_GT(CountPixels(selected, GetSysColor(SystemColor::Highlight)), 1000);
  QImage red = ComboItemPicture(combo, 1, false);
  EXPECT_GT(CountPixels(red, QColor(255, 0, 0)), 30);
  // Zero, not merely few: the item's own colour replaces the default for the whole text.
  EXPECT_EQ(CountPixels(red, windowText), 0);

  // The list has rows 0 and 1. Outside them the getters answer a default and the setter returns
  // false, so callers may pass -1 for no selection.
  EXPECT_EQ(combo.GetItemTextColor(7), QColorToColorRef(windowText)) << "out of range: the default";
  EXPECT_EQ(combo.GetItemValue(7), 0u);
  EXPECT_FALSE(combo.SetItemValue(-1, 5));
  EXPECT_TRUE(combo.SetItemValue(1, 77));
  EXPECT_EQ(combo.GetItemValue(1), 77u);
}

// Drives one combo box through user and program changes in turn. Each step relies on the mark left
// by the one before, so the order of the calls matters.
TEST(ColorComboBox, OnlyTheUsersPickMarksTheField) {
  QWidget window;
  auto* combo = new CColorComboBox(&window);
  new QVBoxLayout(&window);
  window.layout()->addWidget(combo);
  combo->addItems({"Low", "Medium", "High"});
  combo->SetHighlightColor(kMarking);
  // Row 0 is selected before the key press so that Down has a definite result, row 1, and the
  // start is known to be unmarked.
  combo->SetCurSel(0);
  ShowActive(window);
  // The window is already active here; key handling is tested on a combo box that really holds the
  // focus.
  combo->setFocus();
  const QColor window_ = GetSysColor(SystemColor::Window);
  EXPECT_EQ(combo->FieldBackground(), window_);

  QTest::keyClick(combo, Qt::Key_Down);  // the user picks "Medium"
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_TRUE(combo->IsHighlighted());
  EXPECT_EQ(combo->FieldBackground(), ColorRefToQColor(kMarking));
  const QImage marked = Picture(*combo);
  EXPECT_GT(CountPixels(marked, ColorRefToQColor(kMarking)), 50) << "the field shows the marking";

  combo->setEnabled(false);
  EXPECT_NE(combo->FieldBackground(), ColorRefToQColor(kMarking)) << "never while disabled";
  combo->setEnabled(true);
  // The mark is expected to be still set after this call, which also shows that disabling and
  // enabling did not clear it: being disabled changes the background alone, not the kept state.
  combo->ResetContent();
  EXPECT_TRUE(combo->IsHighlighted()) << "emptying leaves the marking";
  combo->addItems({"Low", "High"});
  combo->SetCurSel(1);
  EXPECT_FALSE(combo->IsHighlighted()) << "the program's selection clears it";
  // SetCurSel has just cleared the mark, so it is set again; otherwise the check after SetText
  // would pass without SetText doing anything.
  combo->SetHighlight(true);
  combo->SetText("free");
  EXPECT_FALSE(combo->IsHighlighted());
}

// Free text and selection exclude each other: SetText drops the selection to -1, and SetCurSel
// makes GetText answer the item's text.
TEST(ColorComboBox, TheFreeTextShowsWithoutASelection) {
  CColorComboBox combo;
  combo.addItems({"One", "Two"});
  combo.SetText("Not in the list");
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_EQ(combo.GetText(), "Not in the list");
  combo.SetCurSel(1);
  EXPECT_EQ(combo.GetText(), "Two");
  // The earlier free text does not come back once the list is empty, because SetCurSel had already
  // replaced it.
  combo.ResetContent();
  EXPECT_EQ(combo.GetText(), "") << "after emptying only the window text shows";
}

TEST(DorvaneComboBoxes, ExactFindIgnoresCaseFindsNoPrefixAndClearsTheMarking) {
  CDorvaneColorComboBox colour;
  colour.addItems({"Approved", "Approved later", "Draft"});
  colour.SetHighlight(true);
  // Row 2 is passed as the start, yet the match is row 1. Row 0, "Approved", is a prefix of the
  // sought text and is not taken either.
  EXPECT_EQ(colour.SelectExact(2, "approved LATER"), 1) << "case ignored, the start not used";
  EXPECT_FALSE(colour.IsHighlighted());
  colour.SetHighlight(true);
  // Row 1 is selected at this point, so the -1 expected below shows that a failed find drops the
  // old selection instead of keeping it.
  EXPECT_EQ(colour.SelectExact(0, "Appro"), -1) << "a prefix finds nothing";
  EXPECT_FALSE(colour.IsHighlighted()) << "marking off whether or not found";
  EXPECT_EQ(colour.currentIndex(), -1);
  // Tries the exact find first; "Dra" is just a prefix of "Draft", so the text is shown as typed
  // with no row selected.
  colour.SelectOrSetText("Dra");
  EXPECT_EQ(colour.currentIndex(), -1);
  EXPECT_EQ(colour.GetText(), "Dra") << "shown as the free text";

  CDorvaneComboBox plain;
  plain.addItems({"Excel", "Excellent"});
  // Starts on row 1 so that the result 0 below is a real change of selection.
  plain.setCurrentIndex(1);
  EXPECT_EQ(plain.SelectExact(-1, "EXCEL"), 0);
  EXPECT_EQ(plain.SelectExact(-1, "Exc"), -1);
  EXPECT_EQ(plain.currentIndex(), -1) << "the plain one clears its selection";
  // A QComboBox that is not editable can show no text but that of its items, so the miss below
  // needs an edit field to put "Exc" in.
  plain.setEditable(true);
  EXPECT_EQ(plain.SelectOrSetText("Exc"), -1);
  EXPECT_EQ(plain.currentText(), "Exc");
}

// The mark compares the present tick with the last state the program set. It is not a record that
// a click happened, so a second click takes it away again.
TEST(DorvaneColorCheckBox, TheUsersClicksMarkWhileTheStateDiffersFromTheProgramsOwn) {
  QWidget window;
  auto* box = new CDorvaneColorCheckBox("Finished", &window);
  box->setGeometry(0, 0, 160, 24);
  box->SetChangedColor(kMarking);
  ShowActive(window);
  int clicks = 0;
  QObject::connect(box, &QAbstractButton::clicked, [&] { ++clicks; });

  box->SetInitialCheck(1);
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(box->BoxColor(), kWhite);
  // The point lies inside the square, which at scale 1 covers x 0 to 12 and y 5 to 17 in a box 24
  // high.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 12));
  EXPECT_EQ(box->GetCheck(), 0);
  EXPECT_EQ(box->BoxColor(), kMarking);
  // The top is (0 + 24 + 1) / 2 - 7 = 5 and the size 13, so the sampled pixel is (6, 11), the
  // middle of the square. The box is unticked at this moment, so no stroke of the mark covers that
  // pixel.
  const CheckBoxGeometry g = CheckBoxLayout(1, 1, 0, 24);
  const QImage picture = Picture(*box);
  EXPECT_EQ(QColor(picture.pixel(g.size / 2, g.top + g.size / 2)), ColorRefToQColor(kMarking))
      << "the square is filled with the marking";
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 12));
  EXPECT_EQ(box->GetCheck(), 1) << "ticked by the program, clicked twice: ticked";
  EXPECT_EQ(box->BoxColor(), kWhite) << "and unmarked";
  // Two mouse clicks so far; SetInitialCheck above has not added to the count.
  EXPECT_EQ(clicks, 2) << "the owner hears each click";

  // State 2 reads back as unticked but is kept as the state to compare with. Clicks switch between
  // 1 and 0, neither equals 2, and so the box stays marked after both.
  box->SetCheck(2);  // the program's dialogs set states through SetCheck
  EXPECT_EQ(box->GetCheck(), 0);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 12));
  EXPECT_TRUE(box->IsMarked());
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 12));
  EXPECT_TRUE(box->IsMarked()) << "no click state equals 2";
}

// Counts the strokes in the painted picture and compares them with the layout, so the painting and
// CheckBoxLayout must agree.
TEST(ColorCheckBox, TheMarkIsThreeStrokesAtScaleOneAndFourAtOneAndAHalf) {
  for (double scale : {1.0, 1.5}) {
    CColorCheckBox box("x");
    box.SetScale(scale, scale);
    box.resize(120, 30);
    box.SetCheck(1);
    // The item bounds 0 and 30 must match the height given to resize, or the column and rows read
    // below miss the mark.
    const CheckBoxGeometry g = CheckBoxLayout(scale, scale, 0, 30);
    const QImage picture = Picture(box);
    // Along the first leg of the mark: one black pixel per stroke, stacked.
    const int x = g.strokes[0][0].x();
    int black = 0;
    // Only the rows of the square are read. At scale 1 these are 8 to 20, and the strokes start at
    // rows 13, 14 and 15, giving three black pixels. The mask drops the alpha byte, which would
    // make black nonzero.
    for (int y = g.top; y < g.top + g.size; ++y)
      if ((picture.pixel(x, y) & 0xFFFFFF) == 0) ++black;
    EXPECT_EQ(black, static_cast<int>(g.strokes.size())) << "scale " << scale;
    // 13 * 1.5 is 19.5, cut down to 19.
    EXPECT_EQ(g.size, scale == 1.0 ? 13 : 19);
  }
}

TEST(ColorDateTimeCtrl, AUserChangeMarksAndTheProgramsDateDoesNot) {
  QWidget window;
  auto* picker = new CColorDateTimeCtrl(&window);
  picker->setDisplayFormat("yyyy/MM/dd");
  picker->SetHighlightColor(kMarking);
  // Set before the focus and the key, so the mark seen later can come from the key alone.
  picker->SetTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
  ShowActive(window);
  picker->setFocus();
  EXPECT_FALSE(picker->IsChanged());
  // Up steps the date section that holds the cursor, which is a change made by the user.
  QTest::keyClick(picker, Qt::Key_Up);
  EXPECT_TRUE(picker->IsChanged());
  EXPECT_EQ(picker->BackgroundColor(), ColorRefToQColor(kMarking));
  // The colour has to reach the palette's Base role too, since Qt styles fill edit fields with it.
  EXPECT_EQ(picker->palette().color(QPalette::Base), ColorRefToQColor(kMarking));
  picker->setEnabled(false);
  EXPECT_EQ(picker->BackgroundColor(), GetSysColor(SystemColor::ButtonFace)) << "disabled shows the face";
  picker->setEnabled(true);
  // The picker is still marked here; the program's date becomes the new unchanged state.
  picker->SetTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
  EXPECT_FALSE(picker->IsChanged());
  EXPECT_EQ(picker->BackgroundColor(), GetSysColor(SystemColor::Window));
}

TEST(ColorListCtrl, OneColumnPaintsTheWholeRowAndSelectionColoursFollowTheFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* list = new CColorListCtrl(&window);
  auto* other = new QPushButton("other", &window);
  layout->addWidget(list);
  layout->addWidget(other);
  window.resize(300, 200);
  list->setColumnCount(1);
  // Qt would otherwise stretch the single column over the viewport, and the whole-row checks would
  // hold without the control doing anything.
  list->header()->setStretchLastSection(false);
  list->setColumnWidth(0, 60);  // narrower than the list
  list->InsertItem(0, "a.txt");
  list->InsertItem(1, "b.txt");
  list->SetItemTextColor(1, 0x0000FF);
  list->SetItemValue(1, 42);
  EXPECT_EQ(list->GetItemValue(1), 42u);
  EXPECT_EQ(list->GetItemValue(0), 0u) << "no record";
  ShowActive(window);

  QRect cell;
  ASSERT_TRUE(list->GetCellRect(0, 0, &cell));
  EXPECT_GE(cell.width(), list->viewport()->width()) << "the one cell is the whole row";
  list->setCurrentItem(list->topLevelItem(0));
  list->setFocus();
  // Lets the focus change be handled before the row colours are read and the picture is taken.
  QApplication::processEvents();
  COLORREF text = 0, back = 0;
  list->GetRowColors(0, &text, &back);
  EXPECT_EQ(back, GetSysColorRef(SystemColor::Highlight));
  EXPECT_EQ(text, GetSysColorRef(SystemColor::HighlightText));
  QImage focused = list->viewport()->grab().toImage();
  // Three pixels from the right edge, far beyond the 60 pixel column.
  EXPECT_EQ(QColor(focused.pixel(list->viewport()->width() - 3, cell.center().y())),
            GetSysColor(SystemColor::Highlight))
      << "past the column's width the row is still painted";

  // Row 0 stays selected; losing the focus only changes the pair of colours it is shown in.
  other->setFocus();
  QApplication::processEvents();
  list->GetRowColors(0, &text, &back);
  EXPECT_EQ(back, GetSysColorRef(SystemColor::ButtonFace));
  EXPECT_EQ(text, GetSysColorRef(SystemColor::WindowText));
  list->GetRowColors(1, &text, &back);
  EXPECT_EQ(text, 0x0000FFu) << "an unselected row keeps its own colour";

  list->setColumnCount(2);
  ASSERT_TRUE(list->GetCellRect(0, 0, &cell));
  QRect second;
  ASSERT_TRUE(list->GetCellRect(0, 1, &second));
  EXPECT_EQ(cell.right() + 1, second.left()) << "with two columns the first ends where the second begins";
  EXPECT_FALSE(list->GetCellRect(5, 0, &cell));
  // Row 1 becomes row 0 and brings its value 42 along. Had the values stayed tied to the row
  // number, 0 would be read here.
  EXPECT_TRUE(list->DeleteItem(0));
  EXPECT_EQ(list->GetItemValue(0), 42u) << "the record moves with its row";
}

TEST(ColorButtonAndStatic, PaintTheirColours) {
  CColorButton button("&Sample");
  button.resize(120, 40);
  ASSERT_TRUE(button.SetBkColor(0x00FF00));
  EXPECT_EQ(button.GetBkColor(), 0x00FF00u);
  QImage picture = Picture(button);
  // Counts inside InnerRect, which leaves the border out, and asks for more than ten full rows of
  // the colour, so the caption may cover the rest.
  EXPECT_GT(CountPixels(picture, QColor(0, 255, 0), button.InnerRect()), button.InnerRect().width() * 10);

  CColorStatic label("Sample text");
  label.SetTextColor(0xFF0000);  // blue
  QFont big = label.font();
  big.setPixelSize(24);
  big.setBold(true);
  label.setFont(big);
  label.resize(200, 40);
  picture = Picture(label);
  EXPECT_GT(CountPixels(picture, QColor(0, 0, 255)), 20);
  EXPECT_GT(CountPixels(picture, GetSysColor(SystemColor::Window)), 1000);
}

TEST(SmallIconComboBox, IconsValuesAndTheEmptySelection) {
  CSmallIconComboBox combo;
  // Returns -1 and leaves the list unchanged, so the next item added still gets index 0.
  EXPECT_EQ(combo.AddItem(QIcon(), 3), -1) << "a null icon adds nothing";
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.AddItem(Swatch(Qt::red), 10), 0);
  EXPECT_EQ(combo.AddItem(Swatch(Qt::green), 20), 1);
  // Shares the value 20 with the item before it, so that SelectValue has to choose between them.
  EXPECT_EQ(combo.AddItem(Swatch(Qt::blue), 20), 2);
  combo.setCurrentIndex(-1);
  EXPECT_TRUE(combo.ShownIcon().isNull()) << "no selection shows no icon";
  // With no selection the value is 0, the same answer an item of value 0 would give; tell the two
  // apart by currentIndex.
  EXPECT_EQ(combo.GetSelectedValue(), 0u);
  combo.resize(60, 24);
  const QImage empty = Picture(combo);
  EXPECT_EQ(CountPixels(empty, Qt::red) + CountPixels(empty, Qt::green) + CountPixels(empty, Qt::blue), 0);

  EXPECT_EQ(combo.SelectValue(20), 1) << "two equal values: the first";
  EXPECT_EQ(combo.GetSelectedValue(), 20u);
  EXPECT_GT(CountPixels(Picture(combo), Qt::green), 50);
  EXPECT_EQ(combo.SelectValue(99), -1);
  EXPECT_EQ(combo.currentIndex(), 1) << "no match keeps the selection";
}

// An enabled item uses images 0 and 1 for its state, a disabled one 2 and 3. Disabling an item or
// the whole list changes the picture and keeps the tick and the selection.
TEST(XCheckListBox, DisabledItemsShowTheGreyImagesAndNoHighlight) {
  CXCheckListBox list;
  EXPECT_EQ(list.CheckSize(), QSize(11, 11)) << "bitmap 368: four images of 11 x 11";
  list.AddString("ID");
  list.AddString("Summary");
  list.SetCheck(0, 1);
  list.Enable(1, false);
  EXPECT_EQ(list.ImageIndex(0), 1);
  EXPECT_EQ(list.ImageIndex(1), 2);
  list.SetCheck(1, 1);
  EXPECT_EQ(list.ImageIndex(1), 3);
  // The item is selected all the same; just its highlight is left out.
  list.item(1)->setSelected(true);
  EXPECT_FALSE(list.PaintsHighlight(1));
  list.item(0)->setSelected(true);
  EXPECT_TRUE(list.PaintsHighlight(0));
  list.setEnabled(false);
  EXPECT_EQ(list.ImageIndex(0), 3) << "a disabled list greys every item";
  EXPECT_FALSE(list.PaintsHighlight(0));

  list.setEnabled(true);
  list.resize(200, 80);
  // The item rectangles used for the clicks are read after the list is shown and has its size.
  list.show();
  // A click on the check image ticks an enabled item, never a disabled one.
  const QRect first = list.visualItemRect(list.item(0));
  // Five pixels in falls on the 11 pixel wide check image. Item 0 was ticked by SetCheck, so the
  // click unticks it.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(first.left() + 5, first.center().y()));
  EXPECT_EQ(list.GetCheck(0), 0);
  const QRect second = list.visualItemRect(list.item(1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(second.left() + 5, second.center().y()));
  // Still the 1 set by the program above: the click on the disabled item changed nothing, though
  // SetCheck could.
  EXPECT_EQ(list.GetCheck(1), 1);
}
