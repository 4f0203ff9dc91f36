// COptionView1: tab 0 of the local sheet, "View1": the requirement editor's attribute layout,
// the relationship map, the three-pane layout ("ThreePain" in the program's settings) and the
// modelling tool's own options "AUTHOR" (the default user name) and "STATUS_AS_COLOR".
//
// Changes that take effect only after a restart or a reload are named beside their controls
// and said once more after the apply. The texts of the map's direction and layout follow
// MapDirectionText and MapLayoutText. User-interface thread.
#pragma once

#include <string>
#include <vector>

#include "options/optiondialog.h"
#include "options/optionpage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace dorvane {

// The stored text of a list position and the position a stored text selects (letter case
// ignored; an unknown text selects "Both" and "Left").
std::string MapDirectionText(int position);
int MapDirectionPosition(const std::string& stored);
std::string MapLayoutText(int position);
int MapLayoutPosition(const std::string& stored);

class COptionView1 : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionView1(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;

  QCheckBox* Box(int id) const;
  QComboBox* DirectionBox() const { return direction_; }
  QComboBox* LayoutBox() const { return layout_; }
  QLineEdit* DefaultUserEdit() const { return defaultUser_; }
  QLineEdit* CurrentUserEdit() const { return currentUser_; }
  // The reasons shown beside the default user name (1316), the layout box (1317) and the
  // colouring box (1319).
  QLabel* ReasonLabel(int id) const;

  // The colour-restart mark lives until the program ends; tests start it anew.
  static void ForgetColorRestart();

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;

 private:
  void UpdateRestartLabels();
  void UpdateEnabled();
  void MarkChanged();

  OptionContext context_;
  bool changed_ = false;
  bool attributeMark_ = false;
  bool userNameEdited_ = false;
  bool restartPending_ = false;
  uint32_t storedColoring_ = 0;
  std::vector<QCheckBox*> boxes_;
  QCheckBox* threePane_ = nullptr;
  QCheckBox* coloring_ = nullptr;
  QComboBox* direction_ = nullptr;
  QComboBox* layout_ = nullptr;
  QLineEdit* currentUser_ = nullptr;
  QLineEdit* defaultUser_ = nullptr;
  QLabel* reload_ = nullptr;
  QLabel* restart_ = nullptr;
  QLabel* colorRestart_ = nullptr;
};

}  // namespace dorvane
