// The relationship map over a small net of requirements: the diagram in the tool, the PNG the
// stand-in exports and the box file beside it.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "diagram/relationshipdiagram.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "modeltool/connector.h"
#include "modeltool/diagram.h"
#include "package/tests/treebackends.h"
#include "platform/win/clipboard.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Pixels lie row by row, three bytes each with no padding between rows. At width 190, pixel (2, 1)
// starts at byte (190 + 2) * 3 = 576. At does no range check.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::array<int, 3> At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Decodes through libpng's simplified interface. The format has to be set before PNG_IMAGE_SIZE,
// which computes the buffer from it. An unreadable file throws, which GoogleTest reports as a
// failure of the running test.
Png ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("not a PNG: " + path);
  image.format = PNG_FORMAT_RGB;
  Png png;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, the layout Png::At computes its offsets for.
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) throw std::runtime_error("bad PNG");
  return png;
}

// The fields stand in the order of the file's columns, top and bottom before left and right. A box
// at the margin with handle 7 would read 7,15,57,15,175.
struct BoxLine {
  int32_t handle, top, bottom, left, right;
};

// Reads in binary so that the carriage returns survive on Windows and can be checked. A missing
// file gives an empty vector, not an error. A malformed line is reported but still added, with
// zeros for the fields that were not parsed.
std::vector<BoxLine> ReadBoxes(const std::string& path, std::string* raw = nullptr) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  if (raw) *raw = s.str();
  std::vector<BoxLine> boxes;
  std::string line;
  std::istringstream lines(s.str());
  while (std::getline(lines, line)) {
    BoxLine b{};
    EXPECT_EQ(line.back(), '\r');
    EXPECT_EQ(std::sscanf(line.c_str(), "%d,%d,%d,%d,%d", &b.handle, &b.top, &b.bottom, &b.left, &b.right), 5) << line;
    boxes.push_back(b);
  }
  return boxes;
}

class RelationshipMap : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    // The map's name is this text, a space and the requirement's name, as the query by Name in the
    // first test expects.
    Globals().LocalizedTextTable[14] = "Relationship map";
    manager_ = valdo::com::MakeCom<TLManager>();
    manager_->FindInfoPackage();
    Globals().ActiveManager = manager_.Get();
    Globals().WorkPackage = AddToolPackage(fixture_.rootPackageId, "Work");
    root_ = PackageOf(fixture_.rootPackageId);
    root_->SetIsRootPackage(true);
    Globals().RootPackageTLAID = root_->get_TLAID();
    PackageOf(fixture_.packageIds[0]);
    PackageOf(fixture_.packageIds[1]);
    for (int64_t id : fixture_.requirementIds) requirements_.push_back(RequirementOf(id));
    base_ = (valdo::testsupport::NewFolder("map") / "map").string();
  }
  // Clears the global pointer before manager_ lets go of the object, and resets the frame flag,
  // which a test may have left on.
  void TearDown() override {
    Globals().ActiveManager = nullptr;
    Globals().WorkPackage.Reset();
    Globals().DiagramFrameFlag = false;
    manager_.Reset();
    OnBackends::TearDown();
  }

  // A dependency from requirement a to requirement b.
  void Relate(size_t a, size_t b, const std::string& type = "Dependency") {
    // The connector is added to a's own list, so a is its client. A failed assertion returns from
    // this helper but does not stop the calling test.
    auto element = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[a]));
    auto c = element->get_Connectors()->AddNew("", type).As<tool::IConnector>();
    c->put_SupplierID(static_cast<int32_t>(fixture_.requirementIds[b]));
    ASSERT_TRUE(c->Update());
  }

  int32_t Handle(size_t i) { return requirements_[i]->get_TLAID(); }

  // A set hides repeated handles, so a test that must rule out duplicates checks the number of
  // boxes as well.
  std::set<int32_t> HandlesIn(const std::vector<BoxLine>& boxes) {
    std::set<int32_t> out;
    for (const BoxLine& b : boxes) out.insert(b.handle);
    return out;
  }

  ComPtr<TLManager> manager_;
  ComPtr<Package> root_;
  std::vector<ComPtr<Requirement>> requirements_;
  std::string base_;
};

TEST_P(RelationshipMap, TheBoxFileMatchesThePngAndARegenerationKeepsOneDiagram) {
  Relate(0, 1);
  Relate(1, 2);
  // Closes the cycle 0 -> 1 -> 2 -> 0. The map must still show three boxes, although following the
  // connectors leads back to the centre.
  Relate(2, 0);
  int32_t first = requirements_[0]->GenerateDiagram(0, base_);
  ASSERT_NE(first, 0) << requirements_[0]->GetLastError();
  std::string raw;
  std::vector<BoxLine> boxes = ReadBoxes(base_ + ".txt", &raw);
  ASSERT_EQ(boxes.size(), 3u) << raw;
  EXPECT_EQ(HandlesIn(boxes), (std::set<int32_t>{Handle(0), Handle(1), Handle(2)}));

  Png png = ReadPng(base_ + ".png");
  int32_t minLeft = INT32_MAX, minTop = INT32_MAX, maxRight = 0, maxBottom = 0;
  for (const BoxLine& b : boxes) {
    EXPECT_EQ(b.right - b.left, 160);
    EXPECT_EQ(b.bottom - b.top, 42);
    minLeft = std::min(minLeft, b.left);
    minTop = std::min(minTop, b.top);
    maxRight = std::max(maxRight, b.right);
    maxBottom = std::max(maxBottom, b.bottom);
    // Inside the border: the centre's salmon, the others' cream.
    std::array<int, 3> fill = png.At(b.left + 4, b.top + 4);
    std::array<int, 3> expected = b.handle == Handle(0) ? std::array<int, 3>{255, 128, 128} : std::array<int, 3>{252, 242, 227};
    EXPECT_EQ(fill, expected) << b.handle;
    // Just outside the box the background shows.
    EXPECT_EQ(png.At(b.left - 3, b.top + 4), (std::array<int, 3>{255, 255, 255}));
  }
  EXPECT_EQ(minLeft, 15);
  EXPECT_EQ(minTop, 15);
  // The margin of 15 repeats on the far sides: if the rightmost box ends at 175, the image is 190
  // wide.
  EXPECT_EQ(png.width, maxRight + 15);
  EXPECT_EQ(png.height, maxBottom + 15);

  int32_t second = requirements_[0]->GenerateDiagram(0, base_);
  ASSERT_NE(second, 0);
  // The second run makes a new diagram and removes the first with its object rows, so the count by
  // name stays at 1.
  EXPECT_NE(second, first);
  EXPECT_EQ(Rows("select count(*) from t_diagram where Name = 'Relationship map " + requirements_[0]->get_Name() + "'"),
            "1|;");
  EXPECT_EQ(Rows("select count(*) from t_diagramobjects where Diagram_ID = " + std::to_string(first)), "0|;");
  auto diagram = Repository().GetDiagramByID(second);
  EXPECT_EQ(diagram->get_Notes(), "[Create by Dorvane]");
  EXPECT_EQ(diagram->get_StyleEx(), "KDGDgm=Extended::Requirements;");
  EXPECT_EQ(diagram->get_PackageID(), Globals().WorkPackage->get_PackageID());
}

TEST_P(RelationshipMap, DirectionsFollowTheConnectorsOneWayOrBoth) {
  // 0 -> 1 -> 2, and 3 -> 0.
  Relate(0, 1);
  Relate(1, 2);
  Relate(3, 0);
  struct Case {
    const char* name;
    int32_t options;
    std::vector<size_t> shown;
  };
  // Seen from requirement 0, option 1 follows connectors backwards and finds 3; option 2 follows
  // them forwards, through 1 on to 2; 0 does both.
  for (const Case& c : {Case{"both", 0, {0, 1, 2, 3}}, Case{"ending here", 1, {0, 3}},
                        Case{"starting here", 2, {0, 1, 2}}}) {
    ASSERT_NE(requirements_[0]->GenerateDiagram(c.options, base_), 0) << c.name;
    std::set<int32_t> expected;
    for (size_t i : c.shown) expected.insert(Handle(i));
    EXPECT_EQ(HandlesIn(ReadBoxes(base_ + ".txt")), expected) << c.name;
  }
}

TEST_P(RelationshipMap, ALoneRequirementHasOneBoxAtTheMarginOrInsideTheFrame) {
  struct Case {
    bool frame;
    int32_t top, left;
  };
  // Requirement 3 has no connectors here, so its box stands alone. The frame moves it down by 20
  // and right by 10.
  for (Case c : {Case{false, 15, 15}, Case{true, 35, 25}}) {
    Globals().DiagramFrameFlag = c.frame;
    ASSERT_NE(requirements_[3]->GenerateDiagram(0, base_), 0);
    std::vector<BoxLine> boxes = ReadBoxes(base_ + ".txt");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].handle, Handle(3));
    EXPECT_EQ(boxes[0].top, c.top);
    EXPECT_EQ(boxes[0].left, c.left);
    EXPECT_EQ(boxes[0].right, c.left + 160);
  }
}

TEST_P(RelationshipMap, AnEmptyPathWritesNothingAndChildModeKeepsTheMapUnderTheRequirement) {
  EXPECT_EQ(requirements_[0]->GenerateDiagram(0, ""), 0);
  EXPECT_EQ(Rows("select count(*) from t_diagram"), "0|;");

  manager_->SetOption("SaveDiagramAsRequirementsChild", "true");
  int32_t id = requirements_[0]->GenerateDiagram(0x0100, base_);
  ASSERT_NE(id, 0) << requirements_[0]->GetLastError();
  auto diagram = Repository().GetDiagramByID(id);
  EXPECT_EQ(diagram->get_ParentID(), static_cast<int32_t>(fixture_.requirementIds[0]));
  EXPECT_TRUE(diagram->get_ShowPackageName());
  // A renamed map under the requirement still carries the marker and is replaced.
  diagram->put_Name("Old map");
  diagram->Update();
  // The option is still set, so the new map goes under the requirement too. The count of 1 shows
  // that the old one was found without its name.
  ASSERT_NE(requirements_[0]->GenerateDiagram(0, base_), 0);
  EXPECT_EQ(Rows("select count(*) from t_diagram where ParentID = " + std::to_string(fixture_.requirementIds[0])),
            "1|;");
}

TEST_P(RelationshipMap, RelatedModelItemsArePlacedWithoutBoxLines) {
  auto pump = AddToolElement(fixture_.packageIds[0], "Pump", "Class", 0, 9);
  auto c = pump->get_Connectors()->AddNew("", "Realisation").As<tool::IConnector>();
  c->put_SupplierID(static_cast<int32_t>(fixture_.requirementIds[0]));
  ASSERT_TRUE(c->Update());
  // kModelItems brings the class into the diagram, hence two object rows, but the box file lists
  // just the requirement.
  int32_t id = requirements_[0]->GenerateDiagram(RelationshipDiagram::kModelItems, base_);
  ASSERT_NE(id, 0);
  EXPECT_EQ(Rows("select count(*) from t_diagramobjects where Diagram_ID = " + std::to_string(id)), "2|;");
  EXPECT_EQ(ReadBoxes(base_ + ".txt").size(), 1u);
}

// Combines four bytes, lowest first: BE 00 00 00 gives 190. The casts matter because a plain char
// may be signed, and a high byte would then spread ones over the upper bits.
uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
                               static_cast<unsigned char>(b[at + 2]) << 16 | static_cast<unsigned char>(b[at + 3]) << 24);
}

TEST_P(RelationshipMap, ClipDiagramPutsTheMapOnTheClipboardAsABitmap) {
  Relate(0, 1);
  int32_t id = requirements_[0]->GenerateDiagram(0, base_);
  ASSERT_NE(id, 0) << requirements_[0]->GetLastError();
  ASSERT_TRUE(requirements_[0]->ClipDiagram(id));
  std::optional<std::string> bitmap = valdo::win::GetClipboardData(valdo::win::CF_BITMAP);
  ASSERT_TRUE(bitmap);
  // A BMP file opens with a 14-byte file header and a 40-byte info header, 54 bytes together; the
  // width lies at offset 18 and the height at 22.
  ASSERT_GE(bitmap->size(), 54u);
  EXPECT_EQ(bitmap->substr(0, 2), "BM");
  Png png = ReadPng(base_ + ".png");
  EXPECT_EQ(Le32(*bitmap, 18), static_cast<uint32_t>(png.width));
  EXPECT_EQ(Le32(*bitmap, 22), static_cast<uint32_t>(png.height));
  // The bitmap's file is left in the temporary folder.
  bool kept = false;
  for (const auto& entry : std::filesystem::directory_iterator(GlobalFunctions::GetTempFolder()))
    kept |= entry.path().extension() == ".bmp" && std::filesystem::file_size(entry.path()) == bitmap->size();
  EXPECT_TRUE(kept);
}

TEST_P(RelationshipMap, ClipDiagramOfAnUnknownDiagramFailsAndKeepsTheClipboard) {
  // Seeds a known value, so that a call which emptied or overwrote the clipboard before failing
  // would show.
  valdo::win::ReplaceClipboard({{valdo::win::CF_BITMAP, "earlier"}});
  const std::string lastError = requirements_[0]->GetLastError();
  EXPECT_FALSE(requirements_[0]->ClipDiagram(987654));
  EXPECT_EQ(valdo::win::GetClipboardData(valdo::win::CF_BITMAP), "earlier");
  EXPECT_EQ(requirements_[0]->GetLastError(), lastError);
}


VALDO_ON_BOTH_BACKENDS(RelationshipMap);

}  // namespace
