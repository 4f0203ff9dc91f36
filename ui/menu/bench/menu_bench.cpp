// Loading a main menu of 300 items with the images of 10 toolbar strips, beside building the
// same QMenu tree by hand. Prints milliseconds; run offscreen.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "ui/images/dpiscale.h"
#include "ui/images/imagemanager.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/menuresource.h"

using namespace valdo::ui;

namespace {

constexpr int kToolbars = 10;
constexpr int kButtons = 30;
constexpr int kRounds = 20;

// Toolbar 3, button 7 gives 32307. The ids stay distinct as long as kButtons is not above 100.
unsigned CommandOf(int toolbar, int button) { return 32000u + toolbar * 100u + button; }

QString TextOf(unsigned id) { return QStringLiteral("Command &%1...\tCtrl+%2").arg(id).arg(id % 10); }

// Writes one PNG strip per toolbar and returns resources that name those files. The folder must
// exist until the image manager has read them.
std::vector<ToolbarResource> WriteToolbars(const QString& folder) {
  std::vector<ToolbarResource> toolbars;
  for (int t = 0; t < kToolbars; ++t) {
    QImage strip(16 * kButtons, 15, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    for (int b = 0; b < kButtons; ++b) {
      for (int y = 2; y < 13; ++y) {
        // Columns 2 to 13 and rows 2 to 12 are painted, leaving a silver border. The largest
        // channel values are 9 * 20 = 180 and 29 * 8 = 232, so more toolbars or buttons may pass
        // 255.
        for (int x = 2; x < 14; ++x) strip.setPixelColor(b * 16 + x, y, QColor(t * 20, b * 8, 100));
      }
    }
    ToolbarResource toolbar;
    toolbar.id = 200 + t;
    toolbar.image = QDir(folder).filePath(QStringLiteral("toolbar%1.png").arg(t));
    strip.save(toolbar.image);
    // No 0 is put among the buttons, so button b takes image b.
    for (int b = 0; b < kButtons; ++b) toolbar.buttons.push_back(CommandOf(t, b));
    toolbars.push_back(toolbar);
  }
  return toolbars;
}

MenuResource MainMenu() {
  MenuResource resource;
  resource.id = 128;
  for (int t = 0; t < kToolbars; ++t) {
    std::vector<MenuEntry> entries;
    for (int b = 0; b < kButtons; ++b) {
      // Separators come before buttons 10 and 20, so each popup has 32 entries, 30 of them
      // commands.
      if (b > 0 && b % 10 == 0) entries.push_back(MenuEntry::Separator());
      entries.push_back(MenuEntry::Item(CommandOf(t, b), TextOf(CommandOf(t, b))));
    }
    resource.entries.push_back(MenuEntry::Popup(QStringLiteral("&Menu %1").arg(t), std::move(entries)));
  }
  return resource;
}

// Repeats the work of CommandMenu::Load with plain Qt calls: the same captions, texts, icons,
// separators and id data. The popups are children of the returned menu and are deleted with it.
std::unique_ptr<QMenu> ByHand(const ImageManager& images) {
  auto bar = std::make_unique<QMenu>();
  for (int t = 0; t < kToolbars; ++t) {
    QMenu* popup = bar->addMenu(QStringLiteral("&Menu %1").arg(t));
    for (int b = 0; b < kButtons; ++b) {
      if (b > 0 && b % 10 == 0) popup->addSeparator();
      const unsigned id = CommandOf(t, b);
      QAction* action = popup->addAction(images.Icon(id), TextOf(id));
      action->setData(id);
      // The empty slot stands for the connection that CommandMenu makes for each item, so both
      // sides pay for one.
      QObject::connect(action, &QAction::triggered, action, [] {});
    }
  }
  return bar;
}

}  // namespace

int main(int argc, char** argv) {
  // This must come before QApplication is constructed, which picks the platform plugin. A platform
  // set by the caller is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const std::vector<ToolbarResource> toolbars = WriteToolbars(folder.path());
  const MenuResource resource = MainMenu();

  QElapsedTimer timer;
  timer.start();
  // The images are loaded once, outside the rounds, and both ways of building the menu then use
  // them.
  ImageManager images;
  for (const ToolbarResource& toolbar : toolbars) images.AddToolbar(toolbar, DpiScale::Screen());
  const double imagesMs = timer.nsecsElapsed() / 1e6;

  double loadMs = 0;
  double handMs = 0;
  // Both menus live until the end of the round, after the second time is read, so destroying them
  // is in neither figure.
  for (int round = 0; round < kRounds; ++round) {
    timer.restart();
    CommandMenu menu;
    menu.Load(resource, &images);
    loadMs += timer.nsecsElapsed() / 1e6;
    timer.restart();
    std::unique_ptr<QMenu> hand = ByHand(images);
    handMs += timer.nsecsElapsed() / 1e6;
  }
  loadMs /= kRounds;
  handMs /= kRounds;
  std::printf("10 toolbar strips of %d images into the image manager: %.2f ms\n", kButtons, imagesMs);
  std::printf("main menu of %d items loaded with icons: %.2f ms (mean of %d)\n", kToolbars * kButtons,
              loadMs, kRounds);
  std::printf("the same QMenu tree by hand:            %.2f ms\n", handMs);
  std::printf("ratio %.2f (at most 2); images + load %.2f ms (under 50)\n", loadMs / handMs,
              imagesMs + loadMs);
  return 0;
}
