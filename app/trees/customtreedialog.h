// The Custom Tree dialog: a name, one or two grouping attributes with a sort and an all-values
// box each, and the ten stored definitions (Add, Change, Delete). "View" answers the values;
// the caller opens the attribute tree from them.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "shell/commands/factories.h"
#include "trees/customtreedefinitions.h"

class QCheckBox;
class QPushButton;

namespace dorvane {

class CDorvaneComboBox;
class DorvaneSession;

class CCustomTreeDialog : public QDialog {
  Q_OBJECT
 public:
  // settingsChanged runs after each Add, Change and Delete (the Tree menu and the saved
  // settings follow the definitions).
  CCustomTreeDialog(DorvaneSession& session, std::function<void()> settingsChanged, QWidget* parent = nullptr);
  ~CCustomTreeDialog() override;

  const std::string& GetTreeName() const { return choice_.name; }
  int GetLayer1Attribute() const { return choice_.layers.firstAttribute; }
  int GetLayer2Attribute() const { return choice_.layers.secondAttribute; }
  int GetLayer1Sort() const { return choice_.layers.firstSort; }
  int GetLayer2Sort() const { return choice_.layers.secondSort; }
  bool GetLayer1ShowUnused() const { return choice_.layers.firstShowEmpty; }
  bool GetLayer2ShowUnused() const { return choice_.layers.secondShowEmpty; }
  const CustomTreeChoice& Choice() const { return choice_; }

  // The controls, for the tests.
  CDorvaneComboBox* NameCombo() const { return name_; }
  CDorvaneComboBox* AttributeCombo(int layer) const { return layer == 1 ? attribute1_ : attribute2_; }
  CDorvaneComboBox* SortCombo(int layer) const { return layer == 1 ? sort1_ : sort2_; }
  QCheckBox* AllValuesBox(int layer) const { return layer == 1 ? all1_ : all2_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* ChangeButton() const { return change_; }
  QPushButton* DeleteButton() const { return delete_; }
  // The message the last refused action showed (0: none).
  int LastMessage() const { return lastMessage_; }

  void OnAdd();
  void OnChange();
  void OnDelete();
  void accept() override;

 private:
  void FillNames();
  void LoadSelected();
  void UpdateButtons();
  void UpdateAllValuesBoxes();
  bool ReadControls();
  void Refuse(int message);

  DorvaneSession& session_;
  std::function<void()> settingsChanged_;
  std::unique_ptr<CustomTreeDefinitions> definitions_;
  CustomTreeChoice choice_;
  int lastMessage_ = 0;
  CDorvaneComboBox* name_ = nullptr;
  CDorvaneComboBox* attribute1_ = nullptr;
  CDorvaneComboBox* sort1_ = nullptr;
  QCheckBox* all1_ = nullptr;
  CDorvaneComboBox* attribute2_ = nullptr;
  CDorvaneComboBox* sort2_ = nullptr;
  QCheckBox* all2_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* change_ = nullptr;
};

}  // namespace dorvane
