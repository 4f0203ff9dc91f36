// The image viewer offscreen over a fixture project, with a map made by script: the fitted
// size, the menu's greying, the commands reaching the map and the list page, the aspect
// correction of a drag and its option kept across a project close, the clipboard and the file.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "controls/viewimage.h"
#include "dialogfixture.h"
#include "platform/win/clipboard.h"
#include "shell/profile.h"

using namespace dorvane;
using dorvane::testing::DialogProject;

namespace {

// A 400 x 200 picture with two boxes: the centre at the left half, another at the right half.
class ScriptedMap : public ViewImageMap {
 public:
  // The picture is made at the size in size_, whose default initialiser has already run, so
  // GetImage and GetImageSize agree at 400 x 200.
  ScriptedMap(int32_t centre, int32_t other) : centre_(centre), other_(other) {
    image_ = QImage(size_, QImage::Format_RGB32);
    image_.fill(Qt::blue);
  }
  // Counts each call, refused ones included, so a test can tell how often a command had the map
  // made again.
  int MakeRequirementView() override {
    ++made;
    return makes ? 1 : 0;
  }
  QImage GetImage() const override { return image_; }
  QSize GetImageSize() const override { return size_; }
  bool HasDiagram() const override { return true; }
  int32_t GetRequirementTLAID() const override { return centre_; }
  // Splits whatever rectangle it is given, so the boxes scale with the viewer. In a 400 x 200
  // rectangle, y below 50 answers -1, and further down x below 200 is the centre and the rest is
  // the other box.
  int32_t HitTestInRect(int x, int y, const QRect& rect) const override {
    if (y < rect.height() / 4) return -1;  // the top quarter is outside every box
    return x < rect.width() / 2 ? centre_ : other_;
  }
  bool ShowProperties(int32_t handle) override {
    shownProperties.push_back(handle);
    return false;
  }
  // Only the centre's handle changes: after re-centring on the other box, both halves answer the
  // same handle.
  void SetRequirement(valdo::com::ComPtr<tessaly::_Requirement> r) override { centre_ = r->get_TLAID(); }
  void SetDirection(uint32_t c) override { direction_ = c; }
  uint32_t GetDirectionCommand() const override { return direction_; }
  void SetLayout(uint32_t c) override { layout_ = c; }
  uint32_t GetLayoutCommand() const override { return layout_; }
  // The enum's value is the index, so it must stay within the four slots of toggles_.
  bool Get(Toggle t) const override { return toggles_[static_cast<int>(t)]; }
  void Set(Toggle t, bool v) override { toggles_[static_cast<int>(t)] = v; }

  QSize size_{400, 200};
  int made = 0;
  bool makes = true;
  std::vector<int32_t> shownProperties;

 private:
  QImage image_;
  int32_t centre_, other_;
  // The menu test expects these two starting commands to be the ticked ones.
  uint32_t direction_ = 32989, layout_ = 32972;
  bool toggles_[4] = {};
};

// The centre is 7 in each case. A hit of -1 greys all four items, and a hit on 7 greys the second.
// The last two need the option to read "true" in any case: row state 0 then enables the third, 1
// the fourth, and -1 or no page neither.
TEST(ViewImageMenu, GreyingByHitCentreOptionAndRow) {
  struct Case {
    const char* name;
    int32_t hit;
    std::string option;
    std::optional<int> row;
    ViewImageMenuStates states;
  } cases[] = {
      {"outside_every_box", -1, "true", 0, {false, false, false, false}},
      {"the_centre", 7, "true", 0, {true, false, true, false}},
      {"another_unticked", 8, "true", 0, {true, true, true, false}},
      {"another_ticked", 8, "TRUE", 1, {true, true, false, true}},
      {"no_row", 8, "true", -1, {true, true, false, false}},
      {"no_page", 8, "true", std::nullopt, {true, true, false, false}},
      {"no_check_box_column", 8, "yes", 0, {true, true, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuStatesAt(c.hit, 7, c.option, c.row), c.states) << c.name;
}

class Viewer : public DialogProject {
 protected:
  // The base project is set up and opened before its rows are used as the map's handles. The 1000
  // x 800 main window is what the viewer's maximum is worked out from.
  void SetUp() override {
    DialogProject::SetUp();
    Open();
    main_.resize(1000, 800);
    main_.show();
    auto map = std::make_unique<ScriptedMap>(host_.rows[0], host_.rows[1]);
    // Taken before the map is moved into the viewer, which owns it from then on; the pointer must
    // not be used once the viewer has let the map go.
    map_ = map.get();
    viewer_ = new CViewImage(data_, session_, &main_);
    viewer_->SetTitle("Requirement Relationships");
    viewer_->SetImage(std::move(map));
    // Shift is read from the test's own variable, so no real keyboard state can change a result.
    viewer_->m_shiftHeld = [this] { return shift_; };
    // Stands for the list page: it keeps each request with its element and answers rowState_,
    // where 0 is a row with its box unticked.
    viewer_->m_activePage = [this](int request, int32_t element) -> std::optional<int> {
      requests_.emplace_back(request, element);
      return rowState_;
    };
  }
  // The viewer is closed while the base fixture's data and session still exist. The QPointer turns
  // null if the viewer has already been deleted, so close is not called on a dead object.
  void TearDown() override {
    if (viewer_) viewer_->close();
    DialogProject::TearDown();
  }
  // Menu actions are found by their object name, "cmd" and the command number; the answer is null
  // when the menu has no such item.
  QAction* Item(QMenu& menu, uint32_t command) {
    return menu.findChild<QAction*>("cmd" + QString::number(command));
  }

  QWidget main_;
  QPointer<CViewImage> viewer_;
  ScriptedMap* map_ = nullptr;
  bool shift_ = false;
  std::optional<int> rowState_ = 0;
  std::vector<std::pair<int, int32_t>> requests_;
};

TEST_F(Viewer, FitsThePictureAndReshapesOnFixAspectAndOnADrag) {
  // An empty option means a fixed aspect, so the test has to turn it off explicitly before the
  // viewer is shown.
  session_.OptionMap["FixViewImageAspectRatio"] = "false";
  viewer_->show();
  EXPECT_EQ(viewer_->MaximumSize(), (ViewSize{900, 720}));
  EXPECT_EQ(viewer_->size(), QSize(400, 200)) << "a small picture at its own size";
  EXPECT_FALSE(viewer_->FixedAspect());
  EXPECT_EQ(viewer_->windowTitle(), "Requirement Relationships");

  // Without the fixed aspect a drag is left alone; with Shift held it is corrected.
  viewer_->resize(600, 200);
  EXPECT_EQ(viewer_->size(), QSize(600, 200));
  shift_ = true;
  // Only the height changes, which counts as a drag of the bottom edge: 500 * 400 / 200 gives a
  // width of 1000. That is above the 900 of MaximumSize, so the maximum does not limit a drag.
  viewer_->resize(600, 500);
  EXPECT_EQ(viewer_->size(), QSize(1000, 500)) << "the bottom edge: the width follows";
  // Shift has to be up before the option is turned on, because holding it would reverse the fixed
  // aspect again.
  shift_ = false;

  viewer_->OnFixAspectRatio();
  EXPECT_TRUE(viewer_->FixedAspect());
  EXPECT_EQ(viewer_->size().width(), viewer_->size().height() * 2) << "reshaped at once";
  EXPECT_EQ(session_.Option("FixViewImageAspectRatio"), "true");
  // The height is passed unchanged so that only the right edge moves: 800 * 200 / 400 gives 400.
  viewer_->resize(800, viewer_->height());
  EXPECT_EQ(viewer_->size(), QSize(800, 400)) << "the right edge: the height follows";

  // The second call switches the option back off, and this "false" is the value looked for after
  // the close.
  viewer_->OnFixAspectRatio();
  data_.m_pManager->CloseProject(false);
  open_ = false;
  // Emptying the options in memory leaves the profile as the source of the value read next.
  session_.OptionMap.clear();
  EXPECT_EQ(GetProfileString(kSettingsSection, "FixViewImageAspectRatio", ""), "false") << "kept past a close";
}

TEST_F(Viewer, TheMenuGreysByTheHitAndItsCommandsReachTheMapAndTheList) {
  // Without this option both check box items would stay grey whatever the row's state.
  session_.OptionMap["ListCheckBox"] = "true";
  viewer_->show();
  const QRect r = viewer_->rect();
  {
    // y = 2 lies in the top quarter, so the hit is -1.
    auto menu = viewer_->ContextMenuAt(QPoint(5, 2));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(Item(*menu, 32976)->isEnabled());
    EXPECT_FALSE(Item(*menu, 32986)->isEnabled());
    EXPECT_FALSE(Item(*menu, 32954)->isEnabled());
    EXPECT_FALSE(Item(*menu, 32955)->isEnabled());
    // The default item stays the default even while it is greyed.
    EXPECT_EQ(menu->defaultAction(), Item(*menu, 32976));
    EXPECT_TRUE(Item(*menu, 32989)->isChecked()) << "the map's direction";
    EXPECT_TRUE(Item(*menu, 32972)->isChecked()) << "the map's layout";
  }
  EXPECT_TRUE(requests_.empty()) << "no row to ask for outside every box";
  {
    auto menu = viewer_->ContextMenuAt(QPoint(5, r.height() - 5));
    EXPECT_TRUE(Item(*menu, 32976)->isEnabled());
    EXPECT_FALSE(Item(*menu, 32986)->isEnabled()) << "the map's own requirement";
    EXPECT_TRUE(Item(*menu, 32954)->isEnabled());
    EXPECT_FALSE(Item(*menu, 32955)->isEnabled());
  }
  auto menu = viewer_->ContextMenuAt(QPoint(r.width() - 5, r.height() - 5));
  EXPECT_TRUE(Item(*menu, 32986)->isEnabled());
  Item(*menu, 32954)->trigger();
  // Opening a menu over a box asks the page for the row's state too, so only the last request
  // belongs to the command.
  EXPECT_EQ(requests_.back(), (std::pair<int, int32_t>{kListCheckRow, host_.rows[1]}));
  Item(*menu, 32976)->trigger();
  EXPECT_EQ(map_->shownProperties, std::vector<int32_t>{host_.rows[1]});
  // Read here so that only the three commands below count: the direction, the colour toggle and
  // the re-centring each make the map once.
  int made = map_->made;
  Item(*menu, 32990)->trigger();
  EXPECT_EQ(map_->GetDirectionCommand(), 32990u);
  Item(*menu, 32987)->trigger();
  EXPECT_TRUE(map_->Get(ViewImageMap::Toggle::ColoredReconsider));
  Item(*menu, 32986)->trigger();
  EXPECT_EQ(map_->GetRequirementTLAID(), host_.rows[1]) << "re-centred";
  EXPECT_EQ(map_->made, made + 3);
}

TEST_F(Viewer, CopiesThePictureToTheClipboardAndSavesItAsPng) {
  viewer_->show();
  viewer_->OnImageClip();
  auto bitmap = valdo::win::GetClipboardData(valdo::win::CF_BITMAP);
  ASSERT_TRUE(bitmap);
  QImage copied;
  // No format is named, so Qt recognises it from the bytes themselves.
  ASSERT_TRUE(copied.loadFromData(reinterpret_cast<const uchar*>(bitmap->data()), static_cast<int>(bitmap->size())));
  EXPECT_EQ(copied.size(), QSize(400, 200));

  std::filesystem::path folder = valdo::testsupport::NewFolder("save");
  std::string proposed;
  // Takes the place of the file chooser: it keeps the proposed name, which is the viewer's title,
  // and answers a path in the test's folder.
  viewer_->m_chooseFile = [&](const std::string& name) {
    proposed = name;
    return (folder / "map.png").string();
  };
  viewer_->OnImageSave();
  EXPECT_EQ(proposed, "Requirement Relationships");
  QImage saved((folder / "map.png").string().c_str());
  EXPECT_EQ(saved.size(), QSize(400, 200));
  // A PNG file starts with one non-text byte followed by these three letters.
  EXPECT_EQ(valdo::testsupport::ReadFile(folder / "map.png").substr(1, 3), "PNG");
  // The folder in this path does not exist, so the write must fail. The single box expected below
  // also shows that the first save reported nothing.
  viewer_->m_chooseFile = [&](const std::string&) { return (folder / "no-folder" / "map.png").string(); };
  viewer_->OnImageSave();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"unexpected error occurred."});
}

}  // namespace
