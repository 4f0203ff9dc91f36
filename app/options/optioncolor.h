// COptionColor: tab 4 of the local sheet, "Colors": the colours with which lists show
// requirement states, the selected item and edited attributes, application settings saved to
// the registry. The texts follow LookOptionRules (lookoptionrules.h). User-interface thread.
#pragma once

#include "options/optiondialog.h"
#include "options/optionpage.h"

class QCheckBox;

namespace dorvane {

class CColorButton;

class COptionColor : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionColor(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;

  QCheckBox* ProjectColorsBox() const { return useProject_; }
  // By control id: 1204, 1202, 1054, 1206, 1286, 1403, 1419, 1420, 1401.
  CColorButton* Button(int id) const;

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;

 private:
  void OnColorButton(int id);
  void OnProjectColors();
  void MarkChanged();

  OptionContext context_;
  bool changed_ = false;
  bool statusMark_ = false;
  bool selectionMark_ = false;
  QCheckBox* useProject_ = nullptr;
  std::vector<std::pair<int, CColorButton*>> buttons_;
};

}  // namespace dorvane
