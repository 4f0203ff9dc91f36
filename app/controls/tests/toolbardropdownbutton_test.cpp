// The new-requirement drop-down over the central data object started on the real data-access
// module: the menu opened as the user opens it, filled from the data object's categories at
// each opening, and an item chosen by key.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include "apptesting.h"
#include "controls/toolbardropdownbutton.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "ui/menu/commandmenu.h"
#include "widgettesting.h"

using namespace dorvane;

namespace {

class DropDown : public ::testing::Test {
 protected:
  void Categories(int count) {
    data_.m_aCategoryNames.clear();
    for (int i = 0; i < count; ++i) {
      const std::string name = "Category" + std::to_string(i);
      data_.m_aCategoryNames.push_back(name);
      data_.m_mapCategoryIcon[name] = i % 14;
    }
  }
  // Opens the drop-down as a click on its arrow does; `whileOpen` runs on the open menu.
  std::vector<std::string> Open(std::function<void(QMenu&)> whileOpen = nullptr) {
    QTimer::singleShot(0, [&, whileOpen] {
      QMenu* menu = button_.menu();
      EXPECT_TRUE(menu->isVisible());
      if (whileOpen) {
        whileOpen(*menu);
      } else {
        menu->close();
      }
    });
    button_.showMenu();
    std::vector<std::string> texts;
    for (int i = 0; i < button_.DropDownMenu().ItemCount(); ++i)
      texts.push_back(button_.DropDownMenu().ItemText(i).toStdString());
    return texts;
  }

  dorvane::testing::MessageBoxes boxes_;
  DorvaneSession session_;
  CDorvaneData data_{session_};
  QAction newRequirement_{"New Requirement"};
  CToolBarDropDownButton button_{data_, &newRequirement_};
};

}  // namespace

TEST_F(DropDown, NoCategoriesShowAnEmptyMenuAndTwentyShowTheFirstFifteen) {
  EXPECT_EQ(button_.objectName(), "32800");
  EXPECT_EQ(button_.popupMode(), QToolButton::MenuButtonPopup) << "the arrow shows although it holds no menu";
  Categories(0);
  EXPECT_TRUE(Open().empty());
  Categories(20);
  std::vector<std::string> texts = Open();
  ASSERT_EQ(texts.size(), 15u);
  EXPECT_EQ(texts.front(), "New Category0");
  EXPECT_EQ(texts.back(), "New Category14");
  EXPECT_FALSE(button_.DropDownMenu().Icon(30030).isNull()) << "items carry the category icons";
}

TEST_F(DropDown, EachOpeningShowsTheCategoriesAsTheyAreNow) {
  Categories(3);
  EXPECT_EQ(Open().at(1), "New Category1");
  data_.m_aCategoryNames[1] = "Interface";
  data_.m_aCategoryNames.push_back("Safety");
  const std::vector<std::string> texts = Open();
  EXPECT_EQ(texts, (std::vector<std::string>{"New Category0", "New Interface", "New Category2", "New Safety"}));
}

TEST_F(DropDown, AChosenItemIsCommand30030PlusItsIndexAndTheButtonRunsNewRequirement) {
  Categories(4);
  std::vector<unsigned> chosen;
  QObject::connect(&button_, &CToolBarDropDownButton::commandChosen, [&](unsigned id) { chosen.push_back(id); });
  Open([](QMenu& menu) {
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
  });
  QApplication::processEvents();  // the chosen command arrives after the menu closed
  EXPECT_EQ(chosen, (std::vector<unsigned>{30032}));

  int runs = 0;
  QObject::connect(&newRequirement_, &QAction::triggered, [&] { ++runs; });
  button_.resize(60, 24);
  button_.show();
  QTest::mouseClick(&button_, Qt::LeftButton, {}, QPoint(8, 12));
  EXPECT_EQ(runs, 1);
}
