// The relationship map: the options word, the box file and the hit tests; then real maps of
// a fixture drawn by the modelling-tool stand-in, as a page of the real main window and in
// the viewer, regenerated, saved and re-centred.
#include <QApplication>
#include <QImageReader>
#include <QMenu>
#include <QScreen>
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/viewimage.h"
#include "pickingfixture.h"
#include "shell/dorvanehint.h"
#include "shell/frame/panes.h"
#include "shell/pages/sheetproperty.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "trees/relmap/imagedata.h"
#include "trees/relmap/imagepane.h"
#include "trees/relmap/relationshipmapregistration.h"
#include "resources/stringtable.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;

TEST(MapOptions, TheOptionTextsGiveTheWordsBits) {
  // Direction and layout texts are compared with their case: "DEST" gives 1 but "dest" gives 0. An
  // unknown or empty text falls back to 0.
  const std::pair<const char*, uint32_t> directions[] = {{"dest", 0}, {"DEST", 1}, {"SRC", 2}, {"Src", 0}, {"", 0}};
  for (auto [text, bits] : directions) EXPECT_EQ(MapDirection(text), bits) << text;
  const std::pair<const char*, uint32_t> layouts[] = {{"UP", 0x10}, {"RIGHT", 0x20}, {"DOWN", 0x30},
                                                      {"LEFT", 0},  {"up", 0},      {"", 0}};
  for (auto [text, bits] : layouts) EXPECT_EQ(MapLayout(text), bits) << text;
  // The flags, unlike the two texts above, accept "TRUE", "true" and "True" alike. The word
  // expected below is 2 for SRC, 0x30 for DOWN and one bit for each of the four true flags,
  // together 0x6136.
  std::map<std::string, std::string> options{{"MapDirection", "SRC"},        {"MapLayout", "DOWN"},
                                             {"MapColoredReconsiderReq", "TRUE"}, {"MapViewPackageName", "true"},
                                             {"MapViewUMLItems", "yes"},     {"IsSysML", "true"},
                                             {"MapViewReqInTrash", "True"}};
  // Looks before it indexes, so asking for a missing key gives an empty text without adding an
  // entry to the map.
  auto option = [&](const std::string& k) { return options.count(k) ? options[k] : std::string(); };
  EXPECT_EQ(MapOptionsWord(option), 2u | 0x30 | 0x4 | 0x100 | 0x2000 | 0x4000) << "\"yes\" is not true";

  MapHost host;
  host.option = option;
  CImageData map(host);
  // The word's bits map back to menu commands: direction 2 is 32991 and layout 0x30 is 32970. The
  // setters go the other way, so 32990 gives direction 1 and 32972 gives layout 0x20, which makes
  // 0x21 under the mask of both fields.
  EXPECT_EQ(map.GetDirectionCommand(), 32991u);
  EXPECT_EQ(map.GetLayoutCommand(), 32970u);
  map.SetDirection(32990);
  map.SetLayout(32972);
  EXPECT_EQ(map.Options() & 0x33, 0x21u);
  // An unknown command does not keep the previous choice. It resets the field to 0, which reads
  // back as 32971 for the layout and 32989 for the direction.
  map.SetLayout(12345);
  map.SetDirection(0);
  EXPECT_EQ(map.GetLayoutCommand(), 32971u) << "anything else: left";
  EXPECT_EQ(map.GetDirectionCommand(), 32989u);
  map.Set(ViewImageMap::Toggle::ViewUMLItems, true);
  map.Set(ViewImageMap::Toggle::SysMLFormat, false);
  EXPECT_TRUE(map.Get(ViewImageMap::Toggle::ViewUMLItems));
  EXPECT_EQ(map.Options() & 0x3000, 0x1000u);
}

TEST(MapBoxes, LinesGiveTopAndBottomBeforeLeftAndRight) {
  // Line order is handle, top, bottom, left, right, while MapBox holds handle, left, top, right,
  // bottom. So 10 and 40 are the vertical edges, and 5 and 60 the horizontal ones.
  EXPECT_EQ(ParseBoxLine("12,10,40,5,60"), (MapBox{12, 5, 10, 60, 40}));
  EXPECT_EQ(ParseBoxLine("7,,x,3"), (MapBox{7, 3, 0, 0, 0})) << "missing digits give 0";
  // Only the first four commas split the line. The last field is "4,5", and reading its leading
  // digits gives a right edge of 4.
  EXPECT_EQ(ParseBoxLine("7,1,2,3,4,5"), (MapBox{7, 3, 1, 4, 2})) << "the fifth field is the rest";
  const std::vector<MapBox> boxes{{1, 0, 0, 10, 10}, {2, 5, 5, 20, 20}};
  // The result is the handle of the box hit, not its index. The two edge points below lie outside
  // the second box, which starts at 5, 5, so only the first box's edges decide them.
  EXPECT_EQ(HitTestBoxes(boxes, 7, 7), 1) << "the overlap hits the first box";
  EXPECT_EQ(HitTestBoxes(boxes, 10, 3), -1) << "right exclusive";
  EXPECT_EQ(HitTestBoxes(boxes, 3, 10), -1) << "bottom exclusive";
  EXPECT_EQ(HitTestBoxes(boxes, 0, 0), 1) << "left and top inclusive";
  EXPECT_EQ(HitTestBoxes(boxes, 19, 19), 2);
}

class RelationshipMap : public testing::MapProject {
 protected:
  // The base registrations stay and the map's come on top. They supply
  // registry_.factories.relationshipMap, through which the tests below open a map.
  void Register(ProgramRegistry& registry) override {
    MapProject::Register(registry);
    RegisterRelationshipMap(registry);
  }
  void SetUp() override {
    MapProject::SetUp();
    Open();
  }
  // Counts from 0 in the root's first child, which must be a package with more than index
  // requirements; nothing is checked here.
  valdo::com::ComPtr<tessaly::_Requirement> Requirement(int index) {
    auto package = data_->GetRootPackage()->GetChildList()->GetAt(0).As<tessaly::_Package>();
    return package->GetChildList()->GetAt(index).As<tessaly::_Requirement>();
  }
  // The first requirement whose map holds another box than its own.
  valdo::com::ComPtr<tessaly::_Requirement> RelatedRequirement(MapHost host) {
    // Only the first two packages are tried, and each candidate's map is really drawn to learn its
    // boxes. The result is null when none qualifies, so callers assert it before use.
    for (int p = 0; p < 2; ++p) {
      auto package = data_->GetRootPackage()->GetChildList()->GetAt(p).As<tessaly::_Package>();
      auto list = package->GetChildList();
      for (int i = 0; list && i < list->Count(); ++i) {
        auto r = list->GetAt(i).As<tessaly::_Requirement>();
        CImageData probe(host, r);
        // A result of 1 means the map was made. The null check comes first, so no map is drawn for
        // an element that is not a requirement.
        if (r && probe.MakeRequirementView() == 1 && probe.Boxes().size() > 1) return r;
      }
    }
    return nullptr;
  }
};

TEST_F(RelationshipMap, AMapIsDrawnScaledByTheScreenAndHitTestsScaleBack) {
  MapHost host;
  // 144 dots per inch against the usual 96 is a factor of 3/2, so a picture 200 pixels wide is
  // shown 300 wide.
  host.dotsPerInch = [] { return 144.0; };
  auto requirement = RelatedRequirement(host);
  ASSERT_TRUE(requirement);
  CImageData map(host, requirement);
  ASSERT_EQ(map.MakeRequirementView(), 1);
  ASSERT_FALSE(map.GetImage().isNull());
  EXPECT_EQ(map.GetPictureSize(), map.GetImage().size()) << "the pixel size, nothing added";
  EXPECT_EQ(map.GetImageSize(), QSize(map.GetImage().width() * 3 / 2, map.GetImage().height() * 3 / 2));
  EXPECT_TRUE(map.HasDiagram());
  for (const MapBox& b : map.Boxes()) {
    const int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
    // Compared with HitTestBoxes rather than with b.handle, because where boxes overlap the centre
    // of one may belong to an earlier one.
    EXPECT_EQ(map.HitTestSub(x, y), HitTestBoxes(map.Boxes(), x, y));
    // The added 1 makes up for the rounding of x * 3 / 2. For x = 7 the product is 10, which a
    // truncating scale back turns into 6, while 11 gives 7 again.
    EXPECT_EQ(map.HitTest(x * 3 / 2 + 1, y * 3 / 2 + 1), HitTestBoxes(map.Boxes(), x, y)) << "shown pixels scale back";
  }
  EXPECT_TRUE(map.ContainsRequirement(requirement->get_TLAID()));
  EXPECT_EQ(map.HitTestInRect(5, 5, QRect()), -1) << "an empty rectangle hits nothing";
  EXPECT_EQ(map.HitTest(-3, -3), -1);

  // The path has no extension: the picture and the box file share it. The name is copied because
  // the second generation below gives the map a new one.
  const std::string first = map.FilePath();
  EXPECT_TRUE(fs::exists(first + ".png"));
  EXPECT_TRUE(fs::exists(first + ".txt"));
  ASSERT_EQ(map.MakeRequirementView(), 1);
  EXPECT_NE(map.FilePath(), first);
  EXPECT_FALSE(fs::exists(first + ".png")) << "the previous pair goes with a new generation";
  EXPECT_FALSE(fs::exists(first + ".txt"));
  EXPECT_TRUE(fs::exists(map.FilePath() + ".png"));
}

TEST_F(RelationshipMap, PropertiesRegenerateOnlyWhenTheRequirementChanged) {
  auto requirement = Requirement(0);
  const int32_t handle = requirement->get_TLAID();
  int edits = 0;
  bool change = false;
  std::vector<int32_t> selected;
  bool threePane = false;
  MapHost host;
  host.requirementOf = [&](int32_t h) { return h == handle ? requirement : nullptr; };
  // Stands in for the modal editor. With change set it renames and stores the requirement, as a
  // user pressing OK would, and that gives it a new modification date.
  host.editModally = [&](int32_t) {
    ++edits;
    if (change) {
      requirement->put_Name(requirement->get_Name() + " changed");
      EXPECT_TRUE(requirement->UpdateWithRelation(false)) << requirement->GetLastError();
    }
  };
  host.isThreePane = [&] { return threePane; };
  host.selectInEditor = [&](int32_t h) { selected.push_back(h); };
  CImageData map(host, requirement);
  // A handle of -1 is a click beside the boxes, so the editor is not opened and edits stays 0.
  EXPECT_FALSE(map.ShowProperties(-1));
  EXPECT_EQ(edits, 0);
  EXPECT_FALSE(map.ShowProperties(handle)) << "an unchanged modification date does not regenerate";
  EXPECT_EQ(edits, 1);
  change = true;
  EXPECT_TRUE(map.ShowProperties(handle));
  // With three panes the handle goes to selectInEditor and editModally is not called. Nothing has
  // been edited when the call returns, so there is no reason to regenerate.
  threePane = true;
  EXPECT_FALSE(map.ShowProperties(handle));
  EXPECT_EQ(edits, 2) << "the editor pane shows it instead";
  EXPECT_EQ(selected, std::vector<int32_t>{handle});
}

TEST_F(RelationshipMap, TheCommandOpensAPageThatRegeneratesSavesAndRecentres) {
  // Has to be set before the factory runs, because the factory's choice between a page and the
  // viewer depends on it.
  session_.OptionMap["MapViewInList"] = "true";
  MapHost probeHost;
  auto requirement = RelatedRequirement(probeHost);
  ASSERT_TRUE(requirement);
  ASSERT_TRUE(registry_.factories.relationshipMap);
  registry_.factories.relationshipMap(*frame_, requirement->get_TLAID());
  SheetProperty* page = frame_->GetMainView()->Sheets().CurrentPage();
  ASSERT_TRUE(page);
  auto* pane = dynamic_cast<CImagePane*>(page->GetDialog());
  ASSERT_TRUE(pane);
  EXPECT_EQ(page->GetTitle(), requirement->get_Name() + "Requirement Relationships") << "title format 359";
  EXPECT_EQ(page->GetType(), kImagePage);
  EXPECT_EQ(frame_->GetMainView()->CurrentList(), nullptr) << "a picture is no list";
  CImageData& map = *pane->ImageData();
  EXPECT_EQ(map.GetRequirementTLAID(), requirement->get_TLAID());

  // A refresh of a requirement outside the map leaves it; one inside regenerates it.
  CDorvaneHint outside;
  // The handle is far above those of the small fixture, so no box carries it. The second hint
  // takes its handle from a box and so surely lies inside the map.
  outside.SetValue(0x7FFFFF);
  pane->OnUpdateSheet(hint::kRefreshElement, &outside);
  EXPECT_EQ(pane->Regenerations(), 0);
  CDorvaneHint inside;
  inside.SetValue(map.Boxes().front().handle);
  pane->OnUpdateSheet(hint::kRefreshElement, &inside);
  EXPECT_EQ(pane->Regenerations(), 1);

  const std::string saved = (valdo::testsupport::NewFolder("saved") / "map.png").string();
  std::string proposed;
  // Replaces the file dialog, which would wait for a user, and keeps the name the pane proposes so
  // that it can be checked.
  pane->m_chooseFile = [&](const std::string& name) {
    proposed = name;
    return saved;
  };
  pane->RunCommand(32931);
  EXPECT_EQ(proposed, requirement->get_Name() + "_" + ResourceString(359));
  QImageReader reader(QString::fromStdString(saved));
  EXPECT_EQ(reader.format(), "png");
  EXPECT_EQ(reader.size(), map.GetPictureSize()) << "a PNG of the map's size";

  // The menu on a box of another requirement: Show Map re-centres the map on it.
  const MapBox* other = nullptr;
  for (const MapBox& b : map.Boxes())
    if (b.handle != requirement->get_TLAID()) other = &b;
  ASSERT_TRUE(other);
  const QSize shown = map.GetImageSize(), picture = map.GetPictureSize();
  // Boxes are in picture pixels but the menu takes a point in shown pixels. Multiplying before
  // dividing keeps the integer precision: a centre at 100 in a picture 200 wide and shown 300 wide
  // becomes 150.
  const QPoint at(((other->left + other->right) / 2) * shown.width() / picture.width(),
                  ((other->top + other->bottom) / 2) * shown.height() / picture.height());
  std::unique_ptr<QMenu> menu = pane->ContextMenuAt(at, false);
  // Copied before the action is triggered: other points into the map's boxes, which re-centring
  // replaces.
  const int32_t target = pane->HitElement();
  EXPECT_EQ(target, other->handle);
  ASSERT_TRUE(menu->findChild<QAction*>("cmd32986")->isEnabled());
  EXPECT_FALSE(menu->findChild<QAction*>("cmd32954")) << "the viewer's check items are not the page's";
  menu->findChild<QAction*>("cmd32986")->trigger();
  EXPECT_EQ(map.GetRequirementTLAID(), target);
  std::unique_ptr<QMenu> own = pane->ContextMenuAt(QPoint(-5, -5), true);
  EXPECT_FALSE(own->findChild<QAction*>("cmd32976")->isEnabled()) << "no box from the keyboard";
}

TEST_F(RelationshipMap, WithoutTheListOptionTheMapOpensInTheViewer) {
  session_.OptionMap["MapViewInList"] = "false";
  auto requirement = Requirement(0);
  // Counted before the call, as an unchanged count shows that no page was added. The viewer is a
  // window of its own and is found among the top-level widgets.
  const int pages = frame_->GetMainView()->Sheets().Count();
  registry_.factories.relationshipMap(*frame_, requirement->get_TLAID());
  EXPECT_EQ(frame_->GetMainView()->Sheets().Count(), pages);
  CViewImage* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<CViewImage*>(w)) viewer = v;
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->Map()->GetRequirementTLAID(), requirement->get_TLAID());
  EXPECT_FALSE(viewer->Map()->GetImage().isNull());
  viewer->close();
}

// Two related requirements whose names need several lines: the viewer opens at least as large
// as the picture, inside the screen, and the picture gives each box room for its name.
TEST_F(RelationshipMap, TheViewerOfTwoRelatedRequirementsShowsTheirWholePicture) {
  session_.OptionMap["MapViewInList"] = "false";
  MapHost host;
  auto requirement = RelatedRequirement(host);
  ASSERT_TRUE(requirement);
  CImageData probe(host, requirement);
  ASSERT_EQ(probe.MakeRequirementView(), 1);
  // The order of the boxes is not relied on: whichever of the first two is not the requirement's
  // own names the related one.
  const int32_t other = probe.Boxes()[0].handle == requirement->get_TLAID() ? probe.Boxes()[1].handle : probe.Boxes()[0].handle;
  auto related = data_->GetElementByTLAID(other).As<tessaly::_Requirement>();
  ASSERT_TRUE(related);
  // Both names are stored before the factory runs, because the picture is drawn when the viewer
  // opens.
  requirement->put_Name("The operator exports the alarm log of the last shift as a file");
  ASSERT_TRUE(requirement->UpdateWithRelation(false));
  related->put_Name("Every alarm is written to the log with its time, its source and its text");
  ASSERT_TRUE(related->UpdateWithRelation(false));
  registry_.factories.relationshipMap(*frame_, requirement->get_TLAID());
  CViewImage* viewer = nullptr;
  // The visibility check passes over a viewer that was closed but still exists.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<CViewImage*>(w); v && v->isVisible()) viewer = v;
  ASSERT_TRUE(viewer);
  // Lets pending layout and resize events run, so that the sizes compared below are the final
  // ones.
  QApplication::processEvents();
  const QSize picture = viewer->Map()->GetImageSize();
  EXPECT_GE(viewer->width(), picture.width());
  EXPECT_GE(viewer->height(), picture.height());
  EXPECT_TRUE(viewer->screen()->availableGeometry().contains(viewer->frameGeometry()))
      << viewer->frameGeometry().width() << " x " << viewer->frameGeometry().height();
  // Each name wraps to three lines or more at the box's width: the boxes are taller than the
  // tool's default of 42, and inside the picture.
  auto* map = dynamic_cast<CImageData*>(viewer->Map());
  ASSERT_NE(map, nullptr);
  const QSize pixels = map->GetPictureSize();
  ASSERT_GE(map->Boxes().size(), 2u);
  for (const MapBox& b : map->Boxes()) {
    EXPECT_GT(b.bottom - b.top, 42) << b.handle;
    // The right and bottom edges are exclusive, so width is right - left. A box from 150 to 200
    // ends at pixel 199 and still fits a picture 200 wide.
    EXPECT_TRUE(QRect(0, 0, pixels.width(), pixels.height()).contains(QRect(b.left, b.top, b.right - b.left, b.bottom - b.top)));
  }
  viewer->close();
}

}  // namespace
}  // namespace dorvane
