// Diagram layout and image export through the project interface.
#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <map>
#include <set>

#include "layout.h"
#include "picture.h"
#include "modeltool/diagram.h"
#include "modeltool/project_interface.h"
#include "modeltool/tool_registry.h"
#include "platform/text/utf.h"
#include "platform/win/registry.h"
#include "repository_fixture.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {
namespace {

using diagrams::Box;
using diagrams::LayoutDirection;

// Every copy has the same position, so a test sees only distances the layout itself made. Heights
// run upwards here, so top is the larger number: -10 - (-52) is 42 high, and 170 - 10 is 160 wide.
std::vector<Box> SameSizeBoxes(size_t n) { return std::vector<Box>(n, Box{10, -10, 170, -52}); }

TEST(LayoutTest, LayersFollowTheEdgesInEachDirection) {
  struct Case {
    const char* name;
    // Each lambda ties the gap between two layers to exactly 20, so it checks order and distance
    // together. For Down, a first box with its bottom at -52 needs the next one's top at -72.
    LayoutDirection direction;
    // How the first box of an edge relates to the second.
    std::function<bool(const Box&, const Box&)> before;
  } cases[] = {
      {"down", LayoutDirection::Down, [](const Box& a, const Box& b) { return a.bottom - 20 == b.top; }},
      {"up", LayoutDirection::Up, [](const Box& a, const Box& b) { return b.bottom - 20 == a.top; }},
      {"right", LayoutDirection::Right, [](const Box& a, const Box& b) { return a.right + 20 == b.left; }},
      {"left", LayoutDirection::Left, [](const Box& a, const Box& b) { return b.right + 20 == a.left; }},
  };
  for (const auto& c : cases) {
    auto boxes = SameSizeBoxes(4);  // 0 -> 1 -> 2, and 3 alone
    // Both gaps are passed as 20, the one between layers and the one between neighbours within a
    // layer. The checks below rely on these two values.
    diagrams::LayeredLayout(boxes, {{0, 1}, {1, 2}}, c.direction, 4, 20, 20);
    EXPECT_TRUE(c.before(boxes[0], boxes[1])) << c.name;
    EXPECT_TRUE(c.before(boxes[1], boxes[2])) << c.name;
    // The layout may only move boxes; a changed width or height would also spoil the distances
    // checked below.
    for (const Box& b : boxes) {
      EXPECT_EQ(b.Width(), 160) << c.name;
      EXPECT_EQ(b.Height(), 42) << c.name;
    }
    // The lone box shares the first layer with box 0, 20 apart across the layer.
    bool vertical = c.direction == LayoutDirection::Up || c.direction == LayoutDirection::Down;
    // Across a layer the distance from edge to edge is the box's own extent plus the gap: 160 + 20
    // = 180 for side-by-side boxes, 42 + 20 = 62 for stacked ones. The absolute value leaves open
    // which of the two comes first.
    if (vertical) {
      EXPECT_EQ(boxes[3].top, boxes[0].top) << c.name;
      EXPECT_EQ(std::abs(boxes[3].left - boxes[0].left), 180) << c.name;
    } else {
      EXPECT_EQ(boxes[3].left, boxes[0].left) << c.name;
      EXPECT_EQ(std::abs(boxes[3].top - boxes[0].top), 62) << c.name;
    }
  }
}

TEST(BoxTextTest, AMapBoxShowsItsLinesWhole) {
  // The map's boxes are 160 x 42 with a line of 2 for the centre; a name that wraps once more
  // than the box has room for is drawn smaller instead of losing its last line.
  struct Case {
    const char* name;
    // The literals in the table are split after \xAB because the F that follows is a hex digit and
    // would be read as part of the escape.
    std::vector<std::string> texts;
    int lineWidth;
    bool smaller;
  } cases[] = {
      {"one_line_each", {"\xC2\xAB" "Functional" "\xC2\xBB", "REQ1 - Short"}, 1, false},
      {"name_wraps", {"\xC2\xAB" "Functional" "\xC2\xBB", "REQ00002 - Requirement 2"}, 2, true},
      {"long_name", {"\xC2\xAB" "Functional" "\xC2\xBB", "REQ00002 - A requirement with a rather long name"}, 2, true},
  };
  for (const Case& c : cases) {
    diagrams::PictureBox box;
    box.box = {10, -10, 170, -52};
    box.lineWidth = c.lineWidth;
    box.texts = c.texts;
    const diagrams::BoxText fit = diagrams::FitBoxText(box);
    // The border and 2 more units go off at top and bottom: a line width of 1 leaves 42 - 6 = 36
    // for the text, a width of 2 leaves 34.
    const int inner = 42 - 2 * (c.lineWidth + 2);
    EXPECT_LE(static_cast<int>(fit.lines.size()) * fit.lineHeight, inner) << c.name;
    EXPECT_EQ(fit.pixels < diagrams::kFontPixels, c.smaller) << c.name;
    std::string shown;
    // Joining the fitted lines with single spaces must give back the joined texts. That holds only
    // if lines break at spaces and no word is cut, dropped or shortened.
    for (const std::string& l : fit.lines) shown += (shown.empty() ? "" : " ") + l;
    std::string all;
    for (const std::string& t : c.texts) all += (all.empty() ? "" : " ") + t;
    EXPECT_EQ(shown, all) << c.name << ": every word is shown";
  }
}

TEST(BoxTextTest, TheLayoutGivesABoxRoomForItsTextAtFullSize) {
  struct Case {
    const char* name;
    Box box;
    std::vector<std::string> texts;
    // Whether the fitted box must be higher than the given one. False demands that the height is
    // not increased, which covers a box without any text too.
    bool grows;
  } cases[] = {
      {"fits", {10, -10, 170, -52}, {"REQ1 - Short"}, false},
      {"three_paragraphs",
       {10, -10, 170, -52},
       {"\xC2\xAB" "Functional" "\xC2\xBB", "REQ00002 - Requirement 2", "(from Package 1)"},
       true},
      {"long_name",
       {10, -10, 170, -52},
       {"\xC2\xAB" "Functional" "\xC2\xBB", "REQ00002 - The operator exports the alarm log of the last shift as a file"},
       true},
      {"port", {0, 0, 10, -10}, {"A port with a name"}, false},
      {"no_text", {10, -10, 170, -52}, {}, false},
  };
  for (const Case& c : cases) {
    diagrams::PictureBox box;
    box.box = c.box;
    box.lineWidth = 2;
    box.texts = c.texts;
    // Only the bottom edge may move. Top, left and right are compared with the input, so growth
    // always goes downwards and the width that decides the wrapping stays the same.
    const Box fitted = diagrams::BoxFittingText(box);
    EXPECT_EQ(fitted.top, c.box.top) << c.name;
    EXPECT_EQ(fitted.left, c.box.left) << c.name;
    EXPECT_EQ(fitted.right, c.box.right) << c.name;
    EXPECT_EQ(fitted.Height() > c.box.Height(), c.grows) << c.name;
    // The port is 10 x 10, which leaves 10 - 8 = 2 for text, and it is expected not to grow. The
    // full-size checks below cannot apply to it. The std::string makes this a comparison of
    // characters and not of pointers.
    if (c.name == std::string("port")) continue;
    box.box = fitted;
    // Fitting the text again in the enlarged box ties the two functions together: the height that
    // BoxFittingText picks must be enough for FitBoxText to keep the full font size.
    const diagrams::BoxText fit = diagrams::FitBoxText(box);
    EXPECT_EQ(fit.pixels, diagrams::kFontPixels) << c.name << ": the text is not drawn smaller";
    EXPECT_LE(static_cast<int>(fit.lines.size()) * fit.lineHeight, fitted.Height() - 2 * (2 + 2)) << c.name;
  }
}

// A segment runs through the inside of a pixel rectangle (its edge does not count).
bool RunsThrough(diagrams::PixelPoint p, diagrams::PixelPoint q, double left, double top, double right, double bottom) {
  // Samples 199 points strictly between the ends, so p and q themselves are not tested. The strict
  // comparisons let a segment run along an edge without counting as a crossing.
  for (int i = 1; i < 200; ++i) {
    const double t = i / 200.0, x = p.x + (q.x - p.x) * t, y = p.y + (q.y - p.y) * t;
    if (x > left && x < right && y > top && y < bottom) return true;
  }
  return false;
}

// The boxes a line's course runs through, other than its own two.
std::vector<size_t> BoxesCrossed(const diagrams::Picture& picture, size_t line,
                                 const std::vector<diagrams::PixelPoint>& course) {
  // Box coordinates become pixels by adding o.x to x and subtracting y from o.y. The subtraction
  // turns the axis round, so a box's top gives the smaller pixel row, as RunsThrough expects.
  const diagrams::Origin o = diagrams::PictureOrigin(picture);
  std::vector<size_t> crossed;
  for (size_t i = 0; i < picture.boxes.size(); ++i) {
    // The line's own boxes are left out because its ends lie on their borders.
    if (i == picture.lines[line].from || i == picture.lines[line].to) continue;
    const Box& b = picture.boxes[i].box;
    // Written as k + 1 < size() so that an empty course gives no pass; size() - 1 would wrap round
    // to a huge unsigned number. The break keeps a box that several segments cross from being
    // listed twice.
    for (size_t k = 0; k + 1 < course.size(); ++k)
      if (RunsThrough(course[k], course[k + 1], b.left + o.x, o.y - b.top, b.right + o.x, o.y - b.bottom)) {
        crossed.push_back(i);
        break;
      }
  }
  return crossed;
}

TEST(LineCourseTest, ALineGoesAroundTheBoxesInItsWayAndEndsOnItsBoxesBorders) {
  // A row as the map lays out to the left, 0 <- 1 <- 2 <- 3, and 4 below 2: the lines 3 -> 0
  // and 4 -> 0 would run straight through 1 (and 2).
  diagrams::Picture picture;
  for (const Box& b : {Box{10, -10, 170, -52}, Box{190, -10, 350, -52}, Box{370, -10, 530, -52},
                       Box{550, -10, 710, -52}, Box{370, -72, 530, -114}})
    picture.boxes.push_back({b, {}, {}, 1, {"box"}});
  // The first two values of a line are indexes into picture.boxes, from and to. The first three
  // lines join direct neighbours across a gap of 20; the last two have other boxes between their
  // ends.
  picture.lines = {{1, 0, false}, {2, 1, false}, {3, 2, true}, {3, 0, false}, {4, 0, true}};
  const diagrams::Origin o = diagrams::PictureOrigin(picture);
  const auto courses = diagrams::LineCourses(picture);
  // Must hold before the loop, which uses one index for both courses and picture.lines.
  ASSERT_EQ(courses.size(), picture.lines.size());
  int bent = 0;
  for (size_t l = 0; l < courses.size(); ++l) {
    const auto& course = courses[l];
    // Stops the test on a shorter course, since front() and back() below need points to read. Two
    // points are a straight line, and each further one counts as a bend.
    ASSERT_GE(course.size(), 2u) << l;
    if (course.size() > 2) ++bent;
    EXPECT_TRUE(BoxesCrossed(picture, l, course).empty()) << "line " << l;
    // The ends lie on the borders of the line's own boxes.
    for (const auto& [point, index] : {std::pair{course.front(), picture.lines[l].from}, std::pair{course.back(), picture.lines[l].to}}) {
      const Box& b = picture.boxes[index].box;
      // The box in pixels, with top now less than bottom: box 0 runs from row o.y + 10 to row o.y
      // + 52. The 0.01 in the checks below allows for rounding in the computed end points.
      const double left = b.left + o.x, right = b.right + o.x, top = o.y - b.top, bottom = o.y - b.bottom;
      const bool onSide = (std::abs(point.x - left) < 0.01 || std::abs(point.x - right) < 0.01) && point.y >= top - 0.01 && point.y <= bottom + 0.01;
      const bool onTopOrBottom = (std::abs(point.y - top) < 0.01 || std::abs(point.y - bottom) < 0.01) && point.x >= left - 0.01 && point.x <= right + 0.01;
      EXPECT_TRUE(onSide || onTopOrBottom) << "line " << l << " at " << point.x << ", " << point.y;
    }
  }
  EXPECT_EQ(bent, 2) << "3 -> 0 and 4 -> 0 go around, the others run straight";
  // Two boxes side by side: one straight segment.
  diagrams::Picture two;
  two.boxes = {picture.boxes[0], picture.boxes[1]};
  two.lines = {{1, 0, false}};
  EXPECT_EQ(diagrams::LineCourses(two)[0].size(), 2u);
}

TEST(LayoutTest, ACycleIsLaidOutOnce) {
  auto boxes = SameSizeBoxes(3);
  // The edges hold a ring 0 -> 1 -> 2 -> 0 and an edge from 1 to itself. The layout has to finish
  // despite both and still give each box a layer of its own.
  diagrams::LayeredLayout(boxes, {{0, 1}, {1, 2}, {2, 0}, {1, 1}}, LayoutDirection::Down, 4, 20, 20);
  std::set<int> tops;
  // The set drops equal values, so three entries mean that no two boxes share a layer.
  for (const Box& b : boxes) tops.insert(b.top);
  EXPECT_EQ(tops.size(), 3u);
}

TEST(LayoutTest, BarycentreSweepsUncrossTheEdges) {
  // 0 and 1 above; 2 below 1 and 3 below 0: the sweeps put 3 left of 2.
  auto boxes = SameSizeBoxes(4);
  // Kept in index order, the lower layer would be 2, 3 and the edges 0 -> 3 and 1 -> 2 would
  // cross. The upper layer has to keep 0 left of 1, or the order 3, 2 below would prove nothing.
  diagrams::LayeredLayout(boxes, {{0, 3}, {1, 2}}, LayoutDirection::Down, 4, 20, 20);
  EXPECT_LT(boxes[0].left, boxes[1].left);
  EXPECT_LT(boxes[3].left, boxes[2].left);
}

// A decoded picture with three bytes per pixel, rows from the top down and no padding between
// them. At() does not check its arguments, so x and y must lie inside the picture.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  diagrams::Rgb At(int x, int y) const {
    // With a width of 100, pixel (2, 1) starts at byte (1 * 100 + 2) * 3 = 306.
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Uses libpng's simplified read in its fixed order: set the version, begin, choose the format,
// size the buffer, finish. The checks are EXPECT because ASSERT returns without a value, which a
// function returning Png does not allow.
Png ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
  image.format = PNG_FORMAT_RGB;
  Png out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  // PNG_IMAGE_SIZE depends on the format, so the format has to be set first. The row stride of 0
  // passed below asks for tightly packed rows, which Png::At relies on.
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr));
  return out;
}

// Gives each test a stored diagram with two elements, a dependency from the first to the second
// and one diagram object for each. Tests change it through project_ and read the result back with
// Objects().
class DiagramExportTest : public RepositoryTest {
 protected:
  void SetUp() override {
    // The base class must run first, since Model() and repo_ are used right after it.
    RepositoryTest::SetUp();
    auto model = Model();
    a_ = AddElement(model, "Alpha requirement");
    b_ = AddElement(model, "Beta");
    auto link = a_->get_Connectors()->AddNew("", "Dependency").As<IConnector>();
    // The connector is added on a_ and b_ is its supplier, so the edge runs from Alpha to Beta.
    // The layout tests count on this direction.
    link->put_SupplierID(b_->get_ElementID());
    link->Update();
    diagram_ = model->get_Diagrams()->AddNew("Relationship map", "Custom").As<IDiagram>();
    diagram_->Update();
    // Both objects start at the same place, so any distance between them later comes from the
    // layout. The order here makes a_ index 0 and b_ index 1 in Objects().
    for (auto& e : {a_, b_}) {
      auto o = diagram_->get_DiagramObjects()->AddNew("l=10;r=170;t=-10;b=-52;", "").As<IDiagramObject>();
      o->put_ElementID(e->get_ElementID());
      // The colours hold red in the lowest byte: 8421631 is 0x8080FF, the pink {255, 128, 128},
      // and 16711680 is 0xFF0000, pure blue. The pixel checks in the PNG test depend on these
      // values and on the border width of 2.
      o->put_Style("BCol=8421631;LWth=2;BFol=0;LCol=16711680;");
      o->Update();
    }
    project_ = repo_->GetProjectInterface();
  }

  struct Placed {
    int left, top, right, bottom;
  };
  // Looks the diagram up by its ID on every call instead of reading through diagram_, so a test
  // compares what the repository hands out after a layout.
  std::vector<Placed> Objects() {
    std::vector<Placed> out;
    auto objects = repo_->GetDiagramByID(diagram_->get_DiagramID())->get_DiagramObjects();
    for (int32_t i = 0; i < objects->get_Count(); ++i) {
      auto o = Item<IDiagramObject>(objects, i);
      out.push_back({o->get_Left(), o->get_Top(), o->get_Right(), o->get_Bottom()});
    }
    return out;
  }

  // Asks for a folder on each call, so keep the returned path when a file is written and then read
  // again.
  std::string File(const char* name) { return (testsupport::NewFolder("image") / name).string(); }

  ComPtr<IElement> a_, b_;
  ComPtr<IDiagram> diagram_;
  ComPtr<IProjectInterface> project_;
};

TEST_P(DiagramExportTest, LayoutStoresTheLayers) {
  ASSERT_TRUE(project_->LayoutDiagram(diagram_->get_DiagramGUID(), IProjectInterface::kLayoutRight, 4, 20, 20, true))
      << project_->GetLastError();
  auto placed = Objects();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].right + 20, placed[1].left);  // the dependency points right
  EXPECT_EQ(placed[0].top, placed[1].top);
  EXPECT_EQ(placed[1].right - placed[1].left, 160);
  // A lower-case GUID names the same diagram; without save nothing moves.
  ASSERT_TRUE(project_->LayoutDiagram(text::ToLowerAscii(diagram_->get_DiagramGUID()),
                                      IProjectInterface::kLayoutDown, 4, 20, 20, false));
  // A stored downward layout would put the boxes below each other and break this equation, so the
  // earlier layout to the right must still be in place.
  EXPECT_EQ(Objects()[0].right + 20, Objects()[1].left);
}

// A name that needs more lines than the box has room for: the layout stores a box that holds it
// at full size, its width kept.
TEST_P(DiagramExportTest, LayoutGivesALongNameRoomInItsBox) {
  const std::string name = "Every alarm is written to the log with its time, its source and its text";
  a_->put_Name(name);
  a_->Update();
  ASSERT_TRUE(project_->LayoutDiagram(diagram_->get_DiagramGUID(), IProjectInterface::kLayoutLeft, 4, 20, 20, true))
      << project_->GetLastError();
  auto placed = Objects();
  ASSERT_EQ(placed.size(), 2u);
  diagrams::PictureBox box;
  // Rebuilds the picture box from the stored numbers with the border width from SetUp, so that
  // FitBoxText judges the size that was really saved.
  box.box = {placed[0].left, placed[0].top, placed[0].right, placed[0].bottom};
  box.lineWidth = 2;
  box.texts = {name};
  const diagrams::BoxText fit = diagrams::FitBoxText(box);
  EXPECT_EQ(fit.pixels, diagrams::kFontPixels);
  // The 4 is the border of 2 plus 2 more at each end, the same margin as in the BoxTextTest cases.
  EXPECT_LE(static_cast<int>(fit.lines.size()) * fit.lineHeight, box.box.Height() - 2 * 4);
  EXPECT_GT(box.box.Height(), 42);
  EXPECT_EQ(placed[0].right - placed[0].left, 160);
  EXPECT_EQ(placed[1].top - placed[1].bottom, 42) << "\"Beta\" fits as it is";
}

// The box map of the relationship map: pixel rows and columns from the stored objects.
TEST_P(DiagramExportTest, PngBoxesLineUpWithTheStoredObjects) {
  struct Case {
    const char* name;
    bool frame;
    // The distance in pixels from the image's left and top edges to the outermost boxes. The frame
    // adds 10 at the left and 20 at the top.
    int offsetX, offsetY;
  } cases[] = {{"plain", false, 15, 15}, {"framed", true, 25, 35}};
  ASSERT_TRUE(project_->LayoutDiagram(diagram_->get_DiagramGUID(), IProjectInterface::kLayoutDown, 4, 20, 20, true));
  auto placed = Objects();
  for (const auto& c : cases) {
    // Set for every case: the option outlives the test in this process's registry.
    win::registry::SetDword(win::Hive::CurrentUser, ToolOptionsKey(), kSaveImageFrameValue, c.frame ? 1 : 0);
    std::string file = File("map.png");
    ASSERT_TRUE(project_->ExportDiagramImage(diagram_->get_DiagramGUID(), file, IProjectInterface::kImagePng))
        << project_->GetLastError();
    Png png = ReadPng(file);
    // Collects the extent of all objects. T takes the maximum and B the minimum because heights
    // run upwards.
    int L = placed[0].left, T = placed[0].top, R = placed[0].right, B = placed[0].bottom;
    for (const auto& p : placed) {
      L = std::min(L, p.left), T = std::max(T, p.top), R = std::max(R, p.right), B = std::min(B, p.bottom);
    }
    // Shifts the outermost corner onto the offsets. With L = 10 and T = -10 in the plain case, X
    // is 5 and Y is 5, so the box starts at pixel 10 + 5 = 15 and row 5 + 10 = 15.
    int X = c.offsetX - L, Y = T + c.offsetY;
    EXPECT_EQ(png.width, R - L + 2 * (c.offsetX));
    // The bottom margin equals the side margin, and only the top one differs: 15 + 15 around the
    // plain picture, 35 + 25 around the framed one.
    EXPECT_EQ(png.height, T - B + c.offsetY + c.offsetX) << c.name;
    const diagrams::Rgb blue{0, 0, 255}, pink{255, 128, 128}, white{255, 255, 255};
    for (const auto& p : placed) {
      // right and bottom are the first pixels outside the box. That is why the corner is read at
      // right - 1, bottom - 1 and the white outside at right, bottom.
      int top = Y - p.top, bottom = Y - p.bottom, left = p.left + X, right = p.right + X;
      EXPECT_EQ(png.At(left, top + 20), blue) << c.name;           // the left border, 2 wide
      EXPECT_EQ(png.At(left + 1, top + 20), blue) << c.name;
      EXPECT_EQ(png.At(right - 1, bottom - 1), blue) << c.name;    // the bottom-right corner
      EXPECT_EQ(png.At(left + 3, bottom - 4), pink) << c.name;     // the fill
      EXPECT_EQ(png.At(left - 1, top + 20), white) << c.name;      // outside
      EXPECT_EQ(png.At(right, bottom), white) << c.name;
    }
    // The name is drawn: some dark pixels in the upper part of the first box.
    int dark = 0;
    // The scan starts 3 pixels in and ends before the right border, because the blue border has a
    // red value of 0 and would count as dark. The pink fill has 255, so only text can pass the
    // test r < 128.
    int top = Y - placed[0].top, left = placed[0].left + X;
    for (int y = top + 3; y < top + 18; ++y)
      for (int x = left + 3; x < left + 157; ++x)
        if (png.At(x, y).r < 128) ++dark;
    EXPECT_GT(dark, 20) << c.name;
  }
}

TEST_P(DiagramExportTest, BitmapExportHasTheSameSize) {
  std::string png = File("map.png"), bmp = File("map.bmp");
  ASSERT_TRUE(project_->ExportDiagramImage(diagram_->get_DiagramGUID(), png, IProjectInterface::kImagePng));
  ASSERT_TRUE(project_->ExportDiagramImage(diagram_->get_DiagramGUID(), bmp, IProjectInterface::kImageBmp))
      << project_->GetLastError();
  std::string bytes = testsupport::ReadFile(bmp);
  // A BMP starts with a 14-byte file header and a 40-byte info header. More than 54 bytes means
  // there is pixel data, and the header reads below stay within the string.
  ASSERT_GT(bytes.size(), 54u);
  // Puts four bytes together with the lowest first, as BMP stores its numbers. The casts to
  // uint8_t matter because a signed char of 0x80 or more would spread its sign over the higher
  // bytes.
  auto le32 = [&](size_t at) {
    return static_cast<int>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16 |
                            uint8_t(bytes[at + 3]) << 24);
  };
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  Png p = ReadPng(png);
  // Offsets 18 and 22 hold the width and height, and offset 2 the size of the whole file. A
  // positive height means that the rows are stored from the bottom up.
  EXPECT_EQ(le32(18), p.width);
  EXPECT_EQ(le32(22), p.height);
  EXPECT_EQ(static_cast<int>(bytes.size()), le32(2));
}

TEST_P(DiagramExportTest, BadCallsAnswerFalseWithTheReason) {
  struct Case {
    const char* name;
    std::function<bool()> call;
    // Only a part of the expected message, so the text around it may change without breaking the
    // case.
    const char* reason;
  } cases[] = {
      {"unknown_guid", [&] { return project_->ExportDiagramImage("{00000000-0000-0000-0000-000000000000}", File("x.png"), 0); },
       "No diagram has the GUID"},
      {"unknown_image_type", [&] { return project_->ExportDiagramImage(diagram_->get_DiagramGUID(), File("x.png"), 7); },
       "image type 7"},
      {"unwritable_file",
       [&] { return project_->ExportDiagramImage(diagram_->get_DiagramGUID(), "/nonexistent/dir/x.png", 0); },
       "cannot be written"},
      {"layout_unknown_guid", [&] { return project_->LayoutDiagram("{nothing}", 0, 4, 20, 20, true); },
       "No diagram has the GUID"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.call()) << c.name;
    // Read straight after the call, since each failing call has to leave its own reason and not
    // the one from the case before.
    EXPECT_NE(project_->GetLastError().find(c.reason), std::string::npos) << c.name << ": " << project_->GetLastError();
  }
  // Has to come after the table, whose cases need an open project to reach their own errors.
  // diagram_ is still asked for its GUID afterwards.
  repo_->CloseFile();
  EXPECT_FALSE(project_->LayoutDiagram(diagram_->get_DiagramGUID(), 0, 4, 20, 20, true));
  EXPECT_EQ(project_->GetLastError(), "No project is open.");
}

TEST_P(DiagramExportTest, TheOpenDiagramIsTheToolsCurrentOne) {
  EXPECT_FALSE(repo_->GetCurrentDiagram());
  EXPECT_TRUE(repo_->OpenDiagram(diagram_->get_DiagramID()));
  EXPECT_EQ(repo_->GetCurrentDiagram()->get_DiagramID(), diagram_->get_DiagramID());
  EXPECT_TRUE(repo_->ReloadDiagram(diagram_->get_DiagramID()));
  // Closing a diagram that is not the open one answers false and leaves the open one alone, as the
  // successful close on the next line shows.
  EXPECT_FALSE(repo_->CloseDiagram(diagram_->get_DiagramID() + 1));
  EXPECT_TRUE(repo_->CloseDiagram(diagram_->get_DiagramID()));
  EXPECT_FALSE(repo_->GetCurrentDiagram());
  // An unknown ID throws here, unlike the project interface calls above, which answer false and
  // keep a reason.
  EXPECT_THROW(repo_->OpenDiagram(999), com::Error);
  EXPECT_THROW(repo_->RefreshModelView(999), com::Error);
  // 0 is accepted although 999 is refused; these two calls pass if nothing is thrown.
  repo_->RefreshModelView(0);
  repo_->RefreshModelView(Model()->get_PackageID());
}

// A plain object (no position given) must be visible; an object of no element is refused and
// nothing is stored.
TEST_P(DiagramExportTest, PlainObjectGetsTheDefaultSizeAndNeedsAnElement) {
  auto plain = diagram_->get_DiagramObjects()->AddNew("", "").As<IDiagramObject>();
  plain->put_ElementID(a_->get_ElementID());
  ASSERT_TRUE(plain->Update()) << plain->GetLastError();
  auto placed = Objects();
  // Two objects come from SetUp, so the new one is the third, at index 2.
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_GT(placed[2].right - placed[2].left, 0);
  EXPECT_GT(placed[2].top - placed[2].bottom, 0);

  auto orphan = diagram_->get_DiagramObjects()->AddNew("l=10;r=170;t=-10;b=-52;", "").As<IDiagramObject>();
  // Setting the ID does not check it; the refusal comes with Update(), which throws and also
  // leaves the reason in GetLastError().
  orphan->put_ElementID(999999);
  EXPECT_THROW(orphan->Update(), com::Error);
  EXPECT_NE(orphan->GetLastError().find("No element has the ID 999999"), std::string::npos) << orphan->GetLastError();
  // The count is still the three from before, so the refused object left nothing behind.
  EXPECT_EQ(Objects().size(), 3u);
}

// TEST_P bodies run only once their fixture is instantiated with parameters. The plain TEST cases
// above do not depend on this.
VALDO_ON_BOTH_BACKENDS(DiagramExportTest);

}  // namespace
}  // namespace valdo::modeltool::testing
