// COptionView: tab 1 of the local sheet, "View2": how requirement IDs are shown and how the
// trees and lists behave, sixteen flags of the application settings saved to the registry.
// Each flag says which views it concerns; an apply tells those views (hint 11 for the tree
// and lists, 7 for the IDs). User-interface thread.
#pragma once

#include <vector>

#include "options/optiondialog.h"
#include "options/optionpage.h"

class QCheckBox;

namespace dorvane {

class COptionView : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionView(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;
  // The check box of a control id (1454, 1141, 1285 ...), or none.
  QCheckBox* Box(int id) const;

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;

 private:
  void OnClicked(size_t row);

  OptionContext context_;
  bool changed_ = false;
  bool treeMark_ = false;
  bool listMark_ = false;
  bool idMark_ = false;
  std::vector<QCheckBox*> boxes_;
};

}  // namespace dorvane
